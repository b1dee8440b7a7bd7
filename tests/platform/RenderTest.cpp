/*
 * Checks the render layer on the CPU, with no window or graphics device: property blocks, built-in
 * meshes, renderer content, textures and compute kernels. Small inputs go in and exact values come
 * out, so the expected numbers follow from the rules of scaling, clamping, rounding and clipping.
 * The mesh test runs one table of shapes through the same geometric checks, and the texture tests
 * share one sample image that goes through PNG and back. The content tests need the render types
 * registered before they look up or copy a renderer, and the compute test needs its kernel
 * registered before a shader can find it.
 */
#include "platform/render/Render.h"
#include "platform/assets/ContentError.h"
#include "platform/assets/JsonFields.h"
#include "platform/render/ComputeBuffer.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeRegistry.h"
#include "support/TempFolder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <stb/stb_image.h>

using namespace platform;

namespace {

TEST(RenderProperties, IdsAreStablePerNameAndBlocksRoundTrip) {
    const int animate = Shader::PropertyToID("_AnimateTime");
    EXPECT_EQ(Shader::PropertyToID("_AnimateTime"), animate);
    EXPECT_NE(Shader::PropertyToID("_DT"), animate);
    EXPECT_EQ(Shader::PropertyName(animate), "_AnimateTime");
    EXPECT_EQ(Shader::PropertyName(-5), "");

    // A property that was never set reads as 0, so only HasFloat can tell it apart from one that
    // was set to 0.
    MaterialPropertyBlock block;
    EXPECT_FALSE(block.HasFloat(animate));
    EXPECT_EQ(block.GetFloat(animate), 0.0f);
    block.SetFloat(animate, 0.25f);
    block.SetFloat("_DT", 3.0f);
    block.SetFloat("_AnimateTime", 0.5f); // by name, same property
    // Three calls leave two entries, because the id and the name lead to the same slot and 0.5
    // overwrites 0.25.
    EXPECT_EQ(block.floats.size(), 2u);
    EXPECT_EQ(block.GetFloat(animate), 0.5f);

    // The renderer keeps a copy: the caller's block is free to change or be reused.
    Scene scene;
    auto* renderer = scene.CreateObject("r")->AddBehaviour<MeshRenderer>();
    EXPECT_FALSE(renderer->HasPropertyBlock());
    renderer->SetPropertyBlock(block);
    block.SetFloat(animate, 9.0f);
    MaterialPropertyBlock read;
    // Puts in a property that the renderer's block lacks, so that a GetPropertyBlock which merged
    // would leave it behind and be noticed.
    read.SetFloat("_Additive", 1.0f);
    renderer->GetPropertyBlock(read);
    EXPECT_EQ(read.GetFloat(animate), 0.5f);
    EXPECT_EQ(read.GetFloat("_DT"), 3.0f);
    EXPECT_FALSE(read.HasFloat("_Additive")); // replaced, not merged
    read.Clear();
    // Setting an empty block counts as having none; this is how a caller takes the overrides off a
    // renderer again.
    renderer->SetPropertyBlock(read);
    EXPECT_FALSE(renderer->HasPropertyBlock());
}

// One row of the shape table. The size is the full extent of the bounds, not half of it, and a
// volume above 0 also switches on the checks for closed shapes.
struct PrimitiveCase {
    PrimitiveType type;
    glm::vec3 size;
    float volume; // of the ideal shape; 0 for open surfaces
};

// The volumes follow from the sizes with a radius of 0.5. The sphere has pi/6, about 0.524; the
// cylinder has base pi/4 times height 2, about 1.571; the cone has a third of base times height,
// about 0.262. The capsule is 2 high in total, so a cylinder of length 1 remains between two half
// spheres: pi/4 + pi/6, about 1.309.
const PrimitiveCase primitives[] = {
    {PrimitiveType::Box, {1, 1, 1}, 1.0f},
    {PrimitiveType::Sphere, {1, 1, 1}, std::numbers::pi_v<float> / 6.0f},
    {PrimitiveType::Cylinder, {1, 2, 1}, std::numbers::pi_v<float> * 0.25f * 2.0f},
    {PrimitiveType::Cone, {1, 1, 1}, std::numbers::pi_v<float> * 0.25f / 3.0f},
    {PrimitiveType::Capsule, {1, 2, 1}, std::numbers::pi_v<float> * 0.25f + std::numbers::pi_v<float> / 6.0f},
    {PrimitiveType::Plane, {10, 0, 10}, 0.0f},
    {PrimitiveType::Quad, {1, 1, 0}, 0.0f},
};

TEST(RenderMesh, PrimitivesAreConsistentClosedAndFaceOutwards) {
    for (const PrimitiveCase& c : primitives) {
        SCOPED_TRACE(PrimitiveTypeName(c.type));
        const Mesh& m = Mesh::Primitive(c.type);
        // These checks must stop the test on failure, since the loops below index vertices,
        // normals and tangents without looking at the sizes again.
        ASSERT_TRUE(m.HasValidTriangles());
        ASSERT_FALSE(m.triangles.empty());
        ASSERT_EQ(m.normals.size(), m.vertices.size());
        ASSERT_EQ(m.uvs.size(), m.vertices.size());
        ASSERT_EQ(m.tangents.size(), m.vertices.size());
        EXPECT_LT(glm::length(m.bounds.Size() - c.size), 1e-4f);

        // Every triangle turns the same way as the normals of its corners.
        float volume = 0.0f;
        // Counts directed edges, from one corner position to the next. Positions are used instead
        // of vertex indices because a mesh may repeat a vertex to give it another normal or uv,
        // and by index such a seam would look like a hole.
        std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
        // Rounds to a grid of 0.0001, so 0.5 becomes 5000 and 0.500001 does too. Without it, tiny
        // float differences between repeated vertices would split one edge into two.
        auto key = [](glm::vec3 p) {
            return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                                       std::lround(p.z * 1e4f)};
        };
        for (size_t t = 0; t < m.triangles.size(); t += 3) {
            const uint32_t i[3] = {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]};
            const glm::vec3 a = m.vertices[i[0]], b = m.vertices[i[1]], cc = m.vertices[i[2]];
            // The cross product points to the side from which the corners run in the mesh's
            // winding order, and its length is twice the triangle's area, so a length near 0 means
            // a collapsed triangle.
            const glm::vec3 face = glm::cross(b - a, cc - a);
            ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t / 3;
            for (uint32_t k : i)
                EXPECT_GT(glm::dot(face, m.normals[k]), 0.0f) << "triangle " << t / 3;
            // Adds the signed volume of the tetrahedron between the origin and this triangle. Over
            // a closed surface the parts outside the shape cancel out and the sum is its volume,
            // negative if the winding faces inwards. For open shapes the sum means nothing and
            // isn't used.
            volume += glm::dot(a, glm::cross(b, cc)) / 6.0f;
            // The remainder wraps the last edge back to the first corner: 0 to 1, 1 to 2, 2 to 0.
            for (int e = 0; e < 3; ++e)
                ++edges[{key(m.vertices[i[e]]), key(m.vertices[i[(e + 1) % 3]])}];
        }
        for (size_t v = 0; v < m.vertices.size(); ++v) {
            EXPECT_NEAR(glm::length(m.normals[v]), 1.0f, 1e-5f);
            EXPECT_NEAR(glm::dot(glm::vec3(m.tangents[v]), m.normals[v]), 0.0f, 1e-4f);
            // The w part holds only the sign that picks the direction of the bitangent, hence
            // exactly 1 or -1.
            EXPECT_EQ(std::abs(m.tangents[v].w), 1.0f);
        }
        if (c.volume > 0.0f) {
            // Closed: each edge is walked once each way, so neighbours agree on the winding;
            // a positive volume then means that winding faces out.
            for (auto& [edge, count] : edges) {
                // A count of 2 would mean that two triangles walk the edge in the same direction,
                // so one of them is flipped or doubled.
                EXPECT_EQ(count, 1);
                // A missing reverse edge would be a hole in the surface.
                auto back = edges.find({edge.second, edge.first});
                EXPECT_TRUE(back != edges.end() && back->second == 1);
            }
            // Flat facets only approximate the round shapes, so 5 percent is allowed: for the
            // sphere about 0.026 either way.
            EXPECT_NEAR(volume, c.volume, c.volume * 0.05f);
            // This works because the shapes are convex with the origin inside, where an outward
            // normal and the vertex position point to the same side. A mesh with its origin on the
            // base would fail here.
            for (size_t v = 0; v < m.vertices.size(); ++v)
                EXPECT_GT(glm::dot(m.normals[v], m.vertices[v]), 0.0f);
        }
    }
    EXPECT_EQ(Mesh::Plane().normals[0], glm::vec3(0, 1, 0));
    EXPECT_EQ(Mesh::Quad().normals[0], glm::vec3(0, 0, -1));
}

TEST(RenderMesh, RecalculationsSkipBadTrianglesAndCoverEmptyMeshes) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // The second triangle names vertex 7 of only three. It has to be skipped without reading past
    // the array, while the first still counts: (0,0,1) cross (1,0,0) gives the normal (0,1,0).
    m.triangles = {0, 1, 2, 0, 1, 7};
    EXPECT_FALSE(m.HasValidTriangles());
    m.RecalculateNormals();
    for (glm::vec3 n : m.normals)
        EXPECT_EQ(n, glm::vec3(0, 1, 0));
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds.Min(), glm::vec3(0, 0, 0));
    EXPECT_EQ(m.bounds.Max(), glm::vec3(1, 0, 1));
    // Without uvs there is no texture direction to follow, yet each vertex must still get a
    // tangent, at right angles to its normal.
    m.RecalculateTangents(); // no uvs
    EXPECT_NEAR(glm::dot(glm::vec3(m.tangents[0]), m.normals[0]), 0.0f, 1e-6f);

    // The revision has to grow when the content changes, so that whoever remembers an older number
    // can tell that the mesh is no longer the same.
    const auto before = m.revision;
    m.Clear();
    EXPECT_GT(m.revision, before);
    // With no vertices the bounds go back to the default value instead of keeping the old box.
    m.RecalculateBounds();
    EXPECT_EQ(m.bounds, Bounds());
}

TEST(RenderMesh, RendererBoundsFollowTheTransform) {
    Scene scene;
    SceneObject* o = scene.CreateObject("r");
    o->transform.localPosition = {0, 1, 0};
    o->transform.localScale = {2, 1, 1};
    auto* renderer = o->AddBehaviour<MeshRenderer>();
    renderer->primitive = PrimitiveType::Cylinder;
    // The unit cylinder is (1, 2, 1) and the scale (2, 1, 1), which gives (2, 2, 1). The position
    // moves the box but must not change its size.
    EXPECT_EQ(renderer->GetBounds().Size(), glm::vec3(2, 2, 1));
    Mesh custom = Mesh::Quad();
    renderer->mesh = &custom; // a data mesh wins over the primitive
    EXPECT_EQ(&renderer->GetMesh(), &custom);
    // The quad measures (1, 1, 0) before scaling, so the bounds now come from the data mesh
    // although the primitive is still set to the cylinder.
    EXPECT_EQ(renderer->GetBounds().Size(), glm::vec3(2, 1, 0));
}

TEST(RenderContent, MeshRendererFieldsReadWithClearErrors) {
    // Both content tests call this and may run in one process, so registering the same types again
    // has to be accepted.
    RegisterRenderTypes();
    const auto* entry = BehaviourRegistry::Find("MeshRenderer");
    ASSERT_NE(entry, nullptr);
    MeshRenderer renderer;
    ReadContext ctx;
    // The file name is only carried along for error messages; nothing is opened under it.
    ctx.file = "scenes/Test.json";
    entry->read(
        renderer,
        nlohmann::json::parse(R"({"primitive": "Sphere", "color": [1, 0, 0, 1], "castShadow": true})"), ctx);
    EXPECT_EQ(renderer.primitive, PrimitiveType::Sphere);
    EXPECT_EQ(renderer.color, glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(renderer.castShadow);
    // A primitive may be given by number as well as by name.
    entry->read(renderer, nlohmann::json::parse(R"({"primitive": 4})"), ctx);
    EXPECT_EQ(renderer.primitive, PrimitiveType::Capsule);

    // An unknown name, a number out of range and a value of the wrong JSON type; all three must
    // end in the same kind of error.
    for (const char* bad :
         {R"({"primitive": "Pyramid"})", R"({"primitive": 99})", R"({"primitive": true})"}) {
        try {
            entry->read(renderer, nlohmann::json::parse(bad), ctx);
            // Reached only if the read accepted the bad value. Any exception other than
            // ContentError leaves the loop and fails the test.
            ADD_FAILURE() << bad;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, "scenes/Test.json");
            EXPECT_EQ(e.path, "/primitive");
            EXPECT_NE(e.expected.find("primitive"), std::string::npos) << e.what();
        }
    }
    // The failed reads left the last good value, 4, in place, and writing turns the number back
    // into a name.
    EXPECT_EQ(reflect::WriteFields(renderer, WriteContext{})["primitive"], "Capsule");
}

TEST(RenderContent, CopiedTemplateKeepsItsMeshButNotThePropertyBlock) {
    RegisterRenderTypes();
    Scene models;
    Mesh shared = Mesh::Cone();
    SceneObject* model = models.CreateObject("model");
    auto* source = model->AddBehaviour<MeshRenderer>();
    source->mesh = &shared;
    source->color = {0, 1, 0, 1};
    MaterialPropertyBlock block;
    block.SetFloat("_AnimateTime", 1.0f);
    source->SetPropertyBlock(block);

    Scene running("running", true);
    SceneObject* copy = Instantiate(*model, running);
    auto* renderer = copy->GetBehaviour<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Compares addresses: the copy refers to the same mesh and doesn't duplicate it.
    EXPECT_EQ(renderer->mesh, &shared);
    EXPECT_EQ(renderer->color, glm::vec4(0, 1, 0, 1));
    EXPECT_FALSE(renderer->HasPropertyBlock()); // run-time state, as in common engines
}

// The pixels differ from each other, so a flipped image or swapped channels can't go unnoticed.
// One pixel has colour under alpha 0, which would be lost if the encoder multiplied by alpha or
// dropped hidden colour.
Texture2D Sample() {
    Texture2D t(3, 2);
    t.SetPixel32(0, 0, {255, 0, 0, 255});
    t.SetPixel32(1, 0, {0, 255, 0, 128});
    t.SetPixel32(2, 0, {0, 0, 255, 0});
    t.SetPixel32(0, 1, {10, 20, 30, 40});
    t.SetPixel(1, 1, {1.0f, 0.5f, -3.0f, 2.0f}); // clamped and rounded
    t.SetPixel32(2, 1, {255, 255, 255, 255});
    return t;
}

TEST(RenderTexture2D, PngEncodesUprightAndDecodesToTheSamePixels) {
    const Texture2D t = Sample();
    // 1.0 gives 255, 0.5 gives 127.5 and rounds up to 128, -3 is clamped to 0 and 2 to 255.
    EXPECT_EQ(t.GetPixel32(1, 1), glm::u8vec4(255, 128, 0, 255));
    const std::vector<uint8_t> png = ImageConversion::EncodeToPNG(t);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));

    int w = 0, h = 0, n = 0;
    // Decoding with stb directly checks the encoder without relying on LoadImage. The last
    // argument asks for four channels in the output, while n reports how many the file has, so n
    // shows that alpha was really stored.
    stbi_uc* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(n, 4);
    // The file's first row is the texture's top row.
    EXPECT_EQ(std::vector<uint8_t>(data, data + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
    stbi_image_free(data);

    Texture2D back;
    ASSERT_TRUE(ImageConversion::LoadImage(back, png));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.pixels, t.pixels);
    // Three bytes are no image: the call reports failure and the texture keeps its earlier size
    // and pixels.
    EXPECT_FALSE(ImageConversion::LoadImage(back, {1, 2, 3}));
    EXPECT_EQ(back.pixels, t.pixels);
    // A texture without pixels gives no bytes at all, not a PNG of size zero.
    EXPECT_TRUE(ImageConversion::EncodeToPNG(Texture2D(0, 0)).empty());
}

TEST(RenderTexture2D, WritePngReplacesTheFileAndReportsFailure) {
    const support::TempFolder dir{"png"};
    const std::string path = (dir / "shot.png").string();
    { std::ofstream(path) << "an older and much longer file that must not leave a tail behind"; }
    ASSERT_TRUE(ImageConversion::WritePNG(path, Sample()));
    std::ifstream in(path, std::ios::binary);
    // The extra brackets around the first iterator keep the line from being read as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, ImageConversion::EncodeToPNG(Sample()));
    // The folder doesn't exist, and WritePNG answers false instead of creating it or throwing.
    EXPECT_FALSE(ImageConversion::WritePNG((dir / "missing" / "shot.png").string(), Sample()));
}

TEST(RenderTexture2D, ReadPixelsClipsAndConverts) {
    // A 4 by 4 image of four bytes per pixel, where each byte holds its own index. Pixel (x, y)
    // therefore starts with (y * 4 + x) * 4, which is 32 for (0, 2) and 48 for (0, 3).
    std::vector<uint8_t> image(4 * 4 * 4);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i);
    Texture2D t(3, 3);
    // Half of the source lies left of the image and the copy runs past the texture's top.
    t.ReadPixels(image.data(), 4, 4, {-1, 2, 3, 3}, 1, 1);
    // Source column -1 + i goes to texture column 1 + i, so only i = 1 is inside both. Source rows
    // 2 and 3 go to texture rows 1 and 2. Texels without a source keep the zeros of a new texture.
    EXPECT_EQ(t.GetPixel32(0, 0), glm::u8vec4(0, 0, 0, 0));
    EXPECT_EQ(t.GetPixel32(1, 1), glm::u8vec4(0, 0, 0, 0));                    // came from x = -1
    EXPECT_EQ(t.GetPixel32(2, 1), glm::u8vec4(32, 33, 34, 35));                // image (0, 2)
    EXPECT_EQ(t.GetPixel32(2, 2), glm::u8vec4(48, 49, 50, 51));                // image (0, 3)
    // The copy would end at column -1, just left of the texture. The clipping must cope with
    // numbers this large without overflowing or walking through them pixel by pixel.
    t.ReadPixels(image.data(), 4, 4, {0, 0, 1 << 30, 1 << 30}, -(1 << 30), 0); // nothing overlaps
    EXPECT_EQ(t.GetPixel32(2, 2), glm::u8vec4(48, 49, 50, 51));

    RenderTexture rt(2, 1, 0, RenderTextureFormat::ARGBHalf);
    rt.SetPixel(0, 0, {0.5f, 2.0f, -1.0f, NAN});
    rt.SetPixel(1, 0, {1.0f, 0.0f, 0.25f, 1.0f});
    Texture2D fromRt(2, 1);
    fromRt.ReadPixels(rt, {0, 0, 2, 1}, 0, 0);
    // The half-float target keeps values outside 0 to 1, so the clamping happens on this copy. NaN
    // has to become 0 explicitly, since converting it to an integer is undefined in C++.
    EXPECT_EQ(fromRt.GetPixel32(0, 0), glm::u8vec4(128, 255, 0, 0));
    EXPECT_EQ(fromRt.GetPixel32(1, 0), glm::u8vec4(255, 0, 64, 255));

    // Access to single pixels throws when out of range, unlike ReadPixels, which clips. Column 3
    // is the first one past a width of 3.
    EXPECT_THROW(t.SetPixel(3, 0, glm::vec4(1)), std::out_of_range);
    EXPECT_THROW(t.GetPixel(0, -1), std::out_of_range);
    EXPECT_THROW(rt.GetPixel(2, 0), std::out_of_range);
    EXPECT_THROW(Texture2D(-1, 4), std::invalid_argument);
    // 2^20 times 2^20 is 2^40 pixels, too many for a 32-bit int, so the size must be refused
    // before it is used for an allocation.
    EXPECT_THROW(RenderTexture(1 << 20, 1 << 20), std::invalid_argument);
}

TEST(RenderCompute, KernelRunsOncePerThreadWithItsBindings) {
    // Writes buffer entry y * count + x to texel (x, y), within bounds only.
    ComputeShader::RegisterKernel(
        "TestCopy",
        [](const ComputeShader& shader, int kernel, glm::ivec3 id) {
            RenderTexture* out = shader.GetTexture(kernel, "Out");
            const int count = shader.GetInt("Count");
            // Threads run in whole groups, so some ids lie past the edge of the texture, and the
            // kernel has to drop them itself.
            if (id.x >= count || id.y >= out->height) return;
            out->SetPixel(id.x, id.y,
                          glm::vec4(shader.GetBuffer(kernel, "Info")->Get<float>(id.y * count + id.x)));
        },
        {8, 8, 1});

    // The kernel is looked up by name, so it must have been registered by now.
    ComputeShader shader;
    const int kernel = shader.FindKernel("TestCopy");
    unsigned gx = 0, gy = 0, gz = 0;
    shader.GetKernelThreadGroupSizes(kernel, gx, gy, gz);
    EXPECT_EQ(gx, 8u);
    EXPECT_EQ(gz, 1u);

    const int count = 10, rows = 3;
    std::vector<float> info(count * rows);
    for (size_t i = 0; i < info.size(); ++i)
        info[i] = static_cast<float>(i);
    ComputeBuffer buffer(count * rows, sizeof(float));
    buffer.SetData(info);
    // Full floats hold the whole numbers 0 to 29 exactly, so the results can be compared for
    // equality.
    RenderTexture out(count, rows, 0, RenderTextureFormat::ARGBFloat);
    shader.SetInt("Count", count);
    // Buffers and textures are bound by address and per kernel, so both must live until the
    // dispatch is over. The integer is set for the whole shader.
    shader.SetBuffer(kernel, "Info", &buffer);
    shader.SetTexture(kernel, "Out", &out);
    // 10 / 8 + 1 makes 2 groups and 3 / 8 + 1 makes 1, so 16 by 8 threads run for 10 by 3 texels.
    // For an exact multiple the formula gives one group too many, which the check in the kernel
    // makes harmless.
    shader.Dispatch(kernel, count / 8 + 1, rows / 8 + 1, 1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < count; ++x)
            EXPECT_EQ(out.GetPixel(x, y).x, static_cast<float>(y * count + x));

    EXPECT_THROW(shader.FindKernel("CSMissing"), std::out_of_range);
    EXPECT_THROW(shader.Dispatch(kernel + 1000, 1, 1, 1), std::out_of_range);
    // 31 floats don't fit a buffer made for 30, so the call throws instead of growing the buffer
    // or cutting the data.
    EXPECT_THROW(buffer.SetData(std::vector<float>(count * rows + 1)), std::out_of_range);
    // An unbound name isn't an error: it gives null, and a kernel with optional inputs has to test
    // for it.
    EXPECT_EQ(shader.GetBuffer(kernel, "Other"), nullptr);
}

} // namespace

#include "WindowFixture.h"

#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TempFolder.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace platform;

namespace {

const glm::vec4 background{0.1f, 0.2f, 0.3f, 1.0f};

class Render : public WindowTest {
protected:
    Camera* camera = nullptr;
    Light* light = nullptr;
    Transform* canvas = nullptr;

    // A camera at z = -5 looking along +z and a light shining the same way, so faces towards
    // the camera get the full light.
    void AddCameraAndLight() {
        SceneObject* c = scene.CreateObject("camera");
        c->transform.localPosition = {0, 0, -5};
        camera = c->AddBehaviour<Camera>();
        camera->backgroundColor = background;
        SceneObject* l = scene.CreateObject("light");
        light = l->AddBehaviour<Light>();
        light->color = {1, 1, 1, 1};
        light->intensity = 0.5f;
        light->ambientColor = {0.2f, 0.2f, 0.2f, 1};
    }
    MeshRenderer* AddBox(glm::vec3 position, glm::vec3 scale, glm::vec4 color) {
        SceneObject* o = scene.CreateObject("box");
        o->transform.localPosition = position;
        o->transform.localScale = scale;
        auto* r = o->AddBehaviour<MeshRenderer>();
        r->color = color;
        return r;
    }
    Transform* Canvas(int sortingOrder = 0) {
        SceneObject* o = scene.CreateObject("canvas");
        o->AddBehaviour<platform::Canvas>()->sortingOrder = sortingOrder;
        o->AddBehaviour<RectTransform>();
        return &o->transform;
    }
    // A rectangle with its bottom-left corner at `corner` (screen pixels).
    SceneObject* Panel(Transform* parent, glm::vec2 corner, glm::vec2 size, glm::vec4 color) {
        SceneObject* o = scene.CreateObject("panel", parent);
        auto* rt = o->AddBehaviour<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = corner;
        rt->sizeDelta = size;
        o->AddBehaviour<Image>()->color = color;
        return o;
    }
    // The window's frame as drawn so far, before it is shown.
    Texture2D BackBuffer() {
        Texture2D back(W(), H());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, W(), H(), GL_RGBA, GL_UNSIGNED_BYTE, back.pixels.data());
        return back;
    }
    Text* Label(Transform* parent, glm::vec2 corner, glm::vec2 size, const char* text, glm::vec4 color) {
        SceneObject* o = scene.CreateObject("label", parent);
        auto* rt = o->AddBehaviour<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = corner;
        rt->sizeDelta = size;
        auto* t = o->AddBehaviour<Text>();
        t->text = text;
        t->fontSize = 32;
        t->color = color;
        t->alignment = TextAlignment::Center;
        return t;
    }
};

// Pixels whose colour is near `c`, inside and outside a rectangle.
struct Count {
    int inside = 0, outside = 0;
};
Count CountNear(const Texture2D& t, glm::ivec4 c, const Rect& r, int tolerance = 60) {
    Count n;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (Close(Pixel(t, x, y), c, tolerance))
                ++(r.Contains(x + 0.5f, y + 0.5f) ? n.inside : n.outside);
    return n;
}

} // namespace

TEST_F(Render, LitBoxInTheMiddleAndPanelInTheCorner) {
    AddCameraAndLight();
    const glm::vec4 color{0.8f, 0.3f, 0.2f, 1};
    AddBox({0, 0, 0}, {2, 2, 2}, color);
    Panel(Canvas(), {0, 0}, {40, 40}, {0, 1, 0, 1});

    // Without multisampling, with it, and asking for more than any driver has.
    for (int samples : {0, 4, 64}) {
        auto options = SmallWindow();
        options.msaaSamples = samples;
        Open(options);
        if (!window) return;
        EXPECT_LE(window->MsaaSamples(), samples);
        if (samples > 0) {
            EXPECT_GT(window->MsaaSamples(), 1);
        }
        const Texture2D shot = Frame();
        ASSERT_EQ(shot.width, W());
        ASSERT_EQ(shot.height, H());
        EXPECT_EQ(Screen::width, W());
        EXPECT_EQ(Screen::height, H());
        // The face towards the camera: colour x (ambient + light x intensity).
        EXPECT_TRUE(Near(Pixel(shot, W() / 2, H() / 2), Bytes(glm::vec4(glm::vec3(color) * 0.7f, 1)), 4));
        // Rows run bottom to top: the panel is in the bottom-left corner.
        EXPECT_TRUE(Near(Pixel(shot, 5, 5), Bytes({0, 1, 0, 1})));
        EXPECT_TRUE(Near(Pixel(shot, 5, H() - 5), Bytes(background)));
        EXPECT_TRUE(Near(Pixel(shot, W() - 5, H() - 5), Bytes(background)));
    }

    // Changing the sample count on an open window rebuilds its targets and draws the same.
    for (int samples : {0, 4, 0}) {
        window->SetMsaaSamples(samples);
        EXPECT_EQ(window->MsaaSamples() > 1, samples > 1);
        const Texture2D shot = Frame();
        EXPECT_TRUE(Near(Pixel(shot, W() / 2, H() / 2), Bytes(glm::vec4(glm::vec3(color) * 0.7f, 1)), 4));
        EXPECT_TRUE(Near(Pixel(shot, 5, 5), Bytes({0, 1, 0, 1})));
    }
}

// A scaled scene covers the same part of the frame, the interface over it keeps every pixel, and
// a window that expects to scale draws its frames without a depth buffer of its own.
TEST_F(Render, AScaledSceneFillsTheFrameUnderASharpInterface) {
    AddCameraAndLight();
    const glm::vec4 color{0.8f, 0.3f, 0.2f, 1};
    MeshRenderer* big = AddBox({0, 0, 0}, {2, 2, 2}, color);
    AddBox({0.5f, 0, -1.5f}, {0.4f, 0.4f, 0.4f}, {0, 0, 1, 1}); // in front: depth must hold
    Panel(Canvas(), {11, 20}, {1, 40}, {0, 1, 0, 1});           // one pixel wide, at an odd column
    const glm::ivec4 lit = Bytes(glm::vec4(glm::vec3(color) * 0.7f, 1));
    // The box's right edge along the middle row.
    const auto edge = [&](const Texture2D& t) {
        for (int x = W() / 2; x < W(); ++x)
            if (Near(Pixel(t, x, H() / 2), Bytes(background))) return x;
        return -1;
    };
    const auto check = [&](const Texture2D& shot, const std::string& what) {
        ASSERT_EQ(shot.width, W()) << what;
        EXPECT_TRUE(Near(Pixel(shot, W() / 2 - 10, H() / 2 - 10), lit, 4)) << what;
        EXPECT_TRUE(Near(Pixel(shot, W() - 3, H() - 3), Bytes(background))) << what;
        EXPECT_TRUE(Near(Pixel(shot, 11, 30), Bytes({0, 1, 0, 1}))) << what;
        EXPECT_TRUE(Near(Pixel(shot, 10, 30), Bytes(background))) << what;
        EXPECT_TRUE(Near(Pixel(shot, 12, 30), Bytes(background))) << what;
    };
    auto options = SmallWindow();
    options.msaaSamples = 0;
    Open(options);
    if (!window) return;
    const int fullEdge = edge(Frame());
    ASSERT_GT(fullEdge, W() / 2);
    const Texture2D fullFrame = Frame();
    int nearBox = 0; // pixels of the small box in front, at full size
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x)
            nearBox += Near(Pixel(fullFrame, x, y), Bytes({0, 0, 0.7f, 1}), 8);
    ASSERT_GT(nearBox, 100);

    for (int samples : {0, 4}) {
        options.msaaSamples = samples;
        options.sceneScale = 0.5f;
        Open(options);
        if (!window) return;
        EXPECT_FLOAT_EQ(window->EffectiveSceneScale(W(), H()), 0.5f);
        const Texture2D shot = Frame();
        check(shot, "scaled, " + std::to_string(samples) + " samples");
        EXPECT_NEAR(edge(shot), fullEdge, 2) << "within a scene pixel";
        int scaledNearBox = 0;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                scaledNearBox += Near(Pixel(shot, x, y), Bytes({0, 0, 0.7f, 1}), 8);
        EXPECT_NEAR(scaledNearBox, nearBox, nearBox / 5) << "the near box stays in front";
    }

    // Straight into the window, which has no depth buffer here: read back from it before it is shown.
    window->SetMsaaSamples(0);
    for (float scale : {0.5f, 1.0f}) {
        window->SetSceneScale(scale);
        platform::ScreenCapture::keepFrames = false;
        window->Render(scene);
        platform::ScreenCapture::keepFrames = true;
        const Texture2D back = BackBuffer();
        check(back, "into the window at " + std::to_string(scale));
        window->Present();
    }
    // The scaled scene goes in turn into one of two targets, drawn while the last frame may still be
    // on the rasteriser: each frame stretches its own.
    window->SetSceneScale(0.5f);
    platform::ScreenCapture::keepFrames = false;
    for (int i = 0; i < 4; ++i) {
        const glm::vec4 now = i % 2 ? glm::vec4(0.2f, 0.8f, 0.3f, 1) : color;
        big->color = now;
        window->Render(scene);
        const Texture2D back = BackBuffer();
        EXPECT_TRUE(
            Near(Pixel(back, W() / 2 - 10, H() / 2 - 10), Bytes(glm::vec4(glm::vec3(now) * 0.7f, 1)), 4))
            << "frame " << i;
        window->Present();
    }
    platform::ScreenCapture::keepFrames = true;
    big->color = color;

    // Automatic: full size in a small window; half size only for a CPU rasteriser in a big one.
    window->SetSceneScale(0.0f);
    EXPECT_FLOAT_EQ(window->EffectiveSceneScale(W(), H()), 1.0f);
    EXPECT_FLOAT_EQ(window->EffectiveSceneScale(1080, 1920), window->SoftwareRenderer() ? 0.5f : 1.0f);
    window->SetSceneScale(0.1f); // held to the smallest
    EXPECT_FLOAT_EQ(window->EffectiveSceneScale(W(), H()), 0.25f);
}

// A scaled scene is not stretched under opaque panels, which paint those pixels themselves: every
// pixel of the frame is as see-through panels of the same colour leave it, whatever the last
// frame left in the window under the panels' edges; also with more panels than are left out.
TEST_F(Render, AScaledSceneIsNotStretchedUnderOpaquePanels) {
    AddCameraAndLight();
    const glm::vec4 first{0.8f, 0.3f, 0.2f, 1}, second{0.2f, 0.8f, 0.3f, 1};
    MeshRenderer* box = AddBox({0, 0, 0}, {2, 2, 2}, first);
    // Over the box's edge and the background, off whole pixels, with round corners.
    Transform* canvas = Canvas();
    std::vector<Image*> images = {
        Panel(canvas, {W() * 0.3f + 0.4f, H() * 0.35f + 0.7f}, {W() * 0.5f, H() * 0.2f}, {})
            ->GetBehaviour<Image>()};
    images[0]->cornerRadius = 9.5f;
    auto options = SmallWindow();
    options.msaaSamples = 0;
    Open(options);
    if (!window) return;
    // Straight into the window (as the game draws) or read back (as a screenshot is).
    const auto draw = [&](glm::vec4 boxColor, float panelAlpha, bool direct) {
        box->color = boxColor;
        for (Image* image : images)
            image->color = {0.9f, 0.9f, 0.1f, panelAlpha};
        platform::ScreenCapture::keepFrames = !direct;
        Texture2D shot;
        if (direct) {
            window->Render(scene);
            shot = BackBuffer();
            window->Present();
        } else {
            shot = Frame();
        }
        platform::ScreenCapture::keepFrames = true;
        return shot;
    };
    window->SetSceneScale(0.5f);
    const auto compare = [&](bool direct, const std::string& what) {
        // Blended, the panel leaves nothing out; 254.9 / 255 gives the same bytes.
        const Texture2D want = draw(first, 254.9f / 255.0f, direct);
        draw(second, 1.0f, direct); // what stale pixels would show
        const Texture2D got = draw(first, 1.0f, direct);
        int wrong = 0;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                if (!Close(Pixel(got, x, y), Pixel(want, x, y), 1) && ++wrong <= 3)
                    ADD_FAILURE() << what << " at (" << x << ", " << y
                                  << "): " << Near(Pixel(got, x, y), Pixel(want, x, y), 1).message();
        EXPECT_EQ(wrong, 0) << what;
    };
    compare(true, "into the window");
    compare(false, "read back");
    // A grid of small ones over the big one and beside it.
    for (int i = 0; i < 90; ++i) {
        const glm::vec2 at{3.3f + static_cast<float>(i % 15) * 10.1f,
                           40.6f + static_cast<float>(i / 15) * 12.2f};
        images.push_back(Panel(canvas, at, {6.5f, 7.25f}, {})->GetBehaviour<Image>());
    }
    compare(true, "into the window, 91 panels");
}

TEST_F(Render, LightDirectionAmbientAndDefaultLight) {
    AddCameraAndLight();
    const glm::vec4 white{1, 1, 1, 1};
    AddBox({0, 0, 0}, {2, 2, 2}, white);
    const glm::ivec2 centre(W() / 2, H() / 2);

    // Shining from behind the box: its front gets the ambient term only.
    light->transform->localRotation = Euler(0, 180, 0);
    EXPECT_TRUE(Near(Pixel(Frame(), centre.x, centre.y), Bytes({0.2f, 0.2f, 0.2f, 1})));
    // A disabled light leaves the default one, which lights the front of the box somewhat.
    light->enabled = false;
    const glm::ivec4 lit = Pixel(Frame(), centre.x, centre.y);
    EXPECT_GT(lit.x, Bytes({0.45f, 0, 0, 0}).x);
}

TEST_F(Render, ShadowBlobDarkensTheGroundUnderACaster) {
    SceneObject* c = scene.CreateObject("camera");
    c->transform.localPosition = {0, 10, -6};
    c->transform.localRotation = Euler(59.04f, 0, 0); // looking at the origin
    camera = c->AddBehaviour<Camera>();
    SceneObject* ground = scene.CreateObject("ground");
    ground->AddBehaviour<MeshRenderer>()->primitive = PrimitiveType::Plane;
    MeshRenderer* caster = AddBox({0, 3, 0}, {1, 1, 1}, {1, 0, 0, 1});

    const glm::vec3 under = camera->WorldToScreenPoint({0, 0, 0});
    const glm::vec3 aside = camera->WorldToScreenPoint({3, 0, 0});
    auto ground_at = [&](const Texture2D& t, glm::vec3 p) { return Pixel(t, int(p.x), int(p.y)); };

    Texture2D shot = Frame();
    const glm::ivec4 plain = ground_at(shot, aside);
    EXPECT_TRUE(Near(ground_at(shot, under), plain)) << "no blob without castShadow";

    caster->castShadow = true;
    shot = Frame();
    const glm::ivec4 shaded = ground_at(shot, under);
    EXPECT_LT(shaded.x, plain.x - 20);
    EXPECT_EQ(shaded.w, 255) << "blending keeps the ground opaque";
    EXPECT_TRUE(Near(ground_at(shot, aside), plain)) << "the blob stays under its caster";

    // A smaller part over the same body: its blob joins the body's, darker, no wider.
    AddBox({0, 4, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1})->castShadow = true;
    shot = Frame();
    EXPECT_LT(ground_at(shot, under).x, shaded.x);
    EXPECT_TRUE(Near(ground_at(shot, aside), plain));
}

// Round parts small on screen are drawn coarser: their outline stays within a pixel and a half
// of a finely divided sphere's at every size, and a plane covers its whole square, lit evenly.
TEST_F(Render, CoarseRoundPartsKeepTheirOutlineAndAPlaneItsSquare) {
    AddCameraAndLight();
    Mesh fine = Mesh::Sphere(64); // a data mesh: drawn as it is
    MeshRenderer* reference = AddBox({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
    reference->mesh = &fine;
    MeshRenderer* sphere = AddBox({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1});
    sphere->primitive = PrimitiveType::Sphere;
    const auto covered = [&](const Texture2D& t) {
        std::vector<char> mask(static_cast<size_t>(t.width * t.height));
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                mask[static_cast<size_t>(y * t.width + x)] = !Near(Pixel(t, x, y), Bytes(background));
        return mask;
    };
    // Whether a pixel within `reach` of (x, y) is set.
    const auto anyNear = [&](const std::vector<char>& mask, int x, int y, int reach, char value) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int px = std::clamp(x + dx, 0, W() - 1), py = std::clamp(y + dy, 0, H() - 1);
                if (mask[static_cast<size_t>(py * W() + px)] == value) return true;
            }
        return false;
    };
    for (float scale : {0.08f, 0.2f, 0.5f, 1.2f, 3.0f}) {
        reference->transform->localScale = sphere->transform->localScale = glm::vec3(scale);
        reference->enabled = true;
        sphere->enabled = false;
        const std::vector<char> want = covered(Frame());
        reference->enabled = false;
        sphere->enabled = true;
        const std::vector<char> got = covered(Frame());
        int strays = 0;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) {
                const char g = got[static_cast<size_t>(y * W() + x)],
                           w = want[static_cast<size_t>(y * W() + x)];
                // A pixel that differs has the other outline within two pixels.
                if (g != w && !anyNear(g ? want : got, x, y, 2, 1)) ++strays;
            }
        EXPECT_EQ(strays, 0) << "scale " << scale;
        EXPECT_GT(std::count(got.begin(), got.end(), 1), 0) << "scale " << scale;
    }

    sphere->enabled = false;
    SceneObject* top = scene.CreateObject("top");
    top->transform.localPosition = {0, 10, 0};
    top->transform.localRotation = Euler(90, 0, 0); // looking down
    Camera* above = top->AddBehaviour<Camera>();
    above->backgroundColor = background;
    camera->enabled = false;
    MeshRenderer* plane = AddBox({0, 0, 0}, {0.5f, 1, 0.5f}, {0.8f, 0.3f, 0.2f, 1}); // 5 x 5
    plane->primitive = PrimitiveType::Plane;
    const Texture2D shot = Frame();
    const glm::ivec4 middle = Pixel(shot, W() / 2, H() / 2);
    EXPECT_FALSE(Near(middle, Bytes(background)));
    for (glm::vec3 corner :
         {glm::vec3(-2.4f, 0, -2.4f), glm::vec3(2.4f, 0, 2.4f), glm::vec3(-2.4f, 0, 2.4f)}) {
        const glm::vec3 p = above->WorldToScreenPoint(corner);
        EXPECT_TRUE(Near(Pixel(shot, int(p.x), int(p.y)), middle, 1)) << corner.x << " " << corner.z;
        const glm::vec3 out = above->WorldToScreenPoint(corner * 1.1f);
        EXPECT_TRUE(Near(Pixel(shot, int(out.x), int(out.y)), Bytes(background)))
            << corner.x << " " << corner.z;
    }
}

TEST_F(Render, DataMeshesWithoutNormalsDrawAndFollowTheirRevision) {
    AddCameraAndLight();
    Mesh mesh;
    mesh.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    mesh.triangles = {0, 1, 2, 0, 2, 3, 0, 1, 9}; // the last one is broken and skipped
    mesh.RecalculateBounds();
    MeshRenderer* r = AddBox({0, 0, 0}, {1, 1, 1}, {0, 0, 1, 1});
    r->mesh = &mesh;

    const glm::ivec2 centre(W() / 2, H() / 2);
    EXPECT_TRUE(Near(Pixel(Frame(), centre.x, centre.y), Bytes({0, 0, 0.7f, 1}), 4));

    for (auto& v : mesh.vertices)
        v.x += 3.0f; // moved out of the middle
    mesh.RecalculateBounds();
    EXPECT_TRUE(Near(Pixel(Frame(), centre.x, centre.y), Bytes(background)));
}

TEST_F(Render, CanvasGroupAlphaMultipliesItsPanels) {
    AddCameraAndLight();
    struct Case {
        float alpha;
        glm::vec4 expected;
    };
    const glm::vec4 white{1, 1, 1, 1};
    for (const Case& c :
         {Case{0.0f, background}, Case{0.5f, (background + white) * 0.5f}, Case{1.0f, white}}) {
        Scene fresh{"group", true};
        SceneObject* cam = fresh.CreateObject("camera");
        cam->AddBehaviour<Camera>()->backgroundColor = background;
        SceneObject* root = fresh.CreateObject("canvas");
        root->AddBehaviour<platform::Canvas>();
        root->AddBehaviour<RectTransform>();
        root->AddBehaviour<CanvasGroup>()->alpha = c.alpha;
        SceneObject* p = fresh.CreateObject("fade", &root->transform);
        auto* rt = p->AddBehaviour<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        p->AddBehaviour<Image>()->color = white;
        window->Render(fresh);
        const Texture2D shot = window->Capture();
        EXPECT_TRUE(Near(Pixel(shot, W() / 2, H() / 2), Bytes(c.expected), 2)) << "alpha " << c.alpha;
        EXPECT_TRUE(Near(Pixel(shot, 0, 0), Bytes(c.expected), 2)) << "alpha " << c.alpha;
    }
}

TEST_F(Render, RoundedCornersAndButtonLooks) {
    AddCameraAndLight();
    Transform* root = Canvas();
    SceneObject* rounded = Panel(root, {20, 20}, {100, 60}, {1, 1, 1, 1});
    rounded->GetBehaviour<Image>()->cornerRadius = 20;
    SceneObject* square = Panel(root, {20, 150}, {100, 60}, {1, 1, 1, 1});
    auto* button = square->AddBehaviour<Button>();
    button->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button->disabledColor = {1, 1, 1, 0.5f};

    Texture2D shot = Frame();
    EXPECT_TRUE(Near(Pixel(shot, 21, 21), Bytes(background))) << "the corner is cut";
    EXPECT_TRUE(Near(Pixel(shot, 70, 50), Bytes({1, 1, 1, 1})));
    EXPECT_TRUE(Near(Pixel(shot, 21, 151), Bytes({1, 1, 1, 1}))) << "no radius, no cut";

    button->isPressed = true;
    EXPECT_TRUE(Near(Pixel(Frame(), 70, 180), Bytes({0.5f, 0.5f, 0.5f, 1})));
    button->isPressed = false;
    button->interactable = false;
    EXPECT_TRUE(Near(Pixel(Frame(), 70, 180), Bytes((background + glm::vec4(1)) * 0.5f), 2));
}

TEST_F(Render, TextDrawsItsColourInsideItsRect) {
    SceneObject* cam = scene.CreateObject("camera");
    cam->transform.localPosition = {0, 0, -5};
    camera = cam->AddBehaviour<Camera>();
    camera->backgroundColor = {0, 0, 0, 1};
    const glm::vec4 red{1, 0, 0, 1};
    const Rect rect{20, 100, 160, 50};
    Text* text = Label(Canvas(), {rect.x, rect.y}, {rect.width, rect.height}, "Merge 42", red);

    Count n = CountNear(Frame(), Bytes(red), rect);
    EXPECT_GT(n.inside, 100);
    EXPECT_EQ(n.outside, 0);

    // The rectangle's scale scales the letters with it (about its bottom-left pivot here).
    text->transform->localScale = {1.5f, 1.5f, 1};
    const Count scaled =
        CountNear(Frame(), Bytes(red), {rect.x, rect.y, rect.width * 1.5f, rect.height * 1.5f});
    EXPECT_GT(scaled.inside, n.inside * 3 / 2);
    EXPECT_EQ(scaled.outside, 0);
    text->transform->localScale = {0, 0, 1};
    n = CountNear(Frame(), Bytes(red), rect);
    EXPECT_EQ(n.inside + n.outside, 0);
    text->transform->localScale = {1, 1, 1};

    // A world label shows where the camera sees its point.
    text->worldSpace = true;
    text->transform->localPosition = {1, -1, 0};
    const glm::vec3 p = camera->WorldToScreenPoint({1, -1, 0});
    n = CountNear(Frame(), Bytes(red), {p.x, p.y, 160, 50}); // its pivot is the bottom left
    EXPECT_GT(n.inside, 100);
    EXPECT_EQ(n.outside, 0);
    // Laid out for a narrower screen, it grows with the screen's width: letters half as tall again.
    const auto redHeight = [&](const Texture2D& t) {
        int low = t.height, high = -1;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                if (Close(Pixel(t, x, y), Bytes(red), 60)) low = std::min(low, y), high = std::max(high, y);
        return high - low;
    };
    const int height = redHeight(Frame());
    text->referenceWidth = static_cast<float>(W()) / 1.5f;
    EXPECT_NEAR(redHeight(Frame()), height * 1.5, 3.0);
    text->referenceWidth = 0.0f;

    // Behind the camera it is hidden.
    text->transform->localPosition = {0, 0, -10};
    n = CountNear(Frame(), Bytes(red), rect);
    EXPECT_EQ(n.inside + n.outside, 0);
}

TEST_F(Render, RoundedPanelsCoverEachPixelOnce) {
    AddCameraAndLight();
    Transform* root = Canvas();
    // One sample a pixel, so a pixel is drawn exactly when its centre is inside.
    window->SetMsaaSamples(0);
    // Off whole pixels, so the edges and the corners' arcs fall between pixel centres.
    const Rect r{20.3f, 30.6f, 120.5f, 70.25f};
    const float radius = 17.5f;
    SceneObject* panel = Panel(root, {r.x, r.y}, {r.width, r.height}, {1, 1, 1, 1});
    panel->GetBehaviour<Image>()->cornerRadius = radius;
    for (const float alpha : {0.5f, 1.0f}) {
        const glm::vec4 color{1.0f, 0.8f, 0.0f, alpha};
        panel->GetBehaviour<Image>()->color = color;
        const Texture2D shot = Frame();
        // The coverage of a rounded box at a pixel's centre, one pixel of falloff at the edge.
        int wrong = 0;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) {
                const glm::vec2 local = glm::abs(glm::vec2(x + 0.5f, y + 0.5f) -
                                                 glm::vec2(r.x + r.width * 0.5f, r.y + r.height * 0.5f));
                const glm::vec2 q = local - glm::vec2(r.width, r.height) * 0.5f + radius;
                const float d = glm::length(glm::max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f) - radius;
                const bool inside = r.Contains(x + 0.5f, y + 0.5f);
                const float a = inside ? color.w * std::clamp(0.5f - d, 0.0f, 1.0f) : 0.0f;
                const glm::vec4 expected(glm::mix(glm::vec3(background), glm::vec3(color), a), 1.0f);
                if (!Close(Pixel(shot, x, y), Bytes(expected), 3) && ++wrong <= 3)
                    ADD_FAILURE() << "alpha " << alpha << " at (" << x << ", " << y
                                  << "): " << Near(Pixel(shot, x, y), Bytes(expected), 3).message();
            }
        EXPECT_EQ(wrong, 0) << "alpha " << alpha;
    }
}

TEST_F(Render, OutlinedLettersKeepTheirColourInsideAClosedRim) {
    AddCameraAndLight();
    camera->backgroundColor = {0, 0, 1, 1};
    const glm::ivec4 red = Bytes({1, 0, 0, 1}), green = Bytes({0, 1, 0, 1}), blue = Bytes({0, 0, 1, 1});
    // Tight pairs: each letter's rim reaches over its neighbour's ink.
    Text* text = Label(Canvas(), {10, 100}, {180, 60}, "AVAW rn 8", {1, 0, 0, 1});
    text->outlineColor = {0, 1, 0, 1};
    // At 1.5 the letters come from the atlas baked for twice the size, stretched.
    for (const float scale : {1.0f, 1.5f}) {
        text->transform->localScale = {scale, scale, 1};
        text->outlineWidth = 0;
        const Texture2D plain = Frame();
        text->outlineWidth = 3;
        const Texture2D shot = Frame();
        int covered = 0;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                covered += Close(Pixel(plain, x, y), red, 3) && !Close(Pixel(shot, x, y), red, 3);
        EXPECT_EQ(covered, 0) << "no rim lies over a letter, scale " << scale;
        const float rim = text->outlineWidth * scale;
        std::vector<glm::vec2> letters, rims, clear;
        int pure = 0;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) {
                const glm::ivec4 p = Pixel(shot, x, y);
                const glm::vec2 at(x, y);
                if (Close(p, red, 60)) letters.push_back(at), pure += Close(p, red, 3);
                if (Close(p, green, 60)) rims.push_back(at);
                if (Close(p, blue, 60)) clear.push_back(at);
            }
        ASSERT_GT(letters.size(), 200u) << "scale " << scale;
        EXPECT_GT(pure, 100) << "the letters' middles keep their colour, scale " << scale;
        EXPECT_GT(rims.size(), letters.size() / 2) << "scale " << scale;
        const auto nearestLetter = [&](glm::vec2 p) {
            float best = 1e9f;
            for (const glm::vec2 l : letters)
                best = std::min(best, glm::distance(p, l));
            return best;
        };
        // Closed: the ground shows nowhere near a letter. Even: the rim stops at its width.
        float nearestClear = 1e9f, farthestRim = 0.0f;
        for (const glm::vec2 c : clear)
            nearestClear = std::min(nearestClear, nearestLetter(c));
        for (const glm::vec2 g : rims)
            farthestRim = std::max(farthestRim, nearestLetter(g));
        EXPECT_GE(nearestClear, rim - 1.0f) << "scale " << scale;
        EXPECT_LE(farthestRim, rim + 2.0f) << "scale " << scale;
    }
}

TEST_F(Render, LaterElementsCoverEarlierOnesWhereTheyOverlap) {
    AddCameraAndLight();
    const glm::ivec4 red = Bytes({1, 0, 0, 1}), green = Bytes({0, 1, 0, 1});
    const Rect cover{100, 90, 90, 80};
    // A label over a panel, and a second panel below or over the label's right half: drawn as
    // listed, though panels and texts each go out in one draw.
    const auto build = [&](bool coverFirst) {
        Transform* root = Canvas();
        Panel(root, {10, 100}, {180, 60}, {0.3f, 0.3f, 0.3f, 1});
        if (coverFirst) Panel(root, {cover.x, cover.y}, {cover.width, cover.height}, {0, 1, 0, 1});
        Label(root, {10, 100}, {180, 60}, "MMMMMM", {1, 0, 0, 1});
        if (!coverFirst) Panel(root, {cover.x, cover.y}, {cover.width, cover.height}, {0, 1, 0, 1});
        return root->gameObject;
    };
    SceneObject* below = build(true);
    SceneObject* over = build(false);
    for (const bool coverFirst : {true, false}) {
        below->SetActive(coverFirst);
        over->SetActive(!coverFirst);
        const Texture2D shot = Frame();
        const Count reds = CountNear(shot, red, cover, 40);
        EXPECT_GT(reds.outside, 50) << "the label shows left of the cover";
        if (coverFirst)
            EXPECT_GT(reds.inside, 50) << "the label is over the cover";
        else
            EXPECT_EQ(reds.inside, 0) << "the cover hides the label";
        EXPECT_GT(CountNear(shot, green, cover, 3).inside, 1000);
    }
}

TEST_F(Render, MissingFontSkipsTextsOnly) {
    auto options = SmallWindow();
    options.fontPath = "/nonexistent/font.ttf";
    Open(options);
    if (!window) return;
    const glm::vec4 red{1, 0, 0, 1};
    Transform* root = Canvas();
    Label(root, {20, 100}, {160, 50}, "Merge", red);
    Panel(root, {0, 0}, {10, 10}, {0, 1, 0, 1});
    const Texture2D shot = Frame();
    EXPECT_EQ(CountNear(shot, Bytes(red), {0, 0, 0, 0}).outside, 0);
    EXPECT_TRUE(Near(Pixel(shot, 5, 5), Bytes({0, 1, 0, 1})));
}

// A frame drawn straight into the window goes on screen once, before the next one draws over it,
// however the pacing goes (on a CPU rasteriser it may go a frame late); a frame read back goes at
// once, after any still waiting.
TEST_F(Render, EveryFrameGoesOnScreenOnceInItsTurn) {
    AddCameraAndLight();
    // Enough to keep the rasteriser busy after each frame is handed over.
    Mesh fine = Mesh::Sphere(64);
    for (int i = 0; i < 200; ++i)
        AddBox({static_cast<float>(i % 10) * 0.3f - 1.5f, static_cast<float>(i / 10) * 0.2f - 2.0f, 0.0f},
               {1, 1, 1}, {1, 0.5f, 0.2f, 1})
            ->mesh = &fine;
    window->SetMsaaSamples(0);
    platform::ScreenCapture::keepFrames = false;
    const int pace = platform::Time::targetFrameRate;
    const long before = window->FramesShown();
    long presented = 0;
    for (int target : {0, 60, 100000}) { // unpaced, paced, paced past any frame's speed
        platform::Time::targetFrameRate = target;
        for (int i = 0; i < 3; ++i) {
            window->Render(scene);
            // Marks the end of the frame's drawing: a frame counted as shown has been drawn, on
            // every driver (off screen, a swap neither shows nor waits).
            const GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            window->Present();
            ++presented;
            EXPECT_EQ(window->FramesShown() - before + (window->FramePending() ? 1 : 0), presented)
                << "target " << target;
            window->ShowPendingFrame();
            GLint status = GL_UNSIGNALED;
            glGetSynciv(drawn, GL_SYNC_STATUS, 1, nullptr, &status);
            glDeleteSync(drawn);
            EXPECT_EQ(status, GL_SIGNALED) << "target " << target << ": shown before it was drawn";
        }
    }
    // Nothing new drawn: the waiting frame goes, or else the last one again.
    if (!window->FramePending()) ++presented;
    window->Present();
    EXPECT_FALSE(window->FramePending());
    EXPECT_EQ(window->FramesShown() - before, presented);
    platform::ScreenCapture::keepFrames = true;
    window->Render(scene);
    window->Present();
    EXPECT_FALSE(window->FramePending());
    EXPECT_EQ(window->FramesShown() - before, presented + 1);
    platform::Time::targetFrameRate = pace;
}

// The rasteriser's threads give way to the game's: they draw the frame it waits for anyway.
TEST_F(Render, RasteriserThreadsYieldToTheGamesThread) {
    if (!window->SoftwareRenderer()) GTEST_SKIP() << "no CPU rasteriser here";
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind("llvmpipe", 0) != 0) continue;
        ++threads;
        const int nice =
            getpriority(PRIO_PROCESS, static_cast<id_t>(std::stol(task.path().filename().string())));
        EXPECT_EQ(nice, 19) << name;
    }
    EXPECT_GT(threads, 0);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0) << "the game's own thread keeps its weight";
}

TEST_F(Render, CaptureOutlivesPresentAndScreenshotsAreUpright) {
    AddCameraAndLight();
    camera->backgroundColor = {0.1f, 0.2f, 0.3f, 0.0f}; // transparent, as captures with alpha want
    Panel(Canvas(), {0, 0}, {40, 40}, {0, 1, 0, 1});
    EXPECT_TRUE(window->Capture().pixels.empty()) << "nothing rendered yet";
    window->Render(scene);
    window->Present();
    const Texture2D shot = window->Capture();
    EXPECT_TRUE(Near(Pixel(shot, 5, 5), Bytes({0, 1, 0, 1})));
    EXPECT_EQ(Pixel(shot, W() - 5, H() - 5).w, 0) << "the background keeps its alpha";

    const support::TempFolder tmp{"sdl"};
    // Unless kept (or multisampled), a frame goes straight to the window; a screenshot asked for
    // keeps its frame.
    window->SetMsaaSamples(0);
    platform::ScreenCapture::keepFrames = false;
    window->Render(scene);
    window->Present();
    EXPECT_TRUE(window->Capture().pixels.empty());
    platform::ScreenCapture::CaptureScreenshot((tmp / "asked.png").string());
    window->Render(scene);
    EXPECT_TRUE(std::filesystem::exists(tmp / "asked.png"));
    EXPECT_FALSE(window->Capture().pixels.empty());
    platform::ScreenCapture::keepFrames = true;

    const auto path = tmp / "shot.png";
    window->Render(scene);
    ASSERT_TRUE(window->SaveScreenshot(path.string()));
    int w = 0, h = 0, n = 0;
    unsigned char* png = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(w, W());
    ASSERT_EQ(h, H());
    // PNG rows run top to bottom: the bottom-left panel is in the last rows.
    const auto at = [&](int x, int row) {
        const unsigned char* p = png + (static_cast<size_t>(row) * w + x) * 4;
        return glm::ivec4(p[0], p[1], p[2], p[3]);
    };
    EXPECT_TRUE(Near(at(5, h - 6), Bytes({0, 1, 0, 1})));
    EXPECT_TRUE(
        Near(at(5, 5), glm::ivec4(Bytes(background).x, Bytes(background).y, Bytes(background).z, 255)))
        << "a screenshot is opaque";
    stbi_image_free(png);
}

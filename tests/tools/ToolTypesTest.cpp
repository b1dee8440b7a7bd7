// The tools as content: a scene names them by type and sets their fields, as a designer would.
#include "tools/AnimationClipTextureBaker.h"
#include "tools/AnimationTextureBaker.h"
#include "tools/AnimatorTextureBaker.h"
#include "tools/BoneTest.h"
#include "tools/CameraDepthTextureMode.h"
#include "tools/CollisionHandler.h"
#include "tools/GameClearUI.h"
#include "tools/GameOverUI.h"
#include "tools/GrayScaleEffect.h"
#include "tools/SafeAreaFixer.h"
#include "tools/ScreenShot.h"
#include "tools/SplineMeshComponent.h"
#include "tools/SplineMeshGenerator.h"
#include "tools/TriggerHandler.h"

#include "platform/animation/AnimationClip.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/render/Camera.h"
#include "platform/render/ComputeShader.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneDump.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "support/LevelFixture.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

using namespace platform;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Root folder handed to AssetDatabase. Asset paths are relative to it, so LoadScene("Tools") reads
// scenes/Tools.json below this folder.
const std::string toolFixtures = std::string(MERGEWOOD_FIXTURES) + "/tools";

// Finds the object by name, then asks it for its T; an absent object gives null instead of a
// crash. The checks below dereference the result without testing it. The loop in the first test
// proves beforehand that the object of each case exists and carries the tool under test.
template <class T>
T* Tool(const Scene& scene, const char* objectName) {
    SceneObject* o = scene.Find(objectName);
    return o ? o->GetBehaviour<T>() : nullptr;
}

// Every member the content gave is in the dump with the same value (the dump may hold more:
// defaults, curve tangents). Objects and lists are compared member by member.
void ExpectGiven(const nlohmann::json& given, const nlohmann::ordered_json& dumped, const std::string& at) {
    // ASSERT_TRUE returns from this call only, not from the test. A mismatch deep in one member is
    // therefore reported while the callers go on to its siblings, and one run lists several
    // differences.
    if (given.is_object()) {
        ASSERT_TRUE(dumped.is_object()) << at << ": " << dumped.dump();
        for (auto it = given.begin(); it != given.end(); ++it) {
            // Has to come before the lookup below: dumped is const, and operator[] on a const JSON
            // object must not be asked for a key that is absent.
            ASSERT_TRUE(dumped.contains(it.key())) << at << "/" << it.key() << " is not written back";
            ExpectGiven(*it, dumped[it.key()], at + "/" + it.key());
        }
    } else if (given.is_array()) {
        // Lists are stricter than objects: the lengths must agree, since entries are paired by
        // index. The check also keeps dumped[i] in range.
        ASSERT_TRUE(dumped.is_array() && dumped.size() == given.size()) << at << ": " << dumped.dump();
        for (size_t i = 0; i < given.size(); ++i)
            ExpectGiven(given[i], dumped[i], at + "/" + std::to_string(i));
    } else if (given.is_number()) {
        // Numbers are compared by value, so 1 matches 1.0 and 0.8 matches the 0.800000012 it
        // becomes in a float. The tolerance is absolute: from 32 upwards, a fraction rounded to
        // float can be off by up to 1.9e-6, so fixture values that large should be exact in a
        // float, as whole numbers up to 16777216 are.
        ASSERT_TRUE(dumped.is_number()) << at << ": " << dumped.dump();
        EXPECT_NEAR(given.get<double>(), dumped.get<double>(), 1e-6) << at;
    } else {
        // Strings, booleans and null are compared as JSON text because the two sides are different
        // JSON types. Strings keep their quotes in that text, so the string "true" does not match
        // the boolean true.
        EXPECT_EQ(given.dump(), dumped.dump()) << at;
    }
}

// Loads the Tools scene anew for each test, since googletest builds a new fixture object every
// time. Copies that one test adds to the scene do not reach another.
class ToolScene : public ::testing::Test {
protected:
    // Declared before the scene so that it is destroyed after it: the scene goes while the
    // database that loaded it still exists.
    std::unique_ptr<AssetDatabase> assets;
    std::unique_ptr<Scene> scene;

    void SetUp() override {
        // Comes before the load because the scene file names its behaviours by registered type. It
        // runs for each test, so it has to bear repeated calls in one process.
        support::RegisterTypes();
        assets = std::make_unique<AssetDatabase>(toolFixtures);
        scene = assets->LoadScene("Tools");
    }
};

} // namespace

// Table-driven: each case pairs a registered type name with the object that carries it and a check
// on the live behaviour. A new tool needs an object in the Tools scene and a row here.
TEST_F(ToolScene, EveryToolLoadsWithTheFieldsTheSceneGivesIt) {
    struct Case {
        const char* type;
        const char* object;
        std::function<void(const Scene&)> check; // the fields as the running objects see them
    };
    const Case cases[] = {
        {"ScreenShot", "Shooter",
         [](const Scene& s) { EXPECT_EQ(Tool<ScreenShot>(s, "Shooter")->imageName, "shot"); }},
        {"GrayScaleEffect", "Camera",
         [](const Scene& s) {
             auto* effect = Tool<GrayScaleEffect>(s, "Camera");
             EXPECT_EQ(effect->intensity, 0.5f);
             EXPECT_NE(effect->material, nullptr); // woken with the scene
         }},
        {"CameraDepthTextureMode", "Camera",
         [](const Scene& s) {
             // Two flags joined, so the field and the camera must both hold a combined mask and
             // not just a single enumerator.
             const auto both = DepthTextureMode::Depth | DepthTextureMode::DepthNormals;
             EXPECT_EQ(Tool<CameraDepthTextureMode>(s, "Camera")->depthTextureMode, both);
             EXPECT_EQ(Tool<Camera>(s, "Camera")->depthTextureMode, both); // applied when woken
         }},
        {"SafeAreaFixer", "Panel",
         [](const Scene& s) {
             auto* fixer = Tool<CommonTamselHC::UI::SafeAreaFixer>(s, "Panel");
             // Compares addresses: the reference has to resolve to the panel's own component, not
             // to an equal one elsewhere.
             EXPECT_EQ(fixer->targetRectTran, Tool<RectTransform>(s, "Panel"));
             EXPECT_EQ(fixer->screenSize, glm::ivec2(1170, 2532));
             // 102 + 2328 = 2430, which leaves 2532 - 2430 = 102 free on the far side as well.
             EXPECT_EQ(fixer->safeAreaRect.y, 102.0f);
             EXPECT_EQ(fixer->safeAreaRect.height, 2328.0f);
             // Not an iPhone: the rectangle keeps its anchors.
             EXPECT_EQ(fixer->targetRectTran->anchorMin, glm::vec2(0.0f));
             EXPECT_EQ(fixer->targetRectTran->anchorMax, glm::vec2(1.0f));
         }},
        {"GameClearUI", "NextButton",
         [](const Scene& s) {
             EXPECT_EQ(Tool<GameClearUI>(s, "NextButton")->nextButton, Tool<Button>(s, "NextButton"));
         }},
        {"GameOverUI", "ContinueButton",
         [](const Scene& s) {
             EXPECT_EQ(Tool<GameOverUI>(s, "ContinueButton")->continueButton,
                       Tool<Button>(s, "ContinueButton"));
         }},
        {"BoneTest", "Probe",
         [](const Scene& s) { EXPECT_EQ(Tool<BoneTest>(s, "Probe")->bone, &s.Find("Bone")->transform); }},
        {"TriggerHandler", "Trigger",
         [](const Scene& s) {
             auto* handler = Tool<TriggerHandler>(s, "Trigger");
             EXPECT_EQ(handler->entity, nullptr); // wired by code, never by content
             handler->OnTriggerEnter(nullptr);    // no callback set: nothing to call
         }},
        {"CollisionHandler", "Bumper",
         [](const Scene& s) { EXPECT_FALSE(Tool<CollisionHandler>(s, "Bumper")->onCollisionEnter); }},
        {"AnimationTextureBaker", "LegacyBaker",
         [](const Scene& s) {
             // Rules out null first, as two null references would compare equal in the next check
             // and pass. That check compares pointers, so loading the same asset separately for
             // each baker would fail it.
             ASSERT_NE(Tool<AnimationTextureBaker>(s, "LegacyBaker")->infoTexGen, nullptr);
             EXPECT_EQ(Tool<AnimationTextureBaker>(s, "LegacyBaker")->infoTexGen,
                       Tool<AnimatorTextureBaker>(s, "AnimatorBaker")->infoTexGen); // one asset
         }},
        {"AnimatorTextureBaker", "AnimatorBaker",
         [](const Scene& s) {
             // The path is kept relative to the asset root, in the same form that the content
             // errors quote.
             EXPECT_EQ(Tool<AnimatorTextureBaker>(s, "AnimatorBaker")->infoTexGen->assetPath,
                       "data/InfoTexGen.json");
         }},
        {"AnimationClipTextureBaker", "ClipBaker",
         [](const Scene& s) {
             auto* baker = Tool<AnimationClipTextureBaker>(s, "ClipBaker");
             // Fatal, because the next lines index the first clip.
             ASSERT_EQ(baker->clips.size(), 1u);
             EXPECT_EQ(baker->clips[0]->length, 0.8f);
             // 16 frames over a length of 0.8 come to one per 0.05. The count is written out, so a
             // change to the sampling step shows up here.
             EXPECT_EQ(AnimationBaking::FrameCount(baker->clips[0]->length), 16);
         }},
        {"SplineMeshComponent", "Road",
         [](const Scene& s) {
             auto* road = Tool<SplineMeshComponent>(s, "Road");
             // Fatal, because nodes[0] is read next and the mesh below needs the segment between
             // the two nodes.
             ASSERT_EQ(road->nodes.size(), 2u);
             EXPECT_EQ(road->nodes[0].controlPoint, &s.Find("Control0")->transform);
             // Straight along z with the control point halfway: halfway along lies at z = 5.
             const NodePoint half = road->GetPoint(5.0f, glm::vec3(0.0f));
             EXPECT_NEAR(half.position.z, 5.0f, 1e-4f);
             // Rings at 0, 0.5, ... 9.5 and one at 10, three vertices each.
             Mesh mesh;
             SplineMeshGenerator::GenerateMeshData(*road, &mesh);
             // Positions 0 to 9.5 in steps of 0.5 make 20 rings, the one at 10 makes 21, and 21 *
             // 3 = 63 vertices. The next check takes index 1 as the middle vertex of the first
             // ring, so it depends on vertices being stored ring by ring.
             EXPECT_EQ(mesh.vertices.size(), 21u * 3u);
             EXPECT_NEAR(mesh.vertices[1].y, 1.0f, 1e-6f); // the profile's peak, height 1
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The assertions in this loop end the whole test, since the checks dereference what they
        // look up. An ASSERT inside a check leaves only that lambda, and the loop goes on to the
        // next case.
        const auto* entry = BehaviourRegistry::Find(c.type);
        ASSERT_NE(entry, nullptr) << c.type << " is not registered";
        SceneObject* o = scene->Find(c.object);
        ASSERT_NE(o, nullptr);
        bool carried = false;
        // Searches the whole list because an object may carry several behaviours: Camera holds two
        // of the tools besides the Camera itself. NameOf goes from instance to name, the reverse
        // of the Find above, so both directions of the registry are exercised.
        for (const auto& b : o->behaviours)
            carried = carried || BehaviourRegistry::NameOf(*b) == c.type;
        ASSERT_TRUE(carried) << c.object << " carries no " << c.type;
        c.check(*scene);
    }
}

// Parses the scene file a second time, apart from the loader, and holds the dump of the loaded
// scene against it. Only behaviours are compared; other members of an object are not looked at.
TEST_F(ToolScene, TheStateDumpWritesBackEveryFieldTheSceneGave) {
    std::ifstream in(toolFixtures + "/scenes/Tools.json");
    const nlohmann::json given = nlohmann::json::parse(in);
    const nlohmann::ordered_json dump = DumpScene(*scene);
    // Objects are paired by index, so the dump must keep the file's order and the scene must hold
    // nothing extra. Instantiating something before the dump would break this.
    ASSERT_EQ(dump["objects"].size(), given["objects"].size());
    for (size_t i = 0; i < given["objects"].size(); ++i) {
        const nlohmann::json& object = given["objects"][i];
        if (!object.contains("behaviours")) continue;
        for (size_t b = 0; b < object["behaviours"].size(); ++b) {
            // Builds the same kind of path that content errors use, so a failure reads like
            // /objects/0/behaviours/0/imageName.
            const std::string at = "/objects/" + std::to_string(i) + "/behaviours/" + std::to_string(b);
            ExpectGiven(object["behaviours"][b], dump["objects"][i]["behaviours"][b], at);
        }
    }
}

// Copies an object together with its children and checks where the references of the copy lead.
// Those to something inside the copied tree must be redirected, while plain values are carried
// over.
TEST_F(ToolScene, ACopyOfAToolPointsIntoTheCopyAndKeepsItsValues) {
    SceneObject* road = Instantiate(*scene->Find("Road"), *scene);
    const auto* spline = road->GetBehaviour<SplineMeshComponent>();
    ASSERT_EQ(spline->nodes.size(), 2u);
    for (const SplineNode& node : spline->nodes) {
        // Here road is the copy. A pointer still aimed at the original's node would have the
        // original Road as its parent, so looking at the parent tells the two apart.
        EXPECT_EQ(node.nodeTransform->parent, &road->transform);
        EXPECT_EQ(node.controlPoint->parent, &road->transform);
    }
    EXPECT_EQ(spline->nodes[0].distanceToNextNode, 10.0f);
    // Three keys, matching the three vertices per ring in the mesh check of the first test.
    EXPECT_EQ(spline->shape.keys.size(), 3u);

    SceneObject* panel = Instantiate(*scene->Find("Panel"), *scene);
    const auto* fixer = panel->GetBehaviour<CommonTamselHC::UI::SafeAreaFixer>();
    // The reference leads to a component on the copied object itself, so it must follow to the new
    // panel's RectTransform.
    EXPECT_EQ(fixer->targetRectTran, panel->GetBehaviour<RectTransform>());
    EXPECT_EQ(fixer->safeAreaRect.height, 2328.0f);
}

// Each scene holds a mistake that LoadScene must answer with a ContentError. File and path are
// compared exactly, the explanation only by substring, so its wording may grow around the quoted
// part.
TEST(ToolContentErrors, ABadToolFieldNamesTheFileThePathAndWhatWasExpected) {
    support::RegisterTypes();
    struct Case {
        const char* scene;
        const char* path;
        const char* expected;
    };
    // The numbers in the paths count from 0: clips/1 and nodes/1 are second entries, so the error
    // has to name the failing element and not just its list. The entity row shows that a member of
    // the C++ class is still refused when it is not a content field.
    const Case cases[] = {
        {"BadImageName", "/objects/0/behaviours/0/imageName", "expected a string, found number"},
        {"BadSafeAreaRect", "/objects/0/behaviours/1/safeAreaRect/w", "unknown field 'w' for Rect"},
        {"TriggerEntity", "/objects/0/behaviours/0/entity", "unknown field 'entity' for TriggerHandler"},
        {"ClipOfAnotherKind", "/objects/0/behaviours/0/clips/1",
         "expected a AnimationClip asset, but 'data/InfoTexGen.json' is another kind"},
        {"SplineNodeToNothing", "/objects/0/behaviours/0/nodes/1/nodeTransform",
         "reference to nothing: no object with id 'ghost'"},
        {"DepthModeAsText", "/objects/0/behaviours/1/depthTextureMode", "expected an integer, found string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // A new database for each case, so nothing kept from one failed load can affect the next.
        AssetDatabase db(toolFixtures);
        try {
            db.LoadScene(c.scene);
            // Records the failure without leaving the test, so the remaining scenes are still
            // tried. An exception of another type is not caught below and fails the test.
            ADD_FAILURE() << "loaded without an error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, std::string("scenes/") + c.scene + ".json");
            EXPECT_EQ(e.path, c.path);
            EXPECT_THAT(e.expected, HasSubstr(c.expected));
        }
    }
}

// The whole game with one more object carrying a ScreenShot, drawn by SDL's offscreen driver
// and fed Shift+S and Shift+G by a replay.
TEST(ToolInTheGame, ShiftSWritesTheScreenshotAndShiftGOneWithAlphaToTheDataFolder) {
    support::TempFolder dir{"tool_shot"};
    // Works on a copy because the scene is edited below. Without the recursive option, the
    // subfolders, scenes among them, would be left out.
    fs::copy(MERGEWOOD_SOURCE_ASSETS, dir / "assets", fs::copy_options::recursive);
    const fs::path scenePath = dir / "assets" / "scenes" / "GameScene.json";
    // The ordered type keeps members in file order when the scene is written back; plain json
    // would sort them by name.
    nlohmann::ordered_json scene;
    {
        // The enclosing braces close this reader before the same path is opened for writing.
        std::ifstream in(scenePath);
        scene = nlohmann::ordered_json::parse(in);
    }
    // The innermost pairs form one object, and the extra braces around it make behaviours a list
    // holding that object.
    scene["objects"].push_back(
        {{"id", "shooter"}, {"behaviours", {{{"type", "ScreenShot"}, {"imageName", "shot"}}}}});
    // Both this stream and the next are temporaries, closed at the end of their statements, so the
    // files are complete on disk before the game starts.
    std::ofstream(scenePath) << scene.dump(1);
    std::ofstream(dir / "keys.txt") << "1 key left shift down\n2 key s down\n3 key s up\n"
                                       "5 key g down\n6 key g up\n7 key left shift up\n";

#if defined(__SANITIZE_ADDRESS__)
    // Mesa's driver, unloaded at exit, leaves leak reports that name no module to suppress by.
    const std::string sanitizer = " ASAN_OPTIONS=detect_leaks=0";
#else
    const std::string sanitizer;
#endif
    // Relative screenshots land in the working directory.
    const support::ProgramRun run = support::RunProgram(
        "--frames 60 --fixed-dt 0.0166667 --assets " + (dir / "assets").string() + " --data-dir " +
            (dir / "data").string() + " --replay " + (dir / "keys.txt").string(),
        "cd " + dir.Path().string() + " && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen" +
            sanitizer);
    // Checked before the pictures, with the program's output as the message, so a failed start
    // shows its own log instead of a missing file.
    ASSERT_EQ(run.exitCode, 0) << run.out;

    // One picture is expected in the folder the command changes into, the other in the folder
    // given as --data-dir.
    for (const fs::path& png : {dir / "shot.png", dir / "data" / "shot.png"}) {
        SCOPED_TRACE(png.string());
        const std::string bytes = support::ReadWholeFile(png);
        ASSERT_FALSE(bytes.empty()) << "no picture was written\n" << run.out;
        Texture2D image;
        ASSERT_TRUE(ImageConversion::LoadImage(image, std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
        EXPECT_EQ(image.width, 540);
        EXPECT_EQ(image.height, 960);
        // Every seventh pixel in both directions gives 78 * 138 = 10764 samples. More than 1000 of
        // them, a little over 9 percent, must differ from the corner pixel, which a blank picture
        // with a few stray pixels would not reach.
        int differing = 0;
        for (int y = 0; y < image.height; y += 7)
            for (int x = 0; x < image.width; x += 7)
                differing += image.GetPixel32(x, y) != image.GetPixel32(0, 0);
        EXPECT_GT(differing, 1000) << "the picture is (nearly) uniform: nothing was drawn";
    }
}

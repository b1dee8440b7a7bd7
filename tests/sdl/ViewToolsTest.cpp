/*
 * Checks the two screenshot keys and the grey-scale effect by reading back real pixels from an
 * offscreen window. The screenshot test drives a whole Engine with queued key events, steps it
 * frame by frame and then looks for PNG files on disk. The grey-scale tests need no engine: one
 * renders the fixture's scene through a camera, the other blits between textures directly.
 * Expected colours are worked out as floats and compared as bytes or with a small tolerance.
 */
#include "WindowFixture.h"

#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/input/InstallInput.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageConversion.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "tools/GrayScaleEffect.h"
#include "tools/ScreenShot.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace platform;

namespace {

// A file that can't be opened gives an empty vector, because the stream iterator is then at its
// end from the start.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own folder as both working directory and parent of the data folder. Both
// settings are process-wide, so TearDown has to undo them.
class ViewTools : public WindowTest {
protected:
    std::filesystem::path folder;
    std::filesystem::path previousDirectory;

    void SetUp() override {
        // A skip inside the base returns only from its Open(), so the lines below run even when
        // window is null.
        WindowTest::SetUp();
        // The process id keeps test processes running side by side out of each other's folders.
        folder = std::filesystem::temp_directory_path() / ("mergewood_shots_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "data");
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(folder); // where relative screenshots land
        Application::dataPath = (folder / "data").string();
    }
    void TearDown() override {
        // Step out of the folder before deleting it, or the process would be left in a directory
        // that no longer exists.
        std::filesystem::current_path(previousDirectory);
        std::filesystem::remove_all(folder);
        Application::dataPath.clear();
        WindowTest::TearDown();
    }
    // The new object comes back through the reference, so a test can add further behaviours beside
    // the camera.
    Camera* AddCamera(SceneObject*& object, Scene& in, glm::vec4 background) {
        object = in.CreateObject("camera");
        auto* camera = object->AddBehaviour<Camera>();
        camera->backgroundColor = background;
        return camera;
    }
};

} // namespace

TEST_F(ViewTools, ShiftSAsksTheEngineForAShotAndShiftGWritesOneWithAlphaToTheDataFolder) {
    if (!window) return;
    Engine engine;
    Scene& s = engine.SetScene(std::make_unique<Scene>("shots", true));
    SceneObject* cameraObject = nullptr;
    // The alpha of 0.25 tells the two shots apart: the engine's reads 255, the other about 64.
    AddCamera(cameraObject, s, {0.2f, 0.4f, 0.6f, 0.25f});
    s.CreateObject("shooter")->AddBehaviour<ScreenShot>()->imageName = "shot";
    InstallInput(engine);
    // The shot is taken from what this callback draws, so it must be in place before the first
    // Frame().
    engine.renderPhase.push_back([&] { window->Render(*engine.ActiveScene()); });

    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(std::filesystem::exists(folder / "shot.png"));
    Input::Queue(InputEvent::Key("Left Shift", true));
    Input::Queue(InputEvent::Key("S", true));
    engine.Frame(1.0f / 60.0f);
    ASSERT_TRUE(std::filesystem::exists(folder / "shot.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "shot.png"));
    Texture2D engineShot;
    ASSERT_TRUE(ImageConversion::LoadImage(engineShot, ReadFile(folder / "shot.png")));
    EXPECT_EQ(engineShot.GetPixel32(0, 0).w, 255); // the engine's own shot is opaque

    // Left Shift stays down from the step before; only the letter changes.
    Input::Queue(InputEvent::Key("S", false));
    Input::Queue(InputEvent::Key("G", true));
    engine.Frame(1.0f / 60.0f);
    const auto withAlpha = folder / "data" / "shot.png";
    ASSERT_TRUE(std::filesystem::exists(withAlpha));
    Texture2D shot;
    ASSERT_TRUE(ImageConversion::LoadImage(shot, ReadFile(withAlpha)));
    EXPECT_EQ(shot.width, W());
    EXPECT_EQ(shot.height, H());
    EXPECT_TRUE(Near(Pixel(shot, W() / 2, H() / 2), Bytes({0.2f, 0.4f, 0.6f, 0.25f})));

    // Without Shift nothing is taken.
    std::filesystem::remove(withAlpha);
    // The keys go up in a frame of their own, so the G that follows is a fresh press.
    Input::Queue(InputEvent::Key("G", false));
    Input::Queue(InputEvent::Key("Left Shift", false));
    engine.Frame(1.0f / 60.0f);
    Input::Queue(InputEvent::Key("G", true));
    engine.Frame(1.0f / 60.0f);
    EXPECT_FALSE(std::filesystem::exists(withAlpha));

    // A missing or unwritable data folder is reported, and nothing lands elsewhere.
    std::vector<std::string> warnings;
    {
        LogCapture log;
        // One pass per failure, in the order the warnings are checked below: an empty path, then a
        // folder that was never created.
        for (const std::string& dataPath : {std::string(), (folder / "gone").string()}) {
            Application::dataPath = dataPath;
            // G is still down from the previous step, and must be released for a frame before it
            // can be pressed anew.
            Input::Queue(InputEvent::Key("G", false));
            engine.Frame(1.0f / 60.0f);
            Input::Queue(InputEvent::Key("Left Shift", true));
            Input::Queue(InputEvent::Key("G", true));
            engine.Frame(1.0f / 60.0f);
            Input::Queue(InputEvent::Key("Left Shift", false));
        }
        warnings = log.Find(LogLevel::Warning, "");
    }
    // Fatal on a mismatch, since the lines below index both entries.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("no data folder"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("could not write"), std::string::npos) << warnings[1];
}

TEST_F(ViewTools, GreyScaleIsOffAtIntensityZeroAndGreyAtOne) {
    if (!window) return;
    SceneObject* cameraObject = nullptr;
    const glm::vec4 background{0.8f, 0.2f, 0.1f, 1.0f};
    AddCamera(cameraObject, scene, background);
    auto* effect = cameraObject->AddBehaviour<GrayScaleEffect>();
    ASSERT_NE(effect->material->shader, nullptr);

    struct Case {
        float intensity;
        glm::vec4 expected;
    };
    // Comes to 0.368, byte 94. At half intensity the red channel is (0.8 + 0.368) / 2 = 0.584,
    // byte 149.
    const float luma = 0.299f * 0.8f + 0.587f * 0.2f + 0.114f * 0.1f;
    for (Case c : {Case{0.0f, background}, Case{1.0f, {luma, luma, luma, 1.0f}},
                   Case{0.5f, glm::mix(background, glm::vec4(luma, luma, luma, 1.0f), 0.5f)}}) {
        SCOPED_TRACE(c.intensity);
        effect->intensity = c.intensity;
        const Texture2D frame = Frame();
        EXPECT_TRUE(Near(Pixel(frame, 3, 3), Bytes(c.expected)));
        // The opposite corner shows that the effect covers the whole frame.
        EXPECT_TRUE(Near(Pixel(frame, W() - 3, H() - 3), Bytes(c.expected)));
    }
    effect->enabled = false;
    // Full intensity while disabled: only the enabled flag can now keep the background's colour.
    effect->intensity = 1.0f;
    EXPECT_TRUE(Near(Pixel(Frame(), 3, 3), Bytes(background)));
}

TEST_F(ViewTools, MaterialsBlitThroughTheGlShaders) {
    if (!window) return;
    Material grey(Shader::Find("Hidden/GrayScale"));
    grey.SetFloat("_bwBlend", 1.0f);
    // The destination has no size of its own here; the blit gives it the source's, as the width
    // check shows.
    RenderTexture source(2, 1, 0, RenderTextureFormat::ARGBHalf), destination;
    source.SetPixel(0, 0, {1, 0, 0, 0.5f});
    source.SetPixel(1, 0, {0, 0, 1, 1});
    Graphics::Blit(source, destination, grey);
    ASSERT_EQ(destination.width, 2);
    // Pure red leaves just its weight, 0.299, in every channel, and pure blue 0.114; alpha passes
    // through unchanged.
    EXPECT_NEAR(destination.GetPixel(0, 0).y, 0.299f, 1e-3f);
    EXPECT_NEAR(destination.GetPixel(0, 0).w, 0.5f, 1e-3f);
    EXPECT_NEAR(destination.GetPixel(1, 0).x, 0.114f, 1e-3f);
    // A registered name alone gives the blit nothing to draw with, so it must throw.
    Material unknown(Shader::Register("Hidden/NotDrawnHere"));
    EXPECT_THROW(Graphics::Blit(source, destination, unknown), std::logic_error);
}

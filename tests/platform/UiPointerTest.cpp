#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InstallInput.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Notes what the game's own update sees of the button each frame.
struct Probe : SceneBehaviour {
    Button* button = nullptr;
    std::vector<std::string>* log = nullptr;
    void Update() override {
        log->push_back(std::string("update pressed=") + (button->isPressed ? "1" : "0"));
    }
};

// A 540 x 960 screen: a canvas with a panel at the bottom (0..540 x 0..200) and a 200 x 100
// button at the centre (170..370 x 430..530) with a label.
class UiPointer : public ::testing::Test {
protected:
    Engine engine;
    Scene* scene = nullptr;
    SceneObject* canvasObject = nullptr;
    Button* button = nullptr;
    Image* panel = nullptr;
    CanvasGroup* panelGroup = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        Input::Reset();
        Screen::SetSize(540, 960);
        scene = &engine.SetScene(std::make_unique<Scene>("ui"));
        InstallInput(engine);
        scene->CreateObject("EventSystem")->AddBehaviour<EventSystem>();

        canvasObject = scene->CreateObject("Canvas");
        canvasObject->AddBehaviour<Canvas>();
        canvasObject->AddBehaviour<RectTransform>();

        SceneObject* p = scene->CreateObject("Panel", &canvasObject->transform);
        auto* prt = p->AddBehaviour<RectTransform>();
        prt->anchorMin = {0, 0};
        prt->anchorMax = {1, 0};
        prt->pivot = {0.5f, 0};
        prt->sizeDelta = {0, 200};
        panel = p->AddBehaviour<Image>();
        panelGroup = p->AddBehaviour<CanvasGroup>();

        SceneObject* b = scene->CreateObject("AddButton", &canvasObject->transform);
        b->AddBehaviour<RectTransform>()->sizeDelta = {200, 100};
        b->AddBehaviour<Image>();
        button = b->AddBehaviour<Button>();
        button->onPress += [this] { log.push_back("press"); };
        button->onRelease += [this] { log.push_back("release"); };
        SceneObject* label = scene->CreateObject("Label", &b->transform);
        auto* lrt = label->AddBehaviour<RectTransform>();
        lrt->anchorMin = {0, 0};
        lrt->anchorMax = {1, 1};
        lrt->sizeDelta = {0, 0};
        label->AddBehaviour<Text>()->text = "$ 100";

        auto* probe = scene->CreateObject("Probe")->AddBehaviour<Probe>();
        probe->button = button;
        probe->log = &log;
    }
    void TearDown() override { Input::Reset(); }

    void Frame(std::vector<InputEvent> events = {}) {
        for (auto& e : events)
            Input::Queue(e);
        engine.Frame(1.0f / 60.0f);
    }
    static InputEvent MouseDown(float x, float y) {
        return InputEvent::Down(InputEvent::mousePointer, {x, y});
    }
    static InputEvent MouseUp(float x, float y) { return InputEvent::Up(InputEvent::mousePointer, {x, y}); }
};

} // namespace

TEST_F(UiPointer, PressAndReleaseArriveInTheInputPhaseAndPairEvenOutside) {
    Frame({MouseDown(200, 450)});
    Frame({InputEvent::Move(InputEvent::mousePointer, {10, 900})});
    EXPECT_EQ(button->Tint(), button->pressedColor);
    Frame({MouseUp(10, 900)}); // released far outside the button
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"press", "update pressed=1", "update pressed=1", "release",
                                             "update pressed=0", "update pressed=0"}));
    EXPECT_EQ(button->Tint(), button->normalColor);
}

TEST_F(UiPointer, AClickWithinOneFrameStillPressesThenReleases) {
    Frame({MouseDown(200, 450), MouseUp(200, 450)});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"press", "update pressed=1", "release", "update pressed=0"}));
}

TEST_F(UiPointer, FingersPressButtonsToo) {
    Frame({InputEvent::Down(0, {20, 20}), InputEvent::Down(1, {300, 500})}); // the second finger hits it
    Frame({InputEvent::Up(0, {20, 20})});
    EXPECT_TRUE(button->isPressed);
    EXPECT_EQ(button->pressedBy, 1);
    Frame({InputEvent::Up(1, {0, 0})});
    EXPECT_FALSE(button->isPressed);
    EXPECT_EQ(std::count(log.begin(), log.end(), "press"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "release"), 1);
}

TEST_F(UiPointer, IgnoredPressesAndAReleaseAfterDisabling) {
    button->interactable = false;
    Frame({MouseDown(200, 450)});
    Frame({MouseUp(200, 450)});
    EXPECT_EQ(std::count(log.begin(), log.end(), "press"), 0);

    // A group that forbids interaction, then an image drawn over the button, swallow presses.
    button->interactable = true;
    auto* group = canvasObject->AddBehaviour<CanvasGroup>();
    group->interactable = false;
    Frame({MouseDown(200, 450)});
    Frame({MouseUp(200, 450)});
    group->interactable = true;
    SceneObject* cover = scene->CreateObject("Cover", &canvasObject->transform);
    cover->AddBehaviour<RectTransform>()->sizeDelta = {540, 960};
    cover->AddBehaviour<Image>()->color = {0, 0, 0, 0}; // invisible, still in the way
    Frame({MouseDown(200, 450)});
    Frame({MouseUp(200, 450)});
    EXPECT_EQ(std::count(log.begin(), log.end(), "press"), 0);

    // Once pressed, the release comes even when the button became non-interactable meanwhile.
    cover->SetActive(false);
    Frame({MouseDown(200, 450)});
    button->interactable = false;
    Frame({MouseUp(200, 450)});
    EXPECT_EQ(std::count(log.begin(), log.end(), "press"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "release"), 1);
}

TEST_F(UiPointer, AnEventSystemThatTakesOverAlsoReleasesTheHeldButtons) {
    EventSystem* first = EventSystem::current;
    Frame({MouseDown(200, 450)});
    ASSERT_TRUE(button->isPressed);
    scene->CreateObject("SecondEventSystem")->AddBehaviour<EventSystem>(); // awakes now, takes over
    ASSERT_NE(EventSystem::current, first);
    Frame({MouseUp(200, 450)});
    EXPECT_FALSE(button->isPressed);
    Frame({MouseDown(200, 450)}); // and the button can be pressed again
    EXPECT_TRUE(button->isPressed);
    EXPECT_EQ(std::count(log.begin(), log.end(), "press"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "release"), 1);
}

TEST(UiEvent, HandlersMayRewireTheEventWhileItRuns) {
    UiEvent event;
    std::vector<std::string> log;
    // Small captures live inside the handler list, which the first handler makes grow.
    event += [&event, &log] {
        for (int i = 0; i < 8; ++i)
            event += [&log] { log.push_back("added"); };
        log.push_back("first");
    };
    event += [&event, &log] {
        event.handlers.clear();
        log.push_back("second");
    };
    event += [&log] { log.push_back("third"); };
    event.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
    event.Invoke();
    EXPECT_EQ(log.size(), 3u); // cleared
}

TEST_F(UiPointer, PointerOverTheInterfaceQuery) {
    EventSystem* events = EventSystem::current;
    ASSERT_NE(events, nullptr);
    struct Case {
        glm::vec2 at;
        bool over;
    };
    for (const Case& c : {Case{{200, 450}, true},   // the button
                          Case{{300, 510}, true},   // its label (no target) over the button
                          Case{{100, 100}, true},   // the panel
                          Case{{100, 600}, false},  // empty screen
                          Case{{540, 100}, false}}) // just right of the panel
    {
        Frame({InputEvent::Move(InputEvent::mousePointer, c.at)});
        EXPECT_EQ(events->IsPointerOverGameObject(-1), c.over) << c.at.x << "," << c.at.y;
    }

    Frame({InputEvent::Down(3, {100, 100})});
    EXPECT_TRUE(events->IsPointerOverGameObject(0));  // finger ids are numbered from 0
    EXPECT_FALSE(events->IsPointerOverGameObject(1)); // no such finger
    panelGroup->blocksRaycasts = false;
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
    panelGroup->blocksRaycasts = true;
    panel->raycastTarget = false;
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
    panel->raycastTarget = true;
    canvasObject->GetBehaviour<Canvas>()->enabled = false;
    EXPECT_FALSE(events->IsPointerOverGameObject(0));
    canvasObject->GetBehaviour<Canvas>()->enabled = true;

    // Without an event system the query cannot be asked; buttons stay unpressed.
    EventSystem::current = nullptr;
    Frame({MouseDown(200, 450)});
    EXPECT_FALSE(button->isPressed);
    EventSystem::current = events;
}

TEST_F(UiPointer, DumpListsVisibleButtonsAndTexts) {
    SceneObject* title = scene->CreateObject("Title", &canvasObject->transform);
    auto* trt = title->AddBehaviour<RectTransform>();
    trt->anchorMin = trt->anchorMax = {0.5f, 1};
    trt->pivot = {0.5f, 1};
    trt->sizeDelta = {300, 40.5f};
    title->AddBehaviour<Text>()->text = "Merge \"wood\"";

    SceneObject* faded = scene->CreateObject("Faded", &canvasObject->transform);
    faded->AddBehaviour<RectTransform>();
    faded->AddBehaviour<Text>()->text = "hidden";
    faded->AddBehaviour<CanvasGroup>()->alpha = 0.0f;
    SceneObject* off = scene->CreateObject("Off", &canvasObject->transform);
    off->AddBehaviour<RectTransform>();
    off->AddBehaviour<Button>();
    off->SetActive(false);
    scene->CreateObject("Loose")->AddBehaviour<Text>()->text = "no canvas";

    // A world label 10 units in front of the camera, at the screen centre.
    scene->CreateObject("Camera")->AddBehaviour<Camera>();
    SceneObject* price = scene->CreateObject("Price");
    price->transform.localPosition = {0, 0, 10};
    auto* pt = price->AddBehaviour<Text>();
    pt->text = "$ 50";
    pt->worldSpace = true;
    SceneObject* behind = scene->CreateObject("Behind");
    behind->transform.localPosition = {0, 0, -10};
    auto* bt = behind->AddBehaviour<Text>();
    bt->worldSpace = true;

    // A label switched off is not what the button shows.
    button->gameObject->AddBehaviour<Text>()->enabled = false;

    button->interactable = false;
    EXPECT_EQ(
        UiDump::Lines(*scene),
        (std::vector<std::string>{
            R"({"name":"AddButton","rect":[170.0,430.0,200.0,100.0],"interactable":false,"text":"$ 100"})",
            R"({"name":"Label","rect":[170.0,430.0,200.0,100.0],"interactable":false,"text":"$ 100"})",
            R"({"name":"Title","rect":[120.0,919.5,300.0,40.5],"interactable":false,"text":"Merge \"wood\""})",
            R"({"name":"Price","rect":[270.0,480.0,0.0,0.0],"interactable":false,"text":"$ 50"})",
        }));
}

// Labels that hide when crowded: where two would overlap on the screen only the one nearer the
// camera is drawn; a label without the flag, or one clear of the crowd, always is.
TEST_F(UiPointer, OfCrowdedWorldLabelsOnlyTheNearestShows) {
    scene->CreateObject("Camera")->AddBehaviour<Camera>();
    const auto label = [&](const char* name, glm::vec3 at, bool crowdShy) {
        SceneObject* o = scene->CreateObject(name);
        o->transform.localPosition = at;
        auto* t = o->AddBehaviour<Text>();
        t->text = "Lv 1";
        t->fontSize = 20;
        t->worldSpace = true;
        t->hideWhenCrowded = crowdShy;
        return o;
    };
    label("Near", {0.0f, 0.0f, 10.0f}, true);
    SceneObject* behind = label("Behind", {0.02f, 0.01f, 12.0f}, true);
    label("Aside", {3.0f, 0.0f, 10.0f}, true);
    SceneObject* plain = label("Plain", {-3.0f, 0.0f, 11.0f}, false);
    const auto shown = [&] {
        std::vector<std::string> names;
        for (const UiElement& e : UiDrawList::Build(*scene))
            if (e.worldSpace) names.push_back(e.object->name);
        return names;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"Near", "Aside", "Plain"}));
    behind->transform.localPosition.z = 8.0f; // now in front: it shows, the other one hides
    EXPECT_EQ(shown(), (std::vector<std::string>{"Behind", "Aside", "Plain"}));
    // A label that always shows (a spot's name) keeps its place: the crowd-shy ones over it hide.
    plain->transform.localPosition = {0.01f, 0.0f, 11.0f};
    EXPECT_EQ(shown(), (std::vector<std::string>{"Aside", "Plain"}));
}

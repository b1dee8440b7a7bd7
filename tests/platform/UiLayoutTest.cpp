/*
 * Tests how UI rectangles find their place on the screen, how canvas groups combine, and how UI
 * fields are read from JSON. The layout tests share a fixture with one root canvas on a 540 by 960
 * screen and hang rectangles under it. Screen rectangles are asked for after each change and
 * follow the current fields and screen size without a refresh call, except that a SafeAreaPanel
 * takes up a new safe area when Fit is called. Coordinates start at the bottom-left corner with y
 * pointing up. The screen size is global state, so the fixture sets it before and after each test.
 */
#include "platform/assets/ContentError.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeAreaPanel.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Gives the canvas misleading size, position and scale on purpose: if a root canvas honoured any
// of them, the rectangles expected below would shift or grow.
class UiLayout : public ::testing::Test {
protected:
    Scene scene{"ui"};
    RectTransform* canvas = nullptr;

    void SetUp() override {
        Screen::SetSize(540, 960);
        SceneObject* c = scene.CreateObject("Canvas");
        c->AddBehaviour<Canvas>();
        canvas = c->AddBehaviour<RectTransform>();
        // A root canvas covers the screen whatever its own fields say.
        canvas->sizeDelta = {5, 5};
        canvas->anchoredPosition = {100, 100};
        c->transform.localScale = {3, 3, 1};
    }
    void TearDown() override { Screen::SetSize(540, 960); }

    // A null parent makes a top-level object outside the canvas. Anchors and pivot keep their
    // defaults, which put the rectangle at the centre of its parent.
    RectTransform* Make(const char* name, RectTransform* parent) {
        SceneObject* o = scene.CreateObject(name, parent ? parent->transform : nullptr);
        return o->AddBehaviour<RectTransform>();
    }
};

// Width and height are compared, not the far corner. EXPECT_FLOAT_EQ allows only a few rounding
// steps, so the expected numbers have to be worked out exactly.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

} // namespace

TEST_F(UiLayout, AnchorsStretchPivotAndAnchoredPositionPlaceTheRect) {
    ExpectRect(canvas->GetScreenRect(), 0, 0, 540, 960);

    RectTransform* stretch = Make("stretch", canvas);
    stretch->anchorMin = {0, 0};
    stretch->anchorMax = {1, 1};
    // With the anchors apart, sizeDelta is added to the parent's size: 540 - 20 = 520 and 960 - 40
    // = 920. The centred pivot splits the difference into margins of 10 and 20.
    stretch->sizeDelta = {-20, -40};
    ExpectRect(stretch->GetScreenRect(), 10, 20, 520, 920);

    // Anchored to the top-left corner, pivot top-left, 10 px in and 5 px down.
    RectTransform* corner = Make("corner", canvas);
    corner->anchorMin = corner->anchorMax = {0, 1};
    corner->pivot = {0, 1};
    corner->sizeDelta = {100, 50};
    corner->anchoredPosition = {10, -5};
    // The anchor is at (0, 960), so the pivot lands on (10, 955). It is the top edge, which puts
    // the bottom at 955 - 50 = 905.
    ExpectRect(corner->GetScreenRect(), 10, 905, 100, 50);

    // A bottom bar: stretched horizontally, fixed height, anchored at the bottom.
    RectTransform* bar = Make("bar", stretch);
    bar->anchorMin = {0, 0};
    bar->anchorMax = {1, 0};
    bar->pivot = {0.5f, 0};
    bar->sizeDelta = {0, 80};
    bar->anchoredPosition = {0, 10};
    // Placed within stretch, not the canvas: x and width come from its 10 and 520, and y is its
    // bottom 20 plus 10.
    ExpectRect(bar->GetScreenRect(), 10, 30, 520, 80);

    // The screen itself is the parent of a rectangle outside any canvas.
    RectTransform* loose = Make("loose", nullptr);
    loose->sizeDelta = {40, 20};
    // Centred on the screen: 270 - 20 = 250 and 480 - 10 = 470.
    ExpectRect(loose->GetScreenRect(), 250, 470, 40, 20);
}

TEST_F(UiLayout, LocalScaleScalesAboutThePivotAndDownTheChain) {
    RectTransform* panel = Make("panel", canvas);
    panel->sizeDelta = {200, 100};
    panel->pivot = {0, 0};
    panel->anchoredPosition = {-100, 0}; // bottom-left corner at (170, 480)
    panel->transform->localScale = {2, 0.5f, 1};
    // Scaling leaves the pivot, here the bottom-left corner, where it was: 200 * 2 by 100 * 0.5
    // from (170, 480).
    ExpectRect(panel->GetScreenRect(), 170, 480, 400, 50);

    RectTransform* child = Make("child", panel);
    child->anchorMin = child->anchorMax = {1, 1}; // the panel's top-right corner, (200, 100) in its units
    child->sizeDelta = {20, 20};
    child->anchoredPosition = {-10, -10};
    child->transform->localScale = {0.5f, 2, 1};
    // Pivot at (190, 90) panel units -> screen (170 + 380, 480 + 45); size 20*0.5*2 by 20*2*0.5.
    ExpectRect(child->GetScreenRect(), 550 - 10, 525 - 10, 20, 20);
    // GetSize is in the rectangle's own units and leaves out its scale and its parent's.
    EXPECT_EQ(child->GetSize(), glm::vec2(20, 20));

    // Placing the pivot on a screen point goes through anchoredPosition, whatever the scales.
    child->SetScreenPosition({300, 400});
    EXPECT_FLOAT_EQ(child->GetScreenPosition().x, 300);
    EXPECT_FLOAT_EQ(child->GetScreenPosition().y, 400);
    ExpectRect(child->GetScreenRect(), 290, 390, 20, 20);

    // A rectangle scaled to nothing has an empty screen rectangle, and so has its content.
    panel->transform->localScale = {0, 0, 0};
    // Everything collapses onto the panel's pivot at (170, 480). The child keeps the position
    // fields set above, but they are multiplied by zero.
    ExpectRect(child->GetScreenRect(), 170, 480, 0, 0);
}

TEST_F(UiLayout, CanvasGroupsCombineUpTheChain) {
    SceneObject* root = canvas->gameObject;
    SceneObject* mid = scene.CreateObject("mid", &root->transform);
    SceneObject* leaf = scene.CreateObject("leaf", &mid->transform);
    auto* top = root->AddBehaviour<CanvasGroup>();
    auto* inner = mid->AddBehaviour<CanvasGroup>();
    top->alpha = 0.5f;
    inner->alpha = 0.4f;
    // Alphas multiply along the chain: 0.5 * 0.4.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.2f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*root), 0.5f);
    // A disabled group drops out of the product instead of counting as 0, so only the 0.5 above it
    // remains.
    inner->enabled = false;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.5f);
    inner->enabled = true;

    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(*leaf));
    // One false anywhere up the chain is enough; inner still allows interaction but can't win it
    // back.
    top->interactable = false;
    EXPECT_FALSE(CanvasGroup::EffectiveInteractable(*leaf));
    auto* button = leaf->AddBehaviour<Button>();
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(button->Tint(), button->disabledColor);

    inner->blocksRaycasts = false;
    // The leaf is stopped by the group above it, while the root is not affected by a group below:
    // the search goes upwards only.
    EXPECT_FALSE(CanvasGroup::EffectiveBlocksRaycasts(*leaf));
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksRaycasts(*root));
}

TEST(UiTypes, ContentReadsFieldsAndNamesBadAlignments) {
    // Fills the registry, so it must come before the lookups by name.
    RegisterUiTypes();
    ASSERT_NE(BehaviourRegistry::Find("Text"), nullptr);
    for (const char* name : {"RectTransform", "Canvas", "CanvasGroup", "Image", "Button", "EventSystem"})
        EXPECT_NE(BehaviourRegistry::Find(name), nullptr) << name;

    Text text;
    ReadContext ctx;
    // Carried into each ContentError, so that a bad value can be traced to its source.
    ctx.file = "ui.json";
    reflect::ReadFields(text,
                        nlohmann::json::parse(R"({"text":"$ 100","fontSize":32,"color":[1,0,0,1],)"
                                              R"("alignment":"center","worldSpace":true})"),
                        ctx);
    EXPECT_EQ(text.text, "$ 100");
    EXPECT_EQ(text.fontSize, 32);
    EXPECT_EQ(text.alignment, TextAlignment::Center);
    EXPECT_TRUE(text.worldSpace);
    // The enum is written back under the name it was read from, not as a number.
    EXPECT_EQ(reflect::WriteFields(text, WriteContext{})["alignment"], "center");

    // An unknown name, a number and a boolean must all be refused; a number is not taken as an
    // enum index.
    for (const char* bad : {R"({"alignment":"middle"})", R"({"alignment":7})", R"({"alignment":true})"}) {
        try {
            reflect::ReadFields(text, nlohmann::json::parse(bad), ctx);
            // Reached only if nothing was thrown; without it a value wrongly accepted would pass
            // unnoticed.
            ADD_FAILURE() << bad;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file, "ui.json");
            // The path names the offending field within the JSON, starting from its root.
            EXPECT_EQ(e.path, "/alignment");
        }
    }
}

// A canvas laid out for 540 units reads alike on a 1080-pixel screen: everything doubles.
TEST_F(UiLayout, AReferenceWidthScalesTheWholeCanvas) {
    canvas->gameObject->GetBehaviour<Canvas>()->referenceWidth = 540;
    RectTransform* top = Make("top", canvas);
    top->anchorMin = top->anchorMax = {0.5f, 1};
    top->pivot = {0.5f, 1};
    top->anchoredPosition = {0, -24};
    top->sizeDelta = {260, 64};
    // Screen and reference width are both 540, so the scale is 1: x = 270 - 130 and y = 960 - 24 -
    // 64.
    ExpectRect(top->GetScreenRect(), 140, 872, 260, 64);
    Screen::SetSize(1080, 1920);
    ExpectRect(canvas->GetScreenRect(), 0, 0, 1080, 1920);
    // The scale is 1080 / 540 = 2, and it applies to offsets as well as sizes: y = 1920 - 48 - 128
    // = 1744.
    ExpectRect(top->GetScreenRect(), 280, 1744, 520, 128);
    EXPECT_FLOAT_EQ(top->ComputeLayout().scale.x, 2.0f);
    canvas->gameObject->GetBehaviour<Canvas>()->referenceWidth = 0; // one unit per pixel again
    // Back at scale 1 on the larger screen, x = 540 - 130 and y = 1920 - 24 - 64.
    ExpectRect(top->GetScreenRect(), 410, 1832, 260, 64);
}

TEST_F(UiLayout, ASafeAreaPanelKeepsWhatItHoldsClearOfNotchAndHomeBar) {
    canvas->gameObject->GetBehaviour<Canvas>()->referenceWidth = 540;
    RectTransform* safe = Make("safe", canvas);
    auto* panel = safe->gameObject->AddBehaviour<SafeAreaPanel>();
    // Both bars are children of safe, so they move only because the panel changes the rectangle
    // they are anchored to.
    RectTransform* top = Make("top", safe);
    top->anchorMin = top->anchorMax = {0.5f, 1};
    top->pivot = {0.5f, 1};
    top->anchoredPosition = {0, -24};
    top->sizeDelta = {260, 64};
    RectTransform* bottom = Make("bottom", safe);
    bottom->anchorMin = bottom->anchorMax = {0.5f, 0};
    bottom->pivot = {0.5f, 0};
    bottom->sizeDelta = {220, 84};

    panel->Fit();
    ExpectRect(top->GetScreenRect(), 140, 872, 260, 64); // a whole-screen safe area changes nothing

    // A phone with a notch of 100 px and a home bar of 60 px, and a safe area that outgrew the
    // screen it was taken for.
    Screen::SetSize(1080, 1920);
    // Given as x, y, width, height in pixels from the bottom: the area ends at 60 + 1760 = 1820,
    // leaving 100 for the notch.
    Screen::safeArea = {0, 60, 1080, 1760};
    panel->Fit();
    ExpectRect(top->GetScreenRect(), 280, 1820 - 48 - 128, 520, 128);
    // Sizes double with the canvas scale, so x = 540 - 220 = 320. The bar sits directly on the
    // safe area's lower edge at 60.
    ExpectRect(bottom->GetScreenRect(), 320, 60, 440, 168);
    // Sticks out on the left, right and top; the fit has to cut it back to the screen, or content
    // would be laid out beyond the edges.
    Screen::safeArea = {-10, 0, 1200, 2000};
    panel->Fit();
    ExpectRect(safe->GetScreenRect(), 0, 0, 1080, 1920);

    SceneObject* bare = scene.CreateObject("bare");
    // With no RectTransform on the object there is nothing to fit, and that is reported rather
    // than ignored.
    EXPECT_THROW(bare->AddBehaviour<SafeAreaPanel>()->Fit(), std::logic_error);
}

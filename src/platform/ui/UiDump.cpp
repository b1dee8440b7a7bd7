/*
 * Turns the visible buttons and texts of a scene into JSON lines by walking its objects directly
 * rather than the draw list. Lines filters and orders the entries, ScreenRect and Label supply a
 * button's place and caption, and Line does the formatting.
 */
#include "platform/ui/UiDump.h"

#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Rounds in double, since a rounded float would print with stray digits: 12.3456 becomes 1234.56,
// then 1235, then 12.35.
double Pixels(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

bool ScreenRect(const SceneObject& o, Rect& out) {
    const RectTransform* rt = o.GetBehaviour<RectTransform>();
    if (!rt || !Canvas::RootOf(o)) return false;
    out = rt->GetScreenRect();
    return true;
}

// The first enabled Text at or below the button: a disabled one is not on the screen.
const Text* Label(const SceneObject& button) {
    std::vector<Text*> texts;
    button.GetBehavioursInChildren(texts);
    for (const Text* t : texts)
        if (t->enabled) return t;
    return nullptr;
}

std::string Line(const SceneObject& o, const Rect& r, bool interactable, const std::string* text) {
    // The ordered type keeps the keys in the order they are added; the plain json type would sort
    // them by name.
    nlohmann::ordered_json j;
    j["name"] = o.name;
    j["rect"] = {Pixels(r.x), Pixels(r.y), Pixels(r.width), Pixels(r.height)};
    j["interactable"] = interactable;
    j["text"] = text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
    // Replace, not throw, on text that is not valid UTF-8: the dump must not stop the run.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

std::vector<std::string> UiDump::Lines(const Scene& scene) {
    std::vector<std::string> lines;
    for (auto& owned : scene.Objects()) {
        const SceneObject& o = *owned;
        // Written as a negated comparison so that a NaN alpha is skipped as well.
        if (!o.ActiveInHierarchy() || !(CanvasGroup::EffectiveAlpha(o) > 0.0f)) continue;
        for (auto& b : o.behaviours) {
            if (!b->enabled) continue;
            Rect r;
            if (auto* button = dynamic_cast<const Button*>(b.get())) {
                if (!ScreenRect(o, r)) continue;
                const Text* label = Label(o);
                // A caption that is itself a visible Text also gets its own line, so it can appear
                // twice in the dump.
                lines.push_back(Line(o, r, button->IsInteractable(), label ? &label->text : nullptr));
            } else if (auto* text = dynamic_cast<const Text*>(b.get())) {
                if (!text->GetScreenRect(r)) continue;
                // A screen text can have a rect without an enabled canvas to show it; world labels
                // need no canvas.
                if (!text->worldSpace && !Canvas::RootOf(o)) continue;
                lines.push_back(Line(o, r, false, &text->text));
            }
        }
    }
    return lines;
}

} // namespace platform

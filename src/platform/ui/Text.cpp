/*
 * Places labels on the screen, estimates how much room their letters take, and reads and writes
 * alignments as JSON. Screen labels take their place from the RectTransform; world labels project
 * the transform's position through the main camera and take only size and pivot from the
 * rectangle. WorldScale feeds both the world label's rectangle and its letter estimate, so the two
 * grow together.
 */
#include "platform/ui/Text.h"

#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace platform {

bool Text::GetScreenRect(Rect& out) const {
    if (!gameObject) return false;
    const RectTransform* rt = gameObject->GetBehaviour<RectTransform>();
    if (!worldSpace) {
        if (!rt) return false;
        out = rt->GetScreenRect();
        return true;
    }
    Camera* camera = gameObject->scene ? Camera::main(*gameObject->scene) : Camera::main();
    if (!camera) return false;
    const glm::vec3 p = camera->WorldToScreenPoint(transform->GetPosition());
    // Written as a negation so that a NaN depth is refused too.
    if (!(p.z > 0.0f)) return false;
    glm::vec2 size(0.0f), pivot(0.5f);
    if (rt) {
        // The absolute value keeps a mirrored label's size positive, since out is built from a
        // corner and a size.
        size = glm::abs(rt->sizeDelta * glm::vec2(transform->localScale)) * WorldScale();
        pivot = rt->pivot;
    }
    out = {p.x - pivot.x * size.x, p.y - pivot.y * size.y, size.x, size.y};
    return true;
}

// Uses the same depth test as GetScreenRect, so a negative result also marks a label behind the
// camera; screen labels get -1 as well.
float Text::ViewDepth() const {
    if (!gameObject || !worldSpace) return -1.0f;
    Camera* camera = gameObject->scene ? Camera::main(*gameObject->scene) : Camera::main();
    if (!camera) return -1.0f;
    const float z = camera->WorldToScreenPoint(transform->GetPosition()).z;
    return z > 0.0f ? z : -1.0f;
}

Rect Text::ApproximateInkRect(const Rect& rect) const {
    const glm::vec3 local = transform ? transform->localScale : glm::vec3(1.0f);
    // The smaller axis sets the letter size, so an unevenly scaled label is not overestimated.
    const float scale = (worldSpace ? std::min(std::abs(local.x), std::abs(local.y)) * WorldScale() : 1.0f);
    // DejaVu Sans averages a little over half an em a letter; a line is about 1.2 em high.
    size_t letters = 0, longest = 0;
    for (const char c : text) {
        if (c == '\n') {
            letters = 0;
            continue;
        }
        // Skips UTF-8 continuation bytes (binary 10xxxxxx), so an accented letter stored in two
        // bytes counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) longest = std::max(longest, ++letters);
    }
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const float em = static_cast<float>(fontSize) * scale, rim = 2.0f * std::max(outlineWidth, 0.0f) * scale;
    const float w = 0.58f * em * static_cast<float>(longest) + rim;
    const float h = 1.2f * em * static_cast<float>(lines) + rim;
    const float cx = rect.x + rect.width * 0.5f, cy = rect.y + rect.height * 0.5f;
    return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

float Text::WorldScale() const {
    if (!(referenceWidth > 0.0f) || Screen::width <= 0) return 1.0f;
    // A label laid out for 540 doubles at a screen width of 1080.
    return static_cast<float>(Screen::width) / referenceWidth;
}

void ValueIO<TextAlignment>::Read(TextAlignment& value, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "left")
            value = TextAlignment::Left;
        else if (s == "center")
            value = TextAlignment::Center;
        else if (s == "right")
            value = TextAlignment::Right;
        else
            ctx.Fail("expected an alignment: \"left\", \"center\" or \"right\", found \"" + s + "\"");
        return;
    }
    int raw = 0;
    if (j.is_number_integer()) reflect::ReadInteger(raw, j, ctx);
    // The type is tested again because raw stays 0 for a value that is no integer, which would
    // otherwise pass as Left.
    if (!j.is_number_integer() || raw < 0 || raw > 2)
        ctx.Fail("expected an alignment: \"left\", \"center\" or \"right\"");
    value = static_cast<TextAlignment>(raw);
}

nlohmann::ordered_json ValueIO<TextAlignment>::Write(const TextAlignment& value) {
    switch (value) {
    case TextAlignment::Center:
        return "center";
    case TextAlignment::Right:
        return "right";
    // Left and any value outside the enum are written as "left", so Read accepts whatever is
    // written here.
    default:
        return "left";
    }
}

} // namespace platform

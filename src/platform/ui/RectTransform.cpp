/*
 * Computes where a rectangle lies on the screen by recursing up the chain of parent rectangles.
 * ComputeLayout asks Place for the parent's layout and the anchors' point, and Place calls
 * ComputeLayout on the parent, until a root canvas or the bare screen ends the recursion. Nothing
 * is cached, so the screen queries see field changes at once, at the cost of a full walk per call.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

#include <algorithm>

namespace platform {

namespace {

RectTransform::Layout ScreenLayout() {
    RectTransform::Layout l;
    l.local = {0.0f, 0.0f, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    return l;
}

// The parent's layout and where this rectangle's anchors' point lies in the parent's units.
struct Placement {
    RectTransform::Layout parent;
    glm::vec2 reference{0.0f}; // the anchors' point at the pivot fraction
    glm::vec2 size{0.0f};
};

Placement Place(const RectTransform& rt) {
    Placement p;
    RectTransform* parent = rt.ParentRect();
    p.parent = parent ? parent->ComputeLayout() : ScreenLayout();
    const Rect& pr = p.parent.local;
    const glm::vec2 prMin(pr.x, pr.y), prSize(pr.width, pr.height);
    // The parent's local rectangle starts at minus its pivot offset, not at 0. For a parent 200
    // wide with pivot 0.5, prMin.x is -100; anchors 0 and 1 give -100 and 100, so sizeDelta -20
    // makes a size of 180, and pivot 0.5 puts the reference at 0.
    const glm::vec2 aMin = prMin + rt.anchorMin * prSize;
    const glm::vec2 aMax = prMin + rt.anchorMax * prSize;
    p.size = aMax - aMin + rt.sizeDelta;
    p.reference = aMin + (aMax - aMin) * rt.pivot;
    return p;
}

} // namespace

RectTransform* RectTransform::ParentRect() const {
    if (!transform) return nullptr;
    for (Transform* t = transform->parent; t; t = t->parent)
        if (auto* rt = t->gameObject->GetBehaviour<RectTransform>()) return rt;
    return nullptr;
}

bool RectTransform::CoversScreen() const {
    return gameObject && gameObject->GetBehaviour<Canvas>() && !ParentRect();
}

RectTransform::Layout RectTransform::ComputeLayout() const {
    if (CoversScreen()) {
        RectTransform::Layout l = ScreenLayout();
        const float reference = gameObject->GetBehaviour<Canvas>()->referenceWidth;
        if (reference > 0.0f && Screen::width > 0) {
            // Dividing the local size by the scale keeps the canvas as large as the screen: at
            // width 1080 and reference 540, k is 2 and the local width 540.
            const float k = static_cast<float>(Screen::width) / reference;
            l.scale = glm::vec2(k);
            l.local.width /= k;
            l.local.height /= k;
        }
        return l;
    }
    const Placement p = Place(*this);
    const glm::vec2 pivotInParent = p.reference + anchoredPosition;
    const glm::vec2 s = transform ? glm::vec2(transform->localScale) : glm::vec2(1.0f);
    Layout l;
    l.origin = p.parent.origin + p.parent.scale * pivotInParent;
    l.scale = p.parent.scale * s;
    // The pivot is local zero, so a width of 100 with pivot 0.5 runs from -50 to 50.
    l.local = {-pivot.x * p.size.x, -pivot.y * p.size.y, p.size.x, p.size.y};
    return l;
}

Rect RectTransform::GetScreenRect() const {
    const Layout l = ComputeLayout();
    // Negative sizes or scales flip the corners; the screen rectangle is the box between them.
    const glm::vec2 a = l.origin + l.scale * glm::vec2(l.local.x, l.local.y);
    const glm::vec2 b = l.origin + l.scale * glm::vec2(l.local.x + l.local.width, l.local.y + l.local.height);
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

glm::vec2 RectTransform::GetSize() const {
    const Layout l = ComputeLayout();
    return {l.local.width, l.local.height};
}

glm::vec2 RectTransform::GetScreenPosition() const {
    return ComputeLayout().origin;
}

void RectTransform::SetScreenPosition(glm::vec2 screenPoint) {
    if (CoversScreen()) return;
    // Solves ComputeLayout's origin formula for anchoredPosition. With parent origin 100, parent
    // scale 2 and reference 10, screen point 160 gives 60 / 2 - 10 = 20.
    const Placement p = Place(*this);
    for (int i = 0; i < 2; ++i) {
        if (p.parent.scale[i] == 0.0f) continue;
        anchoredPosition[i] = (screenPoint[i] - p.parent.origin[i]) / p.parent.scale[i] - p.reference[i];
    }
}

} // namespace platform

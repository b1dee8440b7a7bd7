/*
 * Flattens the scene's interface into one ordered list that serves both drawing and hit tests.
 * Build passes once over the behaviours of the UI role, turning world labels into elements at once
 * but only collecting the root canvases. HideCrowdedLabels then thins the labels, and Visit walks
 * the canvases in sorted order, appending their objects. Since later elements lie on top, Raycast
 * reads the same list backwards. Elements point at scene objects without owning them.
 */
#include "platform/ui/UiDrawList.h"

#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace platform {

namespace {

template <class T>
T* Enabled(const SceneObject& o) {
    for (auto& b : o.behaviours)
        if (auto* t = dynamic_cast<T*>(b.get()); t && t->enabled) return t;
    return nullptr;
}

void Visit(SceneObject& o, int sortingOrder, std::vector<UiElement>& out) {
    if (!o.ActiveSelf()) return;
    // A disabled canvas, nested ones included, cuts off its whole subtree, not just its own
    // object.
    if (Canvas* c = o.GetBehaviour<Canvas>(); c && !c->enabled) return;
    UiElement e;
    e.object = &o;
    e.image = Enabled<Image>(o);
    e.text = Enabled<Text>(o);
    // Build has already listed this label as a world element; keeping it here would list it twice.
    if (e.text && e.text->worldSpace) e.text = nullptr;
    e.button = Enabled<Button>(o);
    const RectTransform* rt = o.GetBehaviour<RectTransform>();
    if (rt && (e.image || e.text || e.button)) {
        e.rect = rt->GetScreenRect();
        e.alpha = CanvasGroup::EffectiveAlpha(o);
        e.sortingOrder = sortingOrder;
        const bool target =
            (e.image && e.image->raycastTarget) || e.button || (e.text && e.text->raycastTarget);
        e.raycastTarget = target && CanvasGroup::EffectiveBlocksRaycasts(o);
        out.push_back(e);
    }
    // Children are visited even when this object added no element, so plain grouping objects do
    // not hide what is below them.
    for (size_t i = 0; i < o.transform.children.size(); ++i)
        Visit(*o.transform.children[i]->gameObject, sortingOrder, out);
}

// Of the world labels that hide when crowded, drops each that would overlap one nearer the camera
// or a label that always shows (a spot's name, a price).
void HideCrowdedLabels(std::vector<UiElement>& out) {
    struct Label {
        size_t index;
        float depth;
        Rect ink;
    };
    std::vector<Label> labels;
    std::vector<Rect> shown;
    for (size_t i = 0; i < out.size(); ++i) {
        const UiElement& e = out[i];
        if (!e.worldSpace || e.alpha <= 0.0f) continue;
        if (e.text->hideWhenCrowded)
            labels.push_back({i, e.text->ViewDepth(), e.text->ApproximateInkRect(e.rect)});
        else
            shown.push_back(e.text->ApproximateInkRect(e.rect));
    }
    if (labels.empty() || (labels.size() < 2 && shown.empty())) return;
    // Nearest first, so the nearer of two overlapping labels claims the space; equal depths keep
    // scene order.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const Label& a, const Label& b) { return a.depth < b.depth; });
    std::vector<bool> hidden(out.size(), false);
    for (const Label& l : labels) {
        // A hidden label claims no space. With A, B and C at depths 2, 3 and 4, where B overlaps A
        // and C overlaps only B, B is dropped and C stays.
        if (std::any_of(shown.begin(), shown.end(), [&](const Rect& r) { return r.Overlaps(l.ink); }))
            hidden[l.index] = true;
        else
            shown.push_back(l.ink);
    }
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (!hidden[i]) out[kept++] = out[i];
    out.resize(kept);
}

} // namespace

std::vector<UiElement> UiDrawList::Build(const Scene& scene) {
    std::vector<UiElement> out;
    std::vector<Canvas*> roots;
    for (SceneBehaviour* b : scene.WithRole(uiPartRole)) {
        SceneObject& o = *b->gameObject;
        if (!o.ActiveInHierarchy()) continue;
        // An object's first enabled text is its label, its first canvas its canvas.
        if (auto* t = dynamic_cast<Text*>(b)) {
            if (!t->worldSpace || Enabled<Text>(o) != t) continue;
            UiElement e;
            e.object = &o;
            e.text = t;
            e.worldSpace = true;
            if (!t->GetScreenRect(e.rect)) continue;
            e.alpha = CanvasGroup::EffectiveAlpha(o);
            out.push_back(e);
        } else if (auto* c = dynamic_cast<Canvas*>(b)) {
            // Nested canvases are reached through their root's Visit; listing them here too would
            // add their objects twice.
            if (c->enabled && o.GetBehaviour<Canvas>() == c && Canvas::RootOf(o) == c) roots.push_back(c);
        }
    }
    HideCrowdedLabels(out);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots)
        Visit(*c->gameObject, c->sortingOrder, out);
    return out;
}

const UiElement* UiDrawList::Raycast(const std::vector<UiElement>& elements, glm::vec2 p) {
    // Counts down without the unsigned index wrapping: three elements give 2, 1, 0 and an empty
    // list gives none. The result points into the caller's vector and lasts only as long as its
    // storage.
    for (size_t i = elements.size(); i-- > 0;) {
        const UiElement& e = elements[i];
        if (e.raycastTarget && e.rect.Contains(p.x, p.y)) return &e;
    }
    return nullptr;
}

} // namespace platform

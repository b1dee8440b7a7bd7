#include "platform/ui/EventSystem.h"

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiDrawList.h"

#include <algorithm>

namespace platform {

EventSystem::~EventSystem() {
    if (current == this) current = nullptr;
}

// The last one awoken wins, so a newly loaded scene's takes over before the old scene is gone.
// One of the same scene also takes over the buttons still held, or they would stay pressed (and
// unpressable) for good; another scene's buttons go away with that scene.
void EventSystem::Awake() {
    if (current && current != this && current->gameObject && gameObject &&
        current->gameObject->scene == gameObject->scene) {
        pressed.insert(pressed.end(), current->pressed.begin(), current->pressed.end());
        current->pressed.clear();
    }
    current = this;
}

SceneObject* EventSystem::RaycastObject(glm::vec2 p) const {
    if (!gameObject || !gameObject->scene) return nullptr;
    const auto elements = UiDrawList::Build(*gameObject->scene);
    const UiElement* hit = UiDrawList::Raycast(elements, p);
    return hit ? hit->object : nullptr;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    glm::vec2 p;
    if (pointerId < 0) {
        p = glm::vec2(Input::mousePosition);
    } else {
        const Touch* t = Input::FindTouch(pointerId);
        if (!t) return false;
        p = t->position;
    }
    return RaycastObject(p) != nullptr;
}

void EventSystem::PointerDown(int pointerId, glm::vec2 position) {
    // The press goes to the nearest button at or above the topmost target; a non-interactable
    // one swallows it (telling it so).
    Button* button = nullptr;
    for (SceneObject* o = RaycastObject(position); o && !button;
         o = o->transform.parent ? o->transform.parent->gameObject : nullptr)
        for (auto& b : o->behaviours)
            if (auto* candidate = dynamic_cast<Button*>(b.get()); candidate && candidate->enabled) {
                button = candidate;
                break;
            }
    if (!button || button->isPressed) return;
    if (!button->IsInteractable()) {
        button->onRefusedPress.Invoke();
        return;
    }
    pressed.emplace_back(pointerId, button);
    button->Press(pointerId);
}

void EventSystem::PointerUp(int pointerId) {
    for (size_t i = 0; i < pressed.size(); ++i) {
        if (pressed[i].first != pointerId) continue;
        Button* b = pressed[i].second;
        pressed.erase(pressed.begin() + static_cast<std::ptrdiff_t>(i));
        b->Release();
        return;
    }
}

void EventSystem::Process() {
    // A pointer that vanished without an up (input reset) still releases what it held.
    for (size_t i = pressed.size(); i-- > 0;) {
        const int id = pressed[i].first;
        const bool stillThere =
            id < 0 ? Input::GetMouseButton(0) || Input::GetMouseButtonUp(0) : Input::FindTouch(id) != nullptr;
        if (!stillThere) PointerUp(id);
    }

    if (Input::GetMouseButtonUp(0)) PointerUp(InputEvent::mousePointer);
    if (Input::GetMouseButtonDown(0)) PointerDown(InputEvent::mousePointer, glm::vec2(Input::mousePosition));
    for (int i = 0; i < Input::touchCount; ++i) {
        const Touch t = Input::GetTouch(i);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled)
            PointerUp(t.fingerId);
        else if (t.phase == TouchPhase::Began)
            PointerDown(t.fingerId, t.position);
    }
}

} // namespace platform

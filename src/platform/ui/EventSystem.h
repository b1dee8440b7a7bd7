#pragma once

#include "platform/scene/SceneBehaviour.h"

#include <glm/glm.hpp>
#include <utility>
#include <vector>

namespace platform {

class Button;
class SceneObject;

// Delivers pointers to the user interface and answers whether a pointer is over it. The scene
// holds one on some object; the last one awoken is current until it is destroyed. With none
// (current null) buttons do not respond and callers of the query handle the failure.
class EventSystem : public SceneBehaviour {
public:
    static inline EventSystem* current = nullptr;

    ~EventSystem() override;
    void Awake() override;

    // Pointer -1 is the mouse, others are finger ids. True when the pointer's current position
    // is over a pointer target of the user interface (see UiDrawList); false for a finger that
    // is not touching.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // The topmost pointer target's object under a screen point, or none.
    SceneObject* RaycastObject(glm::vec2 screenPoint) const;

    // This frame's presses and releases, from Input's state; run after Input::BeginFrame and
    // before the scene's behaviours update.
    void Process();

private:
    std::vector<std::pair<int, Button*>> pressed; // pointer -> the button it holds
    void PointerDown(int pointerId, glm::vec2 position);
    void PointerUp(int pointerId);
};

} // namespace platform

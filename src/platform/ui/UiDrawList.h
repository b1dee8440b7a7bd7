#pragma once

#include "platform/ui/Screen.h"

#include <glm/glm.hpp>
#include <vector>

namespace platform {

class Button;
class Image;
class Scene;
class SceneObject;
class Text;

// One object of the user interface as it shows this frame. Only enabled behaviours are set.
struct UiElement {
    SceneObject* object = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Rect rect;            // screen pixels, origin bottom left
    float alpha = 1.0f;   // the canvas groups' combined alpha
    int sortingOrder = 0; // of the root canvas
    bool worldSpace = false;
    // Catches pointers: an image or text with raycastTarget, or a button, with every canvas
    // group above blocking raycasts.
    bool raycastTarget = false;
};

// What the renderer draws and pointers hit, in draw order (later on top): world labels first,
// in scene order; then the root canvases by sortingOrder, each depth first in child order, an
// object's image below its text. Screen-space objects need an enabled canvas and a
// RectTransform. Elements of alpha 0 are listed: they draw nothing but still catch pointers.
// World labels that hide when crowded are left out where one nearer the camera would overlap
// them (that walk is quadratic in such labels on screen).
class UiDrawList {
public:
    static std::vector<UiElement> Build(const Scene& scene);
    // The topmost pointer target containing the point, or none.
    static const UiElement* Raycast(const std::vector<UiElement>& elements, glm::vec2 screenPoint);
};

} // namespace platform

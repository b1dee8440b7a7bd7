#pragma once

#include <glm/glm.hpp>
#include <string>

namespace platform {

// One raw input event as a backend or a replay hands it to Input::Queue.
struct InputEvent {
    enum class Type { PointerDown, PointerMove, PointerUp, PointerCancel, KeyDown, KeyUp };

    // The mouse's pointer id; fingers use 0 and up.
    static constexpr int mousePointer = -1;

    Type type = Type::PointerMove;
    int pointerId = mousePointer; // -1 the mouse (its primary button), >= 0 a finger
    glm::vec2 position{0.0f};     // screen pixels, origin bottom left
    std::string key;              // key events: the SDL key name, any case

    bool IsPointer() const { return type != Type::KeyDown && type != Type::KeyUp; }

    static InputEvent Down(int pointer, glm::vec2 p) { return {Type::PointerDown, pointer, p, {}}; }
    static InputEvent Move(int pointer, glm::vec2 p) { return {Type::PointerMove, pointer, p, {}}; }
    static InputEvent Up(int pointer, glm::vec2 p) { return {Type::PointerUp, pointer, p, {}}; }
    static InputEvent Cancel(int pointer, glm::vec2 p) { return {Type::PointerCancel, pointer, p, {}}; }
    static InputEvent Key(std::string name, bool down) {
        return {down ? Type::KeyDown : Type::KeyUp, mousePointer, glm::vec2(0.0f), std::move(name)};
    }
};

} // namespace platform

#pragma once

#include "platform/scene/SceneBehaviour.h"

namespace platform {

// Spans the screen's safe area (Screen::safeArea: the part that no notch, rounded corner or
// system bar covers) with the UI rectangle on its object, whose parent rectangle must cover the
// screen (a root canvas). What is laid out inside it stays clear of them on every screen, and
// follows when the safe area changes (a turn of the phone).
class SafeAreaPanel : public SceneBehaviour {
public:
    template <class V>
    void Fields(V&) {}

    void Awake() override { Fit(); }
    void Update() override { Fit(); }
    // Throws std::logic_error when the object has no UI rectangle.
    void Fit();
};

} // namespace platform

#pragma once

#include "platform/scene/SceneBehaviour.h"
#include "platform/ui/Screen.h"

#include <glm/glm.hpp>

namespace platform {
class RectTransform;
}

namespace CommonTamselHC::UI {

// On iPhone, fits the rectangle on its object to the screen's safe area (the rectangle spans the
// safe area when its parent covers the screen). Elsewhere it does nothing.
class SafeAreaFixer : public platform::SceneBehaviour {
public:
    static constexpr const char* iPhonePlatform = "IPhonePlayer";

    platform::RectTransform* targetRectTran = nullptr;
    glm::ivec2 screenSize{0};
    platform::Rect safeAreaRect;

    template <class V>
    void Fields(V& v) {
        v("targetRectTran", targetRectTran);
        v("screenSize", screenSize);
        v("safeAreaRect", safeAreaRect);
    }

    void Awake() override;
    void ReferenceSafeAreaRect();
    // Throws std::logic_error when the object has no UI rectangle.
    void FixToSafeArea();
};

} // namespace CommonTamselHC::UI

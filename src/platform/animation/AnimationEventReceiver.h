#pragma once

#include <string_view>

namespace platform {

// A behaviour that takes animation events derives from this as well as from SceneBehaviour
// (SceneBehaviour first). The animator offers every event to each enabled receiver on its
// object, in behaviour order; the return value tells whether this receiver had such a handler.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual bool OnAnimationEvent(std::string_view functionName) = 0;
};

} // namespace platform

#pragma once

#include "platform/routines/Routine.h"
#include "platform/scene/SceneBehaviour.h"

#include <string>

// Developer shortcuts: left Shift + S asks the engine for a screenshot `imageName`.png (relative
// path, opaque); left Shift + G writes `imageName`.png with the frame's alpha into the
// application's data folder.
class ScreenShot : public platform::SceneBehaviour {
public:
    std::string imageName;

    template <class V>
    void Fields(V& v) {
        v("imageName", imageName);
    }

    void Update() override;
    // Runs on the engine's routine runner: reads the frame once it is drawn.
    platform::Routine CaptureWithAlpha();
};

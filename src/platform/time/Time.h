#pragma once

namespace platform {

// The frame clock. Written by the engine loop at the start of each frame.
class Time {
public:
    static inline float deltaTime = 0.0f;         // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0.0f; // real seconds of this frame
    static inline float timeScale = 1.0f;
    static inline float time = 0.0f;               // scaled seconds since start
    static inline float timeSinceLevelLoad = 0.0f; // scaled seconds since the scene was loaded
    static inline long frameCount = 0;
    static inline int targetFrameRate = -1; // -1: as fast as the platform paces frames

    static void Reset() {
        deltaTime = unscaledDeltaTime = time = timeSinceLevelLoad = 0.0f;
        timeScale = 1.0f;
        frameCount = 0;
        targetFrameRate = -1;
    }
};

} // namespace platform

#pragma once

#include <vector>

namespace platform {
class AudioSource;
}

// The effect players made for one clip. Players are never destroyed: the pool grows to the
// largest number of overlapping plays of its clip.
class SoundFXPool {
public:
    float lastPlayedTime = 0.0f; // seconds since the level was loaded, when the clip last started
    std::vector<platform::AudioSource*> sources; // in creation order
};

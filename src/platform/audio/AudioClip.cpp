#include "platform/audio/AudioClip.h"

#include <stdexcept>

namespace platform {

AudioClip AudioClip::Create(std::string clipName, int channelCount, int frequencyHz,
                            std::vector<float> data) {
    if (channelCount != 1 && channelCount != 2)
        throw std::invalid_argument("AudioClip '" + clipName + "': " + std::to_string(channelCount) +
                                    " channels (1 or 2 are played)");
    if (frequencyHz <= 0)
        throw std::invalid_argument("AudioClip '" + clipName + "': frequency " + std::to_string(frequencyHz));
    if (data.size() % static_cast<size_t>(channelCount) != 0)
        throw std::invalid_argument("AudioClip '" + clipName + "': sample data is not whole frames");
    AudioClip clip;
    clip.name = std::move(clipName);
    clip.channels = channelCount;
    clip.frequency = frequencyHz;
    clip.samples = std::make_shared<const std::vector<float>>(std::move(data));
    return clip;
}

} // namespace platform

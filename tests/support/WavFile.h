#pragma once

// The WAVE writer lives with the engine's audio (the game writes --audio-out with it).
#include "platform/audio/WavFile.h"

namespace support {

using platform::Pcm16WavFile;
using platform::WavFile;

} // namespace support

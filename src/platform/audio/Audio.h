#pragma once

namespace platform {

// Registers the AudioSource behaviour by that name, and WAV files (".wav") as AudioClip assets.
void RegisterAudioTypes();

} // namespace platform

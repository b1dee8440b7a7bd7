/*
 * Opens SDL's audio output for a mixer and turns WAV data into float clips. The constructor starts
 * the subsystem, opens the device, tells the mixer the rate and channel count obtained, then
 * unpauses. From then on SDL's audio thread calls Fill, which has the mixer write each buffer, so
 * the mixer must outlive the device. Loading is separate: both LoadWav overloads wrap their input
 * in an SDL_RWops and hand it to Decode.
 */
#include "platform/sdl/AudioDevice.h"

#include "platform/log/Log.h"
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace platform::sdl {

namespace {

void Fill(void* userdata, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(userdata);
    // The floor of 1 keeps the division below valid if the mixer reports no channels.
    const int channels = std::max(mixer->OutputChannels(), 1);
    // SDL gives the length in bytes and Mix takes frames: 8192 bytes are 2048 floats, or 1024
    // stereo frames.
    mixer->Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(sizeof(float)) / channels);
}

AudioClip Decode(SDL_RWops* source, std::string name) {
    if (!source) throw std::runtime_error("sound '" + name + "': " + SDL_GetError());
    // Loading needs no open device, only SDL's audio code.
    SDL_AudioSpec wav;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(source, 1, &wav, &buffer, &length))
        throw std::runtime_error("sound '" + name + "': " + SDL_GetError());
    // Mono stays mono and anything wider becomes stereo, so a six-channel file is converted to
    // two.
    const int channels = wav.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS,
                          static_cast<Uint8>(channels), wav.freq) < 0) {
        SDL_FreeWAV(buffer);
        throw std::runtime_error("sound '" + name + "': " + SDL_GetError());
    }
    // SDL converts in place, so the buffer must hold the largest intermediate result, len_mult
    // times the input.
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        throw std::runtime_error("sound '" + name + "': " + SDL_GetError());
    const size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    std::vector<float> samples(bytes / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    // Drops a trailing partial frame: 7 stereo samples become 6.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    return AudioClip::Create(std::move(name), channels, wav.freq, std::move(samples));
}

} // namespace

AudioDevice::AudioDevice(AudioMixer& m) : mixer(m) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound (") + SDL_GetError() + "); playing silent");
        return;
    }
    // Kept apart from the device handle so the destructor also shuts the subsystem down when
    // opening the device failed.
    subsystem = true;
    SDL_AudioSpec want{}, got{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Fill;
    want.userdata = &mixer;
    // SDL converts channels and sample format for us; only the rate may follow the device.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        Log::Warning(std::string("no sound (") + SDL_GetError() + "); playing silent");
        return;
    }
    // A newly opened device is paused, so the mixer has its format before the first callback.
    mixer.Open(got.freq, got.channels);
    SDL_PauseAudioDevice(device, 0);
}

AudioDevice::~AudioDevice() {
    if (device) {
        SDL_CloseAudioDevice(device); // waits for the callback to return
        mixer.Close();
    }
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioClip AudioDevice::LoadWav(const std::string& path) {
    return Decode(SDL_RWFromFile(path.c_str(), "rb"), path);
}

AudioClip AudioDevice::LoadWav(const void* bytes, size_t size, std::string name) {
    return Decode(SDL_RWFromConstMem(bytes, static_cast<int>(size)), std::move(name));
}

} // namespace platform::sdl

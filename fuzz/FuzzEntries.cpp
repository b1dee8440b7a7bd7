/*
 * Runs one fuzz input through the save reader, the content loader or the replay parser, and turns
 * a broken promise into an abort that the fuzzer can see. SaveRecord and Content go on to start
 * the game through BootGame, in a scratch folder that lives as long as the process. Because that
 * folder is reused, both empty its data folder before each start. Replay needs no game and drives
 * platform::Input alone.
 */
#include "FuzzEntries.h"
#include "GameBoot.h"

#include "platform/input/Input.h"
#include "platform/input/ReplaySource.h"
#include "platform/log/Log.h"
#include "platform/storage/PersistentStore.h"
#include "shell/SaveData.h"
#include "shell/Singleton.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "fuzz fault: %s\n", what.c_str());
    std::abort();
}

} // namespace

void SaveRecord(const std::uint8_t* data, std::size_t size) {
    const platform::LogCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<SaveData> record = SaveData::FromJson(text, &error);
    if (!record) {
        // A refusal is a normal outcome for random bytes, but only when it says why.
        if (error.empty()) Fault("a refused record gave no reason");
        return;
    }
    const std::string written = record->ToJson();
    const std::optional<SaveData> again = SaveData::FromJson(written, &error);
    if (!again) Fault("the record's own text does not read back: " + error);
    // Compares the two written texts, not the input, which may be accepted in a form that ToJson
    // would not write.
    if (again->ToJson() != written) Fault("the record changes on a second write");

    static const ScratchContent scratch("");
    std::filesystem::remove_all(scratch.DataFolder());
    {
        // This store is gone before BootGame opens its own on the same folder. It holds the raw
        // input, so the game parses that and not the rewritten text.
        platform::PersistentStore store(scratch.DataFolder());
        store.Set(Singleton::SaveDataPath, text);
        if (!store.Save()) Fault("the scratch data folder cannot be written");
    }
    BootGame(scratch.Folder(), scratch.DataFolder());
}

void Content(const std::uint8_t* data, std::size_t size) {
    const platform::LogCapture quiet;
    static const ScratchContent scratch("levels/Level1.json");
    scratch.Write("levels/Level1.json", data, size);
    std::filesystem::remove_all(scratch.DataFolder());
    BootGame(scratch.Folder(), scratch.DataFolder());
}

void Replay(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::ReplaySource replay;
    try {
        replay = platform::ReplaySource::Parse(text, "fuzz.replay");
    } catch (const platform::ReplayError& e) {
        // rfind from position 0 matches only at the very start of the message.
        if (std::string(e.what()).rfind("fuzz.replay:", 0) != 0)
            Fault("a replay error without the file name");
        return;
    }
    // Feed every frame that holds events (a frame number can be huge; frames between are empty).
    platform::Input::Reset();
    replay.Start();
    std::size_t fed = 0;
    // The entry count caps the passes, so a huge last frame number cannot keep one input running.
    while (!replay.Finished() && fed < replay.Entries().size() + 1) {
        replay.FeedFrame();
        platform::Input::BeginFrame();
        ++fed;
        if (replay.NextFrame() > replay.LastFrame()) break;
    }
    // Leaves no held pointer or queued event for the next input.
    platform::Input::Reset();
}

} // namespace fuzz

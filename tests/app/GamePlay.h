#pragma once

// Plays the built program headless from a replay and reads back what it leaves: the --dump-ui
// lines, the --dump-state scene and the saved record.
#include "support/ProgramRun.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace play {

using Json = nlohmann::json;

using support::ProgramRun;
using support::RunProgram;

inline std::string ReadText(const std::filesystem::path& path) {
    return support::ReadWholeFile(path);
}

// A screen point in whole pixels, origin bottom left as in replay files.
struct Pixel {
    int x = 0, y = 0;
};

// The middle of a dumped "screen" point or "rect".
Pixel Middle(const Json& line);

// The --dump-ui lines taken at "start" or "exit".
struct UiDump {
    std::vector<Json> ui;         // buttons and texts
    std::vector<Json> characters; // workers, in the game's own order
    std::vector<Json> workSpots;

    static UiDump Parse(const std::string& out, const std::string& at);
    const Json* Named(const std::string& name) const; // the first button or text of that name
    const Json* Spot(const std::string& kind) const;  // the first work spot of that kind
    const Json* SpotWithID(int ID) const;
    std::vector<std::pair<int, int>> Workers() const; // (level, spot) of each worker
};

// (level, targetSpotID) of each worker in a saved record.
std::vector<std::pair<int, int>> SavedWorkers(const Json& record);

// Replay lines: touch 0 taps and drags at given frames.
class Script {
public:
    Script& Tap(long frame, Pixel at);
    // Down on `from`, over to `to` and up there ten frames later.
    Script& Drag(long frame, Pixel from, Pixel to);
    const std::string& Text() const { return text; }

private:
    std::string text;
};

// One headless game with its own data folder. Every Play() starts it over from `startRecord`
// (none: a first run), so a longer script replays a shorter one before going on.
class Game {
public:
    explicit Game(std::filesystem::path folder, unsigned seed = 11) : folder(std::move(folder)), seed(seed) {}

    std::string startRecord;    // GameSave text the data folder holds before each play, if any
    std::string extraArguments; // appended to every run's command line (such as "--clock N")

    struct Result {
        ProgramRun run;
        UiDump start, exit;
        Json record; // the saved record after the run
        Json state;  // the --dump-state scene at exit
    };

    // A fresh data folder, the script, `frames` frames in all.
    Result Play(const Script& script, long frames);
    // Another process on the data folder as the last one left it, without input.
    Result Continue(long frames);

    std::filesystem::path DataFolder() const { return folder / "data"; }
    std::string Arguments(const std::filesystem::path& replay, long frames) const;

private:
    Result Run(const std::string& args);

    std::filesystem::path folder;
    unsigned seed;
    int runs = 0;
};

// Scene objects of a --dump-state scene that carry a component of this type, with the component.
std::vector<std::pair<const Json*, const Json*>> ObjectsWithComponent(const Json& state,
                                                                      const std::string& type);

// GameStat.currentMoney of a --dump-state scene; null without a GameMain.
Json LiveMoney(const Json& state);

// Live workers of a --dump-state scene: active objects with a CharacterComponent.
int ActiveWorkerCount(const Json& state);

// Whether the object `ref` ("#Name") names is shown: the first of that name dumped after `object`,
// where the children of a template copy stand.
bool ShownAfter(const Json& state, const Json& object, const std::string& ref);

// The live building parts of each building spot in a --dump-state scene, shown or not, in the same
// shape as the record's buildingConditions values: per material type, one flag per part.
std::vector<std::vector<bool>> ShownBuildingParts(const Json& state);
std::vector<std::vector<bool>> SavedBuildingParts(const Json& record);

} // namespace play

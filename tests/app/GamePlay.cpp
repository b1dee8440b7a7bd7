/*
 * Runs the game as a separate process on a data folder of its own and turns what it prints and
 * writes into JSON for tests to query. Play empties the folder, lays down the start record and the
 * script, then goes through Run; Continue goes straight to Run and so meets the record the last
 * process left. Run gathers the dump lines, the saved record and the final scene into one Result.
 * Lookups that hand out pointers point into the JSON they search, which must outlive them.
 */
#include "GamePlay.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace play {

// A rect is read as x, y, width, height, and fractions are cut off: [100, 50, 81, 40] has its
// middle at 140.5, 70 and gives (140, 70).
Pixel Middle(const Json& line) {
    if (line.contains("rect")) {
        const Json& r = line["rect"];
        return {static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2),
                static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2)};
    }
    // at() throws if the line has neither key.
    const Json& s = line.at("screen");
    return {static_cast<int>(s[0].get<double>()), static_cast<int>(s[1].get<double>())};
}

// Other program output is passed over, but a line that opens like a dump line must be valid JSON,
// or parse throws. Entities other than Character and WorkSpot are dropped.
UiDump UiDump::Parse(const std::string& out, const std::string& at) {
    UiDump dump;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("{\"at\":")) continue;
        Json j = Json::parse(line);
        if (j["at"] != at) continue;
        if (!j.contains("entity"))
            dump.ui.push_back(std::move(j));
        else if (j["entity"] == "Character")
            dump.characters.push_back(std::move(j));
        else if (j["entity"] == "WorkSpot")
            dump.workSpots.push_back(std::move(j));
    }
    return dump;
}

// Null when no line has the name; otherwise the pointer holds only while the dump lives and `ui`
// stays unchanged.
const Json* UiDump::Named(const std::string& name) const {
    for (const Json& j : ui)
        if (j["name"] == name) return &j;
    return nullptr;
}

const Json* UiDump::Spot(const std::string& kind) const {
    for (const Json& j : workSpots)
        if (j["kind"] == kind) return &j;
    return nullptr;
}

const Json* UiDump::SpotWithID(int ID) const {
    for (const Json& j : workSpots)
        if (j["ID"] == ID) return &j;
    return nullptr;
}

// Gives the same pairs as SavedWorkers, so a live list and a saved one can be compared with ==,
// order included.
std::vector<std::pair<int, int>> UiDump::Workers() const {
    std::vector<std::pair<int, int>> workers;
    for (const Json& j : characters)
        workers.emplace_back(j["level"].get<int>(), j["spot"].get<int>());
    return workers;
}

std::vector<std::pair<int, int>> SavedWorkers(const Json& record) {
    std::vector<std::pair<int, int>> workers;
    for (const Json& info : record.at("existCharacterInfos"))
        workers.emplace_back(info["level"].get<int>(), info["targetSpotID"].get<int>());
    return workers;
}

// Lines stand in call order; nothing sorts them by frame. Tap(20, {140, 78}) adds "20 down 140 78"
// and "22 up 140 78".
Script& Script::Tap(long frame, Pixel at) {
    const std::string p = std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
    text += std::to_string(frame) + " down " + p + std::to_string(frame + 2) + " up " + p;
    return *this;
}

// The touch jumps to `to` without points in between and rests there until it lifts: from frame 20
// it goes down at 20, moves at 24 and 28, and is up at 30.
Script& Script::Drag(long frame, Pixel from, Pixel to) {
    const std::string a = std::to_string(from.x) + " " + std::to_string(from.y) + "\n";
    const std::string b = std::to_string(to.x) + " " + std::to_string(to.y) + "\n";
    text += std::to_string(frame) + " down " + a + std::to_string(frame + 4) + " move " + b +
            std::to_string(frame + 8) + " move " + b + std::to_string(frame + 10) + " up " + b;
    return *this;
}

std::string Game::Arguments(const fs::path& replay, long frames) const {
    std::string args = "--headless --dump-ui --seed " + std::to_string(seed) + " --frames " +
                       std::to_string(frames) + " --data-dir " + DataFolder().string();
    if (!replay.empty()) args += " --replay " + replay.string();
    if (!extraArguments.empty()) args += " " + extraArguments;
    return args;
}

Game::Result Game::Play(const Script& script, long frames) {
    fs::remove_all(DataFolder());
    fs::create_directories(DataFolder());
    if (!startRecord.empty()) std::ofstream(DataFolder() / "GameSave") << startRecord;
    // Run raises `runs` only when it names the state file, so script0.txt belongs to state0.json.
    const fs::path replay = folder / ("script" + std::to_string(runs) + ".txt");
    std::ofstream(replay) << script.Text();
    return Run(Arguments(replay, frames));
}

Game::Result Game::Continue(long frames) {
    return Run(Arguments({}, frames));
}

Game::Result Game::Run(const std::string& args) {
    const fs::path state = folder / ("state" + std::to_string(runs++) + ".json");
    Result r;
    r.run = RunProgram(args + " --dump-state " + state.string());
    r.start = UiDump::Parse(r.run.out, "start");
    r.exit = UiDump::Parse(r.run.out, "exit");
    const std::string saved = ReadText(DataFolder() / "GameSave");
    // With exceptions off, text that is not JSON becomes a discarded value, so the caller still
    // gets the run's output to report. The is_object checks below turn such a state into an empty
    // result.
    r.record = Json::parse(saved, nullptr, false);
    r.state = Json::parse(ReadText(state), nullptr, false);
    return r;
}

std::vector<std::pair<const Json*, const Json*>> ObjectsWithComponent(const Json& state,
                                                                      const std::string& type) {
    // One pair per matching component: an object with two of that type is listed twice.
    std::vector<std::pair<const Json*, const Json*>> found;
    if (!state.is_object()) return found;
    for (const Json& object : state["objects"])
        for (const Json& behaviour : object["behaviours"]) {
            if (behaviour["type"] != "EntityComponent") continue;
            for (const Json& component : behaviour["components"])
                if (component["type"] == type) found.emplace_back(&object, &component);
        }
    return found;
}

Json LiveMoney(const Json& state) {
    if (!state.is_object()) return nullptr;
    for (const Json& object : state["objects"])
        for (const Json& behaviour : object["behaviours"])
            if (behaviour["type"] == "GameMain") return behaviour["gameStat"]["currentMoney"];
    return nullptr;
}

int ActiveWorkerCount(const Json& state) {
    int count = 0;
    for (const auto& [object, component] : ObjectsWithComponent(state, "CharacterComponent"))
        count += (*object)["active"].get<bool>() ? 1 : 0;
    return count;
}

// `object` is found by its address, so it must be the element inside `state` itself; for an equal
// copy the answer is false.
bool ShownAfter(const Json& state, const Json& object, const std::string& ref) {
    const Json& objects = state["objects"];
    const std::string name = ref.substr(1);
    bool after = false;
    for (const Json& o : objects) {
        // Tested before `after` is set, so `object` cannot match itself, nor can a namesake that
        // stands ahead of it.
        if (after && o["name"] == name) return o["active"].get<bool>();
        after = after || &o == &object;
    }
    return false;
}

// The rows of all active spots run on in one flat list, in dump order: two spots with three
// material types each give six rows.
std::vector<std::vector<bool>> ShownBuildingParts(const Json& state) {
    std::vector<std::vector<bool>> shown;
    const Json& objects = state["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]["active"].get<bool>()) continue;
        for (const Json& behaviour : objects[i]["behaviours"]) {
            if (behaviour["type"] != "EntityComponent") continue;
            for (const Json& component : behaviour["components"]) {
                if (component["type"] != "BuildingComponent") continue;
                for (const Json& perType : component["buildingPartsPerMaterialType"]) {
                    std::vector<bool> flags;
                    for (const Json& ref : perType["buildingParts"])
                        flags.push_back(ShownAfter(state, objects[i], ref.get<std::string>()));
                    shown.push_back(std::move(flags));
                }
            }
        }
    }
    return shown;
}

// Flattened as in ShownBuildingParts; the two results match only if spots and material types come
// in the same order in both.
std::vector<std::vector<bool>> SavedBuildingParts(const Json& record) {
    std::vector<std::vector<bool>> saved;
    for (const Json& spot : record.at("buildingConditions").at("elements"))
        for (const Json& perType : spot["value"])
            saved.push_back(perType["materialConditions"].get<std::vector<bool>>());
    return saved;
}

} // namespace play

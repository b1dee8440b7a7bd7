/*
 * Turns the text dump of the running game into the records the automatic player decides on. Read
 * collects the UI lines and, once the game has its master system, the worker, spot and lock lines;
 * FromLines parses them one by one through ReadLine. Read then adds what the lines do not carry:
 * the level count, the unit suffixes, the screen size and the test for covered points. The lookups
 * at the end answer questions about that snapshot, and the money ones give -1 where there is no
 * amount to read.
 */
#include "autoplay/GameView.h"

#include "economy/LockType.h"
#include "game/ResourcesData.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiDump.h"
#include "production/MaterialType.h"
#include "shell/CharacterDump.h"
#include "shell/GameMain.h"

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace {

using Json = nlohmann::json;

// `at` throws when a coordinate is missing, so a cut-off line fails instead of giving a point at
// zero.
glm::vec2 Point(const Json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>()};
}

// A line with a `name` is a UI element, whatever else it holds; the others are told apart by
// `entity`. The defaults given to `value` stand in for missing keys only: a key of the wrong type
// throws.
void ReadLine(GameView& view, const Json& j) {
    if (j.contains("name")) {
        ViewUi e;
        e.name = j.value("name", "");
        const Json& r = j.at("rect");
        e.rect = {r.at(0).get<float>(), r.at(1).get<float>(), r.at(2).get<float>(), r.at(3).get<float>()};
        e.interactable = j.value("interactable", false);
        if (j.contains("text") && j["text"].is_string()) e.text = j["text"].get<std::string>();
        view.ui.push_back(std::move(e));
        return;
    }
    const std::string entity = j.value("entity", "");
    if (entity == "Character") {
        view.characters.push_back(
            {j.value("level", -1), j.value("state", ""), Point(j.at("screen")), j.value("spot", -1)});
    } else if (entity == "WorkSpot") {
        ViewWorkSpot w;
        w.ID = j.value("ID", 0);
        w.kind = j.value("kind", "");
        SpotKindNamed(w.kind); // a kind it does not know fails here, where the line is read
        w.screen = Point(j.at("screen"));
        w.freeSlots = j.value("freeSlots", 0);
        w.lockedSlots = j.value("lockedSlots", 0);
        w.working = j.value("working", 0);
        w.locked = j.value("locked", false);
        view.workSpots.push_back(std::move(w));
    } else if (entity == "Lock") {
        ViewLock l;
        l.type = j.value("type", "");
        l.ForSale(); // as for the spot's kind
        l.screen = Point(j.at("screen"));
        l.price = j.value("price", 0LL);
        l.parts = j.value("parts", false);
        l.locked = j.value("locked", false);
        l.opening = j.value("opening", false);
        view.locks.push_back(std::move(l));
    }
}

} // namespace

static_assert(!FindMaterialKind("carry") && !FindMaterialKind("build") && !FindMaterialKind("none"),
              "a material named like another spot kind would make the dump's kind ambiguous");

SpotKind SpotKindNamed(std::string_view kind) {
    // The material table is asked first, so a material added there counts as a making spot with no
    // change here.
    if (FindMaterialKind(kind)) return SpotKind::making;
    if (kind == "carry") return SpotKind::carry;
    if (kind == "build") return SpotKind::build;
    if (kind == "none") return SpotKind::none;
    throw std::invalid_argument("the automatic player knows no work spot kind '" + std::string(kind) + "'");
}

// Looks the type up again on each call, so the answer follows the lock table and no copy of it is
// kept in the view.
bool ViewLock::ForSale() const {
    const LockKind* kind = FindLockKind(type);
    if (!kind) throw std::invalid_argument("the automatic player knows no lock type '" + type + "'");
    return kind->trigger == LockTrigger::price;
}

GameView GameView::FromLines(const std::vector<std::string>& lines) {
    GameView view;
    for (const std::string& line : lines)
        ReadLine(view, Json::parse(line));
    return view;
}

GameView GameView::Read(const platform::Scene& scene, GameMain& main) {
    std::vector<std::string> lines = platform::UiDump::Lines(scene);
    // Before the master system exists there is only the UI to see, and the world lists stay empty.
    if (main.masterSystem) {
        std::vector<std::string> game =
            CharacterDump::Lines(main.gameStat, *main.masterSystem->entityManager, "now");
        lines.insert(lines.end(), game.begin(), game.end());
    }
    GameView view = FromLines(lines);
    // Without resources the level count is 0, which leaves no level that could merge.
    const ResourcesData* resources = main.gameStat.resourceData;
    view.levels = resources ? static_cast<int>(resources->mergeableTypes.size()) : 0;
    view.numberUnits = main.gameStat.numberUnits;
    view.screenSize = {static_cast<float>(platform::Screen::width),
                       static_cast<float>(platform::Screen::height)};
    // The lambda keeps a bare pointer, so `covered` must not be called after that event system is
    // gone. It answers for the moment of the call, not for the moment of the dump.
    if (const platform::EventSystem* events = platform::EventSystem::current)
        view.covered = [events](glm::vec2 p) { return events->RaycastObject(p) != nullptr; };
    return view;
}

bool GameView::Reachable(glm::vec2 p) const {
    // The far edges are outside: on a screen 540 wide, x = 539.5 is on it and x = 540 is not.
    if (p.x < 0.0f || p.y < 0.0f || p.x >= screenSize.x || p.y >= screenSize.y) return false;
    return !covered || !covered(p);
}

// The pointer goes into `ui`, so it holds only while the view lives and that list is unchanged.
const ViewUi* GameView::Ui(std::string_view name) const {
    for (const ViewUi& e : ui)
        if (e.name == name) return &e;
    return nullptr;
}

// With numberUnits {"K", "M"}, "$ 1.5K" reads 1.5, then finds K after one step of 1000 and gives
// 1500; "2M" takes two steps and gives 2000000. In "$ 12.3 / s" the suffix ends at the space at
// once, so it is empty and 12.3 comes back unscaled.
double GameView::Amount(std::string_view text) const {
    size_t i = 0;
    // "$ 250", "$250" (the bonus count-up), "+ $5", "$ +100": skip the signs in front.
    while (i < text.size() && (text[i] == '$' || text[i] == '+' || text[i] == ' '))
        ++i;
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string rest(text.substr(i));
    char* end = nullptr;
    const double number = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) return -1.0;
    std::string_view suffix(end);
    size_t n = 0;
    while (n < suffix.size() && suffix[n] != ' ' && suffix[n] != '/')
        ++n;
    suffix = suffix.substr(0, n);
    if (suffix.empty()) return number;
    double scale = 1.0;
    for (const std::string& unit : numberUnits) {
        scale *= 1000.0;
        if (unit == suffix) return number * scale;
    }
    // An unknown suffix makes the whole text unreadable, since the bare number could be wrong by a
    // factor of thousands.
    return -1.0;
}

double GameView::AmountOf(std::string_view name) const {
    const ViewUi* e = Ui(name);
    return e ? Amount(e->text) : -1.0;
}

#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

class GameMain;

namespace platform {
class Scene;
}

// What the automatic player sees of the game: the --dump-ui lines (UiDump, CharacterDump) read
// back into records. It sees what a person sees, nothing more: positions on the screen, texts,
// which buttons can be pressed, what the workers and spots are doing.
struct ViewUi { // a visible button or text
    std::string name;
    glm::vec4 rect{0.0f}; // x, y, width, height in screen pixels, origin bottom left
    bool interactable = false;
    std::string text;

    glm::vec2 Middle() const { return {rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f}; }
};

struct ViewCharacter {
    int level = -1;
    std::string state; // Free, Effect, Work or Hold
    glm::vec2 screen{0.0f};
    int spot = -1; // the ID of its work spot, -1 for none
};

// What a work spot does, as the dump's `kind` tells it.
enum class SpotKind { making, carry, build, none };

// The spot kind a dump's `kind` names: every material of materialKinds makes. Throws
// std::invalid_argument for a name the dump does not write, so a kind the player knows nothing of
// stops it at once instead of being ranked by chance.
SpotKind SpotKindNamed(std::string_view kind);

struct ViewWorkSpot {
    int ID = 0;
    std::string kind; // a material's name (wood, rock, mining), carry, build or none
    glm::vec2 screen{0.0f};
    int freeSlots = 0;
    int lockedSlots = 0;
    int working = 0;
    bool locked = false;

    SpotKind Kind() const { return SpotKindNamed(kind); }
    bool Making() const { return Kind() == SpotKind::making; }
};

struct ViewLock {
    std::string type; // its kind's name in lockKinds: Money or OpenArea
    glm::vec2 screen{0.0f};
    long long price = 0;
    bool parts = false;
    bool locked = false;
    bool opening = false;

    // Whether a tap buys it once the price is there (its kind's trigger in lockKinds). Throws
    // std::invalid_argument for a kind the table does not name.
    bool ForSale() const;
};

class GameView {
public:
    std::vector<ViewUi> ui;
    std::vector<ViewCharacter> characters;
    std::vector<ViewWorkSpot> workSpots;
    std::vector<ViewLock> locks;
    int levels = 0;                       // worker kinds; the last one merges no further
    std::vector<std::string> numberUnits; // the suffixes the money texts use
    glm::vec2 screenSize{540.0f, 960.0f};
    // Whether the user interface covers a screen point (a touch there goes to it, not to the
    // world). Read sets the event system's answer; none means nothing covers.
    std::function<bool(glm::vec2)> covered;

    // A point a finger can touch the world at: on the screen and not under the user interface.
    bool Reachable(glm::vec2 p) const;

    // Takes the dump of the running game. Builds the UI draw list and walks every worker, spot
    // and lock: call it when a decision is due, not every frame.
    static GameView Read(const platform::Scene& scene, GameMain& main);
    // Reads dump lines (any "at"); lines it does not know are skipped. Throws
    // nlohmann::json::exception on a line that is not JSON, std::invalid_argument on a spot kind
    // or lock type it does not know.
    static GameView FromLines(const std::vector<std::string>& lines);

    // The first visible element of that name, or none.
    const ViewUi* Ui(std::string_view name) const;
    // A money text as shown ("$ 250", "$ 1.5K", "$ 12.3 / s") back as a number, with the unit
    // suffixes of numberUnits; -1 when the text holds no amount.
    double Amount(std::string_view text) const;
    // The amount shown by the named text, -1 when it is not shown.
    double AmountOf(std::string_view name) const;
};

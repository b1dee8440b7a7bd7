#pragma once

#include <string>
#include <vector>

class GameStat;

namespace Tamsel {
class EntityManager;
}

// The --dump-ui lines of the game's live objects, one JSON object each: every worker in spawn
// order, then every work spot in group order, then every lock in group order.
//     {"at":…,"entity":"Character","level":0,"state":"Free","spot":-1,"screen":[x,y]}
//     {"at":…,"entity":"WorkSpot","ID":1,"kind":"wood","screen":[x,y],"freeSlots":2,"lockedSlots":0,"locked":false,"working":0}
//     {"at":…,"entity":"Lock","type":"Money","screen":[x,y],"price":500,"parts":false,"locked":true,"opening":false}
// `screen`: where the main camera shows the middle of the object's collider (its position without
// one), in pixels, origin bottom left, to 0.01 px; [0,0] without a camera. `level` is the kind's
// index in ResourcesData.mergeableTypes (-1 for none); `spot` the ID of the worker's work spot (-1:
// none, as in the saved record); `kind` is the name of the spot's material in materialKinds (wood,
// rock, mining), carry, build or none; `freeSlots` counts the slots without worker and lock; `locked` is the
// spot's own lock; `working` counts the workers at work in its slots (not those still flying in). A lock's
// `type` is its name in lockKinds: Money (opens by a tap once `price` is paid) or OpenArea (opens with a
// finished building);
// `parts` locks the slots of a work spot rather than a whole object; `opening` is its unlock
// animation under way (already paid). Walks every worker, work spot and lock.
// Last, while the first-minute hint shows, one line for what it points at:
//     {"at":…,"entity":"Hint","step":0,"target":"AddWorkerButton","screen":[x,y]}
// `step` is the record's hintStep (0 add a worker, 1 put it to work, 2 merge, 3 open a lock);
// `target` is AddWorkerButton, WorkSpot, Character or Lock; `screen` is where the pointer's tip
// goes (the top middle of a button); a drag (steps 1 and 2) adds `from`, where it starts.
class CharacterDump {
public:
    static std::vector<std::string> Lines(GameStat& gameStat, Tamsel::EntityManager& entityManager,
                                          const std::string& at);
};

#pragma once

#include "platform/Engine.h"
#include "platform/scene/Scene.h"
#include "runtime/AGameSystem.h"
#include "runtime/GameEvent.h"
#include "runtime/GameStat.h"
#include "runtime/MasterSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace support {

using Systems = std::vector<std::unique_ptr<Tamsel::AGameSystem>>;

// Numbers the component types and registers the engine's and the game's content types, once per
// process; later calls do nothing.
void RegisterTypes();

// The given systems as one list, in order.
template <class... S>
Systems SystemList(std::unique_ptr<S>... systems) {
    Systems list;
    (list.push_back(std::move(systems)), ...);
    return list;
}

// A tiny level: an engine whose running scene is `scene` (empty until the test fills it), the
// shared `stat`, and a master system over the systems a test chooses, in the order given. Copies
// made through the master system's spawn functions go into `scene`.
class LevelFixture : public ::testing::Test {
protected:
    platform::Engine engine;
    platform::Scene& scene{engine.SetScene(std::make_unique<platform::Scene>("level"))};
    GameStat stat;
    std::unique_ptr<Tamsel::MasterSystem> master;

    LevelFixture() { RegisterTypes(); }

    // The systems are torn down here, while the members of a derived fixture (logs, stores) that
    // their teardown may still reach stand. A derived TearDown calls this one first.
    void TearDown() override { master.reset(); }

    // Replaces the master system; nothing is loaded yet (call master->OnLoaded() for that).
    Tamsel::MasterSystem& Build(Systems systems) {
        master.reset();
        master = std::make_unique<Tamsel::MasterSystem>(&stat, std::move(systems), &scene);
        return *master;
    }
    // The same with each system default-made.
    template <class... S>
    Tamsel::MasterSystem& Build() {
        return Build(SystemList(std::make_unique<S>()...));
    }

    // The master system's first system of type S; throws when there is none.
    template <class S>
    S& System() const {
        if (master)
            for (auto& s : master->systems)
                if (auto* found = dynamic_cast<S*>(s.get())) return *found;
        throw std::logic_error(std::string("no system of type ") + typeid(S).name());
    }

    Tamsel::GameEvent& Events() const { return *master->gameEvent; }
};

} // namespace support

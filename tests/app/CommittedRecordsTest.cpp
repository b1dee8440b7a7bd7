// Every record the game hands to the disk is one a kill can leave behind: each must be a state the
// game was in. A long automatic run in this process, with every commit read as it is handed over.
#include "autoplay/AutoPlayer.h"
#include "platform/Application.h"
#include "platform/Engine.h"
#include "platform/animation/Animation.h"
#include "platform/assets/AssetDatabase.h"
#include "platform/input/Input.h"
#include "platform/input/InstallInput.h"
#include "platform/math/Random.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Contacts.h"
#include "platform/scene/Layers.h"
#include "platform/storage/PersistentStore.h"
#include "platform/time/Time.h"
#include "production/BuildingSystem.h"
#include "shell/GameMain.h"
#include "shell/Singleton.h"
#include "support/LevelFixture.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the checks need of one committed record.
struct Commit {
    long frame = 0;
    std::int64_t money = 0;
    int humanLevel = 0, incomeLevel = 0;
    std::int64_t workersValue = 0; // a level-L worker counts as 2^L bought ones
    std::set<int> locked;
    std::map<int, int> buildingLevels;

    // Keeps only what the checks compare, so a long run need not hold every record's full text.
    // Text that is not JSON throws.
    static Commit Read(long frame, const std::string& text) {
        const nlohmann::json record = nlohmann::json::parse(text);
        Commit c;
        c.frame = frame;
        c.money = record["money"];
        c.humanLevel = record["humanLevel"];
        c.incomeLevel = record["incomeLevel"];
        // Workers of levels 0, 0 and 2 are worth 1 + 1 + 4 = 6, which has to match a humanLevel of
        // 6. Merging two workers of one level into one of the next keeps the sum: 2^L + 2^L =
        // 2^(L+1).
        for (const auto& info : record["existCharacterInfos"]) {
            const int level = info["level"];
            c.workersValue += level >= 0 ? std::int64_t{1} << level : -1'000'000; // no level: never balances
        }
        // Only spots marked true are kept, so a spot counts as unlocked whether its entry turned
        // false or is gone.
        for (const auto& e : record["workingSpotLockData"]["elements"])
            if (e["value"] == true) c.locked.insert(e["key"].get<int>());
        for (const auto& e : record["buildingLevel"]["elements"])
            c.buildingLevels[e["key"]] = e["value"];
        return c;
    }
};

// The shipped game on the automatic player, booted as the program does, committing once per frame.
class AutomaticRun : public ::testing::Test {
protected:
    support::TempFolder data{"commits", support::TempFolder::Where::Memory};
    std::vector<Commit> commits;

    void SetUp() override {
        support::RegisterTypes();
        // Drops any game left by an earlier test; with the clock reset and a fixed seed, the run
        // does not depend on what ran before it.
        Singleton::instance.reset();
        platform::Time::Reset();
        platform::Random::InitState(5);
        Singleton::commitEachFrame = true;
        // Runs for each record as it is handed over and stamps it with the frame Play is in. It
        // captures this fixture, so TearDown has to remove it.
        Singleton::onCommit = [this](const std::string& text) {
            commits.push_back(Commit::Read(frame, text));
        };
    }
    void TearDown() override {
        Singleton::onCommit = nullptr;
        Singleton::commitEachFrame = true;
        Singleton::instance.reset();
        Singleton::store = nullptr;
        platform::Layers::ResetToDefaults();
    }

    // Plays `frames` frames of 1/60 s.
    void Play(long frames) {
        // Locals are destroyed in reverse order, so the assets and the store, declared before the
        // engine, outlive it.
        platform::AssetDatabase assets(MERGEWOOD_SOURCE_ASSETS);
        platform::PersistentStore store(data.Path());
        Singleton::store = &store;
        platform::Application::dataPath = store.Folder().string();
        platform::Engine engine;
        assets.LoadProject();
        assets.Install(engine);
        platform::Input::Reset();
        platform::Input::mouseStandsInForTouch = true;
        AutoPlayer player("greedy");
        GameMain* main = nullptr;
        // The scene is set only further down, so GameMain is looked up when frames run, then kept.
        // That relies on the same scene staying active for the whole run. The player does nothing
        // until the game has loaded.
        engine.inputPhase.push_back([&] {
            if (!main) main = engine.ActiveScene()->FindBehaviour<GameMain>(true);
            if (main && main->IsLoaded())
                player.Frame(*engine.ActiveScene(), *main, platform::Time::deltaTime);
        });
        platform::InstallInput(engine);
        platform::InstallAnimation(engine);
        platform::InstallNavigation(engine);
        platform::InstallPhysicsContacts(engine);
        engine.SetScene(assets.LoadScene("GameScene"));
        // The counter is the member that the commit callback reads; a local one would leave every
        // record stamped with frame 0.
        for (frame = 0; frame < frames && !engine.QuitRequested(); ++frame) {
            engine.Frame(1.0f / 60.0f);
            // Comes after the frame, so the record holds the state at the frame's end and not one
            // halfway through.
            Singleton::CommitFrame();
        }
        // The store is a local, so the writer must be done with it before this function returns.
        Singleton::WaitForSaves();
    }

private:
    long frame = 0;
};

std::string Describe(const Commit& c) {
    std::ostringstream out;
    out << "frame " << c.frame << ": money " << c.money << ", humanLevel " << c.humanLevel << ", incomeLevel "
        << c.incomeLevel << ", workers worth " << c.workersValue;
    return out.str();
}

// The least a shipped building pays when it is finished: its template's reward.
std::int64_t SmallestShippedReward() {
    // Starts from clearMoney, so the result is never above it, and it is what remains if no
    // template names a reward.
    std::int64_t smallest = BuildingSystem::clearMoney;
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(MERGEWOOD_SOURCE_ASSETS) + "/templates")) {
        const std::string text = support::ReadWholeFile(file.path());
        // Scans the plain text instead of parsing it. The searched key is 9 characters long, so at
        // + 9 is where the number starts; stoll skips spaces and stops at the first character that
        // is not a digit.
        for (size_t at = text.find("\"reward\":"); at != std::string::npos;
             at = text.find("\"reward\":", at + 1))
            smallest = std::min<std::int64_t>(smallest, std::stoll(text.substr(at + 9)));
    }
    return smallest;
}

TEST_F(AutomaticRun, EveryCommittedRecordIsAStateTheGameWasIn) {
    const std::int64_t smallestReward = SmallestShippedReward();
    // 18000 frames of 1/60 s, which is five minutes of game time.
    Play(5 * 60 * 60);
    ASSERT_GT(commits.size(), 100u) << "the player hardly played";
    std::vector<std::string> unpaidWorkers, unexplainedSpending, levelsWithoutBonus;
    // Starts at -1 so that a record from frame 0 is not taken for a second one in the same frame.
    long lastFrame = -1;
    int sameFrame = 0, levelUps = 0;
    for (std::size_t i = 0; i < commits.size(); ++i) {
        const Commit& c = commits[i];
        if (c.frame == lastFrame) ++sameFrame;
        lastFrame = c.frame;
        // Stands before the skip of the first record, because this check needs no earlier record
        // to compare with.
        if (c.workersValue != c.humanLevel) unpaidWorkers.push_back(Describe(c));
        if (i == 0) continue;
        const Commit& before = commits[i - 1];
        // Either level going up counts as a purchase, and so explains a drop in money.
        const bool bought = c.humanLevel > before.humanLevel || c.incomeLevel > before.incomeLevel;
        bool unlocked = false;
        // A spot that was locked in the record before and is not now was unlocked in between.
        // Spots that are newly locked do not matter here.
        for (int key : before.locked)
            unlocked |= !c.locked.count(key);
        if (c.money < before.money && !bought && !unlocked)
            unexplainedSpending.push_back(Describe(before) + " -> " + Describe(c));
        bool levelUp = false;
        // A building seen for the first time is no level-up: going from {3: 1} to {3: 2, 4: 1}
        // counts for key 3 only. The count test also comes first because at() throws on a missing
        // key.
        for (const auto& [key, level] : c.buildingLevels)
            levelUp |= before.buildingLevels.count(key) && level > before.buildingLevels.at(key);
        // Adds one per record, even when several buildings rise in it.
        levelUps += levelUp;
        // With a purchase in the same frame the bonus may be partly spent already.
        if (levelUp && !bought && !unlocked && c.money - before.money < smallestReward)
            levelsWithoutBonus.push_back(Describe(before) + " -> " + Describe(c));
    }
    EXPECT_EQ(sameFrame, 0) << "more than one record committed in a frame";
    // Shows one case in full and only hints at the rest, so a rule broken in thousands of records
    // still gives a readable message.
    const auto first = [](const std::vector<std::string>& cases) {
        return cases.empty() ? std::string() : cases.front() + (cases.size() > 1 ? " (and more)" : "");
    };
    EXPECT_TRUE(unpaidWorkers.empty())
        << unpaidWorkers.size() << " of " << commits.size()
        << " records whose workers differ from the purchases; the first at " << first(unpaidWorkers);
    EXPECT_TRUE(unexplainedSpending.empty())
        << unexplainedSpending.size() << " records with money gone "
        << "without a purchase or an unlock; the first: " << first(unexplainedSpending);
    // Without a single level-up the bonus check below would pass with nothing examined.
    EXPECT_GT(levelUps, 0) << "no building was finished: the bonus was never checked";
    EXPECT_TRUE(levelsWithoutBonus.empty())
        << levelsWithoutBonus.size()
        << " building levels committed without their bonus; the first: " << first(levelsWithoutBonus);
}

} // namespace

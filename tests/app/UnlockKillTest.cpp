// The game killed outright while a paid lock is still opening.
#include "GamePlay.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using namespace play;

// Starts the program without waiting for it; its output goes to `log`.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> all{MERGEWOOD_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool IsWholeMoneyLock(const Json& lock) {
    return (lock["lockType"] == 0 || lock["lockType"] == "Money") && lock["isParts"] == false;
}

// What the record says of the lock on one work spot: true locked, false open, null not saved.
Json SavedLock(const Json& record, int spotID) {
    for (const Json& e : record["workingSpotLockData"]["elements"])
        if (e["key"] == spotID) return e["value"];
    return nullptr;
}

TEST(UnlockKill, AKillDuringTheUnlockRestartsWithTheLockOpenAndTheMoneySpentOnce) {
    support::TempFolder dir{"kill"};
    Game game{dir.Path()};
    game.startRecord = R"({"money":1200})";
    const Game::Result look = game.Play({}, 40);
    ASSERT_EQ(look.run.exitCode, 0) << look.run.out;
    // The rock spot: locked whole, for money.
    const Json* lockSpot = look.start.Spot("rock");
    ASSERT_TRUE(lockSpot && (*lockSpot)["locked"] == true) << "the shipped level has a locked rock spot";
    const int lockID = (*lockSpot)["ID"];
    int price = 0; // the first such lock is the rock spot's, in area 1; later areas have dearer ones
    for (const auto& [object, lock] : ObjectsWithComponent(look.state, "ObjectLockComponent"))
        if (IsWholeMoneyLock(*lock)) {
            price = (*lock)["requireMoney"];
            break;
        }
    ASSERT_GT(price, 0);
    ASSERT_LE(price, 1200);

    // Frames of a tenth of a millisecond stretch the two seconds of the unlock over twenty thousand
    // frames, so the kill lands while the lock is still shrinking.
    Script tap;
    tap.Tap(5, Middle(*lockSpot));
    std::ofstream(dir / "tap.txt") << tap.Text();
    fs::remove_all(game.DataFolder());
    fs::create_directories(game.DataFolder());
    std::ofstream(game.DataFolder() / "GameSave") << game.startRecord;
    const pid_t pid =
        Spawn({"--headless", "--seed", "11", "--fixed-dt", "0.0001", "--frames", "10000000", "--data-dir",
               game.DataFolder().string(), "--replay", (dir / "tap.txt").string()},
              dir / "killed.log");
    ASSERT_GT(pid, 0);

    // Killed as soon as the record shows the payment.
    Json paid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const Json record = Json::parse(ReadText(game.DataFolder() / "GameSave"), nullptr, false);
        if (record.is_object() && record.value("money", 0) != 1200) {
            paid = record;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the game ended before the kill: " << ReadText(dir / "killed.log");
    ASSERT_TRUE(paid.is_object()) << "no payment within a minute: " << ReadText(dir / "killed.log");
    // The first record that shows the payment already shows the lock open.
    EXPECT_EQ(paid["money"], 1200 - price);
    EXPECT_EQ(SavedLock(paid, lockID), Json(false)) << paid.dump();

    const Game::Result restarted = game.Continue(40);
    ASSERT_EQ(restarted.run.exitCode, 0) << restarted.run.out;
    EXPECT_EQ(restarted.record["money"], 1200 - price);
    EXPECT_EQ(restarted.start.SpotWithID(lockID)->at("locked"), false);
    EXPECT_EQ(LiveMoney(restarted.state), 1200 - price);
    for (const auto& [object, lock] : ObjectsWithComponent(restarted.state, "ObjectLockComponent")) {
        if (!IsWholeMoneyLock(*lock)) continue;
        EXPECT_EQ((*lock)["isLock"], false);
        EXPECT_FALSE(ShownAfter(restarted.state, *object, (*lock)["lockObjectTransform"].get<std::string>()));
        break;
    }

    // Tapped again, the open lock takes nothing more.
    std::ofstream(dir / "again.txt") << tap.Text();
    const ProgramRun again =
        RunProgram(game.Arguments(dir / "again.txt", 120) + " --dump-state " + (dir / "again.json").string());
    ASSERT_EQ(again.exitCode, 0) << again.out;
    EXPECT_EQ(Json::parse(ReadText(game.DataFolder() / "GameSave"))["money"], 1200 - price);
}

} // namespace

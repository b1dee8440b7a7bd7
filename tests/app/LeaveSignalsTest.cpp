// SIGTERM and SIGINT end the game as a closed window does: after the frame, with the last state
// written and synced, exit 0.
#include "GamePlay.h"
#include "RunningGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(LeavingTheGame, ASignalEndsTheGameWithItsLastStateOnDisk) {
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        // A fresh folder for each signal, so the second pass cannot mistake the first one's record
        // for its own.
        support::TempFolder tmp("leave");
        const fs::path data = tmp / "data";
        // The frame limit is far beyond what the test waits for, leaving the signal to end the
        // run.
        RunningGame game("--headless --frames 100000000 --autoplay greedy --dump-ui --data-dir " +
                             data.string(),
                         tmp / "game.log");
        ASSERT_TRUE(WaitForFile(data / "GameSave"));
        std::this_thread::sleep_for(std::chrono::milliseconds(700)); // playing, buying, merging
        game.Signal(signal);
        const support::ProgramRun run = game.Wait();
        // Prints only the last 2000 characters; the size check keeps the unsigned subtraction from
        // wrapping on shorter output.
        EXPECT_EQ(run.exitCode, 0) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
        EXPECT_NE(run.out.find(std::string(name) + ": the game is saved and ends"), std::string::npos);
        // Read only after Wait, when the process can no longer write the record.
        const play::Json record = play::Json::parse(play::ReadText(data / "GameSave"));
        const play::UiDump exit = play::UiDump::Parse(run.out, "exit");
        // Two empty lists would compare equal below and prove nothing.
        ASSERT_FALSE(exit.characters.empty());
        EXPECT_EQ(play::SavedWorkers(record), exit.Workers());
    }
}

} // namespace

// The merge button mashed while a worker flies home, played by the built program: the record must
// end with the workers the merges can make, never with a duplicate.
#include "GamePlay.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace play;

Pixel At(const Json* line) {
    EXPECT_NE(line, nullptr);
    return line ? Middle(*line) : Pixel{};
}

// Three bought level-0 workers on the merge area; one is let go over bare ground and the merge
// button is tapped every few frames from then on, through its flight and well after it.
TEST(MergeRaceRun, MashingMergeWhileAWorkerFliesHomeMergesOnePairOnly) {
    support::TempFolder dir{"merge-race"};
    Game game{dir.Path()};
    game.startRecord = R"({"money":1000})";
    const Game::Result look = game.Play({}, 40);
    ASSERT_EQ(look.run.exitCode, 0) << look.run.out;
    const Pixel add = At(look.start.Named("AddWorkerButton"));
    const Pixel merge = At(look.start.Named("MergeButton"));
    const Pixel bareGround{500, 300}; // right of the merge area: no work spot, no worker

    Script script;
    script.Tap(0, add).Tap(20, add).Tap(40, add);
    const Game::Result bought = game.Play(script, 200);
    ASSERT_EQ(bought.exit.characters.size(), 3u) << bought.run.out;
    // The oldest, the first of the button's pair; its flight home ends during the merge move.
    script.Drag(200, Middle(bought.exit.characters[0]), bareGround);
    for (long f = 226; f < 330; f += 6)
        script.Tap(f, merge);
    const Game::Result played = game.Play(script, 420);
    ASSERT_EQ(played.run.exitCode, 0) << played.run.out;
    std::vector<std::pair<int, int>> saved = SavedWorkers(played.record);
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (std::vector<std::pair<int, int>>{{0, -1}, {1, -1}})) << played.record.dump();
    EXPECT_EQ(played.exit.Workers().size(), 2u);
    EXPECT_EQ(ActiveWorkerCount(played.state), 2);
}

} // namespace

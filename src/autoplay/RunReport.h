#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class GameMain;

// The --report DIR of a run: DIR/run.csv with one row per second of game time, and PNG plots of
// it drawn by gnuplot at the end (when gnuplot is installed; else one warning and no plots).
// Columns, in order:
//     seconds, money, income_per_second (the ten-second average the money-per-second text shows),
//     workers_level_0 ... workers_level_<N-1> (live workers of each kind, N the kinds of worker),
//     parts_built (parts standing in the buildings now being raised), buildings_finished,
//     locks_open (paid or opened by a building), making_spots_working (making spots with a
//     worker at work), actions (moves the automatic player has made, retries of a move that
//     changed nothing not counted; 0 without the player), worker_price and income_price (what
//     the add-worker and income buttons cost now), next_lock_price (the cheapest money lock still
//     shut, -1 when none), income_level (income upgrades bought), areas_open (areas of the level
//     that are open), building_kinds_seen (building templates shown at a build spot so far),
//     workers_live (workers in the game, free or at work)
// Rows are written and flushed as they are taken, so a run that is killed keeps its rows.
class RunReport {
public:
    struct Row {
        long seconds = 0;
        std::int64_t money = 0;
        double incomePerSecond = 0.0;
        std::vector<int> workersPerLevel;
        int partsBuilt = 0;
        int buildingsFinished = 0;
        int locksOpen = 0;
        int makingSpotsWorking = 0;
        long actions = 0;
        std::int64_t workerPrice = 0;
        std::int64_t incomePrice = 0;
        std::int64_t nextLockPrice = -1;
        int incomeLevel = 0;
        int areasOpen = 0;
        int buildingKindsSeen = 0;
        int workersLive = 0;
    };

    // Creates DIR and writes the header of run.csv. Throws std::runtime_error naming the file when
    // it cannot.
    RunReport(std::filesystem::path dir, int levels);

    static std::vector<std::string> Columns(int levels);
    // The game's state now. Walks every worker, work spot and lock.
    static Row Sample(GameMain& main, int levels, long seconds, long actions);
    static std::string Format(const Row& row);

    // Row 0, once start-up has finished and before the first frame of play.
    bool Start(GameMain& main, long actions);
    // After each frame of play: a row at every whole second of game time. False (said once, in the
    // log) when the file could not be written.
    bool AfterFrame(float dt, GameMain& main, long actions);
    // Draws the plots. False (said in the log) when gnuplot is installed but failed; a missing
    // gnuplot is a warning only.
    bool Finish();

    const std::filesystem::path& CsvPath() const { return csvPath; }

private:
    std::filesystem::path dir;
    std::filesystem::path csvPath;
    std::ofstream csv;
    int levels = 0;
    double clock = 0.0;
    long nextRow = 0;
    bool failed = false;

    bool Write(GameMain& main, long actions);
};

/*
 * Samples the running game into a CSV file at whole seconds of game time, then has gnuplot draw
 * PNG plots from it. The constructor opens the file and writes the header, Start writes row 0, and
 * AfterFrame adds up frame times and writes the rows that have come due. Both go through Write,
 * which has Sample read the game into a Row and Format turn it into a line. Finish comes last: it
 * closes the CSV, writes a plot script and runs it. Columns, Format and PlotScript each hold the
 * column order on their own, so a change to one must be made in all three.
 */
#include "autoplay/RunReport.h"

#include "characters/CharacterComponent.h"
#include "characters/MergeCandidate.h"
#include "characters/WorkSpotGroup.h"
#include "economy/GameRuleSystem.h"
#include "economy/ObjectLockGroup.h"
#include "economy/UpgradeData.h"
#include "game/Area.h"
#include "game/ResourcesData.h"
#include "platform/log/Log.h"
#include "production/BuildSpotComponent.h"
#include "production/BuildingSpotGroup.h"
#include "production/MaterialCreatingComponent.h"
#include "shell/GameMain.h"
#include "shell/SaveData.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so that gnuplot runs with this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Adds up the buckets of the first GameRuleSystem found and divides by ten; without such a system
// the income is 0. It reads masterSystem unchecked, so Sample returns before this call when there
// is none.
double IncomePerSecond(GameMain& main) {
    for (auto& system : main.masterSystem->systems)
        if (auto* rules = dynamic_cast<GameRuleSystem*>(system.get())) {
            const auto& buckets = rules->getMoneyAmountOnSecond;
            return std::accumulate(buckets.begin(), buckets.end(), 0.0) / 10.0;
        }
    return 0.0;
}

// Counts the active part objects over all material types of the building now on the spot. Null
// entries count as nothing, and a spot with no current building gives 0.
int PartsStanding(const BuildSpotComponent& spot) {
    int parts = 0;
    if (!spot.currentBuilding) return 0;
    for (const auto& entry : spot.currentBuilding->buildingPartsPerMaterialType)
        for (const platform::SceneObject* part : entry.buildingParts)
            parts += part && part->ActiveSelf() ? 1 : 0;
    return parts;
}

// The level's areas, reached from its first one through the neighbours.
int AreasOpen(const GameStat& stat) {
    // The walk starts at the level's first area, or at the current one when that is not set; with
    // neither, the count is 0.
    const Area* first = stat.currentLevel ? stat.currentLevel->initArea : nullptr;
    if (!first) first = stat.currentArea;
    if (!first) return 0;
    std::vector<const Area*> seen;
    std::vector<const Area*> next = {first};
    int open = 0;
    while (!next.empty()) {
        const Area* area = next.back();
        next.pop_back();
        // Neighbours may point back at each other, so the seen list is what ends the walk. Null
        // neighbours are pushed below without a check and dropped here.
        if (!area || std::find(seen.begin(), seen.end(), area) != seen.end()) continue;
        seen.push_back(area);
        open += GameRuleSystem::IsAreaOpen(area) ? 1 : 0;
        // The neighbours of a shut area are followed too, so an open area beyond a shut one is
        // still counted.
        next.push_back(area->leftArea);
        next.push_back(area->rightArea);
    }
    return open;
}

// The gnuplot program on PATH, or empty.
std::string FindGnuplot() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The test is <= so that an empty entry after a trailing colon is still tried. With "/a:" the
    // first pass tries /a/gnuplot, the second starts at 3, the string's size, and tries ./gnuplot,
    // since an empty PATH entry means the current folder; start then becomes 4 and the loop ends.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/gnuplot";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Inside a single-quoted gnuplot string a quote is written twice, so a'b becomes 'a''b'.
std::string Quoted(const fs::path& p) {
    std::string out = "'";
    for (char c : p.string())
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// Gnuplot counts columns from 1. With 3 levels the workers are columns 4 to 6, parts_built is 7 (p
// below) and worker_price is 12 (extra), which leaves 8 to 11 for the other three counts and the
// actions.
std::string PlotScript(const fs::path& dir, int levels) {
    const std::string csv = Quoted(dir / "run.csv");
    std::string s = "set datafile separator ','\n"
                    "set terminal pngcairo size 960,540\n"
                    "set grid\n"
                    "set xlabel 'minutes'\n"
                    "set key left top opaque box\n";
    s += "set output " + Quoted(dir / "money.png") + "\n";
    s += "set ylabel 'money'\nset y2label 'income per second'\nset ytics nomirror\nset y2tics\n";
    // The prices beside the money: a price line above the money line is a wait.
    const int extra = 4 + levels + 5; // worker_price, then income_price, next_lock_price
    // A next lock price of -1 means no money lock is left; it is turned into NaN so that gnuplot
    // draws nothing there instead of a line below zero. Income uses the right-hand axis, as its
    // scale differs from that of the money.
    s += "plot " + csv + " using ($1/60):2 with lines lw 2 title 'money', " + csv +
         " using ($1/60):" + std::to_string(extra) + " with steps lw 1 title 'worker price', " + csv +
         " using ($1/60):" + std::to_string(extra + 1) + " with steps lw 1 title 'income price', " + csv +
         " using ($1/60):($" + std::to_string(extra + 2) + " < 0 ? NaN : $" + std::to_string(extra + 2) +
         ") with steps lw 1 title 'next lock price', " + csv +
         " using ($1/60):3 axes x1y2 with lines lw 2 title 'income / s'\n";
    // Settings last from one plot to the next within a script, so the second axis is taken away
    // before the remaining plots.
    s += "unset y2label\nunset y2tics\nset ytics mirror\n";
    s += "set output " + Quoted(dir / "workers.png") + "\nset ylabel 'workers'\nplot ";
    for (int i = 0; i < levels; ++i)
        s += (i ? ", " : "") + csv + " using ($1/60):" + std::to_string(4 + i) +
             " with steps lw 2 title 'level " + std::to_string(i) + "'";
    s += "\n";
    const int p = 4 + levels;
    s += "set output " + Quoted(dir / "progress.png") + "\nset ylabel 'count'\nplot ";
    const char* names[] = {"parts built", "buildings finished", "locks open", "making spots working"};
    for (int i = 0; i < 4; ++i)
        s += std::string(i ? ", " : "") + csv + " using ($1/60):" + std::to_string(p + i) +
             " with steps lw 2 title '" + names[i] + "'";
    s += "\n";
    // How far into the game: areas, buildings and income upgrades.
    s += "set output " + Quoted(dir / "advance.png") + "\nset ylabel 'count'\nplot ";
    const std::pair<int, const char*> advance[] = {
        {extra + 4, "areas open"}, {extra + 5, "building kinds seen"}, {extra + 3, "income level"}};
    for (size_t i = 0; i < 3; ++i)
        s += std::string(i ? ", " : "") + csv + " using ($1/60):" + std::to_string(advance[i].first) +
             " with steps lw 2 title '" + advance[i].second + "'";
    // A bare "set output" closes the last PNG, so that it is complete on disk.
    s += "\nset output\n";
    return s;
}

// Runs gnuplot on the script; its own output goes to DIR/gnuplot.log. The exit status, -1 when it
// could not start.
int RunGnuplot(const std::string& program, const fs::path& script, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: descriptor 1 is opened on the log first, then copied to 2, so normal
    // output and errors land in the same file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string scriptArg = script.string();
    // argv needs writable char pointers, hence the local copy of the script path. The program is a
    // path from FindGnuplot, and posix_spawn does not search PATH for it.
    char* argv[] = {const_cast<char*>(program.c_str()), scriptArg.data(), nullptr};
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait; only then is it tried again. A child that was itself ended
    // by a signal has no exit status and gives -1 below.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// csvPath is built from the member dir, which must therefore stay declared before it in the class.
// A negative level count becomes 0.
RunReport::RunReport(fs::path folder, int levelCount)
    : dir(std::move(folder)), csvPath(dir / "run.csv"), levels(std::max(levelCount, 0)) {
    // An error in making the folder is not reported here; if the folder is unusable, opening the
    // file fails and that throws.
    std::error_code ec;
    fs::create_directories(dir, ec);
    csv.open(csvPath, std::ios::out | std::ios::trunc);
    if (!csv)
        throw std::runtime_error(csvPath.string() + ": cannot write the report: " + std::strerror(errno));
    const auto columns = Columns(levels);
    for (size_t i = 0; i < columns.size(); ++i)
        csv << (i ? "," : "") << columns[i];
    csv << "\n" << std::flush;
}

// Three fixed names, one per worker level, then twelve more: 2 levels give 17 columns.
std::vector<std::string> RunReport::Columns(int levels) {
    std::vector<std::string> c = {"seconds", "money", "income_per_second"};
    for (int i = 0; i < levels; ++i)
        c.push_back("workers_level_" + std::to_string(i));
    for (const char* name : {"parts_built", "buildings_finished", "locks_open", "making_spots_working",
                             "actions", "worker_price", "income_price", "next_lock_price", "income_level",
                             "areas_open", "building_kinds_seen", "workers_live"})
        c.push_back(name);
    return c;
}

// Missing upgrade or save data leaves 0 in its field. Without a master system the row goes back
// early, with the entity-based counts at 0 and nextLockPrice at -1.
RunReport::Row RunReport::Sample(GameMain& main, int levels, long seconds, long actions) {
    Row row;
    row.seconds = seconds;
    row.actions = actions;
    row.money = main.gameStat.currentMoney;
    row.workersPerLevel.assign(static_cast<size_t>(std::max(levels, 0)), 0);
    const GameStat& stat = main.gameStat;
    row.workerPrice = stat.addHumanData ? stat.addHumanData->currentMoney : 0;
    row.incomePrice = stat.incomeUpData ? stat.incomeUpData->currentMoney : 0;
    row.incomeLevel = stat.saveData ? stat.saveData->incomeLevel : 0;
    row.workersLive = static_cast<int>(stat.characterComponents.size());
    row.areasOpen = AreasOpen(stat);
    if (!main.masterSystem) return row;
    row.incomePerSecond = IncomePerSecond(main);
    for (const CharacterComponent* ch : main.gameStat.characterComponents) {
        const int level = LevelOf(main.gameStat.resourceData, ch);
        // A worker whose level falls outside the columns is left out here but is still in
        // workersLive, so the level columns can add up to less.
        if (level >= 0 && level < levels) ++row.workersPerLevel[static_cast<size_t>(level)];
    }
    Tamsel::EntityManager& entities = *main.masterSystem->entityManager;
    // A site at level L has shown its sequence's templates of levels 0 to L, in turn; a site no
    // part has risen on yet counts only where it is the level's first (its area may be shut).
    std::set<const Tamsel::EntityComponent*> seen;
    bool first = true;
    entities.Foreach<BuildingSpotGroup>([&](BuildingSpotGroup& group) {
        // A group without a build spot is skipped before it can use up the "first" flag.
        if (!group.data2) return;
        const BuildSpotComponent& site = *group.data2;
        const int parts = PartsStanding(site);
        row.partsBuilt += parts;
        row.buildingsFinished += site.level;
        const bool started = first || parts > 0 || site.level > 0;
        first = false;
        if (!started) return;
        const std::int64_t sequence =
            static_cast<std::int64_t>(site.BuildingSequence(stat.resourceData).size());
        // Level 2 of a sequence of 5 adds templates 0, 1 and 2; level 7 stops at the sequence's
        // end and adds all five. The set counts a template shared by several sites once.
        for (std::int64_t level = 0; level <= std::max(site.level, 0) && level < sequence; ++level)
            seen.insert(site.BuildingPrefabAt(static_cast<int>(level), stat.resourceData));
    });
    // A null template would otherwise count as one building kind.
    seen.erase(nullptr);
    row.buildingKindsSeen = static_cast<int>(seen.size());
    entities.Foreach<ObjectLockGroup>([&](ObjectLockGroup& group) {
        const ObjectLockComponent& lock = *group.data1;
        row.locksOpen += lock.IsUnlockedForSave() ? 1 : 0;
        // The negative start value lets the first shut money lock in, after which only a cheaper
        // one replaces it: 500, 200, 300 leaves 200. Locks of other types count as open but never
        // set a price.
        if (lock.lockType == LockType::Money && !lock.IsUnlockedForSave() &&
            (row.nextLockPrice < 0 || lock.requireMoney < row.nextLockPrice))
            row.nextLockPrice = lock.requireMoney;
    });
    entities.Foreach<WorkSpotGroup>([&](WorkSpotGroup& group) {
        // Only work spots whose entity also creates material are making spots. One with two
        // workers at work still adds 1.
        if (!group.entity->GetComponent<MaterialCreatingComponent>()) return;
        const auto& slots = group.data1->characterWorkingSpots;
        const bool working = std::any_of(slots.begin(), slots.end(), [](const CharacterWorkingSpot& s) {
            return s.character && s.character->currentState == CharacterState::Work;
        });
        row.makingSpotsWorking += working ? 1 : 0;
    });
    return row;
}

// Values must come out in the order of Columns. Income is rounded to one decimal, so 12.34 is
// written as 12.3.
std::string RunReport::Format(const Row& row) {
    char income[32];
    std::snprintf(income, sizeof income, "%.1f", row.incomePerSecond);
    std::string s = std::to_string(row.seconds) + "," + std::to_string(row.money) + "," + income;
    for (int n : row.workersPerLevel)
        s += "," + std::to_string(n);
    for (long v : {long(row.partsBuilt), long(row.buildingsFinished), long(row.locksOpen),
                   long(row.makingSpotsWorking), row.actions})
        s += "," + std::to_string(v);
    for (std::int64_t v :
         {row.workerPrice, row.incomePrice, row.nextLockPrice, std::int64_t(row.incomeLevel),
          std::int64_t(row.areasOpen), std::int64_t(row.buildingKindsSeen), std::int64_t(row.workersLive)})
        s += "," + std::to_string(v);
    return s;
}

// Row 0 is written at once and leaves nextRow at 1, so AfterFrame next writes when the clock
// reaches one second.
bool RunReport::Start(GameMain& main, long actions) {
    clock = 0.0;
    nextRow = 0;
    return Write(main, actions);
}

bool RunReport::AfterFrame(float dt, GameMain& main, long actions) {
    clock += dt;
    // The tolerance keeps 60 frames of 1/60 s one second.
    constexpr double tolerance = 1e-6;
    // One long frame can owe several rows: if the clock jumps from 0.5 to 2.5, rows 1 and 2 are
    // both written, with the same present state. The test of failed is needed to end the loop,
    // because Write no longer advances nextRow after a failure.
    while (!failed && clock + tolerance >= static_cast<double>(nextRow))
        Write(main, actions);
    return !failed;
}

// The row carries the whole second it is due for, not the exact clock. The flush makes a write
// error show in the stream right away; failed then stays set, so the error is logged once and
// later calls write nothing.
bool RunReport::Write(GameMain& main, long actions) {
    if (failed) return false;
    csv << Format(Sample(main, levels, nextRow, actions)) << "\n" << std::flush;
    ++nextRow;
    if (!csv) {
        failed = true;
        platform::Log::Error(csvPath.string() + ": cannot write the report: " + std::strerror(errno));
    }
    return !failed;
}

bool RunReport::Finish() {
    // Closed first, so that gnuplot reads a finished file.
    csv.close();
    const std::string gnuplot = FindGnuplot();
    if (gnuplot.empty()) {
        platform::Log::Warning("gnuplot is not installed: " + csvPath.string() + " written, no plots");
        return true;
    }
    const fs::path script = dir / "plots.gp";
    {
        // The inner block closes the script before gnuplot is started on it.
        std::ofstream out(script, std::ios::out | std::ios::trunc);
        // The absolute folder lets the script left in the folder be run again from any working
        // directory.
        out << PlotScript(fs::absolute(dir), levels);
        if (!out) {
            platform::Log::Error(script.string() + ": cannot write the plot script");
            return false;
        }
    }
    const int status = RunGnuplot(gnuplot, script, dir / "gnuplot.log");
    // Covers both gnuplot's own error codes and the -1 for a run that did not start or did not
    // exit normally.
    if (status != 0) {
        platform::Log::Error("gnuplot failed on " + script.string() + " (see " +
                             (dir / "gnuplot.log").string() + ")");
        return false;
    }
    return true;
}

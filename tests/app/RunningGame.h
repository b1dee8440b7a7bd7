#pragma once

#include "support/ProgramRun.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

// The built program running beside the test, for what RunProgram cannot do: act on it while it
// runs (a signal, a second copy). Its stdout and stderr go to `output`. Killed if still running
// when the helper goes.
class RunningGame {
public:
    RunningGame(const std::string& args, std::filesystem::path output);
    ~RunningGame();
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    pid_t Pid() const { return pid; }
    void Signal(int signal) const;
    // Waits for the end: its exit code (-1 when a signal ended it) and all it printed.
    support::ProgramRun Wait();

private:
    pid_t pid = -1;
    std::filesystem::path output;
};

// Waits up to ten seconds for a file to appear; false if it did not.
bool WaitForFile(const std::filesystem::path& path);

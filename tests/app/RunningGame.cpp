/*
 * Runs the built game as a child process that a test can signal or wait for. The pid field carries
 * the state: above zero means a child not yet reaped.
 */
#include "RunningGame.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

RunningGame::RunningGame(const std::string& args, std::filesystem::path outputPath)
    : output(std::move(outputPath)) {
    // The shell's exec replaces the shell with the game, so pid is the game's own and signals
    // reach it directly.
    const std::string command = std::string("exec ") + MERGEWOOD_BINARY + " " + args;
    pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) ::_exit(127);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

RunningGame::~RunningGame() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void RunningGame::Signal(int signal) const {
    if (pid > 0) ::kill(pid, signal);
}

support::ProgramRun RunningGame::Wait() {
    support::ProgramRun run;
    if (pid <= 0) return run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child is reaped and its number may be reused, so later calls and the destructor must
    // leave it alone.
    pid = -1;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = support::ReadWholeFile(output);
    return run;
}

bool WaitForFile(const std::filesystem::path& path) {
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

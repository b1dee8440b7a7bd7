/*
 * Parses the arguments and hands them to RunGame, whose result becomes the exit code; bad
 * arguments exit with 2 and help with 0.
 */
#include "CommandLine.h"
#include "GameApp.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto cl = CommandLine::Parse(args, error);
    if (!cl) {
        std::fprintf(stderr, "mergewood: %s\n%s", error.c_str(), CommandLine::Usage());
        return 2;
    }
    if (cl->help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    return RunGame(*cl);
}

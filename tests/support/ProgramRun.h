#pragma once

#include <filesystem>
#include <string>

namespace support {

// A whole run of the built program (MERGEWOOD_BINARY): its exit code and everything it printed,
// stdout and stderr together.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

// Runs the program with the arguments (as a shell would split them), with `environment` (such
// as "PATH=/nowhere") set for it alone. Waits for the end: as slow as the run.
ProgramRun RunProgram(const std::string& args, const std::string& environment = "");

// The whole file, empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

} // namespace support

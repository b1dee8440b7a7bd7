/*
 * Builds one shell command line, reads its output through a pipe to the end and then collects the
 * exit status.
 */
#include "support/ProgramRun.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace support {

ProgramRun RunProgram(const std::string& args, const std::string& environment) {
#ifdef MERGEWOOD_BINARY
    const std::string program = MERGEWOOD_BINARY;
#else
    const std::string program = "mergewood";
#endif
    // popen connects only stdout, so stderr is folded in. With environment "A=1" and args "--x"
    // the command reads "A=1 <program> --x 2>&1".
    const std::string cmd = (environment.empty() ? "" : environment + " ") + program + " " + args + " 2>&1";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    // The defaults stand here: exit code -1 and no output.
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace support

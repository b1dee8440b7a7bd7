#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the command line asks for.
struct CommandLine {
    bool headless = false;
    std::optional<long> frames;
    std::optional<float> fixedDt;
    std::optional<unsigned> seed;
    std::optional<std::int64_t> clock; // --clock: Unix seconds at the first frame, then game time
    std::string dataDir;
    std::string assetsDir;
    std::string replayFile;
    std::string recordFile;
    std::string screenshotFile;
    std::string dumpStateFile;
    std::string autoplay;     // the automatic player's strategy, empty for none
    std::string reportDir;    // --report DIR
    std::string audioOutFile; // --audio-out FILE.wav: what the mixer plays, headless
    std::optional<long> screenshotFrame;
    int windowWidth = 540;
    int windowHeight = 960;
    float sceneScale = 0.0f; // --scene-scale S; 0: automatic
    bool dumpUi = false;
    bool stats = false;
    bool checkInvariants = false;
    bool mute = false;
    bool help = false;

    // Parses argv; on a bad flag returns the message to print above the usage.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string& error);
    static const char* Usage();
};

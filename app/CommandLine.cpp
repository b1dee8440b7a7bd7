/*
 * Turns the argument list into a CommandLine, or into no value and a message in error. Parse()
 * walks the arguments once from left to right: a switch sets a flag, while an option with a value
 * fetches the next argument, checks it and stores it. Rules that tie options together are tested
 * after the walk, so the order of the arguments doesn't matter to them. The first failure ends
 * parsing, and a repeated option keeps its last value. Paths are only checked for being non-empty,
 * so one that passes may still fail when it is opened.
 */
#include "CommandLine.h"

#include "autoplay/AutoPlayer.h"

#include <charconv>
#include <cmath>

namespace {

// Accepts text only if the whole of it is one number that fits T: "12x" reads as 12 but stops at
// the x, so it is refused, as are empty text, a leading space and a plus sign. out may already
// hold the 12 when the result is false, so callers use it only after true.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

} // namespace

// The pointer is to a string literal, so it stays valid and is not freed. Limits and defaults in
// the text are written by hand: the range of --scene-scale is also tested in Parse() and the
// 540x960 window is also set in the struct, so a change needs both places.
const char* CommandLine::Usage() {
    return "usage: mergewood [--headless] [--frames N] [--fixed-dt S] [--seed N] [--data-dir DIR] [--assets "
           "DIR]\n"
           "                 [--replay FILE] [--record FILE] [--screenshot FILE.png] [--screenshot-frame N]\n"
           "                 [--window WxH] [--scene-scale S] [--dump-ui] [--dump-state FILE] [--stats]\n"
           "                 [--autoplay greedy|casual] [--report DIR] [--check-invariants] [--mute]\n"
           "                 [--audio-out FILE.wav] [--clock UNIX_SECONDS] [--help]\n"
           "\n"
           "  --headless            run without a window (needs --frames); fixed frame time\n"
           "  --frames N            stop after N frames (a windowed game otherwise runs until closed)\n"
           "  --fixed-dt S          seconds per frame (headless default 1/60)\n"
           "  --seed N              seed of the random generator (same seed and input, same run)\n"
           "  --data-dir DIR        folder of the saved game (default $XDG_DATA_HOME/mergewood)\n"
           "  --assets DIR          content folder (default: the shipped assets)\n"
           "  --replay FILE         feed recorded input; --record FILE writes live input\n"
           "  --screenshot FILE.png write a PNG of the frame given by --screenshot-frame (default: last)\n"
           "  --window WxH          window size in pixels (default 540x960)\n"
           "  --scene-scale S       draw the 3D scene at S of the window's resolution (0.25 to 1), the\n"
           "                        buttons and texts at full; by default 1, or 0.5 on a CPU rasteriser\n"
           "                        in a window of more than twice 540x960's pixels\n"
           "  --dump-ui             print every visible button and text, worker and work spot once\n"
           "                        start-up has finished and again at exit\n"
           "  --dump-state FILE     write the scene's state as JSON at exit (to compare runs)\n"
           "  --stats               print start-up time, whole-frame, update and render times at exit\n"
           "  --autoplay greedy     an automatic player plays through the touch input (see README)\n"
           "  --autoplay casual     the same player at a person's pace: a move every 3 to 8 s, and now\n"
           "                        and then a drop a little off its target (seeded by --seed)\n"
           "  --report DIR          write DIR/run.csv, one row per second of game time, and plots of it\n"
           "  --check-invariants    check the world's invariants every simulated second and the\n"
           "                        memory at the end against a sixth of the way in (exit 3 if broken)\n"
           "  --mute                no sound effects (sound is on by default)\n"
           "  --audio-out FILE.wav  with --headless: write what the mixer plays to a WAV file (44100 Hz,\n"
           "                        mono, from the first frame of play, as replays count)\n"
           "  --clock UNIX_SECONDS  the clock the game saves its time by (and pays the time away\n"
           "                        since the last save by) starts there and runs with game time.\n"
           "                        Without it a windowed game reads the real clock, while headless\n"
           "                        runs and replays read none (saved as 0: no pay for time away)\n"
           "\n"
           "Controls: drag a worker with the mouse or a finger; swipe to pan the camera; Escape (or the\n"
           "Android back key) saves and quits, as closing the window does. Without a display (no DISPLAY\n"
           "or WAYLAND_DISPLAY) a window needs xvfb-run or SDL_VIDEODRIVER=offscreen; or use --headless.\n";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the option's value, so the loop doesn't read that value as an option next.
        // a stays bound to the option's own name, which the messages rely on. Whatever follows is
        // taken, even if it starts with dashes: "--seed --mute" tries to read --mute as the seed
        // and fails.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--dump-ui") {
            cl.dumpUi = true;
        } else if (a == "--stats") {
            cl.stats = true;
        } else if (a == "--check-invariants") {
            cl.checkInvariants = true;
        } else if (a == "--mute") {
            cl.mute = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--frames" || a == "--screenshot-frame") {
            const std::string* v = value("a whole number");
            long n = 0;
            if (!v) return std::nullopt;
            // 0 is allowed and differs from leaving the option out, because the optional then
            // holds a value: --headless --frames 0 passes the check after the loop and runs no
            // frames.
            if (!ParseNumber(*v, n) || n < 0) {
                error = a + ": '" + *v + "' is not a whole number >= 0";
                return std::nullopt;
            }
            (a == "--frames" ? cl.frames : cl.screenshotFrame) = n;
        } else if (a == "--fixed-dt") {
            const std::string* v = value("seconds");
            if (!v) return std::nullopt;
            float s = 0;
            if (!ParseNumber(*v, s) || !(s > 0.0f) || !std::isfinite(s) || s > 1.0f) {
                error = "--fixed-dt: '" + *v + "' is not a frame time in (0, 1] seconds";
                return std::nullopt;
            }
            cl.fixedDt = s;
        } else if (a == "--scene-scale") {
            const std::string* v = value("a scale");
            if (!v) return std::nullopt;
            float s = 0;
            // A NaN, which from_chars reads from "nan", compares false with both limits, so the
            // negated range refuses it; s < 0.25f || s > 1.0f would let it through.
            if (!ParseNumber(*v, s) || !(s >= 0.25f && s <= 1.0f)) {
                error = "--scene-scale: '" + *v + "' is not a scale from 0.25 to 1";
                return std::nullopt;
            }
            cl.sceneScale = s;
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            unsigned s = 0;
            // With an unsigned target a minus sign is not read as part of the number, so "-1" is
            // refused instead of wrapping to 4294967295.
            if (!ParseNumber(*v, s)) {
                error = "--seed: '" + *v + "' is not a number from 0 to 4294967295";
                return std::nullopt;
            }
            cl.seed = s;
        } else if (a == "--clock") {
            const std::string* v = value("Unix seconds");
            if (!v) return std::nullopt;
            std::int64_t t = 0;
            // Runs without a clock save 0 as their time, so a given clock has to start at 1 or
            // later to stay distinct from them.
            if (!ParseNumber(*v, t) || t < 1) {
                error = "--clock: '" + *v + "' is not a time in Unix seconds (a whole number >= 1)";
                return std::nullopt;
            }
            cl.clock = t;
        } else if (a == "--data-dir" || a == "--assets" || a == "--replay" || a == "--record" ||
                   a == "--screenshot" || a == "--dump-state" || a == "--audio-out") {
            const std::string* v = value("a path");
            if (!v) return std::nullopt;
            // The path fields use the empty string for an option not given, so an empty argument,
            // as from an unset shell variable in quotes, has to be refused here or it would pass
            // unnoticed as the default.
            if (v->empty()) {
                error = a + " needs a path";
                return std::nullopt;
            }
            if (a == "--data-dir") cl.dataDir = *v;
            if (a == "--assets") cl.assetsDir = *v;
            if (a == "--replay") cl.replayFile = *v;
            if (a == "--record") cl.recordFile = *v;
            if (a == "--screenshot") cl.screenshotFile = *v;
            if (a == "--dump-state") cl.dumpStateFile = *v;
            if (a == "--audio-out") cl.audioOutFile = *v;
        } else if (a == "--autoplay") {
            const std::string* v = value("a strategy (greedy, casual)");
            if (!v) return std::nullopt;
            // AutoPlayer decides which names exist; the two in these messages and in Usage() are
            // copies to extend along with it.
            if (!AutoPlayer::Knows(*v)) {
                error = "--autoplay: '" + *v + "' is not a strategy (greedy, casual)";
                return std::nullopt;
            }
            cl.autoplay = *v;
        } else if (a == "--report") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--report needs a folder";
                return std::nullopt;
            }
            cl.reportDir = *v;
        } else if (a == "--window") {
            const std::string* v = value("WxH");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            int w = 0, h = 0;
            // npos has to be tested first: npos + 1 wraps to 0, so "540" without an x would
            // otherwise give 540 for both halves and pass as a square window. For "540x960" x is 3
            // and the halves are "540" and "960"; "540x960x2" fails because its second half is
            // "960x2".
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) ||
                !ParseNumber(v->substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--window: '" + *v + "' is not a size like 540x960 (64 to 8192 each)";
                return std::nullopt;
            }
            cl.windowWidth = w;
            cl.windowHeight = h;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (cl.headless && !cl.frames) {
        error = "--headless needs --frames N";
        return std::nullopt;
    }
    if (cl.headless && !cl.screenshotFile.empty()) {
        error =
            "--screenshot needs a window: drop --headless (without an X server the offscreen driver draws)";
        return std::nullopt;
    }
    if (!cl.headless && !cl.audioOutFile.empty()) {
        error = "--audio-out needs --headless (a windowed game plays through the sound device)";
        return std::nullopt;
    }
    // The optional keeps frame 0 apart from no frame asked for, so --screenshot-frame 0 without a
    // file is refused too.
    if (cl.screenshotFrame && cl.screenshotFile.empty()) {
        error = "--screenshot-frame needs --screenshot FILE.png";
        return std::nullopt;
    }
    if (!cl.autoplay.empty() && !cl.replayFile.empty()) {
        error = "--autoplay and --replay both feed the input: choose one";
        return std::nullopt;
    }
    // With neither option given the two fields are both empty and so equal; the emptiness tests
    // keep that case from being refused.
    if (!cl.replayFile.empty() && !cl.recordFile.empty() && cl.replayFile == cl.recordFile) {
        error = "--replay and --record name the same file";
        return std::nullopt;
    }
    return cl;
}

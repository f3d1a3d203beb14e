/*
 * Turns the runner's words into a CommandLine. ParseCommandLine reads options left to right until
 * "--", the first word not starting with "--" (apart from -h and -V), or --run-script. The words
 * left over go to GAME and its arguments, or to the script. ParseBundleOptions splits the
 * environment text with SplitOptions, parses it into a fresh CommandLine and carries over only the
 * caller's game and arguments. Each failure is false with a one-line message in `error`.
 */
#include "runner/Runner_CommandLine.h"

#include <charconv>

namespace quarrow {

// Shown on standard error when the runner gets no arguments, and on standard output for --help.
const char* const kUsageText =
    "Usage: quarrow [OPTIONS] [GAME [GAME_ARGS...]]\n"
    "Runs the game stored in GAME (a game file or a project folder).\n"
    "\n"
    "Options:\n"
    "  --headless             no window and no audio; virtual clock\n"
    "  --steps N              end the game after N steps\n"
    "  --seed N               seed the random generator with N\n"
    "  --capture N:FILE       save the frame after step N as a PNG (repeatable)\n"
    "  --input FILE           feed key, mouse, joystick and window events from FILE\n"
    "  --record FILE          write every input event of the run to FILE\n"
    "  --answers FILE         answers for dialogs in headless mode\n"
    "  --audio-out FILE       headless: write the sound mix to FILE (WAV, 44100 Hz, 16-bit\n"
    "                         stereo), each step 1/room_speed s from the first step on\n"
    "  --info                 list the game's settings and resources, then exit\n"
    "  --run-script FILE [ARGS...]  compile FILE as a script and run it\n"
    "  --list-functions       list every built-in function\n"
    "  -h, --help             show this text\n"
    "  -V, --version          show the version\n"
    "\n"
    "A runner that carries a game passes all its arguments to the game; its own options come\n"
    "from the environment variable QUARROW_OPTIONS (for example \"--headless --steps 100\").\n";

namespace {

// Succeeds only when the whole text is one decimal integer that fits int64_t. "12" gives 12. "12a"
// fails because ptr stops before end, and "+5" fails because from_chars takes no plus sign. A
// value out of range sets ec and fails. A leading minus is accepted here, and callers reject
// negatives.
bool ParseInt(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

// Blanks are only space, tab and newline, and there is no quoting. "--capture 5:a b.png" gives
// three words. Leading, trailing and repeated blanks yield no empty words, and all-blank text
// gives an empty vector.
std::vector<std::string> SplitOptions(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

bool ParseBundleOptions(std::string_view text, CommandLine& out, std::string& error) {
    // Parsed into a fresh CommandLine, so every flag `out` held before is replaced, not merged.
    CommandLine parsed;
    if (!ParseCommandLine(SplitOptions(text), parsed, error)) {
        error = "QUARROW_OPTIONS: " + error;
        return false;
    }
    // The bundled runner's game is its own executable, so a GAME word, --run-script, --info and
    // --list-functions are refused; --help and --version still pass.
    if (!parsed.game.empty() || parsed.runScript || parsed.info || parsed.listFunctions) {
        error = "QUARROW_OPTIONS: a runner that carries a game takes only run options";
        return false;
    }
    // Copied from `out` before the move below overwrites it.
    parsed.game = out.game;
    parsed.gameArgs = out.gameArgs;
    out = std::move(parsed);
    return true;
}

// `out` is not cleared first: each option only sets its field, and a repeated --steps keeps the
// last value.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    size_t i = 0;
    // Advances i onto the value, so the loop's ++i moves past it. An option given as the last
    // word, such as a trailing "--steps", fails here.
    auto value = [&](const std::string& option, std::string& v) {
        if (i + 1 >= args.size()) {
            error = "option " + option + " needs a value";
            return false;
        }
        v = args[++i];
        return true;
    };
    auto number = [&](const std::string& option, std::optional<int64_t>& v) {
        std::string text;
        if (!value(option, text)) return false;
        int64_t n;
        // "--steps -3" fails here, and "--seed 007" gives 7.
        if (!ParseInt(text, n) || n < 0) {
            error = "option " + option + " needs a whole number, not '" + text + "'";
            return false;
        }
        v = n;
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--" the next word is GAME even when it starts with dashes.
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "-h") {
            out.help = true;
            continue;
        }
        if (a == "-V") {
            out.version = true;
            continue;
        }
        // Any other word ends the options and becomes GAME, including "-" and single-dash words
        // such as "-x".
        if (a.size() < 2 || a[0] != '-' || a[1] != '-') break;
        if (a == "--headless")
            out.headless = true;
        else if (a == "--info")
            out.info = true;
        else if (a == "--list-functions")
            out.listFunctions = true;
        else if (a == "--help")
            out.help = true;
        else if (a == "--version")
            out.version = true;
        else if (a == "--steps") {
            if (!number(a, out.steps)) return false;
        } else if (a == "--seed") {
            if (!number(a, out.seed)) return false;
        } else if (a == "--input") {
            if (!value(a, out.inputFile)) return false;
        } else if (a == "--record") {
            if (!value(a, out.recordFile)) return false;
        } else if (a == "--answers") {
            if (!value(a, out.answersFile)) return false;
        } else if (a == "--audio-out") {
            if (!value(a, out.audioOut)) return false;
        } else if (a == "--capture") {
            std::string text;
            if (!value(a, text)) return false;
            // Splits at the first colon. "5:out:1.png" gives step 5 and file "out:1.png". "5:" and
            // "x:a.png" are refused. Each --capture adds one entry.
            size_t colon = text.find(':');
            int64_t step;
            if (colon == std::string::npos || colon + 1 == text.size() ||
                !ParseInt(text.substr(0, colon), step) || step < 0) {
                error = "option --capture needs N:FILE, not '" + text + "'";
                return false;
            }
            out.captures.emplace_back(step, text.substr(colon + 1));
        } else if (a == "--run-script") {
            std::string file;
            if (!value(a, file)) return false;
            out.runScript = file;
            // Every word after FILE goes to the script unparsed. Returning here skips the
            // --audio-out and --info checks below.
            out.gameArgs.assign(args.begin() + long(i) + 1, args.end());
            return true;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Here i is at GAME, or at the end when no word is left.
    if (i < args.size()) {
        out.game = args[i];
        out.gameArgs.assign(args.begin() + long(i) + 1, args.end());
    }
    if (!out.audioOut.empty() && !out.headless) {
        error = "--audio-out needs --headless";
        return false;
    }
    if (out.info && out.game.empty()) {
        error = "--info needs a GAME";
        return false;
    }
    return true;
}

} // namespace quarrow

// The runner's own command line: options come before GAME; what follows GAME is the game's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrow {

struct CommandLine {
    bool headless = false;
    bool info = false;
    bool listFunctions = false;
    bool help = false;
    bool version = false;
    std::optional<int64_t> steps;
    std::optional<int64_t> seed;
    std::vector<std::pair<int64_t, std::string>> captures; // step, PNG file
    std::string inputFile;
    std::string recordFile;
    std::string answersFile;
    std::string audioOut;
    std::optional<std::string> runScript; // --run-script FILE
    std::string game;
    std::vector<std::string> gameArgs; // after GAME, or the script's ARGS
};

// Parses argv[1..]. False with `error` set on a usage error.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
// A bundled runner's own options, from QUARROW_OPTIONS: words split at blanks (no quoting, no
// shell), options only; `out` keeps its game and the game's arguments.
bool ParseBundleOptions(std::string_view text, CommandLine& out, std::string& error);

extern const char* const kUsageText;

} // namespace quarrow

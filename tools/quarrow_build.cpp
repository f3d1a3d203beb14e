// quarrow-build: makes a game file from a project folder, or with --bundle a runner that
// carries the game.
#include "data/Game_Writer.h"
#include "platform/Platform_File.h"
#include "project/Project_Build.h"
#include "project/Project_Check.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace quarrow;

namespace {

const char* const kUsage =
    "Usage: quarrow-build PROJECT -o GAME [--bundle [--runner PATH]]\n"
    "Makes a game file from the project folder PROJECT (its manifest is project.yaml).\n"
    "\n"
    "  -o, --output GAME  the file to write\n"
    "  --bundle           write a copy of the runner with the game appended: one executable\n"
    "  --runner PATH      the runner to copy (default: quarrow next to quarrow-build, or in\n"
    "                     the folder above it)\n"
    "  --help             show this text\n"
    "  --version          show the version\n";

// Usage mistakes exit with 2, while failures in the build itself exit with 1 through Failure.
int UsageError(const std::string& message) {
    std::cerr << "quarrow-build: " << message << "\nTry 'quarrow-build --help'.\n";
    return 2;
}

int Failure(const std::string& message) {
    std::cerr << "quarrow-build: " << message << "\n";
    return 1;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reads the whole file, whatever its size. Only a hard read error, signalled by bad(), counts
    // as a failure.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed over it, so a failed run never leaves half a game.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable,
               std::string& error) {
    std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing first flushes the stream, so a failed flush shows up in the check below and the
        // partial file is removed.
        out.close();
        if (!out) {
            error = "cannot write " + temp;
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // Only the bundled runner gets the execute bits added. Existing permission bits are kept.
    if (executable) {
        fs::permissions(temp,
                        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, ec);
    }
    // If the rename fails, the target is left as it was and the temporary file is deleted.
    fs::rename(temp, path, ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string project, output, runner;
    bool bundle = false, runnerGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as this option's value and advances i past it. It returns false
        // when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "quarrow-build " QUARROW_VERSION "\n";
            return 0;
        } else if (arg == "-o" || arg == "--output") {
            if (!value(output)) return UsageError(arg + " needs a file name");
        } else if (arg == "--bundle") {
            bundle = true;
        } else if (arg == "--runner") {
            if (!value(runner)) return UsageError("--runner needs a path");
            runnerGiven = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else if (project.empty()) {
            project = arg;
        } else {
            return UsageError("more than one project given");
        }
    }
    if (project.empty()) return UsageError("no project folder given");
    if (output.empty()) return UsageError("no output file given (-o GAME)");
    if (runnerGiven && !bundle) return UsageError("--runner is used only with --bundle");

    std::vector<uint8_t> prefix;
    // Without --bundle, the prefix stays empty and the output holds only the game.
    if (bundle) {
        if (!runnerGiven) {
            std::string self = platform::SelfExecutablePath();
            if (self.empty()) return Failure("cannot find the runner; give it with --runner");
            // Installed, both sit in one folder; in a build tree the tool is one level down.
            fs::path here = fs::path(self).parent_path();
            std::error_code ec;
            runner = (here / "quarrow").string();
            // The runner next to the tool is preferred. If neither place has a regular file,
            // runner keeps the path next to the tool, and the failed read reports that path.
            if (!fs::is_regular_file(runner, ec) &&
                fs::is_regular_file(here.parent_path() / "quarrow", ec))
                runner = (here.parent_path() / "quarrow").string();
        }
        if (!ReadFile(runner, prefix)) return Failure("cannot read the runner " + runner);
    }

    CGameData game;
    std::string error;
    std::vector<RCodeSite> sites;
    // BuildProject fills sites, which CheckProjectCode uses to place its complaints.
    if (!BuildProject(project, game, error, &sites)) {
        std::cerr << error << "\n";
        return 1;
    }
    const std::vector<std::string> complaints = CheckProjectCode(game, sites);
    for (const std::string& c : complaints) std::cerr << c << "\n";
    // Every complaint is printed before the tool stops, so one run shows them all and writes no
    // file.
    if (!complaints.empty()) return 1;
    std::vector<uint8_t> bytes;
    if (!WriteGameFile(game, prefix, bytes, error)) return Failure(error);
    // The bundle flag also marks the output as executable.
    if (!WriteFile(output, bytes, bundle, error)) return Failure(error);
    return 0;
}

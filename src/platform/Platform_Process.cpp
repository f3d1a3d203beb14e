/*
 * Starts child programs with posix_spawn, can wait for them to end, and splits Windows-style
 * parameter text into argument lists. Spawn builds argv and keeps the game's descriptors out of
 * the child. StartProgram and OpenWithDesktop go through Spawn, and ReapEnded collects the
 * children that have ended.
 */
#include "platform/Platform_Process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace quarrow::platform {

std::vector<std::string> SplitParameters(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::string param;
        bool quoted = false;
        // A quote toggles grouping wherever it falls, so `a "b c" d""e` gives a, b c and de; a
        // lone `""` gives an empty parameter, and a quote left open runs to the end of the text.
        while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (text[i] == '"')
                quoted = !quoted;
            else
                param += text[i];
            ++i;
        }
        out.push_back(std::move(param));
    }
    return out;
}

namespace {

pid_t Spawn(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> all;
    all.push_back(program);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which stay alive until the spawn call returns.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The game's files, window and sockets stay the game's.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    // A name without "/" is looked up in PATH, and any other name is used as given.
    const bool bare = program.find('/') == std::string::npos;
    const int rc =
        bare ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
             : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, bool wait,
                   const std::function<void()>& tick) {
    const pid_t pid = Spawn(program, args);
    if (pid < 0 || !wait) return pid;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // waitpid answers 0 while the child is still running; any error other than EINTR, such as
        // no such child, also ends the wait.
        if (r == pid || (r < 0 && errno != EINTR)) break;
        if (tick) tick();
        const timespec pause{0, 50 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return pid;
}

pid_t OpenWithDesktop(const std::string& target) {
    return Spawn("xdg-open", {target});
}

bool IsProgramFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::vector<pid_t> ReapEnded(const std::vector<pid_t>& started) {
    std::vector<pid_t> running;
    for (pid_t pid : started) {
        int status = 0;
        // Processes that have ended and pids that waitpid rejects are both left out.
        if (::waitpid(pid, &status, WNOHANG) == 0) running.push_back(pid);
    }
    return running;
}

} // namespace quarrow::platform

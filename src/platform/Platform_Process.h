// Starting other programs: always with an argument vector, never through a shell command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quarrow::platform {

// A parameter text split as a Windows program splits its command line: blanks and tabs
// separate, double quotes group blanks into one parameter and are removed.
std::vector<std::string> SplitParameters(std::string_view text);

// Starts `program` (a host path, or a bare name looked up in PATH) with `args` in the current
// folder, with no descriptor of ours but the standard three. Answers the process id, or -1 when
// it cannot start. With `wait`, returns only when it has ended, calling `tick` every 50 ms
// meanwhile (the process is then reaped, so the answer is only whether it started).
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, bool wait,
                   const std::function<void()>& tick = nullptr);

// Opens a document, folder or web address with the desktop's handler (xdg-open); -1 when the
// handler cannot be started.
pid_t OpenWithDesktop(const std::string& target);

// Whether the host path names a file this user may run.
bool IsProgramFile(const std::string& path);

// Reaps started programs that have ended, without waiting; answers those still running.
std::vector<pid_t> ReapEnded(const std::vector<pid_t>& started);

} // namespace quarrow::platform

// What the runner does without a game: run one script file, list the built-in functions.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quarrow {

// Compiles the file as a script named after it and runs it once for a temporary instance,
// `argument0`.. set from `args` as strings. The random generator starts from `seed` when given,
// else from the clock, as a game does. Debug messages go to standard output, errors to
// standard error. Answers the exit status: 0 when the script ran to its end, 1 when the file
// cannot be read or does not compile, 2 for more than 16 arguments or an argument without a
// Windows-1252 form, 3 when it stopped on a run-time error or raised a fatal one.
int Runner_RunScript(const std::string& file, const std::vector<std::string>& args,
                     std::optional<int64_t> seed = std::nullopt);

// One line per registered function, in registry order: name, argument count ("any" for any
// number) and whether it is implemented.
void Runner_ListFunctions(std::ostream& out);

} // namespace quarrow

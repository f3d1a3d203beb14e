// The script table seen by the world's tests, apart from the game data (whose script record
// shares the table's class name).
#pragma once

#include <string>

namespace quarrow::test {

// Appends a compiled script to the script table; answers its index.
int AddTestScript(const std::string& name, const std::string& text);
void ClearTestScripts();

} // namespace quarrow::test

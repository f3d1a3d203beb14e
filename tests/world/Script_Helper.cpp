/*
 * Appends test scripts to the shared script table, checking each compiles, and empties the table
 * again.
 */
#include "Script_Helper.h"

#include "script/Script_Main.h"

#include <gtest/gtest.h>

namespace quarrow::test {

int AddTestScript(const std::string& name, const std::string& text) {
    const int index = AddScript(std::make_unique<CScript>(name, text));
    // A failed compile only fails the test; the script stays and its index is returned.
    EXPECT_TRUE(Script(index)->Code().Compile()) << name;
    return index;
}

void ClearTestScripts() {
    ClearScripts();
}

} // namespace quarrow::test

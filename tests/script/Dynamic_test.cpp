// Code run from strings and files, with its arguments, results and errors, and variables
// reached by name: globals and self's, arrays of one and two dimensions, built-in variables,
// missing variables and bad indices.
#include "Program_Fixture.h"

#include "../fixtures/Scratch_Folder.h"

#include <fstream>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Uses ProgramTest unchanged. Each case gives a program, its expected result and, where there is
// one, the expected message.
class Dynamic : public ProgramTest {};

// The executed string gets its own arguments: assigning argument0 inside it leaves the caller's at
// 10, and an argument not passed reads 0. Code without a return yields 0, while plain variables it
// assigns stay on the calling instance. In the nested case 4 becomes 5 inside, and 5 * 2 gives 10.
// A non-string argument, or none at all, yields 0.
TEST_F(Dynamic, ExecuteStringResultsAndArguments) {
    Check({
        {"return execute_string(\"return argument0 + 1\", 5)", "6"},
        {"argument0 = 10; r = execute_string(\"argument0 = 99; return argument0\", 1); "
         "return string(r) + \" \" + string(argument0)",
         "\"99 10\""},
        {"return execute_string(\"return argument1\", \"a\", \"b\")", "\"b\""},
        {"return execute_string(\"return argument2\", 1, 2)", "0"},
        {"return execute_string(\"a = 3\")", "0"},
        {"execute_string(\"a = 3\"); return a", "3"},
        {"return execute_string('return execute_string(\"return argument0 * 2\", "
         "argument0 + 1)', 4)",
         "10"},
        {"return execute_string(5)", "0"},
        {"return execute_string()", "0"},
    });
}

// A compile error stops only the string: it returns 0 and its header names the string as the
// source. An unknown variable at run time is reported without that header, and the calling program
// still returns 7.
TEST_F(Dynamic, ExecuteStringErrors) {
    Check({
        {"r = execute_string(\"a = (\"); return r", "0",
         "COMPILATION ERROR in string to be executed|Error in code at line 1:|   a = (|      "
         "^|at position 5: Unexpected symbol in expression."},
        {"r = execute_string(\"return nothing_here\"); return 7", "7",
         "Error in code at line 1:|   return nothing_here|         ^|at position 8: Unknown "
         "variable nothing_here"},
    });
}

TEST_F(Dynamic, ExecuteFileJoinsItsLines) {
    ScratchFolder folder;
    struct File {
        const char* name;
        const char* text;
    };
    const File files[] = {
        {"lf.txt", "a = 1\nreturn a + argument0\n"},
        {"crlf.txt", "a = 2\r\nreturn a + argument0"},
        {"cr.txt", "a = 3\rreturn a + argument0\r"},
        {"string.txt", "return \"x\n\r\ny\""},
        {"broken.txt", "\n\nb = )"},
    };
    // Written in binary mode so the line endings reach the file exactly as given.
    for (const File& f : files) std::ofstream(folder.Path() / f.name, std::ios::binary) << f.text;
    // The absolute path finds the files without changing the current folder, and `args` is
    // appended after the quoted path.
    auto call = [&](const char* name, const char* args) {
        return "return execute_file(\"" + (folder.Path() / name).string() + "\"" + args + ")";
    };
    // Kept in named strings so the c_str pointers given to Check stay valid for the whole call.
    const std::string lf = call("lf.txt", ", 10"), crlf = call("crlf.txt", ", 10"),
                      cr = call("cr.txt", ", 10"), str = call("string.txt", ""),
                      broken = call("broken.txt", ""), missing = call("missing.txt", "");
    Check({
        {lf.c_str(), "11"},
        {crlf.c_str(), "12"},
        {cr.c_str(), "13"},
        {str.c_str(), "\"x\r\ry\""},
        {broken.c_str(), "0",
         "COMPILATION ERROR in file to be executed|Error in code at line 3:|   b = )|      "
         "^|at position 7: Unexpected symbol in expression."},
        {missing.c_str(), "0", "Trying to execute non-existing file."},
    });
}

// A missing global reads 0 and does not exist, while a global set to 0 does exist. In the array
// case only index 3 is set, and the plain name reads index 0, which is unset: 7 * 10 + 0 = 70.
// Index 31999 is the highest allowed, and 2.5 lands on index 2.
TEST_F(Dynamic, GlobalVariablesByName) {
    Check({
        {"variable_global_set(\"g\", 5); return global.g", "5"},
        {"global.h = \"s\"; return variable_global_get(\"h\")", "\"s\""},
        {"return variable_global_get(\"missing\")", "0"},
        {"return variable_global_exists(\"missing\")", "0"},
        {"global.e = 0; return variable_global_exists(\"e\")", "1"},
        {"variable_global_array_set(\"arr\", 3, 7); return global.arr[3] * 10 + global.arr", "70"},
        {"global.arr[4] = 2; return variable_global_array_get(\"arr\", 4)", "2"},
        {"variable_global_array2_set(\"m\", 2, 5, 9); return global.m[2, 5]", "9"},
        {"global.m[1, 31999] = 4; return variable_global_array2_get(\"m\", 1, 31999)", "4"},
        {"variable_global_array_set(\"r\", 2.5, 1); return global.r[2]", "1"},
        {"return variable_global_array_get(\"arr\", 6)", "0"},
        // A built-in variable's name is a plain global in the global scope.
        {"variable_global_set(\"score\", 1); return global.score", "1"},
    });
}

// Each refusal is reported and leaves the variable uncreated, so the exists checks read 0. An
// index of -0.6 counts as negative, while -0.5 is accepted.
TEST_F(Dynamic, BadIndicesChangeNothing) {
    Check({
        {"variable_global_array_set(\"a\", -1, 3); return variable_global_exists(\"a\")", "0",
         "Negative array index"},
        {"variable_global_array_set(\"a\", 32000, 3); return variable_global_exists(\"a\")", "0",
         "Array index >= 32000"},
        {"global.a[1] = 8; return variable_global_array_get(\"a\", 32000)", "0",
         "Array index >= 32000"},
        {"variable_local_array2_set(\"b\", 1, -0.6, 3); return variable_local_exists(\"b\")", "0",
         "Negative array index"},
        {"b[0, 4] = 2; return variable_local_array2_get(\"b\", 32000, 4)", "0",
         "Array index >= 32000"},
        {"variable_local_array_set(\"b\", -0.5, 3); return b", "3"}, // rounds to 0
    });
}

// These names reach self's variables as well as the built-in ones: argument0 exists, error_last
// may be set, and argument_relative keeps 0. In the last case index 2 of argument takes 9 and
// argument0 is 1, giving 10.
TEST_F(Dynamic, SelfsVariablesByName) {
    Check({
        {"variable_local_set(\"b\", 4); return b", "4"},
        {"b = 2; return variable_local_get(\"b\")", "2"},
        {"return variable_local_exists(\"b\")", "0"},
        {"b = 0; return variable_local_exists(\"b\")", "1"},
        {"return variable_local_get(\"b\")", "0"},
        {"variable_local_array_set(\"c\", 5, \"x\"); return c[5]", "\"x\""},
        {"c[1, 2] = 3; return variable_local_array2_get(\"c\", 1, 2)", "3"},
        {"c[3] = 6; return variable_local_array_get(\"c\", 3)", "6"},
        // `var` locals belong to the running code, not to self.
        {"var v; v = 3; return variable_local_exists(\"v\") * 10 + variable_local_get(\"v\")", "0"},
        {"return variable_local_exists(\"argument0\")", "1"},
        {"variable_local_set(\"error_last\", \"boom\"); return error_last", "\"boom\""},
        // Read-only: left as it is, without a message.
        {"variable_local_set(\"argument_relative\", 1); return argument_relative", "0"},
        {"return execute_string('variable_local_array_set(\"argument\", 2, 9); return "
         "argument2 + variable_local_get(\"argument0\")', 1)",
         "10"},
    });
}

// The setting makes any global name exist but leaves local existence unchanged.
TEST_F(Dynamic, UninitializedAsZeroMakesEveryGlobalExist) {
    SetTreatUninitializedAsZero(true);
    Check({
        {"return variable_global_exists(\"nothing\")", "1"},
        {"return variable_local_exists(\"nothing\")", "0"},
    });
}

} // namespace

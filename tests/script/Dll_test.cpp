// Native functions called from code: a library of the tests' own defined and called with reals
// and strings both ways, found under a ".dll" name as its ".so", freed, and every refusal with
// its message.
#include "Program_Fixture.h"

#include "../fixtures/Scratch_Folder.h"

#include "script/Support_DLL.h"

#include <cerrno>
#include <filesystem>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace quarrow;
using namespace quarrow::test;

namespace fs = std::filesystem;

namespace {

// Path of the tests' own native library, fixed at build time by QUARROW_TEST_NATIVE; programs
// below write LIB where this path goes.
const std::string kLibrary = QUARROW_TEST_NATIVE;

// `text` with every "LIB" replaced by the library's path in quotes.
std::string WithLibrary(std::string text, const std::string& library = kLibrary) {
    // Each search starts again from the front, and 3 is the length of "LIB"; for example
    // `external_free(LIB)` with library /t/n.so becomes `external_free("/t/n.so")`.
    for (size_t at; (at = text.find("LIB")) != std::string::npos;)
        text.replace(at, 3, "\"" + library + "\"");
    return text;
}

// Adds CheckWith, so a case can name the library as LIB instead of carrying its path.
class Dll : public ProgramTest {
  protected:
    // `program` lives only for one turn of the loop, so each case goes to Check on its own while
    // the pointer from c_str is still valid.
    void CheckWith(std::initializer_list<RProgramCase> cases,
                   const std::string& library = kLibrary) {
        for (const RProgramCase& c : cases) {
            const std::string program = WithLibrary(c.program, library);
            Check({{program.c_str(), c.result, c.error}});
        }
    }
};

// In the length case, a real passed for a string parameter counts as length 0, so 4 * 10 + 0 gives
// 40. Argument types written as a literal 0 are accepted in the 11-argument definition. A string
// function that returns no text yields the empty string.
TEST_F(Dll, RealsAndStringsBothWays) {
    // The stdcall convention gives the same sum as cdecl here: -1 + 0.5 = -0.5.
    CheckWith({
        {"f = external_define(LIB, \"quarrow_test_add\", dll_cdecl, ty_real, 2, ty_real, ty_real);"
         "return external_call(f, 1.5, 2.25)",
         "3.75"},
        {"f = external_define2(LIB, \"quarrow_test_add\", dll_stdcall, ty_real, 2, ty_real, "
         "ty_real); return external_call2(f, -1, 0.5)",
         "-0.5"},
        {"f = external_define0(LIB, \"quarrow_test_pi\", dll_cdecl, ty_real, 0);"
         "return external_call0(f)",
         "3.25"},
        {"f = external_define1(LIB, \"quarrow_test_greet\", dll_cdecl, ty_string, 1, ty_string);"
         "return external_call1(f, \"Ann\")",
         "\"Hello, Ann!\""},
        {"f = external_define1(LIB, \"quarrow_test_length\", dll_cdecl, ty_real, 1, ty_string);"
         "return external_call(f, \"four\") * 10 + external_call(f, 12)",
         "40"},
        {"f = external_define4(LIB, \"quarrow_test_mix\", dll_cdecl, ty_string, 4, ty_string, "
         "ty_real, ty_string, ty_real); return external_call4(f, \"a\", 2.5, \"b\", -3)",
         "\"a|2.5|b|-3\""},
        {"f = external_define(LIB, \"quarrow_test_weighted\", dll_cdecl, ty_real, 11, 0, 0, 0, 0, "
         "0, 0, 0, 0, 0, 0, 0); return external_call(f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100)",
         "1155"},
        {"f = external_define0(LIB, \"quarrow_test_nothing\", dll_cdecl, ty_string, 0);"
         "return external_call(f)",
         "\"\""},
        // Ids count up in the order functions are defined.
        {"f = external_define0(LIB, \"quarrow_test_pi\", dll_cdecl, ty_real, 0);"
         "g = external_define0(LIB, \"quarrow_test_pi\", dll_cdecl, ty_real, 0); return g - f",
         "1"},
    });
}

// Names are resolved against the current folder. A ".dll" name loads the ".so" with the same stem,
// and letter case is ignored. A backslash separates folders, as "sub\\other.dll" finding
// sub/Other.dll shows.
TEST_F(Dll, DllNamesAreFoundAsSharedObjectsInTheGamesFolder) {
    ScratchFolder folder;
    fs::create_directory(folder.Path() / "sub");
    fs::copy_file(kLibrary, folder.Path() / "native.so");
    fs::copy_file(kLibrary, folder.Path() / "sub" / "Other.dll");
    // Saved so it can be restored, because every name in the cases is relative.
    const fs::path before = fs::current_path();
    // This changes the process-wide current folder, which stays changed until it is restored
    // below.
    fs::current_path(folder.Path());
    Check({
        {"f = external_define0(\"native.dll\", \"quarrow_test_pi\", dll_cdecl, ty_real, 0);"
         "return external_call(f)",
         "3.25"},
        {"f = external_define0(\"NATIVE.so\", \"quarrow_test_pi\", dll_cdecl, ty_real, 0);"
         "return external_call(f)",
         "3.25"},
        {"f = external_define0(\"sub\\other.dll\", \"quarrow_test_pi\", dll_cdecl, ty_real, 0);"
         "return external_call(f)",
         "3.25"},
        {"return external_define0(\"absent.dll\", \"quarrow_test_pi\", dll_cdecl, ty_real, 0)",
         "-1", "Error defining an external function."},
    });
    // Restored before `folder` is destroyed at the closing brace, so the process never stays in a
    // removed folder and later tests resolve paths as before.
    fs::current_path(before);
}

// The library is defined through its whole path ending in ".dll" and freed through the same path
// in upper case, so freeing must match the name without regard to case.
TEST_F(Dll, FreeingEndsEveryFunctionOfTheLibrary) {
    ScratchFolder folder;
    fs::copy_file(kLibrary, folder.Path() / "Native.so");
    const std::string library = (folder.Path() / "Native.dll").string();
    std::string upper = library;
    // Goes through unsigned char because std::toupper takes only values of unsigned char or EOF.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string freeing = "external_free(\"" + upper + "\"); ";
    // The strings built with `+` and their c_str pointers live until this whole CheckWith call
    // ends. In the first case the free ends both functions, so 0 + 0 = 0. In the second case only
    // f is ended: 0 * 10 + 3.25 = 3.25.
    CheckWith(
        {
            {("f = external_define0(LIB, \"quarrow_test_pi\", dll_cdecl, ty_real, 0);"
              "g = external_define2(LIB, \"quarrow_test_add\", dll_cdecl, ty_real, 2, 0, 0);" +
              freeing + "return external_call(f) + external_call(g, 1, 2)")
                 .c_str(),
             "0"},
            // Defined again after the free, the library is loaded again.
            {("f = external_define0(LIB, \"quarrow_test_pi\", dll_cdecl, ty_real, 0);" + freeing +
              "g = external_define0(LIB, \"quarrow_test_pi\", dll_cdecl, ty_real, 0);"
              "return external_call(f) * 10 + external_call(g)")
                 .c_str(),
             "3.25"},
        },
        library);
}

// A count that disagrees with the listed types, or a numbered variant whose number differs from
// the count, is refused with one shared message. Every failed definition returns -1.
TEST_F(Dll, RefusalsWithTheirMessages) {
    // The string rule looks at the declared kinds: five arguments with one ty_string are refused
    // even though the entry exists.
    CheckWith({
        {"return external_define(LIB, \"quarrow_test_add\", dll_cdecl, ty_real, 2, ty_real)", "-1",
         "Wrong number of arguments to external_define()"},
        {"return external_define(LIB, \"quarrow_test_add\")", "-1",
         "Wrong number of arguments to external_define()"},
        {"return external_define1(LIB, \"quarrow_test_add\", dll_cdecl, ty_real, 2, ty_real)", "-1",
         "Wrong number of arguments to external_define()"},
        {"return external_define(LIB, \"quarrow_test_weighted\", dll_cdecl, ty_real, 5, 0, 0, 0, "
         "0, ty_string)",
         "-1", "DLL functions with more than 4 arguments cannot have string arguments"},
        {"return external_define0(LIB, \"no_such_entry\", dll_cdecl, ty_real, 0)", "-1",
         "Error defining an external function."},
        {"return external_define0(\"/no/such/library.dll\", \"x\", dll_cdecl, ty_real, 0)", "-1",
         "Error defining an external function."},
        // Calls that do not fit return 0 and call nothing, silently.
        {"f = external_define2(LIB, \"quarrow_test_add\", dll_cdecl, ty_real, 2, 0, 0);"
         "return external_call(f, 1) + external_call(f, 1, 2, 3) + external_call(f + 1, 1, 2)",
         "0"},
        {"return external_call(-1) + external_call()", "0"},
    });
}

// Secure mode is set on the state before any program runs. Refused definitions return 0 here, not
// the -1 of other refusals, and a refused free does not stop the program.
TEST_F(Dll, SecureModeRefusesEveryFunction) {
    state.externals.secure = true;
    CheckWith({
        {"return external_define0(LIB, \"quarrow_test_pi\", dll_cdecl, ty_real, 0)", "0",
         "In secure mode you cannot use DLLs"},
        {"return external_call0(0)", "0", "In secure mode you cannot use DLLs"},
        {"external_free(LIB); return 1", "1", "In secure mode you cannot use DLLs"},
    });
    // No function was recorded, so the refusal comes before anything is stored.
    EXPECT_TRUE(state.externals.functions.empty());
}

// The priority is the calling thread's niceness (Linux keeps one per thread), so a thread of
// its own takes the changes and the test's other threads keep theirs.
TEST_F(Dll, ProgramPriorityIsTheThreadsNiceness) {
    // getpriority can return -1 as a real niceness, so errno is cleared first, which is the usual
    // way to tell that value from a failure.
    auto nice = [] {
        errno = 0;
        return getpriority(PRIO_PROCESS, 0);
    };
    std::vector<int> seen;
    int start = 0;
    // Joined before any check, so `start` and `seen` are written only by this thread and read only
    // after it ends.
    std::thread([&] {
        start = nice();
        // Going by the checks below, -1, -2 and -3 raise the niceness by 5, 10 and 19, capped at
        // 19. Then 0 asks for normal, 7 stands for any other value, and 3 asks for less than
        // normal.
        for (const char* p : {"-1", "-2", "-3", "0", "7", "3"}) {
            Run(std::string("set_program_priority(") + p + ")");
            seen.push_back(nice());
        }
    }).join();
    // Start 0 gives 19, and start -5 gives 14.
    const int top = std::min(start + 19, 19);
    ASSERT_EQ(seen.size(), 6u);
    // With start 0, the first three steps read 5, 10 and 19.
    EXPECT_EQ(seen[0], std::min(start + 5, 19));
    EXPECT_EQ(seen[1], std::min(start + 10, 19));
    EXPECT_EQ(seen[2], top);
    // Back to normal only where the system grants it; otherwise as low as it may go.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NICE, &limit), 0);
    // RLIMIT_NICE lets a process lower its niceness to 20 minus the limit. A limit of 20, for
    // example, allows 0, so a start of 0 may be restored.
    const bool mayLower =
        geteuid() == 0 || limit.rlim_cur == RLIM_INFINITY || 20 - int(limit.rlim_cur) <= start;
    EXPECT_EQ(seen[3], mayLower ? start : top);
    EXPECT_EQ(seen[4], seen[3]); // any other value is normal
    if (geteuid() == 0) {
        // For start 0 this is max(-20, -20) = -20.
        EXPECT_EQ(seen[5], std::max(start - 20, -20));
    } else {
        // Without privilege the request may be refused, so the test only checks that the niceness
        // did not rise.
        EXPECT_LE(seen[5], seen[4]);
    }
    // None of the priority changes reports an error, even those the system refuses.
    EXPECT_EQ(Reported(), "");
}

} // namespace

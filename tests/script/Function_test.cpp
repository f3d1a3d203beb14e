// The table of built-in functions, the registry filled from it, and the math and string
// functions run as programs with their exact results and messages.
#include "Script_TestHost.h"

#include "script/Code_Function.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"
#include "script/Function_Table.h"
#include "script/Variable_BuiltIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

using namespace quarrow;

namespace {

// Does nothing; the registry tests look only at the names it is offered under.
void Nothing(CInstance*, CInstance*, int, RValue&, RValue*) {}

// The table must be strictly ascending by name, so it holds no duplicate, and argc must lie in
// -1..16, with -1 for functions taking any count. The 13 family counts add up to 1252, the table's
// size, so every entry belongs to one of them.
TEST(FunctionTable, FamiliesAndArgumentCounts) {
    std::span<const RFunctionInfo> table = BuiltInFunctionTable();
    ASSERT_EQ(table.size(), 1252u);
    std::map<std::string, int> families;
    std::set<std::string> anyCount, sixteen;
    for (size_t i = 0; i < table.size(); ++i) {
        const RFunctionInfo& f = table[i];
        if (i > 0) {
            // string_view compares raw characters, so the order is by byte value, with uppercase
            // before lowercase.
            EXPECT_LT(std::string_view(table[i - 1].name), f.name) << "order at " << f.name;
        }
        EXPECT_GE(f.argc, -1) << f.name;
        EXPECT_LE(f.argc, 16) << f.name;
        ++families[f.family];
        if (f.argc == -1) anyCount.insert(f.name);
        if (f.argc == 16) sixteen.insert(f.name);
    }
    std::map<std::string, int> expected = {
        {"Function_Action", 135},
        {"Function_Math", 63},
        {"Function_Graphics", 206},
        {"Function_Game", 85},
        {"Function_File", 79},
        {"Function_Interaction", 96},
        {"Function_DPlay", 29},
        {"Function_Misc", 92},
        {"Function_Resource", 159},
        {"Function_Particles", 82},
        {"Function_Data_Structures", 110},
        {"Function_Sound", 42},
        {"Function_3D", 74},
    };
    EXPECT_EQ(families, expected);
    std::set<std::string> twelve = {"min",           "max",
                                    "mean",          "median",
                                    "choose",        "disk_free",
                                    "disk_size",     "external_define",
                                    "external_call", "execute_string",
                                    "execute_file",  "script_execute"};
    EXPECT_EQ(anyCount, twelve);
    EXPECT_EQ(sixteen, (std::set<std::string>{"draw_sprite_general", "room_set_view"}));
}

TEST(FunctionTable, CountsOfNamesReadFromWording) {
    // Names whose count the tables give only in words: variants, shared lists, "the same".
    std::map<std::string, int> argc;
    for (const RFunctionInfo& f : BuiltInFunctionTable()) argc[f.name] = f.argc;
    std::vector<std::pair<const char*, int>> cases = {
        {"part_changer_destroy_all", 1},
        {"part_attractor_exists", 2},
        {"external_define0", 5},
        {"external_call8", 9},
        {"draw_background_general", 15},
        {"draw_surface_tiled", 3},
        {"draw_surface_ext", 8},
        {"draw_rectangle_color", 9},
        {"draw_line_width_color", 7},
        {"room_tile_add_ext", 12},
        {"d3d_model_cone", 11},
        {"tile_get_alpha", 1},
        {"window_mouse_get_x", 0},
        {"sprite_get_bbox_top", 1},
        {"mouse_check_button_released", 1},
        {"joystick_vpos", 1},
        {"collision_rectangle", 7},
        {"date_valid_datetime", 6},
        {"ds_grid_multiply_region", 6},
        {"part_type_create", 0},
        {"d3d_transform_add_rotation_axis", 4},
    };
    // at() throws for a name missing from the table, which the test reports as a failure.
    for (auto [name, n] : cases) EXPECT_EQ(argc.at(name), n) << name;
}

// Each case adds one unit to the language's own units and expects construction to throw
// std::invalid_argument with the exact message. Offering abs from Function_Math collides with the
// language's own abs, and this is reported before the unknown name that follows it. A name given
// twice in one unit and a name from another family are refused too.
TEST(FunctionTable, OfferedHandlersMustNameFreeFunctions) {
    const RFunctionImpl unknown[] = {{"abs", Nothing}, {"no_such_function", Nothing}};
    const RFunctionImpl missing[] = {{"no_such_function", Nothing}};
    const RFunctionImpl twice[] = {{"d3d_start", Nothing}, {"d3d_start", Nothing}};
    const RFunctionImpl elsewhere[] = {{"d3d_end", Nothing}, {"sound_play", Nothing}};
    const std::pair<RFunctionUnit, std::string> cases[] = {
        {{"Function_Math", unknown}, "abs is implemented twice."},
        {{"Function_Misc", missing}, "no_such_function is not a built-in function."},
        {{"Function_3D", twice}, "d3d_start is implemented twice."},
        {{"Function_3D", elsewhere}, "sound_play belongs to Function_Sound, not Function_3D."},
    };
    for (const auto& [family, error] : cases) {
        // A fresh copy each time, so a refused unit never carries into the next case.
        RFunctionFamilies families = LanguageFunctions();
        families.push_back(family);
        try {
            CScriptState state(families);
            ADD_FAILURE() << "accepted, expected: " << error;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), error);
            EXPECT_FALSE(HasScriptState()); // a refused state never becomes current
        }
    }
}

// Registry index i holds table entry i, so a table index can be passed straight to Function.
TEST(FunctionTable, RegistryInTableOrderWithTheOfferedHandlers) {
    CScriptState state(LanguageFunctions());
    std::span<const RFunctionInfo> table = BuiltInFunctionTable();
    ASSERT_EQ(FunctionCount(), int(table.size()));
    for (size_t i = 0; i < table.size(); ++i) {
        const RFunction* f = Function(int32_t(i));
        EXPECT_EQ(f->name, table[i].name);
        EXPECT_EQ(f->argc, table[i].argc);
        // The language's own units are exactly what it implements.
        bool own = false;
        for (const RFunctionUnit& unit : LanguageFunctions())
            for (const RFunctionImpl& h : unit.handlers) own = own || f->name == h.name;
        // `implemented` and a non-null handler must go together, and a name that none of the
        // language's units offers must stay unimplemented.
        EXPECT_EQ(f->implemented, f->handler != nullptr) << f->name;
        if (!own) {
            EXPECT_FALSE(f->implemented) << f->name;
        }
    }
    // FindBuiltInFunction returns the index that Function takes.
    EXPECT_TRUE(Function(FindBuiltInFunction("abs"))->implemented);
}

// One program run, with the formatted value it must return.
struct Case {
    const char* program;
    const char* result;
    const char* error = ""; // the message a function reported, "" for none
};

// Each test runs code on a single TestHost instance that is both self and other. Errors are kept
// from the display, and debug messages are collected in `messages`.
class Functions : public ::testing::Test {
  public:
    void SetUp() override {
        // Reports are only remembered and are read back through Reported.
        ErrorSettings().displayErrors = false;
        SetInstanceHost(&host);
        self = host.Add(0);
        // Captures `this`, which stays valid because the fixture outlives every run of the test.
        DebugMessageHook() = [this](const std::string& m) { messages.push_back(m); };
    }

    // The returned value; "compile: " or "error: " and the message for code that stops.
    std::string Run(const std::string& text) {
        // Compiling and executing are separate steps, so a compile failure and a run-time stop get
        // different prefixes. self serves as both instance arguments.
        CCode code(text, false);
        if (!code.Compile()) return "compile: " + Flat(LastCodeError());
        RValue result;
        if (!Execute(code, self, self, result)) return "error: " + Flat(LastCodeError());
        return FormatValue(result);
    }
    // The message of the last reported error without its event header.
    static std::string Reported() {
        if (!ErrorOccurred()) return "";
        const std::string& last = ErrorLast();
        // The header ends at the first blank line, so "ERROR in\r\n...obj3:\r\n\r\nSomething
        // failed." gives "Something failed.". A message without a blank line comes back whole.
        size_t at = last.find("\r\n\r\n");
        return at == std::string::npos ? last : last.substr(at + 4);
    }
    void Check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            // The error state and self's variables are cleared before each case, so no case sees
            // another's messages or self variables.
            ResetErrorState();
            host.active[0]->vars.Clear();
            EXPECT_EQ(Run(c.program), c.result) << c.program;
            EXPECT_EQ(Reported(), c.error) << c.program;
        }
    }

    // Declared before `host`, so the state is built first and destroyed last.
    CScriptState state{LanguageFunctions()};
    TestHost host;
    CInstance* self = nullptr;
    std::vector<std::string> messages;
};

// Each table entry must be found by name through FindFunction and carry the table's count.
TEST_F(Functions, RegistryFollowsTheTable) {
    int implemented = 0;
    for (const RFunctionInfo& f : BuiltInFunctionTable()) {
        const RFunction* fn = Function(FindFunction(f.name));
        ASSERT_NE(fn, nullptr) << f.name;
        EXPECT_EQ(fn->argc, f.argc) << f.name;
        if (std::string_view(f.family) == "Function_Math") {
            EXPECT_TRUE(fn->implemented) << f.name;
        }
        if (fn->implemented) ++implemented;
        EXPECT_EQ(fn->implemented, fn->handler != nullptr) << f.name;
    }
    // The 63 of the math family; of the misc family all but the clipboard, the window handle
    // and the application title.
    EXPECT_EQ(implemented, 150);
}

// A missing function is reported and the program goes on: v += 1 still runs after d3d_start. A
// wrong count for a fixed-count function is a compile error instead. Functions that take any count
// accept none.
TEST_F(Functions, MissingImplementationsReportAndGoOn) {
    Check({
        {"instance_create(0, 0, 0); return 5", "5", "Function instance_create is not implemented."},
        {"v = 1; d3d_start(); v += 1; return v", "2", "Function d3d_start is not implemented."},
    });
    EXPECT_FALSE(Aborting());
    EXPECT_EQ(Run("return abs(1, 2)"), "compile: Error in code at line 1:|   return abs(1, 2)|"
                                       "                 ^|at position 16: Wrong number of "
                                       "arguments to function or script.");
    EXPECT_EQ(Run("return min() + max()"), "0");
}

// The seed is read back after each draw, so the cases pin the exact sequence from seed 1. A bound
// of 9.9 gives the same digits as 9. A bound below 1 gives 0. choose() with no arguments returns 0
// but still draws. Seeds wrap to signed 32 bits: 4294967297 is 2^32 + 1 and reads back as 1.
TEST_F(Functions, RandomSequenceOfASeed) {
    Check({
        {"random_set_seed(1); return random_get_seed()", "1"},
        {"random_set_seed(1); random(1); return random_get_seed()", "134775814"},
        {"random_set_seed(1); random(1); random(1); return random_get_seed()", "-596792289"},
        {"random_set_seed(1); return random(1)", "0.031379939522594213"},
        {"random_set_seed(1); random(1); return random(10)", "8.610484672244638"},
        {"random_set_seed(1); return random_range(2, 4)", "2.0627598790451884"},
        {"random_set_seed(1); s = ''; repeat (8) s += string(irandom(9)); return s",
         "\"08226313\""},
        {"random_set_seed(1); s = ''; repeat (8) s += string(irandom(9.9)); return s",
         "\"08226313\""},
        {"random_set_seed(1); s = ''; repeat (6) s += string(irandom_range(5, 8)); return s",
         "\"585676\""},
        // A draw below 1 gives 0 but still advances the seed.
        {"random_set_seed(1); s = string(irandom(0)) + string(irandom(-3)); return s + ' ' + "
         "string(random_get_seed())",
         "\"00 -596792289\""},
        {"random_set_seed(1); return irandom_range(3, 1)", "3"},
        {"random_set_seed(1); return irandom_range(-2.5, -2.5)", "-3"},
        // The seed reads back as a signed 32-bit integer.
        {"random_set_seed(123456789); random(1); return random_get_seed()", "-1959668374"},
        {"random_set_seed(-1); return random_get_seed()", "-1"},
        {"random_set_seed(4294967297); return random_get_seed()", "1"},
        {"random_set_seed(1); return choose('a', 'b') + choose('a', 'b')", "\"ab\""},
        {"random_set_seed(1); a = choose(); return string(a) + string(random_get_seed())",
         "\"0134775814\""},
        {"random_set_seed(1); return choose(7)", "7"},
    });
}

// Starts from a known seed, then expects two randomize calls in a row to leave different seeds.
TEST_F(Functions, RandomizeReseeds) {
    SetRandomSeed(5);
    EXPECT_EQ(Run("randomize(); a = random_get_seed(); randomize(); return a != random_get_seed()"),
              "1");
}

// round sends halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. floor and
// ceil clamp to the 32-bit range, while round does not, as 1e+20 shows. sign treats 1e-14 as zero
// but not 1e-13. A domain or range error is reported and gives 0.
TEST_F(Functions, Arithmetic) {
    Check({
        {"return is_real(1) + is_real('a') * 10 + is_string('') * 100 + is_string(0) * 1000",
         "101"},
        {"return abs(-3.5)", "3.5"},
        {"return round(2.5)", "2"},
        {"return round(3.5)", "4"},
        {"return round(-2.5)", "-2"},
        {"return round(-0.5)", "0"},
        {"return round(100000000000000000000)", "1e+20"},
        {"return floor(-0.5)", "-1"},
        {"return ceil(1.2)", "2"},
        {"return floor(3000000000)", "2147483647"},
        {"return ceil(-3000000000)", "-2147483648"},
        {"return sign(-0.00000000000001)", "0"},
        {"return sign(-0.0000000000001)", "-1"},
        {"return sign(0.0000000000001)", "1"},
        {"return sign(0)", "0"},
        {"return frac(-3.75)", "-0.75"},
        {"return frac(2.5)", "0.5"},
        {"return sqrt(16)", "4"},
        {"v = sqrt(-4); return v + 1", "1", "Cannot apply sqrt to negative number."},
        {"return sqr(-3)", "9"},
        {"return exp(0)", "1"},
        {"return exp(1000)", "0", "Error in function exp()."},
        {"return ln(1)", "0"},
        {"return ln(0)", "0", "Error in function ln()."},
        {"return log2(8)", "3"},
        {"return log2(0)", "0", "Error in function log2()."},
        {"return log10(1000)", "3"},
        {"return log10(-1)", "0", "Error in function log10()."},
        {"return logn(2, 8)", "3"},
        {"return logn(1, 5)", "0", "Error in function logn()."},
        {"return logn(-2, 8)", "0", "Error in function logn()."},
        {"return logn(10, 0)", "0", "Error in function logn()."},
        {"return power(2, 10)", "1024"},
        {"return power(-8, 1 / 3)", "0", "Error in function power()."},
        {"return power(0, -1)", "0", "Error in function power()."},
        {"return power(10, 400)", "0", "Error in function power()."},
        {"return sin(0) + cos(0) + tan(0)", "1"},
        {"return arcsin(1)", "1.5707963267948966"},
        {"return arcsin(2)", "0", "Error in function arcsin()."},
        {"return arccos(1)", "0"},
        {"return arccos(-1.5)", "0", "Error in function arccos()."},
        {"return arctan(1)", "0.7853981633974483"},
        {"return arctan2(1, 0)", "1.5707963267948966"},
        {"return arctan2(0, -1)", "3.141592653589793"},
        {"return degtorad(180)", "3.141592653589793"},
        {"return radtodeg(pi)", "180"},
    });
}

// With an even count, median takes the lower middle value, so 1, 2, 3, 4 gives 2. Empty lists give
// 0.
TEST_F(Functions, Aggregates) {
    Check({
        {"return min(3, 1, 2)", "1"},
        {"return max(3, 1, 2)", "3"},
        {"return min()", "0"},
        {"return max('b', 'a', 'c')", "\"c\""},
        {"return min('b', 'a')", "\"a\""},
        // The kind of the current result decides which part is compared.
        {"return min(2, 'a')", "\"a\""},
        {"return min('a', 1)", "1"},
        {"return max(-1, 'a')", "\"a\""},
        {"return min3(5, -1, 3)", "-1"},
        {"return max3(5, 9, 3)", "9"},
        {"return mean(1, 2, 3, 4)", "2.5"},
        {"return mean()", "0"},
        {"return median(3, 1, 2)", "2"},
        {"return median(1, 2, 3, 4)", "2"},
        {"return median(1, 1, 2)", "1"},
        {"return median(5)", "5"},
        {"return median()", "0"},
    });
}

// real() trims blanks and reads the empty string as 0 without a message. It refuses trailing text,
// a doubled sign, hex, inf and overflow, each with the same message and result 0.
TEST_F(Functions, RealsAndText) {
    // string() prints integers whole and other reals with two decimals taken from the exact binary
    // value, so 2.675 gives 2.67, and a negative that rounds to zero loses its sign. Past ten
    // significant digits it switches to exponent notation. string_format treats negative decimals
    // as 0 and gives ERROR when the value or width is too large. chr wraps by 256 and rounds: 321
    // and -191 both give 65, and 65.5 gives 66.
    Check({
        {"return real(' 12.5 ')", "12.5"},
        {"return real('abc')", "0", "Error in function real()."},
        {"return real('')", "0"},
        {"return real('-3e2')", "-300"},
        {"return real('+.5')", "0.5"},
        {"return real('1e400')", "0", "Error in function real()."},
        {"return real('inf')", "0", "Error in function real()."},
        {"return real('12abc')", "0", "Error in function real()."},
        {"return real('--1')", "0", "Error in function real()."},
        {"return real('0x10')", "0", "Error in function real()."},
        {"return real(7)", "7"},
        {"return string(2)", "\"2\""},
        {"return string(0.5)", "\"0.50\""},
        {"return string(-3)", "\"-3\""},
        {"return string(3.14159)", "\"3.14\""},
        {"return string(0.005)", "\"0.01\""},
        {"return string(2.675)", "\"2.67\""},
        {"return string(-0.001)", "\"0.00\""},
        {"return string(-1.005)", "\"-1.00\""},
        {"return string(1000000000000000)", "\"1000000000000000\""},
        {"return string(-9223372036854775808)", "\"-9223372036854775808\""},
        {"return string(123456.789)", "\"123456.79\""},
        // Ten significant digits at most, then exponent notation.
        {"return string(1234567890.5)", "\"1234567891.00\""},
        {"return string(12345678901.5)", "\"1.23456789E10\""},
        {"return string(9999999999.999)", "\"1E10\""},
        {"return string(-150000000000000000000)", "\"-1.5E20\""},
        {"return string(power(10, 300))", "\"1E300\""},
        {"return string(0.00000015)", "\"0.00\""},
        {"return string('abc')", "\"abc\""},
        {"return string_format(3.14159, 6, 2)", "\"  3.14\""},
        {"return string_format(2, 0, 3)", "\"2.000\""},
        {"return string_format(-2.5, 7, 1)", "\"   -2.5\""},
        {"return string_format(0.125, 0, 2)", "\"0.13\""},
        {"return string_format(123, 2, 0)", "\"123\""},
        {"return string_format(1, 0, -2)", "\"1\""},
        {"return string_format(1 / 3, 0, 20)", "\"0.33333333333333331500\""},
        {"return string_format(123456789012345678, 0, 0)", "\"123456789012345680\""},
        {"return string_format(1000000000000000000, 0, 0)", "\"ERROR\""},
        {"return string_format(5, 1000000000000, 0)", "\"ERROR\""},
        {"return string_format('abc', 10, 2)", "\"abc\""},
        {"return chr(65) + chr(321) + chr(-191) + chr(65.5)", "\"AAAB\""},
        {"return ord('A') + ord('')", "65"},
        {"return ord(chr(200))", "200"},
    });
}

TEST_F(Functions, Strings) {
    // string_replace is case-sensitive and replaces only the first match. string_replace_all scans
    // left to right without rescanning what it inserted, and string_count counts without overlap.
    // The 100000-character replace would produce 100000 * 100000 characters, so it is reported and
    // returns 0.
    Check({
        {"return string_length('a' + chr(0) + 'b')", "3"},
        {"return string_pos('lo', 'hello')", "4"},
        {"return string_pos('', 'abc')", "0"},
        {"return string_pos('x', 'abc')", "0"},
        {"return string_copy('hello', 2, 3)", "\"ell\""},
        {"return string_copy('hello', 0, 2)", "\"he\""},
        {"return string_copy('hello', -5, 2)", "\"he\""},
        {"return string_copy('hello', 6, 1)", "\"\""},
        {"return string_copy('hello', 4, 10)", "\"lo\""},
        {"return string_copy('hello', 2, -1)", "\"\""},
        {"return string_copy('hello', 1.5, 2)", "\"el\""},
        {"return string_copy('hello', 2.5, 1)", "\"e\""},
        {"return string_char_at('hello', 1) + string_char_at('hello', 0) + string_char_at('hello', "
         "9)",
         "\"hh\""},
        {"return string_delete('hello', 2, 2)", "\"hlo\""},
        {"return string_delete('hello', 0, 2)", "\"hello\""},
        {"return string_delete('hello', 6, 1)", "\"hello\""},
        {"return string_delete('hello', 4, 10)", "\"hel\""},
        {"return string_delete('hello', 2, 0)", "\"hello\""},
        {"return string_insert('XY', 'hello', 3)", "\"heXYllo\""},
        {"return string_insert('XY', 'hello', 0)", "\"XYhello\""},
        {"return string_insert('XY', 'hello', 6)", "\"helloXY\""},
        {"return string_insert('XY', 'hello', 99)", "\"helloXY\""},
        {"return string_lower('AbC' + chr(200)) == 'abc' + chr(200)", "1"},
        {"return string_upper('abZ9_')", "\"ABZ9_\""},
        {"return string_repeat('ab', 3)", "\"ababab\""},
        {"return string_repeat('ab', 0) + string_repeat('ab', -2)", "\"\""},
        {"return string_repeat('ab', 2.5)", "\"abab\""},
        {"return string_repeat('ab', 1000000000)", "0", "String too long."},
        {"return string_letters('a1-B2_c')", "\"aBc\""},
        {"return string_digits('a1-B2_c')", "\"12\""},
        {"return string_lettersdigits('a1-B2_c' + chr(233))", "\"a1B2c\""},
        {"return string_replace('a-b-c', '-', '+')", "\"a+b-c\""},
        {"return string_replace('ABC', 'b', 'x')", "\"ABC\""},
        {"return string_replace('abc', '', 'y')", "\"abc\""},
        {"return string_replace_all('aaa', 'a', 'aa')", "\"aaaaaa\""},
        {"return string_replace_all('aaaa', 'aa', 'b')", "\"bb\""},
        {"return string_replace_all('abc', '', 'x')", "\"abc\""},
        {"s = string_repeat('a', 100000); return string_replace_all(s, 'a', s)", "0",
         "String too long."},
        {"return string_count('aa', 'aaaa')", "2"},
        {"return string_count('', 'abc')", "0"},
        {"return string_count('b', 'abcb')", "2"},
    });
}

// Directions are counterclockwise degrees with y growing downward, so (1, -1) gives 45 and (0, 5)
// gives 270, and lengthdir_y is negative at 90. Two equal points give 0.
TEST_F(Functions, Geometry) {
    Check({
        {"return point_distance(0, 0, 3, 4)", "5"},
        {"return point_direction(0, 0, 1, -1)", "45"},
        {"return point_direction(0, 0, 0, 0)", "0"},
        {"return point_direction(0, 0, 0, 5)", "270"},
        {"return point_direction(0, 0, 0, -5)", "90"},
        {"return point_direction(0, 0, -1, 0)", "180"},
        {"return point_direction(0, 0, 1, 1)", "315"},
        {"return point_direction(2, 2, 3, 2)", "0"},
        {"return lengthdir_x(5, 90)", "0"},
        {"return lengthdir_y(5, 90)", "-5"},
        {"return lengthdir_x(10, 60)", "5"},
        {"return lengthdir_x(1, 45)", "0.7071067811865476"},
        {"return lengthdir_y(1, 45)", "-0.7071067811865475"},
    });
}

// Debug messages use string()'s formatting, so 0.5 prints as 0.50. show_error aborts on any
// nonzero second argument, 0.5 included, and the report then carries the fatal header.
TEST_F(Functions, DebugMessagesAndErrorReports) {
    EXPECT_EQ(Run("show_debug_message(2); show_debug_message(0.5); show_debug_message('a');"
                  "return 1"),
              "1");
    EXPECT_EQ(messages, (std::vector<std::string>{"2", "0.50", "a"}));

    EXPECT_EQ(Run("show_error('boom', 0); return 1"), "1");
    EXPECT_EQ(Reported(), "boom");
    EXPECT_EQ(ErrorLast().rfind("ERROR in\r\naction number 1\r\n", 0), 0u);
    EXPECT_FALSE(Aborting());
    EXPECT_EQ(Run("show_error('stop', 0.5); return 1"), "1");
    EXPECT_TRUE(Aborting());
    EXPECT_EQ(ErrorLast().rfind("FATAL ERROR in", 0), 0u);
}

// FormatFixed refuses infinity and NaN and sets `digits` to the count of integer digits.
// RealToText spells NaN and the infinities in capitals. TextToReal accepts surrounding tab, CR and
// LF and a trailing point, but refuses a lone point and an exponent without digits.
TEST(FunctionText, FixedNotationLimits) {
    std::string text;
    int digits = 0;
    EXPECT_FALSE(FormatFixed(std::numeric_limits<double>::infinity(), 2, 10, text, digits));
    EXPECT_FALSE(FormatFixed(std::nan(""), 2, 10, text, digits));
    // 999.995 is 999.99500000000000454...: the carry makes a fourth integer digit.
    ASSERT_TRUE(FormatFixed(999.995, 2, 18, text, digits));
    EXPECT_EQ(text, "1000.00");
    EXPECT_EQ(digits, 4);
    // 2.675 is 2.67499999999999982...: no rounding twice.
    ASSERT_TRUE(FormatFixed(2.675, 2, 18, text, digits));
    EXPECT_EQ(text, "2.67");
    ASSERT_TRUE(FormatFixed(99.5, 0, 18, text, digits));
    EXPECT_EQ(text, "100");
    EXPECT_EQ(digits, 3);
    ASSERT_TRUE(FormatFixed(0.0, 3, 18, text, digits));
    EXPECT_EQ(text, "0.000");
    EXPECT_EQ(RealToText(std::nan("")), "NAN");
    EXPECT_EQ(RealToText(-std::numeric_limits<double>::infinity()), "-INF");
    double v = 0;
    EXPECT_TRUE(TextToReal(" \t5.\r\n", v));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(TextToReal(".", v));
    EXPECT_FALSE(TextToReal("1e", v));
}

} // namespace

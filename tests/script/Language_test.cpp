// Programs of the language with their exact results or exact error messages.
#include "Script_TestHost.h"

#include "script/Code_Function.h"
#include "script/Variable_BuiltIn.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// Holds one entry per LogCall, in call order, such as "log 0" or "log \"ab\"". SetUp empties it,
// so a test sees only the calls its own programs made.
std::vector<std::string> g_calls;

// Builds "log" followed by each argument's formatted value and records it in g_calls. It returns
// the first argument, or 0 when called with none, so test_log(0) && test_log(1) yields 0 while
// both calls are still logged.
void LogCall(CInstance*, CInstance*, int argc, RValue& result, RValue* args) {
    std::string s = "log";
    for (int i = 0; i < argc; ++i) s += " " + FormatValue(args[i]);
    g_calls.push_back(s);
    result = argc > 0 ? args[0] : RValue(0.0);
}

// Returns the argument count as a real. test_count(1, 2, 3,) returning 3 shows that a trailing
// comma adds no argument, and test_count() returns 0.
void CountArgs(CInstance*, CInstance*, int argc, RValue& result, RValue*) {
    result.SetReal(argc);
}

// Clears the script slot named by the first argument, cast to int, so a value of 0.9 would pick
// slot 0. A running script uses this to remove itself.
void DropScript(CInstance*, CInstance*, int, RValue&, RValue* args) {
    SetScript(int(args[0].Real()), nullptr);
}

// Runs in every SetUp before any code compiles. The same LogCall serves as test_log, taking -1
// arguments, and as test_one, taking 1. test_missing has no routine; a call to it records "not
// implemented" and the code goes on.
void RegisterTestFunctions() {
    RegisterFunction("test_log", LogCall, -1);
    RegisterFunction("test_one", LogCall, 1);
    RegisterFunction("test_count", CountArgs, -1);
    RegisterFunction("test_missing", nullptr, 0, false);
    RegisterFunction("test_drop_script", DropScript, 1);
}

// One program text and the exact string that Run or Outcome must return for it.
struct Case {
    const char* program;
    const char* expected;
};

// Each test starts with a host holding one instance, added with 0, which serves as self. Errors
// are kept off the display, so the tests read them back through LastCodeError and ErrorLast.
// Members are built in declaration order, so state exists before host and is destroyed after it.
class Language : public ::testing::Test {
  public:
    void SetUp() override {
        // The functions must be registered before any program that names them is compiled.
        RegisterTestFunctions();
        ErrorSettings().displayErrors = false;
        // The host must be set before host.Add, and before any code looks up instances by id or
        // through all.
        SetInstanceHost(&host);
        self = host.Add(0);
        g_calls.clear();
    }

    // The returned value, or "compile: " / "error: " and the message with CR shown as "|".
    std::string Run(const std::string& text, CInstance* as = nullptr) {
        // The false flag compiles the text as a program of statements. Passing true, as in the
        // constant test below, compiles a single expression that needs no instance.
        CCode code(text, false);
        if (!code.Compile()) return "compile: " + Flat(LastCodeError());
        RValue result;
        // The same instance is passed as self and as other, so other.v in top-level code reaches
        // the running instance itself.
        CInstance* s = as ? as : self;
        if (!Execute(code, s, s, result)) return "error: " + Flat(LastCodeError());
        return FormatValue(result);
    }
    // Just the message after "at position N: " of a failed compile or run, with N.
    std::string Outcome(const std::string& text) {
        std::string r = Run(text);
        size_t at = r.find("at position ");
        // rfind with start 0 is a starts-with test. Plain values such as "10", and errors without
        // a position, pass through unchanged.
        if (r.rfind("compile: ", 0) == 0 || r.rfind("error: ", 0) == 0) {
            if (at != std::string::npos) return r.substr(0, r.find(' ') + 1) + r.substr(at + 12);
        }
        return r;
    }
    // Scripts added here become callable only after CompileScripts succeeds, which every test that
    // adds scripts asserts first.
    void AddScript(const std::string& name, const std::string& text) {
        quarrow::AddScript(std::make_unique<CScript>(name, text));
    }

    // Each program's Run result, each from fresh variables.
    void Results(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            // Without this, variables written by one case would still exist in the next and hide
            // unknown-variable errors.
            Fresh();
            EXPECT_EQ(Run(c.program), c.expected) << c.program;
        }
    }
    // Each program's Outcome, each from fresh variables.
    void Outcomes(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            Fresh();
            EXPECT_EQ(Outcome(c.program), c.expected) << c.program;
        }
    }
    // Clears every active instance's variables and resets the globals. It keeps the instances, the
    // registered scripts, and settings such as TreatUninitializedAsZero or the loop budget, so
    // those carry over to later cases in the same test.
    void Fresh() {
        for (auto& p : host.active) p->vars.Clear();
        InitGlobals();
    }

    CScriptState state{LanguageFunctions()};
    TestHost host;
    CInstance* self = nullptr;
};

} // namespace

// Precedence traced from the cases: 2 + 3 * 4 - 10 / 5 mod 3 is 2 + 12 - (2 mod 3) = 12. 1 << 2 +
// 1 is 8, so + binds tighter than <<. 6 & 3 == 2 is 1, so & binds tighter than ==. div truncates
// toward zero (-7 div 2 = -3), and mod takes the dividend's sign (-7 mod 2 = -1).
TEST_F(Language, ArithmeticAndDivision) {
    Results({
        {"return 1 + 2 * 3", "7"},
        {"return (1 + 2) * 3", "9"},
        {"return 10 / 4", "2.5"},
        {"return 7 div 2", "3"},
        {"return -7 div 2", "-3"},
        {"return -7 mod 2", "-1"},
        {"return 7 mod -2", "1"},
        {"return 5.5 mod 2", "1.5"},
        {"a = -7; b = 2; return a div b", "-3"},
        {"a = 7; b = -2; return a mod b", "1"},
        // The quotient is not cut to 32 bits.
        {"a = 10000000000; return a div 3", "3333333333"},
        {"return 1 - 2 - 3", "-4"},
        {"return 2 - -3", "5"},
        {"return --4", "4"},
        {"return 2 + 3 * 4 - 10 / 5 mod 3", "12"},
        {"return 1 << 2 + 1", "8"},
        {"return 6 & 3 == 2", "1"},
        {"return 1 || 0 && 0", "0"},
        {"return 2 < 3 == 1", "1"},
        {"return 1 + 2 << 1 | 1", "7"},
        {"return 8 - 2 - 1", "5"},
        {"return 64 / 4 / 2", "8"},
        {"return +4", "4"},
    });
}

// Constant divisors are refused at compile time; a zero held in a variable is reported at run
// time. Positions count from 1: in "e = 0; j = 1/e" the slash is the 13th character.
TEST_F(Language, DivisionByZero) {
    Outcomes({
        {"j = 1/0", "compile: 6: Division by 0."},
        {"j = 1 div 0", "compile: 7: Division by 0."},
        {"j = 1 mod 0", "compile: 7: Modulo by 0."},
        {"e = 0; j = 1/e", "error: 13: Division by 0."},
        {"e = 0; j = 1 mod e", "error: 14: Modulo by 0."},
    });
    // The full form has a header line, the source line, a caret under the fault, and "at position
    // N: message".
    EXPECT_EQ(Run("j = 1/zz; return 1"), "error: Error in code at line 1:|   j = 1/zz; return "
                                         "1|        ^|at position 7: Unknown variable zz");
}

// Equality and ordering use a tolerance that lies between the two cases here. A difference of
// 1e-14 compares equal, while 2e-13 does not. A single = inside an expression compares like ==.
// Strings order by their characters.
TEST_F(Language, ComparisonsUseTheTolerance) {
    Results({
        {"return 0.1 + 0.2 == 0.3", "1"},
        {"a = 0.1; b = 0.2; return a + b == 0.3", "1"},
        {"a = 0.1; b = 0.2; return a + b = 0.3", "1"},
        {"return 1 < 1.00000000000001", "0"},
        {"return 1 < 1.0000000000002", "1"},
        {"return 1 <= 0.99999999999999", "1"},
        {"return 1 != 1.00000000000001", "0"},
        {"return 1 <> 2", "1"},
        {"return 2 >= 2.00000000000001", "1"},
        {"return 2 > 1.99999999999999", "0"},
        {"return \"a\" < \"b\"", "1"},
        {"return \"b\" <= \"a\"", "0"},
        {"return \"ab\" == \"ab\"", "1"},
        {"return \"ab\" > \"a\"", "1"},
    });
    // A string compared with a number is a compile error when both sides are constants, and a
    // run-time error when one side comes from a variable.
    Outcomes({
        {"return \"a\" == 1", "compile: 12: Cannot compare arguments."},
        {"a = \"a\"; return a < 1", "error: 19: Cannot compare arguments."},
    });
}

// From these cases, 0.5 counts as true and 0.49 and 0.4 as false. Results are 1 or 0.
TEST_F(Language, LogicalOperators) {
    Results({
        {"return 1 && 0", "0"},
        {"return 0.5 and 0.5", "1"},
        {"return 0.49 || 0", "0"},
        {"return 0 or 0.5", "1"},
        {"return 1 ^^ 1", "0"},
        {"return 1 xor 0", "1"},
        {"return !0.4", "1"},
        {"return not 0.5", "0"},
        {"return 1 + 1 == 2 && 3 > 2", "1"},
    });
}

TEST_F(Language, BitwiseAndShiftsOnLargeAndNegativeValues) {
    Results({
        {"return 5 | 3", "7"},
        {"return 5 & 3", "1"},
        {"return 5 ^ 3", "6"},
        {"return ~0", "-1"},
        {"return ~5", "-6"},
        {"return -1 & 255", "255"},
        {"return 2.5 | 0", "2"},
        {"return 3.5 | 0", "4"},
        {"return -2.5 | 0", "-2"},
        {"return 4294967296 | 1", "4294967297"},
        {"return 100000000000000000000 | 0", "9223372036854775808"},
        {"return -100000000000000000000 & -1", "-9223372036854775808"},
        {"return 1 << 64", "0"},
        {"return 1 << 63", "-9223372036854775808"},
        {"return 5 >> 1", "2"},
        {"return -1 >> 1", "9223372036854775808"},
        {"return -1 >> 64", "0"},
        {"return 1 << 300", "17592186044416"}, // low byte 44
        {"return 1 << -1", "2147483648"},      // negative counts shift by c mod 32
        {"return 1 << 200", "256"},            // low byte -56, mod 32 is 8
        {"a = 3; a |= 4; a &= 6; a ^= 1; return a", "7"},
        {"a = 1; b = 2; return a | b << 2", "9"},
    });
}

// A number times a string repeats the string, with the count rounded half to even: 2.5 gives
// "abab". A negative count gives the empty string. Assigning t = s and then appending to s leaves
// t unchanged.
TEST_F(Language, StringsAndMixedKinds) {
    Results({
        {"return \"a\" + \"b\"", "\"ab\""},
        {"return 3 * \"ab\"", "\"ababab\""},
        {"return 2.5 * \"ab\"", "\"abab\""},
        {"return -1 * \"ab\"", "\"\""},
        {"s = \"\"; repeat (5) s += \"xy\"; return s", "\"xyxyxyxyxy\""},
        {"s = \"a\"; t = s; s += \"b\"; return t + s", "\"aab\""},
        {"return \"say 'hi'\"", "\"say 'hi'\""},
    });
    // The same operator faults appear as compile errors when both operands are constants, and as
    // run-time errors when a variable holds the string.
    Outcomes({
        {"return \"ab\" * 3", "compile: 13: Wrong type of arguments to *."},
        {"return \"a\" + 1", "compile: 12: Wrong type of arguments to +."},
        {"return \"a\" - \"b\"", "compile: 12: Wrong type of arguments to -."},
        {"return \"a\" / 1", "compile: 12: Wrong type of arguments to /."},
        {"return \"a\" div 1", "compile: 12: Wrong type of arguments to div."},
        {"return \"a\" mod 1", "compile: 12: Wrong type of arguments to mod."},
        {"return \"a\" && 1", "compile: 12: Wrong type of arguments for &&."},
        {"return \"a\" || 1", "compile: 12: Wrong type of arguments for ||."},
        {"return \"a\" ^^ 1", "compile: 12: Wrong type of arguments for ^^."},
        {"return \"a\" | 1", "compile: 12: Wrong type of arguments for |."},
        {"return \"a\" & 1", "compile: 12: Wrong type of arguments for &."},
        {"return \"a\" ^ 1", "compile: 12: Wrong type of arguments for ^."},
        {"return \"a\" << 1", "compile: 12: Wrong type of arguments for <<."},
        {"return \"a\" >> 1", "compile: 12: Wrong type of arguments for >>."},
        {"return -\"a\"", "compile: 8: Wrong type of arguments to unary operator."},
        // A doubled quote is no escape: two strings, the second a statement of its own.
        {"return 'it''s'", "compile: 12: Variable name expected."},
        {"s = \"a\"; return !s", "error: 17: Wrong type of arguments to unary operator."},
        {"s = \"a\"; s -= 1", "error: 10: Wrong type of arguments to -."},
    });
}

// repeat rounds its count half to even (2.5 runs twice, 3.5 four times) and runs a negative count
// zero times. while…do and if…then work without parentheses. exit ends the code with the value 0.
// Stray semicolons after a statement are accepted.
TEST_F(Language, Statements) {
    Results({
        {"i = 0; while (i < 5) i += 1; return i", "5"},
        {"i = 0; while i < 5 do i += 1 return i", "5"},
        {"s = 0; for (i = 0; i < 10; i += 1) { if (i == 3) continue; if (i == 6) break; "
         "s += i } return s",
         "12"},
        {"n = 0; repeat (2.5) n += 1; return n", "2"},
        {"n = 0; repeat (3.5) n += 1; return n", "4"},
        {"n = 0; repeat (-3) n += 1; return n", "0"},
        {"n = 0; do n += 1 until n >= 3; return n", "3"},
        {"n = 0; do { n += 1; if (n < 5) continue; break } until false; return n", "5"},
        {"if 1 then a = 1 else a = 2; return a", "1"},
        {"if (0.49) a = 1 else a = 2; return a", "2"},
        {"begin a = 4 end return a", "compile: Error in code at line 1:|   begin a = 4 end "
                                     "return a|                  ^|at position 17: Program "
                                     "ends before end of the code."},
        {"a = 5; exit; a = 6", "0"},
        {"return 1; return 2", "1"},
        {"a = 1 { b = 2 } return a + b", "3"},
        {"j = 3;;; ; return j", "3"},
    });
}

// Cases fall through until a break. Matching is exact, without the tolerance of ==: 0.1 + 0.2 does
// not match case 0.3, and 1 does not match "1". A default written first falls into the case after
// it. continue inside a switch goes to the enclosing loop, while break leaves only the switch.
TEST_F(Language, SwitchFallsThroughAndMatchesExactly) {
    Results({
        {"switch (2) { case 1: a = 1; case 2: a = 2; case 3: a = 3; break; case 4: a = 4 } "
         "return a",
         "3"},
        {"switch (\"b\") { case \"a\": return 1; case \"b\": return 2 }", "2"},
        {"r = \"\"; switch (5) { default: r += \"d\"; case 5: r += \"x\" } return r", "\"dx\""},
        {"switch (9) { case 1: return 1 } return 0", "0"},
        {"a = 0.1 + 0.2; switch (a) { case 0.3: return 1; default: return 2 }", "2"},
        {"switch (1) { case \"1\": return 1; default: return 2 }", "2"},
        {"n = 0; for (i = 0; i < 3; i += 1) { switch (i) { case 1: continue; } n += 1 } "
         "return n",
         "2"},
        {"n = 0; while (n < 10) { switch (n) { case 3: break; } n += 1 } return n", "10"},
    });
}

// These are reported at run time at position 1, not by the compiler. A semicolon with no statement
// before it is refused here, unlike the ";;;" that follows a statement in Statements.
TEST_F(Language, LabelsOutsideSwitchAndEmptyStatements) {
    Outcomes({
        {"case 1: j = 1", "error: 1: Case statement only allowed inside switch statement."},
        {"default: j = 1", "error: 1: Default statement only allowed inside switch statement."},
        {"{;}", "error: 2: Statement expected."},
        {"; j = 1", "error: 1: Statement expected."},
    });
}

// Each statement has its own message for a condition of the wrong kind, and each is reported at
// run time at the position of the statement.
TEST_F(Language, ConditionsOfTheWrongKind) {
    Outcomes({
        {"if (\"a\") j = 1", "error: 1: Expression expected"},
        {"while (\"a\") {}", "error: 1: Boolean expression expected"},
        {"do {} until (\"a\")", "error: 1: Boolean expression expected"},
        {"for (i = 0; \"a\"; i += 1) {}", "error: 1: Expression expected"},
        {"repeat (\"a\") {}", "error: 1: Repeat count must be a number"},
        {"with (\"a\") {}", "error: 1: Object id expected"},
        {"with (local) {}", "error: 1: Cannot use local in with statement."},
        {"with (global) {}", "error: 1: Cannot use global in with statement."},
    });
}

// An unset element at or below the highest written index reads 0. a equals a[0] and a[0, 0]. a[i]
// equals a[0, i], and a[] is index 0. Each dimension allows indices 0 through 31999. 1.5 rounds to
// index 2.
TEST_F(Language, ArraysAtTheirBounds) {
    Results({
        {"a[3] = 1; return a[2]", "0"},
        {"a[3] = 1; return a", "0"},
        {"a = 7; return a[0] + a[0, 0]", "14"},
        {"a[0, 5] = 2; return a[5]", "2"},
        {"a[1, 0] = 3; return a[1, 0]", "3"},
        {"a[31999] = 4; return a[0, 31999]", "4"},
        {"a[31999, 31999] = 5; return a[31999, 31999]", "5"},
        {"a[] = 6; return a", "6"},
        {"a[1.5] = 8; return a[2]", "8"},
    });
    // Bounds are per row: after a[0, 5] is written, row 1 does not exist. -0.6 rounds to -1, so it
    // is refused as a negative index.
    Outcomes({
        {"a[3] = 1; return a[4]", "error: 18: Unknown variable a or array index out of bounds"},
        {"a[0, 5] = 2; return a[1, 0]",
         "error: 21: Unknown variable a or array index out of bounds"},
        {"a[-1] = 0", "error: 1: Negative array index"},
        {"a[32000] = 0", "error: 1: Array index >= 32000"},
        {"a[0, 32000] = 0", "error: 1: Array index >= 32000"},
        {"a[-0.6] = 0", "error: 1: Negative array index"},
        {"a[\"j\"] = 0", "error: 1: Wrong type of array index"},
        {"j = (\"i\").b[1]", "error: 11: Wrong type of variable index"},
    });
    EXPECT_EQ(Run("a[-0.5] = 9; return a"), "9"); // -0.5 rounds to 0
}

// The flag set here stays on for the rest of the test, since Fresh does not reset it.
TEST_F(Language, UninitializedVariablesCanCountAsZero) {
    EXPECT_EQ(Outcome("j += 1"), "error: 1: Unknown variable j");
    SetTreatUninitializedAsZero(true);
    Results({
        {"j += 1; return j", "1"},
        {"return q[4, 4]", "0"},
        {"return noone.z", "0"},
    });
}

TEST_F(Language, VarMakesLocalsOfLaterUses) {
    Results({
        {"var a; a = 1; return a", "1"},
        {"var a, b c; a = 1; b = 2; c = 3; return a + b + c", "6"},
        {"a = 1; var a; a = 2; return self.a", "1"},
    });
    // After var, a refers to the unwritten local rather than the instance's a, which holds 1.
    EXPECT_EQ(Outcome("a = 1; var a; return a"), "error: 22: Unknown variable a");
    // Locals never reach the instance.
    Run("var t; t = 5");
    RValue v;
    EXPECT_FALSE(self->vars.GetValue(IdOfName("t"), 0, v));
}

// No Fresh runs between these Runs, so the global g and its mark carry over from one code to the
// next.
TEST_F(Language, GlobalvarAndGlobalPrefix) {
    EXPECT_EQ(Run("globalvar g; g = 5; return global.g"), "5");
    // The mark outlives the code that declared it.
    EXPECT_EQ(Run("g += 1; return g"), "6");
    // A global is not an instance variable, so self.g fails even though g was just read without a
    // prefix.
    EXPECT_EQ(Run("return self.g"), "error: Error in code at line 1:|   return self.g|    "
                                    "          ^|at position 13: Unknown variable g");
    EXPECT_EQ(Run("global.h = 2; return global.h"), "2");
    EXPECT_EQ(Outcome("return h"), "error: 8: Unknown variable h");
}

TEST_F(Language, NooneAndMissingInstances) {
    // Writing through an id that reaches no instance is accepted and does nothing. Reading through
    // it is the unknown-variable error.
    Outcomes({
        {"noone.j = 1", "error: 1: Cannot assign to the variable"},
        {"j = noone.j", "error: 11: Unknown variable j"},
        {"(100500).j = 1; return 1", "1"},
        {"return (100500).j", "error: 17: Unknown variable j"},
        {"return (7).j", "error: 12: Unknown variable j"},
    });
}

TEST_F(Language, WithOnEveryKindOfTarget) {
    // The object index given to Add decides what with (1) reaches below: the instances added with
    // 1 and 2, but not the one added with 3.
    CInstance* a = host.Add(1);
    CInstance* b = host.Add(2);
    CInstance* c = host.Add(3);
    b->destroyed = false;
    Results({
        {"n = 0; with (all) n = 1; return n", "1"},
        {"with (all) k = id_of_me; return 0", "error: Error in code at line 1:|   with (all) "
                                              "k = id_of_me; return 0|                 ^|at "
                                              "position 16: Unknown variable id_of_me"},
    });
    // Every instance gets its own copy; other inside is the one that ran the with.
    Run("tag = 7");
    // other.tag reads 7, the value written by the previous Run on the instance that ran the with.
    // The result 0 means the code finished without a return value.
    EXPECT_EQ(Run("with (all) { m = 1; o = other.tag }"), "0");
    for (auto& p : host.active) EXPECT_TRUE(p->vars.Find(IdOfName("m")) >= 0);
    Run("with (all) { q = other.tag }");
    RValue v;
    ASSERT_TRUE(c->vars.GetValue(IdOfName("q"), 0, v));
    EXPECT_EQ(FormatValue(v), "7");

    // An object index visits its family, descendants included.
    Run("with (1) w = 1");
    EXPECT_GE(a->vars.Find(IdOfName("w")), 0);
    EXPECT_GE(b->vars.Find(IdOfName("w")), 0);
    EXPECT_LT(c->vars.Find(IdOfName("w")), 0);

    // An instance id visits that instance; other and self swap.
    EXPECT_EQ(Run("with (100003) { r = 1 } return (100003).r"), "1");
    EXPECT_EQ(Run("with (100004) { z = 1 } return 2"), "2");
    EXPECT_EQ(Run("with (noone) { z = 1 } return 3"), "3");
    // Inside with (100002), other is the outer self, so u += 1 acts on the instance that set u = 1
    // and gives 2.
    EXPECT_EQ(Run("u = 1; with (100002) { with (other) { u += 1 } } return u"), "2");

    // Destroyed instances are skipped.
    b->destroyed = true;
    // Four instances exist, the fixture's self plus a, b and c. With b destroyed the count is 3.
    EXPECT_EQ(Run("global.cnt = 0; with (all) global.cnt += 1; return global.cnt"), "3");
    // The with body never runs for the destroyed instance, so its return 5 is skipped and the code
    // returns 6.
    EXPECT_EQ(Run("with (100003) { return 5 } return 6"), "6");
}

TEST_F(Language, BreakAndContinueThroughWith) {
    host.Add(0);
    host.Add(0);
    // break leaves the with after its first instance, out of three. continue moves on to the next
    // instance. exit inside a with ends the whole code with 0. Reading global.v before any write
    // fails on the first instance.
    Results({
        {"while (true) { with (self) break; } return 1", "1"},
        {"n = 0; with (all) { global.v += 0 } return 0",
         "error: Error in code at line 1:|   n = 0; with (all) { global.v += 0 } return "
         "0|                             ^|at position 28: Unknown variable v"},
        {"global.v = 0; with (all) { global.v += 1; break } return global.v", "1"},
        {"global.v = 0; with (all) { continue; global.v += 1 } return global.v", "0"},
        {"global.v = 0; repeat (3) { with (self) continue; global.v += 1 } return global.v", "3"},
        {"with (all) { exit } return 1", "0"},
    });
}

TEST_F(Language, AllAndObjectsAsVariablePrefixes) {
    CInstance* a = host.Add(1);
    host.Add(2);
    // self gets j = 10 and a gets 20. After all.j += 1, every instance holds 11.
    Run("j = 10");
    a->vars.SetValue(IdOfName("j"), 0, RValue(20.0));
    // all.j reads the first instance once and writes that sum to every instance.
    Run("all.j += 1");
    for (auto& p : host.active) {
        RValue v;
        ASSERT_TRUE(p->vars.GetValue(IdOfName("j"), 0, v));
        EXPECT_EQ(FormatValue(v), "11");
    }
    // The write through object index 1 also reaches the instance added with 2, so (2).e reads 4.
    EXPECT_EQ(Run("(1).e = 4; return (2).e"), "4");
    EXPECT_EQ(Run("return (0).j"), "11");
    EXPECT_EQ(Outcome("return (5).j"), "error: 12: Unknown variable j");
}

TEST_F(Language, CallsEvaluateEveryArgumentAndBothSidesOfLogic) {
    // Both operands of && are evaluated even when the left one is already false, as the two logged
    // calls show.
    EXPECT_EQ(Run("return test_log(0) && test_log(1)"), "0");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"log 0", "log 1"}));
    EXPECT_EQ(Run("return test_count(1, 2, 3,)"), "3");
    EXPECT_EQ(Run("return test_count()"), "0");
    EXPECT_EQ(Run("test_one(\"a\" + \"b\"); return 1"), "1");
    EXPECT_EQ(g_calls.back(), "log \"ab\"");
}

TEST_F(Language, ScriptsRunWithTheirArgumentsAndReportTheirErrors) {
    // A script runs on the caller's instance, so a_one written by the calling code is visible
    // inside scr_add. A script that ends without return gives 0, so scr_none() + 5 is 5.
    AddScript("scr_add", "return a_one + 1");
    AddScript("scr_outer", "j = 1; return scr_inner()");
    AddScript("scr_inner", "j = 1;\r\nreturn undefined_thing");
    AddScript("scr_none", "j = 1");
    AddScript("scr_forever", "return scr_forever()");
    ASSERT_TRUE(CompileScripts());
    EXPECT_EQ(Run("a_one = 2; return scr_add()"), "3");
    EXPECT_EQ(Run("return scr_none() + 5"), "5");
    // Each script level adds an "In script" line, outermost first. The position counts the whole
    // text, CR and LF included: "j = 1;\r\n" takes 8 characters, "return " 7 more, so the name
    // starts at 16.
    EXPECT_EQ(Run("return scr_outer()"),
              "error: In script scr_outer:|In script scr_inner:|Error in code at line 2:|   "
              "return undefined_thing|          ^|at position 16: Unknown variable "
              "undefined_thing");
    std::string deep = Run("return scr_forever()");
    EXPECT_NE(deep.find("Recursion too deep."), std::string::npos);
}

TEST_F(Language, ScriptCompileFailureIsFatal) {
    ErrorSettings().displayErrors = false;
    AddScript("good", "j = 1");
    AddScript("bad", "j = ");
    // One bad script makes the whole compile fail and sets the aborting state. ErrorLast names the
    // script that failed.
    EXPECT_FALSE(CompileScripts());
    EXPECT_TRUE(Aborting());
    EXPECT_EQ(Flat(ErrorLast()), "COMPILATION ERROR in Script: bad|Error in code at line 1:|"
                                 "   j = |     ^|at position 4: Unexpected symbol in "
                                 "expression.");
}

TEST_F(Language, UnimplementedFunctionsReportAndGoOn) {
    // The missing routine records an error, yet the code continues and returns 4.
    EXPECT_EQ(Run("test_missing(); return 4"), "4");
    EXPECT_TRUE(ErrorOccurred());
    EXPECT_NE(ErrorLast().find("Function test_missing is not implemented."), std::string::npos);
}

TEST_F(Language, BuiltInVariablesKeepTheirOrder) {
    // The indices are fixed: argument is 1 and argument15 is 17, so sixteen numbered argument
    // names follow it. Index 155, one past the last, names the placeholder.
    EXPECT_EQ(BuiltInVariableCount(), 155);
    EXPECT_EQ(FindVariable("argument_relative"), 0);
    EXPECT_EQ(FindVariable("argument"), 1);
    EXPECT_EQ(FindVariable("argument15"), 17);
    EXPECT_EQ(FindVariable("quarrow_version"), 103);
    EXPECT_EQ(FindVariable("x"), 104);
    EXPECT_EQ(FindVariable("timeline_loop"), 154);
    EXPECT_EQ(VariableName(155), "<unknown built-in variable>");
}

TEST_F(Language, ArgumentSlotsAcrossNestedScriptCalls) {
    AddScript("scr_args", "return argument[0] + argument[1] * 10 + argument5");
    AddScript("scr_clobber", "argument0 = 99; return argument0");
    AddScript("scr_nested", "a = scr_args(argument1, argument0); return a * 100 + argument0");
    ASSERT_TRUE(CompileScripts());
    // scr_nested(3, 4) calls scr_args(4, 3) = 4 + 30 = 34, then returns 34 * 100 + 3 = 3403, so
    // the caller's argument0 is intact after the inner call. A script's write to argument0 does
    // not reach the caller: 7 + 99 = 106. The expected results show argument[20] and
    // argument[31999] reaching the same value as argument0.
    Results({
        {"return scr_args(1, 2)", "21"},
        {"return scr_nested(3, 4)", "3403"},
        {"argument0 = 7; j = scr_clobber(1); return argument0 + j", "106"},
        {"argument[3] = 5; return argument3", "5"},
        {"argument[20] = 6; return argument0", "6"},
        {"argument0 = 8; return argument[31999]", "8"},
        {"return argument_relative", "0"},
        {"return quarrow_version", "800"},
    });
    // These built-ins are read-only, including through compound assignment.
    Outcomes({
        {"argument_relative = 1", "error: 1: Cannot assign to the variable"},
        {"quarrow_version += 1", "error: 1: Cannot assign to the variable"},
    });
}

TEST_F(Language, ErrorVariables) {
    EXPECT_EQ(Run("return error_occurred"), "0");
    EXPECT_EQ(Run("test_missing(); return error_occurred"), "1");
    EXPECT_EQ(Run("return error_last"), "\"ERROR in\r\naction number 1\r\nof <undefined>\r\nfor "
                                        "object <undefined>:\r\n\r\nFunction "
                                        "test_missing is not implemented.\"");
    // Assigning 0.49 to error_occurred clears it, because 0.49 counts as false. The next case
    // shows that 0.5 reads back as 1.
    EXPECT_EQ(Run("error_occurred = 0.49; error_last = \"j\"; return error_last"), "\"j\"");
    EXPECT_FALSE(ErrorOccurred());
    EXPECT_EQ(Run("error_occurred = 0.5; return error_occurred"), "1");
}

TEST_F(Language, LoopBudgetEndsEndlessLoops) {
    // The budget is set again before each run. Under -1, 5000 iterations finish. With a budget of
    // 5, the endless do is stopped at position 8, where the do stands.
    SetLoopBudget(1000);
    EXPECT_EQ(Outcome("while (true) {}"), "error: 1: Loop budget exhausted.");
    SetLoopBudget(1000);
    EXPECT_EQ(Outcome("n = 0; repeat (10) n += 1; return n"), "10");
    SetLoopBudget(5);
    EXPECT_EQ(Outcome("n = 0; do n += 1 until false"), "error: 8: Loop budget exhausted.");
    SetLoopBudget(-1);
    EXPECT_EQ(Outcome("n = 0; for (i = 0; i < 5000; i += 1) n += 1; return n"), "5000");
}

TEST_F(Language, CompileAndRunThroughTheLibraryApi) {
    std::string error;
    // On failure CompileCode returns null and fills the error string with the same flattened form
    // that Run shows.
    EXPECT_EQ(CompileCode("a = ", false, &error), nullptr);
    EXPECT_EQ(Flat(error), "Error in code at line 1:|   a = |     ^|at position 4: Unexpected "
                           "symbol in expression.");
    auto code = CompileCode("return argument0 * 2", false, &error);
    ASSERT_NE(code, nullptr);
    // Slots written from outside before Execute are what argument0 reads: 21 * 2 = 42.
    ArgumentSlots()[0] = RValue(21.0);
    RValue result;
    ASSERT_TRUE(Execute(*code, self, self, result));
    EXPECT_EQ(FormatValue(result), "42");
    // A failed run reports through the error display and the caller goes on.
    auto bad = CompileCode("return nothing_here", false);
    ASSERT_NE(bad, nullptr);
    // ExecuteAndReport returns false and leaves ErrorRecorded false, yet ErrorLast holds the
    // message. ExecuteInScript sets the result to the string "ERROR".
    EXPECT_FALSE(ExecuteAndReport(*bad, self, self, result));
    EXPECT_FALSE(ErrorRecorded());
    EXPECT_NE(ErrorLast().find("Unknown variable nothing_here"), std::string::npos);
    EXPECT_FALSE(ExecuteInScript(*bad, self, self, result));
    EXPECT_EQ(FormatValue(result), "\"ERROR\"");
    // A constant expression needs no instance at all.
    auto constant = CompileCode("c_white - 1", true);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(Execute(*constant, nullptr, nullptr, result));
    EXPECT_EQ(FormatValue(result), "16777214");
    auto program = CompileCode("return 1", false);
    // A program, unlike a constant expression, refuses to run without an instance.
    EXPECT_FALSE(Execute(*program, nullptr, nullptr, result));
    EXPECT_NE(LastCodeError().find("Internal Error: Executing code for nil instance."),
              std::string::npos);
}

TEST_F(Language, CompoundAssignmentThroughEveryKindOfPrefix) {
    CInstance* a = host.Add(1);
    // other equals self at top level, so other.v -= 1 is read back through self.v as 3. 5 /= 2
    // gives 2.5, and 6 |= 1 gives 7. A compound assignment through an id that reaches no instance
    // fails at position 10, the v after "(100099).".
    Results({
        {"(100002).v = 1; (100002).v += 2; (100002).v *= 3; return (100002).v", "9"},
        {"(100002).s[2] = \"a\"; (100002).s[2] += \"b\"; return (100002).s[2]", "\"ab\""},
        {"other.v = 4; other.v -= 1; return self.v", "3"},
        {"global.v[1, 2] = 5; global.v[1, 2] /= 2; return global.v[1, 2]", "2.5"},
        {"var l; l[3] = 6; l[3] |= 1; return l[3]", "7"},
        {"(100002).v = 1; with (100002) { v += 1; other.w = v } return w", "2"},
        {"(100099).v += 1; return 0", "error: Error in code at line 1:|   (100099).v += 1; "
                                      "return 0|           ^|at position 10: Unknown variable v"},
    });
    // A plain assignment through the id reaches a, as the value read back from a's own variables
    // shows.
    EXPECT_EQ(Run("(100002).v = 8"), "0");
    RValue v;
    ASSERT_TRUE(a->vars.GetValue(IdOfName("v"), 0, v));
    EXPECT_EQ(FormatValue(v), "8");
}

TEST_F(Language, DeepestAcceptedCodeRuns) {
    // 500 copies of " + one" with one = 1 give 500. The parentheses and blocks are each nested 500
    // deep.
    std::string chain = "return 0";
    for (int i = 0; i < 500; ++i) chain += " + one";
    EXPECT_EQ(Run("one = 1; " + chain.substr(0)), "500");
    std::string parens = "return " + std::string(500, '(') + "one" + std::string(500, ')');
    EXPECT_EQ(Run(parens), "1");
    std::string blocks = std::string(500, '{') + "return 7" + std::string(500, '}');
    EXPECT_EQ(Run(blocks), "7");
}

TEST_F(Language, AScriptDeletedWhileItRunsFinishesItsCall) {
    // The script clears slot 0 while it is still running; the call still completes and returns 5 +
    // 1.
    AddScript("scr_drops_itself", "test_drop_script(0); later = 5; return later + 1");
    ASSERT_TRUE(CompileScripts());
    auto code = CompileCode("return scr_drops_itself()", false);
    ASSERT_NE(code, nullptr);
    RValue result;
    ASSERT_TRUE(Execute(*code, self, self, result));
    EXPECT_EQ(FormatValue(result), "6");
    // After the slot is cleared, calling through the same compiled code fails at position 8 with
    // the name reported as <undefined>.
    EXPECT_FALSE(ScriptExists(0));
    // Calling the emptied slot stops the code with a message of its own, not a stale one.
    EXPECT_FALSE(Execute(*code, self, self, result));
    EXPECT_EQ(Flat(LastCodeError()), "Error in code at line 1:|   return scr_drops_itself()|  "
                                     "       ^|at position 8: Unknown function or script: "
                                     "<undefined>");
}

// The interpreter's compiled form: fast paths that must agree with the general operators,
// locals read without a check only where every path wrote them, break and continue through
// `with` and `switch`, the loop budget, argument slots and array elements.
#include "Script_TestHost.h"

#include "script/Code_Function.h"
#include "script/Code_Operator.h"
#include "script/Variable_BuiltIn.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// A built-in that reads argument slot 5 of the running code, as code run by a built-in
// function would.
void ReadSlotFive(CInstance*, CInstance*, int, RValue& result, RValue*) {
    result = ArgumentSlots()[5];
}

struct Case {
    std::string program;
    std::string expected;
};

class Interpreter : public ::testing::Test {
  public:
    void SetUp() override {
        RegisterFunction("it_slot_five", ReadSlotFive, 0);
        ErrorSettings().displayErrors = false;
        SetInstanceHost(&host);
        self = host.Add(0);
    }

    // The returned value, or the message of a failed compile or run after its position.
    std::string Run(const std::string& text) {
        CCode code(text, false);
        if (!code.Compile()) return "compile: " + Message();
        RValue result;
        if (!Execute(code, self, self, result)) return "error: " + Message();
        return FormatValue(result);
    }
    static std::string Message() {
        std::string m = Flat(LastCodeError());
        size_t at = m.rfind("at position ");
        return at == std::string::npos ? m : m.substr(at + 12);
    }
    void Results(std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            for (auto& p : host.active) p->vars.Clear();
            InitGlobals();
            EXPECT_EQ(Run(c.program), c.expected) << c.program;
        }
    }
    void AddScript(const std::string& name, const std::string& text) {
        quarrow::AddScript(std::make_unique<CScript>(name, text));
    }

    CScriptState state{LanguageFunctions()};
    TestHost host;
    CInstance* self = nullptr;
};

// One edge value of the operators: its text in a program and the value itself.
struct Edge {
    std::string text;
    RValue value;
};

// The values as the language computes them from their texts (the NaN keeps its sign).
std::vector<Edge> EdgeValues() {
    const std::string inf = "1" + std::string(309, '0');
    std::vector<Edge> edges;
    for (const std::string& text :
         {std::string("0"), std::string("(-0)"), std::string("2.5"), std::string("(-7)"),
          std::string("0.1"), std::string("100000000000000000000"), inf,
          "(" + inf + " - " + inf + ")", std::string("\"a\"")}) {
        CCode code(text, true);
        EXPECT_TRUE(code.Compile() && code.GetKind() == CCode::kConstant) << text;
        edges.push_back({text, code.Constant()});
    }
    return edges;
}

} // namespace

// Every operator on every pair of edge values, with both operands in registers, the right or
// the left one a constant, as a value and as a condition: the answer is the general routine's.
TEST_F(Interpreter, FastPathsAgreeWithTheGeneralOperators) {
    struct Operator {
        const char* text;
        int32_t code;
    };
    const Operator ops[] = {{"+", kOpPlus},      {"-", kOpMinus},         {"*", kOpMultiply},
                            {"/", kOpDivide},    {"div", kOpDiv},         {"mod", kOpMod},
                            {"<", kOpLess},      {"<=", kOpLessEqual},    {"==", kOpEqual},
                            {"!=", kOpNotEqual}, {">=", kOpGreaterEqual}, {">", kOpGreater},
                            {"=", kOpAssign},    {"&&", kOpAnd},          {"||", kOpOr},
                            {"^^", kOpXor},      {"|", kOpBitOr},         {"&", kOpBitAnd},
                            {"^", kOpBitXor},    {"<<", kOpShiftLeft},    {">>", kOpShiftRight}};
    const std::vector<Edge> edges = EdgeValues();
    const int32_t a = IdOfName("a"), b = IdOfName("b");

    // The value, the outcome as an `if` condition and as a `while` condition that runs at
    // most twice.
    auto expected = [](int32_t op, const RValue& l, const RValue& r) {
        RValue v = l;
        if (const char* err = BinaryOp(op, v, r)) return std::vector<std::string>(3, err);
        if (v.IsString())
            return std::vector<std::string>{FormatValue(v), "Expression expected",
                                            "Boolean expression expected"};
        const bool t = RealIsTrue(v.Real());
        return std::vector<std::string>{FormatValue(v), t ? "1" : "0", t ? "2" : "0"};
    };
    // The three programs for the expression `e`.
    auto programs = [](const std::string& e) {
        std::vector<std::unique_ptr<CCode>> p;
        for (const std::string& text :
             {"return " + e, "if (" + e + ") return 1; return 0",
              "n = 0; while (" + e + ") { n += 1; if (n > 1) break } return n"}) {
            p.push_back(std::make_unique<CCode>(text, false));
            EXPECT_TRUE(p.back()->Compile()) << text;
        }
        return p;
    };
    auto check = [&](const std::vector<std::unique_ptr<CCode>>& p, const RValue& l, const RValue& r,
                     const std::vector<std::string>& want) {
        for (size_t i = 0; i < p.size(); ++i) {
            self->vars.Clear();
            self->vars.SetValue(a, 0, l);
            self->vars.SetValue(b, 0, r);
            RValue result;
            std::string got = FormatValue(result);
            if (!Execute(*p[i], self, self, result))
                got = Message().substr(Message().find(": ") + 2);
            else
                got = FormatValue(result);
            EXPECT_EQ(got, want[i])
                << p[i]->Text() << " with a = " << FormatValue(l) << ", b = " << FormatValue(r);
        }
    };
    for (const Operator& op : ops) {
        const std::string text = std::string(" ") + op.text + " ";
        const auto both = programs("a" + text + "b");
        for (const Edge& l : edges)
            for (const Edge& r : edges)
                check(both, l.value, r.value, expected(op.code, l.value, r.value));
        for (const Edge& k : edges) {
            const auto right = programs("a" + text + k.text);
            const auto left = programs(k.text + text + "b");
            for (const Edge& v : edges) {
                check(right, v.value, RValue(), expected(op.code, v.value, k.value));
                check(left, RValue(), v.value, expected(op.code, k.value, v.value));
            }
        }
    }
}

// A local is read without a check only where every path to the read wrote it; elsewhere a
// read before the first write is the unknown-variable error, at the read.
TEST_F(Interpreter, LocalsReadBeforeTheirFirstWrite) {
    Results({
        {"var a; if (0) a = 1; return a", "error: 29: Unknown variable a"},
        {"var a; if (1) a = 1; return a", "1"},
        {"var a; if (0) a = 1 else a = 2; return a", "2"},
        {"var a; if (0) exit else a = 2; return a", "2"},
        {"var a, i, s; s = 0; for (i = 0; i < 3; i += 1) { if (i > 0) s += a; a = i } return s",
         "1"},
        {"var a, i; for (i = 0; i < 3; i += 1) { b = a; a = i }", "error: 44: Unknown variable a"},
        {"var a; k = 1; switch (k) { case 1: a = 5; case 2: return a }", "5"},
        {"var a; k = 2; switch (k) { case 1: a = 5; case 2: return a }",
         "error: 58: Unknown variable a"},
        {"var a; with (noone) a = 1; return a", "error: 35: Unknown variable a"},
        {"var a; with (self) a = 1; return a", "1"},
        {"var a; do a = 3 until (a > 2) return a", "3"},
        {"var a; repeat (0) a = 1; return a", "error: 33: Unknown variable a"},
        {"var a; while (0) a = 1; return a", "error: 32: Unknown variable a"},
        // A compound assignment reads the local after its right-hand side.
        {"var a; if (0) a = 1; a += f_missing", "error: 27: Unknown variable f_missing"},
        {"var a; if (0) a = 1; a += 1", "error: 22: Unknown variable a"},
        {"var a; a[3] = 4; return a + a[3]", "4"},
        {"var a; a[2] = 1; return a[5]", "error: 25: Unknown variable a or array index out of "
                                         "bounds"},
        {"var a; return local.a", "error: 21: Unknown variable a"},
        {"local.q = 2; return local.q * 3", "6"},
    });
    SetTreatUninitializedAsZero(true);
    Results({
        {"var a; if (0) a = 1; return a + 1", "1"},
        {"var a; if (0) a = 1; a += 5; return a", "5"},
        {"var a; return a[7]", "0"},
    });
}

// `local` as a computed instance reaches the same locals as the names declared with var, and
// locals no name declares.
TEST_F(Interpreter, LocalsThroughAComputedInstance) {
    Results({
        {"var a; v = local; a = 5; return (v).a", "5"},
        {"var a; v = local; (v).a = 4; return a", "4"},
        {"var a; v = local; (v).a[2] = 7; return a[2] + a", "7"},
        {"v = local; (v).zz = 3; (v).zz += 1; return (v).zz", "4"},
        {"v = local; return (v).zz", "error: 23: Unknown variable zz"},
        {"var a; v = local; return (v).a", "error: 30: Unknown variable a"},
        {"v = local; (v).zz = 1; return self.zz", "error: 36: Unknown variable zz"},
    });
}

// break and continue leave the statement they belong to: a `with` over one instance passes a
// break on, a `with` loop keeps it; a switch passes a continue on; the initial and step
// statements of a for belong to what encloses it.
TEST_F(Interpreter, BreakAndContinueFindTheirStatement) {
    host.Add(0);
    host.Add(0);
    Results({
        {"n = 0; repeat (3) { with (all) { global.c += 0; n += 1; break } } return n",
         "error: 41: Unknown variable c"},
        {"global.c = 0; repeat (3) { with (all) { global.c += 1; break } } return global.c", "3"},
        {"n = 0; while (n < 5) { n += 1; switch (n) { case 3: with (self) break; n = 100 } } "
         "return n",
         "5"},
        {"n = 0; repeat (4) { n += 1; with (self) { with (other) break } n += 10 } return n", "1"},
        {"n = 0; repeat (2) for (i = 0; i < 3; break) n += 1; return n", "1"},
        {"n = 0; repeat (3) { for (continue; i < 3; i += 1) n += 1; n += 10 } return n", "0"},
        {"n = 0; for (i = 0; i < 4; i += 1) { switch (i) { case 2: continue } n += 1 } return n",
         "3"},
        {"n = 0; do { n += 1; switch (n) { default: continue } } until (n >= 3) return n", "3"},
        {"global.c = 0; with (all) { switch (1) { case 1: continue } global.c += 1 } return "
         "global.c",
         "0"},
        {"n = 1; break; n = 2", "0"},
        {"n = 1; if (n) continue; return 5", "0"},
    });
}

// Every loop counts its iterations against the budget at the same points, whether its
// condition is fused with the jump or not.
TEST_F(Interpreter, LoopBudgetCountsEveryIteration) {
    struct Budget {
        const char* program;
        int64_t enough; // the smallest budget that lets it finish
    };
    const Budget cases[] = {
        {"var i; i = 0; while (i < 3) i += 1", 4},
        {"i = 0; while (i < 3) i += 1", 4},
        {"var i; for (i = 0; i < 3; i += 1) {}", 4},
        {"for (i = 0; i < 3; i += 1) {}", 4},
        {"var i; i = 0; do i += 1 until (i >= 3)", 3},
        {"i = 0; do i += 1 until (i >= 3)", 3},
        {"repeat (3) {}", 3},
        {"var i; i = 0; while (true) { i += 1; if (i == 3) break }", 3},
        {"var i; i = 0; while (i < 3) { i += 1; continue }", 4},
    };
    for (const Budget& c : cases) {
        SetLoopBudget(c.enough);
        EXPECT_EQ(Run(c.program), "0") << c.program;
        SetLoopBudget(c.enough - 1);
        std::string r = Run(c.program);
        EXPECT_NE(r.find("Loop budget exhausted."), std::string::npos) << c.program << ": " << r;
    }
}

// A script call clears only the argument slots its script can read; the others keep what the
// caller's registers held, which nothing can see.
TEST_F(Interpreter, ArgumentSlotsBeyondTheArgumentsReadZero) {
    AddScript("it_six", "return argument0 + argument5");
    AddScript("it_five", "return argument5");
    AddScript("it_any", "return argument[argument0]");
    AddScript("it_called", "return it_slot_five()");
    AddScript("it_write", "argument9 = 4; return argument9 + argument0");
    ASSERT_TRUE(CompileScripts());
    Results({
        {"a = it_six(1, 2, 3, 4, 5, 6); return a + it_five(1)", "7"},
        {"a = it_six(1, 2, 3, 4, 5, 6); return a + it_any(5)", "7"},
        {"a = it_six(1, 2, 3, 4, 5, 6); return a + it_called(1)", "7"},
        {"a = it_six(1, 2, 3, 4, 5, 6); return a + it_six(1)", "8"},
        {"a = it_write(1); return a + it_write(2)", "11"},
    });
}

// The argument slots a code reads by name are read once into registers when nothing else can
// reach them; writes keep the slot and the register the same, and code run later sees them.
TEST_F(Interpreter, ArgumentSlotsReadIntoRegisters) {
    AddScript("it_mix", "argument0 += 1; argument2 = argument0 * 2; return argument0 + argument2 "
                        "+ argument1");
    AddScript("it_then", "argument0 = 5; return it_slot_five() + argument0");
    AddScript("it_type", "argument0 = \"a\"; argument0 -= 1");
    ASSERT_TRUE(CompileScripts());
    Results({
        {"return it_mix(1, 10)", "16"},
        {"return it_then(1, 2, 3, 4, 5, 6)", "11"},
        {"return it_type()", "error: 18: Wrong type of arguments to -."},
        {"argument3 = 4; argument3 *= 2; return argument3", "8"},
    });
    // The base slots keep what a code wrote into them.
    EXPECT_EQ(Run("return argument3 + 1"), "9");
}

// Elements of arrays of self, globals and plain names through the direct path and the
// general one: indices that are not whole numbers round, halves to even; NaN is index 0.
TEST_F(Interpreter, ArrayElementsAtTheirEdges) {
    const std::string nan =
        "(" + ("1" + std::string(309, '0')) + " - " + ("1" + std::string(309, '0')) + ")";
    Results({
        {"a[0] = 1; a[1] = 2; return a + a[1]", "3"},
        {"a[2.5] = 7; return a[2]", "7"},
        {"a[3.5] = 7; return a[4]", "7"},
        {"a[-0.4] = 7; return a", "7"},
        {"a[31999.4] = 7; return a[31999]", "7"},
        {"a[31999.5] = 7", "error: 1: Array index >= 32000"},
        {"n = " + nan + "; a[n] = 9; return a", "9"},
        {"a[3] = 1; return a[4]", "error: 18: Unknown variable a or array index out of bounds"},
        {"a[3] = \"x\"; a[3] += \"y\"; a[3] += a[3]; return a[3]", "\"xyxy\""},
        {"a[3] = 1; a[3] += \"y\"", "error: 11: Wrong type of arguments to +."},
        {"a[5] += 1", "error: 1: Unknown variable a or array index out of bounds"},
        {"a[5] = 1; a[6] += 1", "error: 11: Unknown variable a or array index out of bounds"},
        {"globalvar g; g[4] = 2; return global.g[4]", "2"},
        {"global.h[4] = 3; return global.h[4] + self.h[4]",
         "error: 44: Unknown variable h or array index out of bounds"},
        {"self.k[1] = 5; k[1] *= 2; return k[1]", "10"},
    });
    SetTreatUninitializedAsZero(true);
    Results({
        {"a[5] += 1; return a[5]", "1"},
        {"return a[9]", "0"},
    });
}

// Strings through the operators where the destination is also an operand.
TEST_F(Interpreter, StringOperandsThatAreAlsoTheDestination) {
    Results({
        {"var s; s = \"ab\"; s += s; return s", "\"abab\""},
        {"var s, t; s = \"a\"; t = \"b\"; t = s + t; return t", "\"ab\""},
        {"var s, t; s = \"a\"; t = \"b\"; t = t + s + t; return t", "\"bab\""},
        {"var s; s = \"ab\"; s = 3 * s; return s", "\"ababab\""},
        {"s = \"ab\"; t = s; s += \"c\"; return t + s", "\"ababc\""},
    });
}

// A runaway recursion is refused with a message and leaves everything ready for the next run.
TEST_F(Interpreter, RecursionTooDeepThenRunsAgain) {
    AddScript("it_deep", "var a, b, c; a = 1; return it_deep() + a");
    ASSERT_TRUE(CompileScripts());
    std::string r = Run("return it_deep()");
    EXPECT_NE(r.find("Recursion too deep."), std::string::npos) << r;
    Results({{"var q; q = 2; return q * 21", "42"}});
}

// Counting loops end in one instruction; when their variable or bound stops being a real, the
// step, the count and the comparison report as the separate statements would.
TEST_F(Interpreter, CountingLoopsInEveryForm) {
    const std::string inf = "1" + std::string(309, '0');
    Results({
        {"var i, n; n = 0; for (i = 0; i < 5; i += 1) n += 1; return n", "5"},
        {"var i, n; n = 0; for (i = 10; i >= 0; i -= 2.5) n += 1; return n", "5"},
        {"var i, n; n = 0; for (i = 0; i <= 1; i += 0.1) n += 1; return n", "11"},
        {"var i, n; n = 0; for (i = 0; i != 4; i += 1) n += 1; return n", "4"},
        {"var i, n; n = 0; for (i = 5; i > 0; i -= 1) n += i; return n", "15"},
        {"var i, n; n = 0; for (i = 0; i == 0; i += 1) n += 1; return n", "1"},
        {"var i, b, n; b = 3; n = 0; for (i = 0; i < b; i += 1) { n += 1; b = 2 } return n", "2"},
        {"var i, n; n = 0; for (i = 0; i < 3; i += 1) { n += 1; i += 1 } return n", "2"},
        {"var i; for (i = 0; i < 3; i += 1) i = \"a\"", "error: 27: Wrong type of arguments to +."},
        {"var i, b; b = 3; for (i = 0; i < b; i += 1) b = \"x\"",
         "error: 32: Cannot compare arguments."},
        {"var i, n; n = 0; for (i = 0; i < " + inf + "; i += " + inf + ") n += 1; return n", "1"},
        {"var i, n; n = 0; for (i = 0; i > -1; i -= " + inf + " - " + inf + ") n += 1; return n",
         "1"},
        {"var i, n; n = 0; for (i = 0; i < 3; i += 1) { if (i == 1) continue; n += 1 } return n",
         "2"},
    });
}

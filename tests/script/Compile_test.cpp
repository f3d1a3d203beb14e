// The lexer, the compile phases and every compile error with its line and position.
#include "Script_TestHost.h"

#include "script/Code_Function.h"
#include "script/Code_Phase1.h"
#include "script/Code_Phase2.h"
#include "script/Variable_BuiltIn.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// A native that does nothing, in the signature RegisterFunction takes. It lets argument counts be
// checked at compile time without running anything.
void Nothing(CInstance*, CInstance*, int, RValue&, RValue*) {}

class Compile : public ::testing::Test {
  protected:
    void SetUp() override {
        // cf_one takes exactly one argument. cf_any is registered with -1 and takes a varying
        // count, up to the 16 tested below.
        RegisterFunction("cf_one", Nothing, 1);
        RegisterFunction("cf_any", Nothing, -1);
    }
    CScriptState state{LanguageFunctions()};

    // "kind:text" for every token.
    std::string Tokens(const std::string& text) {
        // Each token is written as its kind, then ":text" when it has text, then "@" and its
        // 1-based position. For example, "a=b" gives 0:a@1 101@2 0:b@3, and the end token -2 sits
        // one past the last character.
        CCode code(text, false);
        RTokenList1 list;
        // A lexer failure returns the flattened error text instead of tokens.
        if (!Tokenize(code, text, list)) return "fail: " + Flat(LastCodeError());
        std::string out;
        for (const RToken1& t : list) {
            if (!out.empty()) out += " ";
            out += std::to_string(t.kind);
            if (!t.text.empty()) out += ":" + t.text;
            out += "@" + std::to_string(t.pos);
        }
        return out;
    }

    // "ok", or the position and message of the compile error.
    std::string Error(const std::string& text, bool expression = false) {
        CCode code(text, expression);
        if (code.Compile()) return "ok";
        const std::string& m = LastCodeError();
        // A program error ends in "at position N: message" and an expression error in " position
        // N: message". Skipping 12 or 10 characters leaves "N: message". rfind takes the last
        // match, because the message also echoes the source text.
        size_t at = m.rfind(expression ? " position " : "at position ");
        // A message with no position, such as an internal error, comes back whole.
        return at == std::string::npos ? Flat(m) : m.substr(at + (expression ? 10 : 12));
    }
};

// Kind 0 is a name, 1 a number and 2 a string. Keywords are case-sensitive, so BEGIN is a name
// while begin is kind 11. "$1.5" splits into $1 and .5, but "1.2.3" stays one number. A doubled
// quote ends one string and starts the next, and an unclosed string or comment runs to the end.
// Both <> and != give 207.
TEST_F(Compile, LexerTokens) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a=b", "0:a@1 101@2 0:b@3 -2@4"},
             {"a==b", "0:a@1 206@2 0:b@4 -2@5"},
             {"BEGIN begin", "0:BEGIN@1 11:begin@7 -2@12"},
             {"$FF", "1:$FF@1 -2@4"},
             {"$1.5", "1:$1@1 1:.5@3 -2@5"},
             {"x.y", "0:x@1 112@2 0:y@3 -2@4"},
             {"x.5", "0:x@1 1:.5@2 -2@4"},
             {"1.2.3", "1:1.2.3@1 -2@6"},
             {"'it''s'", "2:it@1 2:s@5 -2@8"},
             {"\"a'b\"", "2:a'b@1 -2@6"},
             {"'open", "2:open@1 -2@6"},
             {"a // note\nb", "0:a@1 0:b@11 -2@12"},
             // The closing pair may reuse the opening asterisk.
             {"/*/ a", "0:a@5 -2@6"},
             {"/* a", "-2@6"},
             {"a /* x */ b", "0:a@1 0:b@11 -2@12"},
             {"", "-2@1"},
             {"   ", "-2@4"},
             {"|| | |= && & &= ^^ ^ ^= << >> < > <= >= <> != ! ~",
              "202@1 217@4 114@6 201@9 218@12 115@14 216@17 219@20 116@22 221@25 222@28 "
              "204@31 209@33 205@35 208@38 207@41 207@44 203@47 220@49 -2@50"},
             {"a:=b+=c-=d*=e/=f", "0:a@1 101@2 0:b@4 102@5 0:c@7 103@8 0:d@10 104@11 0:e@13 "
                                  "105@14 0:f@16 -2@17"},
             {"and or not div mod xor",
              "201:and@1 202:or@5 203:not@8 214:div@12 215:mod@16 216:xor@20 -2@23"},
             {"{}()[];,.:", "11@1 12@2 106@3 107@4 110@5 111@6 108@7 109@8 112@9 113@10 -2@11"},
         }) {
        // On failure the input text is printed beside the mismatch.
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    }
}

// Outside a string, #, ?, a backslash or byte 0x80 is refused at its position 5. The same byte
// inside quotes compiles.
TEST_F(Compile, LexerRejectsStrayCharacters) {
    for (const char* text : {"a = #", "a = ?", "a = \\", "a = \x80"})
        EXPECT_EQ(Error(text), "5: Unexpected symbol.") << text;
    EXPECT_EQ(Error("a = '\x80'"), "ok");
}

// A $ prefix reads hex in either case, and "$" alone is 0. In "1.2.3" the later dot is skipped,
// giving 1.23. Values too long for integers still come back as doubles: twenty hex F's are 16^20 -
// 1, about 1.2089e24.
TEST_F(Compile, NumberValues) {
    EXPECT_EQ(NumberValue("$FF"), 255);
    EXPECT_EQ(NumberValue("$ff"), 255);
    EXPECT_EQ(NumberValue("$"), 0);
    EXPECT_EQ(NumberValue("1.2.3"), 1.23);
    EXPECT_EQ(NumberValue(".5"), 0.5);
    EXPECT_EQ(NumberValue("0.1"), 0.1);
    EXPECT_EQ(NumberValue("123456789012345678901234567890"), 1.2345678901234568e29);
    EXPECT_EQ(NumberValue("$FFFFFFFFFFFFFFFFFFFF"), 1.2089258196146292e24);
}

// Code that opens with a brace must be that one block, so the statement after it is refused at 11.
// Division by a literal 0 is caught at compile time, but division by a variable is not. A trailing
// comma in a call is accepted. In the 17-argument call, position 49 is the closing parenthesis: 7
// characters for "cf_any(", 18 for 1 to 9 with commas, 21 for 10 to 16 with commas, then "17".
TEST_F(Compile, EveryCompileErrorWithItsPosition) {
    struct Case {
        const char* text;
        const char* outcome;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"", "ok"},
             {"{ a = 1 } b = 2", "11: Program ends before end of the code."},
             {"a = 1 { b = 2 }", "ok"},
             {"x = 1/0", "6: Division by 0."},
             {"x = 1/y", "ok"},
             {"a[1, 2, 3] = 0", "9: Only 1- and 2-dimensional arrays are supported."},
             {"a[] = 0", "ok"},
             {"a = foo(1)", "5: Unknown function or script: foo"},
             {"do a = 1", "8: Keyword until expected."},
             {"for a = 1; a < 2; a += 1 {}", "5: Symbol ( expected."},
             {"for (a = 1; a < 2; a += 1 {}", "27: Symbol ) expected."},
             {"switch (a) case 1: b = 2", "12: Symbol { expected."},
             {"switch (a) { case 1: b = 2", "26: Symbol } expected."},
             {"case 1 b = 2", "8: Symbol : expected."},
             {"default b = 2", "9: Symbol : expected."},
             {"var score", "5: Cannot redeclare a builtin variable."},
             {"globalvar a, score", "14: Cannot redeclare a builtin variable."},
             {"{ a = 1", "7: Symbol } expected."},
             {"if (a) b = 1; }", "15: Unexpected symbol in expression."},
             {"a = ", "4: Unexpected symbol in expression."},
             {"then a = 1", "1: Unexpected symbol in expression."},
             {"return", "6: Unexpected symbol in expression."},
             {"if", "2: Unexpected symbol in expression."},
             {"if a", "4: Unexpected end of code reached."},
             {"3 = a", "1: Variable name expected."},
             {"-a = 1", "1: Variable name expected."},
             {"a = b.(c)", "7: Variable name expected."},
             {"a 3", "3: Assignment operator expected."},
             {"a == 3", "3: Assignment operator expected."},
             {"a = (1 + 2", "10: Symbol ) expected."},
             {"a = b[", "6: Symbol ] expected."},
             {"a = b[1", "7: Symbol , or ] expected."},
             {"a = b[1 2]", "9: Symbol , or ] expected."},
             {"cf_one(1 2)", "10: Symbol , or ) expected."},
             {"cf_one(1", "8: Symbol , or ) expected."},
             {"cf_one(", "7: Symbol ) expected."},
             {"cf_one(1, 2)", "12: Wrong number of arguments to function or script."},
             {"cf_one()", "8: Wrong number of arguments to function or script."},
             {"cf_one(1,)", "ok"},
             {"cf_one(,1)", "8: Unexpected symbol in expression."},
             {"cf_any(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)", "ok"},
             {"cf_any(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
              "49: Wrong number of arguments to function or script."},
             {"cf_one(3 b)", "10: Symbol , or ) expected."},
             {"a = 'x'.b", "9: Left hand side must be a real value."},
             {"a = ('x').b[0]", "ok"},
             {"a = -'x'", "5: Wrong type of arguments to unary operator."},
             {"a = 'x' - 1", "9: Wrong type of arguments to -."},
             {"{;}", "ok"},
         }) {
        EXPECT_EQ(Error(c.text), c.outcome) << c.text;
    }
}

// The message joins its parts with \r. It shows the line number, the line's text indented by three
// spaces, a caret line and then the position within the whole code.
TEST_F(Compile, ErrorMessagesShowLineColumnAndText) {
    CCode a("x = #", false);
    ASSERT_FALSE(a.Compile());
    EXPECT_EQ(LastCodeError(), "Error in code at line 1:\r   x = #\r      ^\rat position 5: "
                               "Unexpected symbol.");
    CCode b("#", false);
    ASSERT_FALSE(b.Compile());
    EXPECT_EQ(LastCodeError(), "Error in code at line 1:\r   #\r  ^\rat position 1: "
                               "Unexpected symbol.");
    // CR LF: the line feed counts as a column, as it always has.
    CCode c("a = 1;\r\nb = #;\r\nc = 2", false);
    ASSERT_FALSE(c.Compile());
    EXPECT_EQ(LastCodeError(), "Error in code at line 2:\r   b = #;\r       ^\rat position "
                               "13: Unexpected symbol.");
    // LF only: the line text stops at the line feeds.
    CCode d("a = 1;\nb = #;\nc = 2", false);
    ASSERT_FALSE(d.Compile());
    EXPECT_EQ(LastCodeError(), "Error in code at line 2:\r   b = #;\r      ^\rat position "
                               "12: Unexpected symbol.");
    CCode e("1 + #", true);
    ASSERT_FALSE(e.Compile());
    // An expression error has no line or caret. It has the whole text after "Error in
    // expression:", then the position.
    EXPECT_EQ(LastCodeError(), "Error in expression:1 + #\r position 5: Unexpected symbol.");
}

// An empty expression compiles to the constant 0 rather than failing.
TEST_F(Compile, ExpressionsAndConstants) {
    CCode empty("", true);
    ASSERT_TRUE(empty.Compile());
    EXPECT_EQ(empty.GetKind(), CCode::kConstant);
    EXPECT_EQ(FormatValue(empty.Constant()), "0");

    // Tokens after the expression are ignored: 3 followed by a name is the constant 3.
    CCode three("3 b", true);
    ASSERT_TRUE(three.Compile());
    EXPECT_EQ(three.GetKind(), CCode::kConstant);
    EXPECT_EQ(FormatValue(three.Constant()), "3");

    // Constant parts fold to one value: 262 - 1 - 6 leaves 255 for c_red here.
    CCode folded("c_red + 1 + (2 * 3)", true);
    ASSERT_TRUE(folded.Compile());
    EXPECT_EQ(FormatValue(folded.Constant()), "262");

    CCode variable("x + 1", true);
    ASSERT_TRUE(variable.Compile());
    EXPECT_EQ(variable.GetKind(), CCode::kExpression);

    CCode program("", false);
    ASSERT_TRUE(program.Compile());
    EXPECT_EQ(program.Root().kind, kNodeEmptyProgram);
    // A CCode compiles once. A second Compile fails and records an internal error.
    EXPECT_FALSE(program.Compile());
    EXPECT_NE(LastCodeError().find("Internal Error: Recompiling compiled code."),
              std::string::npos);
}

// AddConstant's value 1 wins over the built-in c_red.
TEST_F(Compile, ConstantsAndNamesResolve) {
    AddConstant("c_red", RValue(1.0)); // a game constant hides the built-in one
    CCode a("c_red", true);
    ASSERT_TRUE(a.Compile());
    EXPECT_EQ(FormatValue(a.Constant()), "1");
    // Resource names come before constants.
    SetResourceNameLookup([](std::string_view name, double& v) {
        if (name != "c_red") return false;
        v = 4;
        return true;
    });
    CCode b("c_red", true);
    ASSERT_TRUE(b.Compile());
    EXPECT_EQ(FormatValue(b.Constant()), "4");
    SetResourceNameLookup(nullptr);
    // The same name is the same variable id in every code; builtins keep their own ids.
    EXPECT_EQ(IdOfName("some_name"), IdOfName("some_name"));
    EXPECT_GE(IdOfName("some_name"), kFirstUserVariable);
    EXPECT_EQ(IdOfName("score"), FindVariable("score"));
    EXPECT_EQ(NameOfId(IdOfName("some_name")), "some_name");
    EXPECT_EQ(NameOfId(kFirstUserVariable + 9999999), "<unknown variable>");
    EXPECT_EQ(NameOfId(9999), "<unknown built-in variable>");
}

TEST_F(Compile, BuiltInConstants) {
    // 289 constants are built in; the table spot-checks a few across their groups.
    EXPECT_EQ(ConstantCount(), 289);
    struct Case {
        const char* name;
        double value;
    };
    for (const Case& c : std::initializer_list<Case>{{"vk_f12", 123},
                                                     {"vk_numpad9", 105},
                                                     {"ev_joystick1_button8", 28},
                                                     {"ev_joystick2_button1", 36},
                                                     {"ev_user15", 25},
                                                     {"cr_arrrow", -2},
                                                     {"c_orange", 4235519},
                                                     {"fa_archive", 32},
                                                     {"local", -7}}) {
        RValue v;
        ASSERT_TRUE(FindConstant(c.name, v)) << c.name;
        EXPECT_EQ(v.Real(), c.value) << c.name;
    }
}

// Each form of nesting has a limit: 2000 parentheses, a 5000-term sum, 3000 braces and 3000 unary
// minuses. A chain of + counts as nesting too, while 300 terms still compile. Skipping past the
// first ':' and the space after it drops the position.
TEST_F(Compile, DeepNestingIsRefusedNotOverflowed) {
    std::string parens = "a = " + std::string(2000, '(') + "1" + std::string(2000, ')');
    EXPECT_EQ(Error(parens).substr(Error(parens).find(':') + 2), "Code is nested too deeply.");
    std::string chain = "a = 1";
    for (int i = 0; i < 5000; ++i) chain += " + b";
    EXPECT_EQ(Error(chain).substr(Error(chain).find(':') + 2), "Code is nested too deeply.");
    std::string blocks = std::string(3000, '{') + std::string(3000, '}');
    EXPECT_EQ(Error(blocks).substr(Error(blocks).find(':') + 2), "Code is nested too deeply.");
    std::string unary = "a = " + std::string(3000, '-') + "b";
    EXPECT_EQ(Error(unary).substr(Error(unary).find(':') + 2), "Code is nested too deeply.");
    std::string fine = "a = 1";
    for (int i = 0; i < 300; ++i) fine += " + b";
    EXPECT_EQ(Error(fine), "ok");
}

} // namespace

namespace {

// Names are trimmed, so "  A_const " is found as A_const. A value may use constants defined before
// it, so B_const is 3 + 1 = 4.
TEST_F(Compile, GameConstantsUseEarlierOnes) {
    std::string message;
    ASSERT_TRUE(DefineConstant("  A_const ", "3", nullptr, message));
    ASSERT_TRUE(DefineConstant("B_const", "A_const + 1", nullptr, message));
    RValue v;
    ASSERT_TRUE(FindConstant("A_const", v));
    EXPECT_EQ(v.Real(), 3);
    ASSERT_TRUE(FindConstant("B_const", v));
    EXPECT_EQ(v.Real(), 4);
    // A name used before its definition is a variable, which needs an instance to read.
    ASSERT_TRUE(DefineConstant("C_const", "D_const + 1", nullptr, message));
    ASSERT_TRUE(FindConstant("C_const", v));
    // With a null instance, reading D_const as a variable yields the string "ERROR".
    EXPECT_EQ(v.Str(), "ERROR");
    // A name starting with a digit or holding a space is refused, and so is a value that does not
    // compile. Each message quotes the name.
    EXPECT_FALSE(DefineConstant("9lives", "1", nullptr, message));
    EXPECT_EQ(message, "Constant name 9lives  is not valid.");
    EXPECT_FALSE(DefineConstant("a b", "1", nullptr, message));
    EXPECT_EQ(message, "Constant name a b  is not valid.");
    EXPECT_FALSE(DefineConstant("E_const", "1 +", nullptr, message));
    EXPECT_EQ(message, "Value for constant E_const  is not valid.");
    // A game constant named c_red replaces the built-in one, as the compile below shows.
    ASSERT_TRUE(DefineConstant("c_red", "1", nullptr, message));
    CCode code("c_red", true);
    ASSERT_TRUE(code.Compile());
    EXPECT_EQ(FormatValue(code.Constant()), "1");
}

} // namespace

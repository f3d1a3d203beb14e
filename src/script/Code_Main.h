// CCode: one piece of script text and, once compiled, its code tree.
#pragma once

#include "script/Variable_Class.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

// Node kinds of the code tree.
enum NodeKind : int32_t {
    kNodeEmptyProgram = -2,
    kNodeEmptyStatement = -1,
    kNodeConstant = 5,
    kNodeCall = 6,
    kNodeVariable = 7,
    kNodeFixedVariable = 8,
    kNodeUnary = 1010,
    kNodeBinary = 1011,
    kNodeBlock = 1000,
    kNodeIf = 13,
    kNodeWhile = 16,
    kNodeDo = 17,
    kNodeFor = 18,
    kNodeRepeat = 20,
    kNodeExit = 21,
    kNodeBreak = 22,
    kNodeContinue = 23,
    kNodeWith = 24,
    kNodeReturn = 25,
    kNodeSwitch = 26,
    kNodeCase = 27,
    kNodeDefault = 28,
    kNodeVar = 29,
    kNodeGlobalVar = 30,
    kNodeAssign = 101,
};

// Operator codes (shared with the lexer's token kinds).
enum OperatorCode : int32_t {
    kOpAssign = 101, // also "=" as a comparison
    kOpAddAssign = 102,
    kOpSubAssign = 103,
    kOpMulAssign = 104,
    kOpDivAssign = 105,
    kOpOrAssign = 114,
    kOpAndAssign = 115,
    kOpXorAssign = 116,
    kOpAnd = 201,
    kOpOr = 202,
    kOpNot = 203,
    kOpLess = 204,
    kOpLessEqual = 205,
    kOpEqual = 206,
    kOpNotEqual = 207,
    kOpGreaterEqual = 208,
    kOpGreater = 209,
    kOpPlus = 210,
    kOpMinus = 211,
    kOpMultiply = 212,
    kOpDivide = 213,
    kOpDiv = 214,
    kOpMod = 215,
    kOpXor = 216,
    kOpBitOr = 217,
    kOpBitAnd = 218,
    kOpBitXor = 219,
    kOpBitNot = 220,
    kOpShiftLeft = 221,
    kOpShiftRight = 222,
};

// Instance values of variable nodes and `with`.
enum InstanceValue : int32_t {
    kInstSelf = -1,
    kInstOther = -2,
    kInstAll = -3,
    kInstNoone = -4,
    kInstGlobal = -5,
    kInstUnset = -6,
    kInstLocal = -7,
};
// Instance values from here up are instance ids; below, from 0, object indexes.
constexpr int32_t kFirstInstanceId = 100000;

struct CProgram;

struct CNode {
    int32_t kind = 0;
    int32_t id = 0;       // function id, variable id or operator code
    int32_t instance = 0; // kind 8: the fixed instance value
    int32_t pos = 0;      // character position of the token that starts the node
    int32_t depth = 1;    // height of the subtree, bounded by the compiler
    RValue value;
    std::vector<CNode> children;
};

class CCode {
  public:
    enum Kind : int32_t { kProgram = 1, kExpression = 2, kConstant = 3 };

    CCode(std::string_view text, bool isExpression);
    ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // The four phases; on failure LastCodeError() holds the message and nothing of the
    // attempt remains.
    bool Compile();

    Kind GetKind() const { return kind_; }
    bool Compiled() const { return compiled_; }
    const std::string& Text() const { return text_; }
    const CNode& Root() const { return *root_; }
    // The instructions the interpreter runs; valid when compiled.
    const CProgram& Program() const { return *program_; }
    const RValue& Constant() const { return constant_; }

  private:
    Kind kind_;
    bool compiled_ = false;
    std::string text_;
    std::unique_ptr<CNode> root_;
    std::unique_ptr<CProgram> program_;
    RValue constant_;
};

// Compiles `text` as a program (or an expression); null when it does not compile, with the
// message (line, position and text, as LastCodeError gives it) in `error` when given.
std::unique_ptr<CCode> CompileCode(std::string_view text, bool isExpression,
                                   std::string* error = nullptr);

// Deepest code tree (and parser nesting) accepted; deeper code is a compile error so that
// walking the tree never overflows the stack.
constexpr int kMaxCodeDepth = 512;

} // namespace quarrow

// The compiled form of a code tree: a flat list of register instructions that the interpreter
// (Code_Exec) runs. Names are resolved to registers and variable ids here, evaluation order and
// every error position are those of the tree.
#pragma once

#include "script/Variable_Class.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quarrow {

class CCode;
struct CNode;

// Operands of the generic instructions: a register, or with this bit an entry of the
// constant table.
constexpr uint32_t kConstOperand = 0x80000000u;

// Arithmetic and comparisons come in three forms: two registers (RR), a register and a real
// immediate (RK), a real immediate and a register (KR).
#define QUARROW_ARITH_OPS(X)                                                                       \
    X(Add) X(Sub) X(Mul) X(Div) X(IDiv) X(Mod) X(Lt) X(Le) X(Eq) X(Ne) X(Ge) X(Gt)
#define QUARROW_COMPARE_OPS(X) X(Lt) X(Le) X(Eq) X(Ne) X(Ge) X(Gt)

#define QUARROW_ARITH_FORMS(N) N##RR, N##RK, N##KR,
#define QUARROW_JUMP_FORMS(N) J##N##RR, J##N##RK,

enum class Op : uint8_t {
    // a := R[b]; a := k; a := K[b]
    Move,
    LoadReal,
    LoadConst,
    // a := the local in register b, which may not have been written (id, pos)
    LoadLocal,
    // the local in register a must exist before a compound assignment (id, pos2)
    EnsureLocal,
    // a := argument slot b
    GetArg,
    // argument slot b := operand c
    SetArg,
    // a := variable id without an instance (a global when declared so), of self, a global
    Get,
    GetSelf,
    GetGlobal,
    // a := variable id of the fixed instance `inst` (built-in variables included)
    GetFixed,
    // variable id := operand c, likewise
    Set,
    SetSelf,
    SetGlobal,
    SetFixed,
    // variable id op= operand c (binop: the operator); OpSet for `inst` -6, -1 and -5
    OpSet,
    OpSetFixed,
    // Indexed variables or variables of a computed instance: the instance is operand b, or
    // the constant `inst` with kFlagInstConst (for a local, b is then its register); sub
    // indices are operands c and d. GetX: a := it; SetX: it := operand a; OpSetX: it binop= a.
    GetX,
    SetX,
    OpSetX,
    // The checks of a variable's instance value and an index, when something with effects
    // is evaluated between them and the access (pos).
    CheckInst,
    CheckIndex,
    // a := fn(operands b .. b+c-1): built-in id, script index, extension index
    CallBuiltIn,
    CallScript,
    CallExtension,
    QUARROW_ARITH_OPS(QUARROW_ARITH_FORMS)
    // a := the binary operator sub of operands b and c; a := the unary operator sub of b
    Binary,
    Unary,
    // Jumps; the conditional ones test operand a (sub: which message a string gives) and jump
    // when its truth equals kFlagSense. The comparing jumps compare as their name says.
    Jump,
    JumpIf,
    QUARROW_COMPARE_OPS(QUARROW_JUMP_FORMS) JCompare,
    // Loop budget (pos)
    LoopStep,
    // repeat: aux slot a counts operand b (pos); RepeatNext leaves to target when done
    RepeatInit,
    RepeatNext,
    // with: aux slot a over operand b (pos), target is the exit
    WithInit,
    WithNext,
    WithBreak,
    // switch: jump when operand a is the same value as operand b
    CaseJump,
    GlobalVar,
    // result := operand a, then end; end without a value; end with the message `id` (pos)
    Return,
    End,
    Error,
    Count_,
};

#undef QUARROW_ARITH_FORMS
#undef QUARROW_JUMP_FORMS

enum InstrFlags : uint8_t {
    kFlagInstConst = 1,  // the instance value is the constant `inst`
    kFlagMoveSource = 2, // the source operand is a temporary that dies here
    kFlagSense = 4,      // conditional jumps: jump when the condition is true
    kFlagLoopStep = 8,   // conditional jumps: count a loop iteration first
    kFlagStepTaken = 16, // conditional jumps: count a loop iteration when jumping
};

// Messages of the conditional jumps (sub).
enum ConditionMessage : uint8_t {
    kCondExpression = 0,
    kCondBoolean = 1,
};

struct RInstr {
    Op op = Op::End;
    uint8_t sub = 0;
    uint8_t binop = 0; // operator code of compound assignments
    uint8_t flags = 0;
    int32_t pos = 1;  // position of the operation for its errors
    int32_t pos2 = 1; // position of the variable (unknown variable, index errors)
    uint32_t a = 0, b = 0, c = 0, d = 0;
    int32_t id = 0;     // variable id, function id, script index, message index
    int32_t inst = 0;   // fixed instance value
    int32_t target = 0; // jump target
    mutable int32_t hint = -1;
    double k = 0;
};

struct CProgram {
    std::vector<RInstr> code;
    std::vector<RValue> constants;
    std::vector<std::string> messages;
    // Registers: the locals first, then the temporaries.
    uint32_t registers = 0;
    uint32_t locals = 0;
    // Locals that must read as missing until written, and the variable id of each local
    // (sorted pairs of id and register, for accesses through a computed instance).
    std::vector<uint32_t> undefinedAtStart;
    std::vector<std::pair<int32_t, uint32_t>> localIds;
    uint32_t auxSlots = 0;
};

// Compiles a checked and folded tree; never fails.
std::unique_ptr<CProgram> CompileTree(const CCode& code, const CNode& root);

} // namespace quarrow

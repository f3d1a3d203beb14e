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

// Generic operands: a register, or with this bit an entry of the constant table.
constexpr uint32_t kConstOperand = 0x80000000u;

// The instructions, as one list so that the enumeration and the interpreter's dispatch table
// cannot disagree. Operands named a to d are registers unless said otherwise; a generic
// operand is a register or, with kConstOperand, an entry of the constant table.
//
// Move: a := R[b]. LoadReal: a := k. LoadConst: a := constant b.
// LoadLocal: a := the local in register b, which may not have been written (id, pos).
// EnsureLocal: the local in register a must exist before a compound assignment (id, pos).
// GetArg: a := argument slot b. SetArg: argument slot b := generic c. ArgsIn: registers a
// onwards := the first b argument slots.
// Get, GetSelf, GetGlobal: a := variable id with no instance written (a global when declared
// so), of self, global. GetFixed: a := variable id of the fixed instance `inst`, built-in
// variables included. Set...: the variable := generic c. OpSet: the variable binop= generic c
// (`inst` -6, -1 or -5), OpSetFixed for any other.
// GetX, SetX, OpSetX: indexed variables or variables of a computed instance: the instance is
// generic b, or the constant `inst` with kFlagInstConst (for a local, b is then its register);
// sub indices are generics c and d. GetX: a := it; SetX: it := generic a; OpSetX: binop=.
// CheckInst, CheckIndex: the checks of an instance value and an index (generic a) when
// something with effects is evaluated between them and the access (pos).
// Call...: a := function id (built-in id, script index, extension index) of the c arguments in
// registers b onwards.
// Arithmetic and comparisons in three forms: two registers (RR: a := b op c), a register and a
// real immediate (RK: a := b op k), a real immediate and a register (KR: a := k op c).
// Binary: a := generic b, operator sub, generic c. Unary: a := operator sub of generic b.
// Jump: to target. JumpIf: to target when the truth of generic a equals kFlagSense (sub: the
// message a string gives). J..RR, J..RK: compare b with c or k and jump on the sense; JCompare
// the same with generics b and c and the operator sub.
// For..: the end of a counting loop: register a binop= k (pos), one loop iteration (pos2), then
// to target when register a compares as named with generic c (comparison errors at id).
// LoopStep: one loop iteration against the budget (pos).
// RepeatInit: aux slot a counts generic b (pos); RepeatNext leaves to target when done.
// WithInit: aux slot a over the instances of generic b (pos), target is the exit; WithNext
// moves to the next one or leaves; WithBreak restores self and other and leaves to target when
// the `with` is a loop (a break over one instance belongs to what encloses it).
// CaseJump: to target when generic a is the same value as generic b.
// GlobalVar: declare id. Return: result := generic a and end. End. Error: message id (pos).
// clang-format off
#define QUARROW_OPS(X)                                                                             \
    X(Move) X(LoadReal) X(LoadConst) X(LoadLocal) X(EnsureLocal) X(GetArg) X(SetArg) X(ArgsIn)     \
    X(Get) X(GetSelf) X(GetGlobal) X(GetFixed) X(Set) X(SetSelf) X(SetGlobal) X(SetFixed)          \
    X(OpSet) X(OpSetFixed) X(GetX) X(SetX) X(OpSetX) X(CheckInst) X(CheckIndex) X(CallBuiltIn)     \
    X(CallScript) X(CallExtension) X(AddRR) X(AddRK) X(AddKR) X(SubRR) X(SubRK) X(SubKR)           \
    X(MulRR) X(MulRK) X(MulKR) X(DivRR) X(DivRK) X(DivKR) X(IDivRR) X(IDivRK) X(IDivKR) X(ModRR)   \
    X(ModRK) X(ModKR) X(LtRR) X(LtRK) X(LtKR) X(LeRR) X(LeRK) X(LeKR) X(EqRR) X(EqRK) X(EqKR)      \
    X(NeRR) X(NeRK) X(NeKR) X(GeRR) X(GeRK) X(GeKR) X(GtRR) X(GtRK) X(GtKR) X(Binary) X(Unary)     \
    X(Jump) X(JumpIf) X(JLtRR) X(JLtRK) X(JLeRR) X(JLeRK) X(JEqRR) X(JEqRK) X(JNeRR) X(JNeRK)      \
    X(JGeRR) X(JGeRK) X(JGtRR) X(JGtRK) X(JCompare) X(ForLt) X(ForLe) X(ForEq) X(ForNe) X(ForGe)   \
    X(ForGt) X(LoopStep) X(RepeatInit) X(RepeatNext) X(WithInit) X(WithNext) X(WithBreak)          \
    X(CaseJump) X(GlobalVar) X(Return) X(End) X(Error)
// clang-format on

// The operators with the three arithmetic forms, and those with comparing jumps.
#define QUARROW_ARITH_OPS(X)                                                                       \
    X(Add) X(Sub) X(Mul) X(Div) X(IDiv) X(Mod) X(Lt) X(Le) X(Eq) X(Ne) X(Ge) X(Gt)
#define QUARROW_COMPARE_OPS(X) X(Lt) X(Le) X(Eq) X(Ne) X(Ge) X(Gt)

#define QUARROW_OP_NAME(name) name,
enum class Op : uint8_t { QUARROW_OPS(QUARROW_OP_NAME) };
#undef QUARROW_OP_NAME

enum InstrFlags : uint8_t {
    kFlagInstConst = 1,  // the instance value is the constant `inst`
    kFlagMoveSource = 2, // the source operand is a temporary that dies here
    kFlagSense = 4,      // conditional jumps: jump when the condition is true
    kFlagLoopStep = 8,   // conditional jumps: count a loop iteration first
    kFlagStepTaken = 16, // conditional jumps: count a loop iteration when jumping
    kFlagOneList = 32,   // GetX, SetX, OpSetX: one index into a user variable of self, a
                         // global or no instance written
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
    int32_t target = 0; // jump target: its offset in bytes from the first instruction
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
    // How many leading argument slots the code can read: a script call only has to clear
    // those beyond its arguments (16 when something the code calls may read them).
    uint32_t argumentsRead = 0;
    // Whether any instruction reaches variables of an instance (the list of self is looked up
    // only then).
    bool usesInstances = false;
};

// Compiles a checked and folded tree; never fails.
std::unique_ptr<CProgram> CompileTree(const CCode& code, const CNode& root);

} // namespace quarrow

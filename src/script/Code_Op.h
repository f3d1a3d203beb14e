// The instruction set: what the compiler (Code_Compile) emits and the interpreter (Code_Exec)
// runs, and the program that holds a code's instructions.
#pragma once

#include "script/Variable_Class.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarrow {

// Generic operands: a register, or with this bit an entry of the constant table.
constexpr uint32_t kConstOperand = 0x80000000u;

// The instructions, as one list so that the enumeration and the interpreter's dispatch table
// cannot disagree. R[x] is register x; G(x) a generic operand (a register, or with
// kConstOperand an entry of the constant table); K the real immediate k; "var" the variable
// `id`. `pos` is the position errors report, `pos2` that of the variable or of the loop
// iteration. The arithmetic and comparison names come in three forms: RR (R[a] := R[b] op
// R[c]), RK (R[a] := R[b] op K) and KR (R[a] := K op R[c]); comparisons give 1 or 0.
// Conditional jumps go to `target` (a byte offset) when the condition equals kFlagSense.
// clang-format off
#define QUARROW_OPS(X)                                                                             \
    X(Move)          /* R[a] := R[b]                                                            */ \
    X(LoadReal)      /* R[a] := K                                                               */ \
    X(LoadConst)     /* R[a] := constant b                                                      */ \
    X(LoadLocal)     /* R[a] := the local in R[b], which may be unwritten yet (id, pos2)        */ \
    X(EnsureLocal)   /* the local in R[a] must exist before a compound assignment (id, pos2)    */ \
    X(GetArg)        /* R[a] := argument slot b                                                 */ \
    X(SetArg)        /* argument slot b := G(c)                                                 */ \
    X(ArgsIn)        /* R[a] .. R[a+b-1] := the first b argument slots                          */ \
    X(Get)           /* R[a] := var, no instance written (a global once declared so)            */ \
    X(GetSelf)       /* R[a] := var of self                                                     */ \
    X(GetGlobal)     /* R[a] := global var                                                      */ \
    X(GetFixed)      /* R[a] := var of the fixed instance `inst`, built-in variables too        */ \
    X(Set)           /* var := G(c), no instance written                                        */ \
    X(SetSelf)       /* var of self := G(c)                                                     */ \
    X(SetGlobal)     /* global var := G(c)                                                      */ \
    X(SetFixed)      /* var of the fixed instance `inst` := G(c)                                */ \
    X(OpSet)         /* var binop= G(c), `inst` unset, self or global                           */ \
    X(OpSetFixed)    /* var of any other fixed instance binop= G(c)                             */ \
    X(GetX)          /* R[a] := var of instance G(b) (or constant `inst`), indices G(c), G(d)   */ \
    X(SetX)          /* that element := G(a)                                                    */ \
    X(OpSetX)        /* that element binop= G(a)                                                */ \
    X(CheckInst)     /* G(a) must be an instance value (pos): effects run before the access     */ \
    X(CheckIndex)    /* G(a) must be an array index (pos): effects run before the access        */ \
    X(CallBuiltIn)   /* R[a] := built-in function id of the c arguments in R[b] onwards         */ \
    X(CallScript)    /* R[a] := script id of the c arguments in R[b] onwards                    */ \
    X(CallExtension) /* R[a] := extension function id of the c arguments in R[b] onwards        */ \
    X(AddRR) X(AddRK) X(AddKR)                                                                     \
    X(SubRR) X(SubRK) X(SubKR)                                                                     \
    X(MulRR) X(MulRK) X(MulKR)                                                                     \
    X(DivRR) X(DivRK) X(DivKR)                                                                     \
    X(IDivRR) X(IDivRK) X(IDivKR)                                                                  \
    X(ModRR) X(ModRK) X(ModKR)                                                                     \
    X(LtRR) X(LtRK) X(LtKR)                                                                        \
    X(LeRR) X(LeRK) X(LeKR)                                                                        \
    X(EqRR) X(EqRK) X(EqKR)                                                                        \
    X(NeRR) X(NeRK) X(NeKR)                                                                        \
    X(GeRR) X(GeRK) X(GeKR)                                                                        \
    X(GtRR) X(GtRK) X(GtKR)                                                                        \
    X(Binary)        /* R[a] := G(b) operator sub G(c)                                          */ \
    X(Unary)         /* R[a] := operator sub of G(b)                                            */ \
    X(Jump)          /* to target                                                               */ \
    X(JumpIf)        /* jump on the truth of G(a); sub: the message a string gives             */ \
    X(JLtRR) X(JLtRK) X(JLeRR) X(JLeRK)  /* jump on R[b] compared with R[c] or K                */ \
    X(JEqRR) X(JEqRK) X(JNeRR) X(JNeRK)                                                            \
    X(JGeRR) X(JGeRK) X(JGtRR) X(JGtRK)                                                            \
    X(JCompare)      /* jump on G(b) operator sub G(c)                                          */ \
    X(ForLt) X(ForLe) X(ForEq)  /* loop end: R[a] binop= K (pos), one iteration (pos2), to     */ \
    X(ForNe) X(ForGe) X(ForGt)  /* target while R[a] compares as named with G(c) (errors: id)  */ \
    X(LoopStep)      /* one loop iteration against the budget (pos)                             */ \
    X(RepeatInit)    /* aux slot a counts G(b) (pos)                                            */ \
    X(RepeatNext)    /* to target when aux slot a is done, else one iteration                   */ \
    X(WithInit)      /* aux slot a over the instances of G(b) (pos); none: to target            */ \
    X(WithNext)      /* self := the next instance of aux slot a; none left: restore, to target  */ \
    X(WithBreak)     /* restore self and other; to target when the `with` is a loop            */ \
    X(CaseJump)      /* to target when G(a) is the same value as G(b)                           */ \
    X(GlobalVar)     /* declare var global                                                      */ \
    X(Return)        /* result := G(a), end                                                     */ \
    X(End)           /* end                                                                     */ \
    X(Error)         /* stop with message id (pos)                                              */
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

} // namespace quarrow

/*
 * Runs compiled programs. Execute checks the code and the instances, counts the nesting through
 * DepthGuard, and builds a CExecutor. Its Run pushes a register Frame and the repeat/with slots
 * onto the shared state, then Loop dispatches the instructions through a computed-goto table. Real
 * operands take inline fast paths, while other values, zero divisors and missing variables go to
 * the general routines. Every error is recorded at its instruction's position through Fail, whose
 * false return leaves Loop at once; a `with` swaps self, other and the self variable list and
 * restores them from its aux slot.
 */
#include "script/Code_Exec.h"

#include "data/Support_Assert.h"
#include "data/Support_Real.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Host.h"
#include "script/Code_Op.h"
#include "script/Code_Operator.h"
#include "script/Script_Main.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"

#include <cstdint>
#include <utility>

namespace quarrow {

namespace {

// Counts nested executions and refuses one that would go too deep.
class DepthGuard {
  public:
    // The outermost execution records its frame address as the stack base. A deeper one is refused
    // when the count passes kMaxExecDepth or more than kMaxExecStack bytes lie between the base
    // and this frame. A refused guard still counts itself, so its destructor keeps the count
    // balanced.
    explicit DepthGuard(CScriptState& st) : st_(st) {
        auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        // A refused guard blocks any deeper execution, so the count on entry never exceeds
        // kMaxExecDepth.
        QUARROW_CHECK(st.depth >= 0 && st.depth <= kMaxExecDepth);
        if (st.depth == 0) st.stackBase = here;
        ++st.depth;
        // The stack grows downwards; a frame above the base cannot be ours to judge.
        tooDeep_ = st.depth > kMaxExecDepth ||
                   (here < st.stackBase && st.stackBase - here > kMaxExecStack);
    }
    // Leaving the outermost execution requires every aux slot and register to have been given
    // back, and then sweeps the register stack.
    ~DepthGuard() {
        QUARROW_CHECK(st_.depth > 0);
        if (--st_.depth == 0) {
            QUARROW_CHECK(st_.aux.empty() && st_.registers.Top().top == 0);
            st_.registers.Sweep();
        }
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool TooDeep() const { return tooDeep_; }

  private:
    CScriptState& st_;
    bool tooDeep_;
};

// A frame of registers for one execution, given back however the execution ends.
class Frame {
  public:
    // Push can fail for want of room. pushed_ then stays false, the destructor pops nothing, and
    // Registers gives null.
    Frame(RegisterStack& stack, uint32_t n) : stack_(stack), pushed_(stack.Push(n, mark_, regs_)) {
        QUARROW_CHECK(stack.Consistent());
    }
    ~Frame() {
        if (pushed_) {
            stack_.Pop(mark_);
            // The frame ends where it began.
            QUARROW_CHECK(stack_.Consistent() && stack_.Top().chunk == mark_.chunk &&
                          stack_.Top().top == mark_.top);
        }
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    // Null when there is no room left.
    RValue* Registers() const { return pushed_ ? regs_ : nullptr; }

  private:
    RegisterStack& stack_;
    RegisterStack::Mark mark_;
    // mark_ and regs_ are declared before pushed_, so their initializers run before Push fills
    // them. Declared after it, the null initializer would overwrite the registers Push handed out.
    RValue* regs_ = nullptr;
    bool pushed_;
};

enum class Arith { Add, Sub, Mul, Div, IDiv, Mod, Lt, Le, Eq, Ne, Ge, Gt };

// Maps each fast operator to the operator code that BinaryOp takes, so a fast path that falls back
// runs the same operator the general way.
constexpr int32_t CodeOf(Arith a) {
    switch (a) {
    case Arith::Add:
        return kOpPlus;
    case Arith::Sub:
        return kOpMinus;
    case Arith::Mul:
        return kOpMultiply;
    case Arith::Div:
        return kOpDivide;
    case Arith::IDiv:
        return kOpDiv;
    case Arith::Mod:
        return kOpMod;
    case Arith::Lt:
        return kOpLess;
    case Arith::Le:
        return kOpLessEqual;
    case Arith::Eq:
        return kOpEqual;
    case Arith::Ne:
        return kOpNotEqual;
    case Arith::Ge:
        return kOpGreaterEqual;
    case Arith::Gt:
        return kOpGreater;
    }
    return 0;
}

// The comparisons of two reals, with the tolerance.
template <Arith A> inline bool Compare(double l, double r) {
    // Differences within kCompareEpsilon count as equal. Lt holds only when l is below r by more
    // than the tolerance, and Le also holds when l exceeds r by no more than it.
    const double d = l - r;
    if constexpr (A == Arith::Lt) return d < -kCompareEpsilon;
    if constexpr (A == Arith::Le) return d <= kCompareEpsilon;
    if constexpr (A == Arith::Eq) return d > -kCompareEpsilon && d < kCompareEpsilon;
    if constexpr (A == Arith::Ne) return d < -kCompareEpsilon || d > kCompareEpsilon;
    if constexpr (A == Arith::Ge) return d >= -kCompareEpsilon;
    if constexpr (A == Arith::Gt) return d > kCompareEpsilon;
    return false;
}

// Whether an operator on two reals needs the general routine: a zero divisor reports an error.
template <Arith A> inline bool NeedsGeneral(double r) {
    if constexpr (A == Arith::Div || A == Arith::IDiv || A == Arith::Mod) return r == 0;
    return false;
}

// An operator on two reals (NeedsGeneral is false).
template <Arith A> inline double Arithmetic(double l, double r) {
    if constexpr (A == Arith::Add) return l + r;
    if constexpr (A == Arith::Sub) return l - r;
    if constexpr (A == Arith::Mul) return l * r;
    if constexpr (A == Arith::Div) return l / r;
    if constexpr (A == Arith::IDiv) return DivReals(l, r);
    if constexpr (A == Arith::Mod) return ModReals(l, r);
    // Comparisons give the real 1 or 0.
    return Compare<A>(l, r) ? 1 : 0;
}

// The compound operators on two reals that need no general routine.
inline bool CompoundReal(int32_t op, double l, double r, double& out) {
    // Division by zero and every other operator answer false, and the caller hands them to
    // BinaryOp.
    switch (op) {
    case kOpPlus:
        out = l + r;
        return true;
    case kOpMinus:
        out = l - r;
        return true;
    case kOpMultiply:
        out = l * r;
        return true;
    case kOpDivide:
        if (r == 0) return false;
        out = l / r;
        return true;
    default:
        return false;
    }
}

} // namespace

void SetInstanceHost(IInstanceHost* host) {
    ScriptState().host = host;
}
IInstanceHost* InstanceHost() {
    return ScriptState().host;
}
// A negative budget means no limit; zero makes the next counted iteration fail.
void SetLoopBudget(int64_t iterations) {
    ScriptState().loopBudget = iterations;
}

// selfVars_ is looked up only when the program's usesInstances is set and stays null otherwise.
// self, other and selfVars_ change inside a `with`.
CExecutor::CExecutor(CScriptState& state, const CCode& code, CInstance* self, CInstance* other,
                     RValue* result)
    : st_(state), code_(code), prog_(code.Program()), self_(self), other_(other),
      selfVars_(prog_.usesInstances ? &state.host->Variables(self) : nullptr), host_(state.host),
      result_(result) {}

inline bool CExecutor::Run() {
    Frame frame(st_.registers, prog_.registers);
    regs_ = frame.Registers();
    // A frame that cannot be pushed is reported as too deep recursion at position 1.
    if (!regs_) {
        RecordError(code_, 1, "Recursion too deep.");
        return false;
    }
    // Registers listed in undefinedAtStart get the undefined-local marker, so LoadLocal and
    // EnsureLocal can tell a local that is read before its first assignment.
    for (uint32_t s : prog_.undefinedAtStart) regs_[s] = st_.undefinedLocal;
    if (prog_.auxSlots == 0) return Loop(prog_.code.data());
    // The states of `repeat` and `with`, given back however the execution ends.
    struct Aux {
        // The slots are appended to the shared vector and cut back to base when this run ends.
        // Instructions index them relative to auxBase_ because outer runs own the slots below.
        Aux(std::vector<AuxSlot>& slots, size_t n) : slots(slots), base(slots.size()) {
            slots.resize(base + n);
        }
        ~Aux() {
            QUARROW_CHECK(slots.size() >= base);
            slots.resize(base);
        }
        std::vector<AuxSlot>& slots;
        size_t base;
    } aux(st_.aux, prog_.auxSlots);
    auxBase_ = aux.base;
    return Loop(prog_.code.data());
}

// Inline within this unit: a script call from the interpreter runs it without a call. GCC
// refuses the attribute on a function that is also called from other units.
#if defined(__clang__)
[[gnu::always_inline]]
#endif
bool Execute(CScriptState& state, const CCode& code, CInstance* self, CInstance* other,
             RValue& result) {
    // Clearing the flag lets this run record its own first error, since RecordError keeps only the
    // first one.
    state.recorded = false;
    if (!code.Compiled()) {
        RecordError(code, 1, "Internal Error: Executing non-compiled code.");
        return false;
    }
    // A constant needs no instances, no host and no depth check.
    if (code.GetKind() == CCode::kConstant) {
        result = code.Constant();
        return true;
    }
    if (!self || !other || !state.host) {
        RecordError(code, 1, "Internal Error: Executing code for nil instance.");
        return false;
    }
    // The guard is built before the refusal is checked, so its destructor undoes the count either
    // way.
    DepthGuard guard(state);
    if (guard.TooDeep()) {
        RecordError(code, 1, "Recursion too deep.");
        return false;
    }
    CExecutor ex(state, code, self, other, &result);
    return ex.Run();
}

bool Execute(const CCode& code, CInstance* self, CInstance* other, RValue& result) {
    return Execute(ScriptState(), code, self, other, result);
}

bool ExecuteInScript(const CCode& code, CInstance* self, CInstance* other, RValue& result) {
    return ExecuteInScript(ScriptState(), code, self, other, result);
}

bool ExecuteAndReport(const CCode& code, CInstance* self, CInstance* other, RValue& result) {
    if (Execute(code, self, other, result)) return true;
    // The report uses LastCodeError, which adds any kept frames, and clearing afterwards lets the
    // next error be recorded.
    ReportRuntimeError(LastCodeError(), false);
    ClearRecorded();
    return false;
}

// Always false, so callers can return it directly. Where an int is expected, `Fail(...) ? 1 : -1`
// therefore always yields -1.
bool CExecutor::Fail(int32_t pos, std::string_view message) {
    RecordError(code_, pos, message);
    return false;
}

// Each counted iteration takes one from the shared budget; at zero the iteration fails and the
// budget stays zero. Example: a budget of 2 lets two iterations pass and fails the third at pos.
bool CExecutor::LoopStep(int32_t pos) {
    int64_t& budget = st_.loopBudget;
    if (budget < 0) return true;
    if (budget == 0) return Fail(pos, "Loop budget exhausted.");
    --budget;
    return true;
}

const RValue& CExecutor::Operand(uint32_t o) const {
    // An operand with kConstOperand set indexes the program's constants; any other operand is a
    // register number.
    return (o & kConstOperand) ? prog_.constants[o & ~kConstOperand] : regs_[o];
}

// The right operand may be the same register as the destination; the result is only stored
// once the operator succeeded.
bool CExecutor::BinarySlow(const RInstr& in, int32_t op, RValue& dst, const RValue& l,
                           const RValue& r) {
    const char* err;
    // When dst is l the operator works in place. Otherwise l is copied, so r is read intact even
    // if it is dst, and dst keeps its value on an error.
    if (&dst == &l) {
        err = BinaryOp(op, dst, r);
    } else {
        RValue t(l);
        err = BinaryOp(op, t, r);
        if (!err) dst = std::move(t);
    }
    return err ? Fail(in.pos, err) : true;
}

int CExecutor::CompareSlow(const RInstr& in, int32_t op, const RValue& l, const RValue& r) {
    // Runs the comparison operator on a copy and reads the real it leaves as 1 or 0, or returns -1
    // after a recorded error.
    RValue t(l);
    if (const char* err = BinaryOp(op, t, r)) return Fail(in.pos, err) ? 1 : -1;
    return RealIsTrue(t.Real()) ? 1 : 0;
}

bool CExecutor::BinarySlowK(const RInstr& in, int32_t op, const RValue& v, bool kLeft) {
    // The instruction's real constant k becomes a value. kLeft puts it on the left, and the result
    // always goes to register a.
    const RValue k(in.k);
    return kLeft ? BinarySlow(in, op, regs_[in.a], k, v) : BinarySlow(in, op, regs_[in.a], v, k);
}

int CExecutor::CompareSlowK(const RInstr& in, int32_t op, const RValue& l) {
    return CompareSlow(in, op, l, RValue(in.k));
}

// A counting loop's end when the variable or the bound is not a real: each part with its own
// position. 1 or 0 for the condition, -1 after an error.
int CExecutor::CountingStepSlow(const RInstr& in, int32_t compare) {
    // The step's error is placed at pos, the loop iteration's at pos2, and the comparison's at the
    // position stored in id.
    RValue& v = regs_[in.a];
    if (!BinarySlowK(in, in.binop, v, false)) return -1;
    if (!LoopStep(in.pos2)) return -1;
    RValue t(v);
    if (const char* err = BinaryOp(compare, t, Operand(in.c))) return Fail(in.id, err) ? 1 : -1;
    return RealIsTrue(t.Real()) ? 1 : 0;
}

bool CExecutor::Unary(const RInstr& in) {
    // Works on a copy, so the destination may be the source register and keeps its value on an
    // error.
    RValue v = Operand(in.b);
    if (const char* err = UnaryOp(in.sub, v)) return Fail(in.pos, err);
    regs_[in.a] = std::move(v);
    return true;
}

// An assignment to a variable of a fixed instance, the general way.
bool CExecutor::AssignFixed(const RInstr& in) {
    // With kFlagMoveSource the source register is left moved-from; index 0 means the plain
    // variable.
    RValue v = (in.flags & kFlagMoveSource) ? std::move(regs_[in.c]) : Operand(in.c);
    return Assign(in, in.inst, 0, v);
}

bool CExecutor::GetIndexed(const RInstr& in) {
    int32_t inst, index;
    // Resolve yields the instance and the index, and the read happens only when it succeeded.
    return Resolve(in, inst, index) && Read(in, inst, in.id, index, regs_[in.a]);
}

bool CExecutor::SetIndexed(const RInstr& in) {
    int32_t inst, index;
    if (!Resolve(in, inst, index)) return false;
    RValue v = (in.flags & kFlagMoveSource) ? std::move(regs_[in.a]) : Operand(in.a);
    return Assign(in, inst, index, v);
}

// A script call that failed: a failure that recorded nothing must not leave an older message
// to be reported.
bool CExecutor::ScriptCallFailed(const RInstr& in) {
    if (!ErrorRecorded()) Fail(in.pos, "Unknown function or script: " + ScriptName(in.id));
    return false;
}

bool CExecutor::Call(const RInstr& in) {
    // The arguments are the argc registers starting at b.
    RValue* args = regs_ + in.b;
    RValue& out = regs_[in.a];
    const int argc = int(in.c);
    switch (in.op) {
    case Op::CallExtension: {
        const RExtensionHooks& ext = st_.extensions;
        // The output is set to real 0 first, so an extension or handler that sets nothing returns
        // 0.
        out.SetReal(0);
        if (ext.call && ext.call(in.id, self_, other_, argc, args, out)) return true;
        // An extension that fails without recording an error gets the generic message, so no older
        // message is reported.
        if (!ErrorRecorded()) Fail(in.pos, "Unknown function or script: <undefined>");
        return false;
    }
    default: {
        out.SetReal(0);
        // An id outside the function table gives 0 with no error.
        if (in.id < 0 || size_t(in.id) >= st_.functions.size()) return true;
        const RFunction* fn = &st_.functions[size_t(in.id)];
        if (!fn->handler) {
            // A missing handler is reported at once as a non-fatal run-time error, and the call
            // yields 0.
            ReportRuntimeError("Function " + fn->name + " is not implemented.", false);
            return true;
        }
        fn->handler(self_, other_, argc, out, args);
        return true;
    }
    }
}

// Sets up the instances a `with` visits.
int CExecutor::WithInit(const RInstr& in) {
    // Returns 1 to enter the body, 0 when there is nothing to visit (the instruction then jumps to
    // its target), and -1 after an error. The target is rounded to an int32. Ids below
    // kFirstInstanceId are objects whose instances are visited, higher ones name a single
    // instance, and a missing or destroyed instance visits nothing.
    const RValue& target = Operand(in.b);
    if (target.IsString()) return Fail(in.pos, "Object id expected") ? 1 : -1;
    const int32_t v = RoundToInt32(target.Real());
    AuxSlot& w = st_.aux[auxBase_ + in.a];
    w.mode = AuxSlot::kSingle;
    w.single = nullptr;
    w.next = 0;
    bool none = false;
    switch (v) {
    case kInstLocal:
        return Fail(in.pos, "Cannot use local in with statement.") ? 1 : -1;
    case kInstGlobal:
        return Fail(in.pos, "Cannot use global in with statement.") ? 1 : -1;
    case kInstUnset:
    case kInstSelf:
        w.single = self_;
        break;
    case kInstOther:
        w.single = other_;
        break;
    case kInstAll:
        w.mode = AuxSlot::kAll;
        // The count is taken once at the start; WithNext walks the indexes below it and skips null
        // or destroyed instances.
        w.count = host_->ActiveCount();
        break;
    default:
        if (v >= 0 && v < kFirstInstanceId) {
            w.mode = AuxSlot::kFamily;
            w.object = v;
            w.count = host_->FamilyCount(v);
        } else if (v >= kFirstInstanceId) {
            w.single = host_->FindInstance(v);
            if (!w.single || host_->IsDestroyed(w.single)) none = true;
        } else {
            none = true; // noone and other negative values name nothing
        }
        break;
    }
    // These are saved after the checks and let WithNext and WithRestore put self, other and the
    // variable list back when the loop ends or is left.
    w.savedSelf = self_;
    w.savedOther = other_;
    w.savedVars = selfVars_;
    return none ? 0 : 1;
}

// Moves to the next instance of a `with`; false when there is none (self and other are back).
bool CExecutor::WithNext(const RInstr& in) {
    // A single instance is handed out once and then cleared. Each visited instance becomes self,
    // and other becomes the self from before the `with`, not the previously visited instance.
    AuxSlot& w = st_.aux[auxBase_ + in.a];
    CInstance* inst = nullptr;
    switch (w.mode) {
    case AuxSlot::kSingle:
        inst = w.single;
        w.single = nullptr;
        break;
    case AuxSlot::kAll:
        while (!inst && w.next < w.count) {
            CInstance* p = host_->ActiveAt(w.next++);
            if (p && !host_->IsDestroyed(p)) inst = p;
        }
        break;
    case AuxSlot::kFamily:
        while (!inst && w.next < w.count) {
            CInstance* p = host_->FamilyAt(w.object, w.next++);
            if (p && !host_->IsDestroyed(p)) inst = p;
        }
        break;
    }
    if (!inst) {
        WithRestore(in.a);
        return false;
    }
    other_ = w.savedSelf;
    self_ = inst;
    selfVars_ = &host_->Variables(inst);
    return true;
}

void CExecutor::WithRestore(uint32_t aux) {
    const AuxSlot& w = st_.aux[auxBase_ + aux];
    self_ = w.savedSelf;
    other_ = w.savedOther;
    selfVars_ = w.savedVars;
}

// Each operator has three forms: RR takes two registers, RK a register with the constant k on the
// right, and KR k on the left. Reals with a non-zero divisor are computed inline; anything else
// goes through BinarySlow, whose false return leaves Loop.
#define QUARROW_ARITH_CASES(N)                                                                     \
    op_##N##RR : {                                                                                 \
        const RValue& l = R[ip->b];                                                                \
        const RValue& r = R[ip->c];                                                                \
        if (l.IsReal() && r.IsReal() && !NeedsGeneral<Arith::N>(r.Real()))                         \
            R[ip->a].SetReal(Arithmetic<Arith::N>(l.Real(), r.Real()));                            \
        else if (!BinarySlow(*ip, CodeOf(Arith::N), R[ip->a], l, r))                               \
            return false;                                                                          \
        QUARROW_NEXT();                                                                            \
    }                                                                                              \
    op_##N##RK : {                                                                                 \
        const RValue& l = R[ip->b];                                                                \
        if (l.IsReal() && !NeedsGeneral<Arith::N>(ip->k))                                          \
            R[ip->a].SetReal(Arithmetic<Arith::N>(l.Real(), ip->k));                               \
        else if (!BinarySlowK(*ip, CodeOf(Arith::N), l, false))                                    \
            return false;                                                                          \
        QUARROW_NEXT();                                                                            \
    }                                                                                              \
    op_##N##KR : {                                                                                 \
        const RValue& r = R[ip->c];                                                                \
        if (r.IsReal() && !NeedsGeneral<Arith::N>(r.Real()))                                       \
            R[ip->a].SetReal(Arithmetic<Arith::N>(ip->k, r.Real()));                               \
        else if (!BinarySlowK(*ip, CodeOf(Arith::N), r, true))                                     \
            return false;                                                                          \
        QUARROW_NEXT();                                                                            \
    }

// The comparing jumps: count the loop iteration when asked, compare (a truth of -1 is an
// error), jump on the sense.
#define QUARROW_JUMP_CASES(N)                                                                      \
    op_J##N##RR : {                                                                                \
        if ((ip->flags & kFlagLoopStep) && !LoopStep(ip->pos2)) return false;                      \
        const RValue& l = R[ip->b];                                                                \
        const RValue& r = R[ip->c];                                                                \
        bool truth;                                                                                \
        if (l.IsReal() && r.IsReal()) {                                                            \
            truth = Compare<Arith::N>(l.Real(), r.Real());                                         \
        } else {                                                                                   \
            const int t = CompareSlow(*ip, CodeOf(Arith::N), l, r);                                \
            if (t < 0) return false;                                                               \
            truth = t;                                                                             \
        }                                                                                          \
        QUARROW_BRANCH(truth);                                                                     \
    }                                                                                              \
    op_J##N##RK : {                                                                                \
        if ((ip->flags & kFlagLoopStep) && !LoopStep(ip->pos2)) return false;                      \
        const RValue& l = R[ip->b];                                                                \
        bool truth;                                                                                \
        if (l.IsReal()) {                                                                          \
            truth = Compare<Arith::N>(l.Real(), ip->k);                                            \
        } else {                                                                                   \
            const int t = CompareSlowK(*ip, CodeOf(Arith::N), l);                                  \
            if (t < 0) return false;                                                               \
            truth = t;                                                                             \
        }                                                                                          \
        QUARROW_BRANCH(truth);                                                                     \
    }

// Reaches an element of a variable in one list directly; null sends the caller to the general
// path, which reports a bad index or a missing variable. Index 0 is the variable's value, an index
// below row 0's length is its element there, and a write to any other index goes through
// ElementForWrite.
inline RValue* CExecutor::OneListElement(const RInstr& in, bool forWrite) {
    int32_t index;
    if (ArrayIndex(Operand(in.c), index)) return nullptr; // the general way reports it
    // Uses the same list choice as Get: self's list when the instruction names self, globals for a
    // global or a declared global id, self's list otherwise.
    CVariableList& list = in.inst == kInstSelf                               ? *selfVars_
                          : in.inst == kInstGlobal || st_.IsGlobalVar(in.id) ? st_.globals
                                                                             : *selfVars_;
    int slot = list.Find(in.id, in.hint);
    if (slot < 0) {
        if (!forWrite) return nullptr;
        slot = list.FindOrAdd(in.id);
    }
    // The slot found is kept in hint for the next Find.
    in.hint = slot;
    RVariable& v = list.At(slot);
    if (index == 0) return &v.value;
    // One index below the row length: row 0.
    if (!v.rows.empty() && size_t(index) < v.rows[0].size()) return &v.rows[0][size_t(index)];
    return forWrite ? &CVariableList::ElementForWrite(v, index) : nullptr;
}

// The end of a counting loop: the step, one loop iteration, the condition.
#define QUARROW_FOR_CASES(N)                                                                       \
    op_For##N : {                                                                                  \
        RValue& v = R[ip->a];                                                                      \
        const RValue& bound = Operand(ip->c);                                                      \
        if (v.IsReal() && bound.IsReal()) {                                                        \
            const double x = ip->binop == kOpPlus ? v.Real() + ip->k : v.Real() - ip->k;           \
            v.SetReal(x);                                                                          \
            if (!LoopStep(ip->pos2)) return false;                                                 \
            if (Compare<Arith::N>(x, bound.Real())) QUARROW_JUMP(ip->target);                      \
            QUARROW_NEXT();                                                                        \
        }                                                                                          \
        const int truth = CountingStepSlow(*ip, CodeOf(Arith::N));                                 \
        if (truth < 0) return false;                                                               \
        if (truth) QUARROW_JUMP(ip->target);                                                       \
        QUARROW_NEXT();                                                                            \
    }

// Each instruction ends by jumping straight to the next one's code (threaded dispatch).
#define QUARROW_NEXT()                                                                             \
    do {                                                                                           \
        ++ip;                                                                                      \
        goto* kDispatch[size_t(ip->op)];                                                           \
    } while (0)
// A conditional jump: taken when the truth equals the instruction's sense, counting a loop
// iteration first when asked.
#define QUARROW_BRANCH(truth)                                                                      \
    do {                                                                                           \
        if (bool(truth) == bool(ip->flags & kFlagSense)) {                                         \
            if ((ip->flags & kFlagStepTaken) && !LoopStep(ip->pos2)) return false;                 \
            QUARROW_JUMP(ip->target);                                                              \
        }                                                                                          \
        QUARROW_NEXT();                                                                            \
    } while (0)
// target counts bytes from the first instruction, since code is a char pointer.
#define QUARROW_JUMP(target)                                                                       \
    do {                                                                                           \
        ip = reinterpret_cast<const RInstr*>(code + (target));                                     \
        goto* kDispatch[size_t(ip->op)];                                                           \
    } while (0)

// The table lists the labels in QUARROW_OPS order, so an Op value indexes its own handler. Every
// handler ends by jumping on or returning and never falls into the next label; R caches the
// frame's registers.
bool CExecutor::Loop(const RInstr* ip) {
#define QUARROW_LABEL(name) &&op_##name,
    static const void* const kDispatch[] = {QUARROW_OPS(QUARROW_LABEL)};
#undef QUARROW_LABEL
    const char* const code = reinterpret_cast<const char*>(ip);
    RValue* const R = regs_;
    goto* kDispatch[size_t(ip->op)];
    {
    op_Move:
        R[ip->a] = R[ip->b];
        QUARROW_NEXT();
    op_LoadReal:
        R[ip->a].SetReal(ip->k);
        QUARROW_NEXT();
    op_LoadConst:
        R[ip->a] = prog_.constants[ip->b];
        QUARROW_NEXT();
    op_LoadLocal:
        // A local that still holds the undefined marker goes to ReadFailed, and a false answer
        // ends the run.
        if (!st_.IsUndefinedLocal(R[ip->b]))
            R[ip->a] = R[ip->b];
        else if (!ReadFailed(*ip, ip->id, 0, R[ip->a]))
            return false;
        QUARROW_NEXT();
    op_EnsureLocal:
        // Checks a local in place and leaves it untouched when it is defined.
        if (st_.IsUndefinedLocal(R[ip->a]) && !ReadFailed(*ip, ip->id, 0, R[ip->a])) return false;
        QUARROW_NEXT();
    op_GetArg:
        // currentArguments are the arguments of the running script call. ArgsIn copies the first b
        // of them into registers a onward, and SetArg writes one back.
        R[ip->a] = st_.currentArguments[ip->b];
        QUARROW_NEXT();
    op_ArgsIn : {
        const RValue* slots = st_.currentArguments;
        for (uint32_t i = 0; i < ip->b; ++i) R[ip->a + i] = slots[i];
        QUARROW_NEXT();
    }
    op_SetArg:
        st_.currentArguments[ip->b] = Operand(ip->c);
        QUARROW_NEXT();
    op_Get:
    op_GetSelf:
    op_GetGlobal : {
        // An unqualified id goes to globals once it is declared global, and to self's list
        // otherwise. The slot found is cached in hint, and a variable that is not found goes to
        // Read with the instruction's instance.
        const CVariableList& list = ip->op == Op::GetSelf ? *selfVars_
                                    : ip->op == Op::GetGlobal || st_.IsGlobalVar(ip->id)
                                        ? st_.globals
                                        : *selfVars_;
        const int slot = list.Find(ip->id, ip->hint);
        if (slot >= 0) {
            ip->hint = slot;
            R[ip->a] = list.At(slot).value;
        } else if (!Read(*ip, ip->inst, ip->id, 0, R[ip->a])) {
            return false;
        }
        QUARROW_NEXT();
    }
    op_GetFixed:
        // A fixed instance always takes the general read.
        if (!Read(*ip, ip->inst, ip->id, 0, R[ip->a])) return false;
        QUARROW_NEXT();
    op_Set:
    op_SetSelf:
    op_SetGlobal : {
        CVariableList& list = ip->op == Op::SetSelf                                ? *selfVars_
                              : ip->op == Op::SetGlobal || st_.IsGlobalVar(ip->id) ? st_.globals
                                                                                   : *selfVars_;
        // FindOrAdd creates the variable on its first assignment.
        const int slot = list.FindOrAdd(ip->id, ip->hint);
        ip->hint = slot;
        RValue& stored = list.At(slot).value;
        if (ip->flags & kFlagMoveSource)
            stored = std::move(R[ip->c]);
        else
            stored = Operand(ip->c);
        QUARROW_NEXT();
    }
    op_OpSet : {
        // An existing variable is updated in place, reals inline and other values by BinaryOp; a
        // missing one goes to AssignFixed.
        CVariableList& list = ip->inst == kInstSelf                                ? *selfVars_
                              : ip->inst == kInstGlobal || st_.IsGlobalVar(ip->id) ? st_.globals
                                                                                   : *selfVars_;
        const int slot = list.Find(ip->id, ip->hint);
        if (slot >= 0) {
            ip->hint = slot;
            RValue& stored = list.At(slot).value;
            const RValue& v = Operand(ip->c);
            double out;
            if (stored.IsReal() && v.IsReal() &&
                CompoundReal(ip->binop, stored.Real(), v.Real(), out)) {
                stored.SetReal(out);
            } else if (const char* err = BinaryOp(ip->binop, stored, v)) {
                return Fail(ip->pos, err);
            }
            QUARROW_NEXT();
        }
        if (!AssignFixed(*ip)) return false;
        QUARROW_NEXT();
    }
    op_SetFixed:
    op_OpSetFixed:
        if (!AssignFixed(*ip)) return false;
        QUARROW_NEXT();
    op_GetX:
        // Register a is the destination here, while SetX and OpSetX read their value from operand
        // a.
        if (ip->flags & kFlagOneList) {
            if (const RValue* e = OneListElement(*ip, false)) {
                R[ip->a] = *e;
                QUARROW_NEXT();
            }
        }
        if (!GetIndexed(*ip)) return false;
        QUARROW_NEXT();
    op_SetX:
        if (ip->flags & kFlagOneList) {
            if (RValue* e = OneListElement(*ip, true)) {
                if (ip->flags & kFlagMoveSource)
                    *e = std::move(R[ip->a]);
                else
                    *e = Operand(ip->a);
                QUARROW_NEXT();
            }
        }
        if (!SetIndexed(*ip)) return false;
        QUARROW_NEXT();
    op_OpSetX:
        if (ip->flags & kFlagOneList) {
            // The fast path is taken only for an existing element; a missing one goes to
            // SetIndexed.
            if (RValue* e = OneListElement(*ip, false)) {
                const RValue& v = Operand(ip->a);
                double out;
                if (e->IsReal() && v.IsReal() && CompoundReal(ip->binop, e->Real(), v.Real(), out))
                    e->SetReal(out);
                else if (const char* err = BinaryOp(ip->binop, *e, v))
                    return Fail(ip->pos, err);
                QUARROW_NEXT();
            }
        }
        if (!SetIndexed(*ip)) return false;
        QUARROW_NEXT();
    op_CheckInst:
        // A string cannot name an instance.
        if (Operand(ip->a).IsString()) return Fail(ip->pos, "Wrong type of variable index");
        QUARROW_NEXT();
    op_CheckIndex : {
        int32_t k;
        // Only validates the index; the integer is discarded.
        if (const char* err = ArrayIndex(Operand(ip->a), k)) return Fail(ip->pos, err);
        QUARROW_NEXT();
    }
    op_CallScript:
        // The arguments are the c registers from b, passed as an array of kMaxArguments values,
        // and the result lands in register a.
        if (!CallScript(st_, ip->id, self_, other_,
                        *reinterpret_cast<RValue(*)[kMaxArguments]>(R + ip->b), int(ip->c),
                        R[ip->a]))
            return ScriptCallFailed(*ip);
        QUARROW_NEXT();
    op_CallBuiltIn:
    op_CallExtension:
        if (!Call(*ip)) return false;
        QUARROW_NEXT();
        // Expands QUARROW_ARITH_CASES for each operator that QUARROW_ARITH_OPS lists.
        QUARROW_ARITH_OPS(QUARROW_ARITH_CASES)
    op_Binary:
        if (!BinarySlow(*ip, ip->sub, R[ip->a], Operand(ip->b), Operand(ip->c))) return false;
        QUARROW_NEXT();
    op_Unary:
        if (!Unary(*ip)) return false;
        QUARROW_NEXT();
    op_Jump:
        QUARROW_JUMP(ip->target);
    op_JumpIf : {
        if ((ip->flags & kFlagLoopStep) && !LoopStep(ip->pos2)) return false;
        const RValue& v = Operand(ip->a);
        // A string condition is an error, and its message depends on whether sub asks for a
        // boolean.
        if (v.IsString())
            return Fail(ip->pos, ip->sub == kCondBoolean ? "Boolean expression expected"
                                                         : "Expression expected");
        QUARROW_BRANCH(RealIsTrue(v.Real()));
    }
        QUARROW_COMPARE_OPS(QUARROW_JUMP_CASES)
    op_JCompare : {
        if ((ip->flags & kFlagLoopStep) && !LoopStep(ip->pos2)) return false;
        const int truth = CompareSlow(*ip, ip->sub, Operand(ip->b), Operand(ip->c));
        if (truth < 0) return false;
        QUARROW_BRANCH(truth);
    }
        // For each comparison, the end of a counting loop: the variable moves by k, up or down as
        // binop says, one iteration is counted, and the loop jumps back to target while the
        // condition holds. Example: v = 1, k = 1 and bound 3 with Le give 2, and 2 <= 3 jumps
        // back.
        QUARROW_COMPARE_OPS(QUARROW_FOR_CASES)
    op_LoopStep:
        if (!LoopStep(ip->pos)) return false;
        QUARROW_NEXT();
    op_RepeatInit : {
        const RValue& count = Operand(ip->b);
        if (count.IsString()) return Fail(ip->pos, "Repeat count must be a number");
        // The count is rounded to an int64, and a count of zero or less makes the first RepeatNext
        // jump out.
        st_.aux[auxBase_ + ip->a].remaining = RoundToInt64(count.Real());
        QUARROW_NEXT();
    }
    op_RepeatNext : {
        AuxSlot& r = st_.aux[auxBase_ + ip->a];
        // Jumps to target once the count is used up. Each pass takes one and counts an iteration,
        // so a count of 3 passes three times and jumps on the fourth.
        if (r.remaining <= 0) {
            QUARROW_JUMP(ip->target);
        }
        --r.remaining;
        if (!LoopStep(ip->pos)) return false;
        QUARROW_NEXT();
    }
    op_WithInit : {
        const int some = WithInit(*ip);
        if (some < 0) return false;
        // On 0 the body is skipped; self and other are unchanged because WithInit touches only the
        // slot.
        if (some == 0) {
            QUARROW_JUMP(ip->target);
        }
        QUARROW_NEXT();
    }
    op_WithNext:
        // When no instance is left, WithNext has already restored self and other, and the jump
        // leaves the loop.
        if (!WithNext(*ip)) {
            QUARROW_JUMP(ip->target);
        }
        QUARROW_NEXT();
    op_WithBreak:
        // Puts self and other back as they were before the `with`. A loop over many instances
        // jumps to target, while a single instance falls through to the next instruction.
        WithRestore(ip->a);
        if (st_.aux[auxBase_ + ip->a].mode != AuxSlot::kSingle) {
            QUARROW_JUMP(ip->target);
        }
        QUARROW_NEXT();
    op_CaseJump:
        // Jumps to the case body when the value is the same as the label's.
        if (Operand(ip->a).SameAs(Operand(ip->b))) {
            QUARROW_JUMP(ip->target);
        }
        QUARROW_NEXT();
    op_GlobalVar:
        // After the declaration, IsGlobalVar sends this id's unqualified reads and writes to
        // globals.
        DeclareGlobalVar(ip->id);
        QUARROW_NEXT();
    op_Return : {
        RValue& v = (ip->a & kConstOperand) ? const_cast<RValue&>(Operand(ip->a)) : R[ip->a];
        // Reals are copied as reals and a constant is copied, while a register's value is moved
        // because the frame is given back on return.
        if (v.IsReal())
            result_->SetReal(v.Real());
        else if (ip->a & kConstOperand)
            *result_ = v;
        else
            *result_ = std::move(v); // the frame ends here
        return true;
    }
    op_End:
        // End leaves the result as the caller passed it.
        return true;
    op_Error:
        // An error found at compile time is raised only when reached, at its own position.
        return Fail(ip->pos, prog_.messages[size_t(ip->id)]);
    }
}

#undef QUARROW_ARITH_CASES
#undef QUARROW_JUMP_CASES
#undef QUARROW_FOR_CASES
#undef QUARROW_NEXT
#undef QUARROW_JUMP
#undef QUARROW_BRANCH

} // namespace quarrow

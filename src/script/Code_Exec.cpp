#include "script/Code_Exec.h"

#include "runner/Support_Real.h"
#include "script/Code_Compile.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Host.h"
#include "script/Code_Operator.h"
#include "script/Script_Main.h"
#include "script/Variable_Main.h"

#include <cstdint>
#include <utility>

namespace quarrow {

namespace {

IInstanceHost* g_host = nullptr;
int g_depth = 0;
uintptr_t g_stackBase = 0;
int64_t g_loopBudget = -1;

// Counts nested executions and refuses one that would go too deep.
class DepthGuard {
  public:
    DepthGuard() {
        auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        if (g_depth == 0) g_stackBase = here;
        ++g_depth;
        // The stack grows downwards; a frame above the base cannot be ours to judge.
        tooDeep_ =
            g_depth > kMaxExecDepth || (here < g_stackBase && g_stackBase - here > kMaxExecStack);
    }
    ~DepthGuard() { --g_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool TooDeep() const { return tooDeep_; }

  private:
    bool tooDeep_;
};

// The registers of every running execution, one frame above the other. Frames live in chunks
// that never move, so a register stays where it is while the calls it waits for run; free
// registers hold reals only.
class RegisterStack {
  public:
    struct Mark {
        size_t chunk;
        uint32_t top;
    };

    // Null when the frames would exceed the bound.
    RValue* Push(uint32_t n, Mark& mark) {
        mark = {chunk_, top_};
        if (!chunks_.empty() && n <= chunks_[chunk_].size - top_) {
            RValue* r = chunks_[chunk_].regs.get() + top_;
            top_ += n;
            return r;
        }
        const size_t next = chunks_.empty() ? 0 : chunk_ + 1;
        if (next == chunks_.size() || chunks_[next].size < n) {
            const uint32_t size = n > kChunk ? n : kChunk;
            const size_t old = next < chunks_.size() ? chunks_[next].size : 0;
            if (total_ - old + size > kMaxRegisters) return nullptr;
            Chunk c{std::make_unique<RValue[]>(size), size};
            if (next == chunks_.size())
                chunks_.push_back(std::move(c));
            else
                chunks_[next] = std::move(c);
            total_ = total_ - old + size;
        }
        chunk_ = next;
        top_ = n;
        return chunks_[chunk_].regs.get();
    }

    void Pop(RValue* regs, uint32_t n, const Mark& mark) {
        for (uint32_t i = 0; i < n; ++i)
            if (regs[i].IsString()) regs[i].SetReal(0);
        chunk_ = mark.chunk;
        top_ = mark.top;
    }

  private:
    static constexpr uint32_t kChunk = 1 << 14;
    static constexpr size_t kMaxRegisters = size_t{1} << 22;
    struct Chunk {
        std::unique_ptr<RValue[]> regs;
        uint32_t size;
    };
    std::vector<Chunk> chunks_;
    size_t chunk_ = 0;
    uint32_t top_ = 0;
    size_t total_ = 0;
};

RegisterStack g_registers;

// The state of a running `repeat` or `with`.
struct AuxSlot {
    enum Mode : int32_t { kSingle, kAll, kFamily };
    int64_t remaining = 0;
    CInstance* savedSelf = nullptr;
    CInstance* savedOther = nullptr;
    CVariableList* savedVars = nullptr;
    CInstance* single = nullptr;
    Mode mode = kSingle;
    int32_t object = 0;
    int32_t next = 0;
    int32_t count = 0;
};

std::vector<AuxSlot> g_aux;

enum class Arith { Add, Sub, Mul, Div, IDiv, Mod, Lt, Le, Eq, Ne, Ge, Gt };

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
    return Compare<A>(l, r) ? 1 : 0;
}

// The compound operators on two reals that need no general routine.
inline bool CompoundReal(int32_t op, double l, double r, double& out) {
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
    g_host = host;
}
IInstanceHost* InstanceHost() {
    return g_host;
}
void SetLoopBudget(int64_t iterations) {
    g_loopBudget = iterations;
}

bool Execute(const CCode& code, CInstance* self, CInstance* other, RValue& result) {
    ClearRecorded();
    if (!code.Compiled()) {
        RecordError(code, 1, "Internal Error: Executing non-compiled code.");
        return false;
    }
    if (code.GetKind() == CCode::kConstant) {
        result = code.Constant();
        return true;
    }
    if (!self || !other || !g_host) {
        RecordError(code, 1, "Internal Error: Executing code for nil instance.");
        return false;
    }
    DepthGuard guard;
    if (guard.TooDeep()) {
        RecordError(code, 1, "Recursion too deep.");
        return false;
    }
    CExecutor ex(code, self, other, &result);
    return ex.Run();
}

bool ExecuteAndReport(const CCode& code, CInstance* self, CInstance* other, RValue& result) {
    if (Execute(code, self, other, result)) return true;
    ReportRuntimeError(LastCodeError(), false);
    ClearRecorded();
    return false;
}

bool ExecuteInScript(const CCode& code, CInstance* self, CInstance* other, RValue& result) {
    if (Execute(code, self, other, result)) return true;
    result = RValue("ERROR");
    return false;
}

CExecutor::CExecutor(const CCode& code, CInstance* self, CInstance* other, RValue* result)
    : code_(code), prog_(code.Program()), self_(self), other_(other),
      selfVars_(&g_host->Variables(self)), host_(g_host), result_(result) {}

CExecutor::~CExecutor() = default;

bool CExecutor::Fail(int32_t pos, std::string_view message) {
    RecordError(code_, pos, message);
    return false;
}

bool CExecutor::LoopStep(int32_t pos) {
    if (g_loopBudget < 0) return true;
    if (g_loopBudget == 0) return Fail(pos, "Loop budget exhausted.");
    --g_loopBudget;
    return true;
}

const RValue& CExecutor::Operand(uint32_t o) const {
    return (o & kConstOperand) ? prog_.constants[o & ~kConstOperand] : regs_[o];
}

bool CExecutor::Run() {
    RegisterStack::Mark mark;
    const uint32_t n = prog_.registers;
    regs_ = g_registers.Push(n, mark);
    if (!regs_) {
        RecordError(code_, 1, "Recursion too deep.");
        return false;
    }
    for (uint32_t s : prog_.undefinedAtStart) regs_[s] = UndefinedLocal();
    auxBase_ = g_aux.size();
    if (prog_.auxSlots > 0) g_aux.resize(auxBase_ + prog_.auxSlots);
    const bool ok = Loop(prog_.code.data());
    if (prog_.auxSlots > 0) g_aux.resize(auxBase_);
    g_registers.Pop(regs_, n, mark);
    return ok;
}

// The right operand may be the same register as the destination; the result is only stored
// once the operator succeeded.
bool CExecutor::BinarySlow(const RInstr& in, int32_t op, RValue& dst, const RValue& l,
                           const RValue& r) {
    const char* err;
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
    RValue t(l);
    if (const char* err = BinaryOp(op, t, r)) return Fail(in.pos, err) ? 1 : -1;
    return RealIsTrue(t.Real()) ? 1 : 0;
}

bool CExecutor::BinarySlowK(const RInstr& in, int32_t op, const RValue& v, bool kLeft) {
    const RValue k(in.k);
    return kLeft ? BinarySlow(in, op, regs_[in.a], k, v) : BinarySlow(in, op, regs_[in.a], v, k);
}

int CExecutor::CompareSlowK(const RInstr& in, int32_t op, const RValue& l) {
    return CompareSlow(in, op, l, RValue(in.k));
}

bool CExecutor::Unary(const RInstr& in) {
    RValue v = Operand(in.b);
    if (const char* err = UnaryOp(in.sub, v)) return Fail(in.pos, err);
    regs_[in.a] = std::move(v);
    return true;
}

// An assignment to a variable of a fixed instance, the general way.
bool CExecutor::AssignFixed(const RInstr& in) {
    RValue v = (in.flags & kFlagMoveSource) ? std::move(regs_[in.c]) : Operand(in.c);
    return Assign(in, in.inst, 0, v);
}

bool CExecutor::GetIndexed(const RInstr& in) {
    int32_t inst, index;
    return Resolve(in, inst, index) && Read(in, inst, in.id, index, regs_[in.a]);
}

bool CExecutor::SetIndexed(const RInstr& in) {
    int32_t inst, index;
    if (!Resolve(in, inst, index)) return false;
    RValue v = (in.flags & kFlagMoveSource) ? std::move(regs_[in.a]) : Operand(in.a);
    return Assign(in, inst, index, v);
}

bool CExecutor::Call(const RInstr& in) {
    RValue* args = regs_ + in.b;
    RValue& out = regs_[in.a];
    const int argc = int(in.c);
    switch (in.op) {
    case Op::CallScript: {
        auto& slots = *reinterpret_cast<RValue(*)[kMaxArguments]>(args);
        if (CallScript(in.id, self_, other_, slots, argc, out)) return true;
        // A failure that recorded nothing must not leave an older message to be reported.
        if (!ErrorRecorded()) Fail(in.pos, "Unknown function or script: " + ScriptName(in.id));
        return false;
    }
    case Op::CallExtension: {
        const RExtensionHooks& ext = ExtensionHooks();
        out.SetReal(0);
        if (ext.call && ext.call(in.id, self_, other_, argc, args, out)) return true;
        if (!ErrorRecorded()) Fail(in.pos, "Unknown function or script: <undefined>");
        return false;
    }
    default: {
        out.SetReal(0);
        const RFunction* fn = Function(in.id);
        if (!fn) return true;
        if (!fn->handler) {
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
    const RValue& target = Operand(in.b);
    if (target.IsString()) return Fail(in.pos, "Object id expected") ? 1 : -1;
    const int32_t v = RoundToInt32(target.Real());
    AuxSlot& w = g_aux[auxBase_ + in.a];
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
    w.savedSelf = self_;
    w.savedOther = other_;
    w.savedVars = selfVars_;
    return none ? 0 : 1;
}

// Moves to the next instance of a `with`; false when there is none (self and other are back).
bool CExecutor::WithNext(const RInstr& in) {
    AuxSlot& w = g_aux[auxBase_ + in.a];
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
    const AuxSlot& w = g_aux[auxBase_ + aux];
    self_ = w.savedSelf;
    other_ = w.savedOther;
    selfVars_ = w.savedVars;
}

#define QUARROW_ARITH_CASES(N)                                                                     \
    case Op::N##RR: {                                                                              \
        const RValue& l = R[in.b];                                                                 \
        const RValue& r = R[in.c];                                                                 \
        if (l.IsReal() && r.IsReal() && !NeedsGeneral<Arith::N>(r.Real()))                         \
            R[in.a].SetReal(Arithmetic<Arith::N>(l.Real(), r.Real()));                             \
        else if (!BinarySlow(in, CodeOf(Arith::N), R[in.a], l, r))                                 \
            return false;                                                                          \
        break;                                                                                     \
    }                                                                                              \
    case Op::N##RK: {                                                                              \
        const RValue& l = R[in.b];                                                                 \
        if (l.IsReal() && !NeedsGeneral<Arith::N>(in.k))                                           \
            R[in.a].SetReal(Arithmetic<Arith::N>(l.Real(), in.k));                                 \
        else if (!BinarySlowK(in, CodeOf(Arith::N), l, false))                                     \
            return false;                                                                          \
        break;                                                                                     \
    }                                                                                              \
    case Op::N##KR: {                                                                              \
        const RValue& r = R[in.c];                                                                 \
        if (r.IsReal() && !NeedsGeneral<Arith::N>(r.Real()))                                       \
            R[in.a].SetReal(Arithmetic<Arith::N>(in.k, r.Real()));                                 \
        else if (!BinarySlowK(in, CodeOf(Arith::N), r, true))                                      \
            return false;                                                                          \
        break;                                                                                     \
    }

// The comparing jumps: count the loop iteration when asked, compare (a truth of -1 is an
// error), jump on the sense.
#define QUARROW_JUMP_CASES(N)                                                                      \
    case Op::J##N##RR:                                                                             \
    case Op::J##N##RK: {                                                                           \
        if ((in.flags & kFlagLoopStep) && !LoopStep(in.pos2)) return false;                        \
        const RValue& l = R[in.b];                                                                 \
        int truth;                                                                                 \
        if (in.op == Op::J##N##RK)                                                                 \
            truth = l.IsReal() ? Compare<Arith::N>(l.Real(), in.k)                                 \
                               : CompareSlowK(in, CodeOf(Arith::N), l);                            \
        else if (l.IsReal() && R[in.c].IsReal())                                                   \
            truth = Compare<Arith::N>(l.Real(), R[in.c].Real());                                   \
        else                                                                                       \
            truth = CompareSlow(in, CodeOf(Arith::N), l, R[in.c]);                                 \
        if (truth < 0) return false;                                                               \
        if (bool(truth) == bool(in.flags & kFlagSense)) {                                          \
            if ((in.flags & kFlagStepTaken) && !LoopStep(in.pos2)) return false;                   \
            ip = code + in.target;                                                                 \
            continue;                                                                              \
        }                                                                                          \
        break;                                                                                     \
    }

bool CExecutor::Loop(const RInstr* ip) {
    const RInstr* const code = ip;
    RValue* const R = regs_;
    for (;;) {
        const RInstr& in = *ip;
        switch (in.op) {
        case Op::Move:
            R[in.a] = R[in.b];
            break;
        case Op::LoadReal:
            R[in.a].SetReal(in.k);
            break;
        case Op::LoadConst:
            R[in.a] = prog_.constants[in.b];
            break;
        case Op::LoadLocal:
            if (!IsUndefinedLocal(R[in.b]))
                R[in.a] = R[in.b];
            else if (!ReadFailed(in, in.id, 0, R[in.a]))
                return false;
            break;
        case Op::EnsureLocal:
            if (IsUndefinedLocal(R[in.a]) && !ReadFailed(in, in.id, 0, R[in.a])) return false;
            break;
        case Op::GetArg:
            R[in.a] = ArgumentSlots()[in.b];
            break;
        case Op::SetArg:
            ArgumentSlots()[in.b] = Operand(in.c);
            break;
        case Op::Get:
        case Op::GetSelf:
        case Op::GetGlobal: {
            const CVariableList& list = in.op == Op::GetSelf ? *selfVars_
                                        : in.op == Op::GetGlobal || IsGlobalVar(in.id)
                                            ? GlobalVariables()
                                            : *selfVars_;
            const int slot = list.Find(in.id, in.hint);
            if (slot >= 0) {
                in.hint = slot;
                R[in.a] = list.At(slot).value;
            } else if (!Read(in, in.inst, in.id, 0, R[in.a])) {
                return false;
            }
            break;
        }
        case Op::GetFixed:
            if (!Read(in, in.inst, in.id, 0, R[in.a])) return false;
            break;
        case Op::Set:
        case Op::SetSelf:
        case Op::SetGlobal: {
            CVariableList& list = in.op == Op::SetSelf                           ? *selfVars_
                                  : in.op == Op::SetGlobal || IsGlobalVar(in.id) ? GlobalVariables()
                                                                                 : *selfVars_;
            const int slot = list.FindOrAdd(in.id, in.hint);
            in.hint = slot;
            RValue& stored = list.At(slot).value;
            if (in.flags & kFlagMoveSource)
                stored = std::move(R[in.c]);
            else
                stored = Operand(in.c);
            break;
        }
        case Op::OpSet: {
            CVariableList& list = in.inst == kInstSelf                           ? *selfVars_
                                  : in.inst == kInstGlobal || IsGlobalVar(in.id) ? GlobalVariables()
                                                                                 : *selfVars_;
            const int slot = list.Find(in.id, in.hint);
            if (slot >= 0) {
                in.hint = slot;
                RValue& stored = list.At(slot).value;
                const RValue& v = Operand(in.c);
                double out;
                if (stored.IsReal() && v.IsReal() &&
                    CompoundReal(in.binop, stored.Real(), v.Real(), out)) {
                    stored.SetReal(out);
                } else if (const char* err = BinaryOp(in.binop, stored, v)) {
                    return Fail(in.pos, err);
                }
                break;
            }
            if (!AssignFixed(in)) return false;
            break;
        }
        case Op::SetFixed:
        case Op::OpSetFixed:
            if (!AssignFixed(in)) return false;
            break;
        case Op::GetX:
            if (!GetIndexed(in)) return false;
            break;
        case Op::SetX:
        case Op::OpSetX:
            if (!SetIndexed(in)) return false;
            break;
        case Op::CheckInst:
            if (Operand(in.a).IsString()) return Fail(in.pos, "Wrong type of variable index");
            break;
        case Op::CheckIndex: {
            const RValue& v = Operand(in.a);
            if (v.IsString()) return Fail(in.pos, "Wrong type of array index");
            const int64_t k = RoundToInt64(v.Real());
            if (k < 0) return Fail(in.pos, "Negative array index");
            if (k >= CVariableList::kRowLength) return Fail(in.pos, "Array index >= 32000");
            break;
        }
        case Op::CallBuiltIn:
        case Op::CallScript:
        case Op::CallExtension:
            if (!Call(in)) return false;
            break;
            QUARROW_ARITH_OPS(QUARROW_ARITH_CASES)
        case Op::Binary:
            if (!BinarySlow(in, in.sub, R[in.a], Operand(in.b), Operand(in.c))) return false;
            break;
        case Op::Unary:
            if (!Unary(in)) return false;
            break;
        case Op::Jump:
            ip = code + in.target;
            continue;
        case Op::JumpIf: {
            if ((in.flags & kFlagLoopStep) && !LoopStep(in.pos2)) return false;
            const RValue& v = Operand(in.a);
            if (v.IsString())
                return Fail(in.pos, in.sub == kCondBoolean ? "Boolean expression expected"
                                                           : "Expression expected");
            if (RealIsTrue(v.Real()) == bool(in.flags & kFlagSense)) {
                if ((in.flags & kFlagStepTaken) && !LoopStep(in.pos2)) return false;
                ip = code + in.target;
                continue;
            }
            break;
        }
            QUARROW_COMPARE_OPS(QUARROW_JUMP_CASES)
        case Op::JCompare: {
            if ((in.flags & kFlagLoopStep) && !LoopStep(in.pos2)) return false;
            const int truth = CompareSlow(in, in.sub, Operand(in.b), Operand(in.c));
            if (truth < 0) return false;
            if (bool(truth) == bool(in.flags & kFlagSense)) {
                if ((in.flags & kFlagStepTaken) && !LoopStep(in.pos2)) return false;
                ip = code + in.target;
                continue;
            }
            break;
        }
        case Op::LoopStep:
            if (!LoopStep(in.pos)) return false;
            break;
        case Op::RepeatInit: {
            const RValue& count = Operand(in.b);
            if (count.IsString()) return Fail(in.pos, "Repeat count must be a number");
            g_aux[auxBase_ + in.a].remaining = RoundToInt64(count.Real());
            break;
        }
        case Op::RepeatNext: {
            AuxSlot& r = g_aux[auxBase_ + in.a];
            if (r.remaining <= 0) {
                ip = code + in.target;
                continue;
            }
            --r.remaining;
            if (!LoopStep(in.pos)) return false;
            break;
        }
        case Op::WithInit: {
            const int some = WithInit(in);
            if (some < 0) return false;
            if (some == 0) {
                ip = code + in.target;
                continue;
            }
            break;
        }
        case Op::WithNext:
            if (!WithNext(in)) {
                ip = code + in.target;
                continue;
            }
            break;
        case Op::WithBreak:
            WithRestore(in.a);
            if (g_aux[auxBase_ + in.a].mode != AuxSlot::kSingle) {
                ip = code + in.target;
                continue;
            }
            break;
        case Op::CaseJump:
            if (Operand(in.a).SameAs(Operand(in.b))) {
                ip = code + in.target;
                continue;
            }
            break;
        case Op::GlobalVar:
            DeclareGlobalVar(in.id);
            break;
        case Op::Return:
            if (in.a & kConstOperand)
                *result_ = Operand(in.a);
            else
                *result_ = std::move(R[in.a]); // the frame ends here
            return true;
        case Op::End:
            return true;
        case Op::Error:
            return Fail(in.pos, prog_.messages[size_t(in.id)]);
        case Op::Count_:
            return Fail(in.pos, "Statement expected.");
        }
        ++ip;
    }
}

#undef QUARROW_ARITH_CASES
#undef QUARROW_JUMP_CASES

} // namespace quarrow

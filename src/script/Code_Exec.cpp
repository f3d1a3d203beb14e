#include "script/Code_Exec.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Host.h"
#include "script/Code_Operator.h"
#include "script/Script_Main.h"
#include "runner/Support_Real.h"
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
    const CNode& root = code.Root();
    if (code.GetKind() == CCode::kExpression) return ex.Eval(root, result);
    if (root.kind == kNodeEmptyProgram) return true;
    if (root.kind != kNodeBlock) {
        RecordError(code, root.pos, "This is not a program.");
        return false;
    }
    return ex.Run(root) != kStatusError;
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
    : code_(code), self_(self), other_(other), selfVars_(&g_host->Variables(self)), host_(g_host),
      result_(result) {}

bool CExecutor::Fail(const CNode& n, std::string_view message) {
    RecordError(code_, n.pos, message);
    return false;
}

bool CExecutor::Eval(const CNode& n, RValue& out) {
    switch (n.kind) {
    case kNodeConstant:
        out = n.value;
        return true;
    case kNodeFixedVariable:
        // The common case, a plain variable of self, a local or a global, read directly.
        if (n.id >= kFirstUserVariable) {
            if (CVariableList* list = ListFor(n.instance, n.id, false)) {
                int slot = list->Find(n.id, n.slotHint);
                if (slot >= 0) {
                    n.slotHint = slot;
                    out = list->At(slot).value;
                    return true;
                }
            }
        }
        if (n.id < kBuiltInVariableLimit && (n.instance == kInstUnset || n.instance == kInstSelf)) {
            const RBuiltInVariable* v = BuiltInVariable(n.id);
            if (v && v->getter) {
                out.SetReal(0);
                v->getter(self_, 0, out);
                return true;
            }
        }
        return ReadVariable(n, out);
    case kNodeVariable:
        return ReadVariable(n, out);
    case kNodeCall:
        return Call(n, out);
    case kNodeUnary: {
        if (!Eval(n.children[0], out)) return false;
        if (const char* err = UnaryOp(n.id, out)) return Fail(n, err);
        return true;
    }
    case kNodeBinary: {
        // The left operand is evaluated into out unless it is a constant; the right one is
        // read where it lives when it can be (nothing runs between that read and its use).
        const CNode& lc = n.children[0];
        const RValue* left = &lc.value;
        if (lc.kind != kNodeConstant) {
            if (!Eval(lc, out)) return false;
            left = &out;
        }
        RValue temp;
        const RValue* right = EvalRef(n.children[1], temp);
        if (!right) return false;
        if (left->IsReal() && right->IsReal()) {
            // Arithmetic and comparisons of two reals, inline; the rest in BinaryOp.
            const double l = left->Real(), r = right->Real();
            switch (n.id) {
            case kOpPlus:
                out.SetReal(l + r);
                return true;
            case kOpMinus:
                out.SetReal(l - r);
                return true;
            case kOpMultiply:
                out.SetReal(l * r);
                return true;
            case kOpDivide:
                if (r == 0) break;
                out.SetReal(l / r);
                return true;
            case kOpDiv:
                if (r == 0) break;
                out.SetReal(DivReals(l, r));
                return true;
            case kOpMod:
                if (r == 0) break;
                out.SetReal(ModReals(l, r));
                return true;
            case kOpLess:
                out.SetReal(l - r < -kCompareEpsilon ? 1 : 0);
                return true;
            case kOpLessEqual:
                out.SetReal(l - r <= kCompareEpsilon ? 1 : 0);
                return true;
            case kOpGreater:
                out.SetReal(l - r > kCompareEpsilon ? 1 : 0);
                return true;
            case kOpGreaterEqual:
                out.SetReal(l - r >= -kCompareEpsilon ? 1 : 0);
                return true;
            default:
                break;
            }
        }
        if (left != &out) out = *left;
        if (const char* err = BinaryOp(n.id, out, *right)) return Fail(n, err);
        return true;
    }
    default:
        return Fail(n, "(Sub-)expression expected.");
    }
}

bool CExecutor::Call(const CNode& n, RValue& out) {
    RValue args[kMaxArguments];
    const int argc = int(n.children.size());
    for (int i = 0; i < argc; ++i)
        if (!Eval(n.children[size_t(i)], args[i])) return false;
    const int32_t f = n.id;
    if (f >= kFirstExtensionFunction) {
        const RExtensionHooks& ext = ExtensionHooks();
        out.SetReal(0);
        if (ext.call && ext.call(f - kFirstExtensionFunction, self_, other_, argc, args, out))
            return true;
        // A failure that recorded nothing must not leave an older message to be reported.
        if (!ErrorRecorded()) Fail(n, "Unknown function or script: <undefined>");
        return false;
    }
    if (f >= kFirstScriptFunction) {
        const int index = f - kFirstScriptFunction;
        if (CallScript(index, self_, other_, args, argc, out)) return true;
        if (!ErrorRecorded()) Fail(n, "Unknown function or script: " + ScriptName(index));
        return false;
    }
    out.SetReal(0);
    const RFunction* fn = Function(f);
    if (!fn) return true;
    if (!fn->handler) {
        ReportRuntimeError("Function " + fn->name + " is not implemented.", false);
        return true;
    }
    fn->handler(self_, other_, argc, out, args);
    return true;
}

bool CExecutor::LoopStep(const CNode& n) {
    if (g_loopBudget < 0) return true;
    if (g_loopBudget == 0) return Fail(n, "Loop budget exhausted.");
    --g_loopBudget;
    return true;
}

const RValue* CExecutor::EvalRef(const CNode& n, RValue& temp) {
    if (n.kind == kNodeConstant) return &n.value;
    if (n.kind == kNodeFixedVariable && n.id >= kFirstUserVariable) {
        if (CVariableList* list = ListFor(n.instance, n.id, false)) {
            int slot = list->Find(n.id, n.slotHint);
            if (slot >= 0) {
                n.slotHint = slot;
                return &list->At(slot).value;
            }
        }
    }
    return Eval(n, temp) ? &temp : nullptr;
}

bool CExecutor::Condition(const CNode& stmt, const CNode& expr, const char* typeError,
                          bool& truth) {
    RValue temp;
    const RValue* v = EvalRef(expr, temp);
    if (!v) return false;
    if (v->IsString()) return Fail(stmt, typeError);
    truth = RealIsTrue(v->Real());
    return true;
}

int CExecutor::Run(const CNode& n) {
    switch (n.kind) {
    case kNodeCall: {
        RValue ignored;
        return Eval(n, ignored) ? kStatusNormal : kStatusError;
    }
    case kNodeAssign:
        return RunAssign(n);
    case kNodeBlock:
        for (const CNode& c : n.children) {
            int st = Run(c);
            if (st != kStatusNormal) return st;
        }
        return kStatusNormal;
    case kNodeIf: {
        bool truth;
        if (!Condition(n, n.children[0], "Expression expected", truth)) return kStatusError;
        if (truth) return Run(n.children[1]);
        if (n.children.size() > 2) return Run(n.children[2]);
        return kStatusNormal;
    }
    case kNodeWhile:
        for (;;) {
            if (!LoopStep(n)) return kStatusError;
            bool truth;
            if (!Condition(n, n.children[0], "Boolean expression expected", truth))
                return kStatusError;
            if (!truth) return kStatusNormal;
            int st = Run(n.children[1]);
            if (st == kStatusBreak) return kStatusNormal;
            if (st == kStatusError || st == kStatusExit) return st;
        }
    case kNodeDo:
        for (;;) {
            if (!LoopStep(n)) return kStatusError;
            int st = Run(n.children[0]);
            if (st == kStatusBreak) return kStatusNormal;
            if (st == kStatusError || st == kStatusExit) return st;
            bool truth;
            if (!Condition(n, n.children[1], "Boolean expression expected", truth))
                return kStatusError;
            if (truth) return kStatusNormal;
        }
    case kNodeFor: {
        int st = Run(n.children[0]);
        if (st != kStatusNormal) return st;
        for (;;) {
            if (!LoopStep(n)) return kStatusError;
            bool truth;
            if (!Condition(n, n.children[1], "Expression expected", truth)) return kStatusError;
            if (!truth) return kStatusNormal;
            st = Run(n.children[3]);
            if (st == kStatusBreak) return kStatusNormal;
            if (st == kStatusError || st == kStatusExit) return st;
            st = Run(n.children[2]);
            if (st != kStatusNormal) return st;
        }
    }
    case kNodeRepeat: {
        RValue count;
        if (!Eval(n.children[0], count)) return kStatusError;
        if (count.IsString()) {
            Fail(n, "Repeat count must be a number");
            return kStatusError;
        }
        int64_t times = RoundToInt64(count.Real());
        for (int64_t i = 0; i < times; ++i) {
            if (!LoopStep(n)) return kStatusError;
            int st = Run(n.children[1]);
            if (st == kStatusBreak) return kStatusNormal;
            if (st == kStatusError || st == kStatusExit) return st;
        }
        return kStatusNormal;
    }
    case kNodeWith:
        return RunWith(n);
    case kNodeReturn: {
        RValue v;
        if (!Eval(n.children[0], v)) return kStatusError;
        *result_ = std::move(v);
        return kStatusExit;
    }
    case kNodeExit:
        return kStatusExit;
    case kNodeBreak:
        return kStatusBreak;
    case kNodeContinue:
        return kStatusContinue;
    case kNodeSwitch:
        return RunSwitch(n);
    case kNodeCase:
        Fail(n, "Case statement only allowed inside switch statement.");
        return kStatusError;
    case kNodeDefault:
        Fail(n, "Default statement only allowed inside switch statement.");
        return kStatusError;
    case kNodeVar:
        return kStatusNormal;
    case kNodeGlobalVar:
        for (const CNode& c : n.children) DeclareGlobalVar(c.id);
        return kStatusNormal;
    default:
        Fail(n, "Statement expected.");
        return kStatusError;
    }
}

int CExecutor::RunBodyFor(const CNode& body, CInstance* inst) {
    CInstance* savedSelf = self_;
    CInstance* savedOther = other_;
    CVariableList* savedVars = selfVars_;
    other_ = self_;
    self_ = inst;
    selfVars_ = &host_->Variables(inst);
    int st = Run(body);
    self_ = savedSelf;
    other_ = savedOther;
    selfVars_ = savedVars;
    return st;
}

int CExecutor::RunWith(const CNode& n) {
    RValue target;
    if (!Eval(n.children[0], target)) return kStatusError;
    if (target.IsString()) {
        Fail(n, "Object id expected");
        return kStatusError;
    }
    const CNode& body = n.children[1];
    const int32_t v = RoundToInt32(target.Real());
    CInstance* single = nullptr;
    switch (v) {
    case kInstLocal:
        Fail(n, "Cannot use local in with statement.");
        return kStatusError;
    case kInstGlobal:
        Fail(n, "Cannot use global in with statement.");
        return kStatusError;
    case kInstNoone:
        return kStatusNormal;
    case kInstUnset:
    case kInstSelf:
        single = self_;
        break;
    case kInstOther:
        single = other_;
        break;
    case kInstAll: {
        const int count = host_->ActiveCount();
        for (int i = 0; i < count; ++i) {
            CInstance* inst = host_->ActiveAt(i);
            if (!inst || host_->IsDestroyed(inst)) continue;
            int st = RunBodyFor(body, inst);
            if (st == kStatusBreak) return kStatusNormal;
            if (st == kStatusError || st == kStatusExit) return st;
        }
        return kStatusNormal;
    }
    default:
        if (v >= 0 && v < kFirstInstanceId) {
            const int count = host_->FamilyCount(v);
            for (int i = 0; i < count; ++i) {
                CInstance* inst = host_->FamilyAt(v, i);
                if (!inst || host_->IsDestroyed(inst)) continue;
                int st = RunBodyFor(body, inst);
                if (st == kStatusBreak) return kStatusNormal;
                if (st == kStatusError || st == kStatusExit) return st;
            }
            return kStatusNormal;
        }
        if (v >= kFirstInstanceId) {
            single = host_->FindInstance(v);
            if (!single || host_->IsDestroyed(single)) return kStatusNormal;
            break;
        }
        return kStatusNormal; // other negative values name nothing
    }
    int st = RunBodyFor(body, single);
    return st == kStatusContinue ? kStatusNormal : st;
}

int CExecutor::RunSwitch(const CNode& n) {
    RValue value;
    if (!Eval(n.children[0], value)) return kStatusError;
    size_t matched = 0;
    for (size_t i = 1; i < n.children.size() && matched == 0; ++i) {
        const CNode& c = n.children[i];
        if (c.kind == kNodeDefault) {
            matched = i;
        } else if (c.kind == kNodeCase) {
            RValue label;
            if (!Eval(c.children[0], label)) return kStatusError;
            if (label.SameAs(value)) matched = i;
        }
    }
    if (matched == 0) return kStatusNormal;
    for (size_t i = matched + 1; i < n.children.size(); ++i) {
        const CNode& c = n.children[i];
        if (c.kind == kNodeCase || c.kind == kNodeDefault) continue;
        int st = Run(c);
        if (st == kStatusBreak) return kStatusNormal;
        if (st != kStatusNormal) return st;
    }
    return kStatusNormal;
}

} // namespace quarrow

// Variable access of the interpreter: resolving a variable node to an instance value and an
// array index, and reading and writing through self, other, all, global, locals, objects and
// instance ids.
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Host.h"
#include "script/Code_Operator.h"
#include "runner/Support_Real.h"
#include "script/Variable_Main.h"

namespace quarrow {

namespace {

bool Get(const CVariableList& list, const CNode& n, int32_t index, RValue& out) {
    int slot = list.Find(n.id, n.slotHint);
    if (slot < 0) return false;
    n.slotHint = slot;
    const RValue* e = CVariableList::Element(list.At(slot), index);
    if (!e) return false;
    out = *e;
    return true;
}

void Set(CVariableList& list, const CNode& n, int32_t index, const RValue& value) {
    int slot = list.FindOrAdd(n.id, n.slotHint);
    n.slotHint = slot;
    CVariableList::ElementForWrite(list.At(slot), index) = value;
}

int32_t AssignOperator(int32_t op) {
    switch (op) {
    case kOpAddAssign:
        return kOpPlus;
    case kOpSubAssign:
        return kOpMinus;
    case kOpMulAssign:
        return kOpMultiply;
    case kOpDivAssign:
        return kOpDivide;
    case kOpOrAssign:
        return kOpBitOr;
    case kOpAndAssign:
        return kOpBitAnd;
    case kOpXorAssign:
        return kOpBitXor;
    default:
        return 0;
    }
}

} // namespace

CVariableList& CExecutor::VariablesOf(CInstance* inst) {
    return inst == self_ ? *selfVars_ : host_->Variables(inst);
}

bool CExecutor::ResolveTarget(const CNode& n, int32_t& inst, int32_t& index) {
    if (n.kind == kNodeFixedVariable) {
        inst = n.instance;
        index = 0;
        return true;
    }
    RValue v;
    if (!Eval(n.children[0], v)) return false;
    if (v.IsString()) return Fail(n, "Wrong type of variable index");
    inst = RoundToInt32(v.Real());
    index = 0;
    for (size_t i = 1; i < n.children.size(); ++i) {
        if (!Eval(n.children[i], v)) return false;
        if (v.IsString()) return Fail(n, "Wrong type of array index");
        int64_t k = RoundToInt64(v.Real());
        if (k < 0) return Fail(n, "Negative array index");
        if (k >= CVariableList::kRowLength) return Fail(n, "Array index >= 32000");
        index = i == 1 ? int32_t(k) : index * CVariableList::kRowLength + int32_t(k);
    }
    return true;
}

bool CExecutor::ReadVariable(const CNode& n, RValue& out) {
    int32_t inst, index;
    if (!ResolveTarget(n, inst, index)) return false;
    if (const CVariableList* list = ListFor(inst, n.id, false)) {
        int slot = list->Find(n.id, n.slotHint);
        if (slot >= 0) {
            n.slotHint = slot;
            if (const RValue* e = CVariableList::Element(list->At(slot), index)) {
                out = *e;
                return true;
            }
        }
    }
    return ReadResolved(n, inst, index, out);
}

bool CExecutor::ReadResolved(const CNode& n, int32_t inst, int32_t index, RValue& out) {
    if (Lookup(n, inst, index, out)) return true;
    if (TreatUninitializedAsZero()) {
        out.SetReal(0);
        return true;
    }
    std::string message = "Unknown variable " + NameOfId(n.id);
    if (index != 0) message += " or array index out of bounds";
    return Fail(n, message);
}

bool CExecutor::LookupIn(const CNode& n, CInstance* inst, int32_t index, RValue& out) {
    if (n.id < kBuiltInVariableLimit) {
        out = GetBuiltIn(inst, n.id, index);
        return true;
    }
    return Get(VariablesOf(inst), n, index, out);
}

bool CExecutor::Lookup(const CNode& n, int32_t inst, int32_t index, RValue& out) {
    switch (inst) {
    case kInstLocal:
        return hasLocals_ && Get(locals_, n, index, out);
    case kInstUnset:
        if (IsGlobalVar(n.id)) return Get(GlobalVariables(), n, index, out);
        return LookupIn(n, self_, index, out);
    case kInstGlobal:
        return Get(GlobalVariables(), n, index, out);
    case kInstNoone:
        return false;
    case kInstAll: {
        const int count = host_->ActiveCount();
        for (int i = 0; i < count; ++i) {
            CInstance* p = host_->ActiveAt(i);
            if (p && !host_->IsDestroyed(p)) return LookupIn(n, p, index, out);
        }
        return false;
    }
    case kInstOther:
        return LookupIn(n, other_, index, out);
    case kInstSelf:
        return LookupIn(n, self_, index, out);
    default:
        if (inst >= 0 && inst < kFirstInstanceId) {
            const int count = host_->FamilyCount(inst);
            for (int i = 0; i < count; ++i) {
                CInstance* p = host_->FamilyAt(inst, i);
                if (p && !host_->IsDestroyed(p)) return LookupIn(n, p, index, out);
            }
            return false;
        }
        if (inst >= kFirstInstanceId) {
            CInstance* p = host_->FindInstance(inst);
            return p && !host_->IsDestroyed(p) && LookupIn(n, p, index, out);
        }
        return false;
    }
}

bool CExecutor::WriteTo(const CNode& n, CInstance* inst, int32_t index, const RValue& value) {
    if (n.id < kBuiltInVariableLimit) return SetBuiltIn(inst, n.id, index, value);
    Set(VariablesOf(inst), n, index, value);
    return true;
}

bool CExecutor::WriteResolved(const CNode& n, int32_t inst, int32_t index, const RValue& value) {
    switch (inst) {
    case kInstLocal:
        hasLocals_ = true;
        Set(locals_, n, index, value);
        return true;
    case kInstUnset:
        if (IsGlobalVar(n.id)) {
            Set(GlobalVariables(), n, index, value);
            return true;
        }
        return WriteTo(n, self_, index, value);
    case kInstGlobal:
        Set(GlobalVariables(), n, index, value);
        return true;
    case kInstNoone:
        return false;
    case kInstAll: {
        bool ok = true;
        const int count = host_->ActiveCount();
        for (int i = 0; i < count; ++i) {
            CInstance* p = host_->ActiveAt(i);
            if (p && !host_->IsDestroyed(p)) ok = WriteTo(n, p, index, value);
        }
        return ok;
    }
    case kInstOther:
        return WriteTo(n, other_, index, value);
    case kInstSelf:
        return WriteTo(n, self_, index, value);
    default:
        if (inst >= 0 && inst < kFirstInstanceId) {
            bool ok = true;
            const int count = host_->FamilyCount(inst);
            for (int i = 0; i < count; ++i) {
                CInstance* p = host_->FamilyAt(inst, i);
                if (p && !host_->IsDestroyed(p)) ok = WriteTo(n, p, index, value);
            }
            return ok;
        }
        if (inst >= kFirstInstanceId) {
            CInstance* p = host_->FindInstance(inst);
            if (!p || host_->IsDestroyed(p)) return true; // no such instance: nothing to do
            return WriteTo(n, p, index, value);
        }
        return false;
    }
}

CVariableList* CExecutor::ListFor(int32_t inst, int32_t id, bool forWrite) {
    if (id < kBuiltInVariableLimit) return nullptr;
    switch (inst) {
    case kInstLocal:
        if (forWrite) hasLocals_ = true;
        return hasLocals_ ? &locals_ : nullptr;
    case kInstUnset:
        return IsGlobalVar(id) ? &GlobalVariables() : selfVars_;
    case kInstGlobal:
        return &GlobalVariables();
    case kInstSelf:
        return selfVars_;
    case kInstOther:
        return &VariablesOf(other_);
    default:
        if (inst >= kFirstInstanceId) {
            CInstance* p = host_->FindInstance(inst);
            if (p && !host_->IsDestroyed(p)) return &VariablesOf(p);
        }
        return nullptr;
    }
}

int CExecutor::RunAssign(const CNode& n) {
    const CNode& target = n.children[0];
    int32_t inst, index;
    if (!ResolveTarget(target, inst, index)) return kStatusError;
    RValue value;
    if (!Eval(n.children[1], value)) return kStatusError;
    // A variable that lives in one list (self, other, a local, a global, an instance id) is
    // written where it is; a compound assignment changes the stored value in place, which
    // also lets a string grow without being copied each time.
    if (CVariableList* list = ListFor(inst, target.id, n.id == kOpAssign)) {
        if (n.id == kOpAssign) {
            int slot = list->FindOrAdd(target.id, target.slotHint);
            target.slotHint = slot;
            CVariableList::ElementForWrite(list->At(slot), index) = std::move(value);
            return kStatusNormal;
        }
        int slot = list->Find(target.id, target.slotHint);
        if (slot >= 0) {
            target.slotHint = slot;
            RValue* stored = CVariableList::Element(list->At(slot), index);
            if (stored) {
                if (n.id == kOpAddAssign && stored->IsReal() && value.IsReal()) {
                    stored->SetReal(stored->Real() + value.Real());
                    return kStatusNormal;
                }
                if (const char* err = BinaryOp(AssignOperator(n.id), *stored, value)) {
                    Fail(n, err);
                    return kStatusError;
                }
                return kStatusNormal;
            }
        }
    }
    if (n.id != kOpAssign) {
        RValue current;
        if (!Lookup(target, inst, index, current)) {
            if (!TreatUninitializedAsZero()) {
                ReadResolved(target, inst, index, current); // records the error
                return kStatusError;
            }
            current.SetReal(0);
        }
        if (const char* err = BinaryOp(AssignOperator(n.id), current, value)) {
            Fail(n, err);
            return kStatusError;
        }
        value = std::move(current);
    }
    if (!WriteResolved(target, inst, index, value)) {
        Fail(n, "Cannot assign to the variable");
        return kStatusError;
    }
    return kStatusNormal;
}

} // namespace quarrow

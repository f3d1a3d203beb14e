// Variable access of the interpreter: resolving an instance value and an array index, and
// reading and writing through self, other, all, global, locals, objects and instance ids.
#include "data/Support_Real.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Host.h"
#include "script/Code_Op.h"
#include "script/Code_Operator.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"

#include <algorithm>

namespace quarrow {

namespace {

// Copies element index of variable id out of list. hint is passed to Find as a starting guess and
// replaced with the slot found, so later reads by the same instruction can reuse it. False when
// the list has no such variable or Element gives nothing for index.
bool Get(const CVariableList& list, int32_t id, int32_t index, RValue& out, int32_t& hint) {
    int slot = list.Find(id, hint);
    if (slot < 0) return false;
    hint = slot;
    const RValue* e = CVariableList::Element(list.At(slot), index);
    if (!e) return false;
    out = *e;
    return true;
}

// Unlike Get this cannot miss: FindOrAdd makes the variable when it is absent, and the value is
// copied into the element that ElementForWrite returns.
void Set(CVariableList& list, int32_t id, int32_t index, const RValue& value, int32_t& hint) {
    int slot = list.FindOrAdd(id, hint);
    hint = slot;
    CVariableList::ElementForWrite(list.At(slot), index) = value;
}

} // namespace

// The running self's list is selfVars_ itself; every other instance's list comes from the host.
CVariableList& CExecutor::VariablesOf(CInstance* inst) {
    return inst == self_ ? *selfVars_ : host_->Variables(inst);
}

// The instance comes from the instruction when it is flagged constant, else from operand b rounded
// to an integer. The first subscript comes from operand c and any later one from d, folded in as
// row times kRowLength plus column, so a[2,3] gives 2 * kRowLength + 3; with no subscripts the
// index is 0. A string instance or a bad subscript fails.
bool CExecutor::Resolve(const RInstr& in, int32_t& inst, int32_t& index) {
    if (in.flags & kFlagInstConst) {
        inst = in.inst;
    } else {
        const RValue& v = Operand(in.b);
        if (v.IsString()) return Fail(in.pos2, "Wrong type of variable index");
        inst = RoundToInt32(v.Real());
    }
    index = 0;
    for (int i = 0; i < in.sub; ++i) {
        int32_t k;
        if (const char* err = ArrayIndex(Operand(i == 0 ? in.c : in.d), k))
            return Fail(in.pos2, err);
        index = i == 0 ? k : index * CVariableList::kRowLength + k;
    }
    return true;
}

// Lazily made storage for locals beyond their registers: rows holds the array elements of declared
// locals, one entry per register, and extra holds locals that no declared name maps to a register.
struct CExecutor::LocalStore {
    std::vector<RVariable> rows;
    CVariableList extra;
};

CExecutor::LocalStore& CExecutor::Store() {
    if (!store_) store_ = new LocalStore;
    return *store_;
}

void CExecutor::FreeStore() {
    delete store_;
}

// localIds is searched as a sorted list of (id, register) pairs, so a declared local's element 0
// is the register itself and its other elements live in rows at the same register number. A read
// of an undefined register, or of a missing row or element, yields null. A write first sets an
// undefined register to 0 so it reads as defined afterwards, and rows is sized to the local count
// on the first indexed write.
RValue* CExecutor::LocalElement(int32_t id, int32_t index, bool forWrite) {
    const auto& ids = prog_.localIds;
    auto it = std::lower_bound(ids.begin(), ids.end(), std::make_pair(id, uint32_t(0)));
    if (it == ids.end() || it->first != id) {
        // A local that no name of this code declares: only a computed instance reaches it.
        if (forWrite) {
            CVariableList& extra = Store().extra;
            return &CVariableList::ElementForWrite(extra.At(extra.FindOrAdd(id)), index);
        }
        if (!store_) return nullptr;
        int slot = store_->extra.Find(id);
        return slot < 0 ? nullptr : CVariableList::Element(store_->extra.At(slot), index);
    }
    const uint32_t reg = it->second;
    RValue& scalar = regs_[reg];
    if (!forWrite) {
        if (st_.IsUndefinedLocal(scalar)) return nullptr;
        if (index == 0) return &scalar;
        if (!store_ || store_->rows.empty()) return nullptr;
        return CVariableList::Element(store_->rows[reg], index);
    }
    if (st_.IsUndefinedLocal(scalar)) scalar.SetReal(0);
    if (index == 0) return &scalar;
    std::vector<RVariable>& rows = Store().rows;
    if (rows.empty()) rows.resize(prog_.locals);
    return &CVariableList::ElementForWrite(rows[reg], index);
}

// Finds the stored element so the caller can read it or change it in place; forWrite creates a
// missing variable or element. Null sends the caller to the slower Lookup or WriteResolved. That
// happens for built-in ids, which these lists do not hold, for instance values below
// kFirstInstanceId such as an object index, and for missing or destroyed instances.
RValue* CExecutor::Locate(int32_t inst, int32_t id, int32_t index, bool forWrite, int32_t& hint) {
    if (inst == kInstLocal) return LocalElement(id, index, forWrite);
    if (id < kBuiltInVariableLimit) return nullptr;
    CVariableList* list;
    switch (inst) {
    case kInstUnset:
        // An unprefixed name goes to the globals only when it is declared global, otherwise to
        // self.
        list = st_.IsGlobalVar(id) ? &st_.globals : selfVars_;
        break;
    case kInstGlobal:
        list = &st_.globals;
        break;
    case kInstSelf:
        list = selfVars_;
        break;
    case kInstOther:
        list = &VariablesOf(other_);
        break;
    default: {
        if (inst < kFirstInstanceId) return nullptr;
        CInstance* p = host_->FindInstance(inst);
        if (!p || host_->IsDestroyed(p)) return nullptr;
        list = &VariablesOf(p);
        break;
    }
    }
    if (forWrite) {
        int slot = list->FindOrAdd(id, hint);
        hint = slot;
        return &CVariableList::ElementForWrite(list->At(slot), index);
    }
    int slot = list->Find(id, hint);
    if (slot < 0) return nullptr;
    hint = slot;
    return CVariableList::Element(list->At(slot), index);
}

// Built-in variables are answered by GetBuiltIn and always count as found; others are read from
// the instance's list.
bool CExecutor::LookupIn(CInstance* inst, int32_t id, int32_t index, RValue& out, int32_t& hint) {
    if (id < kBuiltInVariableLimit) {
        out = GetBuiltIn(inst, id, index);
        return true;
    }
    return Get(VariablesOf(inst), id, index, out, hint);
}

// For all and for an object index, the value comes from the first listed instance that is not
// destroyed. The search ends there even if that instance lacks the variable. noone, and negative
// values not named here, read nothing.
bool CExecutor::Lookup(int32_t inst, int32_t id, int32_t index, RValue& out, int32_t& hint) {
    switch (inst) {
    case kInstLocal:
        if (const RValue* e = LocalElement(id, index, false)) {
            out = *e;
            return true;
        }
        return false;
    case kInstUnset:
        if (st_.IsGlobalVar(id)) return Get(st_.globals, id, index, out, hint);
        return LookupIn(self_, id, index, out, hint);
    case kInstGlobal:
        return Get(st_.globals, id, index, out, hint);
    case kInstNoone:
        return false;
    case kInstAll: {
        const int count = host_->ActiveCount();
        for (int i = 0; i < count; ++i) {
            CInstance* p = host_->ActiveAt(i);
            if (p && !host_->IsDestroyed(p)) return LookupIn(p, id, index, out, hint);
        }
        return false;
    }
    case kInstOther:
        return LookupIn(other_, id, index, out, hint);
    case kInstSelf:
        return LookupIn(self_, id, index, out, hint);
    default:
        if (inst >= 0 && inst < kFirstInstanceId) {
            const int count = host_->FamilyCount(inst);
            for (int i = 0; i < count; ++i) {
                CInstance* p = host_->FamilyAt(inst, i);
                if (p && !host_->IsDestroyed(p)) return LookupIn(p, id, index, out, hint);
            }
            return false;
        }
        if (inst >= kFirstInstanceId) {
            CInstance* p = host_->FindInstance(inst);
            return p && !host_->IsDestroyed(p) && LookupIn(p, id, index, out, hint);
        }
        return false;
    }
}

// With uninitializedAsZero a failed read yields 0 and succeeds; otherwise the error names the
// variable and mentions the array index only when one was given.
bool CExecutor::ReadFailed(const RInstr& in, int32_t id, int32_t index, RValue& out) {
    if (st_.uninitializedAsZero) {
        out.SetReal(0);
        return true;
    }
    std::string message = "Unknown variable " + NameOfId(id);
    if (index != 0) message += " or array index out of bounds";
    return Fail(in.pos2, message);
}

// Tries the in-place path first, then the full lookup, then the failure rule.
bool CExecutor::Read(const RInstr& in, int32_t inst, int32_t id, int32_t index, RValue& out) {
    if (const RValue* e = Locate(inst, id, index, false, in.hint)) {
        out = *e;
        return true;
    }
    RValue v;
    if (Lookup(inst, id, index, v, in.hint)) {
        out = std::move(v);
        return true;
    }
    return ReadFailed(in, id, index, out);
}

bool CExecutor::WriteTo(CInstance* inst, int32_t id, int32_t index, const RValue& value,
                        int32_t& hint) {
    if (id < kBuiltInVariableLimit) return SetBuiltIn(inst, id, index, value);
    Set(VariablesOf(inst), id, index, value, hint);
    return true;
}

// Writes where Locate returned null. all and an object index write to every live instance in turn,
// and the result is that of the last write; noone reports failure, which Assign turns into an
// error.
bool CExecutor::WriteResolved(int32_t inst, int32_t id, int32_t index, const RValue& value,
                              int32_t& hint) {
    switch (inst) {
    case kInstLocal:
        *LocalElement(id, index, true) = value;
        return true;
    case kInstUnset:
        if (st_.IsGlobalVar(id)) {
            Set(st_.globals, id, index, value, hint);
            return true;
        }
        return WriteTo(self_, id, index, value, hint);
    case kInstGlobal:
        Set(st_.globals, id, index, value, hint);
        return true;
    case kInstNoone:
        return false;
    case kInstAll: {
        bool ok = true;
        const int count = host_->ActiveCount();
        for (int i = 0; i < count; ++i) {
            CInstance* p = host_->ActiveAt(i);
            if (p && !host_->IsDestroyed(p)) ok = WriteTo(p, id, index, value, hint);
        }
        return ok;
    }
    case kInstOther:
        return WriteTo(other_, id, index, value, hint);
    case kInstSelf:
        return WriteTo(self_, id, index, value, hint);
    default:
        if (inst >= 0 && inst < kFirstInstanceId) {
            bool ok = true;
            const int count = host_->FamilyCount(inst);
            for (int i = 0; i < count; ++i) {
                CInstance* p = host_->FamilyAt(inst, i);
                if (p && !host_->IsDestroyed(p)) ok = WriteTo(p, id, index, value, hint);
            }
            return ok;
        }
        if (inst >= kFirstInstanceId) {
            CInstance* p = host_->FindInstance(inst);
            if (!p || host_->IsDestroyed(p)) return true; // no such instance: nothing to do
            return WriteTo(p, id, index, value, hint);
        }
        return false;
    }
}

// An assignment to a resolved target: `value` is the right-hand side (it may be consumed);
// a compound assignment reads the target, applies its operator and writes the result. A
// variable that lives in one list (self, other, a local, a global, an instance id) is
// changed where it is, which lets a string grow without being copied each time.
bool CExecutor::Assign(const RInstr& in, int32_t inst, int32_t index, RValue& value) {
    const int32_t id = in.id;
    // A plain assignment locates for writing, which creates the variable; a compound one only
    // locates an existing value, so a missing target takes the read-then-write path below.
    if (RValue* stored = Locate(inst, id, index, in.binop == 0, in.hint)) {
        if (in.binop == 0) {
            *stored = std::move(value);
            return true;
        }
        // BinaryOp leaves its result in its first operand, here the stored value itself.
        if (const char* err = BinaryOp(in.binop, *stored, value)) return Fail(in.pos, err);
        return true;
    }
    if (in.binop != 0) {
        RValue current;
        // A failed read still goes on when ReadFailed supplies 0.
        if (!Lookup(inst, id, index, current, in.hint) && !ReadFailed(in, id, index, current))
            return false;
        if (const char* err = BinaryOp(in.binop, current, value)) return Fail(in.pos, err);
        value = std::move(current);
    }
    if (!WriteResolved(inst, id, index, value, in.hint))
        return Fail(in.pos, "Cannot assign to the variable");
    return true;
}

} // namespace quarrow

/*
 * Compiles a parsed script tree (CNode) into a register-based CProgram: a flat list of RInstr, a
 * constant table, error messages, and the numbers of registers and aux slots the program needs.
 * Compiler::Run first numbers the local variables and decides whether the argument slots can be
 * cached in registers. It then walks statements and expressions, emitting instructions whose jump
 * targets are label indices, and finally turns those indices into byte offsets and derives facts
 * about the whole program. Registers are laid out as locals, then cached arguments, then
 * temporaries taken and released in stack order. defined_ tracks which locals are surely written,
 * so that reads of them need no check.
 */
#include "script/Code_Compile.h"

#include "data/Support_Real.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"

#include <algorithm>
#include <map>
#include <string>

namespace quarrow {

namespace {

// Where an expression's value is: a register, a real immediate or the constant table.
struct Operand {
    enum Kind : uint8_t { kReg, kReal, kConst };
    Kind kind = kReal;
    bool temp = false; // a temporary that nothing reads after its consumer
    // reg is meaningful for kReg, real for kReal and index (into the constant table) for kConst;
    // the other fields are ignored.
    uint32_t reg = 0;
    double real = 0;
    uint32_t index = 0;

    static Operand Reg(uint32_t r, bool temp) {
        Operand o;
        o.kind = kReg;
        o.reg = r;
        o.temp = temp;
        return o;
    }
    static Operand Real(double v) {
        Operand o;
        o.real = v;
        return o;
    }
    static Operand Const(uint32_t i) {
        Operand o;
        o.kind = kConst;
        o.index = i;
        return o;
    }
};

// The operator a compound assignment applies.
uint8_t CompoundOperator(int32_t op) {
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
        // Zero for a plain assignment and for any operator that is not compound; callers treat
        // binop == 0 as plain `=`.
        return 0;
    }
}

// The three forms of each fast operator; none for the others.
struct FastForms {
    bool fast = false;
    // rr takes two registers (b, c), rk a register b and the real k, and kr the real k and a
    // register c. The Binary defaults are unused when fast is false.
    Op rr = Op::Binary, rk = Op::Binary, kr = Op::Binary;
};

FastForms FormsOf(int32_t op) {
    switch (op) {
    case kOpPlus:
        return {true, Op::AddRR, Op::AddRK, Op::AddKR};
    case kOpMinus:
        return {true, Op::SubRR, Op::SubRK, Op::SubKR};
    case kOpMultiply:
        return {true, Op::MulRR, Op::MulRK, Op::MulKR};
    case kOpDivide:
        return {true, Op::DivRR, Op::DivRK, Op::DivKR};
    case kOpDiv:
        return {true, Op::IDivRR, Op::IDivRK, Op::IDivKR};
    case kOpMod:
        return {true, Op::ModRR, Op::ModRK, Op::ModKR};
    case kOpLess:
        return {true, Op::LtRR, Op::LtRK, Op::LtKR};
    case kOpLessEqual:
        return {true, Op::LeRR, Op::LeRK, Op::LeKR};
    // An `=` inside an expression is an equality test, the same mapping CondJump applies.
    case kOpAssign:
    case kOpEqual:
        return {true, Op::EqRR, Op::EqRK, Op::EqKR};
    case kOpNotEqual:
        return {true, Op::NeRR, Op::NeRK, Op::NeKR};
    case kOpGreaterEqual:
        return {true, Op::GeRR, Op::GeRK, Op::GeKR};
    case kOpGreater:
        return {true, Op::GtRR, Op::GtRK, Op::GtKR};
    default:
        return {};
    }
}

bool IsComparison(int32_t op) {
    // Relies on the comparison operators being numbered contiguously from kOpLess to kOpGreater.
    return op == kOpAssign || (op >= kOpLess && op <= kOpGreater);
}

// The comparison that holds for (r, l) exactly when `op` holds for (l, r): r - l is exactly
// -(l - r), and the tolerance is symmetric.
int32_t Mirrored(int32_t op) {
    switch (op) {
    case kOpLess:
        return kOpGreater;
    case kOpLessEqual:
        return kOpGreaterEqual;
    case kOpGreaterEqual:
        return kOpLessEqual;
    case kOpGreater:
        return kOpLess;
    default:
        return op; // equal and not equal
    }
}

Op JumpRR(int32_t op) {
    switch (op) {
    case kOpLess:
        return Op::JLtRR;
    case kOpLessEqual:
        return Op::JLeRR;
    case kOpNotEqual:
        return Op::JNeRR;
    case kOpGreaterEqual:
        return Op::JGeRR;
    case kOpGreater:
        return Op::JGtRR;
    default:
        // Equal, and anything else that reaches here, gets the equality jump; CondJump turns `=`
        // into kOpEqual first.
        return Op::JEqRR;
    }
}

Op JumpRK(int32_t op) {
    // Relies on each RK conditional jump directly following its RR form in Op.
    return Op(int(JumpRR(op)) + 1);
}

// Slot of argument0 .. argument15 when `id` is one of them, else -1.
int ArgumentSlotOf(int32_t id) {
    const int first = ScriptState().argument0Id;
    // The argument variables are expected at consecutive ids from argument0Id; a negative
    // argument0Id means there are none.
    if (first < 0 || id < first || id >= first + kMaxArguments) return -1;
    const int n = id - first;
    // The name check confirms the id really is the matching argument: with argument0Id 100, id 103
    // yields 3 only if variable 103 is named argument3.
    return VariableName(id) == "argument" + std::to_string(n) ? n : -1;
}

// Whether a built-in variable reads or writes the argument slots.
bool IsArgumentVariable(int32_t id) {
    const int array = ScriptState().argumentArrayId;
    // The argument array counts as reaching the slots, as does any single numbered argument
    // variable.
    return (array >= 0 && id == array) || ArgumentSlotOf(id) >= 0;
}

// Ops that access a variable by id through an instance, indexed accesses whatever their instance,
// and WithInit; any of them in the code sets usesInstances.
bool ReachesInstances(Op op) {
    switch (op) {
    case Op::Get:
    case Op::GetSelf:
    case Op::GetGlobal:
    case Op::GetFixed:
    case Op::Set:
    case Op::SetSelf:
    case Op::SetGlobal:
    case Op::SetFixed:
    case Op::OpSet:
    case Op::OpSetFixed:
    case Op::GetX:
    case Op::SetX:
    case Op::OpSetX:
    case Op::WithInit:
        return true;
    default:
        return false;
    }
}

// The statements that a break or continue leaves.
struct Construct {
    enum Kind { kLoop, kSwitch, kWith };
    Kind kind;
    // Label a break jumps to; for a with, its exit.
    int breakLabel;
    // Label a continue jumps to: the loop's next step or the with's WithNext; -1 for a switch,
    // which continue skips.
    int continueLabel;
    // For a with, the aux slot its WithInit and WithNext use, which WithBreak names; 0 otherwise.
    uint32_t aux;
};

// Each Compiler compiles one tree; Run moves the finished program out of it.
class Compiler {
  public:
    Compiler(const CCode& code, const CNode& root) : code_(code), root_(root) {}

    // The passes run in this order so that the register layout is fixed before any code is
    // emitted: locals take registers 0 .. nlocals-1, cached arguments follow at argBase_, and
    // temporaries start above them.
    std::unique_ptr<CProgram> Run() {
        prog_ = std::make_unique<CProgram>();
        CollectLocals(root_);
        const uint32_t nlocals = uint32_t(localOrder_.size());
        prog_->locals = nlocals;
        ScanArguments(root_);
        argBase_ = nlocals;
        // Caching covers the slots up to the highest one read: code using argument0 and argument2
        // gives lastArgSlot_ 2 and caches three registers.
        const uint32_t cachedArgs = argsCached_ ? uint32_t(lastArgSlot_ + 1) : 0;
        top_ = max_ = nlocals + cachedArgs;
        defined_.assign(nlocals, 0);
        // With a computed instance anywhere, any local may be reached without passing through
        // defined_, so all start undefined; locals with indexed access always do.
        needsUndefined_.assign(nlocals, dynamic_ ? 1 : 0);
        for (uint32_t s : arrayLocals_) needsUndefined_[s] = 1;

        if (cachedArgs > 0) {
            // ArgsIn loads the cached slots: a is the first register, b the count.
            RInstr& in = Emit(Op::ArgsIn, root_.pos);
            in.a = argBase_;
            in.b = cachedArgs;
        }
        // An expression program evaluates root_ and returns its value; a statement program must be
        // a block or empty and ends with End.
        if (code_.GetKind() == CCode::kExpression) {
            Operand v = Expr(root_);
            Emit(Op::Return, root_.pos).a = Encode(v);
        } else if (root_.kind == kNodeEmptyProgram) {
            Emit(Op::End, root_.pos);
        } else if (root_.kind != kNodeBlock) {
            EmitError(root_.pos, "This is not a program.");
        } else {
            Statement(root_);
            Emit(Op::End, root_.pos);
        }

        for (RInstr& in : prog_->code) {
            // Labels hold instruction indices, and targets become byte offsets: a label bound at
            // instruction 5 gives 5 * sizeof(RInstr).
            if (IsJump(in.op)) in.target = labels_[size_t(in.target)] * int32_t(sizeof(RInstr));
            if (ReachesInstances(in.op)) prog_->usesInstances = true;
            // Built-in and extension functions may run code that reads the slots, and
            // argument variables reached other than by a fixed slot read any of them.
            const bool anySlot =
                in.op == Op::CallBuiltIn || in.op == Op::CallExtension ||
                (in.op != Op::GetArg && in.op != Op::SetArg && in.id < kBuiltInVariableLimit &&
                 ReachesInstances(in.op) && IsArgumentVariable(in.id));
            if (anySlot) prog_->argumentsRead = kMaxArguments;
            // argumentsRead is the number of leading slots the code can read: a GetArg of slot 3
            // needs 4, an ArgsIn needs its count.
            if (in.op == Op::GetArg)
                prog_->argumentsRead = std::max(prog_->argumentsRead, in.b + 1);
            if (in.op == Op::ArgsIn) prog_->argumentsRead = std::max(prog_->argumentsRead, in.b);
        }
        prog_->registers = max_;
        prog_->auxSlots = auxMax_;
        // Lists the locals to mark undefined on entry: those read or compound-assigned where no
        // write surely came first, plus those marked in the setup above.
        for (uint32_t s = 0; s < nlocals; ++s)
            if (needsUndefined_[s]) prog_->undefinedAtStart.push_back(s);
        // localIds come out in id order, since localSlots_ is a std::map.
        for (const auto& [id, slot] : localSlots_) prog_->localIds.emplace_back(id, slot);
        return std::move(prog_);
    }

  private:
    // The ops whose target holds a label index during compilation; Run converts the targets of
    // these ops and no others.
    static bool IsJump(Op op) {
        switch (op) {
        case Op::Jump:
        case Op::JumpIf:
        case Op::JLtRR:
        case Op::JLtRK:
        case Op::JLeRR:
        case Op::JLeRK:
        case Op::JEqRR:
        case Op::JEqRK:
        case Op::JNeRR:
        case Op::JNeRK:
        case Op::JGeRR:
        case Op::JGeRK:
        case Op::JGtRR:
        case Op::JGtRK:
        case Op::JCompare:
        case Op::ForLt:
        case Op::ForLe:
        case Op::ForEq:
        case Op::ForNe:
        case Op::ForGe:
        case Op::ForGt:
        case Op::RepeatNext:
        case Op::WithInit:
        case Op::WithNext:
        case Op::WithBreak:
        case Op::CaseJump:
            return true;
        default:
            return false;
        }
    }

    // ---- locals ----

    static bool IsLocalInstance(const CNode& inst) {
        // True when the instance expression is the constant that selects local variables, after
        // rounding.
        return inst.kind == kNodeConstant && inst.value.IsReal() &&
               RoundToInt32(inst.value.Real()) == kInstLocal;
    }

    // Slots are numbered in order of first sighting; CollectLocals sights every local before code
    // is emitted, so later calls only look up.
    uint32_t LocalSlot(int32_t id) {
        auto it = localSlots_.find(id);
        if (it != localSlots_.end()) return it->second;
        uint32_t s = uint32_t(localOrder_.size());
        localSlots_.emplace(id, s);
        localOrder_.push_back(id);
        return s;
    }

    void CollectLocals(const CNode& n) {
        // Plain local reads and writes and indexed accesses with a constant local instance all get
        // a slot.
        if (n.kind == kNodeFixedVariable && n.instance == kInstLocal) LocalSlot(n.id);
        if (n.kind == kNodeVariable) {
            // Locals accessed by index go in arrayLocals_, since those accesses bypass the
            // defined_ tracking.
            if (IsLocalInstance(n.children[0]))
                arrayLocals_.push_back(LocalSlot(n.id));
            else if (n.children[0].kind != kNodeConstant)
                dynamic_ = true; // a computed instance may turn out to be `local`
        }
        // Preorder walk, so slots follow the order in which locals first appear in the tree.
        for (const CNode& c : n.children) CollectLocals(c);
    }

    // The argument slots are read into registers at the start when nothing but the code's
    // own plain argument0 .. argument15 reaches them: no built-in or extension function (which
    // may run code that uses the slots) and no other access to the argument variables.
    void ScanArguments(const CNode& n) {
        // Ids below kFirstScriptFunction or from kFirstExtensionFunction up are built-in or
        // extension calls, the same split Call uses.
        if (n.kind == kNodeCall && (n.id < kFirstScriptFunction || n.id >= kFirstExtensionFunction))
            argsCached_ = false;
        if ((n.kind == kNodeFixedVariable || n.kind == kNodeVariable) &&
            n.id < kBuiltInVariableLimit && IsArgumentVariable(n.id)) {
            const int slot = ArgumentSlotOf(n.id);
            // Only a plain numbered argument with no instance or self can be cached. One with
            // kInstLocal is a local of that name and touches no slot. Any other form, such as the
            // argument array, an index or another instance, turns caching off.
            if (n.kind == kNodeFixedVariable && slot >= 0 &&
                (n.instance == kInstUnset || n.instance == kInstSelf))
                lastArgSlot_ = std::max(lastArgSlot_, slot);
            else if (!(n.kind == kNodeFixedVariable && n.instance == kInstLocal))
                argsCached_ = false;
        }
        for (const CNode& c : n.children) ScanArguments(c);
    }

    // The register holding argument slot `arg` (cached mode), or -1.
    int64_t ArgumentRegister(const CNode& n) const {
        // The same conditions ScanArguments uses to record a slot, so every cached read lands in
        // argBase_ .. argBase_ + lastArgSlot_.
        if (!argsCached_ || n.id >= kBuiltInVariableLimit ||
            (n.instance != kInstUnset && n.instance != kInstSelf))
            return -1;
        const int arg = ArgumentSlotOf(n.id);
        return arg < 0 ? -1 : int64_t(argBase_) + arg;
    }

    // ---- emitting ----

    RInstr& Emit(Op op, int32_t pos) {
        // The returned reference points into prog_->code and is invalidated by the next emission,
        // so callers fill it at once.
        prog_->code.emplace_back();
        RInstr& in = prog_->code.back();
        in.op = op;
        in.pos = pos;
        // pos2 defaults to pos; some callers replace it with the position of the enclosing
        // statement or variable.
        in.pos2 = pos;
        return in;
    }

    void EmitError(int32_t pos, const std::string& message) {
        RInstr& in = Emit(Op::Error, pos);
        // Errors are not thrown: they become Error instructions whose id indexes prog_->messages,
        // and compilation carries on.
        in.id = int32_t(prog_->messages.size());
        prog_->messages.push_back(message);
    }

    int NewLabel() {
        // -1 until Bind; a forward jump names its label before it is bound.
        labels_.push_back(-1);
        return int(labels_.size() - 1);
    }
    // Binds to the index of the next instruction emitted.
    void Bind(int label) { labels_[size_t(label)] = int32_t(prog_->code.size()); }
    void EmitJump(int label, int32_t pos) { Emit(Op::Jump, pos).target = label; }

    uint32_t AllocTemp() {
        // Temporaries form a stack above the fixed registers: callers save top_ and restore it to
        // release them, while max_ keeps the high-water mark that becomes prog_->registers.
        uint32_t r = top_++;
        max_ = std::max(max_, top_);
        return r;
    }
    uint32_t AllocAux() {
        // Aux slots nest the same way, one per active repeat or with; those statements release
        // theirs with --auxTop_.
        uint32_t a = auxTop_++;
        auxMax_ = std::max(auxMax_, auxTop_);
        return a;
    }

    uint32_t AddConstant(const RValue& v) {
        // No deduplication: each call appends, so one value may get several indices.
        prog_->constants.push_back(v);
        return uint32_t(prog_->constants.size() - 1);
    }

    // The operand form of the generic instructions.
    uint32_t Encode(const Operand& o) {
        // kConstOperand flags a constant-table index, and without it the operand is a register. A
        // real immediate is placed in the table here because generic operands can only be
        // registers or table indices.
        switch (o.kind) {
        case Operand::kReg:
            return o.reg;
        case Operand::kReal:
            return kConstOperand | AddConstant(RValue(o.real));
        default:
            return kConstOperand | o.index;
        }
    }

    void Into(const Operand& o, uint32_t dst) {
        switch (o.kind) {
        case Operand::kReg:
            // A register already in place emits nothing.
            if (o.reg != dst) {
                RInstr& in = Emit(Op::Move, 0);
                in.a = dst;
                in.b = o.reg;
            }
            return;
        case Operand::kReal: {
            RInstr& in = Emit(Op::LoadReal, 0);
            in.a = dst;
            in.k = o.real;
            return;
        }
        default: {
            RInstr& in = Emit(Op::LoadConst, 0);
            in.a = dst;
            in.b = o.index;
            return;
        }
        }
    }

    // ---- expressions ----

    // Whether evaluating n can neither fail nor have effects, so its place in the order of
    // evaluation does not matter.
    bool Pure(const CNode& n) const {
        if (n.kind == kNodeConstant) return true;
        if (n.kind == kNodeFixedVariable && ArgumentRegister(n) >= 0) return true;
        // A defined local or a cached argument is just a register read; an unwritten local's read
        // is checked and may fail, so it counts as impure.
        if (n.kind == kNodeFixedVariable && n.instance == kInstLocal) {
            auto it = localSlots_.find(n.id);
            return it != localSlots_.end() && defined_[it->second];
        }
        return false;
    }

    // Uses the requested register, or a new temporary when none is given.
    uint32_t Dest(int64_t want) { return want >= 0 ? uint32_t(want) : AllocTemp(); }

    // Evaluates n; the value ends in `want` when it is given and an instruction computes it,
    // otherwise wherever the operand says (use Into to move it).
    Operand Expr(const CNode& n, int64_t want = -1) {
        switch (n.kind) {
        // Constants emit no code and ignore want; a real stays an immediate, and any other value
        // goes to the constant table.
        case kNodeConstant:
            if (n.value.IsReal()) return Operand::Real(n.value.Real());
            return Operand::Const(AddConstant(n.value));
        case kNodeFixedVariable:
            return FixedRead(n, want);
        case kNodeVariable:
            return IndexedRead(n, want);
        case kNodeCall:
            return Call(n, want);
        case kNodeUnary: {
            const uint32_t mark = top_;
            Operand v = Expr(n.children[0]);
            // Releasing the operand's temporaries before choosing dst lets the result reuse the
            // operand's register: with top_ 8, the operand's temp is 8 and so is dst.
            top_ = mark;
            uint32_t dst = Dest(want);
            RInstr& in = Emit(Op::Unary, n.pos);
            in.sub = uint8_t(n.id);
            in.a = dst;
            in.b = Encode(v);
            // temp is set only when Expr allocated the register itself; a register given by the
            // caller stays the caller's to manage.
            return Operand::Reg(dst, want < 0);
        }
        case kNodeBinary: {
            const uint32_t mark = top_;
            Operand l = Expr(n.children[0]);
            Operand r = Expr(n.children[1]);
            // Both operands' temps are released before dst is chosen, so in a*b + c the sum is
            // written over the product's register.
            top_ = mark;
            uint32_t dst = Dest(want);
            EmitBinary(n.id, dst, l, r, n.pos);
            return Operand::Reg(dst, want < 0);
        }
        default: {
            EmitError(n.pos, "(Sub-)expression expected.");
            return Operand::Real(0);
        }
        }
    }

    void EmitBinary(int32_t op, uint32_t dst, const Operand& l, const Operand& r, int32_t pos) {
        FastForms f = FormsOf(op);
        // Register and real pairs use a fused form; a string or other table constant, or two
        // reals, falls back to Binary with encoded operands.
        if (f.fast) {
            if (l.kind == Operand::kReg && r.kind == Operand::kReg) {
                RInstr& in = Emit(f.rr, pos);
                in.a = dst;
                in.b = l.reg;
                in.c = r.reg;
                return;
            }
            if (l.kind == Operand::kReg && r.kind == Operand::kReal) {
                RInstr& in = Emit(f.rk, pos);
                in.a = dst;
                in.b = l.reg;
                in.k = r.real;
                return;
            }
            if (l.kind == Operand::kReal && r.kind == Operand::kReg) {
                RInstr& in = Emit(f.kr, pos);
                in.a = dst;
                in.c = r.reg;
                in.k = l.real;
                return;
            }
        }
        RInstr& in = Emit(Op::Binary, pos);
        in.sub = uint8_t(op);
        in.a = dst;
        in.b = Encode(l);
        in.c = Encode(r);
    }

    Operand FixedRead(const CNode& n, int64_t want) {
        if (n.instance == kInstLocal) {
            const uint32_t slot = LocalSlot(n.id);
            // A local that is surely written is read straight from its register with no
            // instruction; otherwise LoadLocal reads it with a check, and the slot must start
            // undefined.
            if (defined_[slot]) return Operand::Reg(slot, false);
            needsUndefined_[slot] = 1;
            uint32_t dst = Dest(want);
            RInstr& in = Emit(Op::LoadLocal, n.pos);
            in.a = dst;
            in.b = slot;
            in.id = n.id;
            return Operand::Reg(dst, want < 0);
        }
        // A cached argument is simply its register.
        if (const int64_t reg = ArgumentRegister(n); reg >= 0)
            return Operand::Reg(uint32_t(reg), false);
        uint32_t dst = Dest(want);
        const bool plain = n.instance == kInstUnset || n.instance == kInstSelf;
        int arg;
        // An uncached plain numbered argument reads its slot with GetArg.
        if (n.id < kBuiltInVariableLimit && plain && (arg = ArgumentSlotOf(n.id)) >= 0) {
            RInstr& in = Emit(Op::GetArg, n.pos);
            in.a = dst;
            in.b = uint32_t(arg);
            return Operand::Reg(dst, want < 0);
        }
        // User variables with no instance, self or global get dedicated ops; built-ins and any
        // other instance go through GetFixed, with the instance in inst.
        Op op = Op::GetFixed;
        if (n.id >= kFirstUserVariable) {
            if (n.instance == kInstUnset) op = Op::Get;
            if (n.instance == kInstSelf) op = Op::GetSelf;
            if (n.instance == kInstGlobal) op = Op::GetGlobal;
        }
        RInstr& in = Emit(op, n.pos);
        in.a = dst;
        in.id = n.id;
        in.inst = n.instance;
        return Operand::Reg(dst, want < 0);
    }

    // The instance and indices of an indexed variable or one of a computed instance, checked
    // in their order of evaluation. `thenImpure`: something with effects is evaluated after
    // them and before the access.
    void Resolve(const CNode& n, RInstr& out, bool thenImpure) {
        const CNode& inst = n.children[0];
        const size_t nidx = n.children.size() - 1;
        // True when anything from child `child` on, or something after the indices, could have
        // effects. Only then are the checks emitted, so a failure shows before those effects
        // happen.
        auto impureFrom = [&](size_t child) {
            if (thenImpure) return true;
            for (size_t i = child; i < n.children.size(); ++i)
                if (!Pure(n.children[i])) return true;
            return false;
        };
        // sub holds the number of indices.
        out.sub = uint8_t(nidx);
        out.pos2 = n.pos;
        // A single index on a user variable with no instance, self or global gets kFlagOneList.
        if (nidx == 1 && n.id >= kFirstUserVariable && inst.kind == kNodeConstant &&
            inst.value.IsReal()) {
            const int32_t v = RoundToInt32(inst.value.Real());
            if (v == kInstUnset || v == kInstSelf || v == kInstGlobal) out.flags |= kFlagOneList;
        }
        // A constant instance is kept in inst, and a local instance also needs its slot in b.
        if (inst.kind == kNodeConstant) {
            if (inst.value.IsString()) {
                EmitError(n.pos, "Wrong type of variable index");
            } else {
                out.flags |= kFlagInstConst;
                out.inst = RoundToInt32(inst.value.Real());
                if (out.inst == kInstLocal) out.b = LocalSlot(n.id);
            }
        } else {
            // A computed instance goes into b as an operand.
            out.b = Encode(Expr(inst));
            if (impureFrom(1)) {
                RInstr& c = Emit(Op::CheckInst, n.pos);
                c.a = out.b;
            }
        }
        // The first index goes in c and any later one in d. Each is checked at once when something
        // impure follows it: with indices i and f(), i is checked before f runs.
        for (size_t i = 0; i < nidx; ++i) {
            uint32_t o = Encode(Expr(n.children[i + 1]));
            (i == 0 ? out.c : out.d) = o;
            if (impureFrom(i + 2)) {
                RInstr& c = Emit(Op::CheckIndex, n.pos);
                c.a = o;
            }
        }
    }

    Operand IndexedRead(const CNode& n, int64_t want) {
        const uint32_t mark = top_;
        // The access is built apart and appended only after Resolve has emitted the code for the
        // instance and indices, which must run first.
        RInstr access;
        access.op = Op::GetX;
        access.id = n.id;
        access.pos = n.pos;
        Resolve(n, access, false);
        // The operands' temporaries are released first, so dst may reuse one of their registers.
        top_ = mark;
        const uint32_t dst = Dest(want);
        access.a = dst;
        prog_->code.push_back(access);
        return Operand::Reg(dst, want < 0);
    }

    Operand Call(const CNode& n, int64_t want) {
        const uint32_t mark = top_;
        const uint32_t dst = Dest(want);
        // Without want, dst is the register at mark and base is mark + 1: with top_ 10, dst is 10
        // and the arguments go in 11 .. 10 + kMaxArguments.
        const uint32_t base = top_;
        // A full block of kMaxArguments registers is reserved, whatever argc is.
        top_ += kMaxArguments;
        max_ = std::max(max_, top_);
        const uint32_t argc = uint32_t(n.children.size());
        for (uint32_t i = 0; i < argc; ++i) {
            // Each argument is evaluated straight into its place when an instruction computes it;
            // Into moves constants and existing registers there.
            Operand v = Expr(n.children[i], base + i);
            Into(v, base + i);
        }
        Op op = Op::CallBuiltIn;
        int32_t id = n.id;
        // Function ids are made relative to their table: extensions from kFirstExtensionFunction
        // and script functions from kFirstScriptFunction, while built-ins keep their ids.
        if (n.id >= kFirstExtensionFunction) {
            op = Op::CallExtension;
            id = n.id - kFirstExtensionFunction;
        } else if (n.id >= kFirstScriptFunction) {
            op = Op::CallScript;
            id = n.id - kFirstScriptFunction;
        }
        RInstr& in = Emit(op, n.pos);
        in.a = dst;
        in.b = base;
        in.c = argc;
        in.id = id;
        // The argument block is released after the call, and only dst stays allocated.
        top_ = mark;
        if (want < 0) AllocTemp(); // dst, the first register above the mark
        return Operand::Reg(dst, want < 0);
    }

    // ---- conditions ----

    // Jumps to `label` when the truth of `cond` equals `sense`. `step`: count a loop iteration
    // before the condition (kFlagLoopStep) or when the jump is taken (kFlagStepTaken).
    void CondJump(const CNode& cond, bool sense, int label, uint8_t message, int32_t pos,
                  uint8_t step) {
        const uint32_t mark = top_;
        // A comparison fuses into one conditional jump instead of computing a truth value first.
        if (cond.kind == kNodeBinary && IsComparison(cond.id)) {
            const CNode& lc = cond.children[0];
            const CNode& rc = cond.children[1];
            // With impure operands the loop count is emitted on its own first, so it comes before
            // the operands' effects; with pure ones it rides on the jump's flags.
            if (step == kFlagLoopStep && !(Pure(lc) && Pure(rc))) {
                Emit(Op::LoopStep, pos);
                step = 0;
            }
            Operand l = Expr(lc);
            Operand r = Expr(rc);
            // `=` in a condition compares for equality.
            int32_t op = cond.id == kOpAssign ? kOpEqual : cond.id;
            RInstr* in;
            if (l.kind == Operand::kReg && r.kind == Operand::kReg) {
                in = &Emit(JumpRR(op), cond.pos);
                in->b = l.reg;
                in->c = r.reg;
            } else if (l.kind == Operand::kReg && r.kind == Operand::kReal) {
                in = &Emit(JumpRK(op), cond.pos);
                in->b = l.reg;
                in->k = r.real;
            } else if (l.kind == Operand::kReal && r.kind == Operand::kReg) {
                in = &Emit(JumpRK(Mirrored(op)), cond.pos);
                // With the real on the left, the operands swap and the test mirrors: 3 < x is
                // emitted as x > 3.
                in->b = r.reg;
                in->k = l.real;
            } else {
                in = &Emit(Op::JCompare, cond.pos);
                // Anything else, such as string constants or two reals, uses JCompare with the
                // operator in sub.
                in->sub = uint8_t(op);
                in->b = Encode(l);
                in->c = Encode(r);
            }
            // pos2 carries the statement's position beside the condition's own.
            in->pos2 = pos;
            in->target = label;
            // kFlagSense means jump when the comparison holds; without it, jump when it fails.
            in->flags = uint8_t((sense ? kFlagSense : 0) | step);
            top_ = mark;
            return;
        }
        if (step == kFlagLoopStep && !Pure(cond)) {
            Emit(Op::LoopStep, pos);
            step = 0;
        }
        Operand v = Expr(cond);
        if (v.kind == Operand::kReal) {
            // A constant condition: the jump is known; only the loop count remains.
            if (step == kFlagLoopStep) Emit(Op::LoopStep, pos);
            // In while (1), each check becomes a LoopStep, and the back check adds an
            // unconditional jump to body.
            if (RealIsTrue(v.real) == sense) {
                if (step == kFlagStepTaken) Emit(Op::LoopStep, pos);
                EmitJump(label, pos);
            }
            top_ = mark;
            return;
        }
        // sub holds the caller's message kind, kCondExpression or kCondBoolean.
        RInstr& in = Emit(Op::JumpIf, pos);
        in.a = Encode(v);
        in.sub = message;
        in.target = label;
        in.flags = uint8_t((sense ? kFlagSense : 0) | step);
        top_ = mark;
    }

    // ---- statements ----

    void Statement(const CNode& n) {
        // Any temporaries a statement took are released when it ends.
        const uint32_t mark = top_;
        StatementBody(n);
        top_ = mark;
    }

    void StatementBody(const CNode& n) {
        switch (n.kind) {
        // A call statement discards its result.
        case kNodeCall:
            Expr(n);
            return;
        case kNodeAssign:
            Assign(n);
            return;
        case kNodeBlock:
            for (const CNode& c : n.children) Statement(c);
            return;
        case kNodeIf: {
            const int otherwise = NewLabel();
            // Jumps past the then-branch when the condition is false.
            CondJump(n.children[0], false, otherwise, kCondExpression, n.pos, 0);
            const std::vector<uint8_t> before = defined_;
            Statement(n.children[1]);
            if (n.children.size() > 2) {
                const int end = NewLabel();
                EmitJump(end, n.pos);
                std::vector<uint8_t> afterThen = defined_;
                defined_ = before;
                Bind(otherwise);
                Statement(n.children[2]);
                // A local counts as defined after the if only when both branches define it.
                for (size_t i = 0; i < defined_.size(); ++i) defined_[i] &= afterThen[i];
                Bind(end);
            } else {
                // Without an else the then-branch may be skipped, so its writes do not count.
                defined_ = before;
                Bind(otherwise);
            }
            return;
        }
        case kNodeWhile: {
            const std::vector<uint8_t> before = defined_;
            const int body = NewLabel(), next = NewLabel(), exit = NewLabel();
            // The condition is tested once on entry and again at the bottom, where it jumps back
            // to body; continue goes to the bottom test.
            CondJump(n.children[0], false, exit, kCondBoolean, n.pos, kFlagLoopStep);
            Bind(body);
            Loop(n.children[1], exit, next);
            // The body may run zero times, so its writes do not count afterwards, and the bottom
            // test is compiled with the entry state.
            defined_ = before;
            Bind(next);
            CondJump(n.children[0], true, body, kCondBoolean, n.pos, kFlagLoopStep);
            Bind(exit);
            return;
        }
        case kNodeDo: {
            const std::vector<uint8_t> before = defined_;
            const int body = NewLabel(), cond = NewLabel(), exit = NewLabel();
            // The first pass is counted here; the bottom test counts only when it loops back.
            Emit(Op::LoopStep, n.pos);
            Bind(body);
            Loop(n.children[0], exit, cond);
            defined_ = before;
            Bind(cond);
            // The loop repeats while the condition is false, jumping back to body; a true
            // condition falls out to exit.
            CondJump(n.children[1], false, body, kCondBoolean, n.pos, kFlagStepTaken);
            Bind(exit);
            return;
        }
        case kNodeFor: {
            Statement(n.children[0]); // a break or continue here belongs to the outer statement
            const std::vector<uint8_t> before = defined_;
            const int body = NewLabel(), step = NewLabel(), exit = NewLabel();
            // As with while: the test on entry, then the body, then at `step` the step statement
            // and the test again.
            CondJump(n.children[1], false, exit, kCondExpression, n.pos, kFlagLoopStep);
            Bind(body);
            Loop(n.children[3], exit, step);
            defined_ = before;
            Bind(step);
            // CountingStep replaces both the step statement and the back test with one instruction
            // when the loop has the counting form.
            if (!CountingStep(n, body)) {
                Statement(n.children[2]);
                // The test after the step is compiled with only the locals known before the loop.
                defined_ = before;
                CondJump(n.children[1], true, body, kCondExpression, n.pos, kFlagLoopStep);
            }
            Bind(exit);
            return;
        }
        case kNodeRepeat: {
            // The count is evaluated once, before the loop, and handed to RepeatInit along with an
            // aux slot.
            Operand count = Expr(n.children[0]);
            const uint32_t aux = AllocAux();
            RInstr& init = Emit(Op::RepeatInit, n.pos);
            init.a = aux;
            init.b = Encode(count);
            const std::vector<uint8_t> before = defined_;
            const int next = NewLabel(), exit = NewLabel();
            Bind(next);
            // RepeatNext heads each pass with exit as its target; continue and the closing jump
            // return here.
            RInstr& step = Emit(Op::RepeatNext, n.pos);
            step.a = aux;
            step.target = exit;
            Loop(n.children[1], exit, next);
            EmitJump(next, n.pos);
            defined_ = before;
            Bind(exit);
            // Releases the aux slot; nested statements have already released theirs.
            --auxTop_;
            return;
        }
        case kNodeWith: {
            Operand target = Expr(n.children[0]);
            const uint32_t aux = AllocAux();
            const int next = NewLabel(), exit = NewLabel();
            // WithInit and WithNext both target exit; WithNext heads each pass, and continue
            // returns to it.
            RInstr& init = Emit(Op::WithInit, n.pos);
            init.a = aux;
            init.b = Encode(target);
            init.target = exit;
            const std::vector<uint8_t> before = defined_;
            Bind(next);
            RInstr& step = Emit(Op::WithNext, n.pos);
            step.a = aux;
            step.target = exit;
            // Registered as a construct so that a break inside can emit WithBreak with this aux
            // slot.
            constructs_.push_back({Construct::kWith, exit, next, aux});
            Statement(n.children[1]);
            constructs_.pop_back();
            EmitJump(next, n.pos);
            defined_ = before;
            Bind(exit);
            --auxTop_;
            return;
        }
        case kNodeReturn: {
            Operand v = Expr(n.children[0]);
            RInstr& in = Emit(Op::Return, n.pos);
            in.a = Encode(v);
            return;
        }
        case kNodeExit:
            Emit(Op::End, n.pos);
            return;
        case kNodeBreak:
            Break(n.pos);
            return;
        case kNodeContinue:
            Continue(n.pos);
            return;
        case kNodeSwitch:
            Switch(n);
            return;
        case kNodeCase:
            EmitError(n.pos, "Case statement only allowed inside switch statement.");
            return;
        case kNodeDefault:
            EmitError(n.pos, "Default statement only allowed inside switch statement.");
            return;
        // Declarations emit nothing, because CollectLocals has already assigned the local slots.
        case kNodeVar:
            return;
        case kNodeGlobalVar:
            // One GlobalVar per declared name.
            for (const CNode& c : n.children) Emit(Op::GlobalVar, n.pos).id = c.id;
            return;
        default:
            EmitError(n.pos, "Statement expected.");
            return;
        }
    }

    // The step and condition of `for (...; i < bound; i += k)` with i a local written before
    // the loop, k a real constant and the bound a constant or such a local, as one
    // instruction; false when the loop has another form.
    bool CountingStep(const CNode& n, int body) {
        const CNode& step = n.children[2];
        const CNode& cond = n.children[1];
        // The step must be += or -= of a local by a real constant.
        if (step.kind != kNodeAssign || (step.id != kOpAddAssign && step.id != kOpSubAssign))
            return false;
        const CNode& var = step.children[0];
        const CNode& k = step.children[1];
        if (var.kind != kNodeFixedVariable || var.instance != kInstLocal ||
            k.kind != kNodeConstant || !k.value.IsReal())
            return false;
        const uint32_t slot = LocalSlot(var.id);
        // The counter must be surely written before the loop, because the fused op reads its
        // register directly.
        if (!defined_[slot]) return false;
        if (cond.kind != kNodeBinary || !IsComparison(cond.id)) return false;
        const CNode& l = cond.children[0];
        const CNode& r = cond.children[1];
        // The condition must test that same local, on the left, against a pure right side; a
        // string constant bound is rejected.
        if (l.kind != kNodeFixedVariable || l.instance != kInstLocal || l.id != var.id ||
            !Pure(r) || (r.kind == kNodeConstant && !r.value.IsReal()))
            return false;
        Op op;
        switch (cond.id) {
        case kOpLess:
            op = Op::ForLt;
            break;
        case kOpLessEqual:
            op = Op::ForLe;
            break;
        case kOpNotEqual:
            op = Op::ForNe;
            break;
        case kOpGreaterEqual:
            op = Op::ForGe;
            break;
        case kOpGreater:
            op = Op::ForGt;
            break;
        default:
            // Equal and `=` land here.
            op = Op::ForEq;
            break;
        }
        // A pure bound is a real, a table constant or a register, so it needs no code of its own
        // before the fused op.
        const uint32_t bound = Encode(Expr(r));
        RInstr& in = Emit(op, step.pos);
        in.pos2 = n.pos;
        // id carries the condition's position, pos the step's and pos2 the loop's.
        in.id = cond.pos;
        in.a = slot;
        in.binop = CompoundOperator(step.id);
        in.k = k.value.Real();
        in.c = bound;
        // For for (i = 0; i < 10; i += 2) this emits ForLt with a the slot of i, binop kOpPlus, k
        // 2 and c the table operand for 10. It targets body, and falling through leads to exit.
        in.target = body;
        return true;
    }

    void Loop(const CNode& body, int exit, int next) {
        // While the body is compiled, break goes to exit and continue goes to next.
        constructs_.push_back({Construct::kLoop, exit, next, 0});
        Statement(body);
        constructs_.pop_back();
    }

    void Break(int32_t pos) {
        // Walks outward from the innermost construct; a loop or switch ends the walk with a jump
        // to its break label.
        for (size_t i = constructs_.size(); i-- > 0;) {
            const Construct& c = constructs_[i];
            if (c.kind != Construct::kWith) {
                EmitJump(c.breakLabel, pos);
                return;
            }
            // A `with` over one instance passes the break on to what encloses it.
            RInstr& in = Emit(Op::WithBreak, pos);
            in.a = c.aux;
            in.target = c.breakLabel;
        }
        Emit(Op::End, pos); // a break outside every loop ends the code
    }

    void Continue(int32_t pos) {
        for (size_t i = constructs_.size(); i-- > 0;) {
            const Construct& c = constructs_[i];
            // A switch is passed over, so continue goes to the nearest loop or with.
            if (c.kind == Construct::kSwitch) continue;
            EmitJump(c.continueLabel, pos);
            return;
        }
        Emit(Op::End, pos);
    }

    void Switch(const CNode& n) {
        const uint32_t mark = top_;
        // The value is evaluated once and kept as an operand for every CaseJump.
        Operand value = Expr(n.children[0]);
        const uint32_t v = Encode(value);
        std::vector<int> at(n.children.size(), -1);
        const int end = NewLabel();
        bool defaulted = false;
        // The search comes first: one CaseJump per case in order, then a jump to the default or,
        // without one, to end. The search stops at the first default, so cases after it are never
        // tested and get no label.
        for (size_t i = 1; i < n.children.size() && !defaulted; ++i) {
            const CNode& c = n.children[i];
            if (c.kind == kNodeDefault) {
                at[i] = NewLabel();
                EmitJump(at[i], c.pos);
                defaulted = true;
            } else if (c.kind == kNodeCase) {
                const uint32_t caseMark = top_;
                at[i] = NewLabel();
                Operand label = Expr(c.children[0]);
                RInstr& in = Emit(Op::CaseJump, c.pos);
                in.a = v;
                in.b = Encode(label);
                in.target = at[i];
                top_ = caseMark;
            }
        }
        if (!defaulted) EmitJump(end, n.pos);
        // The value is needed only by the search, so its register is released before the body.
        top_ = mark;
        const std::vector<uint8_t> before = defined_;
        constructs_.push_back({Construct::kSwitch, end, -1, 0});
        // Then the body in source order; case and default markers only bind labels, so statements
        // fall through from one case into the next.
        for (size_t i = 1; i < n.children.size(); ++i) {
            const CNode& c = n.children[i];
            if (c.kind == kNodeCase || c.kind == kNodeDefault) {
                if (at[i] >= 0) Bind(at[i]);
                defined_ = before; // reached by a jump from the search
                continue;
            }
            Statement(c);
        }
        constructs_.pop_back();
        // After the switch only the locals defined before it count, since any case may be entered,
        // or none.
        defined_ = before;
        Bind(end);
    }

    void Assign(const CNode& n) {
        const CNode& t = n.children[0];
        const CNode& rhs = n.children[1];
        const uint8_t binop = CompoundOperator(n.id);
        if (t.kind == kNodeFixedVariable) {
            if (t.instance == kInstLocal) {
                const uint32_t slot = LocalSlot(t.id);
                if (binop == 0) {
                    // A plain write evaluates straight into the local's register.
                    Operand v = Expr(rhs, slot);
                    Into(v, slot);
                } else {
                    Operand v = Expr(rhs);
                    // A compound write reads the local, so an unwritten one gets EnsureLocal and
                    // must start undefined; the right side is evaluated before that check.
                    if (!defined_[slot]) {
                        needsUndefined_[slot] = 1;
                        RInstr& in = Emit(Op::EnsureLocal, t.pos);
                        in.a = slot;
                        in.id = t.id;
                    }
                    EmitBinary(binop, slot, Operand::Reg(slot, false), v, n.pos);
                }
                // Either way, the local is written from here on.
                defined_[slot] = 1;
                return;
            }
            if (const int64_t reg = ArgumentRegister(t); reg >= 0) {
                // The register and the slot stay the same value.
                const uint32_t r = uint32_t(reg);
                if (binop == 0) {
                    Into(Expr(rhs, r), r);
                } else {
                    Operand v = Expr(rhs);
                    EmitBinary(binop, r, Operand::Reg(r, false), v, n.pos);
                }
                // b is the slot number and c the register with the new value: register 5 with
                // argBase_ 3 writes slot 2.
                RInstr& in = Emit(Op::SetArg, n.pos);
                in.b = r - argBase_;
                in.c = r;
                return;
            }
            Operand v = Expr(rhs);
            const bool plain = t.instance == kInstUnset || t.instance == kInstSelf;
            int arg;
            // An uncached plain argument gets SetArg only for `=`; a compound one goes on to the
            // general path below.
            if (binop == 0 && t.id < kBuiltInVariableLimit && plain &&
                (arg = ArgumentSlotOf(t.id)) >= 0) {
                RInstr& in = Emit(Op::SetArg, n.pos);
                in.b = uint32_t(arg);
                in.c = Encode(v);
                return;
            }
            // listed covers a user variable with no instance, self or global, the cases that have
            // dedicated ops.
            const bool listed =
                t.id >= kFirstUserVariable &&
                (t.instance == kInstUnset || t.instance == kInstSelf || t.instance == kInstGlobal);
            Op op;
            if (binop != 0) {
                op = listed ? Op::OpSet : Op::OpSetFixed;
            } else if (!listed) {
                op = Op::SetFixed;
            } else {
                op = t.instance == kInstUnset  ? Op::Set
                     : t.instance == kInstSelf ? Op::SetSelf
                                               : Op::SetGlobal;
            }
            RInstr& in = Emit(op, n.pos);
            in.pos2 = t.pos;
            in.binop = binop;
            in.id = t.id;
            in.inst = t.instance;
            in.c = Encode(v);
            // The value sits in a temporary that nothing reads afterwards, so the instruction may
            // take it over.
            if (v.temp) in.flags |= kFlagMoveSource;
            return;
        }
        // An indexed variable or one of a computed instance (the parser allows nothing else).
        const uint32_t mark = top_;
        RInstr access;
        access.op = binop == 0 ? Op::SetX : Op::OpSetX;
        access.binop = binop;
        access.id = t.id;
        access.pos = n.pos;
        // Resolve learns whether the right side is impure, so that instance and index checks come
        // before its effects.
        Resolve(t, access, !Pure(rhs));
        // The right side runs after the instance and indices and before the access.
        Operand v = Expr(rhs);
        access.a = Encode(v);
        if (v.temp) access.flags |= kFlagMoveSource;
        prog_->code.push_back(access);
        top_ = mark;
        // An indexed write with a constant local instance marks that local as written.
        if ((access.flags & kFlagInstConst) && access.inst == kInstLocal) defined_[access.b] = 1;
    }

    const CCode& code_;
    const CNode& root_;
    std::unique_ptr<CProgram> prog_;
    // Local variable id to register slot.
    std::map<int32_t, uint32_t> localSlots_;
    // Local ids in slot order.
    std::vector<int32_t> localOrder_;
    // Slots of locals reached by index.
    std::vector<uint32_t> arrayLocals_;
    // Set when a computed instance appears somewhere; every local then starts undefined.
    bool dynamic_ = false;
    // Argument slots read into registers argBase_ .. argBase_ + lastArgSlot_.
    bool argsCached_ = true;
    // -1 when no slot is read.
    int lastArgSlot_ = -1;
    uint32_t argBase_ = 0;
    // Locals written on every path to the point being compiled.
    std::vector<uint8_t> defined_;
    // Locals that must be undefined on entry, one byte per slot.
    std::vector<uint8_t> needsUndefined_;
    // Next free register, and the most ever in use.
    uint32_t top_ = 0, max_ = 0;
    // The same pair for aux slots.
    uint32_t auxTop_ = 0, auxMax_ = 0;
    // Label index to instruction index; -1 while unbound.
    std::vector<int32_t> labels_;
    // Enclosing loops, switches and withs, innermost last, consulted by break and continue.
    std::vector<Construct> constructs_;
};

} // namespace

// Compiles one tree with a fresh Compiler.
std::unique_ptr<CProgram> CompileTree(const CCode& code, const CNode& root) {
    return Compiler(code, root).Run();
}

} // namespace quarrow

/*
 * Rewrites a parsed code tree in place in one depth-first pass that handles children before their
 * parent, so a unary or binary operation whose operands have just become constants is folded too,
 * and nested constant expressions collapse from the bottom up. Along the way the ids under var
 * nodes are gathered into a list that never shrinks. A later variable whose constant instance is
 * still unset and whose id is in that list is switched to the local instance. The first failing
 * fold or bad instance records an error and stops the whole walk.
 */
#include "script/Code_Phase4.h"

#include "script/Code_Error.h"
#include "script/Code_Operator.h"
#include "data/Support_Real.h"

#include <algorithm>
#include <vector>

namespace quarrow {

namespace {

class Folder {
  public:
    explicit Folder(const CCode& code) : code_(code) {}

    // Any false from a child returns at once, so siblings after a failing node are never visited.
    bool Visit(CNode& n) {
        for (CNode& c : n.children)
            if (!Visit(c)) return false;
        switch (n.kind) {
        case kNodeVar:
            for (const CNode& c : n.children) locals_.push_back(c.id);
            return true;
        case kNodeVariable:
            return Variable(n);
        case kNodeUnary: {
            if (n.children[0].kind != kNodeConstant) return true;
            RValue v = n.children[0].value;
            if (const char* err = UnaryOp(n.id, v)) return Fail(n.pos, err);
            MakeConstant(n, std::move(v));
            return true;
        }
        case kNodeBinary: {
            if (n.children[0].kind != kNodeConstant || n.children[1].kind != kNodeConstant)
                return true;
            RValue v = n.children[0].value;
            if (const char* err = BinaryOp(n.id, v, n.children[1].value)) return Fail(n.pos, err);
            MakeConstant(n, std::move(v));
            return true;
        }
        default:
            return true;
        }
    }

  private:
    bool Fail(int32_t pos, const char* message) {
        RecordError(code_, pos, message);
        return false;
    }

    static void MakeConstant(CNode& n, RValue v) {
        n.kind = kNodeConstant;
        n.id = 0;
        n.value = std::move(v);
        n.children.clear();
        n.depth = 1;
    }

    bool Variable(CNode& n) {
        CNode& inst = n.children[0];
        if (inst.kind != kNodeConstant) return true;
        if (inst.value.IsReal() && inst.value.Real() == double(int32_t(kInstUnset)) &&
            std::find(locals_.begin(), locals_.end(), n.id) != locals_.end())
            inst.value.SetReal(double(int32_t(kInstLocal)));
        // Only a variable with no index child is fixed; an indexed one keeps its instance node,
        // which may now say local.
        if (n.children.size() != 1) return true;
        if (inst.value.IsString()) return Fail(n.pos, "Left hand side must be a real value.");
        n.kind = kNodeFixedVariable;
        n.instance = RoundToInt32(inst.value.Real());
        n.children.clear();
        n.depth = 1;
        return true;
    }

    const CCode& code_;
    std::vector<int32_t> locals_;
};

} // namespace

bool CheckAndFold(const CCode& code, CNode& root) {
    return Folder(code).Visit(root);
}

} // namespace quarrow

/*
 * Builds a CNode syntax tree from phase-two tokens by recursive descent. A statement is dispatched
 * on its first token. Expressions parse binary operators by precedence climbing over terms, and a
 * term is a value, call, variable or unary operator, possibly followed by "." variable accesses.
 * Finish records the height of each node it is called on and refuses trees deeper than
 * kMaxCodeDepth. Nest separately bounds the recursion that parentheses and nested statements
 * cause. The first failure records its message at a token position, and every caller then returns
 * false at once.
 */
#include "script/Code_Phase3.h"

#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Variable_Main.h"

#include <algorithm>

namespace quarrow {

namespace {

// Reported both for trees that are too tall and for too much parser recursion.
constexpr const char* kTooDeep = "Code is nested too deeply.";

class Parser {
  public:
    // The token list must end with the end token, as Tokenize and ResolveTokens produce it;
    // Advance and every loop below rely on that.
    Parser(const CCode& code, const RTokenList2& tokens) : code_(code), tokens_(tokens) {}

    // A program that opens with a block must consist of that block alone. Any other program has
    // its statements gathered into a new block until the end token.
    bool Program(CNode& root) {
        if (Cur().kind == kTokEnd) {
            root = Make(kNodeEmptyProgram, Cur().pos);
            return true;
        }
        if (Cur().kind == kTokBegin) {
            if (!Block(root)) return false;
            if (Cur().kind != kTokEnd) return Fail("Program ends before end of the code.");
            return true;
        }
        root = Make(kNodeBlock, Cur().pos);
        while (Cur().kind != kTokEnd) {
            if (!Statement(Push(root))) return false;
        }
        return Finish(root);
    }

    // An empty expression text parses to a default constant node rather than an error.
    bool Expression(CNode& root) {
        if (Cur().kind == kTokEnd) {
            root = Make(kNodeConstant, Cur().pos);
            return true;
        }
        return Expr(root);
    }

  private:
    const RToken2& Cur() const { return tokens_[i_]; }
    // Never moves past the last token, so once the end token is reached Cur keeps returning it and
    // each loop that tests for kTokEnd stops.
    void Advance() {
        if (i_ + 1 < tokens_.size()) ++i_;
    }
    bool Fail(const char* message) { return FailAt(Cur().pos, message); }
    bool FailAt(int32_t pos, std::string_view message) {
        RecordError(code_, pos, message);
        return false;
    }

    static CNode Make(int32_t kind, int32_t pos) {
        CNode n;
        n.kind = kind;
        n.pos = pos;
        return n;
    }
    // The returned reference is the vector's last element, and the next push to the same parent
    // invalidates it; each child is therefore filled completely before its sibling is added.
    static CNode& Push(CNode& parent) {
        parent.children.emplace_back();
        return parent.children.back();
    }
    // Sets the node's height and refuses trees too deep to walk safely.
    bool Finish(CNode& n) {
        // A node with no children gets height 1, and a node whose tallest child has height 3 gets
        // 4.
        int d = 0;
        for (const CNode& c : n.children) d = std::max(d, c.depth);
        n.depth = d + 1;
        if (n.depth > kMaxCodeDepth) return FailAt(n.pos, kTooDeep);
        return true;
    }

    // Counts parser recursion, which parentheses grow without growing the tree.
    struct Nest {
        // Created at the top of each guarded method; the destructor undoes the count on every
        // return path, failures included.
        explicit Nest(Parser& p) : p_(p) { ++p_.nesting_; }
        ~Nest() { --p_.nesting_; }
        bool TooDeep() const { return p_.nesting_ > kMaxCodeDepth; }
        Parser& p_;
    };

    bool Block(CNode& node) {
        // Called with a begin or { as the current token, which is skipped without a check.
        node = Make(kNodeBlock, Cur().pos);
        Advance();
        for (;;) {
            if (Cur().kind == kTokEndBlock) {
                Advance();
                break;
            }
            if (Cur().kind == kTokEnd) return Fail("Symbol } expected.");
            if (!Statement(Push(node))) return false;
        }
        return Finish(node);
    }

    bool Statement(CNode& node) {
        // Counted here because statements nest through if, while, for and blocks without passing
        // through Expr.
        Nest nest(*this);
        if (nest.TooDeep()) return Fail(kTooDeep);
        if (!StatementBody(node)) return false;
        while (Cur().kind == kTokSemicolon) Advance();
        return true;
    }

    bool StatementBody(CNode& node) {
        const RToken2& t = Cur();
        int32_t pos = t.pos;
        switch (t.kind) {
        case kTokFunction:
            return Call(node);
        case kTokBegin:
            return Block(node);
        case kTokIf:
            node = Make(kNodeIf, pos);
            Advance();
            if (!Expr(Push(node))) return false;
            // then is optional. The children are the condition, the statement and, when present,
            // the else statement.
            if (Cur().kind == kTokThen) Advance();
            if (!Statement(Push(node))) return false;
            if (Cur().kind == kTokElse) {
                Advance();
                if (!Statement(Push(node))) return false;
            }
            return Finish(node);
        case kTokWhile:
        case kTokWith:
            node = Make(t.kind == kTokWhile ? kNodeWhile : kNodeWith, pos);
            Advance();
            if (!Expr(Push(node))) return false;
            // do is optional after the condition of while and with.
            if (Cur().kind == kTokDo) Advance();
            if (!Statement(Push(node))) return false;
            return Finish(node);
        case kTokDo:
            // The children are the body and then the condition.
            node = Make(kNodeDo, pos);
            Advance();
            if (!Statement(Push(node))) return false;
            if (Cur().kind != kTokUntil) return Fail("Keyword until expected.");
            Advance();
            if (!Expr(Push(node))) return false;
            return Finish(node);
        case kTokFor:
            node = Make(kNodeFor, pos);
            Advance();
            if (Cur().kind != kTokOpen) return Fail("Symbol ( expected.");
            Advance();
            // The initializer is a full statement, so Statement also consumes the semicolons after
            // it.
            if (!Statement(Push(node))) return false;
            if (!Expr(Push(node))) return false;
            // A semicolon after the condition is optional. The children are the initializer,
            // condition, step and body, in that order.
            if (Cur().kind == kTokSemicolon) Advance();
            if (!Statement(Push(node))) return false;
            if (Cur().kind != kTokClose) return Fail("Symbol ) expected.");
            Advance();
            if (!Statement(Push(node))) return false;
            return Finish(node);
        case kTokRepeat:
            node = Make(kNodeRepeat, pos);
            Advance();
            // The children are the count and the body, with nothing between them.
            if (!Expr(Push(node))) return false;
            if (!Statement(Push(node))) return false;
            return Finish(node);
        case kTokExit:
        case kTokBreak:
        case kTokContinue:
            // These take no operand and do not pass through Finish.
            node = Make(t.kind, pos); // the node kinds equal the token kinds
            Advance();
            return true;
        case kTokReturn:
            node = Make(kNodeReturn, pos);
            Advance();
            // return always parses a value after it.
            if (!Expr(Push(node))) return false;
            return Finish(node);
        case kTokSwitch:
            node = Make(kNodeSwitch, pos);
            Advance();
            if (!Expr(Push(node))) return false;
            if (Cur().kind != kTokBegin) return Fail("Symbol { expected.");
            Advance();
            // case and default labels are parsed as ordinary statements, so they stand as flat
            // children of the switch among the statements they head. The first child is the
            // switched value.
            for (;;) {
                if (Cur().kind == kTokEndBlock) {
                    Advance();
                    break;
                }
                if (Cur().kind == kTokEnd) return Fail("Symbol } expected.");
                if (!Statement(Push(node))) return false;
            }
            return Finish(node);
        case kTokCase:
            node = Make(kNodeCase, pos);
            Advance();
            if (!Expr(Push(node))) return false;
            if (Cur().kind != kTokColon) return Fail("Symbol : expected.");
            Advance();
            // Only the label's value is a child; the statements after the colon are its siblings.
            return Finish(node);
        case kTokDefault:
            node = Make(kNodeDefault, pos);
            Advance();
            if (Cur().kind != kTokColon) return Fail("Symbol : expected.");
            Advance();
            return true;
        case kTokVar:
        case kTokGlobalVar:
            node = Make(t.kind == kTokVar ? kNodeVar : kNodeGlobalVar, pos);
            Advance();
            // Names are read for as long as variable tokens follow. Commas between them are
            // optional, and a declaration with no names is accepted.
            while (Cur().kind == kTokVariable) {
                // Ids below kFirstUserVariable belong to built-in variables.
                if (Cur().id < kFirstUserVariable)
                    return Fail("Cannot redeclare a builtin variable.");
                CNode& c = Push(node);
                // Each name becomes a constant node that carries only the id.
                c = Make(kNodeConstant, Cur().pos);
                c.id = Cur().id;
                Advance();
                if (Cur().kind == kTokComma) Advance();
            }
            return Finish(node);
        case kTokSemicolon:
            // Reached only where a statement starts with a semicolon, as in `if x ;`, since
            // Statement consumes trailing semicolons.
            node = Make(kNodeEmptyStatement, pos);
            Advance();
            return true;
        case kTokEnd:
            return Fail("Unexpected end of code reached.");
        default:
            // Any other start must begin an assignment.
            return Assignment(node);
        }
    }

    bool Assignment(CNode& node) {
        node = Make(kNodeAssign, Cur().pos);
        CNode& target = Push(node);
        // The target is parsed as a term, which allows instance prefixes and indices, and it must
        // then have produced a variable node.
        if (!Term(target)) return false;
        if (target.kind != kNodeVariable) return FailAt(target.pos, "Variable name expected.");
        switch (Cur().kind) {
        case kTokAssign:
        case kTokAddAssign:
        case kTokSubAssign:
        case kTokMulAssign:
        case kTokDivAssign:
        case kTokOrAssign:
        case kTokAndAssign:
        case kTokXorAssign:
            // The operator's token kind becomes the node's id; a lone = arrives with the same kind
            // as :=.
            node.id = Cur().kind;
            break;
        default:
            return Fail("Assignment operator expected.");
        }
        Advance();
        if (!Expr(Push(node))) return false;
        return Finish(node);
    }

    // Six precedence levels run from the loosest (logical) to the tightest (multiplicative). 0
    // marks a token that is not a binary operator, which ends the expression.
    static int LevelOf(int32_t kind) {
        switch (kind) {
        case kOpAnd:
        case kOpOr:
        case kOpXor:
            return 1;
        // A lone = inside an expression compares for equality at the level of the other
        // comparisons.
        case kOpAssign:
        case kOpLess:
        case kOpLessEqual:
        case kOpEqual:
        case kOpNotEqual:
        case kOpGreaterEqual:
        case kOpGreater:
            return 2;
        case kOpBitOr:
        case kOpBitAnd:
        case kOpBitXor:
            return 3;
        case kOpShiftLeft:
        case kOpShiftRight:
            return 4;
        case kOpPlus:
        case kOpMinus:
            return 5;
        case kOpMultiply:
        case kOpDivide:
        case kOpDiv:
        case kOpMod:
            return 6;
        default:
            return 0;
        }
    }

    bool Expr(CNode& node) {
        Nest nest(*this);
        if (nest.TooDeep()) return Fail(kTooDeep);
        return Level(1, node);
    }

    // The binary levels from `minLevel` up, by precedence climbing: each level is
    // left-associative, and the parser recurses only where precedence rises, so nesting in
    // the text (not the number of levels) sets the depth of the recursion.
    bool Level(int minLevel, CNode& node) {
        // Example: in a - b * c - d, b * c binds first through the nested call at level 6. The two
        // minus signs then group to the left, giving (a - (b * c)) - d.
        if (!Term(node)) return false;
        for (;;) {
            const int level = LevelOf(Cur().kind);
            if (level == 0 || level < minLevel) return true;
            CNode bin = Make(kNodeBinary, Cur().pos);
            bin.id = Cur().kind;
            Advance();
            // The tree built so far becomes the left child, which makes operators of equal level
            // left-associative.
            bin.children.push_back(std::move(node));
            // The right operand takes only tighter operators.
            if (!Level(level + 1, Push(bin))) return false;
            node = std::move(bin);
            if (!Finish(node)) return false;
        }
    }

    bool Term(CNode& node) {
        if (!Primary(node)) return false;
        // Each "." wraps the expression so far as the instance of the next variable, so a.b.c is c
        // of (b of a).
        while (Cur().kind == kTokDot) {
            Advance();
            if (Cur().kind != kTokVariable) return Fail("Variable name expected.");
            CNode instance = std::move(node);
            if (!Variable(node, &instance)) return false;
        }
        return true;
    }

    bool Primary(CNode& node) {
        const RToken2& t = Cur();
        switch (t.kind) {
        case kTokOpen: {
            Advance();
            // Parentheses add no node; only Nest counts their depth.
            if (!Expr(node)) return false;
            if (Cur().kind != kTokClose) return Fail("Symbol ) expected.");
            Advance();
            return true;
        }
        case kTokValue:
            node = Make(kNodeConstant, t.pos);
            node.value = t.value;
            Advance();
            return true;
        case kTokFunction:
            return Call(node);
        case kTokVariable:
            return Variable(node, nullptr);
        case kOpNot:
        case kOpPlus:
        case kOpMinus:
        // The operand is a term, not a whole expression, so -a * b is (-a) * b while -a.b negates
        // a.b.
        case kOpBitNot: {
            Nest nest(*this);
            if (nest.TooDeep()) return Fail(kTooDeep);
            node = Make(kNodeUnary, t.pos);
            node.id = t.kind;
            Advance();
            if (!Term(Push(node))) return false;
            return Finish(node);
        }
        default:
            return Fail("Unexpected symbol in expression.");
        }
    }

    // A variable node; `instance` is the expression before a ".", null for none.
    bool Variable(CNode& node, CNode* instance) {
        CNode var = Make(kNodeVariable, Cur().pos);
        var.id = Cur().id;
        Advance();
        if (instance) {
            // The instance is always the first child: either the expression before "." or a
            // constant holding kInstUnset.
            var.children.push_back(std::move(*instance));
        } else {
            CNode& unset = Push(var);
            unset = Make(kNodeConstant, var.pos);
            unset.value = RValue(double(kInstUnset));
        }
        // Empty brackets give no index, and a comma may follow the last index.
        if (Cur().kind == kTokOpenBracket) {
            Advance();
            for (;;) {
                if (Cur().kind == kTokEnd) return Fail("Symbol ] expected.");
                if (Cur().kind == kTokCloseBracket) {
                    Advance();
                    break;
                }
                int32_t start = Cur().pos;
                if (!Expr(Push(var))) return false;
                // The limit is the instance plus at most two indices; a third index is reported at
                // its own start.
                if (var.children.size() > 3)
                    return FailAt(start, "Only 1- and 2-dimensional arrays are supported.");
                if (Cur().kind == kTokComma) {
                    Advance();
                } else if (Cur().kind == kTokCloseBracket) {
                    Advance();
                    break;
                } else {
                    return Fail("Symbol , or ] expected.");
                }
            }
        }
        node = std::move(var);
        return Finish(node);
    }

    bool Call(CNode& node) {
        if (Cur().kind != kTokFunction) return Fail("Function name expected.");
        CNode call = Make(kNodeCall, Cur().pos);
        call.id = Cur().id;
        Advance();
        if (Cur().kind != kTokOpen) return Fail("Symbol ( expected.");
        Advance();
        for (;;) {
            // A comma before ")" is accepted, so f(1,) has one argument.
            if (Cur().kind == kTokEnd) return Fail("Symbol ) expected.");
            if (Cur().kind == kTokClose) break;
            if (!Expr(Push(call))) return false;
            if (Cur().kind == kTokComma) {
                Advance();
            } else if (Cur().kind != kTokClose) {
                return Fail("Symbol , or ) expected.");
            }
        }
        int32_t n = int32_t(call.children.size());
        // A negative declared count accepts any number of arguments up to kMaxArguments.
        int32_t declared = DeclaredArgCount(call.id);
        if (n > kMaxArguments || (declared >= 0 && n != declared))
            return Fail("Wrong number of arguments to function or script.");
        Advance();
        node = std::move(call);
        return Finish(node);
    }

    const CCode& code_;
    const RTokenList2& tokens_;
    size_t i_ = 0;
    int nesting_ = 0;
};

} // namespace

// Each call uses a fresh parser, so the token index and the nesting count start from zero.
bool ParseProgram(const CCode& code, const RTokenList2& tokens, CNode& root) {
    return Parser(code, tokens).Program(root);
}

bool ParseExpression(const CCode& code, const RTokenList2& tokens, CNode& root) {
    return Parser(code, tokens).Expression(root);
}

} // namespace quarrow

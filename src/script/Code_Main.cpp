/*
 * Runs the compile phases in order: tokenize, resolve tokens, parse as a program or an expression,
 * check and fold, then build the instructions. Any phase that fails returns false, leaving
 * `compiled_` false and no tree kept. An expression that folds to a single constant becomes
 * kConstant.
 */
#include "script/Code_Main.h"

#include "script/Code_Compile.h"
#include "script/Code_Error.h"
#include "script/Code_Phase1.h"
#include "script/Code_Phase2.h"
#include "script/Code_Phase3.h"
#include "script/Code_Phase4.h"

namespace quarrow {

CCode::CCode(std::string_view text, bool isExpression)
    : kind_(isExpression ? kExpression : kProgram), text_(text) {}

CCode::~CCode() = default;

bool CCode::Compile() {
    // Clears the previous message, so that LastCodeError describes this attempt.
    ClearRecorded();
    if (compiled_) {
        RecordError(*this, 1, "Internal Error: Recompiling compiled code.");
        return false;
    }
    auto root = std::make_unique<CNode>();
    {
        RTokenList2 tokens;
        {
            RTokenList1 raw;
            if (!Tokenize(*this, text_, raw)) return false;
            if (!ResolveTokens(*this, raw, tokens)) return false;
        }
        bool ok = kind_ == kProgram ? ParseProgram(*this, tokens, *root)
                                    : ParseExpression(*this, tokens, *root);
        if (!ok) return false;
    }
    if (!CheckAndFold(*this, *root)) return false;
    // For example "2+3" folds to a constant node with value 5, so the code becomes kConstant with
    // that value, though it still gets a program.
    if (kind_ == kExpression && root->kind == kNodeConstant) {
        constant_ = root->value;
        kind_ = kConstant;
    }
    program_ = CompileTree(*this, *root);
    // The tree is stored only after every phase has succeeded.
    root_ = std::move(root);
    compiled_ = true;
    return true;
}

std::unique_ptr<CCode> CompileCode(std::string_view text, bool isExpression, std::string* error) {
    auto code = std::make_unique<CCode>(text, isExpression);
    if (code->Compile()) return code;
    if (error) *error = LastCodeError();
    return nullptr;
}

} // namespace quarrow

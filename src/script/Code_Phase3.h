// Third compile phase: parses the resolved tokens into a code tree.
#pragma once

#include "script/Code_Main.h"
#include "script/Code_Phase2.h"

namespace quarrow {

// False after recording the first error.
bool ParseProgram(const CCode& code, const RTokenList2& tokens, CNode& root);
bool ParseExpression(const CCode& code, const RTokenList2& tokens, CNode& root);

} // namespace quarrow

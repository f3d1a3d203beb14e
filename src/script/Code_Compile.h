// The compiled form of a code tree: a flat list of register instructions that the interpreter
// (Code_Exec) runs. Names are resolved to registers and variable ids here, evaluation order and
// every error position are those of the tree.
#pragma once

#include "script/Code_Op.h"

#include <memory>

namespace quarrow {

class CCode;
struct CNode;

// Compiles a checked and folded tree; never fails.
std::unique_ptr<CProgram> CompileTree(const CCode& code, const CNode& root);

} // namespace quarrow

// The game's scripts and how they are called.
#pragma once

#include "script/Code_Function.h"
#include "script/Code_Main.h"

#include <memory>
#include <string>
#include <string_view>

namespace quarrow {

class CInstance;

class CScript {
  public:
    CScript(std::string_view name, std::string_view text) : name_(name), code_(text, false) {}
    const std::string& Name() const { return name_; }
    CCode& Code() { return code_; }
    const CCode& Code() const { return code_; }

    // Calls of this script now running, and whether it has left the table meanwhile: such a
    // script lives until its last call returns.
    int runningCalls = 0;
    bool retired = false;

  private:
    std::string name_;
    CCode code_;
};

// The script table: slots may be empty (deleted scripts).
int ScriptCount();
// Puts a script into slot `index` (growing the table), replacing what was there; a null
// script empties the slot.
void SetScript(int index, std::unique_ptr<CScript> script);
int AddScript(std::unique_ptr<CScript> script);
void ClearScripts();
CScript* Script(int index);
bool ScriptExists(int index);
std::string ScriptName(int index);
// Index of the first existing script with exactly this name, or -1.
int ScriptIndex(std::string_view name);

// Runs script `index` with `args` (an array of 16, the first `argc` set) as its argument
// slots; the caller's slots are back when it returns. False when the script does not exist or
// stopped with an error; the recorded error then carries the "In script" prefix and result is the
// string "ERROR".
bool CallScript(int index, CInstance* self, CInstance* other, RValue (&args)[kMaxArguments],
                int argc, RValue& result);

// Compiles every existing script in index order; the first failure is reported as a fatal
// error and answers false.
bool CompileScripts();

} // namespace quarrow

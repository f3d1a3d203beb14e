// The interpreter: walks a compiled code tree for one instance.
#pragma once

#include "script/Code_Main.h"
#include "script/Variable_Class.h"

namespace quarrow {

class CInstance;
class IInstanceHost;

// Statement statuses.
enum ExecStatus : int {
    kStatusNormal = 0,
    kStatusError = -1,
    kStatusExit = -2, // `exit` or `return`
    kStatusBreak = -3,
    kStatusContinue = -4,
};

// Runs a compiled code; true unless it stopped with an error (recorded, see Code_Error).
// A program sets `result` only through `return`.
bool Execute(const CCode& code, CInstance* self, CInstance* other, RValue& result);
// Execute, and on failure report the recorded message as a non-fatal run-time error.
bool ExecuteAndReport(const CCode& code, CInstance* self, CInstance* other, RValue& result);
// Execute, and on failure make the result the string "ERROR".
bool ExecuteInScript(const CCode& code, CInstance* self, CInstance* other, RValue& result);

// Deepest nesting of executions (script calls, events run from code) and the stack they may
// use; beyond either the call is refused with a reported error.
constexpr int kMaxExecDepth = 4000;
constexpr size_t kMaxExecStack = size_t{4} << 20;

// Bounds the loop iterations of all executions from now on (negative: no bound, the
// default). Past the bound a loop stops with an error; harnesses that run arbitrary code use
// it so that an endless loop ends.
void SetLoopBudget(int64_t iterations);

// One execution of one code: the context of the tree walk.
class CExecutor {
  public:
    CExecutor(const CCode& code, CInstance* self, CInstance* other, RValue* result);

    bool Eval(const CNode& n, RValue& out);
    // The value of n where it already lives (a constant, a stored variable), or evaluated
    // into temp; null after an error. Valid until the next evaluation.
    const RValue* EvalRef(const CNode& n, RValue& temp);
    int Run(const CNode& n);

  private:
    // Code_Variable
    bool ResolveTarget(const CNode& n, int32_t& inst, int32_t& index);
    bool ReadVariable(const CNode& n, RValue& out);
    bool ReadResolved(const CNode& n, int32_t inst, int32_t index, RValue& out);
    bool Lookup(const CNode& n, int32_t inst, int32_t index, RValue& out);
    bool LookupIn(const CNode& n, CInstance* inst, int32_t index, RValue& out);
    bool WriteResolved(const CNode& n, int32_t inst, int32_t index, const RValue& value);
    bool WriteTo(const CNode& n, CInstance* inst, int32_t index, const RValue& value);
    // The one list a user variable of this instance value lives in, or null (built-in
    // variables, objects, all, noone, missing instances; locals before the first write).
    CVariableList* ListFor(int32_t inst, int32_t id, bool forWrite);
    CVariableList& VariablesOf(CInstance* inst);
    int RunAssign(const CNode& n);

    // Code_Exec
    bool Call(const CNode& n, RValue& out);
    int RunWith(const CNode& n);
    int RunBodyFor(const CNode& body, CInstance* inst);
    int RunSwitch(const CNode& n);
    bool Fail(const CNode& n, std::string_view message);
    bool LoopStep(const CNode& n);
    bool Condition(const CNode& stmt, const CNode& expr, const char* typeError, bool& truth);

    const CCode& code_;
    CInstance* self_;
    CInstance* other_;
    CVariableList* selfVars_;
    IInstanceHost* host_;
    RValue* result_;
    CVariableList locals_;
    bool hasLocals_ = false;
};

} // namespace quarrow

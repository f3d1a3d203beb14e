// The interpreter: runs the compiled form of a code (Code_Compile) for one instance.
#pragma once

#include "data/Support_Real.h"
#include "script/Code_Main.h"
#include "script/Variable_Class.h"

namespace quarrow {

class CInstance;
class CScriptState;
class IInstanceHost;

// Runs a compiled code in the current state (or in `state`); true unless it stopped with an
// error (recorded, see Code_Error). A program sets `result` only through `return`.
bool Execute(const CCode& code, CInstance* self, CInstance* other, RValue& result);
bool Execute(CScriptState& state, const CCode& code, CInstance* self, CInstance* other,
             RValue& result);
// Execute, and on failure report the recorded message as a non-fatal run-time error.
bool ExecuteAndReport(const CCode& code, CInstance* self, CInstance* other, RValue& result);
// Execute, and on failure make the result the string "ERROR".
[[gnu::always_inline]] inline bool ExecuteInScript(CScriptState& state, const CCode& code,
                                                   CInstance* self, CInstance* other,
                                                   RValue& result) {
    if (Execute(state, code, self, other, result)) return true;
    result = RValue("ERROR");
    return false;
}
bool ExecuteInScript(const CCode& code, CInstance* self, CInstance* other, RValue& result);

// Deepest nesting of executions (script calls, events run from code) and the stack they may
// use; beyond either the call is refused with a reported error.
constexpr int kMaxExecDepth = 4000;
constexpr size_t kMaxExecStack = size_t{4} << 20;

// Bounds the loop iterations of all executions from now on (negative: no bound, the
// default). Past the bound a loop stops with an error; harnesses that run arbitrary code use
// it so that an endless loop ends.
void SetLoopBudget(int64_t iterations);

struct CProgram;
struct RInstr;
struct RVariable;

// One execution of one code: its registers, instances and locals.
class CExecutor {
  public:
    CExecutor(CScriptState& state, const CCode& code, CInstance* self, CInstance* other,
              RValue* result);
    ~CExecutor() {
        if (store_) FreeStore();
    }
    CExecutor(const CExecutor&) = delete;
    CExecutor& operator=(const CExecutor&) = delete;

    // Runs the compiled code; false after an error (recorded).
    [[gnu::always_inline]] inline bool Run();

  private:
    bool Loop(const RInstr* ip);
    // The element of a kFlagOneList access when its index is valid and the element exists (or,
    // for a write, could be made); null sends the access the general way.
    [[gnu::always_inline]] inline RValue* OneListElement(const RInstr& in, bool forWrite);
    [[gnu::noinline]] void FreeStore();
    bool Fail(int32_t pos, std::string_view message);
    // Counts one loop iteration against the budget.
    bool LoopStep(int32_t pos);
    const RValue& Operand(uint32_t o) const;
    [[gnu::noinline]] bool BinarySlow(const RInstr& in, int32_t op, RValue& dst, const RValue& l,
                                      const RValue& r);
    // 1 or 0, or -1 after an error.
    [[gnu::noinline]] int CompareSlow(const RInstr& in, int32_t op, const RValue& l,
                                      const RValue& r);
    // The slow paths, out of the loop so that its frame stays small (deep recursion runs
    // through it once per script call).
    [[gnu::noinline]] bool BinarySlowK(const RInstr& in, int32_t op, const RValue& v, bool kLeft);
    [[gnu::noinline]] int CompareSlowK(const RInstr& in, int32_t op, const RValue& l);
    [[gnu::noinline]] int CountingStepSlow(const RInstr& in, int32_t compare);
    [[gnu::noinline]] bool Unary(const RInstr& in);
    [[gnu::noinline]] bool AssignFixed(const RInstr& in);
    [[gnu::noinline]] bool GetIndexed(const RInstr& in);
    [[gnu::noinline]] bool SetIndexed(const RInstr& in);
    [[gnu::noinline]] bool Call(const RInstr& in);
    [[gnu::noinline]] bool ScriptCallFailed(const RInstr& in);
    // 1 when there are instances to visit, 0 when there are none, -1 after an error.
    [[gnu::noinline]] int WithInit(const RInstr& in);
    bool WithNext(const RInstr& in);
    void WithRestore(uint32_t aux);

    // Code_Variable
    bool Resolve(const RInstr& in, int32_t& inst, int32_t& index);
    RValue* Locate(int32_t inst, int32_t id, int32_t index, bool forWrite, int32_t& hint);
    RValue* LocalElement(int32_t id, int32_t index, bool forWrite);
    bool Lookup(int32_t inst, int32_t id, int32_t index, RValue& out, int32_t& hint);
    bool LookupIn(CInstance* inst, int32_t id, int32_t index, RValue& out, int32_t& hint);
    bool Read(const RInstr& in, int32_t inst, int32_t id, int32_t index, RValue& out);
    bool ReadFailed(const RInstr& in, int32_t id, int32_t index, RValue& out);
    bool WriteResolved(int32_t inst, int32_t id, int32_t index, const RValue& value, int32_t& hint);
    bool WriteTo(CInstance* inst, int32_t id, int32_t index, const RValue& value, int32_t& hint);
    bool Assign(const RInstr& in, int32_t inst, int32_t index, RValue& value);
    CVariableList& VariablesOf(CInstance* inst);

    CScriptState& st_;
    const CCode& code_;
    const CProgram& prog_;
    CInstance* self_;
    CInstance* other_;
    CVariableList* selfVars_;
    IInstanceHost* host_;
    RValue* result_;
    RValue* regs_ = nullptr;
    size_t auxBase_ = 0;
    // Arrays of locals (element 0 is the register) and locals that only a computed instance
    // reaches, made on first use.
    struct LocalStore;
    LocalStore& Store();
    LocalStore* store_ = nullptr;
};

// One index of an array access (0 to 31999 after rounding), or the message when the value
// cannot be one.
inline const char* ArrayIndex(const RValue& v, int32_t& k) {
    if (v.IsString()) return "Wrong type of array index";
    const double d = v.Real();
    if (d >= 0 && d < CVariableList::kRowLength && double(int32_t(d)) == d) {
        k = int32_t(d); // a whole number in range needs no rounding
        return nullptr;
    }
    const int64_t r = RoundToInt64(d);
    if (r < 0) return "Negative array index";
    if (r >= CVariableList::kRowLength) return "Array index >= 32000";
    k = int32_t(r);
    return nullptr;
}

} // namespace quarrow

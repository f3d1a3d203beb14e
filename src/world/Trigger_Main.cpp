/*
 * Compiles each trigger's condition into World().triggerConditions, one slot per trigger index,
 * and tests those compiled conditions during the step. Trigger_Run visits the triggers of one
 * moment that some object handles. It runs the condition on each instance of those objects, with
 * the instance as both self and other, and performs the trigger event where the result is a true
 * real. Slots left empty by a missing trigger or an aborted compilation are skipped quietly
 * through Condition.
 */
#include "world/Trigger_Main.h"

#include "data/Support_Real.h"
#include "data/Trigger_Class.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "world/Event_Action.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <memory>
#include <vector>

namespace quarrow {

namespace {

const CCode* Condition(int32_t index) {
    const std::vector<std::unique_ptr<CCode>>& conditions = World().triggerConditions;
    // Out-of-range indexes and empty slots both yield null, so callers need only one check.
    if (index < 0 || size_t(index) >= conditions.size()) return nullptr;
    return conditions[size_t(index)].get();
}

} // namespace

bool Trigger_CompileAll() {
    Trigger_Clear();
    const int n = GameTriggerCount();
    std::vector<std::unique_ptr<CCode>>& conditions = World().triggerConditions;
    // Sized to the trigger count first so slot i matches trigger i; the slots of missing triggers
    // stay null.
    conditions.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const CTrigger* t = GameTrigger(i);
        if (!t) continue;
        auto code = std::make_unique<CCode>(t->condition, false);
        if (!code->Compile()) {
            ShowError("COMPILATION ERROR in condition of trigger " + t->name + "\r" +
                          LastCodeError(),
                      true);
            // Triggers after the failing one keep null slots.
            return false;
        }
        conditions[size_t(i)] = std::move(code);
    }
    return true;
}

void Trigger_Clear() {
    World().triggerConditions.clear();
}

std::string Trigger_Name(int32_t index) {
    const CTrigger* t = GameTrigger(index);
    return t ? t->name : std::string("<Deleted>");
}

int32_t Trigger_FindConstant(std::string_view name) {
    const int n = GameTriggerCount();
    for (int i = 0; i < n; ++i) {
        const CTrigger* t = GameTrigger(i);
        if (t && t->constantName == name) return i;
    }
    return -1;
}

void Trigger_Run(int32_t moment) {
    for (int32_t t = 0; t < GameTriggerCount(); ++t) {
        // Triggers that no object handles are skipped before their data is read.
        if (ObjectLists_Get(kEvTrigger, t).empty()) continue;
        const CTrigger* trigger = GameTrigger(t);
        if (!trigger || trigger->moment != moment) continue;
        Run_ForEachWithEvent(kEvTrigger, t, [t](CInstance* inst) {
            const CCode* code = Condition(t);
            if (!code) return;
            RValue result(0.0);
            if (!Execute(*code, inst, inst, result)) {
                // Non-fatal: this instance gets no event, and the remaining instances are still
                // tested.
                ShowError("ERROR in trigger " + Trigger_Name(t) + "\r\n" + LastCodeError(), false);
                return;
            }
            // Only a real result counts, so a string result never fires the event.
            if (result.IsReal() && RealIsTrue(result.Real()))
                Event_Perform(inst, inst, kEvTrigger, t);
        });
    }
}

} // namespace quarrow

/*
 * Builds a script state's function registry from the built-in function table and the handler
 * tables that implementing units offer. FillFunctionRegistry gathers handlers by table position,
 * one family at a time, and checks each family in full before keeping any of its handlers. It then
 * registers every table entry in table order, and entries without a handler are registered as not
 * implemented. FindInTable needs the table sorted by name.
 */
#include "script/Function_Table.h"

#include "script/Function_Date.h"
#include "script/Function_Math.h"
#include "script/Function_Misc.h"
#include "script/Script_State.h"
#include "script/Support_DLL.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quarrow {

namespace {

constexpr RFunctionInfo kTable[] = {
#include "script/Function_Table.inc"
};

const RFunctionInfo* FindInTable(std::string_view name) {
    // Binary search over names compared as bytes; a name not in the table gives null.
    auto it =
        std::lower_bound(std::begin(kTable), std::end(kTable), name,
                         [](const RFunctionInfo& f, std::string_view n) { return f.name < n; });
    return it != std::end(kTable) && it->name == name ? &*it : nullptr;
}

// Takes the offer of one family into `handlers` (by table position), or refuses it whole.
void AddFunctionImplementations(std::vector<FunctionHandler>& handlers, const RFunctionUnit& unit) {
    // Positions are collected first and written only once the whole unit has passed, so a throw
    // leaves `handlers` as it was.
    std::vector<size_t> slots;
    for (const RFunctionImpl& impl : unit.handlers) {
        const RFunctionInfo* f = FindInTable(impl.name);
        std::string problem;
        if (!f)
            problem = " is not a built-in function.";
        else if (handlers[size_t(f - kTable)] ||
                 std::find(slots.begin(), slots.end(), size_t(f - kTable)) != slots.end())
            problem = " is implemented twice.";
        else if (std::string_view(f->family) != unit.family)
            problem = std::string(" belongs to ") + f->family + ", not " + unit.family + ".";
        if (!problem.empty()) throw std::invalid_argument(impl.name + problem);
        slots.push_back(size_t(f - kTable));
    }
    for (size_t i = 0; i < slots.size(); ++i) handlers[slots[i]] = unit.handlers[i].handler;
}

} // namespace

std::span<const RFunctionInfo> BuiltInFunctionTable() {
    return kTable;
}

RFunctionFamilies LanguageFunctions() {
    // The date and DLL handlers are offered under the misc family name, so the table must list
    // their functions with that family.
    return {{"Function_Math", MathFunctions()},
            {"Function_Misc", MiscFunctions()},
            {"Function_Misc", DateFunctions()},
            {"Function_Misc", DllFunctions()}};
}

void FillFunctionRegistry(CScriptState& state, std::span<const RFunctionUnit> families) {
    // Starting empty keeps registry indices equal to table positions.
    QUARROW_CHECK(state.functions.empty());
    std::vector<FunctionHandler> handlers(std::size(kTable), nullptr);
    for (const RFunctionUnit& unit : families) AddFunctionImplementations(handlers, unit);
    for (size_t i = 0; i < std::size(kTable); ++i) {
        FunctionHandler h = handlers[i];
        RegisterFunction(state, kTable[i].name, h, kTable[i].argc, h != nullptr);
    }
}

} // namespace quarrow

#include "script/Function_Table.h"

#include "script/Function_Math.h"
#include "script/Function_Misc.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace quarrow {

namespace {

constexpr RFunctionInfo kTable[] = {
#include "script/Function_Table.inc"
};

const RFunctionInfo* FindInTable(std::string_view name) {
    auto it =
        std::lower_bound(std::begin(kTable), std::end(kTable), name,
                         [](const RFunctionInfo& f, std::string_view n) { return f.name < n; });
    return it != std::end(kTable) && it->name == name ? &*it : nullptr;
}

// Handlers by table position.
std::vector<FunctionHandler>& Handlers() {
    static std::vector<FunctionHandler> handlers(std::size(kTable), nullptr);
    return handlers;
}

bool g_ownAdded = false;

void AddOwnImplementations() {
    if (g_ownAdded) return;
    g_ownAdded = true;
    AddFunctionImplementations(MathFunctions());
    AddFunctionImplementations(MiscFunctions());
}

} // namespace

std::span<const RFunctionInfo> BuiltInFunctionTable() {
    return kTable;
}

bool AddFunctionImplementations(std::span<const RFunctionImpl> impls, std::string* error) {
    // The language's own handlers come first, so that a second offer of one is refused.
    AddOwnImplementations();
    std::vector<size_t> slots;
    for (const RFunctionImpl& impl : impls) {
        const RFunctionInfo* f = FindInTable(impl.name);
        const char* problem = nullptr;
        if (!f)
            problem = " is not a built-in function.";
        else if (Handlers()[size_t(f - kTable)] ||
                 std::find(slots.begin(), slots.end(), size_t(f - kTable)) != slots.end())
            problem = " is implemented twice.";
        if (problem) {
            if (error) *error = std::string(impl.name) + problem;
            return false;
        }
        slots.push_back(size_t(f - kTable));
    }
    for (size_t i = 0; i < slots.size(); ++i) Handlers()[slots[i]] = impls[i].handler;
    return true;
}

void RegisterBuiltInFunctions() {
    static bool done = false;
    if (done) return;
    done = true;
    AddOwnImplementations();
    for (size_t i = 0; i < std::size(kTable); ++i) {
        FunctionHandler h = Handlers()[i];
        RegisterFunction(kTable[i].name, h, kTable[i].argc, h != nullptr);
    }
}

} // namespace quarrow

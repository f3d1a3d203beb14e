/*
 * Turns extension packages into a table kept in the script state, then runs and calls what it
 * holds. Extensions_Prepare resets that table and fills it in three passes: the constants, then
 * one slot per function id plus a run record per file, then library definitions and compiled
 * script code. It also points the registry's extension seam at Extension_Find, Extension_ArgCount
 * and Extension_Call, so it must come before any of them. Every lookup goes through Slot, which
 * refuses ids with no used slot. The initialisation and finalisation runs find each file's
 * function by name in its run record and call it through Extension_Call.
 */
#include "script/Extension_Main.h"

#include "data/Game_Path.h"
#include "platform/Support_File.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Constant_Main.h"
#include "script/Script_State.h"
#include "script/Support_DLL.h"

#include <algorithm>
#include <optional>

namespace quarrow {

namespace {

// Shared by the initialisation run, which shows it, and Extension_Call, which records it as the
// code error.
constexpr const char* kSecureMessage = "In secure mode you cannot use extension packages.";

// Strips every byte up to and including the blank at both ends. The bytes are compared as uint8_t,
// so bytes from 0x80 up are kept; as a plain signed char they would read as negative and be
// stripped.
std::string Trimmed(std::string_view s) {
    size_t begin = 0, end = s.size();
    while (begin < end && uint8_t(s[begin]) <= ' ') ++begin;
    while (end > begin && uint8_t(s[end - 1]) <= ' ') --end;
    return std::string(s.substr(begin, end - begin));
}

RExtensionTable& Table() {
    return ScriptState().extensionTable;
}

// The slot vector only reaches the largest id seen, and ids in between stay unused. So
// out-of-range, negative and unused ids all give null here, and every caller relies on that one
// check.
const RExtensionSlot* Slot(int32_t index) {
    const std::vector<RExtensionSlot>& slots = Table().slots;
    if (index < 0 || size_t(index) >= slots.size() || !slots[size_t(index)].used) return nullptr;
    return &slots[size_t(index)];
}

// The library file of a package as the game names it, when it stays inside the package folder.
std::optional<std::string> LibraryName(const std::optional<std::string>& folder,
                                       const std::string& fileName) {
    // No temp folder means no library. A file name that resolves to the folder itself, or to
    // somewhere outside it, is also refused.
    if (!folder) return std::nullopt;
    std::optional<std::string> path = platform::JoinInside(*folder, fileName);
    if (!path || *path == *folder || !platform::IsInsideFolder(*folder, *path)) return std::nullopt;
    return GameFormPath(*path);
}

int32_t DefineLibraryFunction(const std::string& dll, const CExtensionFunction& fn) {
    // An argument count outside 0..kMaxExternalArguments, including -1 for "any number", defines
    // nothing and leaves the slot's external id at -1. A type code of 1 maps to a string; any
    // other code maps to a real.
    if (fn.argCount < 0 || fn.argCount > kMaxExternalArguments) return -1;
    std::vector<int32_t> types;
    for (int i = 0; i < fn.argCount; ++i)
        types.push_back(fn.argTypes[size_t(i)] == 1 ? kExternalString : kExternalReal);
    return External_Define(dll, fn.externalName, fn.callType == 12 ? 0 : 1,
                           fn.resultType == 1 ? kExternalString : kExternalReal, types);
}

// Runs the files in table order and stops at the first one that has no function, fails, or meets
// secure mode. Later files are then not run at all.
bool RunFileFunctions(bool initialize, CInstance* temporary) {
    // The list stays as it is while the game runs, so no call can change it under this loop.
    for (const RExtensionFileRun& file : Table().files) {
        const std::string& name = initialize ? file.init : file.final;
        if (name.empty()) continue;
        // Checked only after the empty-name test, so secure mode fails only when some file
        // actually has a function to run.
        if (ScriptState().externals.secure) {
            ShowError(kSecureMessage, false);
            return false;
        }
        auto it = std::find_if(file.functions.begin(), file.functions.end(),
                               [&](const auto& f) { return f.first == name; });
        const std::string missing =
            std::string(initialize ? "Could not locate initialization function "
                                   : "Could not locate finalization function ") +
            name;
        if (it == file.functions.end() || !Slot(it->second)) {
            ShowError(missing, false);
            return false;
        }
        // Clearing first means ErrorRecorded afterwards reflects only this call. When the call
        // records nothing, the "Could not locate" text is shown instead.
        ClearRecorded();
        RValue result;
        if (!Extension_Call(it->second, temporary, temporary, nullptr, 0, result)) {
            ShowError(ErrorRecorded() ? LastCodeError() : missing, false);
            ClearRecorded();
            return false;
        }
    }
    return true;
}

} // namespace

// Example: "#define f\rx\r" gives one pair, ("f", "x\r\n"). The trailing CR ends the loop on an
// empty last line, and that line still adds a separator. Empty text gives no pairs.
std::vector<std::pair<std::string, std::string>> SplitExtensionScript(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    bool started = false; // the current function has a line already
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\r', at);
        if (end == std::string_view::npos) end = text.size();
        std::string line;
        for (char c : text.substr(at, end - at))
            if (c != '\n') line += c;
        // The loop runs while at <= size, so the text after the last CR, or an empty last line, is
        // still handled once.
        at = end + 1;
        // Any line that begins with these seven characters starts a function, even with no blank
        // after them. The rest of the line, trimmed, becomes its name.
        if (line.starts_with("#define")) {
            out.emplace_back(Trimmed(std::string_view(line).substr(7)), std::string());
            started = false;
        } else if (!out.empty()) {
            if (started) out.back().second += "\r\n";
            out.back().second += line;
            started = true;
        }
    }
    return out;
}

bool Extensions_Prepare(const std::vector<CExtensionPackage>& packages,
                        const std::string& tempFolder, CInstance* temporary, std::string& message) {
    CScriptState& state = ScriptState();
    RExtensionTable& table = state.extensionTable;
    // Everything from an earlier preparation is dropped, including compiled code and library ids.
    table = RExtensionTable{};
    state.extensions.find = [](std::string_view name) { return Extension_Find(name); };
    state.extensions.argCount = [](int index) { return Extension_ArgCount(index); };
    // The registry passes the count before the array; Extension_Call takes them the other way
    // round.
    state.extensions.call = [](int index, CInstance* self, CInstance* other, int argc, RValue* args,
                               RValue& result) {
        return Extension_Call(index, self, other, args, argc, result);
    };

    // Constants are defined before any function code is compiled. The first refused constant
    // returns at once, with DefineConstant's message, and leaves the seam installed and the slots
    // empty.
    for (const CExtensionPackage& package : packages)
        for (const CExtensionFile& file : package.files)
            for (const CExtensionConstant& c : file.constants)
                if (!DefineConstant(c.name, c.value, temporary, message)) return false;

    // Every function is known before any code is compiled, so that the functions of one
    // package can call each other whatever their order.
    int32_t largest = -1;
    for (const CExtensionPackage& package : packages)
        for (const CExtensionFile& file : package.files)
            for (const CExtensionFunction& fn : file.functions)
                if (fn.id >= 0 && fn.id < kMaxExtensionFunctions)
                    largest = std::max(largest, fn.id);
    // With no id in range, largest stays -1 and the vector is empty, so every lookup fails.
    table.slots.resize(size_t(largest + 1));
    for (const CExtensionPackage& package : packages)
        for (const CExtensionFile& file : package.files) {
            RExtensionFileRun run{package.name, file.initFunction, file.finalFunction, {}};
            for (const CExtensionFunction& fn : file.functions) {
                // Out-of-range ids are still listed here. Extension_Find skips them because Slot
                // refuses them.
                run.functions.emplace_back(fn.name, fn.id);
                if (fn.id < 0 || fn.id >= kMaxExtensionFunctions) continue;
                RExtensionSlot& slot = table.slots[size_t(fn.id)];
                // When two functions share an id, the later one in package and file order replaces
                // the earlier.
                slot = RExtensionSlot{};
                slot.used = true;
                slot.name = fn.name;
                slot.argCount = fn.argCount;
                slot.script = file.kind == kExtensionScript;
            }
            table.files.push_back(std::move(run));
        }

    // Each package's library folder is its folderName joined inside tempFolder.
    for (const CExtensionPackage& package : packages) {
        const std::optional<std::string> folder =
            tempFolder.empty() ? std::nullopt
                               : platform::JoinInside(tempFolder, package.folderName);
        for (const CExtensionFile& file : package.files) {
            std::vector<std::pair<std::string, std::string>> blocks;
            if (file.kind == kExtensionScript)
                blocks = SplitExtensionScript(std::string_view(
                    reinterpret_cast<const char*>(file.data.data()), file.data.size()));
            // Secure mode refuses every call, so its libraries are not even loaded: loading
            // alone runs their code.
            const std::optional<std::string> dll =
                file.kind == kExtensionLibrary && !state.externals.secure
                    ? LibraryName(folder, file.fileName)
                    : std::nullopt;
            for (const CExtensionFunction& fn : file.functions) {
                if (fn.id < 0 || fn.id >= kMaxExtensionFunctions) continue;
                RExtensionSlot& slot = table.slots[size_t(fn.id)];
                // Only library files in non-secure mode get a dll name, so external stays -1
                // otherwise.
                if (dll) slot.external = DefineLibraryFunction(*dll, fn);
                if (file.kind != kExtensionScript) continue;
                std::string code;
                for (const auto& [name, text] : blocks)
                    if (name == fn.externalName) code = text;
                // No matching block leaves code null. Such a function returns 0 when called.
                if (code.empty()) continue;
                auto compiled = std::make_unique<CCode>(code, false);
                if (!compiled->Compile()) {
                    ShowError("COMPILATION ERROR in extension package " + package.name + "\r" +
                                  LastCodeError(),
                              true);
                    // The error has already been shown as fatal, so the caller gets an empty
                    // message.
                    message.clear();
                    return false;
                }
                slot.code = std::move(compiled);
            }
        }
    }
    return true;
}

bool Extensions_Initialize(CInstance* temporary) {
    return RunFileFunctions(true, temporary);
}

bool Extensions_Finalize(CInstance* temporary) {
    return RunFileFunctions(false, temporary);
}

int32_t Extension_Find(std::string_view name) {
    // A linear search in package and file order, so the first name whose id has a used slot wins.
    for (const RExtensionFileRun& file : Table().files)
        for (const auto& [n, id] : file.functions)
            if (n == name && Slot(id)) return id;
    return -1;
}

int32_t Extension_ArgCount(int32_t index) {
    const RExtensionSlot* slot = Slot(index);
    return slot ? slot->argCount : kNoSuchFunction;
}

std::string Extension_Name(int32_t index) {
    const RExtensionSlot* slot = Slot(index);
    return slot ? slot->name : std::string("<undefined>");
}

bool Extension_Call(int32_t index, CInstance* self, CInstance* other, const RValue* args, int argc,
                    RValue& result) {
    const RExtensionSlot* slot = Slot(index);
    if (!slot) return false;
    CScriptState& state = ScriptState();
    if (state.externals.secure) {
        SetLastCodeError(kSecureMessage);
        return false;
    }
    // Negative counts become 0 and larger ones are cut to kMaxArguments, so both arrays below stay
    // in bounds.
    argc = std::clamp(argc, 0, kMaxArguments);
    if (!slot->script) {
        // args is const, while External_Call takes a writable array, so the library gets copies.
        // The call counts as succeeded once External_Call returns.
        RValue copies[kMaxArguments];
        for (int i = 0; i < argc; ++i) copies[i] = args[i];
        External_Call(slot->external, copies, argc, result);
        return true;
    }
    // A script function runs on its own argument slots, as a script does.
    RValue slots[kMaxArguments];
    for (int i = 0; i < argc; ++i) slots[i] = args[i];
    // Set before running, so code that sets no result, or a function with no code, yields 0.
    result.SetReal(0);
    if (!slot->code) return true;
    // The caller's argument slots are restored whether or not the run succeeded. The error prefix
    // is added before that restore.
    RValue* saved = SwapArgumentSlots(slots);
    const bool ok = ExecuteInScript(state, *slot->code, self, other, result);
    if (!ok) PrefixLastCodeError("In extension function " + slot->name + ":\r");
    SwapArgumentSlots(saved);
    return ok;
}

} // namespace quarrow

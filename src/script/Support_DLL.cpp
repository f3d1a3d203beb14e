/*
 * Implements the external_* built-in functions, which bind functions of native shared libraries
 * and call them from scripts. External_Define loads a library, or reuses one still loaded under
 * the same name ignoring case, looks up the symbol, and appends an entry to the current state's
 * external table; its index is the id that scripts use. External_Call checks the id and argument
 * count, turns each argument into a real or a C string, and passes them to the platform's native
 * call. External_Free drops the library from every entry of that name. In secure mode the script
 * functions report an error and do nothing.
 */
#include "script/Support_DLL.h"

#include "data/Game_Path.h"
#include "data/Text_Encoding.h"
#include "platform/Platform_Native.h"
#include "platform/Platform_Path.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "script/Script_State.h"

#include <filesystem>

namespace quarrow {

namespace {

char Lower(char c) {
    // Only ASCII letters are folded; other bytes compare as they are.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::shared_ptr<platform::CSharedLibrary> LoadLibrary(std::string_view dll) {
    std::vector<std::string> names;
    // A name ending in .dll, in any case, is first tried as .so: "Foo.DLL" tries "Foo.so", then
    // "Foo.DLL".
    if (dll.size() > 4 && SameIgnoringCase(dll.substr(dll.size() - 4), ".dll"))
        names.push_back(std::string(dll.substr(0, dll.size() - 4)) + ".so");
    names.emplace_back(dll);
    for (const std::string& name : names) {
        // A relative name counts from the current folder, which is the game's.
        if (std::optional<std::string> path = GameHostPath(name, platform::EPathUse::Reading)) {
            std::error_code ec;
            // Only an existing regular file at the game path is opened there; a bare name with no
            // folder part is then left to the platform's library search.
            if (std::filesystem::is_regular_file(*path, ec))
                if (auto library = platform::CSharedLibrary::Open(*path)) return library;
        }
        if (!platform::HasFolderPart(name))
            if (auto library = platform::CSharedLibrary::Open(Windows1252ToUtf8(name)))
                return library;
    }
    return nullptr;
}

RExternalTable& Table() {
    return ScriptState().externals;
}

// Secure mode refuses every one of these functions.
bool Refused() {
    if (!Table().secure) return false;
    ReportRuntimeError("In secure mode you cannot use DLLs", false);
    return true;
}

void F_external_define(CInstance*, CInstance*, int argc, RValue& result, RValue* a) {
    if (Refused()) return;
    result.SetReal(-1);
    const int64_t count = RoundToInt64(a[4].Real());
    // The count in argument 4 must match the type arguments after it: external_define(dll, name,
    // conv, result, 2, t1, t2) has argc 7.
    if (argc < 5 || count + 5 != argc) {
        ReportRuntimeError("Wrong number of arguments to external_define()", false);
        return;
    }
    if (count < 0 || count > kMaxExternalArguments) {
        ReportRuntimeError("DLL functions can have at most 16 arguments", false);
        return;
    }
    std::vector<int32_t> types;
    for (int i = 0; i < int(count); ++i) {
        const int32_t t = ArgInt(a, 5 + i);
        // With more than kMaxExternalStringArguments arguments, every type must be real.
        if (count > kMaxExternalStringArguments && t != kExternalReal) {
            ReportRuntimeError("DLL functions with more than 4 arguments cannot have string "
                               "arguments",
                               false);
            return;
        }
        // Any type code other than the string one is taken as real.
        types.push_back(t == kExternalString ? kExternalString : kExternalReal);
    }
    // Only 1 selects the other convention; any other value becomes 0.
    const int32_t convention = ArgInt(a, 2) == 1 ? 1 : 0;
    const int32_t id = External_Define(a[0].Str(), a[1].Str(), convention, ArgInt(a, 3), types);
    // On failure, -1 still becomes the result.
    if (id < 0) ReportRuntimeError("Error defining an external function.", false);
    result.SetReal(id);
}

void F_external_call(CInstance*, CInstance*, int argc, RValue& result, RValue* a) {
    // With no id argument the result is left untouched.
    if (Refused() || argc < 1) return;
    External_Call(ArgInt(a, 0), a + 1, argc - 1, result);
}

void F_external_free(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (Refused()) return;
    External_Free(a[0].Str());
}

// The numbered names share the handlers; their argument counts come from the built-in table.
constexpr RFunctionImpl kFunctions[] = {
    {"external_define", F_external_define},  {"external_define0", F_external_define},
    {"external_define1", F_external_define}, {"external_define2", F_external_define},
    {"external_define3", F_external_define}, {"external_define4", F_external_define},
    {"external_define5", F_external_define}, {"external_define6", F_external_define},
    {"external_define7", F_external_define}, {"external_define8", F_external_define},
    {"external_call", F_external_call},      {"external_call0", F_external_call},
    {"external_call1", F_external_call},     {"external_call2", F_external_call},
    {"external_call3", F_external_call},     {"external_call4", F_external_call},
    {"external_call5", F_external_call},     {"external_call6", F_external_call},
    {"external_call7", F_external_call},     {"external_call8", F_external_call},
    {"external_free", F_external_free},
};

} // namespace

int32_t External_Define(std::string_view dll, std::string_view name, int32_t convention,
                        int32_t resultType, std::span<const int32_t> argTypes) {
    if (argTypes.size() > size_t(kMaxExternalArguments)) return -1;
    RExternalTable& table = Table();
    std::shared_ptr<platform::CSharedLibrary> library;
    // Freed entries have no library and are not reused, so a define after external_free loads the
    // library again.
    for (const RExternalFunction& f : table.functions)
        if (f.library && SameIgnoringCase(f.dll, dll)) {
            library = f.library;
            break;
        }
    if (!library) library = LoadLibrary(dll);
    if (!library) return -1;
    void* proc = library->Symbol(std::string(name));
    // A missing symbol fails the define; a library loaded just now is released with `library`.
    if (!proc) return -1;
    RExternalFunction f;
    f.dll = std::string(dll);
    f.name = std::string(name);
    f.library = std::move(library);
    f.proc = proc;
    f.convention = convention;
    f.argCount = int32_t(argTypes.size());
    for (size_t i = 0; i < argTypes.size(); ++i)
        f.argTypes[i] = argTypes[i] == kExternalString ? kExternalString : kExternalReal;
    f.resultType = resultType;
    table.functions.push_back(std::move(f));
    // Entries are only appended, so an id stays the same index and is never reused.
    return int32_t(table.functions.size() - 1);
}

bool External_Call(int32_t id, const RValue* args, int argc, RValue& result) {
    const std::vector<RExternalFunction>& functions = Table().functions;
    const RExternalFunction* found =
        id >= 0 && size_t(id) < functions.size() ? &functions[size_t(id)] : nullptr;
    // An unknown id, a freed entry or a wrong argument count gives 0 and false.
    if (!found || !found->library || argc != found->argCount) {
        result.SetReal(0);
        return false;
    }
    const RExternalFunction& f = *found;
    // The callee sees its strings for the length of the call only.
    std::string texts[kMaxExternalArguments];
    platform::RNativeArgument native[kMaxExternalArguments];
    for (int i = 0; i < argc; ++i) {
        if (f.argTypes[size_t(i)] == kExternalString) {
            texts[i] = std::string(args[i].Str());
            native[i].isString = true;
            native[i].text = texts[i].c_str();
        } else {
            native[i].real = args[i].Real();
        }
    }
    // Only now, as the result may be one of the arguments.
    result.SetReal(0);
    const bool stringResult = f.resultType == kExternalString;
    double real = 0;
    std::string text;
    // When the native call fails, the result stays 0.
    if (!platform::CallNative(f.proc, std::span(native, size_t(argc)), stringResult, real, text))
        return false;
    if (stringResult)
        result.SetString(text);
    else
        result.SetReal(real);
    return true;
}

void External_Free(std::string_view dll) {
    // Each entry with the name, ignoring case, drops its library reference and symbol but keeps
    // its id, which External_Call then refuses.
    for (RExternalFunction& f : Table().functions)
        if (SameIgnoringCase(f.dll, dll)) {
            f.library.reset();
            f.proc = nullptr;
        }
}

std::span<const RFunctionImpl> DllFunctions() {
    return kFunctions;
}

} // namespace quarrow

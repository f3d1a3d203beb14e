// INI files, the registry functions over the settings store, and secure mode.
#include "data/Game_Data.h"
#include "data/Game_Path.h"
#include "platform/Platform_Registry.h"
#include "platform/Support_File.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "system/File_Text.h"
#include "system/Function_File.h"
#include "system/Ini_File.h"
#include "system/System_State.h"
#include "world/Run_Global.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quarrow {

namespace {

using platform::CRegistryStore;
using platform::ERegistryKind;
using platform::RRegistryValue;

RFileState& Files() {
    return System().files;
}

void Error(const std::string& message) {
    ReportRuntimeError(message, false);
}

std::string Text(const RValue* a, int i) {
    return std::string(a[i].Str());
}

// ---- INI files ----

constexpr size_t kIniValueLimit = 2047;

// The open INI file's text; missing or unreadable files read as empty.
std::optional<CIniText> LoadIni() {
    // Returns nothing only when no INI is open. An open file that is missing or unreadable gives
    // an empty text, so reads fall back to their defaults and the first write creates the file.
    // Every call reads the file from disk again, so changes made between calls by anything else
    // are seen.
    const std::optional<std::string>& path = Files().iniPath;
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    // A stream that failed to open leaves the text empty instead of reporting an error.
    if (in) text << in.rdbuf();
    return CIniText(text.str());
}

// Callers reach this only after Open succeeded, so iniPath is set here; the whole text is written
// back, not just the changed lines.
void SaveIni(const CIniText& ini) {
    const std::string text = ini.Text();
    platform::WriteFileReplacing(*Files().iniPath, text.data(), text.size());
}

void F_ini_open(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string name = Text(a, 0);
    // A refused name leaves iniPath untouched, so any INI opened before stays open.
    if (platform::HasFolderPart(name)) {
        Error("INI files must be located in the same directory as the program");
        return;
    }
    // When the host path cannot be formed, iniPath becomes empty and later calls report an
    // undefined INI file.
    Files().iniPath = GameHostPath(name, platform::EPathUse::Reading);
}

void F_ini_close(CInstance*, CInstance*, int, RValue&, RValue*) {
    // Nothing needs flushing, because every change was already saved by the call that made it.
    Files().iniPath.reset();
}

// Loads the open INI, or reports the given message and returns nothing when none is open.
std::optional<CIniText> Open(const char* message) {
    std::optional<CIniText> ini = LoadIni();
    if (!ini) Error(message);
    return ini;
}

constexpr const char* kUndefinedRead = "Trying to read from undefined INI file";
constexpr const char* kUndefinedWrite = "Trying to write to undefined INI file";
constexpr const char* kUndefinedChange = "Trying to change undefined INI file";

std::optional<std::string> ReadIni(const CIniText& ini, const RValue* a) {
    std::optional<std::string> v = ini.Read(Text(a, 0), Text(a, 1));
    // A value longer than the limit is cut: a 3000-byte value reads as its first 2047 bytes.
    // ini_key_exists reads the value without this step.
    if (v && v->size() > kIniValueLimit) v->resize(kIniValueLimit);
    return v;
}

void F_ini_read_string(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The empty string is set first, so a call with no INI open still returns a string.
    r.SetString("");
    std::optional<CIniText> ini = Open(kUndefinedRead);
    if (!ini) return;
    std::optional<std::string> v = ReadIni(*ini, a);
    if (v)
        r.SetString(*v);
    else
        r = a[2];
}

void F_ini_read_real(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<CIniText> ini = Open(kUndefinedRead);
    if (!ini) return;
    const std::optional<std::string> v = ReadIni(*ini, a);
    // The default goes through IniRealText and back through IniRealValue, so it is parsed the same
    // way as a stored value.
    r.SetReal(IniRealValue(v ? *v : IniRealText(a[2].Real())));
}

void WriteIni(const RValue* a, const std::string& value) {
    // Every write reads the whole file, changes one line range and saves the whole text again.
    std::optional<CIniText> ini = Open(kUndefinedWrite);
    if (!ini) return;
    ini->Write(Text(a, 0), Text(a, 1), value);
    SaveIni(*ini);
}

void F_ini_write_string(CInstance*, CInstance*, int, RValue&, RValue* a) {
    WriteIni(a, Text(a, 2));
}
void F_ini_write_real(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The number is stored as the text IniRealText makes, the same text ini_read_real parses back.
    WriteIni(a, IniRealText(a[2].Real()));
}

void F_ini_key_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<CIniText> ini = Open(kUndefinedRead);
    // Read returns a value even for "key=" with nothing after it, so an empty value still counts
    // as an existing key.
    if (ini) r.SetReal(ini->Read(Text(a, 0), Text(a, 1)) ? 1 : 0);
}
void F_ini_section_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    std::optional<CIniText> ini = Open(kUndefinedRead);
    // A section whose header is followed only by comments or blank lines counts as absent.
    if (ini) r.SetReal(ini->SectionHasKeys(Text(a, 0)) ? 1 : 0);
}
void F_ini_key_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    std::optional<CIniText> ini = Open(kUndefinedChange);
    if (!ini) return;
    ini->DeleteKey(Text(a, 0), Text(a, 1));
    // The text is saved even when no key matched, so a missing file is written back as an empty
    // one.
    SaveIni(*ini);
}
void F_ini_section_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    std::optional<CIniText> ini = Open(kUndefinedChange);
    if (!ini) return;
    ini->DeleteSection(Text(a, 0));
    SaveIni(*ini);
}

// ---- the registry ----

constexpr int32_t kCurrentUser = 0;

// The store, opened on first use; null (every read missing, every write lost) when it
// cannot be opened, which is said once.
CRegistryStore* Store() {
    RFileState& f = Files();
    // registryFailed stops further attempts after one failure, so the error is reported once and
    // every later call returns null.
    if (!f.registry && !f.registryFailed) {
        std::string error;
        f.registry = CRegistryStore::Open(CRegistryStore::DefaultPath(), error);
        if (!f.registry) {
            f.registryFailed = true;
            Error("Cannot open the settings store: " + error);
        }
    }
    return f.registry.get();
}

RRegistryValue StringValue(const std::string& s) {
    // Stores the string's bytes with no terminator; ReadString turns them back into the same
    // string.
    return RRegistryValue{ERegistryKind::String, std::vector<uint8_t>(s.begin(), s.end())};
}

RRegistryValue RealValue(double x) {
    // A real is stored as its 8 raw bytes under the Binary kind; ReadReal accepts only exactly
    // this shape.
    RRegistryValue v{ERegistryKind::Binary, std::vector<uint8_t>(8)};
    std::memcpy(v.data.data(), &x, 8); // little-endian, as the format wants, on x86-64
    return v;
}

std::string ReadString(const std::optional<RRegistryValue>& v) {
    // A missing value, or one of another kind, reads as "", so a name written with
    // registry_write_real reads as "" here.
    if (!v || v->kind != ERegistryKind::String) return std::string();
    return std::string(v->data.begin(), v->data.end());
}

double ReadReal(const std::optional<RRegistryValue>& v) {
    // A missing value, one of another kind, or a binary value of any size but 8 reads as 0.
    if (!v || v->kind != ERegistryKind::Binary || v->data.size() != 8) return 0;
    double x;
    std::memcpy(&x, v->data.data(), 8);
    return x;
}

// Value names are names, not paths: a "\" in one stays part of the name and reaches no
// other key.
void Write(int32_t root, const std::string& key, const std::string& name, const RRegistryValue& v) {
    // Without a store the write is dropped without a message, since Store already reported the
    // failure.
    if (CRegistryStore* s = Store()) s->Write(root, key, name, v);
}
std::optional<RRegistryValue> Read(int32_t root, const std::string& key, const std::string& name) {
    CRegistryStore* s = Store();
    return s ? s->Read(root, key, name) : std::nullopt;
}

void F_registry_write_string(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The plain functions always use root 0 and the game's own key; only the _ext functions use
    // registryRoot and a key the script names.
    Write(kCurrentUser, GameRegistryKey(), Text(a, 0), StringValue(Text(a, 1)));
}
void F_registry_write_real(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Write(kCurrentUser, GameRegistryKey(), Text(a, 0), RealValue(a[1].Real()));
}
void F_registry_read_string(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetString(ReadString(Read(kCurrentUser, GameRegistryKey(), Text(a, 0))));
}
void F_registry_read_real(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(ReadReal(Read(kCurrentUser, GameRegistryKey(), Text(a, 0))));
}
// Keys here exist by their values: asking creates nothing, so a question cannot leave a
// trace in a key the game may not write.
void F_registry_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // Any kind of value under the name counts, including one the typed reads would turn into "" or
    // 0.
    r.SetReal(Read(kCurrentUser, GameRegistryKey(), Text(a, 0)) ? 1 : 0);
}

void F_registry_set_root(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t root = ArgInt(a, 0);
    // Only roots 0 to 3 are kept; any other number, such as 7 or -1, selects root 0.
    Files().registryRoot = (root >= 0 && root <= 3) ? root : kCurrentUser;
}

bool RefusedExt(const std::string& key) {
    // Secure mode blocks only the _ext writes; the _ext reads and the writes to the game's own key
    // still run.
    if (!World().secureMode) return false;
    Error("In Secure mode you cannot write registry entries in " + key);
    return true;
}

void F_registry_write_string_ext(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string key = Text(a, 0);
    if (!RefusedExt(key)) Write(Files().registryRoot, key, Text(a, 1), StringValue(Text(a, 2)));
}
void F_registry_write_real_ext(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string key = Text(a, 0);
    if (!RefusedExt(key)) Write(Files().registryRoot, key, Text(a, 1), RealValue(a[2].Real()));
}
void F_registry_read_string_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The _ext reads go through the same conversions as the plain ones, under the root set by
    // registry_set_root.
    r.SetString(ReadString(Read(Files().registryRoot, Text(a, 0), Text(a, 1))));
}
void F_registry_read_real_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(ReadReal(Read(Files().registryRoot, Text(a, 0), Text(a, 1))));
}
void F_registry_exists_ext(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Read(Files().registryRoot, Text(a, 0), Text(a, 1)) ? 1 : 0);
}

// The names scripts call, each bound to its handler; SettingsFunctions returns this array.
constexpr RFunctionImpl kFunctions[] = {
    {"ini_close", F_ini_close},
    {"ini_key_delete", F_ini_key_delete},
    {"ini_key_exists", F_ini_key_exists},
    {"ini_open", F_ini_open},
    {"ini_read_real", F_ini_read_real},
    {"ini_read_string", F_ini_read_string},
    {"ini_section_delete", F_ini_section_delete},
    {"ini_section_exists", F_ini_section_exists},
    {"ini_write_real", F_ini_write_real},
    {"ini_write_string", F_ini_write_string},
    {"registry_exists", F_registry_exists},
    {"registry_exists_ext", F_registry_exists_ext},
    {"registry_read_real", F_registry_read_real},
    {"registry_read_real_ext", F_registry_read_real_ext},
    {"registry_read_string", F_registry_read_string},
    {"registry_read_string_ext", F_registry_read_string_ext},
    {"registry_set_root", F_registry_set_root},
    {"registry_write_real", F_registry_write_real},
    {"registry_write_real_ext", F_registry_write_real_ext},
    {"registry_write_string", F_registry_write_string},
    {"registry_write_string_ext", F_registry_write_string_ext},
};

// A number value of the preferences: a 32-bit number, or a string of digits.
std::optional<int64_t> PreferenceNumber(const std::optional<RRegistryValue>& v) {
    if (!v) return std::nullopt;
    // A 4-byte Number value is taken as a signed 32-bit number. Anything else is parsed as decimal
    // text by strtoll, so "12abc" gives 12 and "abc" gives 0.
    if (v->kind == ERegistryKind::Number && v->data.size() == 4) {
        uint32_t n;
        std::memcpy(&n, v->data.data(), 4);
        return int32_t(n);
    }
    // Copying into a std::string gives strtoll a terminated string even when the stored bytes have
    // no terminator.
    const std::string s(v->data.begin(), v->data.end());
    return std::strtoll(s.c_str(), nullptr, 10);
}

} // namespace

platform::CRegistryStore* System_RegistryStore() {
    // Shares the lazily opened store with the script functions, so a failure is reported once for
    // both.
    return Store();
}

std::string GameRegistryKey() {
    const RWorld* w = CurrentWorld();
    // With no world or no game the id is 0; for gameId 42 the key is "Software\Quarrow\42".
    const int32_t id = w && w->game ? w->game->gameId : 0;
    return "Software\\Quarrow\\" + std::to_string(id);
}

bool System_ReadSecureMode() {
    const char* forced = std::getenv("QUARROW_SECURE");
    bool on = false;
    std::string error;
    if (std::unique_ptr<CRegistryStore> store =
            CRegistryStore::Open(CRegistryStore::DefaultPath(), error)) {
        const std::string key = "Software\\Quarrow\\Version 8\\Preferences";
        if (store->KeyExists(kCurrentUser, key)) {
            // When Warning is missing, the mode stays off whatever QuarrowRunning holds.
            if (auto warning = PreferenceNumber(store->Read(kCurrentUser, key, "Warning")))
                on = *warning != 0;
            // QuarrowRunning only turns the mode off: with Warning 1, a missing QuarrowRunning
            // leaves it on and a 0 turns it off.
            if (auto running = PreferenceNumber(store->Read(kCurrentUser, key, "QuarrowRunning")))
                on = on && *running != 0;
        }
    }
    // Only the exact text "1" counts; "true" or "01" do not turn secure mode on.
    return on || (forced && std::strcmp(forced, "1") == 0);
}

std::span<const RFunctionImpl> SettingsFunctions() {
    return kFunctions;
}

} // namespace quarrow

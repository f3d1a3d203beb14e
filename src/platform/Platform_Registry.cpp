/*
 * Keeps registry-style values in a SQLite table keyed by root, key path and name. Open creates the
 * folder and the table and sets a busy timeout on the connection. Write, Read and KeyExists each
 * prepare one statement and first pass the key through NormalKey, so keys with different separator
 * spellings reach the same row. Keys and names compare without regard to ASCII case because their
 * columns use NOCASE.
 */
#include "platform/Platform_Registry.h"

#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>

namespace quarrow::platform {

namespace {

// A runner that holds the store for longer than this is taken as stuck.
constexpr int kBusyMilliseconds = 10000;

// Owns one prepared statement for its scope; a failed prepare leaves s null, which the bool test
// reports and which sqlite3_finalize accepts.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void BindText(sqlite3_stmt* s, int i, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before the step.
    sqlite3_bind_text(s, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

std::string CRegistryStore::DefaultPath() {
    // The order is QUARROW_REGISTRY as the whole path, then XDG_CONFIG_HOME, then HOME/.config,
    // then the current folder.
    if (const char* named = std::getenv("QUARROW_REGISTRY"); named && *named) return named;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".";
    return base + "/quarrow/registry.db";
}

std::string CRegistryStore::NormalKey(const std::string& key) {
    std::string out;
    for (char c : key) {
        // "\Software\\Game\" becomes "Software\Game": leading and doubled backslashes are skipped,
        // and a trailing one is removed below.
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

std::unique_ptr<CRegistryStore> CRegistryStore::Open(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        // Errors here go into ec and are passed over; a folder that could not be made shows up as
        // the open below failing.
        std::filesystem::create_directories(folder, ec);
        // Only the user reads what games keep there.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // When SQLite allocated a handle, the handle carries the message, and it is closed either
        // way.
        error = db ? sqlite3_errmsg(db) : "cannot open " + path;
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 10 s for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    if (!Exec(db, "CREATE TABLE IF NOT EXISTS value(root INTEGER NOT NULL, "
                  "key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE, "
                  "kind INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(root, key, name))")) {
        error = sqlite3_errmsg(db);
        sqlite3_close(db);
        return nullptr;
    }
    return std::unique_ptr<CRegistryStore>(new CRegistryStore(db));
}

CRegistryStore::~CRegistryStore() {
    sqlite3_close(db_);
}

bool CRegistryStore::Write(int32_t root, const std::string& key, const std::string& name,
                           const RRegistryValue& value) {
    // One statement is one transaction of its own.
    Statement st(db_, "INSERT INTO value(root, key, name, kind, data) VALUES(?, ?, ?, ?, ?) "
                      "ON CONFLICT(root, key, name) DO UPDATE SET kind = excluded.kind, "
                      "data = excluded.data");
    if (!st) return false;
    sqlite3_bind_int(st.s, 1, root);
    BindText(st.s, 2, NormalKey(key));
    BindText(st.s, 3, name);
    sqlite3_bind_int(st.s, 4, int(value.kind));
    // Empty data still passes a non-null pointer, because a null pointer would bind SQL NULL,
    // which the NOT NULL data column refuses.
    sqlite3_bind_blob(st.s, 5,
                      value.data.empty() ? "" : static_cast<const void*>(value.data.data()),
                      int(value.data.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.s) == SQLITE_DONE;
}

std::optional<RRegistryValue> CRegistryStore::Read(int32_t root, const std::string& key,
                                                   const std::string& name) {
    Statement st(db_, "SELECT kind, data FROM value WHERE root = ? AND key = ? AND name = ?");
    if (!st) return std::nullopt;
    sqlite3_bind_int(st.s, 1, root);
    BindText(st.s, 2, NormalKey(key));
    BindText(st.s, 3, name);
    if (sqlite3_step(st.s) != SQLITE_ROW) return std::nullopt;
    RRegistryValue v;
    // The kind comes back as the stored integer, cast without any check.
    v.kind = ERegistryKind(sqlite3_column_int(st.s, 0));
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(st.s, 1));
    v.data.assign(bytes, bytes + sqlite3_column_bytes(st.s, 1));
    return v;
}

// Example: the key "Software\Game" matches a row "software\game\Saves", because its first 14
// characters, "software\game\", equal "Software\Game\" ignoring case; the length test leaves the
// key itself to the equality branch.
bool CRegistryStore::KeyExists(int32_t root, const std::string& key) {
    const std::string k = NormalKey(key);
    // Below the key: the same start and a "\" after it, compared as the column compares.
    Statement st(db_, "SELECT 1 FROM value WHERE root = ?1 AND (key = ?2 OR "
                      "(length(key) > length(?2) AND "
                      "substr(key, 1, length(?2) + 1) = (?2 || '\\') COLLATE NOCASE)) LIMIT 1");
    if (!st) return false;
    sqlite3_bind_int(st.s, 1, root);
    BindText(st.s, 2, k);
    return sqlite3_step(st.s) == SQLITE_ROW;
}

} // namespace quarrow::platform

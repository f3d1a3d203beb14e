// The settings store that stands in for the registry: an SQLite database of values, each under
// a root, a key and a name, typed as string, binary or 32-bit number. Keys and names match
// without regard to ASCII case, "\" separates the parts of a key and doubled, leading and
// trailing "\" are dropped. Every call is one transaction, and the database waits for a
// runner holding it, so several runners can share it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace quarrow::platform {

enum class ERegistryKind : int32_t { String = 1, Binary = 3, Number = 4 };

struct RRegistryValue {
    ERegistryKind kind = ERegistryKind::String;
    std::vector<uint8_t> data; // a string without its terminator; a number as 4 bytes LE
};

class CRegistryStore {
  public:
    // The store's file: $QUARROW_REGISTRY when set, else $XDG_CONFIG_HOME/quarrow/registry.db
    // ($HOME/.config when XDG_CONFIG_HOME is unset).
    static std::string DefaultPath();
    // Opens (creating) the database and its folder; null with `error` set when that fails.
    static std::unique_ptr<CRegistryStore> Open(const std::string& path, std::string& error);
    ~CRegistryStore();
    CRegistryStore(const CRegistryStore&) = delete;
    CRegistryStore& operator=(const CRegistryStore&) = delete;

    bool Write(int32_t root, const std::string& key, const std::string& name,
               const RRegistryValue& value);
    std::optional<RRegistryValue> Read(int32_t root, const std::string& key,
                                       const std::string& name);
    // A key exists when it or a key below it holds a value.
    bool KeyExists(int32_t root, const std::string& key);
    // The key as the store keeps it ("Software\Quarrow\12").
    static std::string NormalKey(const std::string& key);

  private:
    explicit CRegistryStore(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

} // namespace quarrow::platform

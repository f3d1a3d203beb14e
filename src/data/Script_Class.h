// CScript: a script: its text as stored and, once prepared for the script table, its name
// and compiled code.
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quarrow {

class CCode;

class CScript {
  public:
    static constexpr int32_t kVersion = 800;

    // A script record as read from the game data: text only.
    CScript() = default;
    // A script prepared for the table: the text, compiled on demand (defined with the table,
    // as compiling belongs to the language).
    CScript(std::string_view name, std::string_view text);

    std::string text;

    // Reads a script record starting at its version; false on a different version.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    const std::string& Name() const { return name_; }
    // Prepared scripts only.
    CCode& Code() { return *code_; }
    const CCode& Code() const { return *code_; }

    // Calls of this script now running, and whether it has left the table meanwhile: such a
    // script lives until its last call returns.
    int runningCalls = 0;
    bool retired = false;

    // Records compare by what is stored.
    bool operator==(const CScript& other) const { return text == other.text; }

  private:
    std::string name_;
    std::shared_ptr<CCode> code_;
};

} // namespace quarrow

// The text of an INI file as the profile functions read and change it. Every line is kept as
// it was; a change touches only the lines it must, so comments, blank lines, spacing and line
// ends elsewhere survive byte for byte.
//
// A line whose first non-blank character is "[" opens a section named by the text up to "]"
// (without surrounding blanks); a line with "=" in a section holds a key (the text before the
// first "=") and its value (the text after it), both without surrounding blanks, and a value
// in matching double or single quotes loses them when read. Lines starting with ";" and
// other lines are kept and never read. Names compare without regard to ASCII case; the first
// section and key of a name are the ones read and changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CIniText {
  public:
    // Any bytes: lines end at LF, a CR before it belongs to the line end.
    explicit CIniText(std::string_view text = {});

    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    // 1 when the section holds at least one key.
    bool SectionHasKeys(std::string_view section) const;
    // Replaces the value of an existing key (keeping the key's spelling), else adds
    // "key=value" after the section's last non-blank line, else adds the section at the end.
    void Write(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    // The section's header and every line up to the next header.
    void DeleteSection(std::string_view section);

    std::string Text() const;

  private:
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\r\n", "\n" or "" for a last line without one
    };
    // The line range [header, end) of the first section of the name; header = npos if none.
    struct Span {
        size_t header;
        size_t end;
    };
    Span FindSection(std::string_view section) const;
    size_t FindKey(const Span& span, std::string_view key) const;
    std::vector<Line> lines_;
};

} // namespace quarrow

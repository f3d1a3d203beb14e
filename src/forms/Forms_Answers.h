// The answers file: one answer a line, taken in order by the dialogs that open during a run.
// Blank lines and comment lines ("#" alone or followed by a blank) are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

struct RAnswer {
    std::string text; // the line without its line end
    int32_t line = 0; // counting every line of the file from 1
};

class CAnswers {
  public:
    // Reads `file`, named `shown` in messages (`file` when empty); false with `error` set
    // when it cannot be read.
    bool Load(const std::string& file, const std::string& shown, std::string& error);
    // The lines of `text` as if read from a file called `name`.
    void SetText(std::string name, std::string_view text);
    // Whether a file was given: then every dialog takes its answer from it.
    bool Active() const { return active_; }
    // The next answer; none when the file has no more.
    std::optional<RAnswer> Next();
    // "FILE:LINE: message", for a line that does not fit its dialog.
    std::string Misfit(const RAnswer& answer, std::string_view message) const;

  private:
    bool active_ = false;
    std::string name_;
    std::vector<RAnswer> lines_;
    size_t next_ = 0;
};

// The button a caption names: its text without the "&" characters, compared without regard
// to ASCII case.
bool Answer_NamesButton(std::string_view answer, std::string_view caption);
// The caption as shown: "&&" is one "&", a single "&" marks the hot key and is not shown.
std::string Caption_Text(std::string_view caption);
// The hot key of a caption: the character after its last "&" (upper case), 0 when none.
uint8_t Caption_HotKey(std::string_view caption);
// A whole number as a dialog reads it: blanks around it, an optional sign, decimal digits,
// within 32 bits.
std::optional<int32_t> Answer_Integer(std::string_view text);

} // namespace quarrow

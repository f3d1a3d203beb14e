/*
 * Parses the supported rich-text subset into paragraphs of runs in one forward pass over the
 * input. Rtf_Read checks the size and the "{\rtf" start, then hands everything after the opening
 * brace to CRtfReader. Its Read loop saves the character format on a stack at each "{" and
 * restores it at each "}", passing control words to ControlWord and text bytes to Put. Put appends
 * each shown byte to the last run of the last paragraph and starts a new run whenever the look
 * changes, while font and colour table groups feed the reader's own tables instead of the output.
 * Rtf_Plain splits markup-free text on line ends instead.
 */
#include "forms/Rtf_Reader.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quarrow {

namespace {

// The state that "{" saves and "}" restores: halfPoints 24 gives 12-point runs, and table says
// whether text feeds the font table, the colour table or the output.
struct RFormat {
    bool bold = false, italic = false, underline = false;
    int32_t halfPoints = 24;
    int32_t color = 0; // index into the colour table
    int32_t font = -1; // number in the font table
    int32_t align = 0;
    int32_t skipAfterUnicode = 1;
    bool skip = false; // a destination whose text is not shown
    enum class ETable : uint8_t { None, Fonts, Colors } table = ETable::None;
};

struct RColorEntry {
    int32_t r = 0, g = 0, b = 0;
    bool set = false;
};

// pos_ and the counters are never reset, so each reader reads its input once and its limits cover
// the whole document.
class CRtfReader {
  public:
    CRtfReader(std::string_view in, std::vector<RRtfParagraph>& out) : in_(in), out_(out) {}

    bool Read(std::string& error) {
        // out_ always holds at least one paragraph from here on, so Put and Paragraph can use
        // out_.back() without a check.
        out_.clear();
        out_.emplace_back();
        std::vector<RFormat> stack;
        RFormat f;
        int32_t pendingSkip = 0;
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                // Checked before pushing, so the stack never holds more than kRtfMaxDepth saved
                // formats.
                if (int32_t(stack.size()) >= kRtfMaxDepth) return Fail(error, "nested too deep");
                stack.push_back(f);
                // "{\*" marks a destination we may not know: skipped whole.
                if (pos_ + 1 < in_.size() && in_[pos_] == '\\' && in_[pos_ + 1] == '*') {
                    // Only the inner format is marked; the saved outer one keeps its skip flag, so
                    // text resumes after the matching "}".
                    f.skip = true;
                    pos_ += 2;
                }
            } else if (c == '}') {
                // A font entry's group may end without a ";", so its collected name is stored
                // before the format is popped.
                if (f.table == RFormat::ETable::Fonts) EndFont();
                // Rtf_Read drops the first "{", so the document group's "}" arrives with an empty
                // stack and ends reading; anything after it is ignored.
                if (stack.empty()) break; // the end of the document
                f = stack.back();
                stack.pop_back();
            } else if (c == '\\') {
                if (!ControlWord(f, pendingSkip, error)) return false;
            } else if (c == '\r' || c == '\n') {
                // Line ends in the file are not text.
            } else if (pendingSkip > 0) {
                --pendingSkip;
            } else {
                if (!Put(f, c, error)) return false;
            }
        }
        // A document ending in \par leaves an empty last paragraph, dropped here; a lone empty
        // paragraph stays, so the result is never empty.
        if (out_.back().runs.empty() && out_.size() > 1) out_.pop_back();
        return true;
    }

  private:
    static bool Fail(std::string& error, const char* what) {
        error = std::string("rich text ") + what;
        return false;
    }

    // A number after a control word: optional minus, up to 10 digits.
    bool Number(int32_t& value) {
        // Works on a copy of pos_ and commits it only when a digit was found, so a word without a
        // number leaves the following text in place.
        size_t p = pos_;
        bool negative = false;
        if (p < in_.size() && in_[p] == '-') {
            negative = true;
            ++p;
        }
        int64_t v = 0;
        size_t digits = 0;
        while (p < in_.size() && in_[p] >= '0' && in_[p] <= '9' && digits < 10) {
            v = v * 10 + (in_[p] - '0');
            ++p;
            ++digits;
        }
        if (digits == 0) return false;
        while (p < in_.size() && in_[p] >= '0' && in_[p] <= '9') ++p; // beyond 10 digits
        pos_ = p;
        // Example: "\fs99999999999" keeps the first 10 digits, 9999999999, which clamp to
        // INT32_MAX; the eleventh digit was consumed above and dropped.
        v = std::min<int64_t>(v, INT32_MAX);
        value = int32_t(negative ? -v : v);
        return true;
    }

    // Handles what follows a backslash: escaped characters, \~, \'hh, other control symbols, and
    // control words with an optional number and one delimiting space.
    bool ControlWord(RFormat& f, int32_t& pendingSkip, std::string& error) {
        if (pos_ >= in_.size()) return true;
        const char c = in_[pos_];
        if (c == '\\' || c == '{' || c == '}') {
            ++pos_;
            return pendingSkip > 0 ? (--pendingSkip, true) : Put(f, c, error);
        }
        if (c == '~') {
            ++pos_;
            // The non-breaking space is stored as byte 0xA0 of the run's Windows-1252 text.
            return Put(f, char(0xA0), error);
        }
        if (c == '\'') {
            ++pos_;
            // With fewer than two bytes left nothing more is read.
            if (pos_ + 2 > in_.size()) return true;
            const int hi = Hex(in_[pos_]), lo = Hex(in_[pos_ + 1]);
            pos_ += 2;
            // Invalid hex digits are consumed with the escape but give no text.
            if (hi < 0 || lo < 0) return true;
            if (pendingSkip > 0) {
                --pendingSkip;
                return true;
            }
            // Example: \'e9 gives hi 14, lo 9, byte 233.
            return Put(f, char(hi * 16 + lo), error);
        }
        if (!IsLetter(c)) {
            ++pos_; // a control symbol we do not use
            return true;
        }
        const size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_]) && pos_ - start < 32) ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        int32_t n = 0;
        const bool has = Number(n);
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        // Toggles turn on without a number and off only with 0: \b and \b1 start bold, \b0 ends
        // it.
        const bool on = !has || n != 0;

        if (word == "par") return Paragraph(f, error);
        if (word == "line") return Put(f, '\n', error);
        if (word == "tab") return Put(f, '\t', error);
        if (word == "b")
            f.bold = on;
        else if (word == "i")
            f.italic = on;
        else if (word == "ul")
            f.underline = on;
        else if (word == "ulnone")
            f.underline = false;
        else if (word == "fs" && has && n > 0)
            f.halfPoints = std::min(n, 3276);
        else if (word == "cf" && has)
            f.color = n;
        else if (word == "f" && has) {
            // Inside \fonttbl, \fN opens a new entry, so the name collected so far belongs to the
            // previous number.
            if (f.table == RFormat::ETable::Fonts) {
                EndFont();
                fontNumber_ = n;
            } else {
                f.font = n;
            }
        } else if (word == "plain") {
            const RFormat keep = f;
            f = RFormat{};
            f.align = keep.align;
            f.skip = keep.skip;
            f.table = keep.table;
            f.skipAfterUnicode = keep.skipAfterUnicode;
        } else if (word == "pard")
            f.align = 0;
        else if (word == "ql")
            f.align = 0;
        else if (word == "qc")
            f.align = 1;
        else if (word == "qr")
            f.align = 2;
        else if (word == "qj")
            f.align = 3;
        else if (word == "uc" && has)
            f.skipAfterUnicode = std::clamp(n, 0, 8);
        else if (word == "u" && has) {
            const int32_t cp = n < 0 ? n + 65536 : n;
            if (!Put(f, cp >= 0 && cp < 256 ? char(cp) : '?', error)) return false;
            pendingSkip = f.skipAfterUnicode;
        } else if (word == "fonttbl") {
            f.table = RFormat::ETable::Fonts;
            fontNumber_ = -1;
        } else if (word == "colortbl") {
            f.table = RFormat::ETable::Colors;
            // Entry 0 is the one before the first ";"; Color never reads it and returns 0 for
            // index 0.
            colors_.clear();
            colors_.emplace_back();
        } else if (word == "red" || word == "green" || word == "blue") {
            // Components fill only the entry still open, the last one.
            if (f.table == RFormat::ETable::Colors && has && !colors_.empty()) {
                RColorEntry& e = colors_.back();
                (word == "red" ? e.r : word == "green" ? e.g : e.b) = std::clamp(n, 0, 255);
                e.set = true;
            }
        } else if (word == "stylesheet" || word == "info" || word == "pict" || word == "header" ||
                   word == "footer" || word == "object") {
            // The group's text is dropped until its "}" restores the outer format.
            f.skip = true;
        }
        return true;
    }

    // Text: a colour table's ";" ends an entry, a font table's text is the font's name.
    bool Put(const RFormat& f, char c, std::string& error) {
        // Table bytes and skipped text return before any count, so only shown text counts against
        // kRtfMaxInput.
        if (f.table == RFormat::ETable::Colors) {
            // At most 1024 entries; a later ";" opens none, so further components overwrite the
            // last entry.
            if (c == ';' && colors_.size() < 1024) colors_.emplace_back();
            return true;
        }
        if (f.table == RFormat::ETable::Fonts) {
            if (c == ';')
                EndFont();
            else if (fontName_.size() < 64)
                fontName_ += c;
            return true;
        }
        if (f.skip) return true;
        if (++chars_ > kRtfMaxInput) return Fail(error, "holds too much text");
        RRtfParagraph& p = out_.back();
        // Each byte overwrites the paragraph's alignment, so the format at its last character
        // wins.
        p.align = f.align;
        RRtfRun run;
        run.bold = f.bold;
        run.italic = f.italic;
        run.underline = f.underline;
        // Half points rounded up: \fs21 gives 11 points.
        run.size = (f.halfPoints + 1) / 2;
        run.color = Color(f.color);
        run.font = FontName(f.font);
        // Consecutive bytes of the same look share a run; a change in bold, italic, underline,
        // size, colour or font starts a new one.
        if (p.runs.empty() || !SameLook(p.runs.back(), run)) {
            if (++runs_ > kRtfMaxRuns) return Fail(error, "has too many runs");
            p.runs.push_back(std::move(run));
        }
        p.runs.back().text += c;
        return true;
    }

    // Ignored in tables and skipped groups; otherwise the new paragraph starts with the current
    // alignment, and each paragraph counts against kRtfMaxRuns like a run.
    bool Paragraph(const RFormat& f, std::string& error) {
        if (f.skip || f.table != RFormat::ETable::None) return true;
        out_.back().align = f.align;
        if (++runs_ > kRtfMaxRuns) return Fail(error, "has too many runs");
        out_.emplace_back();
        out_.back().align = f.align;
        return true;
    }

    // Stores the name only when a number and a non-blank name are both set, and always resets
    // both, so repeated calls after an entry has ended add nothing.
    void EndFont() {
        std::string name = fontName_;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (fontNumber_ >= 0 && !name.empty() && fonts_.size() < 1024)
            fonts_.emplace_back(fontNumber_, name);
        fontName_.clear();
        fontNumber_ = -1;
    }

    int32_t Color(int32_t index) const {
        // Returns 0 for index 0, negatives and indexes past the table.
        if (index <= 0 || size_t(index) >= colors_.size()) return 0;
        const RColorEntry& e = colors_[size_t(index)];
        // Packed as 0xBBGGRR: red 255 and green 128 give 0x0080FF.
        return e.r | e.g << 8 | e.b << 16;
    }

    std::string FontName(int32_t number) const {
        // Linear search; for a number listed twice the first entry wins, and an unknown number
        // gives the empty name.
        for (const auto& [n, name] : fonts_)
            if (n == number) return name;
        return std::string();
    }

    static bool SameLook(const RRtfRun& a, const RRtfRun& b) {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
               a.size == b.size && a.color == b.color && a.font == b.font;
    }
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string_view in_;
    std::vector<RRtfParagraph>& out_;
    size_t pos_ = 0;
    size_t chars_ = 0;
    size_t runs_ = 0;
    std::vector<RColorEntry> colors_;
    std::vector<std::pair<int32_t, std::string>> fonts_;
    std::string fontName_;
    int32_t fontNumber_ = -1;
};

} // namespace

bool Rtf_Read(std::string_view input, std::vector<RRtfParagraph>& out, std::string& error) {
    out.clear();
    if (input.size() > kRtfMaxInput) {
        error = "rich text too large";
        return false;
    }
    if (input.substr(0, 5) != "{\\rtf") {
        error = "not rich text";
        return false;
    }
    // The opening "{" is dropped so the reader starts inside the document group and stops at its
    // closing brace.
    CRtfReader reader(input.substr(1), out);
    if (!reader.Read(error)) {
        // A failed read leaves nothing partial in out.
        out.clear();
        return false;
    }
    return true;
}

// Example: "a\r\n\nb" gives three paragraphs: a run "a", no runs, a run "b"; an empty text gives
// one paragraph with no runs.
std::vector<RRtfParagraph> Rtf_Plain(std::string_view text) {
    std::vector<RRtfParagraph> out;
    while (true) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        RRtfParagraph p;
        if (!line.empty()) {
            RRtfRun run;
            run.text = std::string(line);
            p.runs.push_back(std::move(run));
        }
        out.push_back(std::move(p));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

} // namespace quarrow

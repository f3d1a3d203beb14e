/*
 * Reads an answers file into numbered answer lines and hands them out in order, and turns button
 * captions and typed numbers into the forms that dialogs compare against. Load reads the whole
 * file and passes it to SetText. SetText resets the cursor, so loading again starts over. Next
 * advances the cursor, and Misfit builds its location message from the file line number that each
 * answer kept.
 */
#include "forms/Forms_Answers.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace quarrow {

namespace {

// ASCII only: every byte outside 'a' to 'z' comes back unchanged, including Windows-1252 letters
// above 127.
uint8_t Upper(uint8_t c) {
    return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c;
}

// Strips spaces and tabs only; a carriage return or any other control byte stays.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

} // namespace

bool CAnswers::Load(const std::string& file, const std::string& shown, std::string& error) {
    const std::string name = shown.empty() ? file : shown;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = name + ": cannot read the answers file";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    SetText(name, all.str());
    return true;
}

void CAnswers::SetText(std::string name, std::string_view text) {
    active_ = true;
    name_ = std::move(name);
    lines_.clear();
    next_ = 0;
    int32_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // When no line feed remains, the last line runs to the end and all the rest is consumed,
        // which ends the loop. A text that ends in a line feed adds no empty last line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before the skips below, so the number names the file line even after blank and
        // comment lines.
        ++number;
        // Drops the carriage return of a CRLF ending; a carriage return inside a line stays in the
        // answer.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (Trim(line).empty()) continue;
        // "#" alone or "# text" is a comment, but "#5" and "#abc" are kept as answers. The check
        // looks at the untrimmed line, so "  # x" is an answer too.
        if (line[0] == '#' && (line.size() == 1 || line[1] == ' ')) continue;
        // The stored text keeps its surrounding blanks; Answer_NamesButton and Answer_Integer trim
        // before they read it.
        lines_.push_back(RAnswer{std::string(line), number});
    }
}

std::optional<RAnswer> CAnswers::Next() {
    // Once past the end the cursor stays there, so every later call returns none as well.
    if (next_ >= lines_.size()) return std::nullopt;
    return lines_[next_++];
}

std::string CAnswers::Misfit(const RAnswer& answer, std::string_view message) const {
    return name_ + ":" + std::to_string(answer.line) + ": " + std::string(message);
}

bool Answer_NamesButton(std::string_view answer, std::string_view caption) {
    answer = Trim(answer);
    std::string plain;
    for (char c : caption)
        if (c != '&') plain += c;
    // A caption that is empty once every "&" is gone names no button, even for an empty answer.
    if (plain.empty() || plain.size() != answer.size()) return false;
    for (size_t i = 0; i < plain.size(); ++i)
        if (Upper(uint8_t(plain[i])) != Upper(uint8_t(answer[i]))) return false;
    return true;
}

std::string Caption_Text(std::string_view caption) {
    std::string shown;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            shown += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            shown += '&';
            ++i;
        }
    }
    return shown;
}

uint8_t Caption_HotKey(std::string_view caption) {
    const size_t amp = caption.rfind('&');
    // Example: "&Yes" gives 'Y', and "Yes&" gives 0 because nothing follows the "&".
    if (amp == std::string_view::npos || amp + 1 >= caption.size()) return 0;
    return Upper(uint8_t(caption[amp + 1]));
}

std::optional<int32_t> Answer_Integer(std::string_view text) {
    text = Trim(text);
    // from_chars reads a '-' but no '+', so a leading '+' is removed here; "+" alone then leaves
    // empty text and no number.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || (text.size() > 1 && text[0] == '-' && text[1] == '+')) return std::nullopt;
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value outside 32 bits gives an error code, and trailing text such as "12abc" or "1.5"
    // stops end short; both give no number.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace quarrow

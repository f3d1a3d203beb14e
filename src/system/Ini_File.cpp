/*
 * Splits INI text into lines that keep their own line ends, then answers reads and makes changes
 * by scanning those lines. FindSection finds the first header of a name and the range up to the
 * next header, FindKey searches only that range, and Read, Write and DeleteKey build on the two.
 * Nothing is cached: every call scans again, so each one sees the changes made before it. Text
 * joins the lines and their ends, giving back the input unchanged when nothing was changed.
 */
#include "system/Ini_File.h"

namespace quarrow {

namespace {

constexpr size_t kNone = std::string::npos;

// Only space and tab count as blanks, so other whitespace stays part of names and values.
bool Blank(char c) {
    return c == ' ' || c == '\t';
}

// A CR is trimmed only at the end, which covers a last line that ends in CR with no LF after it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (Blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Only ASCII letters fold, so bytes above 127 must match exactly.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The section a header line names, or nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    t.remove_prefix(1);
    // Without a "]", substr takes the rest of the line, so "[Main" names "Main"; text after the
    // "]" is ignored.
    const size_t close = t.find(']');
    return Trim(t.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> ParseKey(std::string_view line) {
    std::string_view t = Trim(line);
    // Comment lines and header lines are never keys, even when they contain "=".
    if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
    const size_t eq = t.find('=');
    if (eq == kNone) return std::nullopt;
    // The split is at the first "=", so "a = b=c" gives the key "a" and the value "b=c".
    return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

} // namespace

CIniText::CIniText(std::string_view text) {
    size_t i = 0;
    // For "a\r\nb\nc" the lines are "a" with "\r\n", "b" with "\n" and "c" with no end. A final LF
    // adds no empty line, and empty text gives no lines.
    while (i < text.size()) {
        const size_t lf = text.find('\n', i);
        if (lf == kNone) {
            lines_.push_back(Line{std::string(text.substr(i)), ""});
            break;
        }
        // The lf > i check keeps an empty line from looking at the previous line's last byte.
        const bool cr = lf > i && text[lf - 1] == '\r';
        lines_.push_back(
            Line{std::string(text.substr(i, lf - i - (cr ? 1 : 0))), cr ? "\r\n" : "\n"});
        i = lf + 1;
    }
}

CIniText::Span CIniText::FindSection(std::string_view section) const {
    const std::string_view want = Trim(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        std::optional<std::string_view> name = HeaderName(lines_[i].text);
        if (!name || !SameName(*name, want)) continue;
        // The range runs to the next header, or to the end of the text; later sections of the same
        // name are never reached.
        size_t end = i + 1;
        while (end < lines_.size() && !HeaderName(lines_[end].text)) ++end;
        return Span{i, end};
    }
    return Span{kNone, kNone};
}

size_t CIniText::FindKey(const Span& span, std::string_view key) const {
    if (span.header == kNone) return kNone;
    const std::string_view want = Trim(key);
    for (size_t i = span.header + 1; i < span.end; ++i) {
        std::optional<KeyLine> k = ParseKey(lines_[i].text);
        if (k && SameName(k->key, want)) return i;
    }
    return kNone;
}

std::optional<std::string> CIniText::Read(std::string_view section, std::string_view key) const {
    const size_t at = FindKey(FindSection(section), key);
    if (at == kNone) return std::nullopt;
    // ParseKey cannot fail here, because FindKey matched this same line.
    std::string_view v = ParseKey(lines_[at].text)->value;
    // Quotes are removed only when both ends match: "\"x\"" reads x, while "\"x'" and a lone "\""
    // stay as they are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

bool CIniText::SectionHasKeys(std::string_view section) const {
    const Span span = FindSection(section);
    if (span.header == kNone) return false;
    for (size_t i = span.header + 1; i < span.end; ++i)
        if (ParseKey(lines_[i].text)) return true;
    return false;
}

void CIniText::Write(std::string_view section, std::string_view key, std::string_view value) {
    const Span span = FindSection(section);
    const size_t at = FindKey(span, key);
    if (at != kNone) {
        const std::string spelled(ParseKey(lines_[at].text)->key);
        // Spacing around "=" is lost: "Key = old" becomes "Key=new", while the line's own end
        // stays.
        lines_[at].text = spelled + "=" + std::string(value);
        return;
    }
    // A new line always ends in CRLF, whatever ends the rest of the file uses.
    const Line added{std::string(Trim(key)) + "=" + std::string(value), "\r\n"};
    if (span.header != kNone) {
        size_t last = span.end;
        while (last > span.header + 1 && Trim(lines_[last - 1].text).empty()) --last;
        // The line before the new one needs an end of its own.
        if (lines_[last - 1].end.empty()) lines_[last - 1].end = "\r\n";
        lines_.insert(lines_.begin() + std::ptrdiff_t(last), added);
        return;
    }
    if (!lines_.empty()) {
        if (lines_.back().end.empty()) lines_.back().end = "\r\n";
        // A blank line separates the new section from a non-blank last line.
        if (!Trim(lines_.back().text).empty()) lines_.push_back(Line{"", "\r\n"});
    }
    lines_.push_back(Line{"[" + std::string(Trim(section)) + "]", "\r\n"});
    lines_.push_back(added);
}

void CIniText::DeleteKey(std::string_view section, std::string_view key) {
    const size_t at = FindKey(FindSection(section), key);
    // Only the first matching key is removed, so a later duplicate becomes the one read.
    if (at != kNone) lines_.erase(lines_.begin() + std::ptrdiff_t(at));
}

void CIniText::DeleteSection(std::string_view section) {
    const Span span = FindSection(section);
    if (span.header == kNone) return;
    // Only the first section of the name goes; a later one of the same name then becomes the one
    // read.
    lines_.erase(lines_.begin() + std::ptrdiff_t(span.header),
                 lines_.begin() + std::ptrdiff_t(span.end));
}

std::string CIniText::Text() const {
    std::string out;
    for (const Line& l : lines_) out += l.text + l.end;
    return out;
}

} // namespace quarrow

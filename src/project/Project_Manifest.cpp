/*
 * Turns YAML manifest nodes into checked game values, and every failure throws a ProjectError
 * naming the file and the 1-based line. ParseManifest loads the text, refuses anchors and aliases,
 * and wraps the root in a Node that points at its SourceFile, so that file must outlive every Node
 * taken from it. MapNode checks a mapping's keys against an allowed set and returns typed values,
 * using the fallback only when a key is absent. Text values are converted from UTF-8 to
 * Windows-1252, and any conversion error is placed on the line where the bad character sits.
 */
#include "project/Project_Manifest.h"

#include "data/Text_Encoding.h"

#include <charconv>
#include <cmath>
#include <set>

namespace quarrow::project {

namespace {

std::string Quoted(std::string_view s) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "'" + std::string(s).
    std::string out;
    out.reserve(s.size() + 2);
    out += '\'';
    out += s;
    out += '\'';
    return out;
}

// Accepts an optional sign, then decimal digits or hex digits after 0x or 0X. An empty or
// sign-only string fails, and so does "0x" alone, which stays decimal and stops at the x. "-0x10"
// gives -16. The magnitude is capped at INT64_MAX, so the most negative 64-bit value is refused.
bool ParseInt64(std::string_view s, int64_t& out) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    if (magnitude > uint64_t(INT64_MAX)) return false;
    out = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Counts the line ends before `offset`, taking LF, CR LF and a lone CR as one each, which gives
// the 0-based line of that byte. For "a\r\nb" at offset 3 the result is 1.
int LineOfOffset(std::string_view text, size_t offset) {
    int line = 0;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// An aliased map or list carries its anchor's mark position, so reaching a position a second time
// is refused. Only maps and lists are tracked, and `seen` is shared across the whole walk.
void RefuseAliases(const YAML::Node& node, const SourceFile& source, std::set<int>& seen) {
    if (!node.IsMap() && !node.IsSequence()) return;
    if (!seen.insert(node.Mark().pos).second)
        Fail(source.path, node.Mark().line + 1, "anchors and aliases are not supported");
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (node.IsMap()) {
            RefuseAliases(it->first, source, seen);
            RefuseAliases(it->second, source, seen);
        } else {
            RefuseAliases(*it, source, seen);
        }
    }
}

} // namespace

// A line of 0 or less means no line is known, and the complaint reads "FILE: message".
void Fail(const std::string& file, int line, const std::string& message) {
    if (line > 0) throw ProjectError(file + ":" + std::to_string(line) + ": " + message);
    throw ProjectError(file + ": " + message);
}

// The byte-order mark is dropped before conversion, so error offsets count from the text proper.
// The CR LF change is made after encoding and only for code.
std::string ConvertText(std::string_view utf8, const std::string& file, int firstLine, bool code) {
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::string out;
    EncodingError error;
    if (!Utf8ToWindows1252(utf8, out, &error)) {
        int line = firstLine + LineOfOffset(utf8, error.offset);
        if (error.invalidUtf8) Fail(file, line, "text is not valid UTF-8");
        Fail(file, line,
             "character " + CodePointName(error.codePoint) + " has no Windows-1252 form");
    }
    return code ? ToCrLf(out) : out;
}

// yaml-cpp marks are 0-based. A null mark gives 0, which Fail prints without a line.
int Node::Line() const {
    YAML::Mark mark = node_.Mark();
    return mark.is_null() ? 0 : mark.line + 1;
}

void Node::Fail(const std::string& message) const {
    project::Fail(File(), Line(), message);
}

std::vector<Node> Node::Items(std::string_view what) const {
    std::vector<Node> items;
    if (node_.IsNull()) return items;
    if (!node_.IsSequence()) Fail(Quoted(what) + " must be a list");
    for (const YAML::Node& item : node_) items.push_back(Child(item));
    return items;
}

std::string Node::Scalar(std::string_view what, const char* kind) const {
    if (!node_.IsScalar()) Fail(Quoted(what) + " must be " + kind);
    return node_.Scalar();
}

// The value is parsed as 64-bit first, so a value too big for 32 bits is reported as out of range
// instead of as a non-integer. For example, 0x80000000 is 2147483648 and fails the range check.
int32_t Node::Int(std::string_view what) const {
    std::string s = Scalar(what, "an integer");
    int64_t v = 0;
    if (!ParseInt64(s, v)) Fail(Quoted(what) + " must be an integer");
    if (v < INT32_MIN || v > INT32_MAX) Fail(Quoted(what) + " is out of range");
    return int32_t(v);
}

// The numeric form is tried first, so a word that parses as an integer is never looked up. Names
// match case-sensitively, unlike Bool.
int32_t Node::Enum(std::string_view what, const NameTable& names) const {
    std::string list;
    for (const auto& [name, value] : names) list += (list.empty() ? "" : ", ") + std::string(name);
    std::string message = Quoted(what) + " must be an integer or one of: " + list;
    std::string s = Scalar(what, "an integer or a word");
    int64_t v = 0;
    if (ParseInt64(s, v)) {
        if (v < INT32_MIN || v > INT32_MAX) Fail(Quoted(what) + " is out of range");
        return int32_t(v);
    }
    for (const auto& [name, value] : names)
        if (name == s) return value;
    Fail(message);
}

// from_chars refuses a leading '+', so one is stripped first. Empty, partly numeric and non-finite
// values such as inf and nan all fail.
double Node::Real(std::string_view what) const {
    std::string s = Scalar(what, "a number");
    std::string_view text = s;
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        Fail(Quoted(what) + " must be a number");
    return v;
}

// Only true and false are accepted, in any letter case. Other YAML words such as yes or on are
// refused.
bool Node::Bool(std::string_view what) const {
    std::string s = Scalar(what, "true or false");
    if (EqualsIgnoringCase(s, "true")) return true;
    if (EqualsIgnoringCase(s, "false")) return false;
    Fail(Quoted(what) + " must be true or false");
}

// The # form must have exactly six hex digits, and its bytes are swapped into blue-green-red
// order: "#112233" becomes 0x332211. Plain integers are stored unchanged.
int32_t Node::Colour(std::string_view what) const {
    std::string s = Scalar(what, "a colour");
    if (!s.empty() && s[0] == '#') {
        uint32_t rgb = 0;
        auto [end, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), rgb, 16);
        if (s.size() != 7 || ec != std::errc() || end != s.data() + s.size())
            Fail(Quoted(what) + " must be an integer or #RRGGBB");
        uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        return int32_t(r | g << 8 | b << 16);
    }
    int64_t v = 0;
    if (!ParseInt64(s, v)) Fail(Quoted(what) + " must be an integer or #RRGGBB");
    if (v < INT32_MIN || v > INT32_MAX) Fail(Quoted(what) + " is out of range");
    return int32_t(v);
}

std::string Node::Utf8(std::string_view what) const {
    if (node_.IsNull()) return {};
    return Scalar(what, "a text");
}

// For a literal (|) or folded (>) block scalar, the mark sits on the indicator and the text starts
// on the next line. The source byte at the mark is read to tell this case, and a negative position
// makes no adjustment.
int Node::TextLine() const {
    int first = Line();
    size_t pos = node_.Mark().pos >= 0 ? size_t(node_.Mark().pos) : std::string::npos;
    if (pos < source_->text.size() && (source_->text[pos] == '|' || source_->text[pos] == '>'))
        ++first;
    return first;
}

std::string Node::Text(std::string_view what, bool code) const {
    std::string utf8 = Utf8(what);
    return ConvertText(utf8, File(), TextLine(), code);
}

// Keys are checked in source order, so the first bad key is the one reported. Each complaint
// points at the key itself, and duplicates are caught by scanning the entries already kept.
MapNode::MapNode(const Node& node, std::string_view what,
                 std::initializer_list<std::string_view> keys)
    : self_(node) {
    if (!node.IsMap()) node.Fail(std::string(what) + " must be a mapping");
    const YAML::Node& raw = node.Raw();
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        Node key = node.Child(it->first);
        if (!key.IsScalar()) key.Fail("keys must be words");
        std::string name = it->first.Scalar();
        bool known = false;
        for (std::string_view k : keys) known = known || k == name;
        if (!known) key.Fail("unknown key " + Quoted(name) + " in " + std::string(what));
        for (const auto& entry : entries_)
            if (entry.first == name) key.Fail("duplicate key " + Quoted(name));
        entries_.emplace_back(name, node.Child(it->second));
    }
}

bool MapNode::Has(std::string_view key) const {
    return Get(key).has_value();
}

std::optional<Node> MapNode::Get(std::string_view key) const {
    for (const auto& [name, value] : entries_)
        if (name == key) return value;
    return std::nullopt;
}

// The complaint points at the mapping, because a missing key has no line of its own.
Node MapNode::Need(std::string_view key) const {
    if (auto v = Get(key)) return *v;
    self_.Fail("missing key " + Quoted(key));
}

// A present key is read strictly, so a malformed value fails instead of falling back. These
// getters return the fallback only when the key is absent.
int32_t MapNode::Int(std::string_view key, int32_t fallback) const {
    auto v = Get(key);
    return v ? v->Int(key) : fallback;
}

double MapNode::Real(std::string_view key, double fallback) const {
    auto v = Get(key);
    return v ? v->Real(key) : fallback;
}

bool MapNode::Bool(std::string_view key, bool fallback) const {
    auto v = Get(key);
    return v ? v->Bool(key) : fallback;
}

int32_t MapNode::Colour(std::string_view key, int32_t fallback) const {
    auto v = Get(key);
    return v ? v->Colour(key) : fallback;
}

int32_t MapNode::Enum(std::string_view key, const NameTable& names, int32_t fallback) const {
    auto v = Get(key);
    return v ? v->Enum(key, names) : fallback;
}

std::string MapNode::Text(std::string_view key, const std::string& fallback) const {
    auto v = Get(key);
    return v ? v->Text(key) : fallback;
}

// A syntax error is rethrown on the line it reports, or without a line when its mark is null.
Node ParseManifest(const SourceFile& source) {
    YAML::Node root;
    try {
        root = YAML::Load(source.text);
    } catch (const YAML::Exception& e) {
        Fail(source.path, e.mark.is_null() ? 0 : e.mark.line + 1, "YAML syntax error: " + e.msg);
    }
    std::set<int> seen;
    RefuseAliases(root, source, seen);
    return Node(root, &source);
}

} // namespace quarrow::project

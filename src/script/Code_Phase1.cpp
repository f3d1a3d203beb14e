/*
 * Splits script text into tokens with 1-based positions, skipping whitespace and both comment
 * styles. NextToken reads one token from an offset that it advances. It tries identifiers and
 * keywords, then numbers, quoted strings, two-character operators and single characters, in that
 * order. Tokenize calls it until the end token or an unknown character and keeps the failing token
 * as the list's last element. Keywords and operators come back as the integer kinds that later
 * phases also use as operator codes.
 */
#include "script/Code_Phase1.h"

#include "script/Code_Error.h"

#include <array>

namespace quarrow {

namespace {

struct Keyword {
    std::string_view text;
    int32_t kind;
};

// Keyword spellings map to token kinds, and the word operators share the kinds of their symbols:
// `and` and && both give 201, `xor` and ^^ both give 216. Matching is case-sensitive.
constexpr std::array<Keyword, 26> kKeywords{{
    {"begin", 11},  {"end", 12},   {"if", 13},       {"then", 14},  {"else", 15},
    {"while", 16},  {"do", 17},    {"for", 18},      {"until", 19}, {"repeat", 20},
    {"exit", 21},   {"break", 22}, {"continue", 23}, {"with", 24},  {"return", 25},
    {"switch", 26}, {"case", 27},  {"default", 28},  {"var", 29},   {"globalvar", 30},
    {"and", 201},   {"or", 202},   {"not", 203},     {"div", 214},  {"mod", 215},
    {"xor", 216},
}};

// These are checked before single characters, so <= is one token rather than < followed by =. !=
// and <> give the same kind.
constexpr std::array<Keyword, 18> kTwoCharOps{{
    {":=", 101},
    {"+=", 102},
    {"-=", 103},
    {"*=", 104},
    {"/=", 105},
    {"&&", 201},
    {"||", 202},
    {"<=", 205},
    {"==", 206},
    {"!=", 207},
    {"<>", 207},
    {">=", 208},
    {"|=", 114},
    {"&=", 115},
    {"^=", 116},
    {"<<", 221},
    {">>", 222},
    {"^^", 216},
}};

// Braces share the kinds of begin and end, ! shares that of `not`, and a lone = shares that of :=,
// so the parser sees one kind for each pair.
int32_t SingleCharKind(char c) {
    switch (c) {
    case '{':
        return 11;
    case '}':
        return 12;
    case '=':
        return 101;
    case '(':
        return 106;
    case ')':
        return 107;
    case '[':
        return 110;
    case ']':
        return 111;
    case ';':
        return 108;
    case ':':
        return 113;
    case ',':
        return 109;
    case '<':
        return 204;
    case '>':
        return 209;
    case '+':
        return 210;
    case '-':
        return 211;
    case '*':
        return 212;
    case '/':
        return 213;
    case '!':
        return 203;
    case '.':
        return 112;
    case '|':
        return 217;
    case '&':
        return 218;
    case '^':
        return 219;
    case '~':
        return 220;
    // An unknown character gives kTokError; NextToken then leaves p on it, so the error reports
    // that character's position.
    default:
        return kTokError;
    }
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Reads one token at the 0-based offset p of text (positions in tokens are 1-based).
RToken1 NextToken(std::string_view text, size_t& p) {
    const size_t n = text.size();
    // Reading past the end yields a space, which no lookahead test matches, so checks at p + 1
    // need no bounds test.
    auto at = [&](size_t i) -> char { return i < n ? text[i] : ' '; };
    for (;;) {
        while (p < n && static_cast<unsigned char>(text[p]) < 33) ++p;
        RToken1 t;
        // The position is taken after skipping whitespace, so the end token's position lies past
        // the text.
        t.pos = int32_t(p + 1);
        if (p >= n) {
            t.kind = kTokEnd;
            return t;
        }
        char c = text[p];
        if (c == '/' && at(p + 1) == '/') {
            while (p < n && text[p] != '\r' && text[p] != '\n') ++p;
            // Steps over the line break too. At the end of the text this leaves p one past n, and
            // the p >= n test still treats that as the end.
            ++p;
            continue;
        }
        if (c == '/' && at(p + 1) == '*') {
            // The search starts at the opening slash, so "/*/" is a whole comment.
            while (p + 1 < n && !(text[p] == '*' && text[p + 1] == '/')) ++p;
            p += 2;
            continue;
        }
        if (IsLetter(c)) {
            size_t s = p;
            while (p < n && (IsLetter(text[p]) || IsDigit(text[p]))) ++p;
            t.text = std::string(text.substr(s, p - s));
            t.kind = kTokIdentifier;
            // Every keyword is compared; an identifier that matches none keeps kTokIdentifier.
            for (const Keyword& k : kKeywords)
                if (k.text == t.text) t.kind = k.kind;
            return t;
        }
        // A number may start with a dot only when a digit follows, so a lone . stays the dot
        // token.
        if (IsDigit(c) || c == '$' || (c == '.' && IsDigit(at(p + 1)))) {
            size_t s = p;
            t.kind = kTokNumber;
            if (c == '$') {
                ++p;
                while (p < n && IsHexDigit(text[p])) ++p;
            } else {
                while (p < n && (IsDigit(text[p]) || text[p] == '.')) ++p;
            }
            // Any run of digits and dots is one token, such as 1.2.3, and so is a $ with no hex
            // digits after it; NumberValue gives their values.
            t.text = std::string(text.substr(s, p - s));
            return t;
        }
        if (c == '"' || c == '\'') {
            // Either quote opens a string that ends at the same quote. There are no escapes, the
            // quotes are dropped, and an unclosed string runs to the end of the text.
            size_t s = ++p;
            while (p < n && text[p] != c) ++p;
            t.text = std::string(text.substr(s, p - s));
            if (p < n) ++p;
            t.kind = kTokString;
            return t;
        }
        // Two characters must remain, so a final character is only tried alone.
        if (p + 1 < n) {
            std::string_view two = text.substr(p, 2);
            for (const Keyword& k : kTwoCharOps) {
                if (k.text == two) {
                    p += 2;
                    t.kind = k.kind;
                    return t;
                }
            }
        }
        t.kind = SingleCharKind(c);
        if (t.kind != kTokError) ++p;
        return t;
    }
}

} // namespace

bool Tokenize(const CCode& code, std::string_view text, RTokenList1& out) {
    out.clear();
    size_t p = 0;
    for (;;) {
        RToken1 t = NextToken(text, p);
        int32_t kind = t.kind;
        int32_t pos = t.pos;
        // The error token is kept as well, so the list's last element is the one that stopped the
        // scan.
        out.push_back(std::move(t));
        if (kind == kTokError) {
            RecordError(code, pos, "Unexpected symbol.");
            return false;
        }
        if (kind == kTokEnd) return true;
    }
}

} // namespace quarrow

// Game text is Windows-1252 bytes; the desktop, files of a project and the terminal speak UTF-8.
// These routines are the one crossing point between the two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarrow {

// The code point a Windows-1252 byte stands for. The five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so
// every byte string survives a round trip through UTF-8.
char32_t Windows1252ToCodePoint(uint8_t byte);

// The Windows-1252 byte for `cp`; false when the code page has none.
bool CodePointToWindows1252(char32_t cp, uint8_t& byte);

// Where a UTF-8 text could not be converted.
struct EncodingError {
    size_t offset = 0;        // byte offset of the offending sequence in the input
    char32_t codePoint = 0;   // the character without a Windows-1252 form
    bool invalidUtf8 = false; // the input is not well-formed UTF-8 at `offset`
};

// UTF-8 to Windows-1252. Fails on malformed UTF-8 and on characters the code page lacks;
// `error` (when given) says where.
bool Utf8ToWindows1252(std::string_view utf8, std::string& out, EncodingError* error = nullptr);

// Windows-1252 to UTF-8; never fails.
std::string Windows1252ToUtf8(std::string_view bytes);

// Every line end (LF, CR LF or a lone CR) written as CR LF.
std::string ToCrLf(std::string_view text);

// Every line end (CR LF or a lone CR) written as LF, for text shown on a terminal.
std::string NormalizeLineEnds(std::string_view text);

// "U+XXXX" with at least four upper-case hexadecimal digits, for messages about characters.
std::string CodePointName(char32_t cp);

} // namespace quarrow

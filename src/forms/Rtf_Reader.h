// Rich text as the game information and text splash screens hold it, read into paragraphs of
// runs. The subset: groups; \par \line \tab; \b \i \ul \ulnone with an optional 0; \fs (half
// points); \f with \fonttbl; \cf with \colortbl; \plain \pard; \ql \qc \qr \qj; \'hh, \\ \{
// \} \~; \uN with \uc; destinations marked \* and the known non-text groups skipped. Anything
// else is ignored. A hostile file fails cleanly: bounded nesting, text and runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

struct RRtfRun {
    std::string text; // Windows-1252
    bool bold = false, italic = false, underline = false;
    int32_t size = 12;     // points
    int32_t color = 0;     // 0xBBGGRR
    std::string font = ""; // empty: the reader's default
    bool operator==(const RRtfRun&) const = default;
};

struct RRtfParagraph {
    int32_t align = 0; // 0 left, 1 centre, 2 right, 3 justified (drawn left)
    std::vector<RRtfRun> runs;
    bool operator==(const RRtfParagraph&) const = default;
};

inline constexpr size_t kRtfMaxInput = size_t(16) << 20;
inline constexpr int32_t kRtfMaxDepth = 100;
inline constexpr size_t kRtfMaxRuns = 100000;

// False with `error` set for input that is not rich text ("{\rtf" missing), too large, nested
// too deep or with too many runs. Plain text that does not start with "{\rtf" may be read with
// Rtf_Plain instead.
bool Rtf_Read(std::string_view input, std::vector<RRtfParagraph>& out, std::string& error);
// Text without markup: one paragraph per line, one run each.
std::vector<RRtfParagraph> Rtf_Plain(std::string_view text);

} // namespace quarrow

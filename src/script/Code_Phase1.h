// First compile phase: cuts script text into tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CCode;

// Token kinds of both token phases (the operator kinds are also operator codes).
enum TokenKind : int32_t {
    kTokEnd = -2,
    kTokError = -1,
    kTokIdentifier = 0,
    kTokNumber = 1,
    kTokString = 2,
    kTokValue = 5,    // phase 2
    kTokFunction = 6, // phase 2
    kTokVariable = 7, // phase 2
    kTokBegin = 11,
    kTokEndBlock = 12,
    kTokIf = 13,
    kTokThen = 14,
    kTokElse = 15,
    kTokWhile = 16,
    kTokDo = 17,
    kTokFor = 18,
    kTokUntil = 19,
    kTokRepeat = 20,
    kTokExit = 21,
    kTokBreak = 22,
    kTokContinue = 23,
    kTokWith = 24,
    kTokReturn = 25,
    kTokSwitch = 26,
    kTokCase = 27,
    kTokDefault = 28,
    kTokVar = 29,
    kTokGlobalVar = 30,
    kTokAssign = 101,
    kTokAddAssign = 102,
    kTokSubAssign = 103,
    kTokMulAssign = 104,
    kTokDivAssign = 105,
    kTokOpen = 106,
    kTokClose = 107,
    kTokSemicolon = 108,
    kTokComma = 109,
    kTokOpenBracket = 110,
    kTokCloseBracket = 111,
    kTokDot = 112,
    kTokColon = 113,
    kTokOrAssign = 114,
    kTokAndAssign = 115,
    kTokXorAssign = 116,
};

struct RToken1 {
    int32_t kind = kTokEnd;
    std::string text;
    int32_t pos = 1;
};

using RTokenList1 = std::vector<RToken1>;

// False after recording "Unexpected symbol." at the offending character. On success the list
// ends with the end token.
bool Tokenize(const CCode& code, std::string_view text, RTokenList1& out);

} // namespace quarrow

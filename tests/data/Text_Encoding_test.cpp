/*
 * Checks conversion between UTF-8 and Windows-1252 both ways, the error report for malformed UTF-8
 * or characters the code page lacks, line-end conversion and code point names.
 */
#include "data/Text_Encoding.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

TEST(TextEncoding, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += char(b);
    // All 256 byte values must come back unchanged, including bytes such as 0x81 that map to the
    // code point of the same number.
    std::string utf8 = Windows1252ToUtf8(all);
    std::string back;
    ASSERT_TRUE(Utf8ToWindows1252(utf8, back));
    EXPECT_EQ(back, all);
}

TEST(TextEncoding, HandPickedCharacters) {
    struct Case {
        const char* utf8;
        const char* cp1252;
    };
    for (Case c : {Case{"A", "A"}, Case{"\xE2\x82\xAC", "\x80"}, Case{"\xC3\xA9", "\xE9"},
                   Case{"\xE2\x80\x9C", "\x93"}, Case{"\xC5\xB8", "\x9F"}, Case{"\xC2\x81", "\x81"},
                   Case{"\xC3\xBF", "\xFF"}}) {
        std::string out;
        ASSERT_TRUE(Utf8ToWindows1252(c.utf8, out)) << c.utf8;
        EXPECT_EQ(out, c.cp1252);
        EXPECT_EQ(Windows1252ToUtf8(c.cp1252), c.utf8);
    }
}

TEST(TextEncoding, CharacterWithoutAFormIsReportedWithItsOffset) {
    struct Case {
        std::string text;
        size_t offset;
        char32_t cp;
    };
    // offset is the byte where the unmappable character starts, so the emoji after "x" reports 1.
    for (const Case& c : {Case{"ab\xE2\x98\x83", 2, 0x2603},         // snowman
                          Case{"\xC2\x80", 0, 0x80},                 // C1 control the page lacks
                          Case{"x\xF0\x9F\x98\x80y", 1, 0x1F600}}) { // outside the BMP
        std::string out;
        EncodingError e;
        ASSERT_FALSE(Utf8ToWindows1252(c.text, out, &e));
        EXPECT_FALSE(e.invalidUtf8);
        EXPECT_EQ(e.offset, c.offset);
        EXPECT_EQ(e.codePoint, c.cp);
    }
}

TEST(TextEncoding, MalformedUtf8IsRejected) {
    // Each string breaks UTF-8 in its own way, such as a lead byte cut off at the end; all must
    // set invalidUtf8 instead of reporting a code point.
    for (std::string bad : {std::string("\x80"), std::string("a\xC3"), std::string("\xC0\xAF"),
                            std::string("\xED\xA0\x80"), std::string("\xF4\x90\x80\x80"),
                            std::string("\xE2\x28\xA1")}) {
        std::string out;
        EncodingError e;
        EXPECT_FALSE(Utf8ToWindows1252(bad, out, &e));
        EXPECT_TRUE(e.invalidUtf8);
    }
}

TEST(TextEncoding, LineEndsBecomeCrLf) {
    // A lone CR, a lone LF and CR LF each become one CR LF, so "\r\r\n" gives two line ends.
    EXPECT_EQ(ToCrLf("a\nb\r\nc\rd\n\n"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    EXPECT_EQ(ToCrLf("\r\r\n"), "\r\n\r\n");
    EXPECT_EQ(ToCrLf(""), "");
}

TEST(TextEncoding, LineEndsBecomeLf) {
    EXPECT_EQ(NormalizeLineEnds("a\r\nb\rc\nd\r\r\n"), "a\nb\nc\nd\n\n");
    EXPECT_EQ(NormalizeLineEnds("\r"), "\n");
}

TEST(TextEncoding, CodePointNames) {
    // At least four uppercase hex digits, and more when the value needs them.
    EXPECT_EQ(CodePointName(0x41), "U+0041");
    EXPECT_EQ(CodePointName(0x2603), "U+2603");
    EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
}

} // namespace

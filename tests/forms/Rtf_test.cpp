// The rich-text reader: a table of inputs and the paragraphs and runs they give, and hostile
// inputs that fail cleanly.
#include "forms/Rtf_Reader.h"

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

// Builds an expected run in the order text, bold, italic, underline, size, colour, font; the
// defaults (plain, size 12, colour 0, no font name) are what the reader gives to text that sets no
// format.
RRtfRun Span(std::string text, bool b = false, bool i = false, bool u = false, int32_t size = 12,
             int32_t color = 0, std::string font = "") {
    return RRtfRun{std::move(text), b, i, u, size, color, std::move(font)};
}

TEST(RichText, InputsAndTheirRuns) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<RRtfParagraph> want;
    };
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
                             "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    const Case cases[] = {
        {"plain words", "{\\rtf1 Hello world}", {{0, {Span("Hello world")}}}},
        {"bold on and off",
         "{\\rtf1 a\\b b\\b0 c}",
         {{0, {Span("a"), Span("b", true), Span("c")}}}},
        {"a group keeps its format",
         "{\\rtf1 a{\\i b}c}",
         {{0, {Span("a"), Span("b", false, true), Span("c")}}}},
        {"paragraphs and alignment",
         "{\\rtf1\\qc Title\\par\\pard Body\\par}",
         {{1, {Span("Title")}}, {0, {Span("Body")}}}},
        {"sizes in half points",
         "{\\rtf1\\fs20 ten\\fs35 big}",
         {{0, {Span("ten", false, false, false, 10), Span("big", false, false, false, 18)}}}},
        {"colours and fonts from their tables",
         head + "\\f1\\cf1 red\\cf2\\f0 blue}",
         {{0,
           {Span("red", false, false, false, 12, 0x0000FF, "Courier New"),
            Span("blue", false, false, false, 12, 0xFF0000, "Arial")}}}},
        {"escapes and hex",
         "{\\rtf1 a\\{b\\}\\\\c\\'e9\\~d}",
         {{0,
           {Span("a{b}\\c\xE9\xA0"
                 "d")}}}},
        {"unicode with its fallback skipped",
         "{\\rtf1\\uc1 x\\u233?y\\u8364?}",
         {{0, {Span("x\xE9y?")}}}},
        {"skipped destinations",
         "{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}shown}",
         {{0, {Span("shown")}}}},
        {"underline and plain",
         "{\\rtf1\\b\\ul both\\ulnone\\plain none}",
         {{0, {Span("both", true, false, true), Span("none")}}}},
        {"line ends in the file are no text",
         "{\\rtf1 one\r\ntwo\\line three\\tab four}",
         {{0, {Span("onetwo\nthree\tfour")}}}},
        {"unknown words are ignored", "{\\rtf1\\viewkind4\\lang1033 ok}", {{0, {Span("ok")}}}},
    };
    // ASSERT stops at the first input the reader refuses and shows its error text next to the
    // case's name.
    for (const Case& c : cases) {
        std::vector<RRtfParagraph> got;
        std::string error;
        ASSERT_TRUE(Rtf_Read(c.input, got, error)) << c.what << ": " << error;
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(RichText, HostileInputsFailCleanly) {
    std::vector<RRtfParagraph> got;
    std::string error;
    EXPECT_FALSE(Rtf_Read("plain text", got, error));
    EXPECT_EQ(error, "not rich text");
    std::string deep = "{\\rtf1 ";
    // 200 opening braces go past the nesting limit; the refusal also leaves got empty.
    for (int i = 0; i < 200; ++i) deep += "{";
    EXPECT_FALSE(Rtf_Read(deep, got, error));
    EXPECT_EQ(error, "rich text nested too deep");
    EXPECT_TRUE(got.empty());
    std::string runs = "{\\rtf1 ";
    // Each repetition adds two runs, a bold "a" and a plain "b", and the loop repeats kRtfMaxRuns
    // / 2 + 2 times, so the total passes kRtfMaxRuns.
    for (size_t i = 0; i <= kRtfMaxRuns / 2 + 1; ++i) runs += "\\b a\\b0 b";
    EXPECT_FALSE(Rtf_Read(runs, got, error));
    EXPECT_EQ(error, "rich text has too many runs");
    // The length is refused before any parsing: a single byte over kRtfMaxInput is enough.
    EXPECT_FALSE(Rtf_Read(std::string(kRtfMaxInput + 1, '{'), got, error));
    EXPECT_EQ(error, "rich text too large");
    // Cut short anywhere: what was read stays, nothing is read beyond the end.
    const std::string whole = "{\\rtf1\\b bold\\'e";
    // Every prefix from "{\rtf" onwards is accepted, including one that ends inside a control word
    // or halfway through a hex escape.
    for (size_t n = 5; n <= whole.size(); ++n) {
        EXPECT_TRUE(Rtf_Read(whole.substr(0, n), got, error)) << n;
    }
    // A \fs value far beyond int32 does not overflow; the size ends at the reader's limit.
    EXPECT_TRUE(Rtf_Read("{\\rtf1\\fs99999999999999 x}", got, error));
    EXPECT_EQ(got[0].runs[0].size, 1638);
}

// "\r\n" and "\n" both end a line, an empty line becomes a paragraph with no runs, and each run
// gets the Span defaults.
TEST(RichText, PlainTextIsOneParagraphALine) {
    const std::vector<RRtfParagraph> got = Rtf_Plain("one\r\n\ntwo");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].runs, std::vector<RRtfRun>{Span("one")});
    EXPECT_TRUE(got[1].runs.empty());
    EXPECT_EQ(got[2].runs, std::vector<RRtfRun>{Span("two")});
}

} // namespace
} // namespace quarrow::test

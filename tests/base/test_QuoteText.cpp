#include <gtest/gtest.h>

#include <string>

#include "base/QuoteText.h"

using namespace tarn;

TEST(QuoteText, EscapesWhatATerminalWouldObeyAndKeepsTheRest) {
    struct Row {
        std::string text;
        const char* quoted;
    } rows[] = {
        {"1200.5", "1200.5"},
        {"站原始数据系列 m³/s 😀", "站原始数据系列 m³/s 😀"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {std::string("a\0b", 3), "a\\x00b"},                       // NUL no longer cuts the text
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"}, // clear screen, window title
        {"x\x7fy", "x\\x7fy"},
        {"\xc2\x9b"
         "31m",
         "\\u009b31m"}, // C1 control sequence introducer
        {"abc\xe2\x80\xae"
         "fed",
         "abc\\u202efed"},                      // right-to-left override
        {"caf\xe9", "caf\\xe9"},                // a Latin-1 byte, not UTF-8
        {"\xe6\xb0", "\\xe6\\xb0"},             // a cut UTF-8 sequence
        {"C:\\data\\x41", "C:\\\\data\\\\x41"}, // backslashes cannot fake an escape
        {"", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(QuoteForMessage(r.text), r.quoted) << r.quoted;
}

TEST(QuoteText, LongTextIsCutAfterTheLimitWithAnEllipsisOnACharacterBoundary) {
    EXPECT_EQ(QuoteForMessage(std::string(60, 'x')), std::string(60, 'x')); // exactly the limit: whole
    EXPECT_EQ(QuoteForMessage(std::string(61, 'x')), std::string(60, 'x') + "…");
    EXPECT_EQ(QuoteForMessage(std::string(10'000'000, '9')), std::string(60, '9') + "…");
    // Characters are counted, not bytes: three-byte characters are never split.
    std::string chinese;
    for (int i = 0; i < 100; ++i)
        chinese += "水";
    std::string first60;
    for (int i = 0; i < 60; ++i)
        first60 += "水";
    EXPECT_EQ(QuoteForMessage(chinese), first60 + "…");
    // An escaped byte counts as one character and is never split either.
    EXPECT_EQ(QuoteForMessage(std::string("ab\x01\x02\x03"), 3), "ab\\x01…");
    EXPECT_EQ(QuoteForMessage("abcdef", 0), "…");
    EXPECT_EQ(QuoteForMessage(std::string(100, 'y'), std::string_view::npos), std::string(100, 'y'));
}

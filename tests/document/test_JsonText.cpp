#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "document/DocumentError.h"
#include "document/JsonText.h"

using namespace tarn;
using json = nlohmann::ordered_json;

TEST(JsonText, RealsUseFifteenSignificantDigitsAndTheExponentOnlyAtTheEnds) {
    struct Row {
        double value;
        const char* text;
    } rows[] = {
        {1000, "1000"},
        {0.05, "0.05"},
        {-0.5, "-0.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2511.27940123456789, "2511.27940123457"},
        {0.0001, "0.0001"},
        {0.00015, "0.00015"},
        {0.00001, "1E-5"},
        {-1.25e-7, "-1.25E-7"},
        {123456789012345.0, "123456789012345"},
        {99999999999999.9, "99999999999999.9"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {1e300, "1E300"},
        {5e-324, "4.94065645841247E-324"},
        {0.999, "0.999"},
    };
    for (const auto& r : rows) {
        const std::string text = FormatJsonReal(r.value);
        EXPECT_EQ(text, r.text) << "value " << r.value;
        // What is written must read back as the same number to 15 digits.
        const double back = json::parse(text).get<double>();
        EXPECT_NEAR(back, r.value, std::abs(r.value) * 1e-14) << r.text;
    }
}

TEST(JsonText, NonFiniteRealsAreRefused) {
    EXPECT_THROW(FormatJsonReal(std::numeric_limits<double>::infinity()), EDocumentError);
    EXPECT_THROW(WriteJsonText(json::array({std::numeric_limits<double>::quiet_NaN()})), EDocumentError);
}

TEST(JsonText, TextIsCompactAndSevenBit) {
    json v = json::object();
    v["s"] = "x\"/\\\b\t\n\f\r\x01\x1f\x7f é水😀";
    v["i"] = -16777208;
    v["u"] = 42u;
    v["r"] = 1000.0;
    v["b"] = true;
    v["n"] = nullptr;
    v["a"] = json::array({1, json::array(), json::object()});
    v["中"] = "";
    EXPECT_EQ(WriteJsonText(v),
              "{\"s\":\"x\\\"\\/\\\\\\b\\t\\n\\f\\r\\u0001\\u001f\x7f \\u00e9\\u6c34\\ud83d\\ude00\","
              "\"i\":-16777208,\"u\":42,\"r\":1000,\"b\":true,\"n\":null,\"a\":[1,[],{}],\"\\u4e2d\":\"\"}");
}

TEST(JsonText, BytesThatAreNotUtf8AreWrittenAsTheirLatin1Characters) {
    EXPECT_EQ(WriteJsonText(json(std::string("a\xe9z"))), "\"a\\u00e9z\"");
    EXPECT_EQ(WriteJsonText(json(std::string("\xe6\xb0"))), "\"\\u00e6\\u00b0\""); // cut sequence
}

TEST(JsonText, PayloadBytesAreReadAsLatin1) {
    // A raw 8-bit byte is one character; escapes give any character.
    json v = ParseJsonText("{\"a\":\"caf\xe9\",\"b\":\"\\u6c34\\ud83d\\ude00\",\"c\":[1,2.5,-3E2]}");
    EXPECT_EQ(v["a"], "caf\xc3\xa9");
    EXPECT_EQ(v["b"], "水😀");
    EXPECT_EQ(v["c"][2].get<double>(), -300);
    // Keys keep the order they were written in.
    EXPECT_EQ(WriteJsonText(ParseJsonText(R"({"z":1,"a":2,"m":3})")), R"({"z":1,"a":2,"m":3})");
}

TEST(JsonText, WritingAndReadingRoundTrip) {
    json v = json::parse(
        R"({"title":"站原始数据系列 \"引号\"","values":[0.0196,1200,-3.5e-9],"x":{"y":[true,null]}})");
    const std::string text = WriteJsonText(v);
    for (unsigned char c : text)
        ASSERT_LT(c, 0x80u);
    EXPECT_EQ(ParseJsonText(text), v);
    EXPECT_EQ(WriteJsonText(ParseJsonText(text)), text);
}

TEST(JsonText, MalformedTextIsRefused) {
    const std::string bad[] = {"",
                               "{",
                               "{\"a\":1} x",
                               "{a:1}",
                               "[1,]",
                               "\"\\ud800\"",
                               std::string("\"a\0b\"", 5),
                               std::string(1000, '[') + std::string(1000, ']')};
    for (const auto& text : bad)
        EXPECT_THROW(ParseJsonText(text), EDocumentError) << text.substr(0, 20);
}

namespace {

std::string Nested(int levels, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

} // namespace

TEST(JsonText, NestingIsLimitedTo256LevelsWhenReadingAndWriting) {
    struct Row {
        std::string text;
        bool accepted;
    } rows[] = {
        {Nested(256, "[", "", "]"), true},
        {Nested(257, "[", "", "]"), false},
        {Nested(255, "{\"a\":", "[1]", "}"), true},
        {Nested(256, "{\"a\":", "[1]", "}"), false},
        // Brackets inside strings, also after escaped quotes and backslashes, are text, not nesting.
        {"{\"a\":\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\\\\\",\"b\":[]}", true},
    };
    for (const auto& r : rows) {
        if (r.accepted) {
            const json v = ParseJsonText(r.text);
            EXPECT_EQ(WriteJsonText(v), r.text);
        } else {
            try {
                ParseJsonText(r.text);
                ADD_FAILURE() << "accepted: " << r.text.substr(0, 40);
            } catch (const EDocumentError& e) {
                EXPECT_STREQ(e.what(), "the text nests deeper than 256 levels");
            }
        }
    }
    // A value built in memory (an add-in answer) is held to the same limit when it is written, rather
    // than running the writer off the end of the stack.
    json deep = json::array();
    for (int i = 0; i < 100000; ++i)
        deep = json::array({std::move(deep)});
    EXPECT_THROW(WriteJsonText(deep), EDocumentError);
    json limit = json::array();
    for (int i = 1; i < 256; ++i)
        limit = json::array({std::move(limit)});
    EXPECT_EQ(WriteJsonText(limit), Nested(256, "[", "", "]"));
}

// Hang guard (the test's CTest TIMEOUT of two minutes, not a speed goal): the parser's own builder took
// quadratic time on a long array of objects (when it checked the nesting by a callback) and on an
// object with many keys: a million of either took many minutes. In linear time they take a second.
TEST(JsonText, LongArraysOfObjectsAndLargeObjectsAreReadInLinearTime) {
    constexpr int entries = 1000000;
    std::string text = "{\"version\":3,\"title\":{},\"series\":[";
    for (int i = 0; i < entries; ++i)
        text += i ? ",{}" : "{}";
    text += "],\"keys\":{";
    for (int i = 0; i < entries; ++i)
        text += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\":" + std::to_string(i);
    text += ",\"k0\":-1,\"k999999\":-2}}"; // repeated keys keep their place and take the last value
    const json v = ParseJsonText(text);
    EXPECT_EQ(v["series"].size(), std::size_t(entries));
    const json& keys = v["keys"];
    ASSERT_EQ(keys.size(), std::size_t(entries));
    EXPECT_EQ(keys.begin().key(), "k0");
    EXPECT_EQ(keys["k0"], -1);
    EXPECT_EQ(keys["k500000"], 500000);
    EXPECT_EQ(std::prev(keys.end()).key(), "k999999");
    EXPECT_EQ(keys["k999999"], -2);
}

TEST(JsonText, RepeatedKeysOfASmallObjectBehaveAsInALargeOne) {
    EXPECT_EQ(WriteJsonText(ParseJsonText(R"({"a":1,"b":{"x":1,"x":[2]},"a":3})")),
              R"({"a":3,"b":{"x":[2]}})");
}

// The memory a text can take is bounded by the number of its values, not by its length alone.
TEST(JsonText, TextsWithMoreValuesThanTheLimitAreRefused) {
    // Seven values: the object, the array, 1, 2, the inner object, null and "d".
    const std::string text = R"({"a":[1,2,{"b":null}],"c":"d"})";
    EXPECT_EQ(ParseJsonText(text, 7), json::parse(text));
    try {
        ParseJsonText(text, 6);
        ADD_FAILURE() << "accepted";
    } catch (const EDocumentError& e) {
        EXPECT_STREQ(e.what(),
                     "the text holds more than 6 values, the most a document or settings file may hold");
    }
}

TEST(JsonText, AParseErrorQuotesOnlyTheStartOfTheOffendingTokenEscaped) {
    // A ten-megabyte string with a bad escape at its end and a DEL (which JSON strings may hold raw,
    // and a terminal may act on) at its start.
    const std::string token = "\"a\x7f" + std::string(10'000'000, 'x') + "\\q\"";
    try {
        ParseJsonText("[" + token + "]");
        FAIL() << "accepted";
    } catch (const EDocumentError& e) {
        const std::string message = e.what();
        EXPECT_LT(message.size(), 500u);
        EXPECT_NE(message.find("the text is not valid JSON: "), std::string::npos) << message;
        EXPECT_NE(message.find("last read: '\"a\\x7fxxx"), std::string::npos) << message;
        EXPECT_NE(message.find("…'"), std::string::npos) << message;
        for (unsigned char c : message)
            ASSERT_TRUE(c >= 0x20 && c != 0x7f) << message;
    }
}

// Texts whose values take far more memory than their length are refused once the parsed values
// would take more than eight times the text (and at least 64 MiB), long before the value limit: 16.7
// million empty strings in 50 MB of text once took 1.4 GB and half a minute before the refusal. A
// document as the program writes it stays well within the budget.
TEST(JsonText, MemoryIsBoundedByTheLengthOfTheText) {
    auto repeated = [](const std::string& open, const std::string& item, std::size_t n,
                       const std::string& close) {
        std::string text = open;
        text.reserve(open.size() + (item.size() + 1) * n + close.size());
        for (std::size_t i = 0; i < n; ++i)
            text += (i ? "," : "") + item;
        return text + close;
    };
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    } cases[] = {
        {"empty strings", repeated("[", "\"\"", 3000000, "]"), false},
        {"empty arrays", repeated("[", "[]", 3000000, "]"), false},
        {"empty objects", repeated("{\"a\":[", "{}", 3000000, "]}"), false},
        {"short strings", repeated("[", "\"a\"", 3000000, "]"), false},
        // Points as documents hold them: frequency, value, weight, label, group.
        // 450,000 of them: beyond the 64 MiB that any text may take, so the eightfold bound decides.
        {"points", repeated("{\"P\":[", "0.0909090909090909,600,1,\"1990\",0", 450000, "]}"), true},
        {"empty labels", repeated("{\"L\":[", "0.000166663888935184,600,1,\"\",0", 450000, "]}"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.accepted) {
            EXPECT_NO_THROW(ParseJsonText(c.text));
            continue;
        }
        try {
            ParseJsonText(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const EDocumentError& e) {
            EXPECT_NE(std::string(e.what()).find("MiB in memory"), std::string::npos) << e.what();
        }
    }
}

#include <gtest/gtest.h>

#include <cmath>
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
    json v = json::parse(R"({"title":"站原始数据系列 \"引号\"","values":[0.0196,1200,-3.5e-9],"x":{"y":[true,null]}})");
    const std::string text = WriteJsonText(v);
    for (unsigned char c : text)
        ASSERT_LT(c, 0x80u);
    EXPECT_EQ(ParseJsonText(text), v);
    EXPECT_EQ(WriteJsonText(ParseJsonText(text)), text);
}

TEST(JsonText, MalformedTextIsRefused) {
    const std::string bad[] = {"", "{", "{\"a\":1} x", "{a:1}", "[1,]", "\"\\ud800\"", std::string("\"a\0b\"", 5),
                               std::string(1000, '[') + std::string(1000, ']')};
    for (const auto& text : bad)
        EXPECT_THROW(ParseJsonText(text), EDocumentError) << text.substr(0, 20);
}

// The one CSV reader of tarn-cli and the window: the header rule, the field rules, the encodings and
// the bounds that keep a hostile or mistaken file from taking the machine's memory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DocumentTestFiles.h"
#include "document/CsvReader.h"

using namespace tarn;

namespace {

struct SeriesCase {
    const char* what;
    std::string text;
    std::vector<double> values; // the values read, when the file reads whole
    std::vector<std::string> labels;
    std::size_t headerFields; // 0: no header
    int errorLine;            // the line of the first message; -1 when there is none
    const char* mentions;     // a fragment of the first message
};

TEST(CsvReader, SeriesFilesReadOrAreRefusedNamingTheLine) {
    const SeriesCase cases[] = {
        {"label and value", "1990,600\n1991,1200\n", {600, 1200}, {"1990", "1991"}, 0, -1, ""},
        {"one column with header", "peak\n600\n1200\n", {600, 1200}, {"", ""}, 1, -1, ""},
        {"header, blanks, CRLF, BOM",
         "\xEF\xBB\xBFyear,peak\r\n\r\n 1990 , 600 \r\n",
         {600},
         {"1990"},
         2,
         -1,
         ""},
        {"tabs",
         "year\tpeak\n1990\t600\n\"Xiaba, upper\"\t700\n",
         {600, 700},
         {"1990", "Xiaba, upper"},
         2,
         -1,
         ""},
        {"quoted comma",
         "station,peak\n\"Xiaba, upper\",600\n\"B\",\"700\"\n",
         {600, 700},
         {"Xiaba, upper", "B"},
         2,
         -1,
         ""},
        {"Inflow is a caption", "Inflow,peak\n1990,600\n", {600}, {"1990"}, 2, -1, ""},
        {"Q(m3/s) is a caption", "year,Q(m3/s)\n1990,600\n", {600}, {"1990"}, 2, -1, ""},
        // A first line that looks like a number is data, so a mistake in it is shown, never dropped.
        {"e5 is data", "e5\n600\n", {}, {}, 0, 1, "'e5' is not a number"},
        {"a lone sign is data", "-\n600\n", {}, {}, 0, 1, "'-' is not a number"},
        {"a lone point is data", ".\n600\n", {}, {}, 0, 1, "'.' is not a number"},
        {"full-width digits are data", "１２３\n600\n", {}, {}, 0, 1, "digits 0-9"},
        {"a typo in the first value", "1990,6OO\n1991,700\n", {}, {}, 0, 1, "'6OO' is not a number"},
        // Thousands separators and decimal commas under a one-column header.
        {"thousands separators", "peak\n1,200\n2,340\n", {}, {}, 1, 2, "thousands separators (1,200)"},
        {"decimal commas", "flow\n12,5\n13,1\n", {}, {}, 1, 2, "decimal commas (12,5)"},
        {"rows that disagree", "980\n1,200\n", {}, {}, 0, 2, "this row has 2 fields"},
        {"too many fields", "1,2,3\n", {}, {}, 0, 1, "found 3 fields"},
        {"no values", "year,peak\n\n", {}, {}, 2, 0, "no values"},
        {"out of range", "1e400\n5\n", {}, {}, 0, 1, "out of the range of numbers"},
        {"not finite", "inf\n5\n", {}, {}, 0, 1, "not a finite number"},
        {"missing value", "a,600\nb,\n", {}, {}, 0, 2, "the value is missing"},
        // GB18030 (甲, 乙) when the first line that is not ASCII is not UTF-8.
        {"GB18030", "year,peak\n\xBC\xD7,600\n\xD2\xD2,700\n", {600, 700}, {"甲", "乙"}, 2, -1, ""},
        {"UTF-8 then broken", "\xE7\x94\xB2,600\n\xFF,700\n", {}, {}, 0, 2, "not UTF-8 text"},
        {"neither encoding", "a,5\n\xFF\xFF\xFF,6\n", {}, {}, 0, 2, "neither UTF-8 nor GB18030"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        const TSeriesCsv csv = ReadSeriesCsv(in, "s.csv");
        EXPECT_EQ(csv.Header.size(), c.headerFields);
        if (c.errorLine < 0) {
            ASSERT_TRUE(csv.Complete()) << FormatCsvMessage(csv, csv.Errors.front());
            ASSERT_EQ(csv.Rows.size(), c.values.size());
            for (std::size_t i = 0; i < c.values.size(); ++i) {
                EXPECT_EQ(csv.Rows[i].Value, c.values[i]);
                EXPECT_EQ(csv.Rows[i].Label, c.labels[i]);
            }
        } else {
            ASSERT_FALSE(csv.Complete());
            EXPECT_EQ(csv.Errors.front().Line, c.errorLine);
            const std::string message = FormatCsvMessage(csv, csv.Errors.front());
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
            EXPECT_EQ(message.rfind("s.csv", 0), 0u) << message;
        }
    }
}

// The window's import shows every faulty row at once and keeps the others.
TEST(CsvReader, EveryFaultyRowIsListedAndTheOthersAreKept) {
    std::istringstream in("year,peak\n1990,600\n1991,x\n1992,700\n1993,\n");
    const TSeriesCsv csv = ReadSeriesCsv(in, "s.csv");
    ASSERT_EQ(csv.Errors.size(), 2u);
    EXPECT_EQ(csv.Errors[0].Line, 3);
    EXPECT_EQ(csv.Errors[1].Line, 5);
    ASSERT_EQ(csv.Rows.size(), 2u);
    EXPECT_EQ(csv.Rows[1].Line, 4);
}

// Memory follows the rows kept: a source without line breaks is refused at the line limit, a long
// one at the size limit, and a regular file beyond it before it is read.
TEST(CsvReader, SizeAndLineLimitsAreReachedStreaming) {
    {
        std::istringstream in(std::string(MaxCsvLineBytes + 10, '0'));
        const TSeriesCsv csv = ReadSeriesCsv(in, "zeros");
        ASSERT_FALSE(csv.Complete());
        EXPECT_EQ(csv.Errors.front().Line, 1);
        EXPECT_NE(csv.Errors.front().Text.find("longer than 1 MiB"), std::string::npos);
    }
    {
        std::string text;
        for (int i = 0; i < 20000; ++i)
            text += "600\n";
        std::istringstream in(text);
        TCsvReader reader(in, "long", 40000); // a small limit for the test
        TCsvLine line;
        EXPECT_THROW(
            {
                while (reader.Next(line)) {
                }
            },
            ECsvError);
    }
    testing_files::TempFolder dir;
    const auto sparse = dir / "huge.csv";
    testing_files::WriteBytes(sparse, "600\n");
    std::filesystem::resize_file(sparse, MaxCsvBytes + 1); // sparse: takes no room on the disk
    const TSeriesCsv csv = ReadSeriesCsvFile(sparse);
    ASSERT_FALSE(csv.Complete());
    EXPECT_EQ(csv.Errors.front().Line, 0);
    EXPECT_NE(csv.Errors.front().Text.find("larger than 256 MiB"), std::string::npos);
    const TSeriesCsv folder = ReadSeriesCsvFile(dir.path());
    ASSERT_FALSE(folder.Complete());
    EXPECT_NE(folder.Errors.front().Text.find("folder"), std::string::npos);
}

// A file name is named escaped, so that it cannot act on the terminal the message reaches.
TEST(CsvReader, NamesInMessagesAreEscaped) {
    std::istringstream in("x\n");
    const TSeriesCsv csv = ReadSeriesCsv(in, "a\x1b]0;owned\x07.csv");
    ASSERT_FALSE(csv.Complete());
    const std::string message = FormatCsvMessage(csv, csv.Errors.front());
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
    EXPECT_NE(message.find("a\\x1b]0;owned\\x07.csv"), std::string::npos) << message;
}

} // namespace

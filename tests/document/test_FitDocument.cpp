#include <gtest/gtest.h>

#include <unistd.h>

#include "DocumentTestFiles.h"
#include "document/DocumentError.h"
#include "document/FitDocument.h"
#include "document/JsonZipFile.h"

using namespace tarn;
using namespace tarn::testing_files;

namespace {

TSourceSeries Source() {
    TSourceSeries s;
    s.Title = "data";
    s.Observed.Values = {{1200, "1991"}, {950, "1993"}, {600, "1990"}};
    return s;
}

} // namespace

TEST(FitDocument, TheInputFileUnderAnyNameIsNeverTheOutput) {
    TempFolder dir;
    const auto input = dir / "data.csv";
    WriteBytes(input, "1991,1200\n1993,950\n1990,600\n");
    std::filesystem::create_symlink("data.csv", dir / "link.csv");
    std::filesystem::create_hard_link(input, dir / "hard.csv");
    WriteBytes(dir / "other.csv", "1\n");
    std::filesystem::create_directory(dir / "sub");
    struct Row {
        std::filesystem::path out;
        bool refused;
    } rows[] = {
        {input, true},
        {dir / "sub" / ".." / "data.csv", true},
        {dir / "link.csv", true},
        {dir / "hard.csv", true},
        {"", true},
        {dir / "other.csv", false},
        {dir / "new.hfrq", false},
    };
    for (const auto& r : rows) {
        if (r.refused)
            EXPECT_THROW(CheckFitDocumentPath(r.out, input), EDocumentError) << r.out;
        else
            EXPECT_NO_THROW(CheckFitDocumentPath(r.out, input)) << r.out;
    }
    // Saving checks again and leaves the input as it was.
    const std::string before = ReadBytes(input);
    try {
        SaveFitDocument(dir / "link.csv", Source(), mltP3, 916.67, 0.33, 2.5, input);
        ADD_FAILURE() << "saved over the input";
    } catch (const EDocumentError& e) {
        EXPECT_EQ(std::string(e.what()), "\"" + (dir / "link.csv").string() +
                                             "\" is the input file; the document would replace the series "
                                             "it was fitted to");
    }
    EXPECT_EQ(ReadBytes(input), before);
    SaveFitDocument(dir / "other.csv", Source(), mltP3, 916.67, 0.33, 2.5, input);
    EXPECT_EQ(LoadJsonZipFile(dir / "other.csv")["version"], 3);
}

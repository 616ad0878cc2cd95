#include <gtest/gtest.h>

#include <unistd.h>

#include "DocumentTestFiles.h"
#include "document/DocumentError.h"
#include "document/FitDocument.h"
#include "document/JsonZipFile.h"

using namespace tarn;
using namespace tarn::testing_files;
using json = nlohmann::ordered_json;

namespace {

const json Description = json::parse(R"({"SeriesTitle":"data","Q0":[1200,950,600],"P0":[0.25,0.5,0.75],
    "W0":[1,1,1],"L0":["1991","1993","1990"],"G0":[0,0,0],"Ex":916.67,"Cv":0.33,"Cs":0.9})");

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
        SaveFitDocument(dir / "link.csv", Description, mltP3, 916.67, 0.33, 2.5, input);
        ADD_FAILURE() << "saved over the input";
    } catch (const EDocumentError& e) {
        EXPECT_EQ(std::string(e.what()), "\"" + (dir / "link.csv").string() +
                                             "\" is the input file; the document would replace the series "
                                             "it was fitted to");
    }
    EXPECT_EQ(ReadBytes(input), before);
    SaveFitDocument(dir / "other.csv", Description, mltP3, 916.67, 0.33, 2.5, input);
    EXPECT_EQ(LoadJsonZipFile(dir / "other.csv")["version"], 3);
}

// tarn-cli speaks English; only the display name of the curve type in the plain output of fit follows
// the user's locale: Chinese for a Chinese locale, English for any other (C and POSIX included), the
// locale taken by the POSIX precedence LC_ALL, LC_MESSAGES, LANG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "CliRun.h"

namespace {

// Sets or clears one variable for the life of the object and puts the old value back afterwards.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name))
            FOld = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (FOld)
            ::setenv(FName, FOld->c_str(), 1);
        else
            ::unsetenv(FName);
    }

  private:
    const char* FName;
    std::optional<std::string> FOld;
};

// The "curve" line of a plain fit of the example series as a Pearson III curve.
std::string CurveLine() {
    const auto r =
        tarn::testing_cli::RunCli({"fit", std::string(TARN_SOURCE_DIR) + "/examples/annual-peaks.csv",
                                   "--type", "p3", "--method", "moments"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    for (const std::string& line : r.OutLines())
        if (line.starts_with("curve "))
            return line;
    ADD_FAILURE() << "no curve line in\n" << r.Out;
    return {};
}

TEST(CliLanguage, CurveTypeNameFollowsTheMessagesLocale) {
    const std::string english = "curve        mltP3 (P-III distribution)";
    const std::string chinese = "curve        mltP3 (P-Ⅲ型分布)";
    struct Case {
        const char* LcAll;
        const char* LcMessages;
        const char* Lang;
        const std::string& Expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", english},
        {nullptr, nullptr, "zh_CN.UTF-8", chinese},
        {nullptr, nullptr, "zh_TW.UTF-8", chinese},
        {nullptr, nullptr, "C.UTF-8", english},
        {nullptr, nullptr, "POSIX", english},
        {nullptr, nullptr, nullptr, english},   // no locale at all reads as C
        {"C", nullptr, "zh_CN.UTF-8", english}, // LC_ALL wins over LANG
        {"zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8", chinese},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", chinese}, // LC_MESSAGES wins over LANG
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", english},
        {"", "", "zh_CN.UTF-8", chinese}, // empty variables count as unset
    };
    for (const Case& c : cases) {
        ScopedVariable all("LC_ALL", c.LcAll), messages("LC_MESSAGES", c.LcMessages), lang("LANG", c.Lang);
        EXPECT_EQ(CurveLine(), c.Expected) << "LC_ALL=" << (c.LcAll ? c.LcAll : "(unset)")
                                           << " LC_MESSAGES=" << (c.LcMessages ? c.LcMessages : "(unset)")
                                           << " LANG=" << (c.Lang ? c.Lang : "(unset)");
    }
}

TEST(CliLanguage, MessagesStayEnglishUnderAChineseLocale) {
    ScopedVariable all("LC_ALL", "zh_CN.UTF-8");
    const auto r = tarn::testing_cli::RunCli({"fit", "/nonexistent/series.csv"});
    EXPECT_NE(r.Status, 0);
    ASSERT_FALSE(r.Err.empty());
    EXPECT_EQ(r.Err.rfind("tarn-cli fit: ", 0), 0u) << r.Err;
    EXPECT_TRUE(std::all_of(r.Err.begin(), r.Err.end(), [](unsigned char c) { return c < 0x80; })) << r.Err;
}

} // namespace

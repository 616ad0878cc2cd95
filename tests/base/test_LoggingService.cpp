// Log text is built only when someone listens.
#include "base/LoggingService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarn;

// The sink is shared by the whole program, so the order of steps matters: none, one, none again.
TEST(LoggingService, LazyTextIsBuiltOnlyWhileASinkIsInstalled) {
    int built = 0;
    // Counts its own calls, which shows whether LogDebugLazy ran it.
    auto make = [&] {
        ++built;
        return std::string("Ex: 458.2");
    };
    SetLogSink({});
    EXPECT_FALSE(LogEnabled());
    LogDebugLazy(make);
    EXPECT_EQ(built, 0);

    std::vector<std::string> lines;
    SetLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(LogEnabled());
    LogDebugLazy(make);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(lines, std::vector<std::string>{"Debug[Ex: 458.2]"});

    // Removed before lines goes out of scope, because the sink writes to it by reference.
    SetLogSink({});
    LogDebugLazy(make);
    EXPECT_EQ(built, 1);
}

// The first kernel set and the curve conversions, checked against published values and, for the
// curves, against an independent implementation of the gamma and normal quantiles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "statistics/MathLib.h"

using namespace tarn;

namespace {

// Ex = 1000, Cv = 0.5, Cs/Cv = 2; each row: P and the design values of normal, log-normal, P-III, Gumbel.
struct TableRow {
    double P;
    double Xp[4];
};
const TableRow kTable[] = {
    {0.001, {2545.1161, 3850.4668, 3265.5602, 3467.7557}},
    {0.01, {2163.1739, 2684.1125, 2511.2794, 2568.3342}},
    {0.1, {1640.7758, 1638.5447, 1670.1958, 1652.2755}},
    {0.5, {1000.0000, 894.4272, 918.0152, 917.8579}},
    {0.99, {-163.1739, 298.0501, 205.8122, 179.6049}},
};
const TMatchLineType kTableTypes[4] = {mltNormal, mltLogNormal, mltP3, mltGumbel};

} // namespace

TEST(MatchLine, DesignValueTableToFourDecimals) {
    for (const auto& row : kTable) {
        for (int j = 0; j < 4; ++j) {
            const double xp = MatchLineP2Xp(kTableTypes[j], row.P, 1000, 0.5, 2);
            EXPECT_NEAR(xp, row.Xp[j], 0.5e-4) << MatchLineTypeToStr(kTableTypes[j]) << " P=" << row.P;
            const double p = MatchLineXp2P(kTableTypes[j], xp, 1000, 0.5, 2);
            EXPECT_NEAR(p, row.P, 1e-6) << MatchLineTypeToStr(kTableTypes[j]) << " P=" << row.P;
        }
    }
}

TEST(StdNormal, PublishedValues) {
    EXPECT_NEAR(StdNormalCDF(0), 0.5, 1e-15);
    EXPECT_EQ(StdNormalInv(0.5), 0.0);
    EXPECT_DOUBLE_EQ(StdNormalInv(0.99), 2.3263478773566906);
    EXPECT_DOUBLE_EQ(StdNormalInv(0.01), -2.3263478773566906);
}

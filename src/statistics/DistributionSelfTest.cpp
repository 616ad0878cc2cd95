#include "statistics/DistributionSelfTest.h"

#include <cstdio>

#include "statistics/CurveTypes.h"
#include "statistics/HydroLib.h"

namespace tarn {

namespace {

struct TFixedCurve {
    const char* Name;
    TMatchLineType Type;
    const HydroFrecuencyLib::IDistributionPtr& (*Distribution)();
    double Ex, Cv, Cs_Cv;
};

std::string Label(const TFixedCurve& c, const char* what, double v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s Ex=%g Cv=%g Cs/Cv=%g %s=%g)", c.Name, c.Ex, c.Cv, c.Cs_Cv, what, v);
    return buf;
}

} // namespace

std::vector<TSelfTestValue> DistributionSelfTest() {
    const TFixedCurve curves[] = {
        {"P3", mltP3, &HydroFrecuencyLib::Pearson3Dist, 100, 0.2, 2},
        {"P3", mltP3, &HydroFrecuencyLib::Pearson3Dist, 100, 0.3, 3},
        {"Gumbel", mltGumbel, &HydroFrecuencyLib::EV1Dist, 100, 0.2, 0},
    };
    std::vector<TSelfTestValue> out;
    for (const TFixedCurve& c : curves) {
        const auto& dist = c.Distribution();
        for (double P : {0.01, 0.1, 0.5}) {
            // The distribution objects take non-exceedance probabilities.
            out.push_back({Label(c, "Xp(P", P), MatchLineP2Xp(c.Type, P, c.Ex, c.Cv, c.Cs_Cv),
                           dist->Inv(1 - P, c.Ex, c.Cv, c.Cs_Cv)});
        }
        for (double x : {80.0, 100.0, 150.0})
            out.push_back({Label(c, "P(Xp", x), MatchLineXp2P(c.Type, x, c.Ex, c.Cv, c.Cs_Cv),
                           1 - dist->CDF(x, c.Ex, c.Cv, c.Cs_Cv)});
    }
    return out;
}

std::vector<std::string> DistributionSelfTestLines() {
    std::vector<std::string> lines;
    for (const TSelfTestValue& v : DistributionSelfTest()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %7.4f:%7.4f", v.Curve, v.Distribution);
        lines.push_back(v.What + buf);
    }
    return lines;
}

} // namespace tarn

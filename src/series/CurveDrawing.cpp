#include "series/CurveDrawing.h"

#include <algorithm>
#include <cmath>

#include "statistics/MathLib.h"

namespace tarn {

namespace {
// Design values this large are failure markers or overflows, not values anyone plots.
constexpr double LargestDrawnValue = 1e30;
} // namespace

std::vector<TCurvePoint> DenseCurvePoints(const TCustomMatchLineSeries& curve, double pMin, double pMax,
                                          int count) {
    std::vector<TCurvePoint> points;
    count = std::max(count, 2);
    if (!(pMin > 0 && pMax < 1 && pMin < pMax))
        return points;
    const double x0 = StdNormalInv(pMin), x1 = StdNormalInv(pMax);
    points.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // The ends are the exact frequencies asked for, not their round trip through the quantile.
        const double x = i == count - 1 ? x1 : x0 + (x1 - x0) * i / (count - 1);
        const double p = i == 0 ? pMin : i == count - 1 ? pMax : StdNormalCDF(x);
        try {
            const double xp = curve.P2Xp(p, curve.Ex(), curve.Cv(), curve.Cs_Cv());
            if (std::isfinite(xp) && std::abs(xp) < LargestDrawnValue)
                points.push_back({p, x, xp});
        } catch (const std::exception&) {
            // no value at this frequency: the line has a gap there
        }
    }
    return points;
}

} // namespace tarn

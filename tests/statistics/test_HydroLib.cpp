// The second kernel set: its fixed error texts, its values against Boost.Math and the C library, and
// the distribution objects against the curve conversions of the first set.
#include <gtest/gtest.h>

#include <boost/math/distributions/gamma.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "statistics/HydroLib.h"
#include "statistics/MathLib.h"

using namespace tarn;
using namespace tarn::HydroFrecuencyLib;

namespace {

// Keeps the largest error of a sweep together with the text of the arguments that gave it, so
// thousands of points end in a single assertion whose failure message names the worst one.
struct Worst {
    double Error = 0;
    std::string Row;
    void Take(double error, const std::string& row) {
        // An error equal to the current worst keeps the earlier row. Error starts at 0, so a sweep
        // that agrees exactly throughout leaves Row empty.
        if (!(error <= Error)) {
            Error = error;
            Row = row;
        }
    }
};

// Formats two numbers for a Worst entry. Ten significant digits, against the stream's default six,
// keep neighbouring grid points distinguishable. Sweeps over one variable put 0 or a small tag in
// the second place.
std::string Row(double a, double b) {
    std::ostringstream s;
    s.precision(10);
    s << a << ", " << b;
    return s.str();
}

} // namespace

// Runs a table of calls that must fail and compares the whole message, so changing a character of
// an error text in the library breaks this test. The class of the exception is checked as well as
// its words.
TEST(HydroLibErrors, ExactTextsAndInvalidArgumentKind) {
    // The common beginning of the inverse gamma failure message. The cases append p as the library
    // prints it, "0.0001" or "2.5E-7" with a capital E and no padded exponent. The spelling
    // "occured" belongs to the compared text and has to stay in step with the library.
    const std::string gammaDivide =
        "A mathematical error (divide by zero) occured when trying to invert the gamma distribution "
        "function. "
        "Possibly a gamma cumulative distribution function value approaching the limit value of 1: gammacdf=";
    // InvalidArgument says which handler below must receive the error: true for refused arguments,
    // false for arithmetic that failed during the calculation.
    struct Case {
        const char* What;
        std::function<void()> Call;
        std::string Message;
        bool InvalidArgument;
    };
    // The gamma function rows include 1e-11 beside 0 and -2: an argument that close to a pole is
    // refused like the pole itself. The rows going through Pearson3Dist and NormalDist show that
    // the distribution objects pass on the kernels' errors unchanged.
    const Case cases[] = {
        {"GammaFunc(0)", [] { GammaFunc(0); }, "Invalid argument (Gamma function)", true},
        {"GammaFunc(-2)", [] { GammaFunc(-2); }, "Invalid argument (Gamma function)", true},
        {"GammaFunc(1e-11)", [] { GammaFunc(1e-11); }, "Invalid argument (Gamma function)", true},
        {"Erf(-0.1)", [] { Erf(-0.1); }, "Invalid argument (Error function - Erf)", true},
        {"Erfc(-0.1)", [] { Erfc(-0.1); }, "Invalid argument (Error function - Erf)", true},
        {"NormalPDF sd 0", [] { NormalPDF(1, 0, 0); },
         "Normal distribution probability density function - Negative standard deviation", true},
        {"NormalCDF sd -1", [] { NormalCDF(1, 0, -1); },
         "Normal distribution cumulative function - Negative standard deviation", true},
        {"NormalExceedance sd 0", [] { NormalExceedance(1, 0, 0); },
         "Normal distribution exceedence probability cumulative function - Negative standard deviation",
         true},
        {"InvNormalCDF(1)", [] { InvNormalCDF(1, 0, 1); },
         "Inverted normal distribution cumulative function - Invalid arguments", true},
        {"InvNormalCDF(0)", [] { InvNormalCDF(0, 0, 1); },
         "Inverted normal distribution cumulative function - Invalid arguments", true},
        {"GammaPDF shape 0", [] { GammaPDF(1, 0, 1); }, "Invalied Gamma distribution shape parameter", true},
        {"GammaPDF x<0 rate>0", [] { GammaPDF(-1, 2, 1); }, "Invalid Gamma random variable", true},
        {"GammaPDF x>0 rate<0", [] { GammaPDF(1, 2, -1); }, "Invalid Gamma random variable", true},
        {"InvGammaCDF(0)", [] { InvGammaCDF(0, 2, 1); }, "Invalid inverted Gamma distribution argument",
         true},
        {"InvGammaCDF(1)", [] { InvGammaCDF(1, 2, 1); }, "Invalid inverted Gamma distribution argument",
         true},
        {"EV1Max alpha 0", [] { EV1Max(1, 0, 1); }, "Invalid EV1Max (Gumbel Max) parameters", true},
        {"InvEV1Max alpha -1", [] { InvEV1Max(0.5, -1, 1); }, "Invalid InvEV1Max (Inv Gumbel Max) parameters",
         true},
        {"InvEV1Max p 0", [] { InvEV1Max(0, 1, 1); }, "Invalid InvEV1Max (Inv Gumbel Max) parameters", true},
        {"InvEV1Max p 1", [] { InvEV1Max(1, 1, 1); }, "Invalid InvEV1Max (Inv Gumbel Max) parameters", true},
        {"TPearson3Dist.CDF below origin", [] { Pearson3Dist()->CDF(-10.0, 1000, 0.5, 2); },
         "Invalid Gamma random variable", true},
        {"TNormalDist.Inv(1)", [] { NormalDist()->Inv(1.0, 1000, 0.5, 2); },
         "Inverted normal distribution cumulative function - Invalid arguments", true},
        // From the design's starting point 2 p shape / rate Newton's step lands where the density has
        // underflowed to zero; p is quoted in general floating-point form.
        {"InvGammaCDF density 0", [] { InvGammaCDF(0.0001, 100, 1); }, gammaDivide + "0.0001", false},
        {"InvGammaCDF density 0, tiny p", [] { InvGammaCDF(2.5e-7, 80, 1); }, gammaDivide + "2.5E-7", false},
        {"LogNormalCDF(0)", [] { LogNormalCDF(0, 0, 1); }, fp::kZeroDivide, false},
        {"Pearson3Params cs 0",
         [] {
             // Only needed as output arguments. They are not read afterwards, because zero skew
             // has to raise the division error.
             double a, b, c;
             Pearson3Params(1, 1, 0, a, b, c);
         },
         fp::kZeroDivide, false},
    };
    for (const auto& c : cases) {
        try {
            c.Call();
            // Reached only when the call returned normally. The failure is recorded without
            // leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << c.What << ": no error";
        } catch (const EInvalidArgument& e) {
            // This handler must stand before the one for EMathError, which also accepts an
            // EInvalidArgument. In the other order the refused arguments would land there and the
            // kind could not be told apart.
            EXPECT_TRUE(c.InvalidArgument) << c.What;
            EXPECT_EQ(e.what(), c.Message) << c.What;
        } catch (const EMathError& e) {
            // An error that arrives here is a mathematical one but not an EInvalidArgument, so a
            // row expecting a refused argument fails on this line even if its text matches.
            EXPECT_FALSE(c.InvalidArgument) << c.What;
            EXPECT_EQ(e.what(), c.Message) << c.What;
        }
    }
}

TEST(HydroLibKernels, PublishedEdgeValues) {
    EXPECT_EQ(GammaPDF(0, -1, 1), 0.0); // the shape is not checked when x is 0
    EXPECT_EQ(Erf(0), 0.0);
    // The true value is about 1.13e-11. Exact zero is expected because arguments this small are
    // treated as 0.
    EXPECT_EQ(Erf(1e-11), 0.0);
    // Stirling's series with one correction term after shifting to at least 10: about 8 digits.
    EXPECT_NEAR(GammaFunc(5) / 24, 1, 1e-8);
    // The gamma function at one half is the square root of pi, which checks a non-integer argument
    // below the point where the series applies directly.
    EXPECT_NEAR(GammaFunc(0.5) / std::sqrt(M_PI), 1, 1e-8);
    // From Gamma(x) = Gamma(x + 1) / x, the value at -0.5 is sqrt(pi) / -0.5. Negative arguments
    // between the poles are therefore valid input, unlike -2 above.
    EXPECT_NEAR(GammaFunc(-0.5) / (-2 * std::sqrt(M_PI)), 1, 2e-8);
    double mu = 0, sigma = 0;
    // Takes the mean and standard deviation of X and returns those of ln X. With 1000 and 500, Cv
    // is 0.5, so sigma squared is ln(1 + 0.25), about 0.223, and mu is about 6.908 - 0.112 =
    // 6.796.
    LogNormalParams(1000, 500, mu, sigma);
    EXPECT_DOUBLE_EQ(sigma * sigma, std::log(1.25));
    EXPECT_DOUBLE_EQ(mu, std::log(1000.0) - std::log(1.25) / 2);
    double shape = 0, rate = 0, origin = 0;
    // The shape is 4 / cs² = 4, the rate 2 / (500 · 1) = 0.004 and the origin 1000 - 4 / 0.004 =
    // 0. A skew of +1 would give the same three numbers.
    Pearson3Params(1000, 500, -1, shape, rate, origin); // the sign of cs is lost
    EXPECT_DOUBLE_EQ(shape, 4);
    EXPECT_DOUBLE_EQ(rate, 2.0 / 500);
    EXPECT_DOUBLE_EQ(origin, 0);
    double alpha = 0, c = 0;
    // Here alpha is a scale, about 389.8, and c is the location already divided by alpha. The
    // location is 1000 - 0.5772 · 389.8, about 775, so c is about 1.988. Anyone using c as a
    // location in the units of X would be wrong by the factor alpha.
    EV1Params(1000, 500, alpha, c);
    EXPECT_DOUBLE_EQ(alpha, std::sqrt(6.0) * 500 / M_PI);
    EXPECT_DOUBLE_EQ(alpha * c, 1000 - 0.5772156649015329 * alpha);
}

TEST(HydroLibKernels, AgreeWithReferenceImplementations) {
    // Relative errors are used where the values span many orders of magnitude (the gamma function
    // and erfc), absolute ones for the others. The grid for the gamma function, from -20.3 in
    // steps of 0.37, meets no whole number before 13, so it never lands on a pole.
    Worst gammaFunc, erf, erfc, normal, invNormal;
    for (double x = -20.3; x < 140; x += 0.37)
        gammaFunc.Take(std::fabs(GammaFunc(x) / std::tgamma(x) - 1), Row(x, 0));
    // The error is absolute because erf is 0 at the first point and a ratio would divide by it.
    for (double x = 0; x < 6; x += 0.01)
        erf.Take(std::fabs(Erf(x) - std::erf(x)), Row(x, 0));
    // At 26 erfc is still about 1e-296, a normal double with full precision, so the ratio is
    // meaningful. Going much further would compare numbers that have lost digits to underflow.
    for (double x = 0; x < 26; x += 0.05)
        erfc.Take(std::fabs(Erfc(x) / std::erfc(x) - 1), Row(x, 0));
    const boost::math::normal n(10, 2);
    // Mean 10 and standard deviation 2 make this five standard deviations to both sides.
    for (double x = 0; x < 20; x += 0.01) {
        // The second number of the row tells which function was worst, since the three share one
        // accumulator: 0 for the distribution function, 1 for the exceedance, 2 for the density.
        normal.Take(std::fabs(NormalCDF(x, 10, 2) - boost::math::cdf(n, x)), Row(x, 0));
        normal.Take(std::fabs(NormalExceedance(x, 10, 2) - boost::math::cdf(boost::math::complement(n, x))),
                    Row(x, 1));
        normal.Take(std::fabs(NormalPDF(x, 10, 2) - boost::math::pdf(n, x)), Row(x, 2));
    }
    // Counting in integers gives 0.001 to 0.999 and keeps out 0 and 1, which the inverse refuses.
    for (int i = 1; i < 1000; ++i)
        invNormal.Take(std::fabs(InvNormalCDF(i / 1000.0, 10, 2) - boost::math::quantile(n, i / 1000.0)),
                       Row(i / 1000.0, 0));
    // These are the accuracies the algorithms have (a Stirling series with one correction term, an
    // erf series and a 13-term fraction meeting at 1.5, Newton on that distribution function).
    EXPECT_LT(gammaFunc.Error, 2e-8) << gammaFunc.Row;
    EXPECT_LT(erf.Error, 2e-7) << erf.Row;
    EXPECT_LT(erfc.Error, 5e-6) << erfc.Row;
    EXPECT_LT(normal.Error, 1e-7) << normal.Row;
    EXPECT_LT(invNormal.Error, 5e-6) << invNormal.Row;
}

TEST(HydroLibKernels, GammaDistributionAgreesWithBoost) {
    Worst cdf, inv, pdf;
    // The shape grows by a factor of 1.3 and ends at about 141, so the sweep stays below the
    // normal approximation used above 150; that is checked separately at the end.
    for (double a = 0.2; a <= 150; a *= 1.3) {
        // Boost takes shape and scale while the kernels take shape and rate, hence 0.5 here
        // against 2 in the calls below.
        const boost::math::gamma_distribution<> g(a, 0.5); // rate 2
        // The mean is a / 2, so the upper limit lies far in the tail. For large x the argument
        // rate·x passes shape + 100, which brings both ways of computing the distribution function
        // into the sweep.
        for (double x = 0.01; x < 3 * a + 400; x *= 1.3) {
            cdf.Take(std::fabs(GammaCDF(x, a, 2) - boost::math::cdf(g, x)), Row(a, x));
            const double ref = boost::math::pdf(g, x);
            // Far in the tail exp(-y) underflows before the power is applied, so densities below about
            // 1e-150 may come out as zero.
            pdf.Take(std::fabs(GammaPDF(x, a, 2) - ref) / (ref + 1e-150), Row(a, x));
        }
        if (a < 50) { // beyond, the design's starting point 2 p shape / rate is too far out for Newton
            // The last probability reached is 0.991.
            for (double p = 0.001; p < 0.9995; p += 0.01) {
                const double ref = boost::math::quantile(g, p);
                inv.Take(std::fabs(InvGammaCDF(p, a, 2) / ref - 1), Row(a, p));
            }
        }
    }
    EXPECT_LT(cdf.Error, 2e-8) << cdf.Row;
    EXPECT_LT(pdf.Error, 1e-7) << pdf.Row;
    EXPECT_LT(inv.Error, 1e-6) << inv.Row;
    // Above shape 150 both sides use the normal approximation.
    EXPECT_DOUBLE_EQ(GammaCDF(210, 200, 1), NormalCDF(210, 200, std::sqrt(200.0)));
    // A gamma distribution with shape 200 and rate 1 has mean 200 and standard deviation
    // sqrt(200), the two values handed to the normal functions.
    EXPECT_DOUBLE_EQ(InvGammaCDF(0.3, 200, 1), InvNormalCDF(0.3, 200, std::sqrt(200.0)));
}

// In the first pair rate·x is 328.8 against shape + 100 = 164.2, so the series alone would stop
// too early. The other pairs lie further out still.
TEST(HydroLibKernels, GammaCdfFarAboveTheShapeIsNearOne) {
    // 101 rounds of the series reach only about rate*x = shape + 100; beyond that the complement
    // takes over, where the truncated series used to report a value near 0.
    for (auto [x, a] : {std::pair{164.4, 64.2}, {500.0, 3.0}, {1e4, 150.0}, {1e6, 0.5}}) {
        // The regularized lower incomplete gamma function at rate·x is the distribution function;
        // the 2 is the rate passed below.
        const double ref = boost::math::gamma_p(a, 2 * x);
        EXPECT_NEAR(GammaCDF(x, a, 2), ref, 1e-12) << "x=" << x << " shape=" << a;
        // A plain lower bound that does not depend on the reference value.
        EXPECT_GT(GammaCDF(x, a, 2), 0.999) << "x=" << x << " shape=" << a;
    }
    // There y^(a-1) / Gamma(a) alone overflows, but the density is exp(-y) times it: zero, not an error.
    EXPECT_EQ(GammaPDF(1e4, 150, 2), 0.0);
    // Boost's derivative is the density at rate 1. The factor 600^149 is beyond the range of a
    // double although the density itself is around 1e-107, so the kernel has to combine the
    // factors without forming that power alone.
    EXPECT_NEAR(GammaPDF(600, 150, 1) / boost::math::gamma_p_derivative(150.0, 600.0), 1, 1e-7);
    // A shape below 1 has an unbounded density at 0: that overflow is real.
    EXPECT_THROW(GammaPDF(1e-320, 0.01, 1), EMathError);
}

TEST(Distributions, SharedInstancesAreTheSixClasses) {
    // The cast gives null if the shared object is of another class, so these lines pin the
    // concrete class behind the interface pointer.
    EXPECT_NE(dynamic_cast<const TNormalDist*>(NormalDist().get()), nullptr);
    EXPECT_NE(dynamic_cast<const TCustomDist*>(NormalDist().get()), nullptr);
    EXPECT_NE(dynamic_cast<const TLogNormalDist*>(LogNormalDist().get()), nullptr);
    EXPECT_NE(dynamic_cast<const TGammaDist*>(GammaDist().get()), nullptr);
    EXPECT_NE(dynamic_cast<const TPearson3Dist*>(Pearson3Dist().get()), nullptr);
    EXPECT_NE(dynamic_cast<const TLogPearson3Dist*>(LogPearson3Dist().get()), nullptr);
    EXPECT_NE(dynamic_cast<const TEV1Dist*>(EV1Dist().get()), nullptr);
    // The Gumbel object stands outside TCustomDist, so code that casts to that class must expect
    // null here.
    EXPECT_EQ(dynamic_cast<const TCustomDist*>(EV1Dist().get()), nullptr);
    EXPECT_EQ(NormalDist().get(), NormalDist().get()); // one object for the whole run
}

TEST(Distributions, AgreeWithTheCurveConversions) {
    // Inv(1 - P) of each object is the design value of exceedance P of the matching curve type,
    // up to the accuracy of the second kernel set's own algorithms.
    struct Case {
        const char* What;
        const IDistributionPtr& Dist;
        TMatchLineType Type;
        // Tolerance is relative and applies to the inverse only. The Gumbel quantile has a closed
        // form and is held almost to rounding, while the others are allowed 2e-6 or 5e-6.
        double Ex, Cv, Cs_Cv, Tolerance;
    };
    // With Cs/Cv = 2 the Pearson III origin is 0; the 3.5 row gives 800 · (1 - 2 / 3.5), about
    // 343, and so tests the shift as well. For log-Pearson III the 3 and 0.1 are moments of ln X,
    // not of X.
    const Case cases[] = {
        {"normal", NormalDist(), mltNormal, 1000, 0.3, 0, 5e-6},
        {"lognormal", LogNormalDist(), mltLogNormal, 1000, 0.5, 0, 5e-6},
        {"pearson3", Pearson3Dist(), mltP3, 1000, 0.5, 2, 2e-6},
        {"pearson3 Cs/Cv 3.5", Pearson3Dist(), mltP3, 800, 0.35, 3.5, 2e-6},
        {"logpearson3", LogPearson3Dist(), mltLogP3, 3, 0.1, 2, 2e-6},
        // The two-parameter gamma is Pearson III with Cs = 2 Cv.
        {"gamma", GammaDist(), mltP3, 1000, 0.5, 2, 2e-6},
        {"ev1", EV1Dist(), mltGumbel, 1000, 0.5, 2, 1e-13},
    };
    for (const auto& c : cases) {
        Worst inv, cdf;
        for (double P : StdFrequencies) {
            const double expected = MatchLineP2Xp(c.Type, P, c.Ex, c.Cv, c.Cs_Cv);
            // P is an exceedance probability and the objects work with non-exceedance, hence 1 -
            // P.
            const double x = c.Dist->Inv(1 - P, c.Ex, c.Cv, c.Cs_Cv);
            inv.Take(std::fabs(x / expected - 1), Row(P, x));
            // Uses the x returned by Inv rather than the expected value, so this checks that the
            // object's two directions undo each other.
            cdf.Take(std::fabs(c.Dist->CDF(x, c.Ex, c.Cv, c.Cs_Cv) - (1 - P)), Row(P, x));
        }
        EXPECT_LT(inv.Error, c.Tolerance) << c.What << " " << inv.Row;
        EXPECT_LT(cdf.Error, 1e-6) << c.What << " " << cdf.Row;
    }
}

// A distribution can be called with Ex, Cv and Cs/Cv or with a block of its own parameters. The
// results are compared with exact equality, so both routes must arrive at the same doubles, not
// merely close ones.
TEST(Distributions, ParameterBlocksMatchTheMomentForm) {
    const double Ex = 1000, Cv = 0.5, Cs_Cv = 2;
    double mu, sigma, shape, rate, origin, alpha, c;
    LogNormalParams(Ex, Ex * Cv, mu, sigma);
    Pearson3Params(Ex, Ex * Cv, Cs_Cv * Cv, shape, rate, origin);
    EV1Params(Ex, Ex * Cv, alpha, c);
    const double normalBlock[] = {Ex, Ex * Cv};
    const double logNormalBlock[] = {mu, sigma};
    // Shape 1 / Cv² = 4 and rate shape / mean = 0.004.
    const double gammaBlock[] = {1 / (Cv * Cv), 1 / (Cv * Cv) / Ex};
    const double p3Block[] = {shape, rate, origin};
    const double ev1Block[] = {alpha, c};
    struct Case {
        const IDistributionPtr& Dist;
        TDistParams Params;
    };
    const Case cases[] = {{NormalDist(), normalBlock},
                          {LogNormalDist(), logNormalBlock},
                          {GammaDist(), gammaBlock},
                          {Pearson3Dist(), p3Block},
                          {EV1Dist(), ev1Block}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& d = *cases[i].Dist;
        for (double p : {0.01, 0.5, 0.99}) {
            const double x = d.Inv(p, Ex, Cv, Cs_Cv);
            EXPECT_EQ(d.Inv(cases[i].Params, p), x) << "case " << i << " p=" << p;
            EXPECT_EQ(d.CDF(cases[i].Params, x), d.CDF(x, Ex, Cv, Cs_Cv)) << "case " << i << " p=" << p;
        }
        // One number is too few for these distributions, and a short block must be refused instead
        // of being read past its end.
        EXPECT_THROW(d.CDF(cases[i].Params.first(1), 1.0), EInvalidArgument) << "case " << i;
    }
    // Overwriting the three variables is harmless to p3Block, which already holds its own values.
    // The new ones come from mean 3, standard deviation 0.3 and skew 0.2: shape 100, rate about
    // 33.3, origin about 0.
    Pearson3Params(3, 3 * 0.1, 2 * 0.1, shape, rate, origin); // moments of ln X
    const double logP3Block[] = {shape, rate, origin};
    const double x = LogPearson3Dist()->Inv(TDistParams(logP3Block), 0.9);
    EXPECT_EQ(x, LogPearson3Dist()->Inv(0.9, 3, 0.1, 2));
    EXPECT_EQ(LogPearson3Dist()->CDF(TDistParams(logP3Block), x), LogPearson3Dist()->CDF(x, 3, 0.1, 2));
}

TEST(HydroLibKernels, NoNaNOrInfinityEverLeaves) {
    // Every kernel, fed any mix of special values, returns a finite number or raises a math error
    // (and comes back at all: no endless loop).
    const double specials[] = {NAN,    INFINITY, -INFINITY, 0.0, 1e-300, -1e-300, 1e300,
                               -1e300, 0.5,      -2,        2,   30,     1e15};
    using F = std::function<double(double, double, double)>;
    // The lambdas bring the kernels to a common three-argument form: spare arguments are ignored,
    // and a fourth one is fixed at 1 for the log-Pearson III kernels and at 2 for the distribution
    // objects.
    const std::pair<const char*, F> kernels[] = {
        {"GammaFunc", [](double a, double, double) { return GammaFunc(a); }},
        {"Erf", [](double a, double, double) { return Erf(a); }},
        {"Erfc", [](double a, double, double) { return Erfc(a); }},
        {"NormalPDF", [](double a, double b, double c) { return NormalPDF(a, b, c); }},
        {"NormalCDF", [](double a, double b, double c) { return NormalCDF(a, b, c); }},
        {"NormalExceedance", [](double a, double b, double c) { return NormalExceedance(a, b, c); }},
        {"InvNormalCDF", [](double a, double b, double c) { return InvNormalCDF(a, b, c); }},
        {"LogNormalCDF", [](double a, double b, double c) { return LogNormalCDF(a, b, c); }},
        {"InvLogNormalCDF", [](double a, double b, double c) { return InvLogNormalCDF(a, b, c); }},
        {"GammaPDF", [](double a, double b, double c) { return GammaPDF(a, b, c); }},
        {"GammaCDF", [](double a, double b, double c) { return GammaCDF(a, b, c); }},
        {"InvGammaCDF", [](double a, double b, double c) { return InvGammaCDF(a, b, c); }},
        {"LogPearson3CDF", [](double a, double b, double c) { return LogPearson3CDF(a, b, c, 1); }},
        {"InvLogPearson3CDF", [](double a, double b, double c) { return InvLogPearson3CDF(a, b, c, 1); }},
        {"EV1Max", [](double a, double b, double c) { return EV1Max(a, b, c); }},
        {"InvEV1Max", [](double a, double b, double c) { return InvEV1Max(a, b, c); }},
        {"LogNormalParams",
         [](double a, double b, double) {
             double m, s;
             // Functions with several outputs are judged by their sum, because a NaN or an
             // infinity in one of them cannot leave the sum finite.
             LogNormalParams(a, b, m, s);
             return m + s;
         }},
        {"Pearson3Params",
         [](double a, double b, double c) {
             double x, y, z;
             Pearson3Params(a, b, c, x, y, z);
             return x + y + z;
         }},
        {"EV1Params",
         [](double a, double b, double) {
             double x, y;
             EV1Params(a, b, x, y);
             return x + y;
         }},
        {"TPearson3Dist.Inv", [](double a, double b, double c) { return Pearson3Dist()->Inv(a, b, c, 2); }},
        {"TGammaDist.CDF", [](double a, double b, double c) { return GammaDist()->CDF(a, b, c, 2); }},
    };
    int finite = 0;
    for (const auto& [name, f] : kernels) {
        // Thirteen values in three places make 2197 calls for a kernel, including the ones that
        // ignore some arguments.
        for (double a : specials) {
            for (double b : specials) {
                for (double c : specials) {
                    try {
                        const double v = f(a, b, c);
                        // Stops the whole test at the first bad value and prints the kernel with
                        // its arguments. An exception other than EMathError is not caught below
                        // and fails the test too.
                        ASSERT_TRUE(std::isfinite(v))
                            << name << "(" << a << ", " << b << ", " << c << ") = " << v;
                        ++finite;
                    } catch (const EMathError&) {
                    }
                }
            }
        }
    }
    // Without this the test would also pass if the kernels did nothing but throw.
    EXPECT_GT(finite, 0);
}

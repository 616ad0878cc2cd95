#pragma once
// A second, self-contained kernel set with its own algorithms and error
// texts, and the distribution objects built on it. Every probability here is a non-exceedance
// probability (a distribution-function value).
//
// Bad arguments raise EInvalidArgument with fixed texts; a computation that would give NaN or infinity
// raises EMathError.
#include <memory>
#include <span>

#include "base/MathError.h"

namespace tarn::HydroFrecuencyLib {

// ---- kernels
double GammaFunc(double x);
double Erf(double x);
double Erfc(double x);
double NormalPDF(double x, double mean, double sd);
double NormalCDF(double x, double mean, double sd);
double NormalExceedance(double x, double mean, double sd);
double InvNormalCDF(double p, double mean, double sd);
void LogNormalParams(double mean, double sd, double& mu, double& sigma);
double LogNormalCDF(double x, double mu, double sigma);
double InvLogNormalCDF(double p, double mu, double sigma);
double GammaPDF(double x, double shape, double rate);
double GammaCDF(double x, double shape, double rate);
double InvGammaCDF(double p, double shape, double rate);
void Pearson3Params(double mean, double sd, double cs, double& shape, double& rate, double& origin);
double Pearson3CDF(double x, double shape, double rate, double origin);
double InvPearson3CDF(double p, double shape, double rate, double origin);
double LogPearson3CDF(double x, double shape, double rate, double origin);
double InvLogPearson3CDF(double p, double shape, double rate, double origin);
void EV1Params(double mean, double sd, double& alpha, double& c);
double EV1Max(double x, double alpha, double c);
double InvEV1Max(double p, double alpha, double c);

// ---- distribution objects
// A block of parameters whose layout depends on the distribution class (see each class). A block
// shorter than the class needs raises EInvalidArgument.
using TDistParams = std::span<const double>;

class IDistribution {
  public:
    virtual ~IDistribution() = default;
    // Distribution function at x for a parameter block.
    virtual double CDF(TDistParams Params, double x) const = 0;
    // Quantile of the non-exceedance probability p for a parameter block.
    virtual double Inv(TDistParams Params, double p) const = 0;
    // Distribution function at Xp for a curve given by its moments.
    virtual double CDF(double Xp, double Ex, double Cv, double Cs_Cv) const = 0;
    // Quantile of the non-exceedance probability P for a curve given by its moments.
    virtual double Inv(double P, double Ex, double Cv, double Cs_Cv) const = 0;
};
using IDistributionPtr = std::shared_ptr<const IDistribution>;

// Abstract base of the normal distribution class; it adds nothing to the interface.
class TCustomDist : public IDistribution {};

// Params (mean, sd).
class TNormalDist final : public TCustomDist {
  public:
    double CDF(TDistParams Params, double x) const override;
    double Inv(TDistParams Params, double p) const override;
    double CDF(double Xp, double Ex, double Cv, double Cs_Cv) const override;
    double Inv(double P, double Ex, double Cv, double Cs_Cv) const override;
};

// Params (mu, sigma) of ln X; the moment form takes the mean and Cv of X.
class TLogNormalDist final : public IDistribution {
  public:
    double CDF(TDistParams Params, double x) const override;
    double Inv(TDistParams Params, double p) const override;
    double CDF(double Xp, double Ex, double Cv, double Cs_Cv) const override;
    double Inv(double P, double Ex, double Cv, double Cs_Cv) const override;
};

// Two-parameter gamma distribution. Params (shape, rate); the moment form uses shape = 1/Cv^2 and
// rate = shape/Ex and ignores Cs_Cv (the skew of a two-parameter gamma is fixed at 2 Cv).
class TGammaDist final : public IDistribution {
  public:
    double CDF(TDistParams Params, double x) const override;
    double Inv(TDistParams Params, double p) const override;
    double CDF(double Xp, double Ex, double Cv, double Cs_Cv) const override;
    double Inv(double P, double Ex, double Cv, double Cs_Cv) const override;
};

// Params (shape, rate, origin).
class TPearson3Dist final : public IDistribution {
  public:
    double CDF(TDistParams Params, double x) const override;
    double Inv(TDistParams Params, double p) const override;
    double CDF(double Xp, double Ex, double Cv, double Cs_Cv) const override;
    double Inv(double P, double Ex, double Cv, double Cs_Cv) const override;
};

// Params (shape, rate, origin) of ln X.
class TLogPearson3Dist final : public IDistribution {
  public:
    double CDF(TDistParams Params, double x) const override;
    double Inv(TDistParams Params, double p) const override;
    double CDF(double Xp, double Ex, double Cv, double Cs_Cv) const override;
    double Inv(double P, double Ex, double Cv, double Cs_Cv) const override;
};

// Gumbel (largest value). Params (alpha, c) with location u = alpha * c; Cs_Cv is ignored.
class TEV1Dist final : public IDistribution {
  public:
    double CDF(TDistParams Params, double x) const override;
    double Inv(TDistParams Params, double p) const override;
    double CDF(double Xp, double Ex, double Cv, double Cs_Cv) const override;
    double Inv(double P, double Ex, double Cv, double Cs_Cv) const override;
};

// The six shared instances, created together (in this order) on first use and kept for the run.
const IDistributionPtr& NormalDist();
const IDistributionPtr& LogNormalDist();
const IDistributionPtr& GammaDist();
const IDistributionPtr& Pearson3Dist();
const IDistributionPtr& LogPearson3Dist();
const IDistributionPtr& EV1Dist();

} // namespace tarn::HydroFrecuencyLib

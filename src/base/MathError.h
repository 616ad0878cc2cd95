#pragma once
// Errors of the numerical kernels. A computation that would produce NaN or infinity raises EMathError
// instead; the second kernel set reports bad arguments with EInvalidArgument and its own fixed texts.
//
// The kernels do not trap floating-point exceptions. They go through the checked operations below at
// every point where a NaN or an infinity could be born (logarithm, square root, division, exponential,
// power) and check what they hand back, so a caller sees an EMathError and never a silent NaN or inf.
#include <cmath>
#include <stdexcept>
#include <string>

namespace tarn {

class EMathError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class EInvalidArgument : public EMathError {
  public:
    using EMathError::EMathError;
};

namespace fp {

inline constexpr const char* kInvalidOp = "Invalid floating point operation";
inline constexpr const char* kZeroDivide = "Floating point division by zero";
inline constexpr const char* kOverflow = "Floating point overflow";

[[noreturn]] inline void RaiseInvalidOp() {
    throw EMathError(kInvalidOp);
}
[[noreturn]] inline void RaiseZeroDivide() {
    throw EMathError(kZeroDivide);
}
[[noreturn]] inline void RaiseOverflow() {
    throw EMathError(kOverflow);
}

// A value leaving a kernel: NaN is an invalid operation, infinity an overflow.
inline double Checked(double v) {
    if (std::isnan(v))
        RaiseInvalidOp();
    if (std::isinf(v))
        RaiseOverflow();
    return v;
}

// An argument entering a kernel: NaN would otherwise slip through comparisons unnoticed.
inline double Arg(double v) {
    if (std::isnan(v))
        RaiseInvalidOp();
    return v;
}

inline double Ln(double x) {
    if (std::isnan(x) || x < 0)
        RaiseInvalidOp();
    if (x == 0)
        RaiseZeroDivide();
    return std::log(x);
}

inline double Sqrt(double x) {
    if (std::isnan(x) || x < 0)
        RaiseInvalidOp();
    return std::sqrt(x);
}

inline double Exp(double x) {
    if (std::isnan(x))
        RaiseInvalidOp();
    const double r = std::exp(x);
    if (std::isinf(r))
        RaiseOverflow();
    return r;
}

inline double Div(double a, double b) {
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            RaiseInvalidOp();
        RaiseZeroDivide();
    }
    return Checked(a / b);
}

// base^exponent with the usual conventions: anything^0 = 1, 0^positive = 0, 0^negative divides by
// zero, a negative base needs an integral exponent.
inline double Pow(double base, double exponent) {
    if (std::isnan(base) || std::isnan(exponent))
        RaiseInvalidOp();
    if (exponent == 0)
        return 1.0;
    if (base == 0) {
        if (exponent > 0)
            return 0.0;
        RaiseZeroDivide();
    }
    if (base < 0 && std::trunc(exponent) != exponent)
        RaiseInvalidOp();
    return Checked(std::pow(base, exponent));
}

} // namespace fp
} // namespace tarn

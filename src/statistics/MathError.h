#pragma once
// Errors of the numerical kernels. A computation that would produce NaN or infinity raises EMathError
// instead; the second kernel set reports bad arguments with EInvalidArgument and its own fixed texts.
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

} // namespace tarn

#pragma once
// Refusals of what the user gave, raised before anything is computed: bad input (a value, a row, a
// file) and bad settings (a range, a solver's population). They are a family of their own, apart from
// the math errors of computations that fail on valid input (MathError.h), so that every front end can
// tell the two apart: a refusal is the user's to mend (tarn-cli exits with 2), a math error is a
// result that does not exist (status 1).
#include <stdexcept>

namespace tarn {

class ERefusal : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// Input that cannot be read or makes no sense: a cell, a line, survey rows, a file.
class EInputError : public ERefusal {
  public:
    using ERefusal::ERefusal;
};

// Settings that cannot be run: search ranges, a solver's population or elite count, an option.
class ESettingError : public ERefusal {
  public:
    using ERefusal::ERefusal;
};

} // namespace tarn

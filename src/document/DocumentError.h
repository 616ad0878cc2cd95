#pragma once
#include <stdexcept>

namespace tarn {

// A file that cannot be read or written, a damaged zlib stream, or a payload that is not JSON.
class EDocumentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace tarn

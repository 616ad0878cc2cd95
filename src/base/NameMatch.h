#pragma once
// Names typed by users (command-line values, document keys) compared with a program's own lower-case
// names, letter case ignored.
#include <cctype>
#include <string_view>

namespace tarn {

// Whether `asked` is `lowerName` in any letter case.
inline bool MatchesIgnoringCase(std::string_view lowerName, std::string_view asked) {
    if (lowerName.size() != asked.size())
        return false;
    for (std::size_t i = 0; i < asked.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(asked[i])) != lowerName[i])
            return false;
    return true;
}

} // namespace tarn

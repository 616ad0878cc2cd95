#pragma once
// The JSON text of documents and of the settings file. Written compactly and in 7-bit characters:
// no blanks or line breaks, keys quoted, \b \t \n \f \r \" \\ \/ escaped, every other character
// below U+0020 or above U+007F written as \u with four lower-case hex digits (UTF-16 units). Reals
// carry up to 15 significant digits: integral values without a decimal point (1000), very small or
// large ones with an exponent (1E-5, 1.5E20). Read back taking every byte as one ISO-8859-1 character,
// so older files with raw 8-bit text still open.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarn {

// The compact 7-bit text of a value. Strings are taken as UTF-8 (a byte that starts no valid sequence
// stands for the ISO-8859-1 character of the same code). Raises EDocumentError for a real that is
// not finite.
std::string WriteJsonText(const nlohmann::ordered_json& AValue);

// One real as written in the text ("1000", "0.05", "1E-5").
std::string FormatJsonReal(double AValue);

// The most values (numbers, texts, arrays, objects, ...) a text may hold. A million observed points
// make about five million; the limit bounds the memory a hostile text can take, since a value of a
// few bytes of text takes dozens in memory.
constexpr std::size_t MaxJsonValues = std::size_t(16) << 20;
// The deepest nesting of arrays and objects read or written.
constexpr int MaxJsonDepth = 256;
// The memory the parsed values of a text may take, estimated as they are read: 8 bytes for each byte
// of text, and 64 MiB whatever the text. A document as the program writes it takes about 4 bytes per
// byte of text; a text of empty strings or containers ("",[],{}) would take 20, and at the value
// limit above well over a gigabyte, before it was refused.
constexpr std::size_t JsonMemoryPerTextByte = 8;
constexpr std::size_t MinJsonMemoryBudget = std::size_t(64) << 20;

// Parses a payload, each byte being one ISO-8859-1 character, in time linear in its length. Raises
// EDocumentError when it is not one well-formed JSON value, nests deeper than MaxJsonDepth, holds
// more than AMaxValues values or would take more memory than its budget above. A repeated key keeps its first
// place and takes the last value.
nlohmann::ordered_json ParseJsonText(std::string_view ABytes, std::size_t AMaxValues = MaxJsonValues);

} // namespace tarn

#pragma once
// Comma-separated text as spreadsheets save it, read one line at a time: tarn-cli's series files,
// its batch input and survey files, and the window's import all go through this reader, so a file
// reads the same everywhere.
//
// - Fields are separated by commas, or by tabs in a file whose first line with a separator has a tab
//   and no comma outside quotes. A field that starts with a double quote runs to the closing quote (a
//   doubled quote inside stands for one), so it may hold the separator. Blanks around fields are
//   dropped; blank lines are skipped.
// - The text is UTF-8 (a byte-order mark is skipped) or, when the first line that is not ASCII is not
//   valid UTF-8, GB18030, the encoding spreadsheets on Chinese systems save; everything comes out as
//   UTF-8. A later line that does not decode in the file's encoding is refused naming its line.
// - Reading is streaming: memory follows the rows kept, not the size of the file. A source larger than
//   MaxCsvBytes, or a line longer than MaxCsvLineBytes, is refused when it is reached (a regular file
//   larger than the limit before anything is read).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"

namespace tarn {

// 256 MiB: several thousand times a century of daily values, and the most a command will read.
inline constexpr std::uint64_t MaxCsvBytes = std::uint64_t(256) << 20;
// 1 MiB: no line of values comes near it; a file without line breaks (a binary file, /dev/zero) is
// refused at this length instead of being held whole.
inline constexpr std::size_t MaxCsvLineBytes = std::size_t(1) << 20;
// The values one observed series may hold: far beyond any record, and a bound on the memory of the
// rows kept (about a hundred bytes each).
inline constexpr std::size_t MaxSeriesCsvValues = 1000000;

// A source that cannot be read as CSV text: unreadable, too large, a line too long, bytes that do not
// decode. Line is 0 when the source as a whole is at fault, and kFileNamedInText when the reason
// names the file itself ("cannot read 'name': ...").
inline constexpr int kFileNamedInText = -1;

class ECsvError : public EInputError {
  public:
    ECsvError(const std::string& AName, int ALine, const std::string& AReason);
    int Line;
    std::string Reason;
};

// The name of a file as messages show it: escaped, so that a name cannot act on a terminal.
std::string CsvSourceName(std::string_view AName);

struct TCsvLine {
    int Line = 0; // 1-based line number in the source
    std::vector<std::string> Fields;
};

class TCsvReader {
  public:
    // AName names the source in messages (a file name, "standard input").
    TCsvReader(std::istream& AIn, std::string AName, std::uint64_t AMaxBytes = MaxCsvBytes);
    ~TCsvReader();
    TCsvReader(const TCsvReader&) = delete;
    TCsvReader& operator=(const TCsvReader&) = delete;

    // The next line that is not blank, split into fields; false at the end of the source. Throws
    // ECsvError.
    bool Next(TCsvLine& ALine);
    const std::string& Name() const { return FName; }

  private:
    bool ReadRawLine(std::string& ALine);
    void Decode(std::string& ALine);
    std::vector<std::string> Split(std::string_view ALine);

    std::istream& FIn;
    std::string FName;
    std::uint64_t FMaxBytes;
    std::uint64_t FBytes = 0;
    int FLine = 0;
    std::vector<char> FBuffer;
    std::size_t FPos = 0, FEnd = 0;
    bool FAtEnd = false;
    enum class TEncoding { Unknown, Utf8, Gb18030 } FEncoding = TEncoding::Unknown;
    char FSeparator = 0;        // 0 until a line shows one
    void* FConverter = nullptr; // iconv_t for GB18030
};

// Whether a field looks like a number, so that a first line holding one is data, never a header: it
// begins with a digit (ASCII or full-width), possibly after a sign and a point; or it is made only of
// the characters of numbers (digits, signs, points, exponents: "e5", "-", "."); or it reads inf,
// infinity or nan with or without a sign. "Inflow", "peak" and "Q(m3/s)" do not.
bool LooksNumeric(std::string_view AField);
// A first line is a header when none of its fields looks like a number.
bool IsHeaderLine(const std::vector<std::string>& AFields);

// The number a value field holds, or why it holds none (empty when it is a finite number): parsed
// in the C locale, an optional leading "+", magnitudes up to 1.8e308.
std::string CsvValueProblem(const std::string& AText, double& AValue);

// ---------------------------------------------------------------- observed series

// One value of a series file: "label,value" or a single column of values.
struct TSeriesCsvRow {
    int Line = 0;
    std::string Label; // empty in a single-column file
    double Value = 0;
    std::string Text; // the value as the file has it, for messages
};

// A message about the source: Line 0 for the file as a whole. Text does not repeat the name or line,
// except under kFileNamedInText, where it is the whole message.
struct TCsvMessage {
    int Line = 0;
    std::string Text;
};

struct TSeriesCsv {
    std::string Name;                // the source as messages name it (escaped)
    std::vector<std::string> Header; // the header's fields; empty when the file has none
    std::vector<TSeriesCsvRow> Rows; // the rows that were read, in file order
    std::vector<TCsvMessage> Errors; // every row that could not be read (up to 100), else the fault
                                     // that stopped the reading; empty when the whole file was read
    bool Complete() const { return Errors.empty(); }
};

// "name:line: text", or "name: text" for the whole file.
std::string FormatCsvMessage(const TSeriesCsv& ASeries, const TCsvMessage& AMessage);

// Reads an observed series. The first line is a header when none of its fields looks like a number;
// every data row has one field (the value) or two (label, value), all rows alike. Under a header of
// one column a row of two fields is refused with the hint that thousands separators or decimal commas
// split a value in two. Never throws for what the source holds: faults are in Errors.
TSeriesCsv ReadSeriesCsv(std::istream& AIn, const std::string& AName);
TSeriesCsv ReadSeriesCsvFile(const std::filesystem::path& AFile);

// Opens a file for TCsvReader: refuses (ECsvError) a file that cannot be opened, a folder, and a
// regular file larger than MaxCsvBytes before reading any of it.
void OpenCsvFile(std::ifstream& AStream, const std::filesystem::path& AFile);

} // namespace tarn

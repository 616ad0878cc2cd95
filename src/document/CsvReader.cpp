#include "document/CsvReader.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>

#include <iconv.h>

#include "base/QuoteText.h"
#include "base/Utf8.h"

namespace tarn {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Whether the separator occurs outside double quotes.
bool HasUnquoted(std::string_view line, char c) {
    bool inQuotes = false;
    for (char ch : line) {
        if (ch == '"')
            inQuotes = !inQuotes;
        else if (ch == c && !inQuotes)
            return true;
    }
    return false;
}

std::string Quoted(std::string_view text) {
    return "'" + QuoteForMessage(text) + "'";
}

} // namespace

ECsvError::ECsvError(const std::string& AName, int ALine, const std::string& AReason)
    : EInputError(ALine == kFileNamedInText
                      ? AReason
                      : AName + (ALine > 0 ? ":" + std::to_string(ALine) : std::string()) + ": " + AReason),
      Line(ALine), Reason(AReason) {}

std::string CsvSourceName(std::string_view AName) {
    return QuoteForMessage(AName, 200);
}

TCsvReader::TCsvReader(std::istream& AIn, std::string AName, std::uint64_t AMaxBytes)
    : FIn(AIn), FName(CsvSourceName(AName)), FMaxBytes(AMaxBytes), FBuffer(std::size_t(1) << 16) {}

TCsvReader::~TCsvReader() {
    if (FConverter)
        iconv_close(static_cast<iconv_t>(FConverter));
}

bool TCsvReader::ReadRawLine(std::string& ALine) {
    ALine.clear();
    bool any = false;
    for (;;) {
        if (FPos == FEnd) {
            if (FAtEnd)
                return any;
            FIn.read(FBuffer.data(), std::streamsize(FBuffer.size()));
            FEnd = std::size_t(FIn.gcount());
            FPos = 0;
            if (FIn.bad())
                throw ECsvError(FName, 0, "cannot read the file");
            if (FEnd < FBuffer.size())
                FAtEnd = true;
            FBytes += FEnd;
            if (FBytes > FMaxBytes)
                throw ECsvError(FName, 0,
                                "is larger than " + std::to_string(FMaxBytes >> 20) +
                                    " MiB, the most a CSV file may hold");
            if (FEnd == 0)
                return any;
        }
        any = true;
        const char* begin = FBuffer.data() + FPos;
        const char* stop = static_cast<const char*>(std::memchr(begin, '\n', FEnd - FPos));
        const std::size_t take = stop ? std::size_t(stop - begin) : FEnd - FPos;
        if (ALine.size() + take > MaxCsvLineBytes)
            throw ECsvError(FName, FLine + 1,
                            "the line is longer than " + std::to_string(MaxCsvLineBytes >> 20) +
                                " MiB; this is not a CSV file of values");
        ALine.append(begin, take);
        FPos += take;
        if (stop) {
            ++FPos;
            return true;
        }
    }
}

// Spreadsheets on Chinese systems save CSV in the legacy GB18030 (GBK) encoding; everything inside
// the program is UTF-8, so such a file is converted on reading and its labels survive. The encoding is
// the file's, decided by its first line that is not ASCII.
void TCsvReader::Decode(std::string& ALine) {
    if (FLine == 1 && ALine.starts_with("\xEF\xBB\xBF"))
        ALine.erase(0, 3); // UTF-8 byte order mark
    if (IsAscii(ALine))
        return;
    if (FEncoding == TEncoding::Unknown)
        FEncoding = IsValidUtf8(ALine) ? TEncoding::Utf8 : TEncoding::Gb18030;
    if (FEncoding == TEncoding::Utf8) {
        if (!IsValidUtf8(ALine))
            throw ECsvError(FName, FLine,
                            "not UTF-8 text, though the lines before it are (convert the file, e.g. "
                            "iconv -f GB18030 -t UTF-8)");
        return;
    }
    if (!FConverter) {
        iconv_t cd = iconv_open("UTF-8", "GB18030");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw ECsvError(FName, FLine, "not UTF-8 text, and GB18030 conversion is unavailable");
        FConverter = cd;
    }
    iconv_t cd = static_cast<iconv_t>(FConverter);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(ALine.size() * 2 + 16, '\0');
    char* in = ALine.data();
    std::size_t inLeft = ALine.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                const std::size_t used = static_cast<std::size_t>(dst - out.data());
                out.resize(out.size() * 2);
                dst = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            throw ECsvError(FName, FLine,
                            "neither UTF-8 nor GB18030 text (unreadable bytes at column " +
                                std::to_string(ALine.size() - inLeft + 1) + ")");
        }
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
    ALine = std::move(out);
}

std::vector<std::string> TCsvReader::Split(std::string_view line) {
    if (FSeparator == 0) {
        if (HasUnquoted(line, ','))
            FSeparator = ',';
        else if (HasUnquoted(line, '\t'))
            FSeparator = '\t';
    }
    const char sep = FSeparator ? FSeparator : ',';
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && line[i] != sep && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (; i < line.size(); ++i) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += line[i];
                }
            }
        }
        const auto next = line.find(sep, i);
        field += std::string(
            TrimBlanks(line.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i)));
        fields.push_back(std::move(field));
        if (next == std::string_view::npos)
            break;
        i = next + 1;
    }
    return fields;
}

bool TCsvReader::Next(TCsvLine& ALine) {
    std::string raw;
    while (ReadRawLine(raw)) {
        ++FLine;
        Decode(raw);
        if (TrimBlanks(raw).empty())
            continue;
        ALine.Line = FLine;
        ALine.Fields = Split(raw);
        return true;
    }
    return false;
}

bool LooksNumeric(std::string_view f) {
    if (f.empty())
        return false;
    std::string lower;
    for (char c : f)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view word = lower;
    if (word.front() == '+' || word.front() == '-')
        word.remove_prefix(1);
    if (word == "inf" || word == "infinity" || word == "nan")
        return true;
    // A digit after at most a sign and a point: "6OO" is a value with a typo, not a caption.
    std::size_t i = 0;
    if (i < f.size() && (f[i] == '+' || f[i] == '-'))
        ++i;
    if (i < f.size() && f[i] == '.')
        ++i;
    std::uint32_t cp = 0;
    if (i < f.size() && DecodeUtf8(f, i, cp) > 0 &&
        ((cp >= '0' && cp <= '9') || (cp >= 0xFF10 && cp <= 0xFF19)))
        return true;
    return f.find_first_not_of("0123456789+-.eE") == std::string_view::npos;
}

bool IsHeaderLine(const std::vector<std::string>& AFields) {
    for (const auto& field : AFields)
        if (LooksNumeric(field))
            return false;
    return true;
}

std::string CsvValueProblem(const std::string& text, double& v) {
    if (text.empty())
        return "the value is missing";
    std::string_view t = text;
    if (t.front() == '+')
        t.remove_prefix(1);
    v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc::result_out_of_range && end == t.data() + t.size())
        return Quoted(text) + " is out of the range of numbers (magnitudes up to 1.8e308 can be read)";
    if (ec == std::errc() && end == t.data() + t.size()) {
        if (!std::isfinite(v))
            return Quoted(text) + " is not a finite number";
        return {};
    }
    if (text.find(',') != std::string::npos)
        return Quoted(text) + " is not a number (remove the thousands separators)";
    if (!IsAscii(text))
        return Quoted(text) + " is not a number (type it with the digits 0-9, '.' and '-')";
    return Quoted(text) + " is not a number";
}

std::string FormatCsvMessage(const TSeriesCsv& s, const TCsvMessage& m) {
    if (m.Line == kFileNamedInText)
        return m.Text;
    return s.Name + (m.Line > 0 ? ":" + std::to_string(m.Line) : std::string()) + ": " + m.Text;
}

namespace {

constexpr std::size_t MaxCsvMessages = 100;

void ReadSeriesRows(TCsvReader& reader, TSeriesCsv& out) {
    TCsvLine line;
    bool first = true;
    std::size_t dataFields = 0; // fields of the first data row; every data row must have as many
    int dataFieldsLine = 0;
    auto refuse = [&](int lineNo, std::string text) {
        out.Errors.push_back({lineNo, std::move(text)});
        return out.Errors.size() < MaxCsvMessages;
    };
    while (reader.Next(line)) {
        const std::vector<std::string>& f = line.Fields;
        if (first) {
            first = false;
            if (IsHeaderLine(f)) {
                out.Header = f;
                continue;
            }
        }
        if (out.Header.size() == 1 && f.size() == 2) {
            // A column of values with a comma in a row: "1,200" or "12,5" would read as a label and
            // a value, 1 and 200, and every statistic would be wrong without a word.
            if (refuse(line.Line, "the header names one column but this row has 2 fields: thousands "
                                  "separators (1,200) or decimal commas (12,5) split a value in two; quote "
                                  "the values or remove the separators"))
                continue;
            return;
        }
        if (f.size() > 2) {
            if (refuse(line.Line, "expected 'label,value' or a single value, found " +
                                      std::to_string(f.size()) +
                                      " fields (quote values that contain commas, or remove thousands "
                                      "separators)"))
                continue;
            return;
        }
        if (dataFields == 0) {
            dataFields = f.size();
            dataFieldsLine = line.Line;
        } else if (f.size() != dataFields) {
            if (refuse(line.Line,
                       "this row has " + std::to_string(f.size()) + (f.size() == 1 ? " field" : " fields") +
                           " but the rows before it (from line " + std::to_string(dataFieldsLine) +
                           ") have " + std::to_string(dataFields) +
                           ": every row needs the same columns (quote values that contain commas, or "
                           "remove thousands separators)"))
                continue;
            return;
        }
        double value = 0;
        if (const std::string problem = CsvValueProblem(f.back(), value); !problem.empty()) {
            if (refuse(line.Line, problem))
                continue;
            return;
        }
        if (out.Rows.size() == MaxSeriesCsvValues) {
            refuse(line.Line, "more than " + std::to_string(MaxSeriesCsvValues) +
                                  " values, the most one series may hold");
            return;
        }
        out.Rows.push_back({line.Line, f.size() == 2 ? f[0] : std::string(), value, f.back()});
    }
    if (out.Rows.empty() && out.Errors.empty())
        out.Errors.push_back({0, "no values"});
}

} // namespace

TSeriesCsv ReadSeriesCsv(std::istream& AIn, const std::string& AName) {
    TSeriesCsv out;
    out.Name = CsvSourceName(AName);
    try {
        TCsvReader reader(AIn, AName);
        ReadSeriesRows(reader, out);
    } catch (const ECsvError& e) {
        out.Errors.push_back({e.Line, e.Reason});
    }
    return out;
}

void OpenCsvFile(std::ifstream& AStream, const std::filesystem::path& AFile) {
    const std::string name = CsvSourceName(AFile.string());
    std::error_code ec;
    const auto status = std::filesystem::status(AFile, ec);
    if (!ec && std::filesystem::is_directory(status))
        throw ECsvError(name, 0, "is a folder, not a CSV file");
    if (!ec && std::filesystem::is_regular_file(status)) {
        const auto size = std::filesystem::file_size(AFile, ec);
        if (!ec && size > MaxCsvBytes)
            throw ECsvError(name, 0,
                            "is larger than " + std::to_string(MaxCsvBytes >> 20) +
                                " MiB, the most a CSV file may hold");
    }
    AStream.open(AFile, std::ios::binary);
    if (!AStream)
        throw ECsvError(name, kFileNamedInText, "cannot read '" + name + "': " + std::strerror(errno));
}

TSeriesCsv ReadSeriesCsvFile(const std::filesystem::path& AFile) {
    std::ifstream in;
    try {
        OpenCsvFile(in, AFile);
    } catch (const ECsvError& e) {
        TSeriesCsv out;
        out.Name = CsvSourceName(AFile.string());
        out.Errors.push_back({e.Line, e.Reason});
        return out;
    }
    return ReadSeriesCsv(in, AFile.string());
}

} // namespace tarn

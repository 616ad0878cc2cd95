#pragma once
// The inputs of the commands that read many stations (batch, region): a whole CSV file with one of
// the headers a command expects, and a folder of station files. Both go through the one CSV reader
// (UTF-8 or GB18030, commas or tabs, at most MaxCsvBytes), so a file reads the same in every command.
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "cli/CliCommon.h"
#include "document/CsvReader.h"

namespace tarn::cli {

// ASCII letters in lower case (headers and file extensions are matched without regard to case).
std::string LowerAscii(std::string s);

// Reads a whole CSV with one of the expected headers (compared in lower case); calls row(fields, line)
// for every other non-blank line. `matched` is the header found (in lower case), set before the first
// row. A reader fault is reported as a CliError starting with `what`. Messages name the expected
// headers by `described` when given (else every header for a wrong one, the first for an empty file).
template <class Row>
void ReadCsv(const std::filesystem::path& file, std::initializer_list<const char*> headers, const char* what,
             Row row, std::string* matched = nullptr, const char* described = nullptr) {
    const std::string header = described ? described : *headers.begin();
    const std::string name = Escaped(file.string());
    try {
        std::ifstream in;
        OpenCsvFile(in, file);
        TCsvReader reader(in, file.string());
        TCsvLine line;
        bool first = true;
        while (reader.Next(line)) {
            if (first) {
                first = false;
                std::string h, found;
                for (const auto& field : line.Fields) {
                    h += (h.empty() ? "" : ",") + LowerAscii(field);
                    found += (found.empty() ? "" : ",") + field;
                }
                bool known = false;
                for (const char* expected : headers)
                    known = known || h == expected;
                if (!known) {
                    std::string expected = described ? described : "";
                    for (const char* e : headers)
                        if (!described)
                            expected += (expected.empty() ? "" : " or ") + std::string(e);
                    throw CliError(name + ":" + std::to_string(line.Line) + ": expected the header " +
                                   expected + ", found " + Quoted(found));
                }
                if (matched)
                    *matched = h;
                continue;
            }
            row(line.Fields, line.Line);
        }
        if (first)
            throw CliError(name + ": empty file; expected the header " + header);
    } catch (const ECsvError& e) {
        throw CliError(std::string(what) + ": " + e.what());
    }
}

// Calls each(station, file) for every regular file of the folder whose name ends in .csv (any letter
// case), the station being the file name without its extension, in the order the folder lists them.
// Throws CliError when the folder cannot be read or holds no such file.
void ForEachStationFile(
    const std::filesystem::path& folder,
    const std::function<void(const std::string& station, const std::filesystem::path& file)>& each);

// The fields of one line of comma-separated names (an option's list), split as the CSV reader splits
// a line: a name in double quotes may hold commas. `what` names the option in messages.
std::vector<std::string> SplitNameList(const std::string& list, const std::string& what);

} // namespace tarn::cli

#include "cli/StationInput.h"

#include <sstream>

namespace tarn::cli {

namespace fs = std::filesystem;

std::string LowerAscii(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void ForEachStationFile(const fs::path& folder,
                        const std::function<void(const std::string& station, const fs::path& file)>& each) {
    std::error_code ec;
    bool any = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || LowerAscii(it->path().extension().string()) != ".csv")
            continue;
        any = true;
        each(it->path().stem().string(), it->path());
    }
    if (ec)
        throw CliError("INPUT: cannot read the folder " + Quoted(folder.string()) + ": " + ec.message());
    if (!any)
        throw CliError("INPUT: no .csv files in " + Quoted(folder.string()));
}

std::vector<std::string> SplitNameList(const std::string& list, const std::string& what) {
    std::istringstream in(list);
    std::vector<std::string> names;
    try {
        TCsvReader reader(in, what);
        TCsvLine line;
        while (reader.Next(line))
            names.insert(names.end(), line.Fields.begin(), line.Fields.end());
    } catch (const ECsvError& e) {
        throw CliError(e.what());
    }
    if (names.empty())
        names.emplace_back(); // an empty list names one empty station, refused by the caller by name
    return names;
}

} // namespace tarn::cli

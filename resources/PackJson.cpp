// Build tool: turns a JSON text file (UTF-8) into the compressed form the programs read, i.e. one
// zlib stream of the compact 7-bit text. Used for the default settings file and for sample documents.
//   tarn-pack-json INPUT.json OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "document/JsonText.h"
#include "document/ZlibStream.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tarn-pack-json INPUT.json OUTPUT\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) {
            std::cerr << "tarn-pack-json: cannot read " << argv[1] << "\n";
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto value = nlohmann::ordered_json::parse(text);
        const std::string packed = tarn::ZCompress(tarn::WriteJsonText(value));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(packed.data(), std::streamsize(packed.size()));
        out.close();
        if (!out) {
            std::cerr << "tarn-pack-json: cannot write " << argv[2] << "\n";
            std::remove(argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "tarn-pack-json: " << argv[1] << ": " << e.what() << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}

#pragma once
// Calls tarn-cli's commands as a library, in the test's own process: a command line as the commands'
// option parsers take it.
#include <string>
#include <vector>

namespace tarn::testing_cli {

// argc and argv of a command line (the command's name first), kept alive with the object.
class Argv {
  public:
    explicit Argv(std::vector<std::string> words) : FWords(std::move(words)) {
        for (std::string& w : FWords)
            FPointers.push_back(w.data());
        FPointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(FWords.size()); }
    char** argv() { return FPointers.data(); }

  private:
    std::vector<std::string> FWords;
    std::vector<char*> FPointers;
};

} // namespace tarn::testing_cli

#pragma once
// Runs the built tarn-cli with arguments and captures its exit status, standard output and standard
// error, for the command-line tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarn::testing_cli {

struct CliResult {
    int Status = -1;
    std::string Out;
    std::string Err;

    std::vector<std::string> OutLines() const { return Lines(Out); }
    std::vector<std::string> ErrLines() const { return Lines(Err); }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A path in the test temporary folder that no other test process uses: CTest runs tests in parallel,
// each in its own process, and they must not read each other's captured output.
inline std::string ProcessTempPath(const std::string& name) {
    return ::testing::TempDir() + "tarn_" + std::to_string(::getpid()) + "_" + name;
}

// Every argument is passed single-quoted, so the shell never interprets it.
inline CliResult RunCli(const std::vector<std::string>& args) {
    const std::string out = ProcessTempPath("cli_out.txt");
    const std::string err = ProcessTempPath("cli_err.txt");
    std::string cmd = "'" TARN_BIN_DIR "/tarn-cli'";
    for (const auto& a : args) {
        std::string quoted;
        for (char c : a)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cmd += " '" + quoted + "'";
    }
    cmd += " >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    CliResult r;
    r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.Out = ReadFile(out);
    r.Err = ReadFile(err);
    return r;
}

// The command line written as one string, split at blanks (for arguments that hold none).
inline CliResult RunCliWords(const std::string& args) {
    std::vector<std::string> argv;
    std::istringstream words(args);
    for (std::string w; words >> w;)
        argv.push_back(w);
    return RunCli(argv);
}

} // namespace tarn::testing_cli

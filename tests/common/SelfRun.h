// Runs one test of this test program again in a child process, with the environment
// changed, and returns what the child wrote on its standard error. The diagnostic log
// reads its environment variable once per process, so each setting needs a child.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TempDir.h"

struct SelfRunResult {
    int status = -1;
    std::string err;

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// The diagnostic log's lines in what the child wrote, each as "area: message".
inline std::vector<std::string> LogLines(const SelfRunResult& run)
{
    static const std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ([a-z]+: .*))");
    std::vector<std::string> found;
    for (const std::string& l : run.Lines()) {
        std::smatch m;
        if (std::regex_match(l, m, line)) found.push_back(m[1]);
    }
    return found;
}

// Whether any of the lines matches the pattern as a whole.
inline bool AnyMatches(const std::vector<std::string>& lines, const std::string& pattern)
{
    const std::regex re(pattern);
    for (const std::string& l : lines)
        if (std::regex_match(l, re)) return true;
    return false;
}

// env: assignments for `env`, e.g. "-u NORVANTA_LOG CHILD=1" or "NORVANTA_LOG=1 CHILD=1".
inline SelfRunResult RunSelf(const std::string& test, const std::string& env)
{
    TempDir dir;
    const std::string errFile = dir.file("stderr.txt");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string cmd =
        "env " + env + " '" + self + "' --gtest_filter='" + test + "' >/dev/null 2>'" + errFile + "'";
    SelfRunResult result;
    result.status = std::system(cmd.c_str());
    std::ifstream in(errFile, std::ios::binary);
    result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

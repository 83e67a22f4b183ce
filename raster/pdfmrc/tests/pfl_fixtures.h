// Helpers of the Pagefolio tests: files under the test's host root and the outside checker.
#pragma once

#include <string>
#include <vector>

void write_file(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> read_file(const std::string& path);
// Runs pfl_check.py with the command and arguments in the test's host root; what it printed
// ("ok\n" when every check passed).
std::string run_pfl_check(const std::string& command, const std::vector<std::string>& arguments);

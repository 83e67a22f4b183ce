// Helpers of the Pagefolio tests.
#include "pfl_fixtures.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "tool_fixtures.h"
#include "test_python.h"

void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string run_pfl_check(const std::string& command, const std::vector<std::string>& arguments) {
    std::string line = "/usr/bin/python3 '" PFL_CHECK_SCRIPT "' " + command + " '" + fixture_path("") + "'";
    for (const std::string& a : arguments) line += " '" + a + "'";
    line += " 2>&1";
    std::string out;
    const m714e::test::Captured c = m714e::test::capture(line);
    out = c.out;
    return out;
}

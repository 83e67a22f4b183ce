// The names a module file exports, as `nm -D --defined-only` lists them, for tests that hold
// a deliverable to exactly its interface.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace m714e::test {

// The defined dynamic symbols of the shared object at `file`; a failed nm is a test failure.
inline std::set<std::string> definedExports(const std::string& file) {
    std::set<std::string> names;
    FILE* nm = popen(("nm -D --defined-only '" + file + "'").c_str(), "r");
    EXPECT_NE(nm, nullptr) << file;
    if (!nm) return names;
    char line[512];
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream in(line);
        std::string address, type, name;
        in >> address >> type >> name;
        if (!name.empty()) names.insert(name);
    }
    EXPECT_EQ(pclose(nm), 0) << file;
    return names;
}

}  // namespace m714e::test

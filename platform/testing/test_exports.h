// The names a module file exports, as `nm -D --defined-only` lists them, for tests that hold
// a deliverable to exactly its interface.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace m714e::test {

// What a compiler exports of its own accord, weak and no part of any interface: the type
// information of function types that clang's function sanitizer gives every instrumented
// function, the standard library's templates (std and its __gnu_cxx helpers, members const or
// not) that a build leaves out of line, and what is local to such a template (std::call_once's
// lambda invoker, in any build).
inline bool compilerMade(const std::string& type, const std::string& name) {
    if (type != "V" && type != "W") return false;
    for (const char* prefix : {"_ZTIF", "_ZTSF", "_ZSt", "_ZNSt", "_ZNKSt", "_ZZSt", "_ZZNSt", "_ZZNKSt",
                               "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx", "_ZZN9__gnu_cxx"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The defined dynamic symbols of the shared object at `file`, less what compilerMade names; a
// failed nm is a test failure.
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
        if (!name.empty() && !compilerMade(type, name)) names.insert(name);
    }
    EXPECT_EQ(pclose(nm), 0) << file;
    return names;
}

}  // namespace m714e::test

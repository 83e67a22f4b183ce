// Test helper: a record's UTF-16 field as narrow text (the fields the tests read hold ASCII).
#pragma once

#include <windows.h>

#include <string>

namespace netcomm::test {

inline std::string Narrow(const WCHAR* w) {
    std::string out;
    for (size_t i = 0; w[i]; ++i) out += char(w[i]);
    return out;
}

}  // namespace netcomm::test

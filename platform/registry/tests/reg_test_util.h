// Helpers shared by the registry tests: a scratch key per test and byte views of values.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace regtest {

using Bytes = std::vector<BYTE>;

// UTF-16LE bytes of s, with the terminator when asked.
inline Bytes wbytes(std::u16string_view s, bool terminator = true) {
    Bytes b(s.size() * 2);
    if (!s.empty()) std::memcpy(b.data(), s.data(), b.size());
    if (terminator) b.insert(b.end(), {0, 0});
    return b;
}

inline Bytes dwordBytes(DWORD v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A handle to a fresh HKCU\Software\M714eTest key, closed at the end of the test.
class ScratchKey : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD disp = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\M714eTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, &disp),
                  ERROR_SUCCESS);
        ASSERT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    }
    void TearDown() override {
        if (key) {
            EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        }
    }

    LONG set(HKEY k, const char16_t* name, DWORD type, const Bytes& data) {
        return RegSetValueExW(k, name, 0, type, data.empty() ? nullptr : data.data(), DWORD(data.size()));
    }
    // The value's data and type, or the failure.
    LONG query(HKEY k, const char16_t* name, Bytes* data, DWORD* type = nullptr) {
        DWORD cb = 0;
        LONG rc = RegQueryValueExW(k, name, nullptr, type, nullptr, &cb);
        if (rc != ERROR_SUCCESS) return rc;
        data->assign(cb, 0xCC);
        rc = RegQueryValueExW(k, name, nullptr, type, data->data(), &cb);
        data->resize(cb);
        return rc;
    }
    HKEY sub(const char16_t* path, REGSAM sam = KEY_ALL_ACCESS) {
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyExW(key, path, 0, nullptr, 0, sam, nullptr, &h, nullptr), ERROR_SUCCESS);
        return h;
    }
    bool exists(HKEY root, const char16_t* path) {
        HKEY h = nullptr;
        LONG rc = RegOpenKeyExW(root, path, 0, KEY_READ, &h);
        if (rc == ERROR_SUCCESS) RegCloseKey(h);
        return rc == ERROR_SUCCESS;
    }

    HKEY key = nullptr;
};

}  // namespace regtest

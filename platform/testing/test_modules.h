// A test that loads one module by name, as its callers load it, and binds its exports.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

namespace m714e::test {

class BoundModule : public ::testing::Test {
protected:
    void load(LPCWSTR name) {
        module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    template <class F>
    void bind(F& f, const char* name) {
        f = reinterpret_cast<F>(GetProcAddress(module, name));
        ASSERT_NE(f, nullptr) << name;
    }
    HMODULE module = nullptr;
};

}  // namespace m714e::test

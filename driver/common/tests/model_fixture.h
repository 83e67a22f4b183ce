// The compiled M714e description installed in the test's simulated driver directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ddd_access.h"

namespace model_fixture {

inline const WCHAR kDriverDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

inline std::filesystem::path hostDriverDir() {
    return std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/drivers/x64/3";
}

inline void install() {
    namespace fs = std::filesystem;
    fs::create_directories(hostDriverDir());
    for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
        fs::copy_file(fs::path(M714E_BIN_DIR) / name, hostDriverDir() / name, fs::copy_options::overwrite_existing);
}

class ModelDescription : public ::testing::Test {
protected:
    void SetUp() override {
        install();
        handle = Ddd_OpenPath((std::u16string(kDriverDir) + u"M714E.DDD").c_str());
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override {
        if (handle) {
            EXPECT_EQ(Ddd_Close(handle), 1);
        }
    }
    DddHandle* handle = nullptr;
};

inline std::u16string text(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

}  // namespace model_fixture

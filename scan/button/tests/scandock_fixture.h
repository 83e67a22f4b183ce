// scandock as its tests see it: the program as C:\Scan\scandock.exe (its string table module
// under that name) with a LOCALE folder beside it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "locale_strings.h"
#include "test_files.h"
#include "win/plat.h"

namespace m714e::test {

namespace fs = std::filesystem;
using scandock::LoadLocalString;
using scandock::LocaleStrings;

inline std::string iniOf(const std::map<int, std::string>& texts) {
    std::string ini = "[Resource]\r\n";
    for (const auto& [id, text] : texts) ini += std::to_string(id) + "=" + text + "\r\n";
    return ini;
}

inline fs::path hostOf(const std::string& windowsPath) {
    return plat::hostPath(std::u16string(windowsPath.begin(), windowsPath.end()));
}

// A class key's default text, as a program's setup registers what opens a kind of file.
inline void setDefault(const std::string& key, const std::string& text) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

// What opens each kind of scan file, as a viewer's setup registers it.
inline void registerViewers() {
    for (const char* ext : {".jpg", ".bmp", ".tif", ".pdf", ".pfl"}) {
        const std::string cls = std::string(ext + 1) + "file";
        setDefault(ext, cls);
        setDefault(cls + "\\shell\\open\\command", "C:\\Viewer\\viewer.exe \"%1\"");
    }
}

// Each case's program, with an empty LOCALE folder.
class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = plat::hostRoot() / "drive_c" / "Scan";
        fs::create_directories(folder / "LOCALE");
        fs::copy_file(SCANDOCK_TEXTS, folder / "scandock.exe");
        program = LoadLibraryA("C:\\Scan\\scandock.exe");
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override {
        LocaleStrings::DeleteExtractedFile();
        if (program) FreeLibrary(program);
        unsetenv("M714E_LOCALE");
    }
    void emptyLocaleFolder() {
        LocaleStrings::DeleteExtractedFile();
        fs::permissions(folder / "LOCALE", fs::perms::owner_all);
        fs::remove_all(folder / "LOCALE");
        fs::create_directories(folder / "LOCALE");
    }
    fs::path locale(const std::string& name) const { return folder / "LOCALE" / name; }
    std::string text(UINT id) const { return LoadLocalString(program, id); }

    fs::path folder;
    HMODULE program = nullptr;
};

}  // namespace m714e::test

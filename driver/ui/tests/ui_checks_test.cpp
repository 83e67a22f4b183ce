// The probes tell the truth: a directory by its attributes, with the current directory left
// alone; the machine registry's write access as the host's user has it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui_checks.h"
#include "win/plat.h"

namespace {

std::u16string windowsPath(const std::filesystem::path& p) { return plat::windowsPath(p); }

TEST(UiChecks, PathIsADirectoryByItsAttributes) {
    const auto root = plat::hostRoot() / "checks";
    std::filesystem::create_directories(root / "folder");
    std::ofstream(root / "file.txt") << "x";
    WCHAR before[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
    const struct {
        std::u16string path;
        int expected;
    } cases[] = {
        {windowsPath(root / "folder"), 1},
        {windowsPath(root / "folder") + u"\\", 1},
        {windowsPath(root / "file.txt"), 0},
        {windowsPath(root / "missing"), 0},
        {u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(Path_IsDirectory(c.path.c_str()), c.expected);
    }
    EXPECT_EQ(Path_IsDirectory(nullptr), 0);
    WCHAR after[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, after), 0u);
    EXPECT_TRUE(std::u16string(before) == std::u16string(after)) << "the current directory stays";
    std::filesystem::remove_all(root);
}

TEST(UiChecks, MachineRegistryProbeFollowsTheUsersRights) {
    const struct {
        const char* setting;  // null: not set (an elevated administrator)
        int expected;
    } cases[] = {{nullptr, 1}, {"1", 1}, {"filtered", 0}, {"0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        if (c.setting)
            setenv("M714E_ADMIN", c.setting, 1);
        else
            unsetenv("M714E_ADMIN");
        EXPECT_EQ(Reg_CanWriteLocalMachine(), c.expected);
        unsetenv("M714E_ADMIN");
        // The probe value never stays behind.
        DWORD type = 0;
        EXPECT_EQ(RegQueryValueExW(HKEY_LOCAL_MACHINE, u"WriteCheck", nullptr, &type, nullptr, nullptr),
                  ERROR_FILE_NOT_FOUND);
    }
}

}  // namespace

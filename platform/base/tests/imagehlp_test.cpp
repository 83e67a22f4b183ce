// Making a folder path: every missing folder up to the last backslash, nothing after it.
#include <gtest/gtest.h>
#include <imagehlp.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path root() { return fs::path(std::getenv("M714E_HOST_ROOT")); }

TEST(MakeSureDirectoryPathExists, MakesEachMissingFolderUpToTheLastBackslash) {
    fs::create_directories(root() / "drive_c" / "Users");
    std::ofstream(root() / "drive_c" / "blocker") << "x";
    struct Case {
        const char* path;
        BOOL result;
        const char* made;     // relative to the root; null: nothing to look at
        const char* notMade;  // null: nothing
    } cases[] = {
        {"C:\\Users\\Anna\\AppData\\Contact Ledger\\", TRUE, "drive_c/Users/Anna/AppData/Contact Ledger", nullptr},
        {"C:\\Users\\Anna\\Data\\Data.dat", TRUE, "drive_c/Users/Anna/Data", "drive_c/Users/Anna/Data/Data.dat"},
        {"C:\\Users\\\\Double\\", TRUE, "drive_c/Users/Double", nullptr},
        {"C:\\Users\\", TRUE, "drive_c/Users", nullptr},
        {"C:\\blocker\\below\\", FALSE, nullptr, "drive_c/blocker/below"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeSureDirectoryPathExists(c.path), c.result) << c.path;
        if (c.made) { EXPECT_TRUE(fs::is_directory(root() / c.made)) << c.path; }
        if (c.notMade) { EXPECT_FALSE(fs::exists(root() / c.notMade)) << c.path; }
    }
    // Folders it makes are the user's own.
    EXPECT_EQ(fs::status(root() / "drive_c/Users/Anna/Data").permissions() & fs::perms::others_all, fs::perms::none);
}

}  // namespace

// File names of paths, and directories made along a path under the host root.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ui_paths.h"
#include "win/plat.h"

namespace {

TEST(UiPaths, FileNameIsThePartAfterTheLastBackslash) {
    const struct {
        const char16_t* path;
        const char16_t* name;
    } cases[] = {
        {u"C:\\a\\b.txt", u"b.txt"}, {u"name.txt", u"name.txt"}, {u"C:\\dir\\", u""}, {u"\\\\server\\share", u"share"},
        {u"C:/a/b.txt", u"C:/a/b.txt"},  // only a backslash divides
    };
    for (const auto& c : cases) {
        const WCHAR* name = Path_FileName(c.path);
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(std::u16string(name) == c.name);
    }
    EXPECT_EQ(Path_FileName(nullptr), nullptr);
}

TEST(UiPaths, CreatesEveryDirectoryAlongThePath) {
    const auto root = plat::hostRoot() / "made";
    const std::u16string base = plat::windowsPath(root);
    for (const std::u16string tail : {u"\\one\\two\\three", u"\\one\\four\\"}) {
        EXPECT_EQ(Path_CreateDirectories((base + tail).c_str()), 1);
    }
    EXPECT_TRUE(std::filesystem::is_directory(root / "one" / "two" / "three"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "one" / "four"));
    EXPECT_EQ(Path_CreateDirectories((base + u"\\one\\two").c_str()), 1) << "existing directories are fine";
}

TEST(UiPaths, RefusedPathsMakeNothing) {
    const auto root = plat::hostRoot() / "refused";
    std::filesystem::create_directories(root);
    std::ofstream(root / "file") << "x";
    const std::u16string base = plat::windowsPath(root);
    EXPECT_EQ(Path_CreateDirectories((base + u"\\file\\below").c_str()), 0) << "a file stands in the way";
    std::u16string tooLong = base + u"\\long";
    while (tooLong.size() <= 267) tooLong += u"\\part";
    EXPECT_EQ(Path_CreateDirectories(tooLong.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(root / "long"));
    EXPECT_EQ(Path_CreateDirectories(nullptr), 0);
    EXPECT_EQ(Path_CreateDirectories(u""), 0);
}

}  // namespace

// Special folders: Windows paths that exist on the simulated machine under the host root.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "plat_shell.h"
#include "win/plat.h"

TEST(ShellFolders, KnownFoldersExistUnderTheHostRoot) {
    struct Case {
        int csidl;
        std::u16string path;
    };
    const std::u16string profile = u"C:\\Users\\" + plat::hostUserName();
    const Case cases[] = {
        {CSIDL_COMMON_DOCUMENTS, u"C:\\Users\\Public\\Documents"},
        {CSIDL_COMMON_DOCUMENTS | CSIDL_FLAG_CREATE, u"C:\\Users\\Public\\Documents"},
        {CSIDL_PERSONAL, profile + u"\\Documents"},
        {CSIDL_APPDATA, profile + u"\\AppData\\Roaming"},
        {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
        {CSIDL_PROGRAMS, profile + u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {CSIDL_COMMON_PROGRAMS, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
        {CSIDL_FAVORITES, profile + u"\\Favorites"},
        {CSIDL_INTERNET_CACHE, profile + u"\\AppData\\Local\\Microsoft\\Windows\\Temporary Internet Files"},
        {CSIDL_COOKIES, profile + u"\\AppData\\Roaming\\Microsoft\\Windows\\Cookies"},
        {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
        {CSIDL_PROGRAM_FILES_COMMON | CSIDL_FLAG_CREATE, u"C:\\Program Files\\Common Files"},
    };
    for (const Case& c : cases) {
        WCHAR path[MAX_PATH];
        ASSERT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(std::u16string(path), c.path);
        EXPECT_TRUE(std::filesystem::is_directory(plat::hostPath(path))) << plat::toUtf8(path);
        EXPECT_EQ(plat::hostPath(path).string().rfind(plat::hostRoot().string(), 0), 0u);
    }
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_DOCUMENTS, FALSE));
    EXPECT_EQ(std::u16string(path), u"C:\\Users\\Public\\Documents");
}

TEST(ShellFolders, TheAnsiFormNamesTheSameFolder) {
    for (int csidl : {CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS, CSIDL_APPDATA}) {
        WCHAR wide[MAX_PATH];
        char narrow[MAX_PATH];
        ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, wide, csidl, TRUE));
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, narrow, csidl, TRUE));
        EXPECT_EQ(narrow, plat::toUtf8(wide));
    }
    char narrow[MAX_PATH] = "untouched";
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, narrow, 0x00FE, TRUE));
    EXPECT_STREQ(narrow, "");
}

TEST(ShellFolders, UnknownFolderOrNoBuffer) {
    WCHAR path[MAX_PATH] = u"untouched";
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x00FE, nullptr, 0, path), E_INVALIDARG);
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x00FE, TRUE));
}

// An item list names the same folder as its path and goes back to the shell allocator.
TEST(ShellFolders, ItemListsNameTheFolderAndAreFreedByTheShellAllocator) {
    for (int csidl : {CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS}) {
        LPITEMIDLIST list = nullptr;
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, csidl, &list), S_OK);
        ASSERT_NE(list, nullptr);
        WCHAR fromList[MAX_PATH], fromPath[MAX_PATH];
        ASSERT_TRUE(SHGetPathFromIDListW(list, fromList));
        ASSERT_EQ(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, fromPath), S_OK);
        EXPECT_EQ(std::u16string(fromList), std::u16string(fromPath));
        IMalloc* malloc = nullptr;
        ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
        malloc->Free(list);
        malloc->Release();
    }
    LPITEMIDLIST list = reinterpret_cast<LPITEMIDLIST>(1);
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x00FE, &list), E_INVALIDARG);
    EXPECT_EQ(list, nullptr);
    ILFree(nullptr);
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list), S_OK);
    ILFree(list);
}

TEST(ShellFolders, AListThatIsNoFolderGivesNoPath) {
    WCHAR path[MAX_PATH] = u"untouched";
    EXPECT_FALSE(SHGetPathFromIDListW(nullptr, path));
    EXPECT_EQ(path[0], 0);
    // The empty list, an odd count, and an item whose text runs to its end without a terminator.
    const BYTE empty[2] = {0, 0};
    const BYTE odd[8] = {5, 0, 'a', 0, 0, 0, 0, 0};
    const BYTE open[8] = {6, 0, 'a', 0, 'b', 0, 0, 0};
    for (const BYTE* bad : {empty, odd, open}) {
        path[0] = 'x';
        EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(bad), path));
        EXPECT_EQ(path[0], 0);
    }
}

// Change notifications are kept in order with their items as paths, whatever form they came in.
TEST(ShellFolders, ChangeNotificationsAreRecordedWithTheirPaths) {
    plat::shell::clearChangeNotices();
    LPITEMIDLIST list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list), S_OK);
    WCHAR appData[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(list, appData));
    SHChangeNotify(SHCNE_NETSHARE, SHCNF_PATHW, u"D:\\Scans\\Office", nullptr);
    SHChangeNotify(SHCNE_NETUNSHARE, SHCNF_PATHA | SHCNF_FLUSH, "D:\\Scans", nullptr);
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST, list, nullptr);
    ILFree(list);
    const auto notices = plat::shell::changeNotices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].event, SHCNE_NETSHARE);
    EXPECT_EQ(notices[0].item1, u"D:\\Scans\\Office");
    EXPECT_EQ(notices[1].event, SHCNE_NETUNSHARE);
    EXPECT_EQ(notices[1].flags, UINT(SHCNF_PATHA | SHCNF_FLUSH));
    EXPECT_EQ(notices[1].item1, u"D:\\Scans");
    EXPECT_EQ(notices[2].item1, std::u16string(appData));
    EXPECT_TRUE(notices[2].item2.empty());
    plat::shell::clearChangeNotices();
    EXPECT_TRUE(plat::shell::changeNotices().empty());
}

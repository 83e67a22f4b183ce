// CCabFileMpt: cabinets made by gcab unpacked into folders that are not there yet, the overwrite
// policies over files that are, the one-file form, and entries whose names would lead out of the
// folder; what is written is what cabextract unpacks of the same cabinet.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "CabFileMpt.h"
#include "setupcore_test_helpers.h"
#include "test_cabinet.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

using namespace setupcore_test;
namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"model.ini", "data/tray.dat", "data/deep/readme.txt"};

// gcab's cabinet of three files dated 1 May 2020 at noon and cabextract's unpacking of it, made
// once for the program and kept in memory: each case has its own drive.
struct Reference {
    std::string cabinet;
    std::map<std::string, std::string> unpacked;
};

const Reference& reference() {
    static const Reference made = [] {
        Reference r;
        r.cabinet = m714e::test::gcabCabinet({{kFiles[0], "[Model]\r\nName=M714e\r\n"},
                                              {kFiles[1], std::string(30000, '\x07') + "tray"},
                                              {kFiles[2], "read me"}},
                                             "2020-05-01 12:00:00", &r.unpacked);
        return r;
    }();
    return made;
}

// The case's own copy of the cabinet and a destination below a folder that is not there; both
// go with the case.
class CabinetOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(reference().cabinet.empty());
        m714e::test::put(plat::hostPath(WTEXT("C:\\case\\made.cab")), reference().cabinet);
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(plat::hostPath(WTEXT("C:\\case")), ec))
            fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::remove_all(plat::hostPath(WTEXT("C:\\case")), ec);
    }
    static fs::path at(const char* name) { return plat::hostPath(WTEXT("C:\\case\\out\\new")) / name; }
    static WString windowsAt(const WCHAR* name) { return WString(WTEXT("C:\\case\\out\\new\\")) + name; }
    static void setDate(const WCHAR* name, WORD year, WORD month, WORD day) {
        const WString path = windowsAt(name);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        SYSTEMTIME st{};
        st.wYear = year;
        st.wMonth = month;
        st.wDay = day;
        st.wHour = 8;
        FILETIME local{}, utc{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &local));
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
        EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
        CloseHandle(file);
    }

    CXString cabinet{WTEXT("C:\\case\\made.cab")};
    CXString folder{WTEXT("C:\\case\\out\\new")};
    CCabFileMpt cab;
};

TEST_F(CabinetOnDisk, UnpacksIntoAFolderChainThatWasNotThereAsCabextractDoes) {
    int result = -1;
    ASSERT_TRUE(cab.ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_NEVER));
    EXPECT_EQ(result, 0);
    for (const char* f : kFiles)
        EXPECT_EQ(m714e::test::slurp(at(f)), reference().unpacked.at(f)) << f;
    // The files are the owner's alone.
    for (const char* f : kFiles)
        EXPECT_EQ(fs::status(at(f)).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none) << f;
}

TEST_F(CabinetOnDisk, ThePoliciesOverFilesThatAreThere) {
    int result = -1;
    ASSERT_TRUE(cab.ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_NEVER));
    for (const char* f : kFiles) m714e::test::put(at(f), "mine");
    // Policy 0: nothing is replaced, and that is no failure.
    EXPECT_TRUE(cab.ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_NEVER));
    EXPECT_EQ(result, 0);
    for (const char* f : kFiles) EXPECT_EQ(m714e::test::slurp(at(f)), "mine") << f;
    // Policy 1: a file of the cabinet's day is kept, an older one replaced.
    for (const WCHAR* f : {WTEXT("model.ini"), WTEXT("data\\tray.dat"), WTEXT("data\\deep\\readme.txt")})
        setDate(f, 2020, 5, 1);
    setDate(WTEXT("model.ini"), 2020, 4, 30);
    EXPECT_TRUE(cab.ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_IF_OLDER));
    EXPECT_EQ(result, CCabFileMpt::kKeptNotOlder);
    EXPECT_EQ(m714e::test::slurp(at("model.ini")), reference().unpacked.at("model.ini"));
    EXPECT_EQ(m714e::test::slurp(at("data/tray.dat")), "mine");
    // A read-only file is kept under policy 1, and that fails the call.
    const WString tray = windowsAt(WTEXT("data\\tray.dat"));
    setDate(WTEXT("data\\tray.dat"), 2001, 1, 1);
    ASSERT_TRUE(SetFileAttributesW(tray.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(cab.ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_IF_OLDER));
    EXPECT_EQ(result, CCabFileMpt::kKeptReadOnly);
    EXPECT_EQ(m714e::test::slurp(at("data/tray.dat")), "mine");
    // Policy 2 replaces what it may; the read-only file it may not is the call's failure.
    EXPECT_FALSE(cab.ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_ALWAYS));
    EXPECT_EQ(result, int(ERROR_ACCESS_DENIED));
    EXPECT_EQ(m714e::test::slurp(at("data/deep/readme.txt")), "read me");
    EXPECT_EQ(m714e::test::slurp(at("data/tray.dat")), "mine");
}

TEST_F(CabinetOnDisk, TheOneFileFormWritesItsFileEachTime) {
    struct Case {
        const WCHAR* name;
        BOOL ok;
        int result;
        const char* written;  // null: nothing written
    } cases[] = {
        {WTEXT("TRAY.DAT"), TRUE, 0, "data/tray.dat"},
        {WTEXT("tray.dat"), TRUE, 0, "data/tray.dat"},  // a second time: the match is the call's own
        {WTEXT("deep\\read"), TRUE, 0, "data/deep/readme.txt"},
        {WTEXT("absent.bin"), FALSE, CCabFileMpt::kFileNotExtracted, nullptr},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all(plat::hostPath(WTEXT("C:\\case\\out")), ec);
        CXString name(c.name);
        int result = -1;
        EXPECT_EQ(cab.ExtractCabFile(cabinet, folder, name, result, CAB_OVERWRITE_ALWAYS), c.ok) << narrow(name);
        EXPECT_EQ(result, c.result) << narrow(name);
        std::set<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(plat::hostPath(WTEXT("C:\\case\\out")), ec))
            if (e.is_regular_file()) files.insert(fs::relative(e.path(), at("")).generic_string());
        EXPECT_EQ(files, c.written ? std::set<std::string>{c.written} : std::set<std::string>{}) << narrow(name);
    }
}

TEST_F(CabinetOnDisk, NamesThatLeadOutOfTheFolderAreNotWritten) {
    const std::string image = m714e::test::makeCabinet(
        {{"..\\x", "escaped"}, {"C:\\evil.txt", "drive"}, {"\\root.txt", "root"}, {"sub\\..\\..\\y", "climb"},
         {"kept.txt", "inside"}, {"..text", "a name, no climb"}});
    ASSERT_FALSE(image.empty());
    m714e::test::put(plat::hostPath(WTEXT("C:\\case\\odd.cab")), image);
    CXString odd(WTEXT("C:\\case\\odd.cab"));
    int result = -1;
    EXPECT_FALSE(cab.ExtractCabFile(odd, folder, result, CAB_OVERWRITE_ALWAYS));
    EXPECT_EQ(result, int(ERROR_BAD_PATHNAME));
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(plat::hostPath(WTEXT("C:\\case"))))
        if (e.is_regular_file()) files.insert(e.path().lexically_relative(plat::hostPath(WTEXT("C:\\case"))).generic_string());
    EXPECT_EQ(files, (std::set<std::string>{"made.cab", "odd.cab", "out/new/kept.txt", "out/new/..text"}));
    EXPECT_FALSE(fs::exists(plat::hostPath(WTEXT("C:\\case\\out\\x"))));
    EXPECT_FALSE(fs::exists(plat::hostPath(WTEXT("C:\\evil.txt"))));
    EXPECT_FALSE(fs::exists(plat::hostPath(WTEXT("C:\\root.txt"))));
}

// Links inside the destination, to a folder and to a file outside it: what the cabinet names
// through them is refused like a ".." name, and nothing lands in the outside folder.
TEST_F(CabinetOnDisk, NothingIsWrittenThroughALinkInsideTheFolder) {
    const fs::path outside = plat::hostPath(WTEXT("C:\\case\\outside"));
    fs::create_directories(outside);
    m714e::test::put(outside / "target.txt", "outside, untouched");
    fs::create_directories(at(""));
    fs::create_directory_symlink(outside, at("link"));
    fs::create_symlink(outside / "target.txt", at("file.txt"));
    const std::string image = m714e::test::makeCabinet({{"link\\evil8.txt", "through the folder link"},
                                                        {"link\\deeper\\evil9.txt", "a folder made through it"},
                                                        {"file.txt", "through the file link"},
                                                        {"kept.txt", "inside"}});
    ASSERT_FALSE(image.empty());
    m714e::test::put(plat::hostPath(WTEXT("C:\\case\\links.cab")), image);
    for (_CAB_OverwriteFlags policy : {CAB_OVERWRITE_NEVER, CAB_OVERWRITE_IF_OLDER, CAB_OVERWRITE_ALWAYS}) {
        CXString links(WTEXT("C:\\case\\links.cab"));
        int result = -1;
        EXPECT_FALSE(cab.ExtractCabFile(links, folder, result, policy)) << policy;
        EXPECT_EQ(result, int(ERROR_BAD_PATHNAME)) << policy;
        std::set<std::string> there;
        for (const auto& e : fs::recursive_directory_iterator(outside))
            there.insert(e.path().lexically_relative(outside).generic_string());
        EXPECT_EQ(there, std::set<std::string>{"target.txt"}) << policy;
        EXPECT_EQ(m714e::test::slurp(outside / "target.txt"), "outside, untouched") << policy;
        EXPECT_EQ(m714e::test::slurp(at("kept.txt")), "inside") << policy;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(at("file.txt")))) << policy;
    }
}

TEST(CabFileFolders, EveryMissingFolderOfAPathIsMade) {
    CXString deep(WTEXT("C:\\folders\\a\\b\\c\\file.txt"));
    EXPECT_TRUE(CCabFileMpt::CreateDirectoryW(deep));
    EXPECT_TRUE(fs::is_directory(plat::hostPath(WTEXT("C:\\folders\\a\\b\\c"))));
    EXPECT_FALSE(fs::exists(plat::hostPath(WTEXT("C:\\folders\\a\\b\\c\\file.txt"))));
    EXPECT_TRUE(CCabFileMpt::CreateDirectoryW(deep)) << "a folder that is there";
    CXString bare(WTEXT("file.txt"));
    EXPECT_FALSE(CCabFileMpt::CreateDirectoryW(bare));
    std::error_code ec;
    fs::remove_all(plat::hostPath(WTEXT("C:\\folders")), ec);
}

}  // namespace

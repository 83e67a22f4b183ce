// The sweep of stale temporaries: what it takes (the files nobody holds, of a killed process
// too) and what it leaves (a file this process or a live one holds open, the user's files of a
// similar name, another prefix's).
#include <windows.h>

#include <gtest/gtest.h>

#include <share.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "held_temporaries.h"
#include "test_child.h"
#include "win/plat.h"

namespace m714e::test {
namespace {

namespace fs = std::filesystem;
using scancommon::MakeHeldTemporary;
using scancommon::SweepStaleTemporaries;

fs::path folderHost() { return plat::hostRoot() / "drive_c" / "Sweep"; }
constexpr char kFolder[] = "C:\\Sweep";

// The file name of a Windows path.
std::string hostName(const char* windowsPath) {
    const std::string p(windowsPath);
    return p.substr(p.rfind('\\') + 1);
}
bool present(const std::string& name) { return fs::exists(folderHost() / name); }

// Real time, for another process to get as far as its marker.
bool waitFor(const fs::path& p) {
    for (int i = 0; i < 20000; ++i) {
        if (fs::exists(p)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class Sweep : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(folderHost()); }
    // A temporary as a process leaves it when it ends without removing it: named, closed.
    static std::string stale(const char* prefix) {
        char path[MAX_PATH] = {};
        EXPECT_NE(GetTempFileNameA(kFolder, prefix, 0, path), 0u);
        return hostName(path);
    }
};

// Only the names GetTempFileNameA gives for the prefix, and only those nobody holds.
TEST_F(Sweep, TakesTheUnheldTemporariesOfItsPrefixOnly) {
    const std::string gone[] = {stale("BTN"), stale("BTN")};
    const std::string kept[] = {stale("AIO"), "BTNnotes.TMP", "BTN12345.TMP", "BTN00G1.TMP", "XBTN0001.TMP", "BTN0001.TMP.txt"};
    for (const std::string& k : kept)
        if (!present(k)) std::ofstream(folderHost() / k) << "the user's";
    fs::create_directory(folderHost() / "BTN0ABC.TMP");
    char held[MAX_PATH] = {};
    HANDLE h = MakeHeldTemporary(kFolder, "BTN", held);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // As scandock writes a page: the stream denies others reading and writing.
    char writing[MAX_PATH] = {};
    ASSERT_NE(GetTempFileNameA(kFolder, "BTN", 0, writing), 0u);
    FILE* stream = _fsopen(writing, "wb", _SH_DENYRW);
    ASSERT_NE(stream, nullptr);

    EXPECT_EQ(SweepStaleTemporaries(kFolder, "BTN"), 2);
    for (const std::string& g : gone) EXPECT_FALSE(present(g)) << g;
    for (const std::string& k : kept) EXPECT_TRUE(present(k)) << k;
    EXPECT_TRUE(fs::is_directory(folderHost() / "BTN0ABC.TMP"));
    EXPECT_TRUE(present(hostName(held))) << "held by this process";
    EXPECT_TRUE(present(hostName(writing))) << "being written";

    // The held file goes on as a file of its own: written, renamed, deleted beside the handle.
    HANDLE w = CreateFileA(held, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(w, INVALID_HANDLE_VALUE);
    CloseHandle(w);
    EXPECT_TRUE(MoveFileA(held, "C:\\Sweep\\page.jpg"));
    EXPECT_TRUE(DeleteFileA("C:\\Sweep\\page.jpg"));
    CloseHandle(h);
    fclose(stream);
    EXPECT_EQ(SweepStaleTemporaries(kFolder, "BTN"), 1) << "closed, the page's file is stale";
    EXPECT_EQ(SweepStaleTemporaries("C:\\Sweep\\", "AIO"), 1) << "with a separator";
    EXPECT_EQ(SweepStaleTemporaries("C:\\Nowhere", "AIO"), 0);
}

// The other process: holds a temporary as scandock's page and one as the TWAIN source's language
// file (deleted on close), names them, then waits to be killed.
TEST(SweepChild, HoldsTwoTemporariesUntilKilled) {
    if (!isChild()) GTEST_SKIP() << "run by the sweep's process cases";
    char page[MAX_PATH] = {}, language[MAX_PATH] = {};
    ASSERT_NE(GetTempFileNameA(kFolder, "BTN", 0, page), 0u);
    FILE* stream = _fsopen(page, "wb", _SH_DENYRW);
    ASSERT_NE(stream, nullptr);
    HANDLE held = MakeHeldTemporary(kFolder, "AIO", language);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HANDLE file = CreateFileA(language, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(held);
    std::ofstream(plat::hostRoot() / "names.part") << hostName(page) << "\n" << hostName(language) << "\n";
    fs::rename(plat::hostRoot() / "names.part", plat::hostRoot() / "names");
    for (;;) pause();
}

// A live process's files stay through every sweep; once it is killed the next sweep takes them.
TEST_F(Sweep, LeavesALiveProcesssFilesAndTakesAKilledOnes) {
    const pid_t child = spawnChild("SweepChild.HoldsTwoTemporariesUntilKilled");
    ASSERT_GT(child, 0);
    if (!waitFor(plat::hostRoot() / "names")) {
        ::kill(child, SIGKILL);
        waitChild(child);
        FAIL() << "the other process named no files";
    }
    std::ifstream in(plat::hostRoot() / "names");
    std::string page, language;
    in >> page >> language;
    for (const char* prefix : {"BTN", "AIO"}) EXPECT_EQ(SweepStaleTemporaries(kFolder, prefix), 0) << prefix;
    EXPECT_TRUE(present(page));
    EXPECT_TRUE(present(language));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    EXPECT_EQ(waitChild(child), 128 + SIGKILL);
    for (const char* prefix : {"BTN", "AIO"}) (void)SweepStaleTemporaries(kFolder, prefix);
    EXPECT_FALSE(present(page));
    EXPECT_FALSE(present(language));
}

}  // namespace
}  // namespace m714e::test

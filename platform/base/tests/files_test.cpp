// File handles, share modes (within a process and across processes), pointers and sizes, name
// operations, searches and the runtime's wide-name calls.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win/plat.h"
#include "windows.h"
#include "share.h"
#include "test_child.h"
#include "test_files.h"


namespace fs = std::filesystem;

namespace {

using m714e::test::put;
using m714e::test::slurp;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = plat::hostPath(u"C:\\Work");
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Opens with the given access/share/disposition; the caller closes.
    static HANDLE open(const char16_t* name, DWORD access, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE,
                       DWORD disposition = OPEN_EXISTING, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
        return CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
    }
    fs::path dir;
};

TEST_F(FilesTest, DispositionsOnExistingAndMissingFiles) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;         // GetLastError after the call
        std::string after;   // content afterwards ("-" for no file)
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "disposition " << c.disposition << (c.exists ? " existing" : " missing"));
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.exists) put(dir / "Disp.bin", "old");
        SetLastError(12345);
        HANDLE h = open(u"C:\\work\\disp.BIN", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        auto host = plat::hostPath(u"C:\\Work\\DISP.bin");
        EXPECT_EQ(fs::exists(host) ? slurp(host) : "-", c.after);
        EXPECT_LE(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "an existing name is matched case-insensitively";
    }
}

TEST_F(FilesTest, OpenFailures) {
    struct Case {
        const char16_t* name;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {u"C:\\NoDir\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"C:\\NoDir\\x.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {u"C:\\Work", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"C:\\Work\\bad?name", GENERIC_WRITE, CREATE_ALWAYS, ERROR_INVALID_NAME},
        {u"C:\\Work\\ro.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"C:\\Work\\ro.txt", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
        {u"C:\\Work\\x.txt", GENERIC_READ, 0, ERROR_INVALID_PARAMETER},
        {u"\\\\server\\share\\x.txt", GENERIC_READ, OPEN_EXISTING, ERROR_BAD_NETPATH},
        // A link to nothing is a name in use for an exclusive creation, and is never followed.
        {u"C:\\Work\\dangling", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
    };
    put(dir / "ro.txt", "ro");
    fs::create_symlink(dir / "missing-target", dir / "dangling");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\ro.txt", FILE_ATTRIBUTE_READONLY));
    for (const auto& c : cases) {
        HANDLE h = open(c.name, c.access, FILE_SHARE_READ, c.disposition);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << plat::toUtf8(c.name);
        EXPECT_EQ(GetLastError(), c.error) << plat::toUtf8(c.name);
    }
    EXPECT_EQ(slurp(dir / "ro.txt"), "ro");
    EXPECT_FALSE(fs::exists(dir / "missing-target"));
}

// Each row: an open that is already there, and a second open that must or must not succeed.
struct ShareCase {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};
// Test names show the case, not the parameter's bytes.
void PrintTo(const ShareCase& c, std::ostream* os) {
    *os << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
}

class ShareModes : public FilesTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareModes, SecondOpenHonoursBothShareModes) {
    const auto& c = GetParam();
    put(dir / "shared.dat", "data");
    HANDLE first = open(u"C:\\Work\\shared.dat", c.firstAccess, c.firstShare);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = open(u"C:\\Work\\SHARED.dat", c.secondAccess, c.secondShare, OPEN_ALWAYS);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
    if (second == INVALID_HANDLE_VALUE) {
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    } else {
        CloseHandle(second);
    }
    CloseHandle(first);
    // Once the first is gone nothing stands in the way.
    HANDLE again = open(u"C:\\Work\\shared.dat", c.secondAccess, c.secondShare);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
    EXPECT_EQ(slurp(dir / "shared.dat"), "data") << "a refused open must not touch the file";
}

constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, RW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SRW = FILE_SHARE_READ | FILE_SHARE_WRITE;
INSTANTIATE_TEST_SUITE_P(Matrix, ShareModes,
                         ::testing::Values(ShareCase{R, SR, R, SR, true},          // readers together
                                           ShareCase{R, SR, W, SRW, false},        // first denies writers
                                           ShareCase{R, SRW, W, SRW, true},
                                           ShareCase{R, SRW, W, SW, false},        // second denies the reader
                                           ShareCase{W, SR, R, SRW, true},
                                           ShareCase{W, SR, R, SR, false},         // second denies the writer
                                           ShareCase{W, SR, W, SRW, false},
                                           ShareCase{RW, 0, R, SRW, false},        // exclusive
                                           ShareCase{RW, 0, FILE_READ_ATTRIBUTES, 0, true},  // no data access
                                           ShareCase{RW, SRW, RW, SRW, true},
                                           ShareCase{FILE_APPEND_DATA, SR, W, SRW, false},
                                           ShareCase{R, SRW | FILE_SHARE_DELETE, DELETE, SRW, true},
                                           ShareCase{R, SRW, DELETE, SRW, false}),
                         [](const ::testing::TestParamInfo<ShareCase>& info) {
                             auto access = [](DWORD a) {
                                 std::string s;
                                 if (a & GENERIC_READ) s += "R";
                                 if (a & GENERIC_WRITE) s += "W";
                                 if (a & FILE_APPEND_DATA) s += "Append";
                                 if (a & DELETE) s += "Delete";
                                 return s.empty() ? std::string("Attributes") : s;
                             };
                             auto share = [](DWORD m) {
                                 std::string s = "Share";
                                 if (m & FILE_SHARE_READ) s += "R";
                                 if (m & FILE_SHARE_WRITE) s += "W";
                                 if (m & FILE_SHARE_DELETE) s += "D";
                                 return m ? s : std::string("Exclusive");
                             };
                             const auto& c = info.param;
                             return std::to_string(info.index) + "_" + access(c.firstAccess) + share(c.firstShare) +
                                    "_then_" + access(c.secondAccess) + share(c.secondShare);
                         });

TEST_F(FilesTest, NameOperationsRespectOpenShareModes) {
    put(dir / "held.txt", "held");
    HANDLE h = open(u"C:\\Work\\held.txt", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(u"C:\\Work\\held.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileExW(u"C:\\Work\\held.txt", u"C:\\Work\\moved.txt", 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(CopyFileW(u"C:\\Work\\held.txt", u"C:\\Work\\copy.txt", TRUE)) << "readers may copy";
    CloseHandle(h);
    EXPECT_TRUE(DeleteFileW(u"C:\\Work\\held.txt"));
}

// The child half of the cross-process case: holds the file open for writing, sharing reads
// only, until the parent closes its pipe.
TEST(FilesChild, HoldsFileOpenForWrite) {
    const char* fds = std::getenv("M714E_FILES_CHILD_FDS");
    if (!fds) GTEST_SKIP() << "run by CrossProcess.WriterExcludesOtherWriters";
    int ready = -1, release = -1;
    ASSERT_EQ(std::sscanf(fds, "%d,%d", &ready, &release), 2);
    HANDLE h = CreateFileW(u"C:\\cross.dat", GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_EQ(::write(ready, "R", 1), 1);
    char c;
    while (::read(release, &c, 1) > 0) {
    }
    CloseHandle(h);
}

TEST(CrossProcess, WriterExcludesOtherWriters) {
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe2(toParent, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    ::fcntl(toParent[1], F_SETFD, 0);  // the child's ends survive exec
    ::fcntl(toChild[0], F_SETFD, 0);
    std::string fds = "M714E_FILES_CHILD_FDS=" + std::to_string(toParent[1]) + "," + std::to_string(toChild[0]);
    pid_t child = m714e::test::spawnChild("FilesChild.HoldsFileOpenForWrite", {fds});
    ASSERT_GT(child, 0);
    ::close(toParent[1]);
    ::close(toChild[0]);

    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1) << "child never got its handle";
    HANDLE writer = CreateFileW(u"C:\\cross.dat", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    HANDLE reader = CreateFileW(u"C:\\cross.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "the child shares reading";
    CloseHandle(reader);

    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(toParent[0]);
    writer = CreateFileW(u"C:\\cross.dat", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "the child's open ended with it";
    CloseHandle(writer);
}

// The child half of the killed-opener case: makes a temporary file as a program's language file
// is made (a name from GetTempFileNameW, opened again to be deleted on close), tells the parent
// its name and waits to be killed.
TEST(FilesChild, HoldsADeleteOnCloseTemporary) {
    const char* fds = std::getenv("M714E_FILES_CHILD_FDS");
    if (!fds) GTEST_SKIP() << "run by CrossProcess.ADeleteOnCloseFileOfAKilledProcessGoesAtTheNextStart";
    int ready = -1, release = -1;
    ASSERT_EQ(std::sscanf(fds, "%d,%d", &ready, &release), 2);
    WCHAR folder[MAX_PATH], name[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameW(folder, u"AIO", 0, name), 0u);
    HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::string host = plat::hostPath(name).string() + "\n";
    ASSERT_EQ(::write(ready, host.data(), host.size()), ssize_t(host.size()));
    char c;
    while (::read(release, &c, 1) > 0) {
    }
    CloseHandle(h);
}

// A program's next start, which opens some file of its own.
TEST(FilesChild, OpensAFile) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by CrossProcess.ADeleteOnCloseFileOfAKilledProcessGoesAtTheNextStart";
    HANDLE h = CreateFileW(u"C:\\next.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

// Windows deletes a file opened with FILE_FLAG_DELETE_ON_CLOSE when the handles of a killed
// process are closed; here the next program start on the machine deletes it, and not before its
// opener is gone. A handle closed as usual leaves nothing behind either.
TEST(CrossProcess, ADeleteOnCloseFileOfAKilledProcessGoesAtTheNextStart) {
    const auto nextStart = [] {
        EXPECT_EQ(m714e::test::waitChild(m714e::test::spawnChild("FilesChild.OpensAFile")), 0);
    };
    const fs::path records = plat::hostRoot() / "delete-on-close";
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe2(toParent, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    ::fcntl(toParent[1], F_SETFD, 0);
    ::fcntl(toChild[0], F_SETFD, 0);
    const std::string fds = "M714E_FILES_CHILD_FDS=" + std::to_string(toParent[1]) + "," + std::to_string(toChild[0]);
    const pid_t holder = m714e::test::spawnChild("FilesChild.HoldsADeleteOnCloseTemporary", {fds});
    ASSERT_GT(holder, 0);
    ::close(toParent[1]);
    ::close(toChild[0]);
    std::string path;
    for (char c = 0; ::read(toParent[0], &c, 1) == 1 && c != '\n';) path += c;
    ::close(toParent[0]);
    ASSERT_FALSE(path.empty()) << "the child made no temporary";
    EXPECT_EQ(fs::path(path).filename().string().substr(0, 3), "AIO");
    nextStart();
    EXPECT_TRUE(fs::exists(path)) << "its opener still has it open";
    ASSERT_EQ(::kill(holder, SIGKILL), 0);
    EXPECT_EQ(m714e::test::waitChild(holder), 128 + SIGKILL);
    ::close(toChild[1]);
    EXPECT_TRUE(fs::exists(path)) << "a killed process closes nothing";
    nextStart();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(records));

    HANDLE h = CreateFileW(u"C:\\mine.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(fs::is_empty(records));
    CloseHandle(h);
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\mine.tmp")));
    EXPECT_TRUE(fs::is_empty(records));
}

// A range lock binds every other handle, the holder's own process included, and leaves the
// share markers alone: the file still opens as its share modes say.
TEST_F(FilesTest, RangeLockBindsOtherHandlesOnly) {
    put(dir / "locked.bin", "0123456789");
    HANDLE holder = open(u"C:\\Work\\locked.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(LockFile(holder, 0, 0, 0xFFFFFFFF, 0));
    char buf[4] = {};
    DWORD n = 0;
    EXPECT_TRUE(ReadFile(holder, buf, 4, &n, nullptr)) << "the holder reads its own range";
    EXPECT_FALSE(LockFile(holder, 4, 0, 1, 0)) << "overlapping ranges of one handle";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_LOCK_VIOLATION);

    HANDLE writer = open(u"C:\\Work\\locked.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "share modes still decide opens";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    HANDLE reader = open(u"C:\\Work\\locked.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(reader, buf, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_LOCK_VIOLATION);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(LockFile(reader, 0, 0, 1, 0)) << "the host locks only through handles that may write";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);

    EXPECT_FALSE(UnlockFile(holder, 0, 0, 5, 0)) << "only the range that was locked";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_LOCKED);
    ASSERT_TRUE(UnlockFile(holder, 0, 0, 0xFFFFFFFF, 0));
    EXPECT_TRUE(ReadFile(reader, buf, 4, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "0123");
    ASSERT_TRUE(LockFile(holder, 0, 0, 0xFFFFFFFF, 0));
    CloseHandle(holder);
    EXPECT_TRUE(ReadFile(reader, buf, 4, &n, nullptr)) << "the lock ends with its handle";
    CloseHandle(reader);
}

// The child half of the cross-process range lock: locks the whole file until the parent closes
// its pipe.
TEST(FilesChild, HoldsRangeLock) {
    const char* fds = std::getenv("M714E_FILES_CHILD_FDS");
    if (!fds) GTEST_SKIP() << "run by CrossProcess.RangeLockMeetsOtherProcesses";
    int ready = -1, release = -1;
    ASSERT_EQ(std::sscanf(fds, "%d,%d", &ready, &release), 2);
    HANDLE h = CreateFileW(u"C:\\ranged.dat", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "data", 4, &n, nullptr));
    ASSERT_TRUE(LockFile(h, 0, 0, 0xFFFFFFFF, 0));
    ASSERT_EQ(::write(ready, "R", 1), 1);
    char c;
    while (::read(release, &c, 1) > 0) {
    }
    CloseHandle(h);
}

TEST(CrossProcess, RangeLockMeetsOtherProcesses) {
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe2(toParent, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
    ::fcntl(toParent[1], F_SETFD, 0);
    ::fcntl(toChild[0], F_SETFD, 0);
    std::string fds = "M714E_FILES_CHILD_FDS=" + std::to_string(toParent[1]) + "," + std::to_string(toChild[0]);
    DeleteFileW(u"C:\\ranged.dat");
    pid_t child = m714e::test::spawnChild("FilesChild.HoldsRangeLock", {fds});
    ASSERT_GT(child, 0);
    ::close(toParent[1]);
    ::close(toChild[0]);
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1) << "child never locked";
    HANDLE h = CreateFileW(u"C:\\ranged.dat", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[4];
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(h, buf, 4, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_LOCK_VIOLATION);
    ::close(toChild[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(toParent[0]);
    EXPECT_TRUE(ReadFile(h, buf, 4, &n, nullptr)) << "the child's lock ended with it";
    EXPECT_EQ(std::string(buf, n), "data");
    CloseHandle(h);
    DeleteFileW(u"C:\\ranged.dat");
}

TEST_F(FilesTest, ReadWriteAndAccessChecks) {
    HANDLE h = open(u"C:\\Work\\rw.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    char buf[32] = {};
    EXPECT_FALSE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(h);

    h = open(u"C:\\Work\\rw.bin", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_TRUE(ReadFile(h, buf, 5, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "hello");
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), " world");
    EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr)) << "plain reads at the end succeed with 0 bytes";
    EXPECT_EQ(n, 0u);

    OVERLAPPED ov{};
    ov.Offset = 6;
    EXPECT_TRUE(ReadFile(h, buf, 3, &n, &ov));
    EXPECT_EQ(std::string(buf, n), "wor");
    EXPECT_EQ(ov.InternalHigh, 3u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 9u) << "the pointer follows an offset read";
    ov.Offset = 11;
    EXPECT_FALSE(ReadFile(h, buf, 3, &n, &ov));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_HANDLE_EOF);
    CloseHandle(h);

    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr)) << "closed handle";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, OffsetWritesAndAppendOnlyHandles) {
    HANDLE h = open(u"C:\\Work\\ov.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    DWORD n;
    WriteFile(h, "0123456789", 10, &n, nullptr);
    OVERLAPPED ov{};
    ov.Offset = 2;
    EXPECT_TRUE(WriteFile(h, "ab", 2, &n, &ov));
    OVERLAPPED atEnd{};
    atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
    EXPECT_TRUE(WriteFile(h, "END", 3, &n, &atEnd));
    CloseHandle(h);
    EXPECT_EQ(slurp(dir / "ov.bin"), "01ab456789END");

    h = open(u"C:\\Work\\ov.bin", FILE_APPEND_DATA, SRW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    EXPECT_TRUE(WriteFile(h, "+", 1, &n, nullptr));
    CloseHandle(h);
    EXPECT_EQ(slurp(dir / "ov.bin"), "01ab456789END+") << "append-only handles write at the end";
}

TEST_F(FilesTest, PointerSizeAndEndOfFile) {
    HANDLE h = open(u"C:\\Work\\ptr.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    WriteFile(h, "abcdefghij", 10, &n, nullptr);

    struct Move {
        LONG low;
        bool useHigh;
        LONG high;
        DWORD method;
        DWORD expectLow;
        LONG expectHigh;
        DWORD error;
    } moves[] = {
        {3, false, 0, FILE_BEGIN, 3, 0, NO_ERROR},
        {2, false, 0, FILE_CURRENT, 5, 0, NO_ERROR},
        {-1, false, 0, FILE_END, 9, 0, NO_ERROR},
        {-20, false, 0, FILE_CURRENT, INVALID_SET_FILE_POINTER, 0, ERROR_NEGATIVE_SEEK},
        {0, true, 1, FILE_BEGIN, 0, 1, NO_ERROR},                   // 4 GiB, past the end
        {-1, true, -1, FILE_CURRENT, 0xFFFFFFFF, 0, NO_ERROR},     // 4 GiB - 1: low part all ones
        {5, false, 0, 7, INVALID_SET_FILE_POINTER, 0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& m : moves) {
        LONG high = m.high;
        SetLastError(777);
        DWORD low = SetFilePointer(h, m.low, m.useHigh ? &high : nullptr, m.method);
        EXPECT_EQ(low, m.expectLow) << m.low;
        EXPECT_EQ(GetLastError(), m.error) << m.low;
        if (m.useHigh) {
            EXPECT_EQ(high, m.expectHigh);
        }
    }
    LARGE_INTEGER to, pos;
    to.QuadPart = 4;
    EXPECT_TRUE(SetFilePointerEx(h, to, &pos, FILE_BEGIN));
    EXPECT_EQ(pos.QuadPart, 4);
    EXPECT_TRUE(SetEndOfFile(h));
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(h, &high), 4u);
    EXPECT_EQ(high, 0u);
    to.QuadPart = 6;
    SetFilePointerEx(h, to, nullptr, FILE_BEGIN);
    EXPECT_TRUE(SetEndOfFile(h)) << "growing fills with zeros";
    LARGE_INTEGER size;
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 6);
    EXPECT_EQ(GetFileType(h), (DWORD)FILE_TYPE_DISK);
    EXPECT_TRUE(FlushFileBuffers(h));
    CloseHandle(h);
    EXPECT_EQ(slurp(dir / "ptr.bin"), std::string("abcd\0\0", 6));

    h = open(u"C:\\Work\\ptr.bin", GENERIC_READ, SRW);
    EXPECT_FALSE(SetEndOfFile(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(FlushFileBuffers(h));
    CloseHandle(h);
    EXPECT_EQ(GetFileType(h), (DWORD)FILE_TYPE_UNKNOWN);
}

TEST_F(FilesTest, FileTimesAreFiletimesSince1601) {
    HANDLE h = open(u"C:\\Work\\t.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    // 2020-01-01T00:00:00Z is 132223104000000000 in FILETIME units.
    const ULONGLONG stamp = 132223104000000000ULL;
    FILETIME ft{static_cast<DWORD>(stamp), static_cast<DWORD>(stamp >> 32)};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    FILETIME created{}, accessed{}, written{};
    EXPECT_TRUE(GetFileTime(h, &created, &accessed, &written));
    EXPECT_EQ(((ULONGLONG)written.dwHighDateTime << 32) | written.dwLowDateTime, stamp);
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(::stat((dir / "t.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1577836800);

    h = open(u"C:\\Work\\t.bin", GENERIC_READ, SRW);
    EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &ft));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    CloseHandle(h);
}

TEST_F(FilesTest, DeleteOnCloseRemovesTheFileWithTheHandle) {
    HANDLE h = open(u"C:\\Work\\temp.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS,
                    FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fs::exists(dir / "temp.bin"));
    HANDLE other = open(u"C:\\Work\\temp.bin", GENERIC_READ, SRW);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE) << "the deleting open's access includes DELETE";
    CloseHandle(h);
    EXPECT_FALSE(fs::exists(dir / "temp.bin"));
}

TEST_F(FilesTest, DeleteAndDirectories) {
    EXPECT_TRUE(CreateDirectoryW(u"C:\\Work\\Sub", nullptr));
    EXPECT_FALSE(CreateDirectoryW(u"C:\\work\\SUB", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(u"C:\\Work\\No\\Sub", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    put(dir / "Sub" / "f.txt", "f");
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Work\\Sub"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Work\\Sub\\f.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileW(u"C:\\Work\\Sub"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(u"C:\\Work\\Sub\\nope.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW(u"C:\\Work\\Nope\\nope.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\Sub\\F.TXT", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\Sub\\f.txt"), (DWORD)(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_FALSE(DeleteFileW(u"C:\\Work\\Sub\\f.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\Sub\\f.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(u"C:\\Work\\sub\\f.txt"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\Work\\Sub"));
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\Work\\Sub"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesTest, AttributesOfFilesAndFolders) {
    put(dir / "a.bin", std::string(300, 'a'));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Work"), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\A.BIN"), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesW(u"C:\\None\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesExW(u"C:\\Work\\a.bin", GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 300u);
    EXPECT_EQ(data.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    EXPECT_FALSE(GetFileAttributesExW(u"C:\\Work\\a.bin", GetFileExMaxInfoLevel, &data));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_F(FilesTest, MoveFileExReplaceAndCaseChange) {
    put(dir / "src.txt", "new");
    put(dir / "dst.txt", "old");
    EXPECT_FALSE(MoveFileExW(u"C:\\Work\\src.txt", u"C:\\Work\\dst.txt", 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileW(u"C:\\Work\\src.txt", u"C:\\Work\\DST.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);

    // Replacing is a rename: a reader of the old target keeps its whole old content.
    HANDLE reader = CreateFileW(u"C:\\Work\\dst.txt", GENERIC_READ, SRW | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(MoveFileExW(u"C:\\Work\\src.txt", u"C:\\Work\\dst.txt", MOVEFILE_REPLACE_EXISTING));
    char buf[8];
    DWORD n;
    ReadFile(reader, buf, sizeof buf, &n, nullptr);
    EXPECT_EQ(std::string(buf, n), "old");
    CloseHandle(reader);
    EXPECT_EQ(slurp(dir / "dst.txt"), "new");
    EXPECT_FALSE(fs::exists(dir / "src.txt"));

    EXPECT_TRUE(MoveFileW(u"C:\\Work\\dst.txt", u"C:\\Work\\Dst.TXT")) << "case-only rename";
    EXPECT_TRUE(fs::exists(dir / "Dst.TXT"));
    EXPECT_FALSE(fs::exists(dir / "dst.txt"));

    EXPECT_FALSE(MoveFileW(u"C:\\Work\\none", u"C:\\Work\\x"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileW(u"C:\\Work\\Dst.TXT", u"C:\\Nope\\x"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    fs::create_directories(dir / "Folder");
    EXPECT_TRUE(MoveFileW(u"C:\\Work\\Folder", u"C:\\Work\\Renamed")) << "folders move too";
    EXPECT_TRUE(fs::is_directory(dir / "Renamed"));
}

TEST_F(FilesTest, MoveAcrossFileSystemsNeedsCopyAllowed) {
    // The host root lives under /tmp; /dev/shm is another file system on Linux.
    fs::path other = fs::path("/dev/shm") / ("m714e-files-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(other, ec);
    struct stat a, b;
    if (ec || ::stat(other.c_str(), &b) != 0 || ::stat(dir.c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    put(dir / "far.txt", "far");
    std::u16string target = plat::windowsPath(other / "far.txt");
    EXPECT_FALSE(MoveFileExW(u"C:\\Work\\far.txt", target.c_str(), 0));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(MoveFileExW(u"C:\\Work\\far.txt", target.c_str(), MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(slurp(other / "far.txt"), "far");
    EXPECT_FALSE(fs::exists(dir / "far.txt"));
    fs::remove_all(other);
}

TEST_F(FilesTest, CopyFileIsWholeOrNothing) {
    put(dir / "src.bin", std::string(200000, 's'));
    put(dir / "dst.bin", "old");
    ASSERT_EQ(::chmod((dir / "src.bin").c_str(), 0640), 0);
    EXPECT_FALSE(CopyFileW(u"C:\\Work\\src.bin", u"C:\\Work\\dst.bin", TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    EXPECT_EQ(slurp(dir / "dst.bin"), "old");
    EXPECT_TRUE(CopyFileW(u"C:\\Work\\src.bin", u"C:\\Work\\dst.bin", FALSE));
    EXPECT_EQ(slurp(dir / "dst.bin"), std::string(200000, 's'));
    struct stat s, d;
    ::stat((dir / "src.bin").c_str(), &s);
    ::stat((dir / "dst.bin").c_str(), &d);
    EXPECT_EQ(d.st_mode & 07777, 0600u);  // the owner's alone, whatever the source allowed
    EXPECT_EQ(d.st_mtim.tv_sec, s.st_mtim.tv_sec);
    EXPECT_NE(s.st_ino, d.st_ino);
    EXPECT_FALSE(CopyFileW(u"C:\\Work\\none", u"C:\\Work\\x", FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileW(u"C:\\Work\\src.bin", u"C:\\Nope\\x", FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);

    // A writer denied to the copy's target: the old content stays.
    HANDLE h = CreateFileW(u"C:\\Work\\dst.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(CopyFileW(u"C:\\Work\\src.bin", u"C:\\Work\\dst.bin", FALSE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    CloseHandle(h);

    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"dst.bin", "src.bin"})) << "no temporary copy left behind";
}

// Files copied together are all in place with their contents, or, at a refusal, none of the
// pairs is copied and the refused pair is named; no temporary copy is left either way.
TEST_F(FilesTest, FilesCopiedTogetherArePlacedWholeOrTheRefusalIsNamed) {
    put(dir / "a.bin", std::string(100000, 'a'));
    put(dir / "b.bin", "b");
    put(dir / "kept.bin", "kept");
    ::chmod((dir / "kept.bin").c_str(), 0400);
    fs::create_directories(dir / "to");
    const struct {
        std::vector<std::pair<std::u16string, std::u16string>> copies;
        BOOL copied;
        DWORD error;
        size_t failed;
    } cases[] = {
        {{{u"C:\\Work\\a.bin", u"C:\\Work\\to\\a.bin"}, {u"C:\\Work\\b.bin", u"C:\\Work\\to\\b.bin"}}, TRUE, 0, 0},
        {{{u"C:\\Work\\a.bin", u"C:\\Work\\to\\a2.bin"}, {u"C:\\Work\\none", u"C:\\Work\\to\\x"}}, FALSE,
         ERROR_FILE_NOT_FOUND, 1},
        {{{u"C:\\Work\\b.bin", u"C:\\Work\\kept.bin"}}, FALSE, ERROR_ACCESS_DENIED, 0},
    };
    for (const auto& c : cases) {
        size_t failed = 99;
        SetLastError(0);
        EXPECT_EQ(plat::copyFilesFlushedTogether(c.copies, &failed), c.copied);
        if (!c.copied) {
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(failed, c.failed);
        }
    }
    EXPECT_EQ(slurp(dir / "to/a.bin"), std::string(100000, 'a'));
    EXPECT_EQ(slurp(dir / "to/b.bin"), "b");
    EXPECT_EQ(slurp(dir / "kept.bin"), "kept");
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir / "to")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.bin", "b.bin"})) << "nothing of a refused set, no temporary copy";
    ::chmod((dir / "kept.bin").c_str(), 0600);
}

// A copy is its owner's alone under any umask; it keeps whether the source is read-only and
// whether its owner may run it.
TEST_F(FilesTest, CopyFileMakesAnOwnerOnlyCopy) {
    struct Case {
        mode_t source, copy;
    };
    const mode_t was = ::umask(0);
    for (Case c : {Case{0644, 0600}, Case{0666, 0600}, Case{0755, 0700}, Case{0444, 0400}, Case{0600, 0600}}) {
        put(dir / "src.bin", "bytes");
        ASSERT_EQ(::chmod((dir / "src.bin").c_str(), c.source), 0);
        fs::remove(dir / "dst.bin");
        ASSERT_TRUE(CopyFileW(u"C:\\Work\\src.bin", u"C:\\Work\\dst.bin", TRUE)) << GetLastError();
        struct stat d;
        ASSERT_EQ(::stat((dir / "dst.bin").c_str(), &d), 0);
        EXPECT_EQ(d.st_mode & 07777, c.copy) << std::oct << c.source;
        ::chmod((dir / "src.bin").c_str(), 0600);
        ::chmod((dir / "dst.bin").c_str(), 0600);
    }
    ::umask(was);
}

TEST_F(FilesTest, FindFirstFileWildcards) {
    for (const char* name : {"a.txt", "B.TXT", "abc.txt", "abc", "abc.txt.bak", "a1.doc", ".hidden", "readme"})
        put(dir / name, "x");
    fs::create_directories(dir / "Folder.d");
    struct Case {
        const char16_t* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {u"*", {".", "..", ".hidden", "a.txt", "a1.doc", "abc", "abc.txt", "abc.txt.bak", "B.TXT", "Folder.d", "readme"}},
        {u"*.*", {".", "..", ".hidden", "a.txt", "a1.doc", "abc", "abc.txt", "abc.txt.bak", "B.TXT", "Folder.d", "readme"}},
        {u"*.txt", {"a.txt", "abc.txt", "B.TXT"}},
        {u"?.txt", {"a.txt", "B.TXT"}},
        {u"a?", {}},
        {u"a?.doc", {"a1.doc"}},
        {u"abc?", {"abc"}},
        {u"a??.txt", {"a.txt", "abc.txt"}},
        {u"a??", {"abc"}},
        {u"abc.*", {"abc", "abc.txt", "abc.txt.bak"}},
        {u"*.", {".", "..", "abc", "readme"}},
        {u"ABC", {"abc"}},
        {u"*.D", {"Folder.d"}},
        {u"*b*", {"abc", "abc.txt", "abc.txt.bak", "B.TXT"}},
    };
    for (const auto& c : cases) {
        std::u16string pattern = u"C:\\Work\\" + std::u16string(c.pattern);
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(pattern.c_str(), &data);
        std::vector<std::string> got;
        if (h != INVALID_HANDLE_VALUE) {
            do got.push_back(plat::toUtf8(data.cFileName));
            while (FindNextFileW(h, &data));
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
            EXPECT_TRUE(FindClose(h));
        }
        EXPECT_EQ(got, c.names) << plat::toUtf8(c.pattern);
    }
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"C:\\Work\\folder.D", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    EXPECT_EQ(FindFirstFileW(u"C:\\Work\\*.xyz", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(u"C:\\Nowhere\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    h = FindFirstFileW(u"C:\\*", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(std::u16string(data.cFileName), u".") << "drive roots list no dot entries";
    FindClose(h);
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, FindDataCarriesSizeAndTimes) {
    put(dir / "sized.bin", std::string(1234, 'z'));
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(u"C:\\Work\\SIZED.bin", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    EXPECT_EQ(std::u16string(data.cFileName), u"sized.bin") << "the name as stored";
    EXPECT_EQ(data.nFileSizeLow, 1234u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.cAlternateFileName[0], 0);
    WIN32_FILE_ATTRIBUTE_DATA attr;
    GetFileAttributesExW(u"C:\\Work\\sized.bin", GetFileExInfoStandard, &attr);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, attr.ftLastWriteTime.dwLowDateTime);
}

TEST_F(FilesTest, FindDataMarksSymbolicLinks) {
    put(dir / "target.txt", "t");
    std::filesystem::create_directories(dir / "folder");
    std::filesystem::create_symlink(dir / "target.txt", dir / "file-link");
    std::filesystem::create_directory_symlink(dir / "folder", dir / "folder-link");
    struct Case {
        const char16_t* name;
        DWORD set, clear;
    } cases[] = {
        {u"C:\\Work\\target.txt", 0, FILE_ATTRIBUTE_REPARSE_POINT},
        {u"C:\\Work\\folder", FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_REPARSE_POINT},
        {u"C:\\Work\\file-link", FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_DIRECTORY},
        {u"C:\\Work\\folder-link", FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, 0},
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(c.name, &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FindClose(h);
        EXPECT_EQ(data.dwFileAttributes & c.set, c.set) << plat::toUtf8(c.name);
        EXPECT_EQ(data.dwFileAttributes & c.clear, 0u) << plat::toUtf8(c.name);
    }
}

TEST_F(FilesTest, OpeningWithoutFollowingLinks) {
    put(dir / "real.log", "old");
    std::filesystem::create_symlink(dir / "real.log", dir / "link.log");
    std::filesystem::create_symlink(dir / "absent.log", dir / "dangling.log");
    for (const char16_t* name : {u"C:\\Work\\link.log", u"C:\\Work\\dangling.log"}) {
        HANDLE h = CreateFileW(name, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        EXPECT_EQ(h, INVALID_HANDLE_VALUE) << plat::toUtf8(name);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CANT_RESOLVE_FILENAME)) << plat::toUtf8(name);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.log")) << "nothing made through the dangling link";
    HANDLE h = CreateFileW(u"C:\\Work\\real.log", FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "+new", 4, &written, nullptr));
    CloseHandle(h);
    EXPECT_EQ(slurp(dir / "real.log"), "old+new");
}

TEST_F(FilesTest, RuntimeWideNameCalls) {
    FILE* f = _wfopen(u"C:\\Work\\crt.txt", u"wt");
    ASSERT_NE(f, nullptr);
    std::fputs("line\n", f);
    std::fclose(f);
    EXPECT_EQ(slurp(dir / "crt.txt"), "line\n");
    ASSERT_EQ(_wfopen_s(&f, u"c:/work/CRT.TXT", u"ab+"), 0);
    std::fputs("more", f);
    std::fclose(f);
    EXPECT_EQ(slurp(dir / "crt.txt"), "line\nmore");

    EXPECT_EQ(_wfopen(u"C:\\Work\\none.txt", u"r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_wfopen(u"C:\\Work", u"r"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_wfopen(u"C:\\Work\\crt.txt", u"q"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(_wfopen_s(&f, u"C:\\Work\\none.txt", u"rb"), ENOENT);
    EXPECT_EQ(f, nullptr);

    // Exclusive: a new file, owner-only; any name already there, a link too, refused.
    EXPECT_EQ(_wfopen(u"C:\\Work\\crt.txt", u"wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    std::filesystem::create_symlink(dir / "crt.txt", dir / "link.txt");
    EXPECT_EQ(_wfopen(u"C:\\Work\\link.txt", u"wbx"), nullptr);
    EXPECT_EQ(slurp(dir / "crt.txt"), "line\nmore");
    std::filesystem::remove(dir / "link.txt");
    f = _wfopen(u"C:\\Work\\fresh.bin", u"wbx");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_EQ(std::filesystem::status(dir / "fresh.bin").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove(dir / "fresh.bin");

    put(dir / "other.txt", "o");
    EXPECT_EQ(_wrename(u"C:\\Work\\crt.txt", u"C:\\Work\\other.txt"), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_wrename(u"C:\\Work\\crt.txt", u"C:\\Work\\renamed.txt"), 0);
    EXPECT_EQ(_wremove(u"C:\\Work\\RENAMED.txt"), 0);
    EXPECT_EQ(_wremove(u"C:\\Work\\renamed.txt"), -1);
    EXPECT_EQ(errno, ENOENT);
}

// _fsopen's sharing flags meet CreateFile's share modes both ways: a stream that denies
// reading and writing keeps every other open out while it lives, and a "w" open that conflicts
// fails without cutting the file.
TEST_F(FilesTest, RuntimeSharedOpensHonourShareModes) {
    put(dir / "held.txt", "old");
    FILE* held = _fsopen("C:\\Work\\held.txt", "r+b", _SH_DENYRW);
    ASSERT_NE(held, nullptr);
    const struct {
        const char* mode;
        int shflag;
    } kRefused[] = {{"rb", _SH_DENYNO}, {"wb", _SH_DENYNO}, {"ab", _SH_DENYWR}, {"r", _SH_DENYRW}};
    for (const auto& c : kRefused) {
        errno = 0;
        EXPECT_EQ(_fsopen("C:\\Work\\held.txt", c.mode, c.shflag), nullptr) << c.mode;
        EXPECT_EQ(errno, EACCES) << c.mode;
    }
    EXPECT_EQ(CreateFileA("C:\\Work\\held.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_EQ(slurp(dir / "held.txt"), "old");
    std::fclose(held);

    // Readers that let each other read; a writer that denies writing keeps a writer out.
    FILE* a = _fsopen("C:\\Work\\held.txt", "rb", _SH_DENYWR);
    FILE* b = _fsopen("C:\\Work\\held.txt", "rb", _SH_DENYWR);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(_fsopen("C:\\Work\\held.txt", "ab", _SH_DENYNO), nullptr);
    if (a) std::fclose(a);
    if (b) std::fclose(b);

    FILE* w = _fsopen("C:\\Work\\new.bin", "wb", _SH_DENYRW);
    ASSERT_NE(w, nullptr);
    std::fputs("new", w);
    std::fclose(w);
    EXPECT_EQ(slurp(dir / "new.bin"), "new");
    EXPECT_EQ(std::filesystem::status(dir / "new.bin").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    w = _fsopen("C:\\Work\\held.txt", "wb", _SH_DENYRW);
    ASSERT_NE(w, nullptr);
    std::fclose(w);
    EXPECT_EQ(slurp(dir / "held.txt"), "");
    EXPECT_EQ(_fsopen("C:\\Work\\held.txt", "wb", 0x99), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(_fsopen("C:\\Work", "rb", _SH_DENYNO), nullptr);
    EXPECT_EQ(errno, EACCES);

    // MoveFileA never replaces a file already there.
    EXPECT_FALSE(MoveFileA("C:\\Work\\new.bin", "C:\\Work\\held.txt"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA("C:\\Work\\new.bin", "C:\\Work\\moved.bin"));
    EXPECT_EQ(slurp(dir / "moved.bin"), "new");
}

TEST_F(FilesTest, RuntimeAccessAsWindowsDecidesIt) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Work\\Folder", nullptr));
    put(dir / "plain.txt", "x");
    put(dir / "locked.txt", "x");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\locked.txt", FILE_ATTRIBUTE_READONLY));
    struct Case {
        const char* path;
        int mode;
        int result;
        int error;
    };
    const Case cases[] = {
        {"C:\\Work\\plain.txt", 0, 0, 0},       {"C:\\Work\\plain.txt", 6, 0, 0},
        {"c:/work/PLAIN.TXT", 4, 0, 0},           {"C:\\Work\\locked.txt", 4, 0, 0},
        {"C:\\Work\\locked.txt", 2, -1, EACCES}, {"C:\\Work\\locked.txt", 6, -1, EACCES},
        {"C:\\Work\\Folder", 0, 0, 0},          {"C:\\Work\\Folder\\", 0, 0, 0},
        {"C:\\Work\\Folder\\", 2, 0, 0},        {"C:\\Work\\none", 0, -1, ENOENT},
        {"C:\\Work\\none\\", 0, -1, ENOENT},    {"C:\\Work\\plain.txt", 1, -1, EINVAL},
        {"C:\\Work\\plain.txt", 8, -1, EINVAL},   {"C:\\Work\\plain.txt\\", 0, -1, ENOENT},
        {"C:/Work/plain.txt/", 0, -1, ENOENT},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(_access(c.path, c.mode), c.result) << c.path << " " << c.mode;
        if (c.result) {
            EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
        }
    }
    SetFileAttributesW(u"C:\\Work\\locked.txt", FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

namespace {

TEST_F(FilesTest, AnsiCallsUseTheAnsiCodePage) {
    // Code page 1252: é is the single byte 0xE9; on the host the name is UTF-8.
    EXPECT_TRUE(CreateDirectoryA("C:\\Work\\Caf\xE9", nullptr));
    EXPECT_TRUE(fs::is_directory(dir / "Caf\xC3\xA9"));
    HANDLE h = CreateFileA("C:\\Work\\caf\xC9\\cr\xE8me.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    WriteFile(h, "abc", 3, &n, nullptr);
    CloseHandle(h);
    EXPECT_EQ(slurp(dir / "Caf\xC3\xA9" / "cr\xC3\xA8me.txt"), "abc");
    EXPECT_EQ(GetFileAttributesA("C:\\Work\\Caf\xE9\\cr\xE8me.txt"), (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(CopyFileA("C:\\Work\\Caf\xE9\\cr\xE8me.txt", "C:\\Work\\Caf\xE9\\copy.txt", TRUE));

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("C:\\Work\\Caf\xE9\\*.txt", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::string> names{data.cFileName};
    while (FindNextFileA(find, &data)) names.emplace_back(data.cFileName);
    FindClose(find);
    EXPECT_EQ(names, (std::vector<std::string>{"copy.txt", "cr\xE8me.txt"}));
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_TRUE(DeleteFileA("C:\\Work\\Caf\xE9\\cr\xE8me.txt"));
    EXPECT_FALSE(fs::exists(dir / "Caf\xC3\xA9" / "cr\xC3\xA8me.txt"));
}

// Everything the platform writes under a new host root, whatever the process's umask, is
// owner-only: the root and the machine's folders, the objects folder and its files, files
// made through CreateFileW, _wfopen, GetTempFileNameW and the profile calls, new folders.
// A child process makes them, so that the umask and the root are its own.
TEST(FileModes, OwnerOnlyWhateverTheUmask) {
    for (mode_t mask : {mode_t(0), mode_t(077)}) {
        const fs::path root = plat::hostRoot() / ("modes-" + std::to_string(mask));
        pid_t pid = fork();
        if (pid == 0) {
            ::umask(mask);
            setenv("M714E_HOST_ROOT", root.c_str(), 1);
            WCHAR temp[MAX_PATH], tempFile[MAX_PATH];
            bool ok = GetTempPathW(MAX_PATH, temp) > 0 && GetTempFileNameW(temp, u"job", 0, tempFile) != 0;
            HANDLE job = CreateFileW(u"C:\\Windows\\System32\\spool\\PRINTERS\\00001.SPL", GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            ok = ok && job != INVALID_HANDLE_VALUE && CloseHandle(job);
            ok = ok && CreateDirectoryW(u"C:\\ProgramData\\Made", nullptr);
            FILE* f = _wfopen(u"C:\\ProgramData\\Made\\stream.txt", u"w");
            ok = ok && f && std::fclose(f) == 0;
            ok = ok && WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\ProgramData\\Made\\settings.ini");
            HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, u"m714e-modes");  // left open: its file stays
            _exit(ok && ev ? 0 : 1);
        }
        ASSERT_EQ(m714e::test::waitChild(pid), 0);
        std::vector<std::string> wrong;
        size_t files = 0;
        auto check = [&](const fs::path& p, bool isDir) {
            struct stat st {};
            if (::lstat(p.c_str(), &st) != 0) return wrong.push_back(p.string() + " (gone)");
            if ((st.st_mode & 07777) != (isDir ? 0700u : 0600u)) wrong.push_back(p.string());
        };
        check(root, true);
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            check(it->path(), it->is_directory());
            files += it->is_regular_file();
        }
        EXPECT_GE(files, 6u) << "umask " << mask;
        EXPECT_TRUE(wrong.empty()) << "umask " << mask << ": " << ::testing::PrintToString(wrong);
    }
}

}  // namespace

// A drive's free space is the host folder's unless the host setting names the drive; the host
// root's file, read at every call, wins over the variable.
TEST(DiskFreeSpace, TheHostSettingGivesADrivesFreeBytes) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Media", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ULARGE_INTEGER free{}, total{}, totalFree{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\Media", &free, &total, &totalFree));
    EXPECT_GT(total.QuadPart, 0u) << "the host folder's";
    setenv("M714E_FREE_SPACE", "D=5,c=104857", 1);
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\Media\\", &free, &total, nullptr));
    EXPECT_EQ(free.QuadPart, 104857u);
    EXPECT_GE(total.QuadPart, free.QuadPart);
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &free, nullptr, &totalFree));
    EXPECT_EQ(totalFree.QuadPart, 104857u);
    std::ofstream(plat::hostRoot() / "free-space") << "C=1500000000\n";
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\Media", &free, nullptr, nullptr));
    EXPECT_EQ(free.QuadPart, 1500000000u);
    setenv("M714E_FREE_SPACE", "C=-1,C=12ab", 1);
    fs::remove(plat::hostRoot() / "free-space");
    ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\Media", &free, nullptr, nullptr));
    EXPECT_NE(free.QuadPart, 12u) << "a value that is no number of bytes names nothing";
    unsetenv("M714E_FREE_SPACE");
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\No such folder", &free, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

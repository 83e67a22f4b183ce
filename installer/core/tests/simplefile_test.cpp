// SimpleFile: whole reads and writes, the share rules against other processes, and writes that a
// kill cannot leave half done.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "SimpleFile.h"
#include "ZantoException.h"
#include "test_child.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

const WCHAR* const kPath = WTEXT("C:\\data\\file.bin");

std::filesystem::path host(const WCHAR* path) { return plat::hostPath(path); }

ByteBuffer bytesOf(const std::string& s) {
    return ByteBuffer(reinterpret_cast<const unsigned char*>(s.data()), DWORD(s.size()));
}

std::string stringOf(const ByteBuffer& b) { return std::string(b.begin(), b.end()); }

// The names in the target's folder other than the target: what a write left behind.
std::vector<std::string> strays() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(host(kPath).parent_path()))
        if (e.path().filename() != "file.bin") out.push_back(e.path().filename().string());
    return out;
}

TEST(SimpleFileRead, WholeFilesEmptyOnesAndMissingOnes) {
    m714e::test::put(host(kPath), std::string("\x00\x01 two\r\n", 7));
    SimpleFile file(kPath);
    EXPECT_TRUE(file.FileExists());
    EXPECT_TRUE(SimpleFile::DoesFileExist(kPath));
    ByteBuffer b = bytesOf("old content");
    file.ReadTheFile(b);
    EXPECT_EQ(stringOf(b), std::string("\x00\x01 two\r\n", 7));
    m714e::test::put(host(kPath), "");
    file.ReadTheFile(b);
    EXPECT_TRUE(b.empty());

    SimpleFile missing(WTEXT("C:\\data\\none.bin"));
    EXPECT_FALSE(missing.FileExists());
    EXPECT_THROW(missing.ReadTheFile(b), ExceptionCreateFileForReading);
    SimpleFile folder(WTEXT("C:\\data"));
    EXPECT_FALSE(folder.FileExists());
    EXPECT_EQ(folder.FileExists(), SimpleFile::DoesFileExist(WTEXT("C:\\data")));
    EXPECT_EQ(WString(static_cast<const WCHAR*>(file.GetFullFileName())), WString(kPath));
}

TEST(SimpleFileRead, AnUnreadableFileCountsAsAbsent) {
    if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind the superuser";
    m714e::test::put(host(kPath), "secret");
    ::chmod(host(kPath).c_str(), 0);
    EXPECT_FALSE(SimpleFile(kPath).FileExists());
    ::chmod(host(kPath).c_str(), 0600);
}

// Run by the test below: holds the file open for writing until the parent closes the pipe.
TEST(SimpleFileChild, HoldsTheFileOpenForWriting) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by SimpleFileShare.AFileAnotherProcessWritesCannotBeRead";
    HANDLE h = CreateFileW(kPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const char ready = 1;
    ASSERT_EQ(::write(std::atoi(std::getenv("M714E_READY_FD")), &ready, 1), 1);
    char done;
    if (::read(std::atoi(std::getenv("M714E_DONE_FD")), &done, 1) < 0) done = 0;  // closed or failed: either way done
    CloseHandle(h);
}

TEST(SimpleFileShare, AFileAnotherProcessWritesCannotBeRead) {
    m714e::test::put(host(kPath), "held");
    int ready[2], done[2];
    // The child gets only its own ends, so closing done[1] here is the end of file it waits for.
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ready[1], F_SETFD, 0), 0);
    ASSERT_EQ(::fcntl(done[0], F_SETFD, 0), 0);
    const pid_t child = m714e::test::spawnChild(
        "SimpleFileChild.HoldsTheFileOpenForWriting",
        {"M714E_READY_FD=" + std::to_string(ready[1]), "M714E_DONE_FD=" + std::to_string(done[0])});
    ::close(ready[1]);
    ::close(done[0]);
    ASSERT_GT(child, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not open the file";
    ByteBuffer b;
    EXPECT_THROW(SimpleFile(kPath).ReadTheFile(b), ExceptionCreateFileForReading);
    EXPECT_FALSE(SimpleFile(kPath).FileExists());
    ::close(done[1]);
    EXPECT_EQ(m714e::test::waitChild(child), 0);
    ::close(ready[0]);
    SimpleFile(kPath).ReadTheFile(b);
    EXPECT_EQ(stringOf(b), "held");
}

TEST(SimpleFileShare, AnotherReaderDoesNotStopARead) {
    m714e::test::put(host(kPath), "shared");
    HANDLE reader = CreateFileW(kPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ByteBuffer b;
    SimpleFile(kPath).ReadTheFile(b);
    EXPECT_EQ(stringOf(b), "shared");
    CloseHandle(reader);
}

TEST(SimpleFileWrite, WritesReplaceWholeAndNewFilesAreOwnerOnly) {
    std::filesystem::create_directories(host(kPath).parent_path());
    SimpleFile file(kPath);
    file.WriteTheFile(ByteBuffer());
    EXPECT_TRUE(std::filesystem::exists(host(kPath)));
    EXPECT_EQ(std::filesystem::file_size(host(kPath)), 0u);
    file.WriteTheFile(bytesOf("a much longer first content"));
    file.WriteTheFile(bytesOf("short"));
    EXPECT_EQ(m714e::test::slurp(host(kPath)), "short");
    EXPECT_TRUE(m714e::test::notOwnerOnly(host(kPath).parent_path()).empty());
    EXPECT_TRUE(strays().empty());
}

TEST(SimpleFileWrite, AFileThatCannotBeWrittenIsLeftAsItWas) {
    m714e::test::put(host(kPath), "keep");
    HANDLE locker = CreateFileW(kPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);  // shares nothing
    ASSERT_NE(locker, INVALID_HANDLE_VALUE);
    EXPECT_THROW(SimpleFile(kPath).WriteTheFile(bytesOf("new")), ExceptionCreateFileForWriting);
    CloseHandle(locker);
    EXPECT_EQ(m714e::test::slurp(host(kPath)), "keep");
    EXPECT_TRUE(strays().empty());
    EXPECT_THROW(SimpleFile(WTEXT("C:\\no such folder\\x.bin")).WriteTheFile(bytesOf("x")),
                 ExceptionCreateFileForWriting);
    EXPECT_THROW(SimpleFile(WTEXT("C:\\data")).WriteTheFile(bytesOf("x")), ExceptionCreateFileForWriting);
}

const size_t kBigFile = 8u << 20;

// Run by the test below: writes the file over and over, all 'A' or all 'B', reporting each
// finished write on the pipe, until it is killed.
TEST(SimpleFileChild, RewritesTheFileUntilKilled) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by SimpleFileWrite.AWriterKilledAnyTimeLeavesOldOrNew";
    const ByteBuffer a(unsigned(kBigFile), 'A'), b(unsigned(kBigFile), 'B');
    const int fd = std::atoi(std::getenv("M714E_READY_FD"));
    SimpleFile file(kPath);
    for (int i = 0;; ++i) {
        file.WriteTheFile(i % 2 ? b : a);
        const char done = 1;
        if (::write(fd, &done, 1) != 1) return;
    }
}

TEST(SimpleFileWrite, AWriterKilledAnyTimeLeavesOldOrNew) {
    std::filesystem::create_directories(host(kPath).parent_path());
    for (int round = 0; round < 4; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = m714e::test::spawnChild("SimpleFileChild.RewritesTheFileUntilKilled",
                                                    {"M714E_READY_FD=" + std::to_string(ready[1])});
        ::close(ready[1]);
        ASSERT_GT(child, 0);
        // Killed after a varying number of finished writes, somewhere inside the next one.
        char byte;
        for (int i = 0; i <= round; ++i) ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        EXPECT_EQ(m714e::test::waitChild(child), 128 + SIGKILL);
        ::close(ready[0]);
        const std::string content = m714e::test::slurp(host(kPath));
        ASSERT_EQ(content.size(), kBigFile) << round;
        EXPECT_TRUE(content.find_first_not_of(content[0]) == std::string::npos) << "a mixed file, round " << round;
        // What a killed writer leaves is its own temporary file, never the target's bytes.
        for (const std::string& stray : strays()) std::filesystem::remove(host(kPath).parent_path() / stray);
    }
}

}  // namespace

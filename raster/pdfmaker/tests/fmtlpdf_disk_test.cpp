// The PDF maker's temporary files: names, the count rules of writing and reading, the status
// refusals, and files made new and owner-only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FmtLibPdfDisk.h"

namespace fs = std::filesystem;

namespace {

// A temporary-file handle in a folder of the case's host root, ended with the case.
class DiskFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "work";
        fs::create_directories(dir);
        ASSERT_EQ(FmtLibPdfDiskInit(&disk), 0);
    }
    void TearDown() override {
        if (disk->status >= FMTL_PDF_DISK_CLOSED) FmtLibPdfDiskDelete(disk);
        EXPECT_EQ(FmtLibPdfDiskEnd(disk), 0);
    }
    int32_t name(const std::string& directory, int number = 7, const char* suffix = "fmtl_pdf_makerxref.tmp") {
        return FmtLibPdfDiskSetParam(disk, number, directory.c_str(), suffix);
    }
    int32_t write(const std::string& bytes) { return FmtLibPdfDiskWrite(disk, bytes.data(), int(bytes.size())); }
    int size() {
        int n = -1;
        EXPECT_EQ(FmtLibPdfDiskGetSize(disk, &n), 0);
        return n;
    }

    fs::path dir;
    FMTLIBPdfDiskParam* disk = nullptr;
};

TEST_F(DiskFile, NamesFromDirectoryNumberAndSuffix) {
    const std::string base = dir.string();
    const struct {
        std::string directory;
        int32_t rc;
        const char* path;  // null: no path
    } cases[] = {
        {base, 0, "/7fmtl_pdf_makerxref.tmp"},
        {base + "/", 0, "/7fmtl_pdf_makerxref.tmp"},  // one trailing slash goes
    };
    for (const auto& c : cases) {
        FMTLIBPdfDiskParam* d = nullptr;
        ASSERT_EQ(FmtLibPdfDiskInit(&d), 0);
        EXPECT_EQ(FmtLibPdfDiskSetParam(d, 7, c.directory.c_str(), "fmtl_pdf_makerxref.tmp"), c.rc);
        EXPECT_EQ(std::string(FmtLibPdfDiskGetFilePath(d)), base + c.path) << c.directory;
        FmtLibPdfDiskEnd(d);
    }
}

TEST_F(DiskFile, LengthLimits) {
    const struct {
        int dirLength;
        int suffixLength;
        int32_t rc;
    } cases[] = {
        {64, 10, 0}, {65, 10, -3},  // the directory
        {64, 62, 0}, {64, 63, -3},  // the whole name: 64 + "/" + "7" + suffix
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dirLength) + " " + std::to_string(c.suffixLength));
        FMTLIBPdfDiskParam* d = nullptr;
        ASSERT_EQ(FmtLibPdfDiskInit(&d), 0);
        const std::string directory(size_t(c.dirLength), 'd');
        const std::string suffix(size_t(c.suffixLength), 's');
        EXPECT_EQ(FmtLibPdfDiskSetParam(d, 7, directory.c_str(), suffix.c_str()), c.rc);
        // A failed naming is not repeated.
        EXPECT_EQ(FmtLibPdfDiskSetParam(d, 7, "x", "y"), -2);
        FmtLibPdfDiskEnd(d);
    }
}

TEST_F(DiskFile, NoDirectoryHoldsNoFile) {
    ASSERT_EQ(name(""), 0);
    EXPECT_EQ(write("abc"), -12);
    char buf[4];
    EXPECT_EQ(FmtLibPdfDiskRead(disk, buf, 4), -12);
    int n = 0;
    EXPECT_EQ(FmtLibPdfDiskGetSize(disk, &n), -12);
    EXPECT_EQ(FmtLibPdfDiskDelete(disk), 0);
    EXPECT_EQ(FmtLibPdfDiskClose(disk), 0);
    EXPECT_EQ(FmtLibPdfDiskGetFilePath(disk), nullptr);
}

TEST_F(DiskFile, CountsWhatIsWrittenAndRead) {
    ASSERT_EQ(name(dir.string()), 0);
    EXPECT_EQ(size(), 0);
    ASSERT_EQ(write("0123456789"), 0);
    ASSERT_EQ(write("abcde"), 0);
    EXPECT_EQ(size(), 15);
    char buf[100] = {};
    EXPECT_EQ(FmtLibPdfDiskRead(disk, buf, 100), 15);  // from the start: the writer was closed
    EXPECT_EQ(std::string(buf, 15), "0123456789abcde");
    EXPECT_EQ(size(), 0);
    EXPECT_EQ(FmtLibPdfDiskRead(disk, buf, 100), 0);
    EXPECT_EQ(write("x"), -2) << "writing while reading";
    ASSERT_EQ(FmtLibPdfDiskClose(disk), 0);
    ASSERT_EQ(write("xyz"), 0);
    EXPECT_EQ(size(), 3) << "a write after closing starts the file again";
    EXPECT_EQ(FmtLibPdfDiskRead(disk, buf, 2), 2);
    EXPECT_EQ(FmtLibPdfDiskRead(disk, buf + 2, 2), 1);
    EXPECT_EQ(std::string(buf, 3), "xyz");
}

TEST_F(DiskFile, SeekWriteOverwritesInPlace) {
    ASSERT_EQ(name(dir.string()), 0);
    EXPECT_EQ(FmtLibPdfDiskSeekWrite(disk, 0, SEEK_SET, "ABCD", 4), -2) << "nothing open";
    ASSERT_EQ(write("01234567890123456789"), 0);
    ASSERT_EQ(FmtLibPdfDiskSeekWrite(disk, 0, SEEK_SET, "ABCD", 4), 0);
    EXPECT_EQ(size(), 20);
    ASSERT_EQ(write("!"), 0);
    char buf[32] = {};
    EXPECT_EQ(FmtLibPdfDiskRead(disk, buf, 32), 21);
    EXPECT_EQ(std::string(buf, 21), "ABCD4567890123456789!");
}

TEST_F(DiskFile, OpensAnotherFileByPath) {
    ASSERT_EQ(name(dir.string()), 0);
    const fs::path other = dir / "other.bin";
    std::ofstream(other, std::ios::binary) << std::string(1000, 'q');
    ASSERT_EQ(FmtLibPdfDiskOpen(disk, other.c_str()), 0);
    EXPECT_EQ(size(), 1000);
    EXPECT_EQ(std::string(FmtLibPdfDiskGetFilePath(disk)), other.string());
    ASSERT_EQ(FmtLibPdfDiskClose(disk), 0);
    const int32_t missing = FmtLibPdfDiskOpen(disk, (dir / "missing.bin").c_str());
    EXPECT_TRUE(missing == -10 || missing == -11) << missing;
    FmtLibPdfDiskClose(disk);
    fs::remove(other);
}

TEST_F(DiskFile, MadeNewAndOwnerOnly) {
    ASSERT_EQ(name(dir.string()), 0);
    const fs::path path = FmtLibPdfDiskGetFilePath(disk);
    // Something already at the name (a file left behind, a link to elsewhere) is not written through.
    const fs::path target = dir / "elsewhere.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, path);
    ASSERT_EQ(write("new"), 0);
    ASSERT_EQ(FmtLibPdfDiskClose(disk), 0);
    EXPECT_FALSE(fs::is_symlink(path));
    std::ifstream kept(target);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(FmtLibPdfDiskDelete(disk), 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(FmtLibPdfDiskDelete(disk), 0) << "a file already gone";
}

TEST_F(DiskFile, RefusedBeforeNaming) {
    char buf[4];
    int n = 0;
    EXPECT_EQ(write("a"), -2);
    EXPECT_EQ(FmtLibPdfDiskRead(disk, buf, 4), -2);
    EXPECT_EQ(FmtLibPdfDiskGetSize(disk, &n), -2);
    EXPECT_EQ(FmtLibPdfDiskClose(disk), -2);
    EXPECT_EQ(FmtLibPdfDiskDelete(disk), -2);
    EXPECT_EQ(FmtLibPdfDiskOpen(disk, "x"), -2);
    EXPECT_EQ(FmtLibPdfDiskWrite(nullptr, "a", 1), -3);
    EXPECT_EQ(FmtLibPdfDiskInit(nullptr), -3);
    EXPECT_EQ(FmtLibPdfDiskSetParam(disk, 1, "d", nullptr), -3);
}

}  // namespace

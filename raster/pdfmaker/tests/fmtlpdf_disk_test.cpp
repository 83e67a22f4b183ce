// The PDF maker's temporary files: names, the count rules of writing and reading, the status
// refusals, and files made new and owner-only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FmtLibPdfDisk.h"
#include "work_folder.h"

namespace fs = std::filesystem;

namespace {

// A temporary-file handle in a folder of the case's host root, ended with the case.
class DiskFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = workFolder.make();
        ASSERT_FALSE(dir.empty());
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

    maker_test::WorkFolder workFolder;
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
    ASSERT_EQ(write("new"), 0);
    ASSERT_EQ(FmtLibPdfDiskClose(disk), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(write("again"), 0) << "the handle's own file starts again";
    EXPECT_EQ(size(), 5);
    ASSERT_EQ(FmtLibPdfDiskDelete(disk), 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(FmtLibPdfDiskDelete(disk), 0) << "a file already gone";
}

TEST_F(DiskFile, NameInUseIsRefused) {
    // Something already at the name (a file left behind, a link to elsewhere) is neither written
    // through nor replaced.
    const fs::path target = dir / "elsewhere.txt";
    const struct {
        const char* what;
        bool link;
    } cases[] = {{"a link", true}, {"a file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FMTLIBPdfDiskParam* d = nullptr;
        ASSERT_EQ(FmtLibPdfDiskInit(&d), 0);
        ASSERT_EQ(FmtLibPdfDiskSetParam(d, 8, dir.c_str(), "fmtl_pdf_makersign.tmp"), 0);
        const fs::path path = FmtLibPdfDiskGetFilePath(d);
        std::ofstream(target) << "keep";
        if (c.link) fs::create_symlink(target, path);
        else std::ofstream(path) << "keep";
        EXPECT_EQ(FmtLibPdfDiskWrite(d, "new", 3), FMTL_PDF_DISK_ERR_FILE);
        EXPECT_EQ(fs::is_symlink(path), c.link);
        std::string text;
        std::ifstream(target) >> text;
        EXPECT_EQ(text, "keep");
        std::ifstream(path) >> text;
        EXPECT_EQ(text, "keep");
        fs::remove(path);
        fs::remove(target);
        FmtLibPdfDiskEnd(d);
    }
}

// The edge cases of the layer, each a row of calls on a fresh handle and the codes they give.
TEST_F(DiskFile, EdgeCases) {
    enum Op { SetDir, SetDirLen, SetNameLen, SetAgain, Write, Read, Size, SeekWrite, Close, Delete, OpenSized, OpenMissing };
    struct Step {
        Op op;
        int arg;
        int32_t rc;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"empty directory", {{SetDirLen, 0, 0}, {Write, 3, -12}, {Delete, 0, 0}}},
        {"64-character directory", {{SetDirLen, 64, 0}}},
        {"65-character directory", {{SetDirLen, 65, -3}, {SetAgain, 0, -2}}},
        {"128-character name", {{SetNameLen, 128, 0}}},
        {"129-character name", {{SetNameLen, 129, -3}, {SetAgain, 0, -2}}},
        {"10 + 5 read back", {{SetDir, 0, 0}, {Write, 10, 0}, {Write, 5, 0}, {Size, 15, 0}, {Read, 100, 15}, {Size, 0, 0}, {Read, 100, 0}}},
        {"write after read", {{SetDir, 0, 0}, {Write, 10, 0}, {Read, 100, 10}, {Write, 1, -2}, {Close, 0, 0}, {Write, 2, 0}, {Size, 2, 0}}},
        {"seek write keeps the count", {{SetDir, 0, 0}, {Write, 20, 0}, {SeekWrite, 4, 0}, {Size, 20, 0}, {Write, 1, 0}, {Read, 100, 21}}},
        {"open a 1000-byte file", {{SetDir, 0, 0}, {OpenSized, 1000, 0}, {Size, 1000, 0}, {Read, 2000, 1000}}},
        {"open a missing file", {{SetDir, 0, 0}, {OpenMissing, 0, -10}}},
        {"delete without a write", {{SetDir, 0, 0}, {Delete, 0, 0}}},
    };
    const fs::path sized = dir / "sized.bin";
    std::ofstream(sized, std::ios::binary) << std::string(1000, 'q');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FMTLIBPdfDiskParam* d = nullptr;
        ASSERT_EQ(FmtLibPdfDiskInit(&d), 0);
        std::vector<char> buf(4096, 'b');
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            int32_t rc = 0;
            switch (s.op) {
            case SetDir: rc = FmtLibPdfDiskSetParam(d, 3, dir.c_str(), "fmtl_pdf_makerxref.tmp"); break;
            case SetDirLen: rc = FmtLibPdfDiskSetParam(d, 3, std::string(size_t(s.arg), 'd').c_str(), "x.tmp"); break;
            case SetNameLen:  // 64 + "/" + "3" + suffix
                rc = FmtLibPdfDiskSetParam(d, 3, std::string(64, 'd').c_str(), std::string(size_t(s.arg - 66), 's').c_str());
                break;
            case SetAgain: rc = FmtLibPdfDiskSetParam(d, 3, dir.c_str(), "x.tmp"); break;
            case Write: rc = FmtLibPdfDiskWrite(d, buf.data(), s.arg); break;
            case Read: rc = FmtLibPdfDiskRead(d, buf.data(), s.arg); break;
            case Size: {
                int n = -1;
                rc = FmtLibPdfDiskGetSize(d, &n);
                EXPECT_EQ(n, s.arg);
                break;
            }
            case SeekWrite: rc = FmtLibPdfDiskSeekWrite(d, 0, SEEK_SET, buf.data(), s.arg); break;
            case Close: rc = FmtLibPdfDiskClose(d); break;
            case Delete: rc = FmtLibPdfDiskDelete(d); break;
            case OpenSized: rc = FmtLibPdfDiskOpen(d, sized.c_str()); break;
            case OpenMissing: rc = FmtLibPdfDiskOpen(d, (dir / "missing.bin").c_str()); break;
            }
            EXPECT_EQ(rc, s.rc);
        }
        if (d->status >= FMTL_PDF_DISK_CLOSED && d->path[0] != 0 && std::string(d->path) != sized.string()) FmtLibPdfDiskDelete(d);
        else FmtLibPdfDiskClose(d);
        FmtLibPdfDiskEnd(d);
    }
    fs::remove(sized);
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

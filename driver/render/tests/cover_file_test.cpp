// The prepared cover sheet's file: opened only when it exists and not shared, read in pieces
// of 512 bytes, and closed at its end.
#include "cover_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

class CoverFile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(plat::hostPath(u"C:\\drv"));
        std::ofstream out(plat::hostPath(u"C:\\drv\\COVER.CVR"), std::ios::binary);
        for (int i = 0; i < 1000; ++i) bytes.push_back(BYTE(i * 7));
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void TearDown() override {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        fs::remove_all(plat::hostPath(u"C:\\drv"));
    }
    // Whether another reader could take the file for itself, that is whether it is closed.
    static bool closed() {
        HANDLE other = CreateFileW(u"C:\\drv\\COVER.CVR", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (other == INVALID_HANDLE_VALUE) return false;
        CloseHandle(other);
        return true;
    }
    std::vector<BYTE> bytes;
    HANDLE file = INVALID_HANDLE_VALUE;
};

TEST_F(CoverFile, ReadsItAllThenEndsAndCloses) {
    file = CoverFile_OpenIn(u"C:\\drv\\", u"COVER.CVR");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(closed()) << "the file is not shared while it is read";
    std::vector<BYTE> buffer(16384, 0xEE);
    ASSERT_EQ(CoverFile_Read(file, DWORD(buffer.size()), buffer.data()), 1000);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
    EXPECT_EQ(buffer[1000], 0xEE);
    EXPECT_EQ(CoverFile_Read(file, DWORD(buffer.size()), buffer.data()), 0);
    file = INVALID_HANDLE_VALUE;  // closed by the read
    EXPECT_TRUE(closed());
}

TEST_F(CoverFile, ReadsNoMoreThanAskedInPiecesOf512) {
    file = CoverFile_OpenIn(u"C:\\drv\\", u"COVER.CVR");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<BYTE> buffer(1024, 0xEE);
    const struct {
        DWORD max;
        int got;
    } steps[] = {{600, 600}, {300, 300}, {512, 100}, {512, 0}};
    size_t at = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.max);
        std::fill(buffer.begin(), buffer.end(), BYTE(0xEE));
        ASSERT_EQ(CoverFile_Read(file, s.max, buffer.data()), s.got);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + s.got, bytes.begin() + long(at)));
        EXPECT_EQ(buffer[s.max], 0xEE);
        at += size_t(s.got);
    }
    file = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(closed());
}

TEST_F(CoverFile, MissingFileOrNameIsNotOpened) {
    EXPECT_EQ(CoverFile_OpenIn(u"C:\\drv\\", u"ABSENT.CVR"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CoverFile_OpenIn(u"C:\\drv\\", u""), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CoverFile_OpenIn(nullptr, u"COVER.CVR"), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\drv\\ABSENT.CVR"))) << "opening creates nothing";
    EXPECT_EQ(CoverFile_Read(INVALID_HANDLE_VALUE, 512, nullptr), -1);
}

}  // namespace

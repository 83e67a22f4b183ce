// File mappings: views outlive their handles, writable views change their file, a name is one
// mapping for every process of the machine, and what cannot be mapped.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "named_object_files.h"
#include "test_child.h"

namespace fs = std::filesystem;

namespace {

class FileMapping : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c";
        fs::create_directories(dir);
        std::ofstream(dir / "data.bin", std::ios::binary) << "0123456789";
        std::ofstream(dir / "empty.bin", std::ios::binary);
    }
    static HANDLE open(const char16_t* path, DWORD access) {
        return CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    fs::path dir;
};

TEST_F(FileMapping, ViewOutlivesTheHandles) {
    HANDLE file = open(u"C:\\data.bin", GENERIC_READ);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_TRUE(CloseHandle(file));
    const char* whole = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    const char* part = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 4));
    EXPECT_TRUE(CloseHandle(mapping));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::memcmp(whole, "0123456789", 10), 0);
    EXPECT_EQ(std::memcmp(part, "0123", 4), 0);
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_TRUE(UnmapViewOfFile(part));
    EXPECT_FALSE(UnmapViewOfFile(part));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
}

TEST_F(FileMapping, WhatCannotBeMapped) {
    HANDLE empty = open(u"C:\\empty.bin", GENERIC_READ);
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
    CloseHandle(empty);

    HANDLE writeOnly = open(u"C:\\data.bin", GENERIC_WRITE);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingW(writeOnly, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(writeOnly);

    HANDLE file = open(u"C:\\data.bin", GENERIC_READ);
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << "a writable mapping needs a handle that may write";
    EXPECT_EQ(CreateFileMappingW(file, nullptr, 0x40 /* executable */, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 11, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY)) << "a read-only mapping cannot grow its file";
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 11), nullptr);  // beyond the file
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 0), nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(mapping, 0), WAIT_FAILED) << "a mapping is no waitable object";
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << "memory needs a size";
}

TEST_F(FileMapping, AWritableViewChangesTheFileAndGrowsIt) {
    HANDLE file = open(u"C:\\data.bin", GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 12, nullptr);
    ASSERT_NE(mapping, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::memcpy(view, "ab", 2);
    std::memcpy(view + 10, "yz", 2);
    EXPECT_TRUE(FlushViewOfFile(view + 1, 0));
    EXPECT_FALSE(FlushViewOfFile(&mapping, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
    EXPECT_TRUE(UnmapViewOfFile(view));
    CloseHandle(mapping);
    CloseHandle(file);
    std::ifstream in(dir / "data.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "ab23456789yz");
}

TEST_F(FileMapping, ANameIsOneMappingUntilItsLastHandleAndViewGo) {
    HANDLE file = open(u"C:\\data.bin", GENERIC_READ);
    HANDLE first = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, u"mapfile");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    CloseHandle(file);
    // Another file under the same name answers the first mapping.
    std::ofstream(dir / "other.bin", std::ios::binary) << "other";
    HANDLE otherFile = open(u"C:\\other.bin", GENERIC_READ);
    HANDLE second = CreateFileMappingW(otherFile, nullptr, PAGE_READONLY, 0, 0, u"mapfile");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    CloseHandle(otherFile);
    const char* view = static_cast<const char*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, "0123456789", 10), 0);
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_WRITE, FALSE, u"mapfile"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(first);
    CloseHandle(second);
    HANDLE opened = OpenFileMappingW(FILE_MAP_READ, FALSE, u"mapfile");
    EXPECT_NE(opened, nullptr) << "the view holds the name";
    CloseHandle(opened);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, u"mapfile"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(namedObjectFiles(), 0u) << "the name and its side file went with the last view";
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"section-name");
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, u"section-name"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << "a name of another kind of object";
    CloseHandle(mutex);
}

TEST_F(FileMapping, ANamedMemoryMappingIsSharedWithAnotherProcess) {
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 100000, u"m714e-shared");
    ASSERT_NE(mapping, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 65536, 0));
    ASSERT_NE(view, nullptr);
    std::memcpy(view, "parent", 6);
    const pid_t child = m714e::test::spawnChild("FileMappingChild.WritesTheSharedMemory");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child), 0);
    EXPECT_EQ(std::memcmp(view, "child!", 6), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    CloseHandle(mapping);
    EXPECT_EQ(namedObjectFiles(), 0u);
}

TEST(FileMappingChild, WritesTheSharedMemory) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "runs only as the child of ANamedMemoryMappingIsSharedWithAnotherProcess";
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, u"m714e-shared");
    ASSERT_NE(mapping, nullptr);
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 65536, 34464));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, "parent", 6), 0);
    std::memcpy(view, "child!", 6);
    EXPECT_TRUE(UnmapViewOfFile(view));
    CloseHandle(mapping);
}

}  // namespace

// SetupAPI's cabinet iteration: what the callback is told, where files are written and how
// (whole, owner-only, with the cabinet's dates), and how skips, aborts, read-only targets and
// unreadable cabinets end. The cabinets come from libgcab; cabextract checks what was written.
#include <gtest/gtest.h>

#include <windows.h>
#include <setupapi.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_cabinet.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;
using m714e::test::CabEntry;

namespace {

const std::u16string kCabinet = u"C:\\cabs\\drivers.cab";
const std::u16string kOut = u"C:\\cabs\\out";

// The case's own cabinet and destination, gone with it.
class Cabinet : public ::testing::Test {
protected:
    void make(const std::vector<CabEntry>& entries) {
        const std::string image = m714e::test::makeCabinet(entries);
        ASSERT_FALSE(image.empty());
        m714e::test::put(plat::hostPath(kCabinet), image);
        fs::create_directories(plat::hostPath(kOut));
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(plat::hostPath(kOut), fs::perms::owner_all, ec);
        for (const auto& e : fs::recursive_directory_iterator(plat::hostPath(u"C:\\cabs"), ec))
            fs::permissions(e.path(), fs::perms::owner_all, ec);
        fs::remove_all(plat::hostPath(u"C:\\cabs"), ec);
    }
};

struct Seen {
    std::vector<std::u16string> names;
    std::vector<WORD> dates, times;
    std::vector<UINT> extracted;  // the Win32Error of each written file
    std::u16string cabinetFile, cabinetPath;
    UINT answer = FILEOP_DOIT;   // for every file
    size_t abortAt = size_t(-1);  // the file whose notification aborts
    DWORD abortError = ERROR_SUCCESS;
    std::u16string into = kOut;
};

UINT CALLBACK note(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
    auto* seen = static_cast<Seen*>(context);
    if (notification == SPFILENOTIFY_CABINETINFO) {
        const auto* info = reinterpret_cast<const CABINET_INFO_W*>(param1);
        seen->cabinetPath = info->CabinetPath;
        seen->cabinetFile = info->CabinetFile;
        return NO_ERROR;
    }
    if (notification == SPFILENOTIFY_FILEEXTRACTED) {
        seen->extracted.push_back(reinterpret_cast<const FILEPATHS_W*>(param1)->Win32Error);
        return NO_ERROR;
    }
    auto* in = reinterpret_cast<FILE_IN_CABINET_INFO_W*>(param1);
    seen->names.push_back(in->NameInCabinet);
    seen->dates.push_back(in->DosDate);
    seen->times.push_back(in->DosTime);
    if (seen->names.size() - 1 == seen->abortAt) {
        SetLastError(seen->abortError);
        return FILEOP_ABORT;
    }
    const std::u16string target = seen->into + u"\\" + in->NameInCabinet;
    target.copy(in->FullTargetName, MAX_PATH - 1);
    in->FullTargetName[std::min<size_t>(target.size(), MAX_PATH - 1)] = 0;
    return seen->answer;
}

fs::path out(const char* name) { return plat::hostPath(kOut) / name; }

}  // namespace

TEST_F(Cabinet, EveryFileIsToldAndWrittenAsCabextractUnpacksIt) {
    make({{"a.txt", "first file"}, {"b.bin", std::string(70000, 'b') + "end", 2019, 2, 28, 23, 59, 58}});
    Seen seen;
    ASSERT_TRUE(SetupIterateCabinetW(kCabinet.c_str(), 0, note, &seen)) << GetLastError();
    EXPECT_EQ(seen.cabinetPath, u"C:\\cabs\\");
    EXPECT_EQ(seen.cabinetFile, u"drivers.cab");
    EXPECT_EQ(seen.names, (std::vector<std::u16string>{u"a.txt", u"b.bin"}));
    EXPECT_EQ(seen.dates, (std::vector<WORD>{WORD((41 << 9) | (6 << 5) | 15), WORD((39 << 9) | (2 << 5) | 28)}));
    EXPECT_EQ(seen.times, (std::vector<WORD>{WORD((10 << 11) | (20 << 5) | 15), WORD((23 << 11) | (59 << 5) | 29)}));
    EXPECT_EQ(seen.extracted, (std::vector<UINT>{0, 0}));
    // cabextract's own unpacking of the same cabinet holds the same bytes.
    const fs::path theirs = plat::hostPath(u"C:\\cabs\\theirs");
    fs::create_directories(theirs);
    const m714e::test::Outcome unpacked = m714e::test::runCommand(
        "cabextract -q -d " + theirs.string() + " " + plat::hostPath(kCabinet).string());
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    for (const char* name : {"a.txt", "b.bin"})
        EXPECT_EQ(m714e::test::slurp(out(name)), m714e::test::slurp(theirs / name)) << name;
    // The files are the owner's alone.
    for (const char* name : {"a.txt", "b.bin"}) {
        struct stat st;
        ASSERT_EQ(::stat(out(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << name;
    }
    // The file carries the cabinet's date and time.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::u16string b = kOut + u"\\b.bin";
    ASSERT_TRUE(GetFileAttributesExW(b.c_str(), GetFileExInfoStandard, &data));
    FILETIME local{};
    WORD date = 0, time = 0;
    ASSERT_TRUE(FileTimeToLocalFileTime(&data.ftLastWriteTime, &local));
    ASSERT_TRUE(FileTimeToDosDateTime(&local, &date, &time));
    EXPECT_EQ(date, seen.dates[1]);
    EXPECT_EQ(time, seen.times[1]);
    // Nothing but the files is left in the folder.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(plat::hostPath(kOut))) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
}

TEST_F(Cabinet, SkipsAbortsAndTargetsThatCannotBeWritten) {
    make({{"a.txt", "first"}, {"b.txt", "second"}, {"c.txt", "third"}});
    {
        Seen seen;
        seen.answer = FILEOP_SKIP;
        EXPECT_TRUE(SetupIterateCabinetW(kCabinet.c_str(), 0, note, &seen));
        EXPECT_EQ(seen.names.size(), 3u);
        EXPECT_TRUE(seen.extracted.empty());
        EXPECT_FALSE(fs::exists(out("a.txt")));
    }
    {
        Seen seen;
        seen.abortAt = 1;
        seen.abortError = ERROR_BAD_PATHNAME;
        EXPECT_FALSE(SetupIterateCabinetW(kCabinet.c_str(), 0, note, &seen));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_PATHNAME)) << "the callback's error";
        EXPECT_EQ(seen.names.size(), 2u);
        EXPECT_TRUE(fs::exists(out("a.txt")));
        EXPECT_FALSE(fs::exists(out("b.txt")));
    }
    {
        Seen seen;
        seen.abortAt = 0;
        EXPECT_FALSE(SetupIterateCabinetW(kCabinet.c_str(), 0, note, &seen));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_OPERATION_ABORTED)) << "an abort without a reason";
    }
    // A read-only file stays as it was; a folder that is not there is no place to write.
    m714e::test::put(out("b.txt"), "kept");
    const std::u16string b = kOut + u"\\b.txt";
    ASSERT_TRUE(SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_READONLY));
    Seen seen;
    EXPECT_TRUE(SetupIterateCabinetW(kCabinet.c_str(), 0, note, &seen));
    EXPECT_EQ(seen.extracted, (std::vector<UINT>{0, ERROR_ACCESS_DENIED, 0}));
    EXPECT_EQ(m714e::test::slurp(out("b.txt")), "kept");
    Seen nowhere;
    nowhere.into = kOut + u"\\missing";
    EXPECT_TRUE(SetupIterateCabinetW(kCabinet.c_str(), 0, note, &nowhere));
    EXPECT_EQ(nowhere.extracted, (std::vector<UINT>(3, ERROR_PATH_NOT_FOUND)));
}

TEST_F(Cabinet, WhatIsNoCabinetIsRefused) {
    Seen seen;
    EXPECT_FALSE(SetupIterateCabinetW(u"C:\\cabs\\none.cab", 0, note, &seen));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    m714e::test::put(plat::hostPath(u"C:\\cabs\\text.cab"), "MSCF but not really a cabinet at all");
    EXPECT_FALSE(SetupIterateCabinetW(u"C:\\cabs\\text.cab", 0, note, &seen));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
    EXPECT_TRUE(seen.names.empty());
    EXPECT_FALSE(SetupIterateCabinetW(kCabinet.c_str(), 0, nullptr, &seen));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

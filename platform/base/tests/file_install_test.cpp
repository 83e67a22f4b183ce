// Installing a file through the version calls: where it is and where it belongs, a refused
// install that keeps its temporary file, and the forced install that puts it in place.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

fs::path host(const std::u16string& p) { return plat::hostPath(p); }
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
// The module with a version resource (3.1.4.15) the loader tests build.
const fs::path kVersioned = fs::read_symlink("/proc/self/exe").parent_path() / "modtest.so";

size_t filesIn(const fs::path& folder) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) n += entry.is_regular_file();
    return n;
}

TEST(FileInstall, TheFileIsFoundWhereItIsAndBelongsWhereItsKindSays) {
    WCHAR system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    fs::create_directories(host(system));
    fs::create_directories(host(u"C:\\App"));
    std::ofstream(host(std::u16string(system) + u"\\shared.dll")) << "shared";
    std::ofstream(host(u"C:\\App\\own.dll")) << "own";
    const struct {
        DWORD flags;
        const char16_t* file;
        std::u16string current, destination;
        DWORD answer;
    } cases[] = {
        {VFFF_ISSHAREDFILE, u"shared.dll", system, system, 0},
        {VFFF_ISSHAREDFILE, u"own.dll", u"C:\\App", system, VFF_CURNEDEST},
        {0, u"own.dll", u"C:\\App", u"C:\\App", 0},
        {0, u"shared.dll", system, u"C:\\App", VFF_CURNEDEST},
        {VFFF_ISSHAREDFILE, u"nowhere.dll", u"", system, 0},
    };
    for (const auto& c : cases) {
        WCHAR current[MAX_PATH], destination[MAX_PATH];
        UINT currentUnits = MAX_PATH, destinationUnits = MAX_PATH;
        EXPECT_EQ(VerFindFileW(c.flags, c.file, u"C:\\Windows", u"C:\\App\\", current, &currentUnits, destination,
                               &destinationUnits),
                  c.answer);
        EXPECT_EQ(std::u16string(current), c.current);
        EXPECT_EQ(std::u16string(destination), c.destination);
        EXPECT_EQ(currentUnits, c.current.size() + 1);
    }
    WCHAR small[4], destination[MAX_PATH];
    UINT smallUnits = 4, destinationUnits = MAX_PATH;
    EXPECT_EQ(VerFindFileW(VFFF_ISSHAREDFILE, u"own.dll", u"C:\\Windows", u"C:\\App", small, &smallUnits, destination,
                           &destinationUnits),
              DWORD(VFF_CURNEDEST | VFF_BUFFTOOSMALL));
    EXPECT_EQ(smallUnits, 7u);
}

TEST(FileInstall, AnOlderSourceIsRefusedWithItsTemporaryFileWhichAForcedCallInstalls) {
    fs::create_directories(host(u"C:\\Source"));
    fs::create_directories(host(u"C:\\Target"));
    // A source without a version is older than any installed version.
    std::ofstream(host(u"C:\\Source\\lib.dll")) << "no version";
    fs::copy_file(kVersioned, host(u"C:\\Target\\lib.dll"));
    const std::string installed = slurp(host(u"C:\\Target\\lib.dll"));
    WCHAR temporary[MAX_PATH] = {};
    UINT units = MAX_PATH;
    EXPECT_EQ(VerInstallFileW(0, u"lib.dll", u"lib.dll", u"C:\\Source", u"C:\\Target", u"C:\\Target", temporary, &units),
              DWORD(VIF_SRCOLD | VIF_TEMPFILE));
    EXPECT_EQ(slurp(host(u"C:\\Target\\lib.dll")), installed) << "the installed file stays";
    ASSERT_NE(temporary[0], 0);
    EXPECT_EQ(slurp(host(std::u16string(u"C:\\Target\\") + temporary)), "no version");
    units = MAX_PATH;
    EXPECT_EQ(VerInstallFileW(VIFF_FORCEINSTALL, u"lib.dll", u"lib.dll", u"C:\\Source", u"C:\\Target", u"C:\\Target",
                              temporary, &units),
              0u);
    EXPECT_EQ(slurp(host(u"C:\\Target\\lib.dll")), "no version");
    EXPECT_EQ(filesIn(host(u"C:\\Target")), 1u) << "the temporary file went into the file's place";
    // A newer source needs no force; the copy in the folder it was found in goes unless kept.
    fs::create_directories(host(u"C:\\Old"));
    std::ofstream(host(u"C:\\Old\\lib.dll")) << "old copy";
    fs::remove(host(u"C:\\Source\\lib.dll"));
    fs::copy_file(kVersioned, host(u"C:\\Source\\lib.dll"));
    for (DWORD flags : {DWORD(VIFF_DONTDELETEOLD), DWORD(0)}) {
        units = MAX_PATH;
        EXPECT_EQ(VerInstallFileW(flags, u"lib.dll", u"lib.dll", u"C:\\Source", u"C:\\Target", u"C:\\Old", temporary,
                                  &units),
                  0u);
        EXPECT_EQ(fs::exists(host(u"C:\\Old\\lib.dll")), flags == VIFF_DONTDELETEOLD);
    }
    EXPECT_EQ(slurp(host(u"C:\\Target\\lib.dll")), installed);
    units = MAX_PATH;
    EXPECT_EQ(VerInstallFileW(0, u"gone.dll", u"gone.dll", u"C:\\Source", u"C:\\Target", u"", temporary, &units),
              DWORD(VIF_CANNOTREADSRC));
    EXPECT_EQ(filesIn(host(u"C:\\Target")), 1u);
}

}  // namespace

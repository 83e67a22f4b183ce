// Paper margins in their stored forms (the printer-wide array, the user's seeded key) and the
// registry of temporary files swept by their owner windows and their age on the moved clock.
#include <winuser.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drvmem.h"
#include "paper_margins.h"
#include "printer_fixture.h"
#include "printer_store.h"
#include "temp_files.h"
#include "win/plat_clock.h"

using namespace printer_fixture;

namespace {

PaperMargin M(LONG a, LONG b, LONG c, LONG d) { return PaperMargin{{a, b, c, d}}; }
bool same(const PaperMargin& x, const PaperMargin& y) { return !std::memcmp(&x, &y, sizeof x); }

constexpr const char16_t* kMachine = u"SOFTWARE\\Corvane\\M714e";
constexpr const char16_t* kTempKey = u"SOFTWARE\\Corvane\\M714e\\Printers\\TempFile";

}  // namespace

TEST(MarginOrder, KindsAndDefault) {
    const struct {
        int kind;
        PaperMargin stored;
    } cases[] = {{1, M(1, 2, 4, 3)}, {2, M(3, 4, 1, 2)}};
    for (const auto& c : cases) {
        PaperMargin external = M(1, 2, 3, 4), stored{}, back{};
        ASSERT_EQ(PaperMargin_Convert(kMarginToStored, c.kind, &stored, &external), kMarginOk);
        EXPECT_TRUE(same(stored, c.stored)) << c.kind;
        ASSERT_EQ(PaperMargin_Convert(kMarginToExternal, c.kind, &stored, &back), kMarginOk);
        EXPECT_TRUE(same(back, external)) << c.kind;
    }
    PaperMargin a{}, b{};
    EXPECT_EQ(PaperMargin_Convert(kMarginToStored, 3, &a, &b), kMarginBadArgument);
    EXPECT_EQ(PaperMargin_Convert(0, 1, &a, &b), kMarginBadArgument);
    ASSERT_EQ(PaperMargin_GetDefault(2, &a), kMarginOk);
    EXPECT_TRUE(same(a, M(46, 46, 46, 46)));
}

class Margins : public ModelPrinter {
protected:
    void TearDown() override {
        (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::u16string(kMachine) + u"\\Paper Margin").c_str());
        (void)RegDeleteKeyW(HKEY_LOCAL_MACHINE, (std::u16string(kMachine) + u"\\Paper Margin").c_str());
        ModelPrinter::TearDown();
    }
};

TEST_F(Margins, PrinterWideArrayRoundTrips) {
    MarginTable* table = PaperMargin_Load(printer);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 0u);
    EXPECT_EQ(PaperMargin_Save(printer, table), kMarginBadArgument);
    const PaperMargin a4 = M(10, 20, 30, 40), letter = M(5, 6, 7, 8);
    ASSERT_EQ(PaperMargin_Set(printer, table, 9, 1, &a4), kMarginOk);
    ASSERT_EQ(PaperMargin_Set(printer, table, 1, 2, &letter), kMarginOk);
    ASSERT_EQ(PaperMargin_Set(printer, table, 9, 1, &letter), kMarginOk);  // replaces, does not grow
    EXPECT_EQ(table->count, 2u);
    ASSERT_EQ(PaperMargin_Save(printer, table), kMarginOk);
    EXPECT_EQ(PaperMargin_Free(table), kMarginOk);
    EXPECT_EQ(PaperMargin_Free(nullptr), kMarginFailed);

    DWORD size = 0;
    ASSERT_TRUE(PrinterData_GetSized(printer, kSizedPaperMargins, nullptr, &size));
    EXPECT_EQ(size, 40u);
    table = PaperMargin_Load(printer);
    ASSERT_EQ(table->count, 2u);
    WORD paper = 0, zero = 7;
    std::memcpy(&paper, table->entries + 20, 2);
    std::memcpy(&zero, table->entries + 22, 2);
    EXPECT_EQ(paper, 1);
    EXPECT_EQ(zero, 0);
    PaperMargin got{};
    ASSERT_EQ(PaperMargin_FindConverted(printer, table, 9, 1, &got), kMarginOk);
    EXPECT_TRUE(same(got, letter));
    EXPECT_EQ(PaperMargin_Find(printer, table, 11, &got), kMarginFailed);
    // Resolution: the table's entry, else the default, in the caller's kind.
    ASSERT_EQ(PaperMargin_Resolve(printer, description, 1, &got, nullptr, table, 0, 2), kMarginOk);
    EXPECT_TRUE(same(got, letter));
    ASSERT_EQ(PaperMargin_Resolve(printer, description, 11, &got, nullptr, table, 0, 2), kMarginOk);
    EXPECT_TRUE(same(got, M(46, 46, 46, 46)));
    EXPECT_EQ(PaperMargin_DeleteKey(printer, description, 0, nullptr), kMarginOk);
    EXPECT_FALSE(PrinterData_GetSized(printer, kSizedPaperMargins, nullptr, &size));
    (void)PaperMargin_Free(table);
}

TEST_F(Margins, UserKeySeededOnFirstUse) {
    // With a machine-wide key its values come along.
    HKEY seed = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kMachine) + u"\\Paper Margin").c_str(), 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &seed, nullptr),
              ERROR_SUCCESS);
    BYTE value[20] = {};
    const DWORD nine = 9;
    const PaperMargin seeded = M(11, 12, 13, 14);
    std::memcpy(value, &nine, 4);
    std::memcpy(value + 4, &seeded, 16);
    ASSERT_EQ(RegSetValueExW(seed, u"9", 0, REG_BINARY, value, 20), ERROR_SUCCESS);
    RegCloseKey(seed);
    PaperMargin got{};
    ASSERT_EQ(PaperMargin_ReadValue(printer, description, nullptr, 9, &got), kMarginOk);
    EXPECT_TRUE(same(got, seeded));
    // The user's key is the user's now: a later change of the seed is not seen.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::u16string(kMachine) + u"\\Paper Margin").c_str()), ERROR_SUCCESS);
    const PaperMargin mine = M(1, 2, 3, 4);
    ASSERT_EQ(PaperMargin_WriteValueConverted(printer, description, kMachine, 1, 1, &mine), kMarginOk);
    ASSERT_EQ(PaperMargin_ReadValueConverted(printer, description, kMachine, 1, 1, &got), kMarginOk);
    EXPECT_TRUE(same(got, mine));
    ASSERT_EQ(PaperMargin_ReadValue(printer, description, nullptr, 1, &got), kMarginOk);
    EXPECT_TRUE(same(got, M(1, 2, 4, 3)));
    ASSERT_EQ(PaperMargin_Resolve(printer, description, 1, &got, nullptr, nullptr, 1, 1), kMarginOk);
    EXPECT_TRUE(same(got, mine));

    // Deleted with the flag: made again empty, without the seed.
    EXPECT_EQ(PaperMargin_DeleteKey(printer, description, 1, nullptr), kMarginOk);
    EXPECT_EQ(PaperMargin_ReadValue(printer, description, nullptr, 9, &got), kMarginReadFailed);
    HKEY key = nullptr;
    WCHAR* path = nullptr;
    ASSERT_EQ(PaperMargin_OpenUserKey(printer, description, nullptr, &key, &path), kMarginOk);
    ASSERT_NE(path, nullptr);
    EXPECT_NE(std::u16string(path).find(u"\\Paper Margin"), std::u16string::npos);
    DWORD values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 0u);
    RegCloseKey(key);
    Mem_Free(path);
}

TEST_F(Margins, UserKeyMadeEmptyWithoutASeed) {
    const std::u16string seedPath = std::u16string(kMachine) + u"\\Paper Margin";
    HKEY key = nullptr;
    ASSERT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, seedPath.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    WString userPath;
    ASSERT_TRUE(UserReg_Path(printer, description, u"Paper Margin", true, &userPath));
    ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, userPath.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);

    // The first read makes the user's key, empty, and finds nothing in it.
    PaperMargin got{};
    EXPECT_EQ(PaperMargin_ReadValue(printer, description, nullptr, 9, &got), kMarginReadFailed);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, userPath.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD subkeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(key);

    // That empty key is the user's own: a machine-wide key made afterwards is not copied in.
    HKEY seed = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, seedPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &seed,
                              nullptr),
              ERROR_SUCCESS);
    BYTE value[20] = {};
    const DWORD nine = 9;
    std::memcpy(value, &nine, 4);
    ASSERT_EQ(RegSetValueExW(seed, u"9", 0, REG_BINARY, value, 20), ERROR_SUCCESS);
    RegCloseKey(seed);
    EXPECT_EQ(PaperMargin_ReadValue(printer, description, nullptr, 9, &got), kMarginReadFailed);
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, userPath.c_str());
    (void)RegDeleteKeyW(HKEY_CURRENT_USER, userPath.c_str());
}

class TempFiles : public ModelPrinter {
protected:
    void SetUp() override {
        ModelPrinter::SetUp();
        dir = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Temp/drvui";
        std::filesystem::create_directories(dir);
        clock = std::make_shared<plat::ManualClock>();
        plat::setClock(clock);
        module = reinterpret_cast<HINSTANCE>(uintptr_t(0x7000));
        top = CreateWindowExW(0, WC_DIALOG, u"Sheet", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, module, nullptr);
        page = CreateWindowExW(0, WC_DIALOG, u"Page", WS_CHILD, 0, 0, 1, 1, top, nullptr, nullptr, nullptr);
        ASSERT_TRUE(top && page);
    }
    void TearDown() override {
        if (IsWindow(top)) DestroyWindow(top);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, kTempKey);
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, kTempKey);
        plat::setClock(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        ModelPrinter::TearDown();
    }
    // A file here, under its Windows name; the clock is set to its last write.
    std::u16string file(const char* name) {
        std::ofstream(dir / name) << "preview";
        const std::u16string path = u"C:\\Temp\\drvui\\" + std::u16string(name, name + std::strlen(name));
        WIN32_FILE_ATTRIBUTE_DATA data{};
        EXPECT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
        written = (INT64(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        clock->setWallFileTime(written);
        return path;
    }
    void daysLater(double days) { clock->setWallFileTime(written + INT64(days * 86400.0 * 1e7)); }
    std::vector<std::u16string> entries() {
        std::vector<std::u16string> names;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kTempKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
        for (DWORD i = 0;; ++i) {
            WCHAR name[64];
            DWORD units = 64;
            if (RegEnumValueW(key, i, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.push_back(name);
        }
        RegCloseKey(key);
        return names;
    }
    bool exists(const char* name) { return std::filesystem::exists(dir / name); }
    std::filesystem::path dir;
    std::shared_ptr<plat::ManualClock> clock;
    INT64 written = 0;
    HINSTANCE module = nullptr;
    HWND top = nullptr, page = nullptr;
};

TEST_F(TempFiles, RegisteredOncePerWindow) {
    const std::u16string a = file("a.tmp"), b = file("b.tmp");
    TempFile_RegisterForWindow(description, page, a.c_str());
    TempFile_RegisterForWindow(description, page, a.c_str());
    std::u16string upper = a;
    upper[3] = u'T';  // the path compares without case
    TempFile_RegisterForWindow(description, top, upper.c_str());
    EXPECT_EQ(entries(), (std::vector<std::u16string>{u"DFaxInfo_1"}));
    TempFile_RegisterForWindow(description, page, b.c_str());
    EXPECT_EQ(entries(), (std::vector<std::u16string>{u"DFaxInfo_1", u"DFaxInfo_2"}));
    TempFileEntry e{};
    DWORD size = sizeof e;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kTempKey, u"DFaxInfo_1", RRF_RT_REG_BINARY, nullptr, &e, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(e.window, UINT64(reinterpret_cast<uintptr_t>(top)));  // the top-level owner
    EXPECT_EQ(e.instance, UINT64(reinterpret_cast<uintptr_t>(module)));
}

TEST_F(TempFiles, SweptByOwnerAndAge) {
    const std::u16string kept = file("kept.tmp");
    TempFile_RegisterForWindow(description, page, kept.c_str());
    HWND other = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, module, nullptr);
    const std::u16string old = file("old.tmp");
    TempFile_RegisterForWindow(description, other, old.c_str());
    const std::u16string gone = file("gone.tmp");
    TempFile_RegisterForWindow(description, other, gone.c_str());
    ASSERT_EQ(entries().size(), 3u);
    DestroyWindow(other);
    std::filesystem::remove(dir / "gone.tmp");  // an entry whose file is missing goes at once

    daysLater(6);
    TempFile_Cleanup(description, nullptr, nullptr);
    EXPECT_EQ(entries(), (std::vector<std::u16string>{u"DFaxInfo_1", u"DFaxInfo_2"}));
    EXPECT_TRUE(exists("old.tmp"));

    daysLater(7);
    TempFile_Cleanup(description, nullptr, nullptr);
    EXPECT_EQ(entries(), (std::vector<std::u16string>{u"DFaxInfo_1"}));
    EXPECT_FALSE(exists("old.tmp"));
    EXPECT_TRUE(exists("kept.tmp"));  // its window is open

    // A window of the same handle but another module is not the owner.
    SetWindowLongPtrW(top, GWLP_HINSTANCE, 0x7100);
    TempFile_Cleanup(description, nullptr, nullptr);
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(exists("kept.tmp"));
}

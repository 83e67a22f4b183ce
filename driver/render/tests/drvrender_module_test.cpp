// drvrender.so as the spooler's engine meets it: its exports, the enable table, the traced entry
// layer, PDEV creation from the spooled device mode with GDIINFO and DEVINFO, the page forms the
// PDEV picks, the signature checks, and the device surface with its hooks through CreateDCW.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "devmode_convert.h"
#include "devmode_upgrade.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "m714e_install.h"
#include "module_paths.h"
#include "page_forms.h"
#include "rd_settings.h"
#include "test_files.h"
#include "module_fixture.h"
#include "win/plat.h"

namespace fs = std::filesystem;
using rendertest::allLogs;
using rendertest::driverDir;
using rendertest::kKindShort;
using rendertest::kKindWord;
using rendertest::logFile;
using rendertest::Module;

namespace {

const char* const kExports[] = {
    "DrvEnableDriver",  "DrvDisableDriver",     "DrvQueryDriverInfo", "DrvEnablePDEV",   "DrvCompletePDEV",
    "DrvResetPDEV",     "DrvEnableSurface",     "DrvDisableSurface",  "DrvDisablePDEV",  "DrvEscape",
    "DrvStartDoc",      "DrvStartPage",         "DrvSendPage",        "DrvEndDoc",       "DrvQueryFont",
    "DrvQueryFontTree", "DrvQueryFontData",     "DrvQueryAdvanceWidths", "DrvGetGlyphMode", "DrvTextOut",
    "DrvRealizeBrush",  "DrvBitBlt",            "DrvCopyBits",        "DrvStretchBlt",   "DrvStretchBltROP",
    "DrvStrokePath",    "DrvFillPath",          "DrvStrokeAndFillPath",
};

TEST_F(Module, ExportsExactlyTheEntryPoints) {
    const std::string so = (fs::read_symlink("/proc/self/exe").parent_path() / "drvrender.so").string();
    FILE* nm = popen(("nm -D --defined-only " + so).c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof(line), nm)) {
        std::istringstream in(line);
        std::string address, type, name;
        in >> address >> type >> name;
        if (!name.empty()) names.insert(name);
    }
    ASSERT_EQ(pclose(nm), 0);
    // The module's entry routine and resource directory are dynamic symbols only because this
    // platform's loader finds them by name.
    EXPECT_EQ(names.erase("DllMain"), 1u);
    EXPECT_EQ(names.erase("m714e_resources"), 1u);
    EXPECT_EQ(names, std::set<std::string>(std::begin(kExports), std::end(kExports)));
}

TEST_F(Module, EnableTableInTheEnginesOrder) {
    static constexpr ULONG kIndexes[] = {0, 7, 1, 2, 3, 4, 18, 20, 19, 23, 26, 27, 28, 53, 32, 14, 15, 16, 12, 33,
                                         35, 24, 34, 37, 69};
    static const char* const kNames[] = {
        "DrvEnablePDEV",    "DrvResetPDEV",  "DrvCompletePDEV",  "DrvDisablePDEV",   "DrvEnableSurface",
        "DrvDisableSurface", "DrvBitBlt",    "DrvStretchBlt",    "DrvCopyBits",      "DrvTextOut",
        "DrvQueryFont",     "DrvQueryFontTree", "DrvQueryFontData", "DrvQueryAdvanceWidths", "DrvSendPage",
        "DrvStrokePath",    "DrvFillPath",   "DrvStrokeAndFillPath", "DrvRealizeBrush", "DrvStartPage",
        "DrvStartDoc",      "DrvEscape",     "DrvEndDoc",        "DrvGetGlyphMode",  "DrvStretchBltROP"};
    ASSERT_EQ(table.size(), 25u);
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].iFunc, kIndexes[i]) << i;
        EXPECT_EQ(reinterpret_cast<void*>(table[i].pfn), reinterpret_cast<void*>(GetProcAddress(module, kNames[i])))
            << kNames[i];
    }
    struct {
        ULONG version, size;
    } const refused[] = {{0x1FFFF, 16}, {0x20000, 15}};
    for (const auto& r : refused) {
        DRVENABLEDATA ded{};
        SetLastError(0);
        EXPECT_FALSE(enableDriver(r.version, r.size, &ded));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_DRIVER_LEVEL));
    }
}

TEST_F(Module, QueryDriverInfoUserMode) {
    BYTE buffer[4] = {};
    DWORD needed = 0;
    EXPECT_FALSE(queryInfo(DRVQUERY_USERMODE, buffer, 3, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, 4u);
    EXPECT_TRUE(queryInfo(DRVQUERY_USERMODE, buffer, 4, &needed));
    EXPECT_EQ(buffer[0], 1);
    EXPECT_FALSE(queryInfo(2, buffer, 4, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(Module, OnlyTheSpooledDeviceModeIsTaken) {
    // A public part shorter than 220 bytes makes the whole shorter than 5456: its tail is not
    // read at all.
    struct Case {
        WORD size, extra, tail;
        bool taken;
    } const cases[] = {{220, 5236, 24, true},  {220, 5236, 23, false}, {220, 5236, 25, false},
                       {220, 5212, 24, false}, {200, 5236, 24, false}};
    for (const Case& c : cases) {
        spooled.dm.pub.dmSize = c.size;
        spooled.dm.pub.dmDriverExtra = c.extra;
        spooled.tailLength = c.tail;
        DrvPdev* pdev = enable();
        EXPECT_EQ(pdev != nullptr, c.taken) << c.size << " " << c.extra << " " << c.tail;
        if (pdev) disablePdev(reinterpret_cast<DHPDEV>(pdev));
    }
}

TEST_F(Module, NullArgumentsGiveNoPdev) {
    GDIINFO g{};
    DEVINFO d{};
    auto* dm = reinterpret_cast<DEVMODEW*>(&spooled);
    auto* gi = reinterpret_cast<ULONG*>(&g);
    HDEV hdev = reinterpret_cast<HDEV>(this);
    EXPECT_EQ(enablePdev(dm, nullptr, 0, nullptr, sizeof(g), nullptr, sizeof(d), &d, hdev, nullptr, printer), nullptr);
    EXPECT_EQ(enablePdev(dm, nullptr, 0, nullptr, sizeof(g), gi, sizeof(d), nullptr, hdev, nullptr, printer), nullptr);
    EXPECT_EQ(enablePdev(dm, nullptr, 0, nullptr, sizeof(g), gi, sizeof(d), &d, nullptr, nullptr, printer), nullptr);
    EXPECT_EQ(enablePdev(dm, nullptr, 0, nullptr, sizeof(g), gi, sizeof(d), &d, hdev, nullptr, nullptr), nullptr);
}

// A4 from the description's record (2100 x 2970 tenths of a millimetre, margins of 42) at two
// resolutions: the printable area is the sheet less its margins; sizes and offsets rounded up
// from a remainder of a half.
TEST_F(Module, GdiInfoForA4) {
    struct Case {
        SHORT dpi;
        ULONG horzRes, vertRes;
        LONG offset;
        LONG physX, physY;
        ULONG pattern;
    } const cases[] = {{600, 4762, 6817, 99, 4961, 7016, 7}, {1200, 9524, 13635, 198, 9921, 14031, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        spooled.dm.pub.dmFields = 0x3;
        set16(kSetOrientation, 1);
        set16(kSetPaperSize, 9);
        set16(kSetResolution, c.dpi);
        set16(21, c.dpi);
        GDIINFO g{};
        DrvPdev* pdev = enable(&g);
        ASSERT_NE(pdev, nullptr);
        EXPECT_EQ(g.ulVersion, 0x400u);
        EXPECT_EQ(g.ulTechnology, ULONG(DT_RASPRINTER));
        EXPECT_EQ(g.ulHorzSize, 202u);
        EXPECT_EQ(g.ulVertSize, 289u);
        EXPECT_EQ(g.ulHorzRes, c.horzRes);
        EXPECT_EQ(g.ulVertRes, c.vertRes);
        EXPECT_EQ(g.ptlPhysOffset.x, c.offset);
        EXPECT_EQ(g.ptlPhysOffset.y, c.offset);
        EXPECT_EQ(g.szlPhysSize.cx, c.physX);
        EXPECT_EQ(g.szlPhysSize.cy, c.physY);
        EXPECT_EQ(g.ulLogPixelsX, ULONG(c.dpi));
        EXPECT_EQ(g.flTextCaps, 0x19F7u);
        EXPECT_EQ(g.ulAspectX, ULONG(c.dpi));
        EXPECT_EQ(g.ulAspectXY, ULONG(c.dpi * 1414 / 1000));
        EXPECT_EQ(g.denStyleStep, c.dpi / 25);
        EXPECT_EQ(g.ciDevice.Red.x, 6380);
        EXPECT_EQ(g.ciDevice.AlignmentWhite.y, 3290);
        EXPECT_EQ(g.ciDevice.BlueGamma, 12500);
        EXPECT_EQ(g.ciDevice.MagentaInCyanDye, 585);
        EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 10000);
        EXPECT_EQ(g.ulHTPatternSize, c.pattern);
        EXPECT_EQ(g.flHTFlags, ULONG(HT_FLAG_HAS_BLACK_DYE));
        disablePdev(reinterpret_cast<DHPDEV>(pdev));
    }
}

TEST_F(Module, ShortBuffersGetTheirSizeAndNoMore) {
    struct {
        GDIINFO g;
        BYTE after[16];
    } gdi;
    struct {
        DEVINFO d;
        BYTE after[88];
    } dev;
    std::memset(&gdi, 0xAB, sizeof(gdi));
    std::memset(&dev, 0xAB, sizeof(dev));
    DrvPdev* pdev = enable(&gdi.g, &dev.d, 200, 400);
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(gdi.g.ulVersion, 0x400u);
    const BYTE* g = reinterpret_cast<const BYTE*>(&gdi);
    for (size_t i = 200; i < sizeof(gdi); ++i) ASSERT_EQ(g[i], 0xAB) << i;
    const BYTE* d = reinterpret_cast<const BYTE*>(&dev);
    for (size_t i = 312; i < sizeof(dev); ++i) ASSERT_EQ(d[i], 0xAB) << i;
    EXPECT_EQ(dev.d.flGraphicsCaps & 0x11Fu, 0x11Fu);
    EXPECT_EQ(dev.d.flGraphicsCaps & ~0x211Fu, 0u);
    EXPECT_EQ(dev.d.iDitherFormat, ULONG(BMF_24BPP));
    EXPECT_NE(dev.d.hpalDefault, nullptr);
    EXPECT_EQ(dev.d.cFonts, 3u);  // the model's three resident families
    disablePdev(reinterpret_cast<DHPDEV>(pdev));
}

TEST_F(Module, DamagedSignatureRefusedByEveryEntry) {
    for (size_t at : {offsetof(DrvPdev, signature), offsetof(DrvPdev, signatureEnd)}) {
        SCOPED_TRACE(at);
        DrvPdev* pdev = enable();
        ASSERT_NE(pdev, nullptr);
        DrvPdev* other = enable();
        ASSERT_NE(other, nullptr);
        auto* word = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(pdev) + at);
        const DWORD kept = *word;
        *word = 0x51504C45;
        const DHPDEV h = reinterpret_cast<DHPDEV>(pdev);
        SetLastError(0);
        EXPECT_EQ(enableSurface(h), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        completePdev(h, nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        EXPECT_FALSE(resetPdev(h, reinterpret_cast<DHPDEV>(other)));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SURFOBJ so{};
        so.dhpdev = h;
        SetLastError(0);
        EXPECT_FALSE(startDoc(&so, nullptr, 1));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        SetLastError(0);
        disablePdev(h);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        *word = kept;
        disablePdev(h);
        disablePdev(reinterpret_cast<DHPDEV>(other));
    }
}

TEST_F(Module, ResetOutsideADocumentCarriesTheJobDeviceMode) {
    DrvPdev* old = enable();
    DrvPdev* now = enable();
    ASSERT_TRUE(old && now);
    std::memset(&old->jobDevmode, 0x5A, sizeof(old->jobDevmode));
    const WORD copies = Pdev_GetSetting16(now, kSetCopies);
    EXPECT_TRUE(resetPdev(reinterpret_cast<DHPDEV>(old), reinterpret_cast<DHPDEV>(now)));
    EXPECT_EQ(std::memcmp(&now->jobDevmode, &old->jobDevmode, sizeof(DrvDevmode)), 0);
    EXPECT_EQ(now->ddiFlags, 0u);
    EXPECT_EQ(now->copies, copies);
    disablePdev(reinterpret_cast<DHPDEV>(old));
    disablePdev(reinterpret_cast<DHPDEV>(now));
}

TEST_F(Module, TraceLinesAndAConfigurationChangeAtTheNextPdev) {
    std::ofstream(driverDir() / "pelmor.cfg") << "[LOG]\nLog=0\n";
    DrvPdev* quiet = enable();
    ASSERT_NE(quiet, nullptr);
    disablePdev(reinterpret_cast<DHPDEV>(quiet));
    EXPECT_EQ(allLogs(), "");
    std::ofstream(driverDir() / "pelmor.cfg") << "[LOG]\nLog=3\n";
    DrvPdev* pdev = enable();
    ASSERT_NE(pdev, nullptr);
    char line[64];
    std::snprintf(line, sizeof(line), "OUT>>DrvEnablePDEV RetValue = 0x%08X", unsigned(uintptr_t(pdev)));
    RECTL dest{0, 0, 1, 1};
    SetLastError(0);
    EXPECT_FALSE(stretchRop(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, 0,
                            nullptr, 0xCCCC));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    disablePdev(reinterpret_cast<DHPDEV>(pdev));
    const std::string log = allLogs();
    EXPECT_NE(log.find("IN <<DrvEnablePDEV\r\n"), std::string::npos);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_NE(log.find("OUT>>DrvStretchBltROP RetValue = 0\r\n"), std::string::npos);
    EXPECT_NE(log.find("OUT>>DrvDisablePDEV\r\n"), std::string::npos);
    fs::remove(driverDir() / "pelmor.cfg");
}

// --- page forms, read from the PDEV the module made ---

struct FormCase {
    const char* what;
    DWORD fields;
    SHORT width, length;  // tenths of a millimetre
    SHORT orientation;
    DWORD formsFlag;
    WORD recordId;        // 0: no record
    LONG left, right;     // tenths; -1: not checked
    SHORT formWidth;      // the form's paper width in tenths
};

TEST_F(Module, DocumentFormsFromTheDeviceMode) {
    const FormCase cases[] = {
        {"within 1 mm of A4", 0xC, 2095, 2970, 1, 0, 9, 42, 2100 - 42, 2100},
        {"2 mm off every record", 0xC, 2120, 2970, 1, 0, 0, -1, -1, 2120},
        {"wider than the custom printable width", 0xC, 2500, 3000, 1, 0, 0, 171, 2500 - 170, 2500},
        {"the size step adds the odd unit", 0xC, 2101, 3000, 1, 0, 0, 0, 2100, 2101},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        spooled.dm.pub.dmFields = c.fields;
        set16(kSetPaperWidth, c.width);
        set16(kSetPaperLength, c.length);
        set16(kSetOrientation, c.orientation);
        spooled.userFormsInList = c.formsFlag;
        DrvPdev* pdev = enable();
        ASSERT_NE(pdev, nullptr);
        const PageForm& f = pdev->documentForm;
        EXPECT_EQ(f.record ? f.record->id : 0, c.recordId);
        EXPECT_EQ(f.width, Units_TenthsToMaster(c.formWidth));
        if (c.left >= 0) {
            EXPECT_EQ(f.left, Units_TenthsToMaster(c.left));
        }
        if (c.right >= 0) {
            EXPECT_EQ(f.right, Units_TenthsToMaster(c.right));
        }
        disablePdev(reinterpret_cast<DHPDEV>(pdev));
    }
}

TEST_F(Module, PrinterFormsFirstWithTheTailsFlag) {
    // A3 has no record in the description; the spooler knows it.
    spooled.dm.pub.dmFields = 0xC;
    set16(kSetPaperWidth, 2970);
    set16(kSetPaperLength, 4200);
    for (DWORD flag : {0u, 1u}) {
        spooled.userFormsInList = flag;
        DrvPdev* pdev = enable();
        ASSERT_NE(pdev, nullptr);
        EXPECT_EQ(std::u16string(pdev->documentForm.name), flag ? u"A3" : u"") << flag;
        disablePdev(reinterpret_cast<DHPDEV>(pdev));
    }
}

TEST_F(Module, OutputFormBySettingAndByTheDocumentsPaper) {
    set16(kSetOutputPaper, 1, kKindWord);
    DrvPdev* pdev = enable();
    ASSERT_NE(pdev, nullptr);
    ASSERT_NE(pdev->outputForm.record, nullptr);
    EXPECT_EQ(pdev->outputForm.record->id, 1);
    EXPECT_EQ(pdev->outputForm.width, Units_TenthsToMaster(2159));
    disablePdev(reinterpret_cast<DHPDEV>(pdev));
    set16(kSetOutputPaper, 267, kKindWord);
    pdev = enable();
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(pdev->outputForm.width, pdev->documentForm.width);
    EXPECT_EQ(std::u16string(pdev->outputForm.name), std::u16string(pdev->documentForm.name));
    disablePdev(reinterpret_cast<DHPDEV>(pdev));
}

TEST(PageForms, LandscapeTurn) {
    PageForm f{};
    f.left = 100, f.top = 200, f.right = 2000, f.bottom = 2900, f.width = 2100, f.height = 2970;
    Form_Rotate(&f);
    EXPECT_EQ(f.left, 200);
    EXPECT_EQ(f.top, 100);
    EXPECT_EQ(f.right, 2900);
    EXPECT_EQ(f.bottom, 2000);
    EXPECT_EQ(f.width, 2970);
    EXPECT_EQ(f.height, 2100);
    EXPECT_EQ(f.rotated, 1u);
}

TEST(Settings, HalftonePatternSizes) {
    struct {
        ULONG x, y;
        BOOL eightBit;
        ULONG code;
    } const cases[] = {{600, 1200, FALSE, 7}, {1200, 1200, FALSE, 11}, {150, 150, FALSE, 3}, {600, 600, TRUE, 5},
                       {2400, 2400, FALSE, 15}, {180, 1800, FALSE, 5}};
    for (const auto& c : cases) EXPECT_EQ(Ht_PickPatternSize(c.x, c.y, c.eightBit), c.code) << c.x << "x" << c.y;
}

TEST_F(Module, UnreadableSettingGivesZeroAndNull) {
    DrvPdev* pdev = enable();
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(Pdev_GetSetting16(pdev, 0x7FFF), 0);
    EXPECT_EQ(Pdev_GetSetting(pdev, 0x7FFF), 0u);
    EXPECT_EQ(Pdev_GetSettingText(pdev, 0x7FFF), nullptr);
    EXPECT_NE(Pdev_GetSettingText(pdev, kSetFormName), nullptr);
    disablePdev(reinterpret_cast<DHPDEV>(pdev));
}

// Through the engine: the surface is the printable area in dots, and drawing reaches the
// hooked entries (which draw nothing before a document is started).
TEST_F(Module, DeviceSurfaceThroughTheEngine) {
    std::ofstream(driverDir() / "pelmor.cfg") << "[LOG]\nLog=3\n";
    set16(kSetResolution, 600);
    set16(21, 600);
    HDC dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(&spooled));
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 4000);
    EXPECT_FALSE(Rectangle(dc, 1, 1, 20, 20));
    EXPECT_FALSE(PatBlt(dc, 1, 1, 20, 20, BLACKNESS));
    EXPECT_TRUE(DeleteDC(dc));
    const std::string log = allLogs();
    for (const char* entry : {"IN <<DrvStrokeAndFillPath", "IN <<DrvBitBlt", "IN <<DrvEnableSurface",
                              "OUT>>DrvDisableSurface", "OUT>>DrvDisableDriver"})
        EXPECT_NE(log.find(entry), std::string::npos) << entry;
    fs::remove(driverDir() / "pelmor.cfg");
}

}  // namespace

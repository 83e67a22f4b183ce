// drvrender.so loaded from the printer's driver folder as the engine loads it, with a printer,
// its description and a spooled device mode of its defaults at 600 dots per inch.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "devmode_convert.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "m714e_install.h"
#include "priv_blocks.h"
#include "module_paths.h"
#include "rd_settings.h"
#include "test_files.h"
#include "win/plat.h"
#include "wtext.h"

namespace rendertest {

namespace fs = std::filesystem;

constexpr WORD kKindShort = 2, kKindWord = 3;

inline fs::path driverDir() { return plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3"); }
inline fs::path logFile() { return plat::hostPath(u"C:\\DEBUG_LOG\\WIN2000"); }

inline std::string allLogs() {
    std::string text;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(logFile(), ec)) text += m714e::test::slurp(e.path());
    return text;
}

class Module : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m714e::hosts::stageDescription());
        if (!model.empty()) {
            // Another model of the family: its description in place of the M714e's.
            std::error_code ec;
            fs::copy_file(model, driverDir().parent_path() / "M714E.DDD", fs::copy_options::overwrite_existing, ec);
            ASSERT_FALSE(ec) << ec.message();
        }
        ASSERT_TRUE(m714e::hosts::stageDriverModules());
        ASSERT_TRUE(m714e::hosts::addDriver());
        printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, u"test", true);
        ASSERT_NE(printer, nullptr);
        module = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvrender.dll");
        ASSERT_NE(module, nullptr) << GetLastError();
        bind(enableDriver, "DrvEnableDriver");
        bind(queryInfo, "DrvQueryDriverInfo");
        bind(enablePdev, "DrvEnablePDEV");
        bind(disablePdev, "DrvDisablePDEV");
        bind(completePdev, "DrvCompletePDEV");
        bind(resetPdev, "DrvResetPDEV");
        bind(enableSurface, "DrvEnableSurface");
        bind(stretchRop, "DrvStretchBltROP");
        bind(startDoc, "DrvStartDoc");
        DRVENABLEDATA ded{};
        ASSERT_TRUE(enableDriver(DDI_DRIVER_VERSION_NT5_01, sizeof(ded), &ded));
        table.assign(ded.pdrvfn, ded.pdrvfn + ded.c);
        // The test also reads and writes device-mode settings, through modeaccess of its own.
        Module_InitPaths(module, nullptr);
        ASSERT_EQ(DmaLib_Load(module), 1);
        description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
        int ok = 0;
        WORD sizeWord = 0;
        auto dm = std::make_unique<DrvDevmode>();
        PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, dm.get(), &sizeWord, &ok);
        ASSERT_TRUE(info && ok);
        Mem_Free(info);
        spooled.dm = *dm;
        // The pages are A4 whatever paper the machine's country makes the printer's default.
        static constexpr WCHAR kA4[] = WTEXT("A4");
        spooled.dm.pub.dmPaperSize = 9;
        std::memset(spooled.dm.pub.dmFormName, 0, sizeof spooled.dm.pub.dmFormName);
        std::memcpy(spooled.dm.pub.dmFormName, kA4, sizeof kA4);
        spooled.dm.pub.dmDriverExtra = WORD(kDrvSpooledSize - kDrvPublicSize);
        spooled.tailLength = 24;
        // The resolution the user picks on the driver's page; the printer's default leaves it 0.
        set16(kSetResolution, 600);
        set16(21, 600);
    }
    void TearDown() override {
        if (description) Ddd_Close(description);
        DmaLib_Release();
        if (module) {
            // As the engine does before it unloads a driver: the process-wide font data goes.
            if (auto disable = reinterpret_cast<PFN_DrvDisableDriver>(
                    reinterpret_cast<void*>(GetProcAddress(module, "DrvDisableDriver"))))
                disable();
            FreeLibrary(module);
        }
        if (printer) ClosePrinter(printer);
    }
    template <class F>
    void bind(F& f, const char* name) {
        f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        ASSERT_NE(f, nullptr) << name;
    }
    void set16(WORD id, SHORT value, WORD kind = kKindShort) {
        ASSERT_EQ(DrvDmaSetValue(id, &spooled.dm, nullptr, kind, 2, &value), 0) << id;
    }
    // A setting of the job's device mode at whatever width its table keeps it.
    void set(WORD id, INT32 value) { setIn(&spooled.dm, id, value); }
    // The same in any device mode.
    static void setIn(DrvDevmode* dm, WORD id, INT32 value) {
        for (WORD kind : {WORD(2), WORD(1), WORD(8), WORD(3), WORD(5)})
            for (INT32 size : {2, 1, 4})
                if (DrvDmaSetValue(id, dm, nullptr, kind, size, &value) == 0) return;
        ADD_FAILURE() << "setting " << id << " refuses " << value;
    }
    // The device mode's byte of a one-byte setting: the one a valid value changes. Values no
    // dialog offers are written there as an application could.
    BYTE* settingByte(WORD id) {
        const DrvDevmode before = spooled.dm;
        set(id, 2);
        const BYTE* a = reinterpret_cast<const BYTE*>(&before);
        BYTE* b = reinterpret_cast<BYTE*>(&spooled.dm);
        size_t at = 0;
        while (at < sizeof before && a[at] == b[at]) ++at;
        if (at == sizeof before) return nullptr;
        b[at] = a[at];
        return b + at;
    }
    DrvPdev* enable(GDIINFO* gdi = nullptr, DEVINFO* dev = nullptr, ULONG gdiSize = sizeof(GDIINFO),
                    ULONG devSize = sizeof(DEVINFO)) {
        GDIINFO g{};
        DEVINFO d{};
        HSURF patterns[HS_DDI_MAX];
        std::memset(patterns, 0xEE, sizeof(patterns));
        DHPDEV h = enablePdev(reinterpret_cast<DEVMODEW*>(&spooled), nullptr, HS_DDI_MAX, patterns, gdiSize,
                              reinterpret_cast<ULONG*>(gdi ? gdi : &g), devSize, dev ? dev : &d,
                              reinterpret_cast<HDEV>(this), nullptr, printer);
        if (h) {
            for (HSURF p : patterns) EXPECT_EQ(p, nullptr);
        }
        return reinterpret_cast<DrvPdev*>(h);
    }
    // A description file to stage instead of the M714e's, set before SetUp.
    fs::path model;
    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    DddHandle* description = nullptr;
    DrvSpooledDevmode spooled{};
    std::vector<DRVFN> table;
    PFN_DrvEnableDriver enableDriver = nullptr;
    PFN_DrvQueryDriverInfo queryInfo = nullptr;
    PFN_DrvEnablePDEV enablePdev = nullptr;
    PFN_DrvDisablePDEV disablePdev = nullptr;
    PFN_DrvCompletePDEV completePdev = nullptr;
    PFN_DrvResetPDEV resetPdev = nullptr;
    PFN_DrvEnableSurface enableSurface = nullptr;
    PFN_DrvStretchBltROP stretchRop = nullptr;
    PFN_DrvStartDoc startDoc = nullptr;
};

// The job the spooler keeps under `job`, as its spool file holds it.
inline std::vector<BYTE> spooledJob(DWORD job) {
    char name[64];
    std::snprintf(name, sizeof(name), "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
    const std::string bytes = m714e::test::slurp(plat::hostPath(plat::fromUtf8(name)));
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// Draws an RGB picture (top row first, red first) bottom-up as a DIB, blue first, one device
// pixel a picture pixel.
inline void drawPicture(HDC dc, const std::vector<BYTE>& rgb, LONG w, LONG h, int x, int y) {
    const LONG stride = (w * 3 + 3) / 4 * 4;
    std::vector<BYTE> dib(size_t(stride) * size_t(h));
    for (LONG r = 0; r < h; ++r)
        for (LONG c = 0; c < w; ++c) {
            const BYTE* s = &rgb[(size_t(r) * size_t(w) + size_t(c)) * 3];
            BYTE* d = &dib[size_t(h - 1 - r) * size_t(stride) + size_t(c) * 3];
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    EXPECT_EQ(StretchDIBits(dc, x, y, w, h, 0, 0, w, h, dib.data(), &info, DIB_RGB_COLORS, SRCCOPY), h);
}

// A document on the printer's DC, as an application prints one: the DC takes the spooled
// device mode, and `finish` ends the page and the document and reads the job back.
class PrinterDoc : public Module {
protected:
    void TearDown() override {
        if (dc) DeleteDC(dc);
        Module::TearDown();
    }
    // The document's start answer: its job id, or 0 or less when the DC or the document fails.
    // The store drvui loads a job's device settings from when setting 439 is off.
    static constexpr int kUserSettingsStore = 2;
    int openDoc(const WCHAR* name) {
        // The job's device settings go where the user's preferences keep them: drvui's start of
        // the document loads them from there into the job's device mode.
        EXPECT_EQ(PrivBlocks_Save(printer, description, nullptr, kUserSettingsStore, nullptr, 0, spooled.dm.ndev, nullptr,
                                  0),
                  1);
        dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(&spooled));
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (!dc) return 0;
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = name;
        job = StartDocW(dc, &doc);
        return job;
    }
    // The document and its first page.
    void beginDoc(const WCHAR* name) {
        ASSERT_GT(openDoc(name), 0);
        ASSERT_GT(StartPage(dc), 0);
    }
    std::vector<BYTE> finish() {
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        return spooledJob(DWORD(job));
    }
    HDC dc = nullptr;
    int job = 0;
};

// A job driven straight through the module's entries, as the engine drives them: the spooler's
// job started first, a PDEV enabled on it and the document, page, drawing and escape entries
// bound. What a case left open is closed after it.
class DirectJob : public Module {
protected:
    void SetUp() override {
        Module::SetUp();
        bind(startPage, "DrvStartPage");
        bind(sendPage, "DrvSendPage");
        bind(endDoc, "DrvEndDoc");
        bind(bitBlt, "DrvBitBlt");
        bind(escape, "DrvEscape");
    }
    void TearDown() override {
        if (pdev) disablePdev(reinterpret_cast<DHPDEV>(pdev));
        if (jobId) EndDocPrinter(printer);
        Module::TearDown();
    }
    // The spooler's job the engine starts before DrvStartDoc.
    void spool(const char16_t* name) {
        DOC_INFO_1W doc{const_cast<LPWSTR>(name), nullptr, const_cast<LPWSTR>(u"RAW")};
        jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
        ASSERT_NE(jobId, 0u);
    }
    // The spooler's job ended and read back.
    std::vector<BYTE> jobBytes() {
        EXPECT_TRUE(EndDocPrinter(printer));
        const DWORD id = jobId;
        jobId = 0;
        return spooledJob(id);
    }
    PFN_DrvStartPage startPage = nullptr;
    PFN_DrvSendPage sendPage = nullptr;
    PFN_DrvEndDoc endDoc = nullptr;
    PFN_DrvBitBlt bitBlt = nullptr;
    PFN_DrvEscape escape = nullptr;
    DrvPdev* pdev = nullptr;
    SURFOBJ surface{};
    DWORD jobId = 0;
};

}  // namespace rendertest

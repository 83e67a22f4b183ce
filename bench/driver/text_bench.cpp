// How fast a page of text goes out: 5,000 glyphs in 100 runs of 50 through the text output, in
// the printer's resident Courier, in DejaVu Sans downloaded as outlines and as bitmaps (each page
// downloads its fonts again and removes them at its end), beside the bare SetCursor and Text
// operators of the same runs written by the same writer. Glyphs a second and the stream bytes a
// page makes for each; the ratio to the bare operators is the text output's own cost.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_job.h"
#include "bench_printer.h"
#include "clip.h"
#include "ddd_access.h"
#include "ddi_pending.h"
#include "devmode_convert.h"
#include "devmode_upgrade.h"
#include "device_fonts.h"
#include "download_fonts.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "eng_testing.h"
#include "module_paths.h"
#include "rd_settings.h"
#include "render_services.h"
#include "spool_writer.h"
#include "text_out.h"
#include "win/plat.h"
#include "xl_ops.h"

namespace {

constexpr int kRuns = 100, kGlyphsPerRun = 50;
constexpr MIX kCopyPen = 0x0D0D;

size_t gBytes = 0;
BOOL countBytes(void*, HANDLE, const void*, DWORD length, DWORD* written) {
    gBytes += length;
    *written = length;
    return TRUE;
}

// The M714e's description and modeaccess in a host root of their own, and a PDEV of it on an
// open page whose stream is counted and dropped.
struct Page {
    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    DddHandle* description = nullptr;
    PrinterDataBlock printerData{};
    DrvPdev pdev{};
    SURFOBJ surface{};
    engtest::EngineObjects eng;
    Page() {
        benchjob::installDejaVu();
        printer = benchprinter::add(true);
        module = benchjob::loadRenderer();
        description = Ddd_Open(printer);
        WORD sizeWord = 0;
        int ok = 0;
        PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, &pdev.devmode, &sizeWord, &ok);
        if (!info || !ok) std::abort();
        Mem_Free(info);
        pdev.signature = pdev.signatureEnd = kPdevSignature;
        pdev.printer = printer;
        pdev.heap = HeapCreate(0, 0, 0);
        pdev.ddd = description;
        pdev.dddMain = description->main;
        pdev.dddSecondary = description->secondary;
        pdev.printerData = &printerData;
        if (PrinterData_GetUpgraded(printer, &printerData, description) != 1 || !DevFont_BuildTable(&pdev)) std::abort();
        pdev.drawState = GState_Create(&pdev);
        pdev.resolutionX = pdev.resolutionY = 600;
        pdev.jobFlags = kJobDocStarted | kJobPageOpen;
        if (Pdev_CreateSpoolWriter(&pdev) || Pdev_OpenOutput(&pdev, reinterpret_cast<HANDLE>(1))) std::abort();
        SpoolWriter_SetSink(pdev.spoolWriter, {countBytes, nullptr});
        Xl_ResetStateCache(&pdev);
        Clip_ResetState(&pdev);
        surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
    }
    ~Page() {
        Pdev_DestroySpoolWriter(&pdev);
        DevFont_FreeTable(&pdev);
        GState_Destroy(pdev.drawState);
        HeapDestroy(pdev.heap);
        Ddd_Close(description);
        DmaLib_Release();
        FreeLibrary(module);
        ClosePrinter(printer);
    }
    void bitmaps(bool on) {
        const INT32 value = on ? 1 : 0;
        if (DrvDmaSetValue(kSetTrueTypeAsBitmaps, &pdev.devmode, pdev.printerData, 1, 4, &value)) std::abort();
    }
};

Page& page() {
    static Page p;
    return p;
}

const WCHAR* lineText() {
    static std::vector<WCHAR> text = [] {
        const char* words = "The quick brown fox jumps over the lazy dog. 0123456789 ";
        std::vector<WCHAR> t;
        for (int i = 0; i < kGlyphsPerRun; ++i) t.push_back(WCHAR(words[i % std::strlen(words)]));
        t.push_back(0);
        return t;
    }();
    return text.data();
}

void counters(benchmark::State& state, size_t bytes) {
    state.counters["glyphs/s"] =
        benchmark::Counter(double(state.iterations()) * kRuns * kGlyphsPerRun, benchmark::Counter::kIsRate);
    state.counters["bytes/page"] = double(bytes) / double(state.iterations());
}

void BM_TextPageResident(benchmark::State& state) {
    Page& p = page();
    const IFIMETRICS* ifi = DevFontRecord_Ifi(p.pdev.deviceFonts[1]);
    const float s = 50.0f / ifi->fwdUnitsPerEm;
    const BYTE* b = reinterpret_cast<const BYTE*>(ifi);
    FONTOBJ* courier = p.eng.font(FO_TYPE_DEVICE, std::vector<BYTE>(b, b + ifi->cjThis), XFORML{s, 0, 0, s, 0, 0}, 2);
    std::vector<GLYPHPOS> gp(kGlyphsPerRun);
    WCHAR* chars = const_cast<WCHAR*>(lineText());
    BRUSHOBJ fore{0, nullptr, 0};
    gBytes = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r) {
            for (int i = 0; i < kGlyphsPerRun; ++i)
                gp[size_t(i)] = GLYPHPOS{HGLYPH(chars[i]), nullptr, POINTL{300 + 30 * i, 300 + 60 * r}};
            STROBJ so{kGlyphsPerRun, SO_HORIZONTAL, 0, RECTL{300, 250 + 60 * r, 1800, 320 + 60 * r}, gp.data(), chars};
            if (!Drv_TextOut(&p.surface, &so, courier, nullptr, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen))
                std::abort();
        }
        if (SpoolWriter_Flush(p.pdev.spoolWriter)) std::abort();
    }
    counters(state, gBytes);
}
BENCHMARK(BM_TextPageResident)->Unit(benchmark::kMillisecond);

void downloaded(benchmark::State& state, bool asBitmaps) {
    Page& p = page();
    p.bitmaps(asBitmaps);
    LOGFONTW lf{};
    lf.lfHeight = -50;
    std::memcpy(lf.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    FONTOBJ* font = p.eng.trueTypeFont(lf, 600);
    if (!font) std::abort();
    std::vector<STROBJ*> lines;
    for (int r = 0; r < kRuns; ++r) lines.push_back(p.eng.string(font, 300, 300 + 60 * r, lineText(), kGlyphsPerRun));
    BRUSHOBJ fore{0, nullptr, 0};
    gBytes = 0;
    for (auto _ : state) {
        for (STROBJ* so : lines)
            if (!Drv_TextOut(&p.surface, so, font, nullptr, nullptr, nullptr, &fore, nullptr, nullptr, kCopyPen))
                std::abort();
        // The page's end: its fonts leave the device, the next page downloads them again.
        if (DownloadFontList_RemoveAll(&p.pdev) || SpoolWriter_Flush(p.pdev.spoolWriter)) std::abort();
    }
    p.bitmaps(false);
    counters(state, gBytes);
}
void BM_TextPageOutlines(benchmark::State& state) { downloaded(state, false); }
void BM_TextPageBitmaps(benchmark::State& state) { downloaded(state, true); }
BENCHMARK(BM_TextPageOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPageBitmaps)->Unit(benchmark::kMillisecond);

void BM_BareTextOperators(benchmark::State& state) {
    Page& p = page();
    std::vector<WORD> codes(lineText(), lineText() + kGlyphsPerRun);
    std::vector<SHORT> spacing(kGlyphsPerRun, 30);
    spacing.back() = 0;
    gBytes = 0;
    for (auto _ : state) {
        for (int r = 0; r < kRuns; ++r)
            if (Xl_SetCursor(&p.pdev, 300, 300 + 60 * r) ||
                Xl_Text(&p.pdev, kGlyphsPerRun, codes.data(), 1, 0, spacing.data(), nullptr))
                std::abort();
        if (SpoolWriter_Flush(p.pdev.spoolWriter)) std::abort();
    }
    counters(state, gBytes);
}
BENCHMARK(BM_BareTextOperators)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchprinter::run(argc, argv, "m714e-text-bench"); }

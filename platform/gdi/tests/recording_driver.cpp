// The recording test driver: every entry writes its name to the recorder and passes its
// arguments to the test's handler; the PDEV is a small A-size page at 300 dpi on a PAL_BGR
// device, and document and page events write marker lines to the printer's job.
#include "recording_driver.h"

#include <winddiui.h>
#include <winspool.h>

#include <string>

#include <cstring>

namespace {

recording::Recorder& recorder() {
    static recording::Recorder r;
    return r;
}

struct Pdev {
    HANDLE printer;
    HDEV hdev;
    HSURF surface;
    HPALETTE palette;
};

void note(const char* name) { recorder().calls.push_back(name); }

void emit(SURFOBJ* pso, const char* text) {
    auto* pdev = reinterpret_cast<Pdev*>(pso->dhpdev);
    DWORD written = 0;
    WritePrinter(pdev->printer, const_cast<char*>(text), DWORD(std::strlen(text)), &written);
}

DHPDEV APIENTRY enablePdev(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                           ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR, HANDLE hDriver) {
    note("DrvEnablePDEV");
    auto& r = recorder();
    if (pdm) {
        const BYTE* p = reinterpret_cast<const BYTE*>(pdm);
        r.devmode.assign(p, p + pdm->dmSize + pdm->dmDriverExtra);
    }
    r.printer = hDriver;
    r.hdev = hdev;
    for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
    GDIINFO gdi{};
    gdi.ulVersion = GDI_DRIVER_VERSION;
    gdi.ulTechnology = DT_RASPRINTER;
    gdi.ulHorzRes = ULONG(r.surfaceSize.cx);
    gdi.ulVertRes = ULONG(r.surfaceSize.cy);
    gdi.cBitsPixel = 24;
    gdi.cPlanes = 1;
    gdi.ulLogPixelsX = gdi.ulLogPixelsY = 300;
    std::memcpy(pdevcaps, &gdi, cjCaps < sizeof(gdi) ? cjCaps : sizeof(gdi));
    DEVINFO info{};
    info.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL;
    info.iDitherFormat = BMF_24BPP;
    info.hpalDefault = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    std::memcpy(pdi, &info, cjDevInfo < sizeof(info) ? cjDevInfo : sizeof(info));
    return reinterpret_cast<DHPDEV>(new Pdev{hDriver, hdev, nullptr, info.hpalDefault});
}

VOID APIENTRY completePdev(DHPDEV dhpdev, HDEV hdev) {
    note("DrvCompletePDEV");
    reinterpret_cast<Pdev*>(dhpdev)->hdev = hdev;
}

VOID APIENTRY disablePdev(DHPDEV dhpdev) {
    note("DrvDisablePDEV");
    auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
    EngDeletePalette(pdev->palette);
    delete pdev;
}

HSURF APIENTRY enableSurface(DHPDEV dhpdev) {
    note("DrvEnableSurface");
    auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
    pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), recorder().surfaceSize, BMF_24BPP);
    if (pdev->surface) EngAssociateSurface(pdev->surface, pdev->hdev, recorder().hooks);
    return pdev->surface;
}

VOID APIENTRY disableSurface(DHPDEV dhpdev) {
    note("DrvDisableSurface");
    auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
    EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
}

BOOL APIENTRY startDoc(SURFOBJ* pso, LPWSTR, DWORD dwJobId) {
    note("DrvStartDoc");
    recorder().jobId = dwJobId;
    emit(pso, "doc\n");
    return TRUE;
}

BOOL APIENTRY endDoc(SURFOBJ* pso, FLONG fl) {
    note(fl & ED_ABORTDOC ? "DrvEndDoc(abort)" : "DrvEndDoc");
    emit(pso, "end\n");
    return TRUE;
}

BOOL APIENTRY startPage(SURFOBJ*) {
    note("DrvStartPage");
    return TRUE;
}

BOOL APIENTRY sendPage(SURFOBJ* pso) {
    note("DrvSendPage");
    emit(pso, "page\n");
    return TRUE;
}

ULONG APIENTRY escape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    note("DrvEscape");
    if (iEsc == QUERYESCSUPPORT) return cjIn >= 4 && *static_cast<DWORD*>(pvIn) == 0x5002 ? 1 : 0;
    if (iEsc == 0x5002 && pvOut && cjOut >= 4) {
        *static_cast<DWORD*>(pvOut) = 0x12345678;
        return 4;
    }
    return 0;
}

BOOL APIENTRY textOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL*, RECTL* prclOpaque,
                      BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX) {
    note("DrvTextOut");
    if (recorder().onText) recorder().onText(pso, pstro, pfo, pco, prclOpaque, pboFore, pboOpaque);
    return TRUE;
}

BOOL APIENTRY strokePath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ* pbo, POINTL*, LINEATTRS* pla,
                         MIX mix) {
    note("DrvStrokePath");
    recorder().pathMixes.push_back(mix);
    if (recorder().onPath) recorder().onPath("DrvStrokePath", ppo, pco, pbo, pla, 0);
    return TRUE;
}

BOOL APIENTRY fillPath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX mix, FLONG flOptions) {
    note("DrvFillPath");
    recorder().pathMixes.push_back(mix);
    if (recorder().onPath) recorder().onPath("DrvFillPath", ppo, pco, pbo, nullptr, flOptions);
    return TRUE;
}

BOOL APIENTRY strokeAndFillPath(SURFOBJ*, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ*, BRUSHOBJ*, LINEATTRS* pla,
                                BRUSHOBJ* pboFill, POINTL*, MIX mix, FLONG flOptions) {
    note("DrvStrokeAndFillPath");
    recorder().pathMixes.push_back(mix);
    if (recorder().onPath) recorder().onPath("DrvStrokeAndFillPath", ppo, pco, pboFill, pla, flOptions);
    return TRUE;
}

BOOL APIENTRY bitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                     POINTL* pptlSrc, POINTL*, BRUSHOBJ* pbo, POINTL*, ROP4 rop4) {
    note("DrvBitBlt");
    if (recorder().onBitBlt) return recorder().onBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pbo, rop4);
    return TRUE;
}

BOOL APIENTRY copyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                       POINTL* pptlSrc) {
    note("DrvCopyBits");
    if (recorder().onCopyBits) recorder().onCopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    return TRUE;
}

BOOL APIENTRY stretchBlt(SURFOBJ*, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ*, XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*,
                         RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG mode) {
    note("DrvStretchBlt");
    recorder().stretchModes.push_back(mode);
    if (recorder().onStretch) recorder().onStretch("DrvStretchBlt", psoSrc, pxlo, prclDest, prclSrc, 0xCCCC);
    return TRUE;
}

BOOL APIENTRY stretchBltRop(SURFOBJ*, SURFOBJ* psoSrc, SURFOBJ*, CLIPOBJ*, XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*,
                            RECTL* prclDest, RECTL* prclSrc, POINTL*, ULONG mode, BRUSHOBJ*, DWORD rop4) {
    note("DrvStretchBltROP");
    recorder().stretchModes.push_back(mode);
    if (recorder().onStretch) recorder().onStretch("DrvStretchBltROP", psoSrc, pxlo, prclDest, prclSrc, rop4);
    return TRUE;
}

BOOL APIENTRY realizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ*, XLATEOBJ* pxlo,
                           ULONG iHatch) {
    note("DrvRealizeBrush");
    ++recorder().realizeCalls;
    if (recorder().onRealize) recorder().onRealize(pbo, psoPattern, pxlo, iHatch);
    auto* block = static_cast<ULONG*>(BRUSHOBJ_pvAllocRbrush(pbo, 8));
    if (!block) return FALSE;
    block[0] = 0xB0B0;
    block[1] = iHatch;
    (void)psoTarget;
    return TRUE;
}

#define FN(index, f) {index, reinterpret_cast<PFN>(reinterpret_cast<void*>(&f))}
DRVFN kTable[] = {
    FN(INDEX_DrvEnablePDEV, enablePdev),       FN(INDEX_DrvCompletePDEV, completePdev),
    FN(INDEX_DrvDisablePDEV, disablePdev),     FN(INDEX_DrvEnableSurface, enableSurface),
    FN(INDEX_DrvDisableSurface, disableSurface), FN(INDEX_DrvStartDoc, startDoc),
    FN(INDEX_DrvEndDoc, endDoc),               FN(INDEX_DrvStartPage, startPage),
    FN(INDEX_DrvSendPage, sendPage),           FN(INDEX_DrvEscape, escape),
    FN(INDEX_DrvTextOut, textOut),             FN(INDEX_DrvStrokePath, strokePath),
    FN(INDEX_DrvFillPath, fillPath),           FN(INDEX_DrvStrokeAndFillPath, strokeAndFillPath),
    FN(INDEX_DrvBitBlt, bitBlt),               FN(INDEX_DrvCopyBits, copyBits),
    FN(INDEX_DrvStretchBlt, stretchBlt),       FN(INDEX_DrvStretchBltROP, stretchBltRop),
    FN(INDEX_DrvRealizeBrush, realizeBrush),
};

}  // namespace

extern "C" {

__declspec(dllexport) BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
    note("DrvEnableDriver");
    if (iEngineVersion < DDI_DRIVER_VERSION_NT4 || cj < sizeof(DRVENABLEDATA) || !pded) return FALSE;
    pded->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    pded->c = sizeof(kTable) / sizeof(kTable[0]);
    pded->pdrvfn = kTable;
    return TRUE;
}

__declspec(dllexport) VOID APIENTRY DrvDisableDriver(VOID) { note("DrvDisableDriver"); }

__declspec(dllexport) int WINAPI DrvDocumentEvent(HANDLE, HDC hdc, int event, ULONG, PVOID in, ULONG, PVOID out) {
    auto& r = recorder();
    if (event == DOCUMENTEVENT_QUERYFILTER) {
        if (!r.filterEvents) return DOCUMENTEVENT_UNSUPPORTED;
        auto* f = static_cast<DOCEVENT_FILTER*>(out);
        f->cElementsNeeded = UINT(r.filter.size());
        f->cElementsReturned = 0;
        for (DWORD e : r.filter)
            if (f->cElementsReturned < f->cElementsAllocated) f->aDocEventCall[f->cElementsReturned++] = e;
    }
    r.calls.push_back("DocumentEvent " + std::to_string(event) + (hdc ? "" : " (no DC)"));
    if (event == DOCUMENTEVENT_QUERYFILTER) return DOCUMENTEVENT_SUCCESS;
    if (event == DOCUMENTEVENT_CREATEDCPRE && !r.givenDevmode.empty()) {
        auto* copy = new BYTE[r.givenDevmode.size()];
        std::memcpy(copy, r.givenDevmode.data(), r.givenDevmode.size());
        *static_cast<DEVMODEW**>(out) = reinterpret_cast<DEVMODEW*>(copy);
    }
    if (event == DOCUMENTEVENT_CREATEDCPOST && *static_cast<DEVMODEW**>(in)) {
        delete[] reinterpret_cast<BYTE*>(*static_cast<DEVMODEW**>(in));
        r.calls.push_back("DevmodeFreed");
    }
    return event == r.failEvent ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}

__declspec(dllexport) recording::Recorder* RecordingDriver_Recorder(BOOL clear) {
    if (clear) recorder() = recording::Recorder{};
    return &recorder();
}

}  // extern "C"

// Driver enable, PDEV creation and teardown, GDIINFO, DEVINFO and the device surface.
#include "pdev_life.h"

#include <cstring>

#include "app_layout.h"
#include "ddi_pending.h"
#include "device_fonts.h"
#include "doc_control.h"
#include "job_entries.h"
#include "job_stream.h"
#include "devmode_upgrade.h"
#include "drvdma.h"
#include "ddd_facts.h"
#include "drvhelpers.h"
#include "module_paths.h"
#include "trace_dump.h"
#include "drvmem.h"
#include "drvtrace.h"
#include "printer_store.h"
#include "rd_settings.h"
#include "tempfile.h"
#include "wtext.h"
#include "xl_version.h"

namespace {

inline constexpr ULONG kDriverVersion = 0x20000;
inline constexpr WORD kTailSize = 24;
inline constexpr size_t kTailOffset = kDrvWorkingSize;
inline constexpr WORD kSpooledExtra = WORD(kDrvSpooledSize - kDrvPublicSize);  // 5236
inline constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                                       HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;
static_assert(kSurfaceHooks == 0x24EB);
inline constexpr WORD kEntryRegistryRoot = 30;
inline constexpr WORD kEntryExtension = 5;
inline constexpr DWORD kTraceInputDevmode = 0x10000, kTraceResetDevmode = 0x20000;

const DRVFN* g_table = nullptr;
ULONG g_tableCount = 0;
CRITICAL_SECTION g_descriptionLock;
bool g_lockMade = false;

// The scale in percent; a device mode that leaves it 0 (the public field unset) prints at 100,
// as dividing the page by it would otherwise fail.
LONG scaleOf(DrvPdev* pdev) {
    const LONG s = SHORT(Pdev_GetSetting16(pdev, kSetScale));
    return s > 0 ? s : 100;
}

DrvPdev* validPdev(DHPDEV h) {
    auto* pdev = reinterpret_cast<DrvPdev*>(h);
    return Pdev_IsValid(pdev) ? pdev : nullptr;
}

void setFace(LOGFONTW& lf, const WCHAR* face, BYTE pitchAndFamily) {
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, face, wcslen(face) * sizeof(WCHAR));
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.lfCharSet = ANSI_CHARSET;
}

DrvPdev* newPdev() {
    HANDLE heap = HeapCreate(0, 8192, 0);
    if (!heap) return nullptr;
    auto* pdev = static_cast<DrvPdev*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(DrvPdev)));
    if (!pdev) {
        HeapDestroy(heap);
        return nullptr;
    }
    pdev->heap = heap;
    return pdev;
}

}  // namespace

void Drv_SetExportTable(const DRVFN* table, ULONG count) {
    g_table = table;
    g_tableCount = count;
}

LONG Div_Rounded(LONG a, LONG b) { return (a % b) * 10 / b > 4 ? a / b + 1 : a / b; }

BOOL Drv_EnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* enableData) {
    if (engineVersion < kDriverVersion || size < sizeof(DRVENABLEDATA) || !enableData) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    enableData->iDriverVersion = kDriverVersion;
    enableData->c = g_tableCount;
    enableData->pdrvfn = const_cast<DRVFN*>(g_table);
    if (!g_lockMade) {
        InitializeCriticalSection(&g_descriptionLock);
        g_lockMade = true;
    }
    if (!FontCache_Init()) return FALSE;
    // Counted against the release in Drv_DisableDriver, so that a driver enabled again in the
    // same process keeps its folder and instance.
    Module_InitPaths(Drv_ModuleInstance(), nullptr);
    return TRUE;
}

VOID Drv_DisableDriver() {
    if (g_lockMade) DeleteCriticalSection(&g_descriptionLock);
    g_lockMade = false;
    FontCache_Term();
    Module_ReleaseResources();
}

BOOL Drv_QueryDriverInfo(DWORD mode, PVOID buffer, DWORD bufferSize, PDWORD needed) {
    if (mode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (needed) *needed = sizeof(DWORD);
    if (!buffer || bufferSize < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *static_cast<DWORD*>(buffer) = 1;
    return TRUE;
}

DHPDEV Drv_EnablePDEV(DEVMODEW* devmode, LPWSTR, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                      ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engineDevice, LPWSTR,
                      HANDLE printer) {
    if (!gdiInfo || !devInfo || !engineDevice || !printer) return nullptr;
    DrvPdev* pdev = newPdev();
    if (!pdev) return nullptr;
    pdev->printer = printer;
    pdev->engineDevice = engineDevice;
    if (!DmaLib_Load(Module_GetInstance())) {
        Pdev_Destroy(pdev);
        return nullptr;
    }
    // Only the spooled form is taken: the public part and the private size must together say
    // 5456 bytes before the tail at byte 5432 is read at all.
    const auto* pub = reinterpret_cast<const DrvPublicMode*>(devmode);
    WORD tailSize = 0;
    const bool spooled = pub && pub->dmSize == kDrvPublicSize && pub->dmDriverExtra == kSpooledExtra;
    if (spooled) std::memcpy(&tailSize, reinterpret_cast<const BYTE*>(devmode) + kTailOffset, sizeof(tailSize));
    if (!spooled || tailSize != kTailSize) {
        Pdev_Destroy(pdev);
        DmaLib_Release();
        return nullptr;
    }
    auto* local = static_cast<DrvDevmode*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(DrvDevmode)));
    if (!local) {
        Pdev_Destroy(pdev);
        DmaLib_Release();
        return nullptr;
    }
    Devmode_Copy(local, reinterpret_cast<const DrvDevmode*>(devmode), 2);
    local->pub.dmDriverExtra = WORD(Devmode_Size(2) - kDrvPublicSize);
    const auto* spool = reinterpret_cast<const DrvSpooledDevmode*>(devmode);
    pdev->tail = PdevTail{spool->paper[0], spool->paper[1], spool->paper[2], spool->paper[3],
                          spool->paper[4], spool->paper[5], spool->userFormsInList, spool->enforces270};
    EnterCriticalSection(&g_descriptionLock);
    pdev->ddd = Ddd_Open(printer);
    if (pdev->ddd) {
        pdev->dddMain = pdev->ddd->main;
        pdev->dddSecondary = pdev->ddd->secondary;
    }
    LeaveCriticalSection(&g_descriptionLock);
    if (!pdev->ddd) {
        Pdev_Destroy(pdev);
        DmaLib_Release();
        return nullptr;
    }
    // A description without usable font records gives a PDEV without device fonts.
    (void)DevFont_BuildTable(pdev);
    if (!Pdev_Init(pdev, local)) {
        Pdev_Destroy(pdev);
        DmaLib_Release();
        return nullptr;
    }
    pdev->jobData = nullptr;
    pdev->jobInfoRecord = pdev->imageBuffer = nullptr;
    pdev->sessionRecords[0] = pdev->sessionRecords[1] = nullptr;
    if (!Pdev_FillGdiInfo(pdev, gdiInfoSize, reinterpret_cast<GDIINFO*>(gdiInfo)) ||
        !Pdev_FillDevInfo(pdev, devInfoSize, devInfo)) {
        if (pdev->palette) EngDeletePalette(static_cast<HPALETTE>(pdev->palette));
        Pdev_Destroy(pdev);
        DmaLib_Release();
        return nullptr;
    }
    for (ULONG i = 0; patterns && i < patternCount; ++i) patterns[i] = nullptr;
    WCHAR* root = nullptr;
    if (Ddd_GetString(pdev->dddMain, kEntryRegistryRoot, 0, &root) == 0 && root) {
        // A root the registry refuses (too long) leaves the default one in place.
        (void)TempRegistry_SetRoot(root);
        Mem_Free(root);
    }
    Trace_DumpSeparator(kTraceInputDevmode, WTEXT("<INPUT  DEVMODE>"), local, pdev->printerData);
    Trace_DumpSeparator(kTraceInputDevmode, WTEXT("<OUTPUT DEVMODE>"), &pdev->devmode, pdev->printerData);
    HeapFree(pdev->heap, 0, local);
    return reinterpret_cast<DHPDEV>(pdev);
}

BOOL Pdev_Init(DrvPdev* pdev, const DrvDevmode* devmode) {
    pdev->ddiFlags = 0;
    pdev->signature = pdev->signatureEnd = kPdevSignature;
    pdev->printerData = static_cast<PrinterDataBlock*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(PrinterDataBlock)));
    if (!pdev->printerData || !pdev->ddd || !PrinterData_GetUpgraded(pdev->printer, pdev->printerData, pdev->ddd))
        return FALSE;
    Devmode_Copy(&pdev->devmode, devmode, 1);
    // The NdevData area comes with the full copy; kind 1 copies the short form only.
    std::memcpy(pdev->devmode.ndev, devmode->ndev, sizeof(devmode->ndev));
    if (!Form_SelectAll(pdev)) return FALSE;
    pdev->copies = Pdev_GetSetting16(pdev, kSetCopies);
    pdev->fontSubTable = FontSub_LoadOrDefault(pdev->printer);
    if (!pdev->fontSubTable) pdev->fontSubTable = Ddd_GetFontSubDefaults(pdev->ddd);
    if (!pdev->fontSubTable) return FALSE;
    pdev->logPixels = DWORD(Pdev_GetSetting16(pdev, kSetResolution)) * DWORD(scaleOf(pdev)) / 100;
    pdev->jobLanguageFlag = Ddd_CheckKindWithSetting(pdev->ddd, &pdev->devmode) ? 1 : 0;
    pdev->resetDuringJob = 0;
    return TRUE;
}

BOOL Pdev_FillGdiInfo(DrvPdev* pdev, ULONG size, GDIINFO* out) {
    PrintableArea area{};
    if (!Form_PrintableArea(pdev, &area)) return FALSE;
    const LONG r = SHORT(Pdev_GetSetting16(pdev, kSetResolution)), s = scaleOf(pdev);
    if (r <= 0) return FALSE;
    const bool colour = Pdev_GetSetting16(pdev, kSetColourMode) == 2;
    GDIINFO g{};
    g.ulVersion = 0x400;
    g.ulTechnology = DT_RASPRINTER;
    g.ulHorzSize = ULONG(Div_Rounded(area.width * 10, s));
    g.ulVertSize = ULONG(Div_Rounded(area.height * 10, s));
    g.ulHorzRes = ULONG(Div_Rounded(area.width * r, 254));
    g.ulVertRes = ULONG(Div_Rounded(area.height * r, 254));
    g.cBitsPixel = colour ? 24 : 1;
    g.cPlanes = 1;
    g.ulNumColors = colour ? (BYTE(Pdev_GetSetting(pdev, kSetColourDepth)) == 1 ? 0xFFFFFF : 16) : 2;
    g.flRaster = 0;
    g.ulLogPixelsX = g.ulLogPixelsY = pdev->logPixels;
    g.flTextCaps = 0x19F7;
    g.ulAspectX = g.ulAspectY = ULONG(r);
    g.ulAspectXY = ULONG(r * 1414 / 1000);
    g.xStyleStep = g.yStyleStep = 1;
    g.denStyleStep = r / 25;
    g.ptlPhysOffset = POINTL{Div_Rounded(area.offsetX * r, 254), Div_Rounded(area.offsetY * r, 254)};
    g.szlPhysSize = SIZEL{Div_Rounded(area.paperWidth * r, 254), Div_Rounded(area.paperHeight * r, 254)};
    g.ciDevice = COLORINFO{{6380, 3350, 0}, {2345, 6075, 0}, {1410, 932, 0}, {2000, 2450, 0}, {5210, 2100, 0},
                           {4750, 5100, 0}, {3127, 3290, 0}, 12500, 12500, 12500, 585, 120, 0, 0, 0, 10000};
    g.ulHTPatternSize = Ht_PickPatternSize(ULONG(r), ULONG(r), FALSE);
    g.ulHTOutputFormat = colour && Pdev_GetSetting16(pdev, kSetHalftoneKind) != 1 ? HT_FORMAT_4BPP : HT_FORMAT_1BPP;
    g.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    // The application-escape extension starts disabled, at the stream version the user chose.
    const DWORD version = Pdev_GetSetting(pdev, kSetVersionChosen)
                              ? Xl_GetStreamVersion(pdev, &pdev->devmode, pdev->printerData)
                              : kStreamVersionMin;
    (void)AppLayout_Init(&pdev->extState, version, Pdev_GetSetting(pdev, kSetExtSetting),  // a PDEV's own record
                         Ddd_GetNumber(pdev->dddMain, kEntryExtension, 2, 0) == 2 ? 1u : 0u);
    std::memcpy(out, &g, size < sizeof(g) ? size : sizeof(g));
    return TRUE;
}

BOOL Pdev_FillDevInfo(DrvPdev* pdev, ULONG size, DEVINFO* out) {
    DEVINFO d{};
    d.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL |
                       GCAPS_HALFTONE | GCAPS_OPAQUERECT;
    if (Pdev_GetSetting(pdev, kSetDontJournal) == 0) d.flGraphicsCaps |= GCAPS_DONTJOURNAL;
    if (pdev->deviceFontCount > 0) {
        if (!DevFont_SetDefaultFont(pdev, &d)) return FALSE;
        d.lfAnsiVarFont = d.lfAnsiFixFont = d.lfDefaultFont;
        setFace(d.lfAnsiVarFont, WTEXT("Helvetica"), VARIABLE_PITCH | FF_SWISS);
        setFace(d.lfAnsiFixFont, WTEXT("Courier"), FIXED_PITCH | FF_MODERN);
    }
    // Without device fonts there is no default device font to report.
    d.cFonts = Pdev_GetSetting16(pdev, kSetNoDeviceFonts) == 1 || Pdev_GetSetting(pdev, kSetDeviceFontsOff) == 1
                   ? 0
                   : pdev->deviceFontCount;
    if (pdev->palette) EngDeletePalette(static_cast<HPALETTE>(pdev->palette));
    pdev->palette = nullptr;
    d.iDitherFormat = BMF_24BPP;
    d.hpalDefault = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    if (!d.hpalDefault) return FALSE;
    pdev->palette = d.hpalDefault;
    std::memcpy(out, &d, size < sizeof(d) ? size : sizeof(d));
    return TRUE;
}

VOID Drv_CompletePDEV(DHPDEV h, HDEV engineDevice) {
    DrvPdev* pdev = validPdev(h);
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    pdev->engineDevice = engineDevice;
}

HSURF Drv_EnableSurface(DHPDEV h) {
    DrvPdev* pdev = validPdev(h);
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LONG r = Pdev_GetSetting16(pdev, kSetResolution);
    const PageForm& f = pdev->documentForm;
    const SIZEL size{Units_XlToDots(f.right - f.left, r), Units_XlToDots(f.bottom - f.top, r)};
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
    if (!surface) return nullptr;
    if (!EngAssociateSurface(surface, static_cast<HDEV>(pdev->engineDevice), kSurfaceHooks)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    pdev->surface = surface;
    return surface;
}

VOID Drv_DisableSurface(DHPDEV h) {
    DrvPdev* pdev = validPdev(h);
    if (!pdev || !pdev->surface) return;
    EngDeleteSurface(static_cast<HSURF>(pdev->surface));
    pdev->surface = nullptr;
}

VOID Drv_DisablePDEV(DHPDEV h) {
    DrvPdev* pdev = validPdev(h);
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    if (pdev->palette) EngDeletePalette(static_cast<HPALETTE>(pdev->palette));
    pdev->palette = nullptr;
    Pdev_Destroy(pdev);
    DmaLib_Release();
}

void Pdev_Destroy(DrvPdev* pdev) {
    // A PDEV disabled in the middle of a job still frees what the job made.
    if (pdev->spoolWriter) (void)Doc_Close(pdev);
    (void)Job_FreeResources(pdev);
    for (PrivateBlock* b : {&pdev->block502F, &pdev->block5031})
        if (b->data) GlobalFree(b->data);
    if (pdev->fontSubTable) GlobalFree(pdev->fontSubTable);
    pdev->fontSubTable = nullptr;
    if (pdev->printerData) HeapFree(pdev->heap, 0, pdev->printerData);
    pdev->printerData = nullptr;
    Form_FreeAll(pdev);
    if (pdev->ddd) Ddd_Close(pdev->ddd);
    pdev->ddd = nullptr;
    pdev->dddMain = pdev->dddSecondary = nullptr;
    // The signatures go with the heap: a stale handle is then refused, not trusted.
    pdev->signature = pdev->signatureEnd = 0;
    HeapDestroy(pdev->heap);
}

BOOL Drv_ResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) {
    DrvPdev* old = validPdev(oldHandle);
    DrvPdev* now = validPdev(newHandle);
    // A started document goes on with its drawing state: without one there is nothing to hand over.
    if (!old || !now || ((old->ddiFlags & kDdiDocStarted) && !old->drawState)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Job_CarryOverOnReset(old, now)) return FALSE;
    std::memcpy(&now->jobDevmode, &old->jobDevmode, sizeof(DrvDevmode));
    Trace_DumpSeparator(kTraceResetDevmode, WTEXT("<OLD DEVMODE>"), &old->devmode, old->printerData);
    Trace_DumpSeparator(kTraceResetDevmode, WTEXT("<NEW DEVMODE>"), &now->devmode, now->printerData);
    return TRUE;
}

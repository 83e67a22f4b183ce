// drvrender's exports: the 28 graphics entry points, each a thin wrapper that traces its entry,
// calls its implementation with the arguments unchanged, traces the result and returns it; the
// implementation's last error survives the trace write. Only DrvStretchBltROP checks its own
// arguments. The module entry fills the table DrvEnableDriver
// hands out with these exports.
#include <windows.h>
#include <winddi.h>

#include <algorithm>

#include "ddi_pending.h"
#include "drvtrace.h"
#include "pdev_life.h"
#include "wtext.h"

namespace {

// The low 32 bits of a handle, as the result lines print pointers.
DWORD low32(const void* p) { return DWORD(reinterpret_cast<UINT_PTR>(p)); }

}  // namespace

extern "C" {

__declspec(dllexport) BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
    Trace_Enter(WTEXT("DrvEnableDriver"));
    const BOOL result = Drv_EnableDriver(iEngineVersion, cj, pded);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvEnableDriver RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) VOID APIENTRY DrvDisableDriver(VOID) {
    Trace_Enter(WTEXT("DrvDisableDriver"));
    Drv_DisableDriver();
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvDisableDriver"));
    SetLastError(error);
}

__declspec(dllexport) BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
    Trace_Enter(WTEXT("DrvQueryDriverInfo"));
    const BOOL result = Drv_QueryDriverInfo(dwMode, pBuffer, cbBuf, pcbNeeded);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvQueryDriverInfo RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat,
        HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
        LPWSTR pwszDeviceName, HANDLE hDriver) {
    Trace_Reload();
    Trace_Enter(WTEXT("DrvEnablePDEV"));
    const DHPDEV result = Drv_EnablePDEV(pdm, pwszLogAddress, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, hdev, pwszDeviceName, hDriver);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvEnablePDEV RetValue = 0x%08X"), low32(result));
    SetLastError(error);
    return result;
}

__declspec(dllexport) VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
    Trace_Enter(WTEXT("DrvCompletePDEV"));
    Drv_CompletePDEV(dhpdev, hdev);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvCompletePDEV"));
    SetLastError(error);
}

__declspec(dllexport) BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
    Trace_Enter(WTEXT("DrvResetPDEV"));
    const BOOL result = Drv_ResetPDEV(dhpdevOld, dhpdevNew);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvResetPDEV RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
    Trace_Enter(WTEXT("DrvEnableSurface"));
    const HSURF result = Drv_EnableSurface(dhpdev);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvEnableSurface RetValue = 0x%08X"), low32(result));
    SetLastError(error);
    return result;
}

__declspec(dllexport) VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
    Trace_Enter(WTEXT("DrvDisableSurface"));
    Drv_DisableSurface(dhpdev);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvDisableSurface"));
    SetLastError(error);
}

__declspec(dllexport) VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
    Trace_Enter(WTEXT("DrvDisablePDEV"));
    Drv_DisablePDEV(dhpdev);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvDisablePDEV"));
    SetLastError(error);
}

__declspec(dllexport) ULONG APIENTRY DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    Trace_Enter(WTEXT("DrvEscape"));
    const ULONG result = Drv_Escape(pso, iEsc, cjIn, pvIn, cjOut, pvOut);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvEscape RetValue = %ld"), LONG(result));
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
    Trace_Enter(WTEXT("DrvStartDoc"));
    const BOOL result = Drv_StartDoc(pso, pwszDocName, dwJobId);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvStartDoc RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvStartPage(SURFOBJ* pso) {
    Trace_Enter(WTEXT("DrvStartPage"));
    const BOOL result = Drv_StartPage(pso);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvStartPage RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvSendPage(SURFOBJ* pso) {
    Trace_Enter(WTEXT("DrvSendPage"));
    const BOOL result = Drv_SendPage(pso);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvSendPage RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG fl) {
    Trace_Enter(WTEXT("DrvEndDoc"));
    const BOOL result = Drv_EndDoc(pso, fl);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvEndDoc RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid) {
    Trace_Enter(WTEXT("DrvQueryFont"));
    const PIFIMETRICS result = Drv_QueryFont(dhpdev, iFile, iFace, pid);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvQueryFont RetValue = 0x%08X"), low32(result));
    SetLastError(error);
    return result;
}

__declspec(dllexport) PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
    Trace_Enter(WTEXT("DrvQueryFontTree"));
    const PVOID result = Drv_QueryFontTree(dhpdev, iFile, iFace, iMode, pid);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvQueryFontTree RetValue = 0x%08X"), low32(result));
    SetLastError(error);
    return result;
}

__declspec(dllexport) LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv, ULONG cjSize) {
    Trace_Enter(WTEXT("DrvQueryFontData"));
    const LONG result = Drv_QueryFontData(dhpdev, pfo, iMode, hg, pgd, pv, cjSize);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvQueryFontData RetValue = %ld"), LONG(result));
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths, ULONG cGlyphs) {
    Trace_Enter(WTEXT("DrvQueryAdvanceWidths"));
    const BOOL result = Drv_QueryAdvanceWidths(dhpdev, pfo, iMode, phg, pvWidths, cGlyphs);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvQueryAdvanceWidths RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo) {
    Trace_Enter(WTEXT("DrvGetGlyphMode"));
    const ULONG result = Drv_GetGlyphMode(dhpdev, pfo);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvGetGlyphMode RetValue = %ld"), LONG(result));
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco,
        RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    Trace_Enter(WTEXT("DrvTextOut"));
    const BOOL result = Drv_TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvTextOut RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo, ULONG iHatch) {
    Trace_Enter(WTEXT("DrvRealizeBrush"));
    const BOOL result = Drv_RealizeBrush(pbo, psoTarget, psoPattern, psoMask, pxlo, iHatch);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvRealizeBrush RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask,
        CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo,
        POINTL* pptlBrush, ROP4 rop4) {
    Trace_Enter(WTEXT("DrvBitBlt"));
    const BOOL result = Drv_BitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvBitBlt RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc) {
    Trace_Enter(WTEXT("DrvCopyBits"));
    const BOOL result = Drv_CopyBits(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvCopyBits RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask,
        CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
        RECTL* prclSrc, POINTL* pptlMask, ULONG iMode) {
    Trace_Enter(WTEXT("DrvStretchBlt"));
    const BOOL result = Drv_StretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvStretchBlt RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask,
                                                  CLIPOBJ* pco, XLATEOBJ* pxlo, COLORADJUSTMENT* pca,
                                                  POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                                  POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
    Trace_Enter(WTEXT("DrvStretchBltROP"));
    BOOL result = FALSE;
    // The source rectangle's top left corner is the source point of a stretch.
    POINTL sourcePoint{prclSrc ? std::min(prclSrc->left, prclSrc->right) : 0,
                       prclSrc ? std::min(prclSrc->top, prclSrc->bottom) : 0};
    if (!psoDest || !prclSrc)
        SetLastError(ERROR_INVALID_PARAMETER);
    else
        result = Blt_Dispatch(psoDest, psoSrc, psoMask, pco, pxlo, prclDest, prclSrc, &sourcePoint, pptlMask, pbo,
                              pptlHTOrg, rop4, kBltStretchRop, pca, iMode);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvStretchBltROP RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    Trace_Enter(WTEXT("DrvStrokePath"));
    const BOOL result = Drv_StrokePath(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvStrokePath RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix, FLONG flOptions) {
    Trace_Enter(WTEXT("DrvFillPath"));
    const BOOL result = Drv_FillPath(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvFillPath RetValue = %d"), result);
    SetLastError(error);
    return result;
}

__declspec(dllexport) BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco,
        XFORMOBJ* pxo, BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg,
        MIX mixFill, FLONG flOptions) {
    Trace_Enter(WTEXT("DrvStrokeAndFillPath"));
    const BOOL result = Drv_StrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions);
    const DWORD error = GetLastError();
    Trace_Leave(WTEXT("DrvStrokeAndFillPath RetValue = %d"), result);
    SetLastError(error);
    return result;
}

}  // extern "C"

namespace {

#define ENTRY(name) {INDEX_##name, reinterpret_cast<PFN>(reinterpret_cast<void*>(&name))}
// In the order the engine receives them.
const DRVFN kTable[] = {
    ENTRY(DrvEnablePDEV),      ENTRY(DrvResetPDEV),        ENTRY(DrvCompletePDEV),     ENTRY(DrvDisablePDEV),
    ENTRY(DrvEnableSurface),   ENTRY(DrvDisableSurface),   ENTRY(DrvBitBlt),           ENTRY(DrvStretchBlt),
    ENTRY(DrvCopyBits),        ENTRY(DrvTextOut),          ENTRY(DrvQueryFont),        ENTRY(DrvQueryFontTree),
    ENTRY(DrvQueryFontData),   ENTRY(DrvQueryAdvanceWidths), ENTRY(DrvSendPage),       ENTRY(DrvStrokePath),
    ENTRY(DrvFillPath),        ENTRY(DrvStrokeAndFillPath), ENTRY(DrvRealizeBrush),    ENTRY(DrvStartPage),
    ENTRY(DrvStartDoc),        ENTRY(DrvEscape),           ENTRY(DrvEndDoc),           ENTRY(DrvGetGlyphMode),
    ENTRY(DrvStretchBltROP),
};
static_assert(sizeof(kTable) / sizeof(kTable[0]) == kDrvTableSize);

}  // namespace

// Exported because this platform's loader finds a module's entry routine by name.
extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) Drv_SetExportTable(kTable, kDrvTableSize);
    return Drv_DllEntry(instance, reason);
}

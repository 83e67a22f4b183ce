// The entry points whose implementations come with the document, text, brush, path and blit
// code. Until then each refuses a bad PDEV as every entry does and answers its failure
// result with ERROR_NOT_SUPPORTED, so an engine sees a driver that cannot draw, never one that
// claims to have drawn.
#include "ddi_pending.h"

#include "drvpdev.h"
#include "module_paths.h"
#include "user_prompt.h"

namespace {

// The PDEV a surface carries; ERROR_INVALID_PARAMETER when it is not one.
bool pdevOf(SURFOBJ* surface) {
    if (surface && Pdev_IsValid(reinterpret_cast<DrvPdev*>(surface->dhpdev))) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

template <class T>
T notYet(T failure) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return failure;
}

}  // namespace

HINSTANCE g_module = nullptr;

BOOL Drv_DllEntry(HINSTANCE instance, DWORD reason) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        Module_InitPaths(instance, nullptr);
        // The byte layer asks the user through whoever the renderer names; in the module that
        // is the message box.
        Prompt_SetAnswerer(Prompt_AskWithMessageBox);
    }
    if (reason == DLL_PROCESS_DETACH) Module_ReleaseAll();
    return TRUE;
}

HINSTANCE Drv_ModuleInstance() { return g_module; }

ULONG Drv_GetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

BOOL Drv_TextOut(SURFOBJ* s, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX) {
    return pdevOf(s) ? notYet(FALSE) : FALSE;
}

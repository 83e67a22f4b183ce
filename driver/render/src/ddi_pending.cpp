// The module entry routine, the module's own instance and the glyph mode the engine asks for.
#include "ddi_pending.h"

#include "module_paths.h"
#include "user_prompt.h"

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

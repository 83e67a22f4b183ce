// Test module: the source's own About box code and resources (its templates, logo, strings and
// version resource) with the box's procedure exported, so that a program draws the box as the
// source fills it.
#include <windows.h>

#include "about_box.h"
#include "localisation.h"
#include "source_session.h"

extern "C" __declspec(dllexport) INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT msg, WPARAM wParam,
                                                                  LPARAM lParam) {
    return twainsource::AboutDialogProc(dialog, msg, wParam, lParam);
}

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        twainsource::Session().instance = instance;
        twainsource::SelectLocale(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        twainsource::CloseLocale();
    }
    return TRUE;
}

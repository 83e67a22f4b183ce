// What the test modules' DllMain calls record, kept in a module that stays loaded.
#pragma once

#include <windows.h>

extern "C" {
__declspec(dllexport) extern LONG modcount_attach;
__declspec(dllexport) extern LONG modcount_detach;
__declspec(dllexport) extern LONG modcount_fail_attach;
__declspec(dllexport) extern LONG modcount_fail_detach;
// What modtest's DllMain saw of itself on attach: its hinstDLL, and whether GetModuleHandleW
// and GetProcAddress called from inside DllMain agreed with it.
__declspec(dllexport) extern HINSTANCE modcount_instance;
__declspec(dllexport) extern BOOL modcount_self_found;
}

// The driver's own windows, made inside the module's activation context.
#include "ui_window.h"

#include "module_actctx.h"
#include "winuser.h"

HWND Win_CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    ULONG_PTR cookie = 0;
    if (!ModuleActCtx_Activate(&cookie)) return nullptr;
    HWND window = CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                                  parameter);
    // The creation's last error is what the caller asks about, not the deactivation's.
    ModuleActCtx_Deactivate(cookie);
    return window;
}

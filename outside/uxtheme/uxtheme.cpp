// A stand-in for the system's visual-styles module: a theme is active unless the host setting
// M714E_VISUAL_STYLES is "0" (the classic look).
#include <windows.h>

#include <cstdlib>
#include <cstring>

extern "C" WINBASEAPI BOOL WINAPI IsThemeActive() {
    const char* setting = std::getenv("M714E_VISUAL_STYLES");
    return setting != nullptr && std::strcmp(setting, "0") == 0 ? FALSE : TRUE;
}

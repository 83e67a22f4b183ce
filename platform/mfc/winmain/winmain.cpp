// The entry of a program written on the class library, as the library's own WinMain is on
// Windows: the process's main hands WinMain the command line after the program's name (the
// name quoted or up to the first blank, as Windows splits it) and the default show state, and
// WinMain runs the application through AfxWinMain.
#include <windows.h>

#include <afxwin.h>

extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd) {
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nShowCmd);
}

int main() {
    LPWSTR line = GetCommandLineW();
    if (!line) return wWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    if (*line == '"') {
        ++line;
        while (*line && *line != '"') ++line;
        if (*line == '"') ++line;
    } else {
        while (*line && *line != ' ' && *line != '\t') ++line;
    }
    while (*line == ' ' || *line == '\t') ++line;
    return wWinMain(GetModuleHandleW(nullptr), nullptr, line, SW_SHOWDEFAULT);
}

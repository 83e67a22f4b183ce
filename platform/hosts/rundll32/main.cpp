// rundll32: runs an entry of a module as Windows' program does, for installers and people.
//   rundll32 <module>,<entry> [arguments]
// Loads the module with LoadLibraryW, takes <entry>W (else <entry>) and calls it with a hidden
// window of its own, the module's instance, the rest of the command line as it was written and
// the show state. A module that does not load, or an entry it lacks, is shown in a message box.
// Exit status: 0 the entry was called, 1 the module or the entry is missing or the command line
// names none.
#include <windows.h>
#include <winuser.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char16_t* kCaption = u"RunDLL";

constexpr char kUsage[] =
    "usage: rundll32 <module>,<entry> [arguments]\n"
    "  calls the entry of the module on the simulated machine ($M714E_HOST_ROOT, else\n"
    "  ~/.m714e/host), as Windows' rundll32 does: <entry>W with the arguments as written\n"
    "  (for instance: rundll32 printui.dll,PrintUIEntry /ia /m \"<driver>\" /f <inf>)\n"
    "exit status: 0 the entry was called, 1 the module or entry was not found or none was named\n";

using EntryW = void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int);

// Windows' rundll32 calls every entry by its own convention, whatever return and last argument
// the entry declares (printui's answers a DWORD and takes a UINT), which the calling convention
// makes alike; the undefined-behaviour sanitizer's check of the pointer's type is left out here.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
void callEntry(FARPROC proc, HWND window, HINSTANCE module, LPCWSTR arguments) {
    reinterpret_cast<EntryW>(reinterpret_cast<void*>(proc))(window, module, arguments, SW_SHOWDEFAULT);
}

std::string narrow(const std::u16string& s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? size_t(n) : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

int fail(const std::u16string& text) {
    MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
    return 1;
}

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

// The command line after the program's own name, as Windows skips it.
std::u16string afterProgram(const std::u16string& line) {
    size_t i = 0;
    if (i < line.size() && line[i] == u'"') {
        const size_t close = line.find(u'"', 1);
        i = close == std::u16string::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !blank(line[i])) ++i;
    while (i < line.size() && blank(line[i])) ++i;
    return line.substr(i);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::u16string rest = afterProgram(GetCommandLineW());
    // "<module>,<entry>": the module may be quoted; the entry runs to the first blank.
    size_t i = 0;
    std::u16string module;
    if (!rest.empty() && rest[0] == u'"') {
        const size_t close = rest.find(u'"', 1);
        if (close == std::u16string::npos) {
            std::fputs(kUsage, stderr);
            return 1;
        }
        module = rest.substr(1, close - 1);
        i = close + 1;
    } else {
        while (i < rest.size() && rest[i] != u',' && !blank(rest[i])) ++i;
        module = rest.substr(0, i);
    }
    if (i >= rest.size() || rest[i] != u',' || module.empty()) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    const size_t entryStart = ++i;
    while (i < rest.size() && !blank(rest[i])) ++i;
    const std::u16string entry = rest.substr(entryStart, i - entryStart);
    while (i < rest.size() && blank(rest[i])) ++i;
    const std::u16string arguments = rest.substr(i);
    if (entry.empty()) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    HMODULE loaded = LoadLibraryW(module.c_str());
    if (!loaded) return fail(u"Error loading " + module + u"\nThe specified module could not be found.");
    FARPROC proc = GetProcAddress(loaded, (narrow(entry) + "W").c_str());
    if (!proc) proc = GetProcAddress(loaded, narrow(entry).c_str());
    if (!proc) {
        FreeLibrary(loaded);
        return fail(u"Error in " + module + u"\nMissing entry: " + entry);
    }
    // The window the entry may own its windows by, never shown.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = u"RunDLL";
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, u"RunDLL", u"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, windowClass.hInstance, nullptr);
    callEntry(proc, window, reinterpret_cast<HINSTANCE>(loaded), arguments.c_str());
    if (window) DestroyWindow(window);
    FreeLibrary(loaded);
    return 0;
}

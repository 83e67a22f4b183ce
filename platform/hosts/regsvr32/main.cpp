// regsvr32: registers a server module as Windows' own program does, for people, installers
// and tests on the simulated machine.
//   regsvr32 [/u] [/s] [/n] [/i[:cmdline]] <module>
// Loads the module with LoadLibraryW and calls its DllRegisterServer (DllUnregisterServer with
// /u); /i calls DllInstall(TRUE, cmdline) after it (with /u: DllInstall(FALSE, cmdline) before
// it), /n with /i calls DllInstall alone. The result is shown in a message box, unless /s; with
// /s a failure's reason goes to standard error. Options take / or -, in any case.
// Exit status: 0 done, 1 bad arguments, 2 COM could not start, 3 the module does not load,
// 4 the entry is missing, 5 the call failed.
#include <windows.h>
#include <objbase.h>
#include <winuser.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kCaption = u"RegSvr32";

constexpr char kUsage[] =
    "usage: regsvr32 [/u] [/s] [/n] [/i[:cmdline]] <module>\n"
    "  registers the server module on the simulated machine ($M714E_HOST_ROOT, else ~/.m714e/host)\n"
    "  /u             unregister (DllUnregisterServer)\n"
    "  /s             silent: no message box; a failure's reason on standard error\n"
    "  /i[:cmdline]   call DllInstall, given cmdline, after registering (before unregistering)\n"
    "  /n             with /i: call DllInstall only\n"
    "exit status: 0 done, 1 bad arguments, 2 COM could not start, 3 the module did not load,\n"
    "4 the entry point was not found, 5 the call failed\n";

enum Exit { kDone = 0, kBadArguments = 1, kNoCom = 2, kNoModule = 3, kNoEntry = 4, kCallFailed = 5 };

std::u16string wide(const char* s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::u16string out(n > 0 ? size_t(n) : 1, u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, -1, out.data(), n);
    out.resize(out.size() - 1);
    return out;
}

std::string narrow(const std::u16string& s) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? size_t(n) : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

std::u16string hex(HRESULT hr) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(static_cast<ULONG>(hr)));
    return wide(text);
}

struct Options {
    bool unregister = false, silent = false, noRegister = false, install = false;
    std::u16string installLine, module;
};

// False for a command line the program does not take.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::u16string a = wide(argv[i]);
        if (a.size() >= 2 && (a[0] == u'/' || a[0] == u'-')) {
            const std::u16string name = a.substr(1);
            if (_wcsicmp(name.c_str(), u"u") == 0) o.unregister = true;
            else if (_wcsicmp(name.c_str(), u"s") == 0) o.silent = true;
            else if (_wcsicmp(name.c_str(), u"n") == 0) o.noRegister = true;
            else if (_wcsicmp(name.c_str(), u"i") == 0) o.install = true;
            else if (name.size() > 2 && (name[0] == u'i' || name[0] == u'I') && name[1] == u':') {
                o.install = true;
                o.installLine = name.substr(2);
            } else {
                return false;
            }
        } else if (o.module.empty() && !a.empty()) {
            o.module = a;
        } else {
            return false;
        }
    }
    return !o.module.empty() && (!o.noRegister || o.install);
}

int report(const Options& o, int status, const std::u16string& text) {
    if (!o.silent) {
        MessageBoxW(nullptr, text.c_str(), kCaption, status == kDone ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONERROR);
    } else if (status != kDone) {
        std::fprintf(stderr, "regsvr32: %s\n", narrow(text).c_str());
    }
    return status;
}

typedef HRESULT(STDAPICALLTYPE* RegisterFn)();
typedef HRESULT(STDAPICALLTYPE* InstallFn)(BOOL, LPCWSTR);

// One entry of the module: 0 when it answered success, else the exit status, reported.
int callEntry(const Options& o, HMODULE module, const char* entry) {
    const std::u16string name = wide(entry);
    FARPROC proc = GetProcAddress(module, entry);
    if (!proc) {
        return report(o, kNoEntry, u"The module \"" + o.module + u"\" was loaded, but the entry point " + name +
                                       u" was not found.\n\nMake sure that \"" + o.module +
                                       u"\" is a valid server module and try again.");
    }
    HRESULT hr;
    if (std::strcmp(entry, "DllInstall") == 0)
        hr = reinterpret_cast<InstallFn>(reinterpret_cast<void*>(proc))(o.unregister ? FALSE : TRUE,
                                                                         o.installLine.c_str());
    else
        hr = reinterpret_cast<RegisterFn>(reinterpret_cast<void*>(proc))();
    if (FAILED(hr)) {
        return report(o, kCallFailed, u"The module \"" + o.module + u"\" was loaded, but the call to " + name +
                                          u" failed with error code " + hex(hr) + u".");
    }
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "/?") == 0) {
            std::fputs(kUsage, stdout);
            return kDone;
        }
    Options o;
    if (!parse(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return report(o, kBadArguments,
                      u"Usage: regsvr32 [/u] [/s] [/n] [/i[:cmdline]] dllname\n\n/u - Unregister server\n"
                      u"/s - Silent; display no message boxes\n/i - Call DllInstall passing it an optional "
                      u"[cmdline]; when it is used with /u, it calls dll uninstall\n/n - do not call "
                      u"DllRegisterServer; this option must be used with /i");
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return report(o, kNoCom, u"COM could not be started for \"" + o.module + u"\".");
    HMODULE module = LoadLibraryW(o.module.c_str());
    if (!module) {
        const DWORD error = GetLastError();
        CoUninitialize();
        return report(o, kNoModule, u"The module \"" + o.module + u"\" failed to load (error " + hex(HRESULT(error)) +
                                        u").\n\nMake sure the binary is stored at the specified path.");
    }
    const char* registration = o.unregister ? "DllUnregisterServer" : "DllRegisterServer";
    std::vector<const char*> steps;
    if (o.install && o.unregister) steps.push_back("DllInstall");
    if (!o.noRegister) steps.push_back(registration);
    if (o.install && !o.unregister) steps.push_back("DllInstall");
    int status = kDone;
    for (const char* step : steps)
        if ((status = callEntry(o, module, step)) != kDone) break;
    FreeLibrary(module);
    CoUninitialize();
    if (status != kDone) return status;
    std::u16string done;
    for (const char* step : steps) done += (done.empty() ? u"" : u" and ") + wide(step);
    return report(o, kDone, done + u" in " + o.module + u" succeeded.");
}

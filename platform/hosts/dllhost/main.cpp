// dllhost: the machine's COM surrogate, as Windows starts it for a class whose AppID's
// DllSurrogate is empty:
//   dllhost /Processid:{AppID}
// Loads the AppID's classes from their in-process modules as its clients ask for them and serves
// their calls until the last client has gone (or none came). People do not start it; COM does.
// Exit status: 0 served, 1 bad arguments, 2 COM could not start, 3 the AppID is not registered
// for a surrogate, 4 it could not serve.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kUsage[] =
    "usage: dllhost /Processid:{AppID}\n"
    "  the machine's COM surrogate: serves the AppID's classes, loaded from their InprocServer32\n"
    "  modules, to the clients COM sends it, and ends when the last one has gone. COM starts it\n"
    "  for a class whose AppID has an empty DllSurrogate; a person has no need to.\n"
    "exit status: 0 served, 1 bad arguments, 2 COM could not start, 3 the AppID is not registered\n"
    "for a surrogate, 4 it could not serve\n";

std::u16string wide(const char* s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    std::u16string out(n > 0 ? size_t(n) : 1, u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s, -1, out.data(), n);
    out.resize(out.size() - 1);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    constexpr char kSwitch[] = "/processid:";
    GUID appid{};
    if (argc != 2 || _strnicmp(argv[1], kSwitch, sizeof kSwitch - 1) != 0 ||
        FAILED(CLSIDFromString(wide(argv[1] + sizeof kSwitch - 1).c_str(), &appid))) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        std::fputs("dllhost: COM could not start\n", stderr);
        return 2;
    }
    const HRESULT hr = CoRegisterSurrogateEx(appid, nullptr);
    CoUninitialize();
    if (hr == REGDB_E_CLASSNOTREG) {
        std::fprintf(stderr, "dllhost: %s is not registered for the surrogate (no DllSurrogate)\n", argv[1] + sizeof kSwitch - 1);
        return 3;
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "dllhost: could not serve (0x%08lx)\n", static_cast<unsigned long>(static_cast<ULONG>(hr)));
        return 4;
    }
    return 0;
}

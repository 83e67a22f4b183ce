// The stack is bound once and kept for the life of the process: sockets of several objects
// and threads share it, and unloading it under them would leave their calls dangling.
#include "WinsockApi.h"

namespace {

template <class F> bool bindCall(HMODULE module, const char* name, F& out) {
    out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return out != nullptr;
}

WinsockApi load() {
    WinsockApi api;
    HMODULE module = LoadLibraryW(WTEXT("Ws2_32.dll"));
    if (!module) return api;
    bool ok = bindCall(module, "WSAStartup", api.startup) && bindCall(module, "WSACleanup", api.cleanup) &&
              bindCall(module, "WSAGetLastError", api.lastError) && bindCall(module, "socket", api.socket) &&
              bindCall(module, "closesocket", api.closesocket) && bindCall(module, "bind", api.bind) &&
              bindCall(module, "connect", api.connect) && bindCall(module, "listen", api.listen) &&
              bindCall(module, "send", api.send) && bindCall(module, "recv", api.recv) &&
              bindCall(module, "sendto", api.sendto) && bindCall(module, "recvfrom", api.recvfrom) &&
              bindCall(module, "select", api.select) && bindCall(module, "setsockopt", api.setsockopt) &&
              bindCall(module, "ioctlsocket", api.ioctlsocket) && bindCall(module, "inet_addr", api.inet_addr) &&
              bindCall(module, "gethostbyname", api.gethostbyname) &&
              bindCall(module, "gethostbyaddr", api.gethostbyaddr);
    // The address-information calls are optional: older stacks lack them.
    bindCall(module, "GetAddrInfoW", api.GetAddrInfoW);
    bindCall(module, "FreeAddrInfoW", api.FreeAddrInfoW);
    bindCall(module, "GetNameInfoW", api.GetNameInfoW);
    api.loaded = ok;
    return api;
}

}  // namespace

const WinsockApi& WinsockApi::Get() {
    static const WinsockApi api = load();
    return api;
}

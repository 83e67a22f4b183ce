// The stack is bound once and kept for the life of the process: sockets of several objects
// and threads share it, and unloading it under them would leave their calls dangling.
#include "WinsockApi.h"

#include "SystemModule.h"

namespace {

WinsockApi load() {
    WinsockApi api;
    HMODULE module = LoadSystemModule(WTEXT("Ws2_32.dll"));
    if (!module) return api;
    bool ok = BindEntry(module, "WSAStartup", api.startup) && BindEntry(module, "WSACleanup", api.cleanup) &&
              BindEntry(module, "WSAGetLastError", api.lastError) && BindEntry(module, "socket", api.socket) &&
              BindEntry(module, "closesocket", api.closesocket) && BindEntry(module, "bind", api.bind) &&
              BindEntry(module, "connect", api.connect) && BindEntry(module, "listen", api.listen) &&
              BindEntry(module, "send", api.send) && BindEntry(module, "recv", api.recv) &&
              BindEntry(module, "sendto", api.sendto) && BindEntry(module, "recvfrom", api.recvfrom) &&
              BindEntry(module, "select", api.select) && BindEntry(module, "setsockopt", api.setsockopt) &&
              BindEntry(module, "ioctlsocket", api.ioctlsocket) && BindEntry(module, "inet_addr", api.inet_addr) &&
              BindEntry(module, "gethostbyname", api.gethostbyname) &&
              BindEntry(module, "gethostbyaddr", api.gethostbyaddr);
    // The address-information calls are optional: older stacks lack them.
    BindEntry(module, "GetAddrInfoW", api.GetAddrInfoW);
    BindEntry(module, "FreeAddrInfoW", api.FreeAddrInfoW);
    BindEntry(module, "GetNameInfoW", api.GetNameInfoW);
    api.loaded = ok;
    return api;
}

}  // namespace

const WinsockApi& WinsockApi::Get() {
    static const WinsockApi api = load();
    return api;
}

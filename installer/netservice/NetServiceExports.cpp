// The exports and RunMod. RunMod stops every thread it started before it deletes any object,
// also when the sender could not be opened after the server ran, so no thread outlives its
// object.
#include "NetServiceExports.h"

#include <vector>

#include "ChannelMessage.h"
#include "ChannelObjects.h"
#include "IPConfig.h"
#include "PrinterLists.h"
#include "WalkUpThreads.h"

using NetService::CUDPClient;
using NetService::CUDPServer;

namespace {

// The most thread handles one wait takes.
constexpr size_t kThreadsPerWait = 5;

CInstallObject* g_installObject = nullptr;
CInstallChannel* g_monitor = nullptr;

// The first interface's address, single-byte; false when the PC has no IPv4 interface.
bool FirstInterface(std::string& address) {
    CHostAttributesList list;
    if (CHostInterface::GetInterfaces(list) == 0 || list.GetSize() == 0) return false;
    const WCHAR* text = list.GetItem(0)->IPAddress;
    address.clear();
    for (size_t i = 0; i < CommunicationsLibrary::kTextUnits && text[i]; ++i) address += char(text[i]);
    return true;
}

// Signals each thread's stop event and waits until all have ended, five at a time.
template <class T> void StopAll(CZantoVector<T>& threads) {
    std::vector<HANDLE> running;
    for (size_t i = 0; i < threads.GetSize(); ++i) {
        SetEvent(threads.GetItem(i)->StopEvent());
        if (threads.GetItem(i)->GetHandle()) running.push_back(threads.GetItem(i)->GetHandle());
    }
    for (size_t at = 0; at < running.size(); at += kThreadsPerWait) {
        const DWORD n = DWORD(std::min(kThreadsPerWait, running.size() - at));
        WaitForMultipleObjects(n, running.data() + at, TRUE, INFINITE);
    }
}

bool StartServer(CZantoVector<CUDPServer>& servers) {
    std::string address;
    if (!FirstInterface(address)) return false;
    auto* server = new CUDPServer;
    if (server->Open(address.c_str(), WalkUpChannel::kPort) != 0 || !server->Start()) {
        delete server;
        return false;
    }
    servers.AddItem(server);
    WaitForSingleObject(server->StartedEvent(), INFINITE);
    return true;
}

bool StartSender(CZantoVector<CUDPClient>& senders) {
    std::string address;
    if (!FirstInterface(address)) return false;
    auto* sender = new CUDPClient;
    if (sender->Open(address.c_str()) != 0 || !sender->Start()) {
        delete sender;
        return false;
    }
    senders.AddItem(sender);
    WaitForSingleObject(sender->StartedEvent(), INFINITE);
    return true;
}

}  // namespace

extern "C" __declspec(dllexport) void WINAPI RunMod(HANDLE stopEvent) {
    ChannelRegistry();
    SenderRegistry();
    CZantoVector<CUDPServer> servers;
    CZantoVector<CUDPClient> senders;
    if (StartServer(servers) && StartSender(senders)) WaitForSingleObject(stopEvent, INFINITE);
    StopAll(senders);
    StopAll(servers);
    senders.RemoveAll();
    servers.RemoveAll();
}

extern "C" __declspec(dllexport) _INSTOBPStream* WINAPI InstallInterface() {
    g_installObject = new CInstallObject;
    return g_installObject;
}

extern "C" __declspec(dllexport) void WINAPI ReleaseInterface() {
    delete g_installObject;
    g_installObject = nullptr;
}

extern "C" __declspec(dllexport) _INSTXMonitor* WINAPI GetMonInterface() {
    g_monitor = new CInstallChannel(0, nullptr, nullptr);
    return g_monitor;
}

extern "C" __declspec(dllexport) void WINAPI ReleaseMonInterface() {
    delete g_monitor;
    g_monitor = nullptr;
}

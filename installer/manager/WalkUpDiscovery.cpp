// The library route runs RunMod on a thread of its own and, whatever happens to the channel,
// stops it and waits for it before the library is unloaded, so no netservice code runs after
// FreeLibrary; a library that lacks an export or cannot open its channel ends the discovery
// with nothing found.
#include "WalkUpDiscovery.h"

#include <objbase.h>
#include <winuser.h>

#include <memory>
#include <string>

#include "DeviceSearch.h"
#include "InstallChannel.h"
#include "InstallerContext.h"
#include "NetServiceExports.h"
#include "SNMPTransaction.h"

using namespace WalkUpChannel;

namespace {

constexpr ULONGLONG kDiscoveryDeadlineMs = 5000000;
constexpr int kWaitSeconds = 2;
constexpr int kAddressLimit = 200;
constexpr int kAnswerLimit = 3000;
constexpr size_t kAnswerUnits = 1500;
constexpr size_t kModelUnits = 259;
constexpr DWORD kUserNameBytes = 260;
constexpr int kAnswerNumber = 3;
constexpr UINT kWakeTimeoutMs = 5;

DeviceSearch* g_walkUpSearch = nullptr;

// The channel calls of either route.
class ChannelCalls {
public:
    virtual ~ChannelCalls() = default;
    virtual HRESULT Wait(int seconds, int* count) = 0;
    virtual HRESULT Take(int* type, INSTMessageBlock** block) = 0;
    virtual HRESULT Send(LPCWSTR address, int addressLimit, LPCWSTR text, int textLimit) = 0;
};

class ComChannel : public ChannelCalls {
public:
    explicit ComChannel(INetwardenChannel* channel) : m_channel(channel) {}
    HRESULT Wait(int seconds, int* count) override { return m_channel->WaitForMessage(seconds, count); }
    HRESULT Take(int* type, INSTMessageBlock** block) override { return m_channel->TakeMessage(type, block); }
    HRESULT Send(LPCWSTR a, int al, LPCWSTR t, int tl) override { return m_channel->SendText(a, al, t, tl); }

private:
    INetwardenChannel* m_channel;
};

class LibraryChannel : public ChannelCalls {
public:
    explicit LibraryChannel(_INSTXMonitor* channel) : m_channel(channel) {}
    HRESULT Wait(int seconds, int* count) override { return m_channel->WaitForMessage(seconds, count); }
    HRESULT Take(int* type, INSTMessageBlock** block) override { return m_channel->TakeMessage(type, block); }
    HRESULT Send(LPCWSTR a, int al, LPCWSTR t, int tl) override { return m_channel->SendText(a, al, t, tl); }

private:
    _INSTXMonitor* m_channel;
};

void FreeBlock(INSTMessageBlock*& block) {
    if (!block) return;
    CoTaskMemFree(block->Text);
    CoTaskMemFree(block);
    block = nullptr;
}

// The text between "<model>" and "</model>" (cut to 259 characters; empty without the end);
// false without "<model>".
bool ModelOf(const WString& text, WString& model) {
    const WString open = WTEXT("<model>"), close = WTEXT("</model>");
    const size_t at = text.find(open);
    if (at == WString::npos) return false;
    const size_t from = at + open.size();
    const size_t end = text.find(close, from);
    model = end == WString::npos ? WString() : text.substr(from, std::min(end - from, kModelUnits));
    return true;
}

// The message loop of either route; the address of the last device answered once one confirmed.
WString RunMessageLoop(DeviceSearch* search, ChannelCalls& channel) {
    WString answered, found;
    const ULONGLONG deadline = GetTickCount64() + kDiscoveryDeadlineMs;
    bool done = false;
    while (GetTickCount64() < deadline && !done) {
        if (WaitForSingleObject(search->StopEvent, 0) != WAIT_TIMEOUT) break;
        int count = 0;
        channel.Wait(kWaitSeconds, &count);
        if (count == 0) continue;
        int type = 0;
        INSTMessageBlock* block = nullptr;
        channel.Take(&type, &block);
        if (!block) continue;
        const WString text(block->Text, size_t(std::max(block->Length, 0)));
        uint32_t address = 0;
        int messageType = -1, status = -1;
        if (ParseChannelXml(text.c_str(), &address, &messageType, &status) == 0) {
            if (messageType == kModelQuery) {
                WString model;
                const bool supported =
                    ModelOf(text, model) && (!search->SupportedModels || search->SupportedModels->GetItem(model.c_str()));
                if (supported) {
                    WCHAR reply[kAnswerUnits] = {};
                    BuildWalkUpReply(reply, kAnswerUnits, kAnswerNumber);
                    const std::string dotted = DottedText(address);
                    answered.assign(dotted.begin(), dotted.end());
                    channel.Send(answered.c_str(), kAddressLimit, reply, kAnswerLimit);
                }
            } else if (messageType == kStatus && status == kStatusConfirmed) {
                done = true;
                found = answered;
            }
        }
        FreeBlock(block);
    }
    return found;
}

// The COM route; false when the server's class cannot be created.
bool DiscoverThroughServer(DeviceSearch* search, WString& found) {
    INetwardenService* service = nullptr;
    if (FAILED(CoCreateInstance(CLSID_NetwardenService, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                IID_NetwardenService, reinterpret_cast<void**>(&service))) ||
        !service)
        return false;
    INetwardenChannel* channel = nullptr;
    if (FAILED(service->CreateChannel(kInstallationChannel, &channel)) || !channel) {
        MessageBoxW(nullptr, WTEXT("Error Registering Channel with Proxy"), WTEXT("Error"), MB_OK);
        service->Release();
        return true;
    }
    ComChannel calls(channel);
    found = RunMessageLoop(search, calls);
    channel->Release();
    service->Release();
    return true;
}

// An export of the library by name, or null.
template <class F> F Bound(HMODULE library, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

struct RunModStart {
    PFN_RunMod runMod;
    HANDLE stop, ended;
};

DWORD WINAPI RunModThread(void* argument) {
    auto* start = static_cast<RunModStart*>(argument);
    start->runMod(start->stop);
    SetEvent(start->ended);
    return 0;
}

// The library route from the program folder.
void DiscoverThroughLibrary(DeviceSearch* search, WString& found) {
    const WString path = Installer().ProgramFolder + WTEXT("netservice.dll");
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library) return;
    auto runMod = Bound<PFN_RunMod>(library, "RunMod");
    auto install = Bound<PFN_InstallInterface>(library, "InstallInterface");
    auto release = Bound<PFN_ReleaseInterface>(library, "ReleaseInterface");
    auto releaseMonitor = Bound<PFN_ReleaseMonInterface>(library, "ReleaseMonInterface");
    auto getMonitor = Bound<PFN_GetMonInterface>(library, "GetMonInterface");
    if (!runMod || !install || !release || !releaseMonitor || !getMonitor) {
        FreeLibrary(library);
        return;
    }
    RunModStart start{runMod, CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE runner = start.stop && start.ended
                        ? CreateThread(nullptr, 0, RunModThread, &start, 0, nullptr)
                        : nullptr;
    if (runner) {
        _INSTOBPStream* object = install();
        _INSTXMonitor* channel = getMonitor();
        if (object && object->CreateChannel(kInstallationChannel, &channel) == 0 && channel) {
            LibraryChannel calls(channel);
            found = RunMessageLoop(search, calls);
        }
        releaseMonitor();
        release();
        SetEvent(start.stop);
        WaitForSingleObject(start.ended, INFINITE);
        WaitForSingleObject(runner, INFINITE);
        CloseHandle(runner);
    }
    for (HANDLE h : {start.stop, start.ended})
        if (h) CloseHandle(h);
    FreeLibrary(library);
}

}  // namespace

int BuildWalkUpReply(WCHAR* buffer, size_t units, int number) {
    char name[kUserNameBytes] = {};
    DWORD size = kUserNameBytes;
    if (!buffer || !GetUserNameA(name, &size)) return 0;
    name[kUserNameBytes - 1] = 0;
    std::string reply(kSignature);
    reply += kVersion;
    reply += char(kInstallationChannel);
    reply += std::to_string(number) + "<type>1</type><user>" + name + "</user>";
    if (units == 0) return 0;
    const size_t n = std::min(reply.size(), units - 1);
    for (size_t i = 0; i < n; ++i) buffer[i] = WCHAR(static_cast<unsigned char>(reply[i]));
    buffer[n] = 0;
    return 1;
}

int DiscoverThroughNetworkService(DeviceSearch* search) {
    if (!search) return 0;
    ResetEvent(search->StopEvent);
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        MessageBoxW(nullptr, WTEXT("Error Initializing COM library"), WTEXT("Error"), MB_OK);
        return 0;
    }
    WString found;
    if (!DiscoverThroughServer(search, found)) DiscoverThroughLibrary(search, found);
    CoUninitialize();
    if (found.empty() || !search->NetworkSearch || !search->FoundPrinters) return 0;
    CommunicationsLibrary::Printer record;
    bool present = false;
    LONG auth = 0;
    if (search->AdminRoot && *search->AdminRoot) {
        const std::unique_ptr<XmlDomNode> e =
            search->AdminRoot->FindNamedChildElementNodeRecursive(CXString(WTEXT("SNMPV3_Auth_Protocol")), 0);
        present = e && *e;
        if (present) auth = e->GetLongValue();
    }
    CSNMPTransaction::SetSNMPV3AuthProtocolDefault(present && auth != 0 ? 2 : 1);
    if (search->NetworkSearch->QueryIP(found.c_str(), &record) != 1) return 0;
    search->FoundPrinters->AddItem(&record);
    return 1;
}

void SetWalkUpDeviceSearch(DeviceSearch* search) { g_walkUpSearch = search; }

unsigned __stdcall WalkUpDiscoveryThread(void* doneEvent) {
    const int result = DiscoverThroughNetworkService(g_walkUpSearch);
    SetEvent(static_cast<HANDLE>(doneEvent));
    SendMessageTimeoutW(HWND_BROADCAST, WM_NULL, 0, 0, SMTO_NORMAL, kWakeTimeoutMs, nullptr);
    return unsigned(result);
}

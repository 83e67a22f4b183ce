// The device command library's binding and bookport's two kinds of block.
#include "dev_channel.h"

#include "wtext.h"

namespace abif {
namespace {

// The library lies in the model's folder under the TWAIN folder of the Windows directory.
constexpr WCHAR kLibraryTail[] = WTEXT("\\twain_32\\Corvane M714e\\devtunnel64.dll");

}  // namespace

CStiLib::~CStiLib() {
    if (module) FreeLibrary(module);
}

bool CStiLib::EnsureLoaded() {
    if (command && getStatus) return true;
    WCHAR dir[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    const WString path = WString(dir, n) + kLibraryTail;
    module = LoadLibraryW(path.c_str());
    if (!module) return false;
    command = reinterpret_cast<StiCommandFn>(reinterpret_cast<void*>(GetProcAddress(module, "StiCommand")));
    getStatus = reinterpret_cast<StiGetStatusFn>(reinterpret_cast<void*>(GetProcAddress(module, "StiGetStatus")));
    if (!command || !getStatus) {
        FreeLibrary(module);
        module = nullptr;
        command = nullptr;
        getStatus = nullptr;
        return false;
    }
    return true;
}

DWORD deviceStatusCode(const StiCommandBlock& b) {
    const BYTE* raw = reinterpret_cast<const BYTE*>(&b);
    return ABIF_E_DEVICE | (DWORD(raw[kStiSenseClassByte]) << 16) | (DWORD(b.Flags) << 8) | b.Status;
}

DWORD CDevChannel::run(StiCommandBlock& b) {
    if (DWORD rc = sti.command(StiOpExecute, &b)) return rc;
    if (b.Status == kStiStatusPasscode) return ABIF_E_PASSCODE;
    if (b.Status != kStiStatusGood) return deviceStatusCode(b);
    return ABIF_OK;
}

DWORD CDevChannel::ExecuteCommand(const BYTE* request, size_t requestLength, BYTE* reply, size_t capacity,
                                  size_t& replyLength) {
    replyLength = 0;
    if (!sti.EnsureLoaded()) return ABIF_E_NODEVLIB;
    StiCommandBlock b{};
    b.Command = kStiCmdBookRequest;
    stiPutLE32(b.Direction, StiDirBoth);
    stiPutBE32(b.DataLength, DWORD(requestLength));
    stiPutAddress(b.DataOut, request);
    stiPutAddress(b.DataIn, reply);
    stiPutLE32(b.DataInCapacity, DWORD(capacity));
    if (DWORD rc = run(b)) return rc;
    const DWORD length = stiGetBE32(b.DataLength);
    if (length == 0 || length > capacity) return ABIF_E_REPLY;
    replyLength = length;
    return ABIF_OK;
}

DWORD CDevChannel::SendCommand(const BYTE* request, size_t requestLength) {
    if (!sti.EnsureLoaded()) return ABIF_E_NODEVLIB;
    StiCommandBlock b{};
    b.Command = kStiCmdBookSend;
    stiPutLE32(b.Direction, StiDirOut);
    stiPutBE32(b.DataLength, DWORD(requestLength));
    stiPutAddress(b.DataOut, request);
    return run(b);
}

}  // namespace abif

// The device command library's binding, the general block execute and bookport's two kinds of
// block.
#include "dev_channel.h"

#include <cstring>

namespace abif {
namespace {

// The library lies in the model's folder under the TWAIN folder of the Windows directory.
constexpr WCHAR kLibraryTail[] = WTEXT("\\twain_32\\Corvane M714e\\devtunnel64.dll");

}  // namespace

// bookport's library lies at a fixed place under the Windows directory, found at each load; its
// session needs the status call.
CStiLib::CStiLib() : bookportLibrary(true) {}

CStiLib::CStiLib(WString libraryPath) : path(std::move(libraryPath)) {}

CStiLib::~CStiLib() { Unload(); }

void CStiLib::Unload() {
    if (module) FreeLibrary(module);
    module = nullptr;
    command = nullptr;
    getStatus = nullptr;
}

bool CStiLib::EnsureLoaded() {
    if (command && (getStatus || !bookportLibrary)) return true;
    WString file = path;
    if (bookportLibrary) {
        WCHAR dir[MAX_PATH];
        const UINT n = GetWindowsDirectoryW(dir, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return false;
        file = WString(dir, n) + kLibraryTail;
    }
    if (file.empty()) return false;
    Unload();
    module = LoadLibraryW(file.c_str());
    if (!module) return false;
    command = reinterpret_cast<StiCommandFn>(reinterpret_cast<void*>(GetProcAddress(module, "StiCommand")));
    getStatus = reinterpret_cast<StiGetStatusFn>(reinterpret_cast<void*>(GetProcAddress(module, "StiGetStatus")));
    if (!command || (bookportLibrary && !getStatus)) {
        Unload();
        return false;
    }
    return true;
}

StiCommandBlock MakeCommandBlock(BYTE letter, StiDirection direction, const void* out, DWORD outLength, void* in,
                                 DWORD inCapacity) {
    StiCommandBlock b{};
    b.Command = letter;
    stiPutLE32(b.Direction, direction);
    stiPutBE32(b.DataLength, outLength);
    stiPutAddress(b.DataOut, out);
    stiPutAddress(b.DataIn, in);
    stiPutLE32(b.DataInCapacity, inCapacity);
    return b;
}

DWORD CDevChannel::Execute(StiCommandBlock& b) {
    b.Reserved = 0;
    b.Status = 0;
    b.Flags = 0;
    std::memset(b.Sense, 0, sizeof b.Sense);
    return sti.command(StiOpExecute, &b);
}

DWORD deviceStatusCode(const StiCommandBlock& b) {
    const BYTE* raw = reinterpret_cast<const BYTE*>(&b);
    return ABIF_E_DEVICE | (DWORD(raw[kStiSenseClassByte]) << 16) | (DWORD(b.Flags) << 8) | b.Status;
}

DWORD CDevChannel::run(StiCommandBlock& b) {
    if (DWORD rc = Execute(b)) return rc;
    if (b.Status == kStiStatusPasscode) return ABIF_E_PASSCODE;
    if (b.Status != kStiStatusGood) return deviceStatusCode(b);
    return ABIF_OK;
}

DWORD CDevChannel::ExecuteCommand(const BYTE* request, size_t requestLength, BYTE* reply, size_t capacity,
                                  size_t& replyLength) {
    replyLength = 0;
    if (!sti.EnsureLoaded()) return ABIF_E_NODEVLIB;
    StiCommandBlock b = MakeCommandBlock(kStiCmdBookRequest, StiDirBoth, request, DWORD(requestLength), reply,
                                         DWORD(capacity));
    if (DWORD rc = run(b)) return rc;
    const DWORD length = stiGetBE32(b.DataLength);
    if (length == 0 || length > capacity) return ABIF_E_REPLY;
    replyLength = length;
    return ABIF_OK;
}

DWORD CDevChannel::SendCommand(const BYTE* request, size_t requestLength) {
    if (!sti.EnsureLoaded()) return ABIF_E_NODEVLIB;
    StiCommandBlock b = MakeCommandBlock(kStiCmdBookSend, StiDirOut, request, DWORD(requestLength));
    return run(b);
}

}  // namespace abif

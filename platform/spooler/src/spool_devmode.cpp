// Document properties without a driver dialog: the device mode a user prints with, kept per
// user and printer in that user's hive, so that every process of the user sees the same one.
#include <windows.h>
#include <winreg.h>
#include <winspool.h>

#include <cstring>
#include <vector>

#include "spool_handles.h"
#include "spool_store.h"

namespace plat::spool {

namespace {

inline constexpr const char16_t* kPerUserKey = kPerUserDevmodeKey;
inline constexpr size_t kPublicSize = 220;

WORD wordAt(const BYTE* p, size_t at) {
    WORD v;
    std::memcpy(&v, p + at, 2);
    return v;
}

std::vector<BYTE> readBinary(HKEY root, const std::u16string& path, LPCWSTR value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD type = 0, bytes = 0;
    std::vector<BYTE> out;
    if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_BINARY) {
        out.resize(bytes);
        if (RegQueryValueExW(key, value, nullptr, &type, out.data(), &bytes) != ERROR_SUCCESS) out.clear();
        out.resize(out.empty() ? 0 : bytes);
    }
    RegCloseKey(key);
    // A stored value whose sizes disagree with its bytes is not a device mode.
    if (!devmodeFits(out.data(), out.size())) out.clear();
    return out;
}

// The user's device mode for the printer, or the printer's, or a bare public part.
std::vector<BYTE> currentDevmode(const PrinterObject& printer) {
    std::vector<BYTE> dm = readBinary(HKEY_CURRENT_USER, kPerUserKey, printer.name.c_str());
    if (dm.empty()) dm = readBinary(HKEY_LOCAL_MACHINE, printerKeyPath(printer.name), u"Default DevMode");
    if (!dm.empty()) return dm;
    dm.assign(kPublicSize, 0);
    const size_t units = std::min<size_t>(printer.name.size(), 31);
    std::memcpy(dm.data(), printer.name.data(), units * 2);
    const WORD version = 0x0401, size = WORD(kPublicSize);  // dmSpecVersion, dmSize
    std::memcpy(dm.data() + kDmVersionAt, &version, 2);
    std::memcpy(dm.data() + kDmSizeAt, &size, 2);
    return dm;
}

// The public fields a device mode's dmFields names: bit, offset, bytes.
struct PublicField {
    DWORD bit;
    WORD offset, bytes;
};
const PublicField kPublicFields[] = {
    {0x1, 76, 2},     {0x2, 78, 2},     {0x4, 80, 2},      {0x8, 82, 2},     {0x10, 84, 2},
    {0x100, 86, 2},   {0x200, 88, 2},   {0x400, 90, 2},    {0x800, 92, 2},   {0x1000, 94, 2},
    {0x2000, 96, 2},  {0x4000, 98, 2},  {0x8000, 100, 2},  {0x10000, 102, 64},
};

void merge(std::vector<BYTE>& result, const BYTE* input) {
    const WORD size = wordAt(input, kDmSizeAt), extra = wordAt(input, kDmSizeAt + 2);
    if (size == wordAt(result.data(), kDmSizeAt) && extra == wordAt(result.data(), kDmSizeAt + 2)) {
        std::memcpy(result.data(), input, result.size());
        return;
    }
    DWORD fields = 0;
    std::memcpy(&fields, input + kDmFieldsAt, 4);
    for (const PublicField& f : kPublicFields) {
        if (!(fields & f.bit) || f.offset + f.bytes > size || f.offset + f.bytes > result.size()) continue;
        std::memcpy(result.data() + f.offset, input + f.offset, f.bytes);
        DWORD have = 0;
        std::memcpy(&have, result.data() + kDmFieldsAt, 4);
        have |= f.bit;
        std::memcpy(result.data() + kDmFieldsAt, &have, 4);
    }
}

LONG fail(DWORD error) {
    SetLastError(error);
    return -1;
}

}  // namespace

}  // namespace plat::spool

using namespace plat::spool;

extern "C" {

WINBASEAPI LONG WINAPI DocumentPropertiesW(HWND, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                           PDEVMODEW pDevModeInput, DWORD fMode) {
    HANDLE opened = nullptr;
    if (!hPrinter) {
        if (!OpenPrinterW(pDeviceName, &opened, nullptr)) return -1;
        hPrinter = opened;
    }
    struct Closer {
        HANDLE h;
        ~Closer() {
            if (h) ClosePrinter(h);
        }
    } closer{opened};
    auto printer = printerFromHandle(hPrinter);
    if (!printer) return -1;
    HKEY key = openPrinterKey(*printer);
    if (!key) return -1;
    RegCloseKey(key);
    std::vector<BYTE> result = currentDevmode(*printer);
    if (fMode == 0) {
        SetLastError(ERROR_SUCCESS);
        return LONG(result.size());
    }
    if (fMode & DM_IN_BUFFER) {
        const BYTE* input = reinterpret_cast<const BYTE*>(pDevModeInput);
        if (!input) return fail(ERROR_INVALID_PARAMETER);
        if (!plausibleDmSize(input)) return fail(ERROR_INVALID_PARAMETER);
        merge(result, input);
    }
    if (fMode & DM_OUT_BUFFER) {
        if (!pDevModeOutput) return fail(ERROR_INVALID_PARAMETER);
        std::memcpy(pDevModeOutput, result.data(), result.size());
    }
    if (fMode & DM_OUT_DEFAULT) {
        HKEY user = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kPerUserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &user, nullptr) !=
            ERROR_SUCCESS)
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        LSTATUS rc = RegSetValueExW(user, printer->name.c_str(), 0, REG_BINARY, result.data(), DWORD(result.size()));
        RegCloseKey(user);
        if (rc != ERROR_SUCCESS) return fail(DWORD(rc));
    }
    SetLastError(ERROR_SUCCESS);
    return IDOK;
}

}  // extern "C"

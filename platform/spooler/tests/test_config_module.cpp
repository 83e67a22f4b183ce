// A printer's configuration module for the spooler's tests: the document sheets of a driver whose
// device mode is the user's own or the printer's (GetPrinterW level 2), else a bare public part
// naming the printer, with an application's laid over it, and a default conversion that gives
// none. It keeps the last header it was handed.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <compstui.h>

#include <cstring>
#include <vector>

#include "test_config_module.h"

namespace {

constexpr size_t kPublicSize = 220, kSizeAt = 68, kFieldsAt = 72;

TestConfigRecord g_record;

WORD wordAt(const BYTE* p, size_t at) {
    WORD v;
    std::memcpy(&v, p + at, 2);
    return v;
}

std::vector<BYTE> barePart(LPCWSTR name) {
    std::vector<BYTE> dm(kPublicSize, 0);
    size_t units = 0;
    while (name && name[units] && units < 31) ++units;
    std::memcpy(dm.data(), name, units * 2);
    const WORD version = 0x0401, size = WORD(kPublicSize);
    std::memcpy(dm.data() + 64, &version, 2);
    std::memcpy(dm.data() + kSizeAt, &size, 2);
    return dm;
}

std::vector<BYTE> current(HANDLE printer, LPCWSTR name) {
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        const BYTE* dm = reinterpret_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode);
        if (dm) return std::vector<BYTE>(dm, dm + wordAt(dm, kSizeAt) + wordAt(dm, kSizeAt + 2));
    }
    return barePart(name);
}

// The public fields a device mode's dmFields names: bit, offset, bytes.
struct PublicField {
    DWORD bit;
    WORD offset, bytes;
};
constexpr PublicField kPublicFields[] = {
    {0x1, 76, 2},    {0x2, 78, 2},    {0x4, 80, 2},     {0x8, 82, 2},    {0x10, 84, 2},
    {0x100, 86, 2},  {0x200, 88, 2},  {0x400, 90, 2},   {0x800, 92, 2},  {0x1000, 94, 2},
    {0x2000, 96, 2}, {0x4000, 98, 2}, {0x8000, 100, 2}, {0x10000, 102, 64},
};

void merge(std::vector<BYTE>& result, const BYTE* input) {
    const WORD size = wordAt(input, kSizeAt), extra = wordAt(input, kSizeAt + 2);
    if (size == wordAt(result.data(), kSizeAt) && extra == wordAt(result.data(), kSizeAt + 2)) {
        std::memcpy(result.data(), input, result.size());
        return;
    }
    DWORD fields = 0, have = 0;
    std::memcpy(&fields, input + kFieldsAt, 4);
    for (const PublicField& f : kPublicFields) {
        if (!(fields & f.bit) || f.offset + f.bytes > size || f.offset + f.bytes > result.size()) continue;
        std::memcpy(result.data() + f.offset, input + f.offset, f.bytes);
        std::memcpy(&have, result.data() + kFieldsAt, 4);
        have |= f.bit;
        std::memcpy(result.data() + kFieldsAt, &have, 4);
    }
}

LONG answer(DOCUMENTPROPERTYHEADER* header) {
    std::vector<BYTE> dm = current(header->hPrinter, header->pszPrinterName);
    if (!header->pdmOut || header->fMode == 0) return LONG(dm.size());
    if (header->pdmIn) merge(dm, reinterpret_cast<const BYTE*>(header->pdmIn));
    std::memcpy(header->pdmOut, dm.data(), std::min<size_t>(dm.size(), header->cbOut));
    return 1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info,
                                                                                      LPARAM lParam) {
    if (!info) {
        auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
        if (!header) return -1;
        g_record.header = *header;
        ++g_record.calls;
        return answer(header);
    }
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    g_record.reasons.push_back(info->Reason);
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: g_record.header = *header; return 1;
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->pTitle = header->pszPrinterName;
            return 1;
        case PROPSHEETUI_REASON_SET_RESULT: {
            const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lParam);
            info->Result = set->Result;
            return set->Result == IDOK ? answer(header) : 1;
        }
        default: return 1;
    }
}

// A driver that makes no default of its own: its printers keep none until one is set.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI DrvConvertDevMode(LPWSTR, PDEVMODEW, PDEVMODEW, LONG*,
                                                                               DWORD) {
    ++g_record.defaults;
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

// A driver's initialise event answered TRUE when it names the driver's files by their paths in
// the driver's folder, as the spooler keeps them.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI DrvDriverEvent(DWORD event, DWORD level, LPBYTE info,
                                                                            LPARAM) {
    const auto* three = reinterpret_cast<const DRIVER_INFO_3W*>(info);
    if (event != DRIVER_EVENT_INITIALIZE || level != 3 || !three || !three->pConfigFile || !three->pDataFile ||
        !three->pDependentFiles)
        return FALSE;
    static const WCHAR kFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    for (const WCHAR* path : {static_cast<const WCHAR*>(three->pConfigFile), static_cast<const WCHAR*>(three->pDataFile),
                              static_cast<const WCHAR*>(three->pDependentFiles)})
        if (std::memcmp(path, kFolder, sizeof kFolder - sizeof(WCHAR)) != 0) return FALSE;
    return TRUE;
}

// A printer set up: what the test asked done inside the spooler's set-up, as a driver would.
extern "C" __attribute__((visibility("default"))) BOOL WINAPI DrvPrinterEvent(LPWSTR printer, INT event, DWORD,
                                                                             LPARAM) {
    if (event == PRINTER_EVENT_INITIALIZE && g_record.onInitialize) g_record.onInitialize(printer);
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) TestConfigRecord* TestConfig_Record(BOOL reset) {
    if (reset) g_record = TestConfigRecord{};
    return &g_record;
}

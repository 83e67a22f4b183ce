// The status link's key, values and reference count, and the start of the status monitor. The
// key lives under the user's own hive, so the monitor (which runs as the user) reads it as it is:
// the SNMP community stays in clear there because the monitor needs it to ask the device.
#include "status_link.h"

#include <shellapi.h>
#include <winreg.h>
#include <winspool.h>
#include <winuser.h>

#include <cstring>
#include <vector>

#include "app_devmode.h"
#include "ddd_facts.h"
#include "drvmem.h"
#include "module_paths.h"
#include "printer_store.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "ui_units.h"
#include "wtext.h"

namespace {

constexpr WORD kModuleDataFile = 20, kModuleMonitorFile = 8, kRegistryPathPrinters = 1;
constexpr UINT kStrKeyNameValue = 5323, kStrSubkey = 5324, kStrPollingInterval = 5325, kStrMonitorProgram = 5326,
               kStrMonitorMissing = 5327;
constexpr int kCaption = 265;
constexpr int kNameChars = 33;      // strings 5323 and 5324: at most 32 characters
constexpr int kIntervalChars = 12;  // string 5325: at most 11 characters
constexpr DWORD kKeyNameBytes = 520;
constexpr int kProgramChars = 261;
constexpr INT_PTR kShellTaken = 32;
constexpr WCHAR kReferenceCounter[] = WTEXT("ReferenceCounter");

bool loadString(UINT id, WCHAR* text, int chars) {
    text[0] = 0;
    HMODULE res = ResModule_Get();
    return res && LoadStringW(res, id, text, chars) > 0;
}

WCHAR* dupOrEmpty(const WCHAR* text) { return Mem_DupText(text ? text : WTEXT("")); }

bool printerInfo(HANDLE printer, DWORD level, std::vector<BYTE>& info) {
    DWORD needed = 0;
    (void)GetPrinterW(printer, level, nullptr, 0, &needed);
    if (!needed) return false;
    info.assign(needed, 0);
    return GetPrinterW(printer, level, info.data(), needed, &needed) != FALSE;
}

// The key name the printer data holds, or false when it holds none.
bool storedKeyName(HANDLE printer, WString* name) {
    WCHAR valueName[kNameChars];
    if (!loadString(kStrKeyNameValue, valueName, kNameChars)) return false;
    WCHAR data[kKeyNameBytes / sizeof(WCHAR) + 1] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, valueName, &type, reinterpret_cast<LPBYTE>(data), kKeyNameBytes, &needed) !=
            ERROR_SUCCESS ||
        type != REG_SZ || !data[0])
        return false;
    *name = data;
    return true;
}

// The whole key path under HKEY_CURRENT_USER; a write makes the key name first when missing.
// kLinkRead, or kLinkNoKeyName / kLinkBad.
int keyPath(HANDLE printer, DddHandle* description, bool make, WString* path) {
    WString name;
    if (!storedKeyName(printer, &name)) {
        WCHAR made[MAX_PATH] = {};
        if (!make) return kLinkNoKeyName;
        if (!StatusLink_StoreKeyName(printer, description, made)) return kLinkBad;
        name = made;
    }
    WCHAR subkey[kNameChars];
    if (!loadString(kStrSubkey, subkey, kNameChars)) return kLinkBad;
    *path = name + WTEXT("\\") + subkey;
    return kLinkRead;
}

// The value's data, type and size; kLinkRead, kLinkNoKeyName or kLinkNoValue.
int readValue(HANDLE printer, LPCWSTR valueName, std::vector<BYTE>& data, DWORD* type) {
    WString path;
    const int found = keyPath(printer, nullptr, false, &path);
    if (found != kLinkRead) return found;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return kLinkNoValue;
    DWORD size = 0;
    LONG r = RegQueryValueExW(key, valueName, nullptr, type, nullptr, &size);
    if (r == ERROR_SUCCESS) {
        data.assign(size, 0);
        r = RegQueryValueExW(key, valueName, nullptr, type, data.data(), &size);
        data.resize(size);
    }
    RegCloseKey(key);
    return r == ERROR_SUCCESS ? kLinkRead : kLinkNoValue;
}

DWORD storedCounter(HANDLE printer) {
    std::vector<BYTE> data;
    DWORD type = 0, counter = 0;
    if (readValue(printer, kReferenceCounter, data, &type) == kLinkRead && type == REG_DWORD && data.size() == 4)
        std::memcpy(&counter, data.data(), 4);
    return counter;
}

bool openKey(HANDLE printer, DddHandle* description, HKEY* key) {
    WString path;
    if (keyPath(printer, description, true, &path) != kLinkRead) return false;
    return RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key, nullptr) ==
           ERROR_SUCCESS;
}

bool setString(HKEY key, LPCWSTR name, const WCHAR* text) {
    const DWORD bytes = DWORD(lstrlenW(text) + 1) * sizeof(WCHAR);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}

bool setNumber(HKEY key, LPCWSTR name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

// "name,0" of the help file's name after its last backslash; empty without a help file.
WCHAR* helpFileId(HANDLE printer) {
    WCHAR* file = Printer_GetHelpFile(printer);
    WString id;
    if (file && file[0]) {
        const WCHAR* part = file;
        for (const WCHAR* p = file; *p; ++p)
            if (*p == '\\') part = p + 1;
        id = WString(part) + WTEXT(",0");
    }
    Mem_Free(file);
    return Mem_DupText(id.c_str());
}

DWORD decimal(const WCHAR* text) {
    DWORD n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) n = n * 10 + DWORD(*text - '0');
    return n;
}

WCHAR* moduleName(DddHandle* description, WORD n) {
    WCHAR* name = nullptr;
    if (Ddd_GetModuleName(description->main, n, &name) != 0) {
        Mem_Free(name);
        name = nullptr;
    }
    if (name) return name;
    return Mem_DupText(WTEXT(""));
}

}  // namespace

int StatusLink_Create(HANDLE printer, DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerSettings,
                      StatusLink** record) {
    if (!record) return 0;
    *record = nullptr;
    if (!description) return 0;
    auto* link = static_cast<StatusLink*>(Mem_Alloc(sizeof(StatusLink)));
    if (!link) return 0;
    std::memset(link, 0, sizeof *link);
    link->deviceAddress = dupOrEmpty(JobSetting_Text(devmode, printerSettings, kFidDeviceAddress));
    link->community = dupOrEmpty(JobSetting_Text(devmode, printerSettings, kFidCommunity));
    link->dataFileName = moduleName(description, kModuleDataFile);
    link->monitorFileName = moduleName(description, kModuleMonitorFile);
    link->helpFileId = helpFileId(printer);
    WCHAR interval[kIntervalChars];
    link->pollingInterval = loadString(kStrPollingInterval, interval, kIntervalChars) ? decimal(interval) : 0;
    link->referenceCounter = storedCounter(printer);
    if (!link->deviceAddress || !link->community || !link->dataFileName || !link->monitorFileName ||
        !link->helpFileId) {
        StatusLink_Free(link);
        return 0;
    }
    *record = link;
    return 1;
}

int StatusLink_Write(HANDLE printer, DddHandle* description, const StatusLink* record) {
    if (!record) return 0;
    HKEY key = nullptr;
    if (!openKey(printer, description, &key)) return 0;
    const struct {
        LPCWSTR name;
        const WCHAR* text;
    } strings[] = {
        {WTEXT("DeviceAddress"), record->deviceAddress},   {WTEXT("SNMPCNString"), record->community},
        {WTEXT("DataFileName"), record->dataFileName},     {WTEXT("TidewellFileName"), record->monitorFileName},
        {WTEXT("HelpFileID"), record->helpFileId},
    };
    bool ok = true;
    for (const auto& s : strings) {
        if (!s.text || !s.text[0]) continue;
        if (!(ok = setString(key, s.name, s.text))) break;
    }
    ok = ok && setNumber(key, WTEXT("PollingInterval"), record->pollingInterval) &&
         setNumber(key, kReferenceCounter, record->referenceCounter);
    RegCloseKey(key);
    return ok ? 1 : 0;
}

void StatusLink_Free(StatusLink* record) {
    if (!record) return;
    Mem_Free(record->deviceAddress);
    Mem_Free(record->community);
    Mem_Free(record->dataFileName);
    Mem_Free(record->monitorFileName);
    Mem_Free(record->helpFileId);
    Mem_Free(record);
}

int StatusLink_Release(HANDLE printer, DddHandle* description) {
    DWORD counter = storedCounter(printer);
    if (counter) --counter;
    return StatusLink_WriteValue(printer, description, &counter, sizeof counter, REG_DWORD, kReferenceCounter);
}

int StatusLink_ReadValue(HANDLE printer, BYTE** buffer, LPCWSTR valueName) {
    if (!printer || !buffer || !valueName) return kLinkBad;
    *buffer = nullptr;
    std::vector<BYTE> data;
    DWORD type = 0;
    const int found = readValue(printer, valueName, data, &type);
    if (found != kLinkRead) return found;
    // Two zero bytes past the data, so that a text read is always ended.
    auto* out = static_cast<BYTE*>(Mem_Alloc(data.size() + sizeof(WCHAR)));
    if (!out) return kLinkBad;
    std::memset(out, 0, data.size() + sizeof(WCHAR));
    if (!data.empty()) std::memcpy(out, data.data(), data.size());
    *buffer = out;
    return kLinkRead;
}

int StatusLink_WriteValue(HANDLE printer, DddHandle* description, const void* data, DWORD size, DWORD type,
                          LPCWSTR valueName) {
    HKEY key = nullptr;
    if (!valueName || !openKey(printer, description, &key)) return 0;
    const bool ok = RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok ? 1 : 0;
}

int StatusLink_StoreKeyName(HANDLE printer, DddHandle* description, WCHAR* path) {
    std::vector<BYTE> p5;
    if (!printer || !printerInfo(printer, 5, p5)) return 0;
    const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(p5.data());
    // The printer data is written through a handle of full access, whatever the caller holds.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE full = nullptr;
    if (!info->pPrinterName || !OpenPrinterW(info->pPrinterName, &full, &all)) return 0;
    BYTE id[kPrnIdBytes] = {};
    bool ok = PrnId_Read(full, id) || (PrnId_Create(full, id) && PrnId_Write(full, id));
    DddHandle* own = description ? description : Ddd_Open(full);
    WCHAR* base = nullptr;
    WCHAR name[MAX_PATH] = {};
    WCHAR valueName[kNameChars];
    ok = ok && own && Ddd_GetRegistryPath(own->main, kRegistryPathPrinters, &base) == 0 && base &&
         UserReg_KeyPath(base, id, nullptr, name, MAX_PATH) && loadString(kStrKeyNameValue, valueName, kNameChars) &&
         SetPrinterDataW(full, valueName, REG_SZ, reinterpret_cast<LPBYTE>(name),
                         DWORD(lstrlenW(name) + 1) * sizeof(WCHAR)) == ERROR_SUCCESS;
    Mem_Free(base);
    if (own && own != description) (void)Ddd_Close(own);
    ClosePrinter(full);
    if (ok && path) std::memcpy(path, name, sizeof name);
    return ok ? 1 : 0;
}

int StatusMonitor_Launch(HANDLE printer, HWND owner, BOOL userFlag) {
    std::vector<BYTE> p2;
    WCHAR folder[MAX_PATH] = {}, program[kProgramChars] = {};
    if (!printer || !printerInfo(printer, 2, p2) || !Module_GetDirectory(folder, sizeof folder)) return 0;
    const WCHAR* printerName = reinterpret_cast<const PRINTER_INFO_2W*>(p2.data())->pPrinterName;
    WString file = folder;
    if (!file.empty() && file.back() != '\\') file += WTEXT("\\");
    WCHAR name[kProgramChars];
    const bool named = loadString(kStrMonitorProgram, name, kProgramChars);
    file += name;
    INT_PTR answer = 0;
    if (named && file.size() < size_t(kProgramChars)) {
        std::memcpy(program, file.c_str(), (file.size() + 1) * sizeof(WCHAR));
        // The name as one argument by the command-line rules: a quote in it is escaped, as are
        // the backslashes before a quote or before the closing quote.
        WString parameters = WTEXT("\"");
        size_t slashes = 0;
        for (const WCHAR* c = printerName ? printerName : WTEXT(""); *c; ++c) {
            if (*c == '\\') {
                ++slashes;
                continue;
            }
            parameters.append(*c == '"' ? slashes * 2 + 1 : slashes, WCHAR('\\'));
            slashes = 0;
            parameters.push_back(*c);
        }
        parameters.append(slashes * 2, WCHAR('\\'));
        parameters += WTEXT("\"");
        if (userFlag) parameters += WTEXT(" -u");
        answer = reinterpret_cast<INT_PTR>(ShellExecuteW(owner, nullptr, program, parameters.c_str(), nullptr, SW_SHOW));
    }
    if (answer > kShellTaken) return 1;
    const WString missing = WString(name) + WTEXT(".exe");
    WCHAR* text = nullptr;
    if (Res_FormatString(nullptr, &text, 0, kStrMonitorMissing, missing.c_str()) && text) {
        (void)Res_MessageBox(owner, kCaption, nullptr, MB_OK | MB_ICONWARNING, kResTextGiven, text);
        GlobalFree(text);
    }
    return 0;
}

int StatusLink_Applies(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerSettings) {
    return JobSetting_Number(devmode, printerSettings, kFidStatusLink, 0) != 0 &&
                   !Ddd_HasCapability(description, CapBit(kCapNoStatusLink))
               ? 1
               : 0;
}

int Dlg_IsStatusLinkEnabled(HWND dialog) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state || !Dlg_GetDevmodePair(dialog, &devmode, &settings)) return 0;
    return JobSetting_Number(devmode, settings, kFidStatusLink, 0) != 0 &&
                   !SheetState_TestCapability(state, CapBit(kCapNoStatusLink))
               ? 1
               : 0;
}

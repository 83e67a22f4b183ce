// The devconfig session and option reader of the driver. Texts cross devconfig's interface in
// the process code page; a text of 256 characters or more from devconfig or the printer data
// is refused rather than cut, so that a value is never half a device's answer.
#include "devconfig_session.h"

#include <winspool.h>

#include "app_devmode.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "dib_file.h"
#include "drvmem.h"
#include "module_paths.h"
#include "res_strings.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "tray_printer_data.h"
#include "ui_session.h"
#include "ui_text.h"
#include "wtext.h"

#include <cstring>

namespace {

// Where the description names the session's modules and the model's identifier.
constexpr WORD kModuleDevconfig = 6, kModuleResolver = 7, kModuleOptions = 8;
constexpr WORD kEntryModelOid = 37;
// The description's capability: the SNMP community is a setting of the printer.
constexpr DWORD kCapCommunitySetting = 49;

// devconfig's attribute and value names.
constexpr char kAttrLanguage[] = "_TZZADC_LangId";
constexpr char kAttrMode[] = "_TZZADC_Mode";
constexpr char kAttrTryAddress[] = "_TZZADC_EWSTryAddress";
constexpr char kAttrCommunity[] = "_TZZADC_CommunityName";
constexpr char kValueNetworkAddress[] = "_TZZADC_NetworkAddress";
constexpr LONG kAdcOk = 0;
constexpr DWORD kAdcTextBytes = 256;
constexpr DWORD kAddressBytes = 512;

// The names drvui answers itself or from the tray block.
constexpr WCHAR kEmuCapacityLevel[] = WTEXT("EMU_InputTrayMaxCapacityLevel");
constexpr WCHAR kEmuTrayEx1[] = WTEXT("EMU_InTrayEx1");
constexpr WCHAR kEmuTrayEx2[] = WTEXT("EMU_InTrayEx2");
constexpr WCHAR kTrayCount[] = WTEXT("NumberOfInputTray");
constexpr WCHAR kTrayCapacity[] = WTEXT("InputTrayMaxCapacityInSheets");
constexpr WCHAR kTrayModel[] = WTEXT("InputTrayModelName");
constexpr WCHAR kTrayBlock[] = WTEXT("CV_InputTray");

// Capacity levels of a tray.
constexpr LONG kLevel250 = 3, kLevel250Large = 4, kLevel500 = 5;
constexpr LONG kSheets250 = 250, kSheets500 = 500;
constexpr DWORD kClass250 = 3, kClass500 = 4, kVariantLarge = 1;

// The fields of the tray block that each tray option reads.
enum class TrayField { Count, Number, Direction, FeedDimension, CrossFeedDimension, MediaName };
struct TrayOption {
    LPCWSTR name;
    TrayField field;
};
const TrayOption kTrayOptions[] = {
    {kTrayCount, TrayField::Count},
    {WTEXT("InputTrayIndex"), TrayField::Number},
    {WTEXT("InputTrayMediaDirection"), TrayField::Direction},
    {WTEXT("InputTrayMediaDimFeedDirChosen"), TrayField::FeedDimension},
    {WTEXT("InputTrayMediaDimXFeedDirChosen"), TrayField::CrossFeedDimension},
    {WTEXT("InputTrayMediaType"), TrayField::MediaName},
};

char* toAnsi(LPCWSTR text) {
    char* ansi = nullptr;
    int length = 0;
    return text && Str_ToAnsi(text, &ansi, &length) ? ansi : nullptr;
}

// The wide form of a text devconfig gave, into `out` (kOptionTextChars); 0 when it is longer.
int fromDevconfig(const char* text, WCHAR* out) {
    WCHAR* wide = nullptr;
    int length = 0;
    if (!Str_ToWide(text, &wide, &length)) return 0;
    const int ok = length <= kOptionTextChars ? 1 : 0;
    if (ok) std::memcpy(out, wide, SIZE_T(length) * sizeof(WCHAR));
    GlobalFree(wide);
    return ok;
}

// The whole value `name` of the printer's data in a new block, with its size. Null when it is
// missing or its bytes differ from what the printer data announced.
BYTE* readPrinterData(HANDLE printer, LPCWSTR name, DWORD* size) {
    DWORD type = 0, announced = 0;
    if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, nullptr, 0, &announced) != ERROR_MORE_DATA ||
        announced == 0)
        return nullptr;
    auto* block = static_cast<BYTE*>(Mem_Alloc(announced));
    DWORD got = 0;
    if (!block || GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, block, announced, &got) != ERROR_SUCCESS ||
        got != announced) {
        Mem_Free(block);
        return nullptr;
    }
    *size = announced;
    return block;
}

// The tray block's count and entry of tray `index` (0-based) when `entry` is given.
int readTrayBlock(HANDLE printer, DWORD index, DWORD* count, TrayTableEntry* entry) {
    DWORD size = 0;
    BYTE* block = readPrinterData(printer, kTrayBlock, &size);
    if (!block) return 0;
    int ok = TrayTable_Count(block, size, count);
    if (ok && entry) {
        ok = index < *count;
        if (ok) TrayTable_GetEntry(block, index, entry);
    }
    Mem_Free(block);
    return ok;
}

int readTrayOption(HANDLE printer, TrayField field, WORD index, void* out) {
    DWORD count = 0;
    TrayTableEntry entry{};
    if (!readTrayBlock(printer, index, &count, field == TrayField::Count ? nullptr : &entry)) return 0;
    LONG number = 0;
    switch (field) {
    case TrayField::Count: number = LONG(count); break;
    case TrayField::Number: number = LONG(entry.trayNumber); break;
    case TrayField::Direction: number = LONG(entry.mediaDirection); break;
    case TrayField::FeedDimension: number = LONG(entry.feedDimension); break;
    case TrayField::CrossFeedDimension: number = LONG(entry.crossFeedDimension); break;
    case TrayField::MediaName: lstrcpynW(static_cast<WCHAR*>(out), TrayTable_MediaName(entry.mediaCode), kOptionTextChars); return 1;
    }
    std::memcpy(out, &number, sizeof number);
    return 1;
}

// "CV_" + name of the printer's data, whose size must be exactly the read type's.
int readValueData(WORD readType, HANDLE printer, LPCWSTR name, void* out) {
    DWORD expected = 0;
    switch (readType) {
    case kReadBoolean: expected = sizeof(SHORT); break;
    case kReadInteger:
    case kReadUInteger: expected = sizeof(LONG); break;
    case kReadText: expected = kOptionTextChars * sizeof(WCHAR); break;
    default: return 0;
    }
    WCHAR* key = nullptr;
    if (!OptionKey_Make(name, &key)) return 0;
    DWORD size = 0;
    BYTE* block = readPrinterData(printer, key, &size);
    GlobalFree(key);
    int ok = block && size == expected;
    if (ok && readType == kReadText) {
        // The text's end must lie in the value, or the reader runs on past it.
        WCHAR text[kOptionTextChars];
        std::memcpy(text, block, sizeof text);
        ok = 0;
        for (WCHAR c : text) ok |= c == 0;
    }
    if (ok) std::memcpy(out, block, expected);
    Mem_Free(block);
    return ok;
}

int readFromDevice(WORD readType, TZZADC_HANDLE device, LPCWSTR name, WORD index, void* out) {
    char* ansi = toAnsi(name);
    if (!ansi) return 0;
    int ok = 0;
    switch (readType) {
    case kReadBoolean: ok = AdcProxy_GetValueBoolean(device, ansi, index, static_cast<SHORT*>(out)) == kAdcOk; break;
    case kReadInteger: ok = AdcProxy_GetValueInteger(device, ansi, index, static_cast<LONG*>(out)) == kAdcOk; break;
    case kReadUInteger: ok = AdcProxy_GetValueUInteger(device, ansi, index, static_cast<DWORD*>(out)) == kAdcOk; break;
    case kReadText: {
        char text[kAdcTextBytes] = {};
        ok = AdcProxy_GetValueString(device, ansi, index, text) == kAdcOk;
        text[kAdcTextBytes - 1] = 0;
        ok = ok && fromDevconfig(text, static_cast<WCHAR*>(out));
        break;
    }
    default: break;
    }
    GlobalFree(ansi);
    return ok;
}

bool contains(const WCHAR* text, const WCHAR* part) {
    const int n = lstrlenW(part);
    for (; *text; ++text)
        if (std::memcmp(text, part, SIZE_T(n) * sizeof(WCHAR)) == 0) return true;
    return false;
}

// The capacity level of tray `index`. Tray 2 has only two kinds, the small cassette (0) and the
// others (1); a tray of no known capacity stays 0 from either source.
int capacityLevel(HANDLE printer, TZZADC_HANDLE device, WORD index, LONG* level) {
    *level = 0;
    if (printer) {
        DWORD count = 0;
        TrayTableEntry entry{};
        DWORD size = 0;
        BYTE* block = readPrinterData(printer, kTrayBlock, &size);
        if (block && TrayTable_Count(block, size, &count)) {
            for (DWORD i = 0; i < count; ++i) {
                TrayTable_GetEntry(block, i, &entry);
                if (entry.trayNumber != DWORD(index) + 1) continue;
                if (entry.capacityClass == kClass250) *level = entry.variant == kVariantLarge ? kLevel250Large : kLevel250;
                else if (entry.capacityClass == kClass500) *level = kLevel500;
                break;
            }
        }
        Mem_Free(block);
    } else {
        LONG sheets = 0;
        WCHAR model[kOptionTextChars] = {};
        if (!readFromDevice(kReadInteger, device, kTrayCapacity, index, &sheets) ||
            !readFromDevice(kReadText, device, kTrayModel, index, model))
            return 0;
        if (sheets == kSheets250) *level = contains(model, WTEXT("(L)")) ? kLevel250Large : kLevel250;
        else if (sheets == kSheets500) *level = kLevel500;
    }
    if (index == 1 && *level >= kLevel250) *level = *level == kLevel250 ? 0 : 1;
    return 1;
}

}  // namespace

void OptionSetting_Clear(OptionSetting* setting) {
    if (!setting) return;
    if (setting->valueType == kReadText) Mem_Free(reinterpret_cast<void*>(UINT_PTR(setting->value)));
    *setting = OptionSetting{};
}

int OptionSetting_SetText(OptionSetting* setting, WORD functionId, LPCWSTR text) {
    WCHAR* copy = Mem_DupText(text);
    if (!copy) return 0;
    OptionSetting_Clear(setting);
    setting->functionId = functionId;
    setting->valueType = kReadText;
    setting->size = DWORD(lstrlenW(copy) + 1) * sizeof(WCHAR);
    setting->value = UINT64(reinterpret_cast<UINT_PTR>(copy));
    return 1;
}

DevConfigArgs* DevConfigArgs_Create(DddHandle* description, LPCWSTR port, LPCWSTR model, LPCWSTR third) {
    if (!description || !port || !model || !third) return nullptr;
    auto* args = static_cast<DevConfigArgs*>(Mem_Alloc(sizeof(DevConfigArgs)));
    if (!args) return nullptr;
    WCHAR folder[MAX_PATH] = {};
    WCHAR *devconfig = nullptr, *resolver = nullptr, *options = nullptr, *oid = nullptr;
    bool ok = Module_GetDirectory(folder, sizeof folder) && Ddd_GetModuleName(description->main, kModuleDevconfig, &devconfig) == kDddOk &&
              Ddd_GetModuleName(description->main, kModuleResolver, &resolver) == kDddOk &&
              Ddd_GetModuleName(description->main, kModuleOptions, &options) == kDddOk &&
              Ddd_GetString(description->main, kEntryModelOid, 0, &oid) == kDddOk && devconfig && resolver &&
              options && oid && lstrlenW(folder) + lstrlenW(devconfig) < MAX_PATH;
    if (ok) {
        WCHAR path[MAX_PATH] = {};
        lstrcpyW(path, folder);
        lstrcatW(path, devconfig);
        args->portName = toAnsi(port);
        args->modelName = toAnsi(model);
        args->thirdText = toAnsi(third);
        args->devconfigPath = toAnsi(path);
        args->resolverName = toAnsi(resolver);
        args->optionsName = toAnsi(options);
        args->modelOid = toAnsi(oid);
        ok = args->portName && args->modelName && args->thirdText && args->devconfigPath && args->resolverName &&
             args->optionsName && args->modelOid;
    }
    for (WCHAR* text : {devconfig, resolver, options, oid}) Mem_Free(text);
    if (ok) return args;
    DevConfigArgs_Free(args);
    return nullptr;
}

void DevConfigArgs_Free(DevConfigArgs* args) {
    if (!args) return;
    for (char* text : {args->portName, args->modelName, args->thirdText, args->devconfigPath, args->resolverName,
                       args->optionsName, args->modelOid})
        if (text) GlobalFree(text);
    Mem_Free(args);
}

TZZADC_HANDLE DevConfig_OpenSession(HWND dialog, const DevConfigArgs* args, WORD mode, LPCWSTR tryAddress) {
    if (!args || !AdcProxy_SetModulePath(args->devconfigPath)) return nullptr;
    TZZADC_HANDLE device = AdcProxy_OpenDevice(args->resolverName, args->optionsName);
    if (!device) return nullptr;
    bool ok = true;
    SHORT language = 0;
    if (!ResString_GetLanguageId(&language)) ok = false;
    const WORD languageWord = WORD(language), modeWord = mode;
    ok = ok && AdcProxy_SetAttribute(device, kAttrLanguage, &languageWord) == kAdcOk &&
         AdcProxy_SetAttribute(device, kAttrMode, &modeWord) == kAdcOk;
    if (ok && mode == kSessionTryAddress && tryAddress) {
        if (char* address = toAnsi(tryAddress)) {
            (void)AdcProxy_SetAttribute(device, kAttrTryAddress, address);
            GlobalFree(address);
        }
    }
    SheetState* state = ok ? Dlg_GetSheetState(dialog) : nullptr;
    ok = ok && state;
    if (ok && SheetState_TestCapability(state, CapBit(kCapCommunitySetting))) {
        UiSession* session = Dlg_GetUserData(dialog);
        const WCHAR* community =
            session ? JobSetting_Text(session->working.devmode, session->working.printerSettings, kFidCommunity)
                    : nullptr;
        char* ansi = toAnsi(community);
        ok = ansi != nullptr;
        if (ok) (void)AdcProxy_SetAttribute(device, kAttrCommunity, ansi);
        if (ansi) GlobalFree(ansi);
    }
    ok = ok && AdcProxy_SelectDevice(device, dialog, args->portName, args->modelName, args->modelOid) == kAdcOk;
    if (ok) return device;
    (void)AdcProxy_CloseDevice(device);
    return nullptr;
}

int DevConfig_GetOptionValue(WORD readType, HANDLE printer, TZZADC_HANDLE device, LPCWSTR name, WORD index,
                             void* out) {
    if (!name || !out) return 0;
    if (lstrcmpW(name, kEmuCapacityLevel) == 0) {
        LONG level = 0;
        if (!capacityLevel(printer, device, index, &level)) return 0;
        std::memcpy(out, &level, sizeof level);
        return 1;
    }
    const bool ex1 = lstrcmpW(name, kEmuTrayEx1) == 0, ex2 = lstrcmpW(name, kEmuTrayEx2) == 0;
    if (ex1 || ex2) {
        LONG trays = 0;
        if (!DevConfig_GetOptionValue(kReadInteger, printer, device, kTrayCount, 0, &trays)) return 0;
        const SHORT value = ex1 ? SHORT(trays == 3 || trays == 5) : SHORT(trays >= 4);
        std::memcpy(out, &value, sizeof value);
        return 1;
    }
    if (!printer) return readFromDevice(readType, device, name, index, out);
    for (const TrayOption& t : kTrayOptions)
        if (lstrcmpW(name, t.name) == 0)
            return readType == (t.field == TrayField::MediaName ? kReadText : kReadInteger)
                       ? readTrayOption(printer, t.field, index, out)
                       : 0;
    return readValueData(readType, printer, name, out);
}

int DevConfig_GetNetworkAddress(TZZADC_HANDLE device, OptionSetting* setting) {
    if (!setting) return 0;
    char text[kAddressBytes] = {};
    if (AdcProxy_GetValueString(device, kValueNetworkAddress, 0, text) != kAdcOk) return 0;
    text[kAddressBytes - 1] = 0;
    WCHAR wide[kOptionTextChars] = {};
    return fromDevconfig(text, wide) && OptionSetting_SetText(setting, kFidDeviceAddress, wide);
}

int DevConfig_GetCommunityName(HANDLE printer, TZZADC_HANDLE device, OptionSetting* setting) {
    if (!setting) return 0;
    if (printer) return OptionSetting_SetText(setting, kFidCommunity, WTEXT(""));
    char text[kAddressBytes] = {};
    if (AdcProxy_GetValueString(device, kAttrCommunity, 0, text) != kAdcOk) return 0;
    text[kAddressBytes - 1] = 0;
    WCHAR wide[kOptionTextChars] = {};
    return fromDevconfig(text, wide) && OptionSetting_SetText(setting, kFidCommunity, wide);
}

int DevConfig_QueryNetworkAddress(HWND dialog, DddHandle* description, LPCWSTR port, LPCWSTR model, LPCWSTR third,
                                  LPCWSTR tryAddress, char* out) {
    if (!out || !tryAddress) return 0;
    DevConfigArgs* args = DevConfigArgs_Create(description, port, model, third);
    if (!args) return 0;
    TZZADC_HANDLE device = DevConfig_OpenSession(dialog, args, kSessionTryAddress, tryAddress);
    DevConfigArgs_Free(args);
    if (!device) return 0;
    const int ok = AdcProxy_GetValueString(device, kValueNetworkAddress, 0, out) == kAdcOk ? 1 : 0;
    (void)AdcProxy_CloseDevice(device);
    return ok;
}

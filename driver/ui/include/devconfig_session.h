// The devconfig session of the driver: the argument record named by the driver description,
// the session that opens a device object, sets its attributes and selects the printer, and the
// option reader that answers an option from the selected printer, from values drvui works out
// itself ("EMU_" names) or, for a printer on a local port, from the "CV_" printer data.
#pragma once

#include <windows.h>

#include "adc_proxy.h"
#include "setting_names.h"

struct DddHandle;

// One value to apply to the driver's settings; a text value (type 6) owns its text.
struct OptionSetting {
    WORD functionId;
    WORD valueType;
    DWORD size;    // bytes; for text with its terminator
    UINT64 value;  // the number, or the WCHAR* of the text (a Mem_Alloc block)
};

// Read types of the option reader.
enum OptionReadType : WORD {
    kReadBoolean = 1,   // SHORT
    kReadInteger = 4,   // LONG
    kReadUInteger = 5,  // DWORD
    kReadText = 6,      // 256 WCHARs
};
inline constexpr int kOptionTextChars = 256;

// Function IDs of the settings the session hands out.

// The session's texts, ANSI, each its own block.
struct DevConfigArgs {
    char* portName;
    char* modelName;
    char* thirdText;
    char* devconfigPath;   // the driver's folder and module name 6
    char* resolverName;    // module name 7
    char* optionsName;     // module name 8
    char* modelOid;        // entry 37
};

// Null when a text is missing, the path is too long or memory runs out (nothing left).
DevConfigArgs* DevConfigArgs_Create(DddHandle* description, LPCWSTR port, LPCWSTR model, LPCWSTR third);
void DevConfigArgs_Free(DevConfigArgs* args);

// Session modes of devconfig.
inline constexpr WORD kSessionSilent = 1;
inline constexpr WORD kSessionTryAddress = 2;

// An open, selected device, or null on any failure (devconfig has shown its own messages). The
// caller ends it with AdcProxy_CloseDevice.
TZZADC_HANDLE DevConfig_OpenSession(HWND dialog, const DevConfigArgs* args, WORD mode, LPCWSTR tryAddress);

// One option into `out` (its read type's width); with a printer handle, from that printer's
// "CV_" data. 1, or 0.
[[nodiscard]] int DevConfig_GetOptionValue(WORD readType, HANDLE printer, TZZADC_HANDLE device, LPCWSTR name,
                                           WORD index, void* out);

// Setting 8209 from the device's network address. 1, or 0.
[[nodiscard]] int DevConfig_GetNetworkAddress(TZZADC_HANDLE device, OptionSetting* setting);
// Setting 8212: empty for a printer on a local port (a printer handle given), else the
// device's community. 1, or 0.
[[nodiscard]] int DevConfig_GetCommunityName(HANDLE printer, TZZADC_HANDLE device, OptionSetting* setting);
// The address of the device behind the port through a session in mode 2 with `tryAddress`,
// into `out` (256 bytes). 1 when it was read.
[[nodiscard]] int DevConfig_QueryNetworkAddress(HWND dialog, DddHandle* description, LPCWSTR port, LPCWSTR model,
                                                LPCWSTR third, LPCWSTR tryAddress, char* out);

// Frees what the setting owns (a text) and zeroes it.
void OptionSetting_Clear(OptionSetting* setting);
// A text setting owning a copy of `text`. 1, or 0 without memory.
[[nodiscard]] int OptionSetting_SetText(OptionSetting* setting, WORD functionId, LPCWSTR text);

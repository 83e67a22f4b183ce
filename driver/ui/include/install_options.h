// The installable options read from the printer: the query that finds the printer (its "CV_"
// printer data on a local bidirectional port, else a silent devconfig session), maps the
// device's answers through the description's option query records (kind 22), places the device
// trays by the tray rules (kind 23) and works out each tray's paper, orientation, media and
// custom size; and the small services around it: the local-port test, the tray rows of the
// printer settings, the id maps, the installable-option id test and the printer's web page.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "ddd_records.h"
#include "devconfig_session.h"
#include "drvdevmode.h"

struct DddHandle;

struct OptionSettingList {
    WORD count;
    OptionSetting* items;  // a Mem_Alloc block
};

// The result of a query, owned by the caller (DevConfigQuery_Destroy). An absent single
// setting has function ID 0; tray entries left empty have function ID 0 too.
struct DevConfigQuery {
    OptionSetting networkAddress;
    OptionSetting community;
    OptionSettingList ruleInputs;
    OptionSettingList traySettings;  // six per device tray
    OptionSettingList others;
};

// A user-defined paper row of the printer settings, as InputTrayTable_Read gives it.
struct TrayRow {
    WORD trayCode;
    WORD size1, size2;
};
inline constexpr WORD kTrayRowCount = 20;

// Queries the printer behind the dialog's sheet. 1 with a new record in *out, or 0 (nothing
// left; devconfig has shown its messages).
[[nodiscard]] int InstallOptions_QueryDevice(HWND dialog, DddHandle* description, LPCWSTR port, LPCWSTR model,
                                             LPCWSTR third, WORD rowCount, const TrayRow* rows,
                                             DevConfigQuery** out);
// Frees the record and every text it holds; 0 for null.
int DevConfigQuery_Destroy(DevConfigQuery* query);

// --- the parts of a query, over the description's records ---
// The value of one option query record as a setting: 1, or 0 when its method gives none.
[[nodiscard]] int OptionQuery_Read(const DddStringList* record, HANDLE printer, TZZADC_HANDLE device,
                                   OptionSetting* setting);
// Every option query record: group 3 to the rule inputs, the others to `others`. 0 without memory.
[[nodiscard]] int OptionQuery_ReadAll(DddHandle* description, HANDLE printer, TZZADC_HANDLE device,
                                      OptionSettingList* ruleInputs, OptionSettingList* others);
// A rule's conditions over the rule inputs: 1 with *holds, 0 for a rule in error.
[[nodiscard]] int TrayRule_Evaluate(const DddConditionList* conditions, const OptionSettingList* inputs, int* holds);
// The device tray index of a tray code by the description's rules (0: none, or a rule in error).
[[nodiscard]] WORD TrayRules_DeviceIndex(DddHandle* description, WORD trayCode, const OptionSettingList* inputs);

// One tray as the printer reports it; dimensions in the printer's unit (100 per unit of the
// description's paper sizes).
struct DeviceTray {
    LONG index;
    LONG direction;
    INT64 feed, crossFeed;
    WCHAR mediaName[kOptionTextChars];
};
// What the description says of the papers, media and trays a query works with.
struct TrayFacts;
TrayFacts* TrayFacts_Read(DddHandle* description, const OptionSettingList* inputs);
void TrayFacts_Free(TrayFacts* facts);

inline constexpr WORD kPaperCodeNone = 273, kPaperCodeCustom = 275;
inline constexpr WORD kMediaCodeDefault = 28;
inline constexpr WORD kOrientationPortrait = 1, kOrientationLandscape = 2;

// The tray's paper code and custom sizes for the tray definition of `trayCode`.
[[nodiscard]] WORD TrayPaper_Code(const TrayFacts* facts, WORD trayCode, const DeviceTray* tray, WORD rowCount,
                                  const TrayRow* rows, WORD* customWidth, WORD* customLength);
// The orientation of the tray's paper; `reversed` is bit 31 of description number 26.
[[nodiscard]] WORD TrayOrientation(const DeviceTray* tray, bool reversed);
// The media code of the tray's medium and, for a user medium, its name (empty for none).
[[nodiscard]] WORD TrayMedia_Code(const TrayFacts* facts, LPCWSTR mediaName, WCHAR customName[kOptionTextChars]);
// The six settings of each tray into `out` (count 6 × trays). 1, or 0.
[[nodiscard]] int TraySettings_Build(const TrayFacts* facts, bool reversed, const DeviceTray* trays, WORD trayCount,
                                     WORD rowCount, const TrayRow* rows, OptionSettingList* out);

// --- small services ---
// Row `*rowIndex` (1-20) of the user-defined paper sizes; *rowIndex 0 with every output null
// gives the count 20 in *rowIndex. 1, or 0.
[[nodiscard]] int InputTrayTable_Read(WORD* rowIndex, PrinterDataBlock* printerSettings, WORD* trayCode,
                                      WORD* size1, WORD* size2, WCHAR** name);
// The name setting of a user media code (13-17 give 6401-6405). 1, or 0.
[[nodiscard]] int TrayIndex_GetStringId(WORD mediaCode, WORD* id);
// The paper size, orientation and media type IDs of a tray code. 1, or 0.
[[nodiscard]] int TrayCode_GetSettingIds(WORD trayCode, WORD* paperId, WORD* orientationId, WORD* mediaId);
// 1 when the zero-ended list names an installable option or a tray setting; 0 otherwise.
[[nodiscard]] int InstallOptions_TouchesIds(const WORD* ids);
// 1 when the printer is on a local port with bidirectional support.
[[nodiscard]] int Port_IsLocal(DddHandle* description, const PRINTER_INFO_2W* info);
[[nodiscard]] int Port_IsLocalForPrinter(HANDLE printer, DddHandle* description);
// 1 when `text` is a dotted address of four numbers 0-255 and nothing else.
[[nodiscard]] int Address_IsDottedQuad(LPCSTR text);
// Opens the printer's web page (the status monitor for a local printer, else the browser). 1, or 0.
[[nodiscard]] int DeviceWebPage_Open(HWND dialog);
// Opens "http://address/" in the browser, only for a dotted address. 1 when the shell took it.
[[nodiscard]] int DeviceWebPage_OpenAddress(HWND dialog, LPCSTR address);

// The job account's working record and the prompt a job start shows for it (dialog 10300 "Enter
// User Details"): the record loaded from and stored to the printer's account value, its field
// limits from the model, and the checked text fields the dialogs share.
#pragma once

#include <windows.h>

#include "ps_model.h"

class PrinterDataValue;

// The dialogs whose fields the account value maps.
inline constexpr DWORD kDetailedUserSettings = 10200;
inline constexpr DWORD kEnterUserDetails = 10300;

struct JobAccountDialogData {
    HMODULE resources;
    PrinterDataValue* values;
    WCHAR deviceName[260];
    WCHAR helpFile[260];
    DWORD changed;
    DWORD locked;
    WORD promptMode;
    WORD specifyBilling;
    WORD userIdKind;
    WCHAR loginName[33];
    WCHAR userId[33];
    WCHAR passcode[13];
    WCHAR accountId[33];
    WCHAR billingId[33];
    WCHAR billingPasscode[14];
    DWORD showPrevious;
    DWORD hideUserId;
    DWORD hideAccountId;
    FieldLimitRow* limits;
};

// The account field limits for the printer type: the plug-in's defaults with the model's rows
// over them, ended by id 0. The caller frees the table (MemFree); null without memory.
FieldLimitRow* MakeAccountFieldLimits(WORD printerType);
const FieldLimitRow* FindFieldLimit(const FieldLimitRow* table, SHORT id);

// The dialog's fields of the printer's account value (data source 0, 1 or 2); passcodes shown
// decoded. Store reads the value, replaces that dialog's fields and flag bits, and writes it.
BOOL LoadAccountInfo(PrinterDataValue* values, DWORD source, DWORD dialog, JobAccountDialogData* record);
BOOL StoreAccountInfo(PrinterDataValue* values, DWORD source, DWORD dialog, const JobAccountDialogData* record);

// Dialog 10300 over a copy of the record, owned by `parent`: 1 when it ended with OK and the
// copy was taken back, else 0 (also when it cannot be made). Without "show previous details"
// the prompt opens with empty fields.
int RunEnterUserDetails(HWND parent, HMODULE resources, JobAccountDialogData* record);

// The control's text (up to 1024 characters) checked against the table's row for it: the text
// check's code, or kTextValid when the control has no row.
int CheckFieldText(HWND dialog, const FieldLimitRow* table, SHORT id);
// The string formatted with the row's minimum and maximum, in a warning box over the dialog.
void ShowFieldLimitWarning(HWND dialog, HMODULE resources, const FieldLimitRow* row, UINT stringId);

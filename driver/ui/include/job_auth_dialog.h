// The job-time identification dialog (3550): two alternative groups of fields, chosen by radio
// buttons, each field bound to a text setting of a copy of the job's device mode, the secret ones
// kept there only in their scrambled form. A plain dialog procedure, not the control framework.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "drvdevmode.h"

// What the caller hands the dialog (lParam of DialogBoxParamW); the dialog keeps its address.
struct JobAuthArgs {
    HANDLE printer;
    DrvDevmode* devmode;  // the copy of the job's device mode the dialog edits
    PrinterDataBlock* printerSettings;
    DddHandle* description;
    DWORD fixedMode;   // 1: the first group is forced and the choice of group disabled
    DWORD settingSet;  // 1 when the job's setting 5163 is 0: which of the paired settings apply
    DWORD busy;        // set while a field warning is open
};

// How one field is checked and stored.
struct AuthFieldRule {
    DWORD flags;  // kAuthScrambled, and Str_ValidateInput's flags
    int maxChars;
    const UINT* singleByteRanges;  // zero-ended string ids of the resource module
    const UINT* doubleByteRanges;
    UINT warningFormat;
};
inline constexpr DWORD kAuthScrambled = 0x2000;

// The dialog's help topic for its Help button.
inline constexpr DWORD kJobAuthHelpTopic = 17000;

// The procedure: ends the dialog with IDOK once every field is stored, with 0 after Cancel.
INT_PTR CALLBACK JobAuthDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Checks the control's text against the rule and the setting's lengths and stores it; 1 stored,
// 0 refused (its warning shown unless one is open, the stored text put back).
[[nodiscard]] int JobAuthDlg_StoreField(HWND dialog, int control, JobAuthArgs* args, const AuthFieldRule* rule,
                                        WORD setting);
// Resets the settings of the first group (0), the second (1) or both (2) to their defaults; 0
// when a reset failed.
[[nodiscard]] int JobAuthDlg_ResetGroup(JobAuthArgs* args, int which);

// The job-settings dialogs the first page's job-settings button opens by the job type (dialogs of
// their own): type 1 the user ID and password of a held job (533, page 22), type 2 the user ID of
// a secure job (3340, page 42), type 3 the box number and its passcode (3400, page 44), type 4 the
// hour and minute of a job printed later (3377, page 43). Each shows the job type's description
// and the job's text with its kind.
#pragma once

#include <windows.h>

#include "ctl_edit.h"
#include "ctl_list.h"
#include "ctl_scroll.h"
#include "ctl_walk.h"
#include "page_one.h"
#include "page_procs.h"

inline constexpr INT32 kJobUserDialog = 533, kJobSecureDialog = 3340, kJobBoxDialog = 3400, kJobTimeDialog = 3377;
inline constexpr INT32 kJobUserPage = 22, kJobSecurePage = 42, kJobTimePage = 43, kJobBoxPage = 44;
inline constexpr INT32 kJobUserId = 1549, kJobPassword = 1550, kJobTextKind = 1553, kJobText = 1552,
                       kJobTypeText = 1555, kJobBoxNumber = 1557, kJobPasscode = 1558, kJobHour = 3371,
                       kJobHourSpin = 3372, kJobMinute = 3374, kJobMinuteSpin = 3375;
// When no description names the highest box.
inline constexpr LONG kJobBoxDefaultLimit = 500;

// The characters of the job's texts (printable single-byte ones) and of its secrets (digits),
// which the owner's texts and PINs take too.
extern const CharClassSet kJobTextClasses;
extern const CharClassSet kJobDigitClasses;

// The first page's job-settings button: nothing for type 0, the job type's dialog for 1 to 4.
extern const JobSettingsButtons kJobSettingsButtons;
// The lists of the job text's kind: the description's values.
extern const ListDescriptor kJobChoiceList;
// The descriptors the dialogs' tables name: the box number, the hour and minute with their
// up-downs, and the Defaults of the user ID dialogs.
extern const EditItemExtra kJobBoxEditExtra;
extern const EditItemExtra kJobTimeEditExtra;
extern const SpinDesc kJobTimeSpin;
extern const ButtonAction kJobDefaultsAction;

INT_PTR CALLBACK JobDlg22_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK JobDlg42_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK JobDlg43_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK JobDlg44_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The common initialisation of a dialog of its own, then the job type's description in 1555.
LRESULT JobDlg_OnInitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);

// 1 when the dialog has the control and its text is empty.
[[nodiscard]] int Job_IsEditEmpty(CtlEvent* event, INT32 controlId);
// The password setting (5159 where the sheet keeps the scrambled forms, else 5130) emptied: 1.
[[nodiscard]] int Job_ClearPassword(CtlEvent* event);
// The warning that the setting's text is missing, named by the job type: 1.
int Job_WarnMissing(CtlEvent* event, WORD id);
// The warning that the job type goes back to the first one, and its setting so, in the
// dialog's settings and the page's that opened it, unless the profile fixes it: 1, or 0 when
// that write fails.
int Job_WarnAndReset(CtlEvent* event);
// The highest box an entry text names after its last carriage return, else the default.
[[nodiscard]] LONG JobBox_UpperLimit(LPCWSTR entry);
// 1 when the box number's control is disabled, empty, or a number from 1 to the highest box;
// else the warning was shown and the stored value put back into the control: 0.
[[nodiscard]] int JobBox_CheckNumber(CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor);
// The hour and minute shown with two digits below 10.
void JobTime_Show(CtlEvent* event);

// The item handlers of the dialogs' controls.
int JobUserId_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobPassword_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobPasscode_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobText_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobDefaults_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobBoxNumber_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobBoxOk_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobTimeEdit_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobTimeSpin_OnItem(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);

// The job-owner pages: the printer's setup pages 5 (501) and 46 (3580) and the owner dialog 47
// (3520). Each owner setting exists printer-wide and per user; the owner mode byte chooses which
// of the two the controls edit, and a user who may not change the printer edits only the per-user
// ones.
#pragma once

#include <windows.h>

#include "ctl_edit.h"
#include "ctl_items.h"
#include "ctl_walk.h"
#include "page_procs.h"

inline constexpr INT32 kOwnerDialog = 3520, kOwnerPage = 47;
inline constexpr INT32 kOwnerNameList = 1061, kOwnerName = 1343, kOwnerPin = 1347, kOwnerDepartment = 3523,
                       kOwnerUserId = 3531, kOwnerPassword = 3532, kOwnerButton = 3581, kOwnerNameLabel = 1299,
                       kOwnerPinLabel = 1300;
inline constexpr WORD kOwnerNoSetting = 36907, kOwnerLoginName = 36887;

// The setting the control edits in the owner mode (0 printer-wide, 1 per user): 0 for a control
// the pairs do not name.
[[nodiscard]] WORD OwnerMode_PickSetting(INT32 controlId, BYTE mode);
// The setting the owner name edit (1343) or the PIN edit (1347) edits for the choice of the
// owner-name list and the mode, by the sheet's capability words: the login name for choice 0, the
// typed name and PIN for 7 (the name also for 4 and 6, which leave it less room), else none.
[[nodiscard]] WORD OwnerEdit_PickSetting(INT32 controlId, UINT64 choice, BYTE mode, const DWORD capabilities[2]);
// The first byte of the owner identification (5164 in mode 0, 5165 in mode 1).
[[nodiscard]] BYTE OwnerMode_ReadFlag(CtlEvent* event);
// The login name as an owner name: "UnknownUser" when it fails the characters, cut to the limit
// in ANSI bytes. 1, or 0 without room.
[[nodiscard]] int UserName_Default(int limit, const EditDescriptor* descriptor, WCHAR* name, int chars);

// The owner dialog's start: the common one, then for a user without permission in mode 0 every
// owner control disabled, in mode 1 where the sheet says so the controls the per-user
// identification leaves (the rows the dialog judges for itself, kOwnerPerUserFlags, stay enabled
// on a read-only sheet otherwise).
LRESULT OwnerDlg_OnInitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
extern const BYTE kOwnerPerUserFlags;

// The edit descriptors of the owner edits.
extern const EditItemExtra kOwnerNameExtra;
extern const EditItemExtra kOwnerPinExtra;
extern const EditItemExtra kOwnerTextExtra;

int OwnerModeItem_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int OwnerNameEdit_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int OwnerPinEdit_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int OwnerDefaults_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int OwnerSubPage_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int OwnerButton_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
// What button 3581 of page 46 opens: the owner dialog on a copy of the page's settings.
extern const ButtonAction kOwnerDialogAction;
// Check box 3480: hidden unless the description has its device-mode profile.
int OwnerCheck_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);

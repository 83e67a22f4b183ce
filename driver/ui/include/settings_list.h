// The printer's output page (504, page index 13): printer-wide check boxes and lists, a text its
// check box asks for before the page may be left, a list of 37 further settings of which the one
// picked is changed in a combo box below it, and the scale, whose field belongs to one of them.
#pragma once

#include <windows.h>

#include "ctl_edit.h"
#include "ctl_event.h"
#include "ctl_list.h"
#include "ctl_scroll.h"

inline constexpr INT32 kSettingsListDialogId = 504, kSettingsListPageIndex = 13;
inline constexpr int kSettingsList = 3300, kSettingsValue = 3303, kSettingsValueLabel = 3304,
                     kSettingsDescription = 3310, kSettingsTextCheck = 3292, kSettingsText = 3294,
                     kSettingsScale = 1010, kSettingsScaleUpDown = 1760, kSettingsScaleLabel = 3305,
                     kSettingsScaleUnit = 1185, kSettingsDeviceNote = 3302, kSettingsJobNote = 3309,
                     kSettingsCheck = 3311, kSettingsSkipCheck = 3312, kSettingsDefaults = 1090;
// The settings of the list in their order; the last stands for no setting.
inline constexpr WORD kListedSettings[37] = {457,  1332, 1324, 1333, 440,  1321, 1331, 1336, 1341, 1350,
                                             1344, 1854, 1318, 1307, 1310, 1316, 455,  454,  1293, 1294,
                                             1284, 1302, 330,  1319, 443,  345,  1325, 386,  1342, 464,
                                             1343, 1861, 1348, 1345, 1862, 1351, 36907};

INT_PTR CALLBACK SettingsListDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// 1 with the function ID of the setting picked in list 3300.
[[nodiscard]] int SettingsList_GetSelectedId(const CtlEvent* event, WORD* id);
// 1 when edit 3294 holds text, is disabled or there is no dialog; 0 when it is enabled and empty.
[[nodiscard]] int SettingsList_TextPresent(const CtlEvent* event);
// The warning that the text its check box asks for is empty. 1 (0 without a dialog).
int SettingsList_WarnEmptyText(const CtlEvent* event);
// 0 when the edit holds a number equal to the stored value (in *number), 1 otherwise.
[[nodiscard]] int SettingsList_ReadScale(CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor,
                                         LONG* number);
// The scale's field and texts, and the notes of particular settings, as the setting picked asks.
// 1, or 0 without a dialog or a setting picked.
[[nodiscard]] int SettingsList_RefreshScale(CtlEvent* event);

// The page's item handlers.
int SettingsList_ListHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int SettingsList_ValueHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int SettingsList_TextHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int SettingsList_ScaleHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int SettingsList_OkHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int SettingsList_SkipCheckHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int SettingsList_ResetTextHandler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);

// The list of settings with their values, the combo boxes of one setting's values (the picked
// one's and the page's own lists), the text of up to 128 characters and the scale of three digits
// with its up-down.
extern const ListDescriptor kSettingsListList;
extern const ListDescriptor kSettingsValueCombo;
extern const EditItemExtra kSettingsTextEdit;
extern const EditItemExtra kSettingsScaleEdit;
extern const SpinDesc kSettingsScaleSpin;

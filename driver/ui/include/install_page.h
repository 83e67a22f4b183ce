// The installable-options page of the printer's properties: the device's options and the value
// of the chosen one, its trays with the paper, orientation and media of the chosen tray and the
// name of a user medium, the device's address, the button that fetches all of them from the
// device and the switch of the status link, which holds only while the device answers.
#pragma once

#include <windows.h>

#include "ctl_edit.h"
#include "ctl_items.h"
#include "ctl_list.h"

inline constexpr INT32 kPageInstallOptions = 6;

// Asks the device behind the sheet and writes what it answers into the working settings, the
// answered address shown in its edit. 1, or 0 when the settings, the tray rows or the device
// could not be read (the address edit is left empty, the settings as they were).
[[nodiscard]] int InstallOptions_FetchFromDevice(CtlEvent* event, HWND dialog);
// The status link switched off, and the page applied, while the device address is empty. 1 when
// it was switched off.
int StatusLink_DisableWithoutAddress(CtlEvent* event, HWND dialog);

// The page's descriptors: the options list by the settings' names, the lists of values, the
// address edit and the user medium's name edit.
extern const ListDescriptor kInstallOptionsList;
extern const ListDescriptor kInstallValuesList;
extern const EditItemExtra kInstallAddressEdit;
extern const EditItemExtra kInstallMediaNameEdit;

int OptionsQueryButton_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int OptionsStatusLink_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int OptionsAddress_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int OptionsTrayList_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int OptionsTrayCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int OptionsTrayText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int OptionsOptionCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

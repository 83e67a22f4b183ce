// The overlay page's two file lists (page index 27): each offers no file, the file chosen last
// and, for the second, any group's file; a chosen file is read whole before it is taken, and one
// that went missing since is dropped when the page opens again.
#pragma once

#include <windows.h>

#include "ctl_items.h"

inline constexpr INT32 kFileChoiceFirst = 1081, kFileChoiceSecond = 1082;
inline constexpr int kFileChoicePathChars = 129;  // the paths' settings, terminator included
inline constexpr int kFileChoiceAnsiBytes = 128;

// 1 when the file can be read whole. Otherwise 0 after a warning over `owner`: string 381 with
// the file's name for a file that is not there, string 388 for any other failure.
[[nodiscard]] int FileChoice_Check(HWND owner, LPCWSTR path);
void FileChoice_WarnMissing(HWND owner, LPCWSTR path);

int FileChoiceCombo1_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int FileChoiceCombo2_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
// The file the user picked for a list, once it passes the check: 1 with the change recorded.
[[nodiscard]] int FileChoiceCombo1_Set(CtlEvent* event, LPCWSTR path);
[[nodiscard]] int FileChoiceCombo2_Set(CtlEvent* event, LPCWSTR path);
// The descriptors of the file buttons 1000 and 1001: the open dialog whose picked file goes
// through FileChoiceCombo1_Set and FileChoiceCombo2_Set.
struct ButtonAction;
extern const ButtonAction kFileChoicePick1Action;
extern const ButtonAction kFileChoicePick2Action;
int FileChoiceReset_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int FileChoiceText_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);

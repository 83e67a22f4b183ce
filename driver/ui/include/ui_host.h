// Which window a property sheet runs in, told by the title of the window below its top-level
// window: the driver's own mark (string 751), one of the system's printing-preferences titles,
// or the title the system's printer user-interface module gives its sheets.
#pragma once

#include <windows.h>

// Host kinds.
inline constexpr WORD kHostOther = 0, kHostApplication = 1, kHostDriverMarked = 2, kHostPreferences = 3,
                      kHostPrintUi = 4;
// The sheet flag that says the system shell hosts the sheet.
inline constexpr WORD kSheetFlagShellHosted = 0x10;

[[nodiscard]] WORD Ui_GetHostKind(HWND window, LPCWSTR printerName, WORD flags);
// True when the marker occurs in the title, twice when the printer name holds it itself. An
// empty marker marks nothing.
[[nodiscard]] BOOL Title_HasMarker(LPCWSTR title, LPCWSTR marker, LPCWSTR printerName);
// The user's "MultiUILanguageID" of HKCU "Control Panel\Desktop" into buffer (count
// characters); FALSE when the key or the value is missing.
[[nodiscard]] BOOL UserLanguage_Read(WCHAR* buffer, DWORD count);
// String 15380 of the system's printer user-interface module in the user's language: the
// module under "MUI\Fallback\<language>\" of the Windows folder when the user's language is
// set, else the one in the system folder. FALSE when the module cannot be loaded.
[[nodiscard]] BOOL PrintUiTitle_Load(WCHAR* buffer, DWORD count);

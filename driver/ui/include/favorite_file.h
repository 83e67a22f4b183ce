// One favourite in a file of the profile form: the settings in which it differs from favourite
// 1, by the conversion table's favourite-file IDs, with its name, comment and paper margins;
// written whole or not at all and read back as a new user favourite only when every value is
// one the description allows.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "drvdevmode.h"

struct DddHandle;

inline constexpr DWORD kFavFileBufferChars = 2048;

// A text as "Size" (its ANSI bytes and 1), "String1".."StringN" (its lines at CR LF) and "Num".
// 1 when every key was written.
[[nodiscard]] int FavFile_WriteText(LPCWSTR section, LPCWSTR text, LPCWSTR path);
// The section's text as a new block (Mem_Free), or null when a key is missing or 0, or the text
// needs more than room characters with its terminator.
WCHAR* FavFile_ReadText(LPCWSTR section, LPCWSTR path, DWORD room);
// A key as a signed decimal of at most 10 digits; 0 when missing or malformed.
[[nodiscard]] int FavFile_ReadNumber(LPCWSTR section, LPCWSTR key, LPCWSTR path, LONG* out);
// The number after the first occurrence of the letter up to the next comma; 0 when there is none.
[[nodiscard]] int FavFile_ParseMarginSide(LPCWSTR text, WCHAR letter, LONG* out);

// The favourite of that number (selected in the edit dialog, whose name and comment fields give
// its name and comment) written to path: a file beside it first, which then replaces it, so a
// failure leaves the earlier file. 1 when the whole file was written.
[[nodiscard]] int FavFile_Export(HWND dialog, DddHandle* description, int number, LPCWSTR path);
// The file read into a new user favourite under the lowest number no item of the edit dialog's
// list uses: its settings over favourite 1's, the device name of the working settings. 1, with
// the device mode, name (33 characters), comment (256) and number; 0 when anything is missing,
// of another model or not allowed (*number 0 when none was free).
[[nodiscard]] int FavFile_Import(HWND dialog, LPCWSTR path, DrvDevmode* devmode, WCHAR* name, WCHAR* comment,
                                 int* number);
// The import button's callback with the chosen path: the favourite imported and listed, or the
// import warning. 1 when listed.
int FavEditDlg_ImportFile(CtlEvent* event, LPCWSTR path);
// The export's folder made before the save dialog opens: the shared documents' favourites folder
// for the job languages of kinds 3 and 4, else the folder the description names. 1 when it is there.
[[nodiscard]] int FavFile_PrepareFolder(CtlEvent* event);
// The name proposed for the export: the item's name without \ / : , ; * ? " < > |.
void FavFile_ProposedName(LPCWSTR name, WCHAR* out, int units);

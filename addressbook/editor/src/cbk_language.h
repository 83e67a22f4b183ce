// The address book program's user-interface language: the machine-wide CBKLANG value picks a
// code of the program's table, whose resource library "contactbookRes_<code>.dll" beside the
// program then gives every dialog, menu and string, and whose language identifier the bridge
// hands to bookport.
#pragma once

#include <afxwin.h>

// The machine-wide key of the program and its language value.
extern const WCHAR kCbkMachineKey[];
extern const WCHAR kCbkLanguageValue[];

// The language identifier of CBKLANG (1033 when the key or value is missing, unreadable, longer
// than three characters or not in the table); the code ("eng", "ger" ...) when asked.
WORD CbkGetLanguage(CString* code = nullptr);

// Loads the language library of the chosen code from the program's folder and makes it the
// module's resource handle; null, with the program's own English kept, when there is none.
HINSTANCE CbkLoadResourceLibrary();

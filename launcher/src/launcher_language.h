// The launcher's user-interface language: the address book program's machine-wide language
// code, the caption size that goes with it, and the language resource library named after it.
#pragma once

#include <afxwin.h>

struct LauncherLanguage {
    const WCHAR* code;  // "eng", "ger" ...
    int captionPoints;  // the size of the labels under the buttons
};

// The row of the language table for CBKLANG under HKLM "Software\Corvane\Contact Ledger"
// (lower-cased, compared exactly); the first row, English, when the value is missing, longer
// than three letters or no code of the table.
const LauncherLanguage& GetUiLanguage();

// The language library "LauncherRes_<code>.dll" loaded from the program's folder and made the
// resource module; null (the program's own resources serve) when it does not load or its path
// would not fit in MAX_PATH. The launcher's window class is registered for whichever module
// supplies the dialog template.
HINSTANCE LoadLanguageLibrary();

// Registers the launcher's window class (string 57360 of the resource module) for the module,
// a copy of the system dialog class under that name, unless the module has it already.
BOOL RegisterLauncherClass(HINSTANCE module);

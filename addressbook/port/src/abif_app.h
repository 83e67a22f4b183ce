// The library's own state: its module, the per-thread user-interface language and the help
// file, set through the start-up exports.
#pragma once

#include <windows.h>

#include "wtext.h"

namespace abif {

// The library's module (the executable's when the code is linked into a program).
HMODULE libraryModule();
void setLibraryModule(HMODULE module);

// Library load and unload.
void InitInstance();
void ExitInstance();

WORD threadLanguage();
void setThreadLanguage(WORD language);

enum class HelpKind { WinHelp, HtmlHelp };
enum class HelpRoute { None, HtmlHelpContext, WinHelp };

void setHelpFile(LPCWSTR path);
WString helpFile();
HelpKind helpKind();
// Where a help request of the library's dialogs goes: nowhere while no help file is set,
// HTML Help for context requests (command 1) on a ".CHM" file, else the Windows help engine.
HelpRoute helpRoute(UINT command);
// True while no help file is set, so the dialogs show no Help button.
bool helpIsPlaceholder();

}  // namespace abif

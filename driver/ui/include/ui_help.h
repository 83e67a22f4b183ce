// The tooltip primitives of the sheets' dialogs and the context help of a page.
#pragma once

#include <windows.h>

// A tooltip control owned by the dialog (TTS_ALWAYSTIP), made in the module's activation
// context, its tips at most `width` wide when width is not 0; null when it cannot be made.
HWND Tooltip_Create(HWND dialog, int width);
// A tool (the dialog, tool id) of the flags with its text, in the resource module's instance:
// TTM_ADDTOOLW's answer.
BOOL Tooltip_AddTool(HWND dialog, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text);
// TTM_UPDATETIPTEXTW and TTM_NEWTOOLRECTW of one tool.
void Tooltip_UpdateText(HWND dialog, HWND tooltip, UINT_PTR toolId, UINT flags, LPCWSTR text);
void Tooltip_SetRect(HWND dialog, HWND tooltip, UINT_PTR toolId, UINT flags, const RECT* rect);

// Letter codes of the messages that ask for help.
inline constexpr int kHelpNotify = 'N', kHelpMessage = 'S', kHelpContextMenu = '{';
// The page's context help from the sheet's help file: for PSN_HELP a page of a help context opens
// its topic, a ".chm" file through HtmlHelpW, a ".hlp" one through WinHelpW; a help file of any
// other ending (capitals included) or a page without context does nothing. Always 1.
int Help_ShowForControl(HWND dialog, int letter, WPARAM wParam, LPARAM lParam, INT32 pageIndex);
// The help viewer a ".hlp" file opened is told to quit as the page goes.
void Help_QuitForPage(HWND dialog);

// A control's help id in a table of (control id, help id) pairs ended by a 0 control id; 0 when
// the control is not in it.
DWORD HelpTable_Find(HWND dialog, HWND control, const DWORD* table);
// The printer driver's help file for an own dialog: a ".chm" file through HtmlHelpW with the
// command turned into its HTML Help form (HELP_CONTEXT, HELP_CONTEXTMENU, HELP_WM_HELP), a ".hlp"
// one through WinHelpW unchanged; any other ending (capitals included) opens nothing. 1 when
// a viewer was asked.
int Help_ShowForDialog(HWND window, UINT command, ULONG_PTR data, HANDLE printer);

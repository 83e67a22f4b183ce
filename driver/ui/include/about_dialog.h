// The product information dialog (510, a dialog of its own, page index 8): the product's name in
// a large bold face, the version text, and the information lines, each painted with a font of
// the dialog's own.
#pragma once

#include <windows.h>

#include "ddd_access.h"
#include "page_procs.h"

inline constexpr INT32 kAboutDialogId = 510, kAboutPageIndex = 8;
inline constexpr int kAboutTitle = 1215, kAboutVersion = 1213, kAboutInfo = 1761;

INT_PTR CALLBACK AboutDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT AboutDlg_OnInitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT AboutDlg_OnPaint(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT AboutDlg_OnDestroy(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);

// The information lines joined by CR LF into control 1761, or the control hidden without any:
// true when it was set or hidden.
bool AboutDlg_ShowInfo(CtlEvent* event, HWND dialog, DddHandle* description);
// "<product> <version>\n<text>\n\n<copyright>": true and a new text (Mem_Free).
bool AboutDlg_BuildVersionText(HWND dialog, DddHandle* description, WCHAR** text);
// The description's version through string 490: 1 and a new text (Mem_Free), 0 when a string
// or the header is missing.
int Version_Format(DddHandle* description, WCHAR** text);
// The dialog's own character set into the template, except for the double-byte sets (128, 129,
// 134, 136), which keep the template's.
void Font_TakeDialogCharset(HWND dialog, LOGFONTW* font);
// The face, the point size and the character set the resource strings give, where they load.
void Font_ApplyResourceFace(HWND dialog, LOGFONTW* font, UINT faceId, UINT sizeId, int pixelsPerInch);

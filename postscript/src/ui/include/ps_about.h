// The About box of the "Advanced" tree with its Details list of the driver's files, the
// support page, and the logo drawn with its magenta ground transparent.
#pragma once

#include <windows.h>

struct TreeSession;

// The About dialog over `parent`; the dialog's answer, or -1 without the resource module.
INT_PTR ShowAboutDialog(HWND parent, const TreeSession* session);
// The support web address of the resource module, opened by the shell.
void OpenSupportPage();
// The module's bitmap centred in the control, on the button face where the bitmap is magenta.
void DrawMaskedBitmap(HWND dialog, HMODULE module, int controlId, int bitmapId);

// The source's About box: its title, product name in bold, version from the module's version
// resource and the link to the home page.
#pragma once

#include <windows.h>

namespace twainsource {

// The template for an owner whose context uses `charset`: the Shift-JIS twin for Shift-JIS.
int AboutTemplateFor(int charset);
// The About box's procedure: its texts set when it opens, its logo drawn, OK and Cancel close it.
INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Shows the About box modally over `owner` (the template chosen by the owner's context).
void ShowAbout(HWND owner);

}  // namespace twainsource

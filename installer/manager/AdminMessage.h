// The administrator's message before a wizard's screens: template 134 with the small banner, the
// message read-only, and two buttons, go on or leave.
#pragma once

#include <windows.h>

#include "InstallerContext.h"

constexpr UINT kAdminMessageTemplate = 134;
constexpr int kAdminMessageText = 1156;
// The message's label: the administrator's caption above it, in the administrator's words.
constexpr int kAdminMessageLabel = 1155;
constexpr int kAdminMessageNext = 1089;
constexpr int kAdminMessageExit = 1091;
constexpr int kAdminMessageBanner = 1217;

// Runs the dialog without an owner: its end code (the button's id, or 2 when it was closed).
// `result` receives 0 for the first button, 2 for the second, and is left as it was otherwise.
INT_PTR ShowAdminMessageDialog(HINSTANCE module, HBITMAP banner, const WCHAR* caption, const WCHAR* message,
                               const WCHAR* firstLabel, const WCHAR* secondLabel, int* result);

// The page description language to use, made one the Model document's list of PDLs can name
// (a value is valid below 2 to the power of their number) and the medium carries.
void SettleWizardPdl(InstallerContext& record);

// The printer path: the requirements, the unattended install, the administrator's message
// (leaving it ends the process with exit code 0), the free space, the device search and the
// selection screen, the install engine and the finish screen.
void RunPrinterWizard(InstallerContext& record);

// Each dialog runs modally over the page with its own procedure; its settings replace the page's
// only when it ends with OK.
#include "quality_buttons.h"

#include <prsht.h>

#include "color_balance.h"
#include "ctl_button.h"
#include "page_one.h"

namespace {

constexpr INT32 kColourSettingsDialog = 506, kColourBalanceDialog = 512, kOverlayDialog = 507;
constexpr INT32 kColourSettingsPage = 11, kColourBalancePage = 26, kOverlayPage = 27;

// The three procedures are those of child dialogs of a page, which find their settings' session in
// the page's creation record; a modal dialog is handed the session itself, so it goes to them in
// such a record.
template <DLGPROC procedure>
INT_PTR CALLBACK asPageChild(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return procedure(dialog, message, wParam, lParam);
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof record;
    record.lParam = lParam;
    return procedure(dialog, message, wParam, LPARAM(&record));
}

const SubPage kColourSettingsPages[] = {{kColourSettingsDialog, asPageChild<Page11Dlg_Proc>, kColourSettingsPage}};
const SubPage kColourBalancePages[] = {{kColourBalanceDialog, asPageChild<ColorBalanceDlg_Proc>, kColourBalancePage}};
const SubPage kOverlayPages[] = {{kOverlayDialog, asPageChild<Page27Dlg_Proc>, kOverlayPage}};

const SubDialogDesc kColourSettingsDesc{kColourSettingsPages, 1, kColourSettingsDialog, kNoControl, 0, 0, 0};
const SubDialogDesc kColourBalanceDesc{kColourBalancePages, 1, kColourBalanceDialog, kNoControl, 0, 0, 0};
const SubDialogDesc kOverlayDesc{kOverlayPages, 1, kOverlayDialog, kNoControl, 0, 0, 0};

}  // namespace

const ButtonAction kColourSettingsAction{kActionSubDialog, &kColourSettingsDesc};
const ButtonAction kColourBalanceAction{kActionSubDialog, &kColourBalanceDesc};
const ButtonAction kOverlayDialogAction{kActionSubDialog, &kOverlayDesc};

// The base of devconfig's dialogs.
#include "adc_dialog.h"

namespace adc {

INT_PTR AdcDialog::run(const AdcResources& resources, UINT id, HWND owner) {
    return resources.runDialog(id, owner, dialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK AdcDialog::dialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) SetWindowLongPtrW(dlg, DWLP_USER, lp);
    auto* self = reinterpret_cast<AdcDialog*>(GetWindowLongPtrW(dlg, DWLP_USER));
    return self ? self->onMessage(dlg, msg, wp, lp) : FALSE;
}

INT_PTR AdcDialog::onMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: window_ = dlg; return onInitDialog();
    case WM_DESTROY: onDestroy(); return FALSE;
    case WM_COMMAND: onCommand(LOWORD(wp), reinterpret_cast<HWND>(lp), HIWORD(wp)); return TRUE;
    case WM_NOTIFY: return onNotify(reinterpret_cast<const NMHDR*>(lp));
    default: return FALSE;
    }
}

void AdcDialog::onCommand(int id, HWND, UINT) {
    if (id == IDOK || id == IDCANCEL) EndDialog(window_, id);
}

}  // namespace adc

// The base of devconfig's dialogs, pages and progress dialogs: one dialog procedure hands each
// message to the object the dialog was made for.
#pragma once

#include "adc_resources.h"

namespace adc {

class AdcDialog {
public:
    virtual ~AdcDialog() = default;
    // Runs dialog `id` modally from the device's template.
    INT_PTR run(const AdcResources& resources, UINT id, HWND owner);
    static INT_PTR CALLBACK dialogProc(HWND, UINT, WPARAM, LPARAM);

protected:
    virtual INT_PTR onMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
    virtual BOOL onInitDialog() { return TRUE; }
    virtual void onDestroy() {}
    virtual void onCommand(int id, HWND control, UINT code);
    virtual INT_PTR onNotify(const NMHDR*) { return FALSE; }
    HWND window_ = nullptr;
};

}  // namespace adc

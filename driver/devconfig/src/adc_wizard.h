// The search wizard: a property sheet in wizard mode over three pages, each made from a private
// copy of its template in the device's language. Page 3002 chooses how to find the printer
// (a broadcast search, or an address) and the community; 3003 searches on arrival and lists
// the printers found; 3004 takes an address. Finish on 3003 or 3004 reads the chosen printer,
// and only a read that selects it ends the wizard.
#pragma once

#include "adc_dialog.h"
#include "adc_fields.h"

#include <prsht.h>

namespace adc {

class AdcWizard;

enum class PageKind { First, Middle, Last };

class AdcWizardPage : public AdcDialog {
public:
    AdcWizardPage(AdcWizard& wizard, UINT id, PageKind kind, UINT back, UINT next);
    ~AdcWizardPage() override;
    // The page's record for the sheet; null when its template is missing or cannot be copied.
    HPROPSHEETPAGE create();
    UINT id() const { return id_; }
    LPCDLGTEMPLATEW dialogTemplate() const { return template_; }

protected:
    INT_PTR onMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) override;
    INT_PTR onNotify(const NMHDR* hdr) override;
    virtual LRESULT onSetActive();
    // PSN_WIZNEXT, PSN_WIZBACK: the page to go to as its template, or -1 to stay.
    virtual LRESULT onNext();
    virtual LRESULT onBack();
    // PSN_WIZFINISH: whether the wizard may end.
    virtual bool onFinish() { return true; }
    // The answer that moves the sheet to page `id`.
    LRESULT pageAnswer(UINT id) const;
    HWND sheet() const { return GetParent(window_); }
    // After a refused step the user starts again from the sheet's next control.
    void postTab() const;

    AdcWizard& wizard_;
    const UINT id_;
    const PageKind kind_;
    UINT back_, next_;

private:
    LPDLGTEMPLATEW template_ = nullptr;
};

class AdcWizard {
public:
    AdcWizard(AdcDevice& device, HWND parent);
    ~AdcWizard();
    AdcWizard(const AdcWizard&) = delete;
    AdcWizard& operator=(const AdcWizard&) = delete;

    // Builds the pages and runs the sheet: false (with the device's last error) when it could
    // not be shown.
    bool run();

    AdcDevice& device;
    const bool tcpIp, ipx;
    HFONT titleFont() const { return titleFont_; }
    AdcWizardPage* page(UINT id) const;

private:
    bool addPage(AdcWizardPage* page);
    HWND parent_;
    HFONT titleFont_ = nullptr;
    static constexpr int kMaxPages = 100;
    AdcWizardPage* pages_[kMaxPages] = {};
    HPROPSHEETPAGE handles_[kMaxPages] = {};
    int count_ = 0;
};

}  // namespace adc

// The passcode prompt: four digits typed as password characters, for the panel lock or the
// scan/fax lock.
#pragma once

#include "abif_l10n.h"

namespace abif {

class CPasscodeDlg : public CL10NDialog {
public:
    explicit CPasscodeDlg(bool panelLock);
    // The passcode OK took.
    const WString& Passcode() const { return passcode; }

protected:
    BOOL OnInitDialog() override;
    // Takes the field only with exactly four characters; otherwise string 52 and the dialog stays.
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

private:
    bool panelLock;
    WString passcode;
};

}  // namespace abif

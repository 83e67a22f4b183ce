// The OLE message filter of a program's thread: whether a call into a busy or unresponsive
// server shows the busy dialog or the not-responding dialog. Calls between apartments do not
// happen here, so the filter only keeps what the program chose.
#pragma once

#include "afxdisp.h"

class COleMessageFilter : public CCmdTarget {
    DECLARE_DYNAMIC(COleMessageFilter)
public:
    COleMessageFilter() = default;
    ~COleMessageFilter() override;

    // The filter becomes the thread's; FALSE when OLE is not entered on the thread.
    BOOL Register();
    void Revoke();
    void EnableBusyDialog(BOOL bEnableBusy = TRUE) { m_bEnableBusy = bEnableBusy; }
    void EnableNotRespondingDialog(BOOL bEnableNotResponding = TRUE) { m_bEnableNotResponding = bEnableNotResponding; }
    void SetMessagePendingDelay(DWORD nTimeout = 5000) { m_nTimeout = nTimeout; }

    BOOL m_bRegistered = FALSE;
    BOOL m_bEnableBusy = TRUE;
    BOOL m_bEnableNotResponding = TRUE;
    DWORD m_nTimeout = 5000;
};

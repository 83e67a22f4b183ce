// The program's OLE start-up: OLE entered on the application's thread with a message filter of
// the thread's, both undone when the application ends.
#include "afx_state.h"

#include "afxole.h"

namespace afx {
extern void (*oleTerm)();
}

namespace {

thread_local COleMessageFilter* t_filter = nullptr;
thread_local bool t_oleEntered = false;
bool gControlContainer = false;

void endOle() {
    if (t_filter) {
        t_filter->Revoke();
        delete t_filter;
        t_filter = nullptr;
    }
    if (t_oleEntered) {
        t_oleEntered = false;
        OleUninitialize();
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(COleMessageFilter, CCmdTarget)

COleMessageFilter::~COleMessageFilter() { Revoke(); }

BOOL COleMessageFilter::Register() {
    if (!t_oleEntered) return FALSE;
    m_bRegistered = TRUE;
    return TRUE;
}

void COleMessageFilter::Revoke() { m_bRegistered = FALSE; }

BOOL AfxOleInit() {
    if (t_oleEntered) return TRUE;
    if (FAILED(OleInitialize(nullptr))) return FALSE;
    t_oleEntered = true;
    t_filter = new COleMessageFilter;
    (void)t_filter->Register();  // OLE was entered just now
    afx::oleTerm = &endOle;
    return TRUE;
}

COleMessageFilter* AfxOleGetMessageFilter() { return t_filter; }

void AfxEnableControlContainer() { gControlContainer = true; }
BOOL AfxOleControlContainerEnabled() { return gControlContainer; }

// The classes of every page and modal dialog of the plug-in: a dialog owns its control objects,
// turns window messages into their operations, carries each change to the feature context and
// refreshes every control from it, and runs the common buttons, help, the read-only mode of a
// user without permission and the property sheet's notices.
#pragma once

#include <windows.h>

#include <compstui.h>
#include <printoem.h>

#include "ps_treepage.h"

class FeatureContext;
class StringList;
class UiControl;

// The dialogs' private messages: settings changed (posted at most once per handled message) and
// activate the control whose id is wParam.
inline constexpr UINT kMsgSettingsChanged = 0x8001;
inline constexpr UINT kMsgActivateControl = 0x8002;
// The common buttons of every template.
inline constexpr int kIdOk = 10000, kIdCancel = 10001, kIdDefaults = 10002, kIdHelp = 10003;

// One control of a builder: the feature keyword it shows, its control and label ids, and flag
// bit 0 (kStayEnabled) for a control a user without permission may still use.
struct ControlDescriptor {
    const char* keyword;
    int controlId;
    int labelId;
    int flags;
};
inline constexpr int kStayEnabled = 0x1;

class OumDialog;

// What the sheet's set-up keeps for its pages (OEMUIPSPARAM.pOEMUserData): the tree page's
// session first, then the item group the plug-in added, the resource module, the help file, the
// sheet's mode value and the pages it owns.
struct OumSheetContext {
    TreeSession session;
    HANDLE group;
    HMODULE resources;
    WCHAR helpFile[MAX_PATH];
    DWORD mode;
    OumDialog* pages[3];
};

// One message as a dialog procedure received it.
struct OumMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HWND window;
    BYTE changePosted;

    // WM_DRAWITEM: wParam; WM_NOTIFY: the sender's id; WM_COMMAND and 0x8002: the low word of
    // wParam; any other message: 0.
    int ControlId() const;
    // lParam of WM_COMMAND, WM_HSCROLL and WM_VSCROLL.
    HWND SourceWindow() const;
    // Posts the settings-changed message once for this message.
    void PostChange();
};

inline constexpr int kMaxControls = 30;

class OumDialog {
public:
    OumDialog(OEMUIPSPARAM* owner, DWORD helpContext);
    virtual ~OumDialog();
    OumDialog(const OumDialog&) = delete;
    OumDialog& operator=(const OumDialog&) = delete;

    virtual INT_PTR Dispatch(OumMessage& m);
    virtual INT_PTR OnInitDialog(OumMessage& m) = 0;
    virtual INT_PTR RefreshAll(OumMessage& m);
    virtual INT_PTR OnCommand(OumMessage& m);
    virtual INT_PTR OnActivate(OumMessage& m);
    virtual INT_PTR OnDrawItem(OumMessage& m);
    virtual BOOL RestoreDefaults(OumMessage& m);
    // Further keywords the Defaults button puts back beside the controls' own.
    virtual void AddDefaultsKeywords(StringList& keywords);
    virtual INT_PTR HelpAtPoint(OumMessage& m);
    virtual INT_PTR OnHelp(OumMessage& m);
    virtual INT_PTR OnDestroy(OumMessage& m);
    virtual INT_PTR OnNotify(OumMessage& m);
    virtual INT_PTR OnTimer(OumMessage& m);
    virtual INT_PTR OnDateTimeChange(OumMessage& m);
    virtual BOOL InitializeAll();
    virtual BOOL ApplyPermission();
    // Creates the control objects and adds them; nonzero on success.
    virtual BOOL BuildControls() = 0;

    // Binds and keeps the control; one whose feature is absent is destroyed (false).
    BOOL AddControl(UiControl* control);
    // The help topic of the window's control (or its label, a common button, the extra map); 0
    // when none is found.
    BOOL ShowHelp(HWND caller, HWND window);
    // The page's or dialog's own topic.
    BOOL ShowOwnHelp();
    UiControl* FindControl(const OumMessage& m) const;

    OEMUIPSPARAM* Owner() const { return owner_; }
    OumSheetContext* Sheet() const;
    FeatureContext* Context() const { return context_; }
    HWND Window() const { return window_; }
    void Attach(HWND window) { window_ = window; }
    int ControlCount() const { return count_; }
    UiControl* ControlAt(int i) const { return i >= 0 && i < count_ ? controls_[i] : nullptr; }
    DWORD HelpContext() const { return helpContext_; }
    void SetExtraHelpMap(const int* pairs) { extraHelp_ = pairs; }

protected:
    // Set once after building when a control stays enabled without permission.
    void NoteStayEnabled();

    OEMUIPSPARAM* owner_;
    HWND window_ = nullptr;
    int count_ = 0;
    FeatureContext* context_ = nullptr;
    DWORD helpContext_;
    BYTE keepDefaults_ = 0;
    UiControl* controls_[kMaxControls] = {};
    const int* extraHelp_ = nullptr;
};

class OumPropertyPage : public OumDialog {
public:
    using OumDialog::OumDialog;
    INT_PTR Dispatch(OumMessage& m) override;
    INT_PTR OnInitDialog(OumMessage& m) override;
    INT_PTR RefreshAll(OumMessage& m) override;
    virtual INT_PTR OnSetActive(OumMessage& m);
    virtual INT_PTR OnKillActive(OumMessage& m);
    virtual INT_PTR OnReset(OumMessage& m);
    virtual INT_PTR OnApply(OumMessage& m);
    virtual INT_PTR OnPageHelp(OumMessage& m);
};

class OumModalDialog : public OumDialog {
public:
    using OumDialog::OumDialog;
    INT_PTR Dispatch(OumMessage& m) override;
    INT_PTR OnInitDialog(OumMessage& m) override;
    INT_PTR OnCommand(OumMessage& m) override;
    virtual INT_PTR OnOk(OumMessage& m);
    virtual INT_PTR OnCancel(OumMessage& m);
    virtual INT_PTR OnDialogHelp(OumMessage& m);
};

// The dialog procedures: a page's object is PROPSHEETPAGE.lParam, a modal dialog's the
// DialogBoxParamW parameter.
INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ModalDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Message maps beside the one-handler override: window messages, registered messages and
// command ranges reach their entries along the chain of bases; a control's reflected
// notification is its own and never reaches its parent; a data exchange holds the controls'
// notifications back; a class may override OnWndMsg for one message and map the others; the
// handle map is per thread.
#include <afxwin.h>
#include <commctrl.h>

#include "dialog_template.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

namespace ui = plat::ui::testing;

constexpr UINT kPing = WM_APP + 7;
constexpr UINT kFirstColour = 40001, kLastColour = 40005;
UINT gRegistered = RegisterWindowMessageW(u"M714E_MFC_TEST_REGISTERED");

std::vector<std::string> gSeen;

class CBase : public CWnd {
public:
    afx_msg void OnSize(UINT, int cx, int cy) { gSeen.push_back("base size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM) { return LRESULT(w * 2); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBase, CWnd)
ON_WM_SIZE()
ON_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

class CDerived : public CBase {
public:
    afx_msg int OnCreate(LPCREATESTRUCTW cs) {
        gSeen.push_back("create " + std::string(cs->lpszName ? "named" : "unnamed"));
        return CBase::OnCreate(cs);
    }
    afx_msg void OnSize(UINT type, int cx, int cy) {
        gSeen.push_back("derived size");
        CBase::OnSize(type, cx, cy);
    }
    afx_msg LRESULT OnRegistered(WPARAM w, LPARAM l) { return LRESULT(w + l); }
    afx_msg void OnColour(UINT id) { gSeen.push_back("colour " + std::to_string(id - kFirstColour)); }
    afx_msg void OnUpdateColour(CCmdUI* ui) { ui->Enable(ui->m_nID != kLastColour); }
    afx_msg void OnDestroy() {
        gSeen.push_back("destroy");
        CBase::OnDestroy();
    }
    void PostNcDestroy() override { gSeen.push_back("post nc destroy"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDerived, CBase)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(gRegistered, OnRegistered)
ON_COMMAND_RANGE(kFirstColour, kLastColour, OnColour)
ON_UPDATE_COMMAND_UI_RANGE(kFirstColour, kLastColour, OnUpdateColour)
END_MESSAGE_MAP()

// Records whether a command ran, for the update check before it.
class CRecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    BOOL enabled = -1;
};

TEST(MessageMap, EntriesAlongTheChainOfBasesGetTheirMessagesFromTheFirstOne) {
    gSeen.clear();
    CDerived w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    ASSERT_FALSE(gSeen.empty());
    EXPECT_EQ(gSeen.front(), "create named") << "WM_CREATE already reached the map";
    gSeen.clear();
    w.MoveWindow(0, 0, 320, 240);
    ASSERT_GE(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0], "derived size");
    EXPECT_EQ(gSeen[1].rfind("base size ", 0), 0u);
    EXPECT_EQ(w.SendMessage(kPing, 21), 42) << "the base's entry";
    EXPECT_EQ(w.SendMessage(gRegistered, 3, 4), 7);
    EXPECT_EQ(w.SendMessage(WM_APP + 99, 1, 2), 0) << "no entry: the default answer";

    gSeen.clear();
    (void)w.SendMessage(WM_COMMAND, MAKEWPARAM(kFirstColour + 2, 0), 0);
    (void)w.SendMessage(WM_COMMAND, MAKEWPARAM(kLastColour, 0), 0);  // its update handler disables it
    EXPECT_EQ(gSeen, std::vector<std::string>{"colour 2"});
    CRecordingCmdUI state;
    state.m_nID = kFirstColour + 1;
    EXPECT_TRUE(state.DoUpdate(&w, TRUE));
    EXPECT_EQ(state.enabled, TRUE);
    state.m_nID = kLastColour + 1;  // no handler at all
    state.enabled = -1;
    EXPECT_FALSE(state.DoUpdate(&w, TRUE));
    EXPECT_EQ(state.enabled, FALSE) << "a command nobody handles is disabled";

    gSeen.clear();
    const HWND h = w.m_hWnd;
    ASSERT_TRUE(w.DestroyWindow());
    EXPECT_EQ(gSeen, (std::vector<std::string>{"destroy", "post nc destroy"}));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(MessageMap, TheHandleMapIsPerThreadAndTemporaryObjectsGoWhenTheThreadIsIdle) {
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    CWnd* seenThere = &w;
    std::thread([&] { seenThere = CWnd::FromHandlePermanent(w.m_hWnd); }).join();
    EXPECT_EQ(seenThere, nullptr);
    const HWND raw = CreateWindowExW(0, u"Static", u"raw", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
    CWnd* temp = CWnd::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, raw);
    EXPECT_EQ(CWnd::FromHandle(raw), temp) << "one temporary object a handle";
    CWnd::DeleteTempMap();
    EXPECT_TRUE(IsWindow(raw)) << "a temporary object never destroys its window";
    CWnd owner;
    ASSERT_TRUE(owner.SubclassWindow(raw));
    EXPECT_EQ(CWnd::FromHandle(raw), &owner);
    EXPECT_EQ(owner.UnsubclassWindow(), raw);
    EXPECT_TRUE(DestroyWindow(raw));
}

// An edit whose changes its parent hears of as one private message, as the address book's
// dialogs bind theirs.
constexpr UINT kEditChanged = WM_APP + 0x65;
class CReportingEdit : public CEdit {
protected:
    afx_msg void OnChange() {
        if (HWND parent = ::GetParent(m_hWnd)) (void)::SendMessageW(parent, kEditChanged, 0, 0);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReportingEdit, CEdit)
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

// A dialog with a map for some messages and the one-handler override for another.
class CMixedDialog : public CDialog {
public:
    CMixedDialog() = default;
    CReportingEdit m_edit;
    CString m_text;
    int reports = 0, parentChanges = 0, overridden = 0, mapped = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, 100, m_edit);
        DDX_Text(pDX, 100, m_text);
    }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override {
        if (message == WM_APP + 1) {
            ++overridden;
            *result = TRUE;
            return TRUE;
        }
        return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
    afx_msg LRESULT OnReport(WPARAM, LPARAM) {
        ++reports;
        return 0;
    }
    afx_msg void OnParentChange() { ++parentChanges; }
    afx_msg LRESULT OnMapped(WPARAM, LPARAM) {
        ++mapped;
        return 5;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CMixedDialog, CDialog)
ON_MESSAGE(kEditChanged, OnReport)
ON_EN_CHANGE(100, OnParentChange)
ON_MESSAGE(WM_APP + 2, OnMapped)
END_MESSAGE_MAP()

TEST(MessageMap, AReflectedChangeIsTheControlsOwnAndADataExchangeHoldsItBack) {
    uitest::DialogTemplate t(WS_POPUP | WS_CAPTION, 160, 60, u"Mixed");
    t.item(u"Edit", u"", 100, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7, 100, 12);
    t.item(u"Button", u"OK", IDOK, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 7, 30, 50, 14);
    CMixedDialog dialog;
    dialog.m_text = u"start";
    ASSERT_TRUE(dialog.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(t.get())));
    LRESULT mappedAnswer = 0;
    int reportsAfterLoad = -1;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        reportsAfterLoad = dialog.reports;
        ASSERT_TRUE(ui::type(GetDlgItem(d, 100), u"ab"));
        (void)SendMessageW(d, WM_APP + 1, 0, 0);
        mappedAnswer = SendMessageW(d, WM_APP + 2, 0, 0);
        ASSERT_TRUE(dialog.UpdateData(FALSE));  // sets the same text: no change to report
        dialog.m_text = u"other";
        ASSERT_TRUE(dialog.UpdateData(FALSE));  // a change, made by the exchange itself
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(reportsAfterLoad, 0) << "the text set by the opening exchange is not reported";
    EXPECT_EQ(dialog.reports, 2) << "one report a typed character";
    EXPECT_EQ(dialog.parentChanges, 0) << "the parent's own entry never sees a reflected change";
    EXPECT_EQ(dialog.overridden, 1);
    EXPECT_EQ(dialog.mapped, 1);
    EXPECT_EQ(mappedAnswer, 5) << "a mapped handler's answer is the message's result in a dialog too";
    EXPECT_EQ(std::u16string(dialog.m_text.GetString()), u"other");
}

// A notification the control reflects to itself: the parent's entry never sees it.
class CSelfSortingList : public CWnd {
public:
    int clicks = 0;

protected:
    afx_msg void OnColumnClick(NMHDR*, LRESULT* result) {
        ++clicks;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfSortingList, CWnd)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()

class CListParent : public CWnd {
public:
    int parentClicks = 0, otherNotices = 0;

protected:
    afx_msg void OnColumnClick(NMHDR*, LRESULT*) { ++parentClicks; }
    afx_msg void OnItemChanged(NMHDR*, LRESULT*) { ++otherNotices; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListParent, CWnd)
ON_NOTIFY(LVN_COLUMNCLICK, 7, OnColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, 7, OnItemChanged)
END_MESSAGE_MAP()

TEST(MessageMap, AReflectedNotificationIsTheControlsAndOthersReachTheParent) {
    CListParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CSelfSortingList list;
    ASSERT_TRUE(list.CreateEx(0, u"SysListView32", nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 280, 180),
                              &parent, 7));
    EXPECT_EQ(CWnd::FromHandlePermanent(list.m_hWnd), &list) << "subclassed once made";
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<LPWSTR>(u"Name");
    column.cx = 100;
    ASSERT_EQ(list.SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)), 0);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"Head Office");
    ASSERT_EQ(list.SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
    ASSERT_TRUE(ui::clickListViewColumn(list.m_hWnd, 0));
    ASSERT_TRUE(ui::clickListViewItem(list.m_hWnd, 0));
    EXPECT_EQ(list.clicks, 1);
    EXPECT_EQ(parent.parentClicks, 0);
    EXPECT_GT(parent.otherNotices, 0);
    ASSERT_TRUE(parent.DestroyWindow());
    EXPECT_EQ(list.m_hWnd, nullptr) << "the child let go with its parent";
}

}  // namespace

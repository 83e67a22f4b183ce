// The address book program's classes in the test's own process, started as its WinMain starts
// them and worked through the window layer's test API on the manual clock: what a person cannot
// count from outside (the messages waiting in a pane's queue, the drag scroll's beat of the
// platform clock) and the ways a drag ends without a drop.
#include "contactbook_app.h"
#include "contactbook_resource.h"

#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "win/plat.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <winreg.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace ui = plat::ui::testing;

constexpr char16_t kUserKey[] = u"Software\\Corvane\\M714e\\Contact Ledger";
constexpr DWORD kPcFaxEntry = DWORD(ADR_PCFAX_MEMBER) << 16;
constexpr DWORD kPcFaxGroup = DWORD(ADR_PCFAX_GROUP) << 16;

void setValue(const char16_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kUserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    (void)RegCloseKey(key);
}

LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

// The middle of a row's label, in the list's client.
POINT rowPoint(HWND list, int row) {
    RECT r{};
    r.left = LVIR_LABEL;
    (void)SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool dropMarked(HWND list, int row) { return (ui::listViewItemState(list, row) & LVIS_DROPHILITED) != 0; }

int topRow(HWND list) { return int(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); }
int rowsPerPage(HWND list) { return int(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)); }

// The program started on the case's host root with the device taken as read without traffic
// (the profile's debug flag), its clock the manual one.
class ContactbookFrame : public ::testing::Test {
public:
    void SetUp() override {
        plat::setClock(clock);
        const int32_t config[4] = {1, 1, 1, 0};
        setValue(u"Config", REG_BINARY, config, sizeof config);
        const DWORD debug = 1;
        setValue(u"DebugFlag", REG_DWORD, &debug, sizeof debug);
        ASSERT_TRUE(AfxWinInit(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
        {
            plat::ui::ScriptedMessageBoxes retrieved({IDOK});  // "Retrieval Successful"
            ASSERT_TRUE(app.InitInstance());
        }
        frame = CbkFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->m_pList, nullptr);
        Pump();
    }
    void TearDown() override {
        if (app.m_pMainWnd) {
            plat::ui::ScriptedMessageBoxes no({IDNO});
            (void)app.m_pMainWnd->SendMessage(WM_CLOSE);
        }
        Pump();
        (void)app.ExitInstance();
        plat::setClock(nullptr);
    }
    // What is queued, as the program's loop takes it, then its idle work.
    void Pump() {
        for (int round = 0; round < 50; ++round) {
            bool any = false;
            while (PeekMessageW(&app.m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
                if (!app.PumpMessage()) return;
                any = true;
            }
            (void)app.OnIdle(0);
            (void)app.OnIdle(1);
            if (!any) return;
        }
    }
    // The platform clock moves on; the timers that came due run.
    void Advance(uint64_t ms) {
        clock->advance(ms);
        Pump();
    }
    CContactbookDoc* Doc() { return frame->Doc(); }
    // PC-fax entries 1..count and PC-fax group 1 holding entry 1, as one step; the PC-fax node shown.
    void FillPcFaxBook(int count) {
        CAdrHistory& h = Doc()->m_history;
        ASSERT_TRUE(h.BeginEdit());
        for (int id = 1; id <= count; ++id) {
            CAdrMemberPcFax e;
            e.SetId(WORD(id));
            e.m_strName.Format(WTEXT("Entry %03d"), id);
            e.m_strNumber = WTEXT("0301");
            ASSERT_TRUE(h.PutPcFaxMember(&e));
        }
        CAdrGroupPcFax g;
        g.SetId(1);
        g.m_strName = WTEXT("Team");
        g.AddMember(1);
        ASSERT_TRUE(h.PutPcFaxGroup(&g));
        ASSERT_TRUE(h.EndEdit(nullptr));
        frame->m_pTree->SelectKind(ADR_VIEW_PCFAX);
        Pump();
        Doc()->RefreshViews(TRUE);
        Pump();
    }
    // The left button pressed on a row and the mouse moved past the drag distance, the row
    // clicked first so that it is the selection that moves.
    void StartDrag(int row) {
        const HWND list = frame->m_pList->m_hWnd;
        ASSERT_TRUE(ui::clickListViewItem(list, row));
        const POINT from = rowPoint(list, row);
        (void)SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
        (void)SendMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, at(POINT{from.x + GetSystemMetrics(SM_CXDRAG) + 1, from.y}));
        ASSERT_TRUE(frame->m_pList->m_bDragging);
        ASSERT_EQ(GetCapture(), list);
    }
    // The mouse held over a row of the list, the messages going where the capture sends them.
    void HoldOver(int row) {
        const HWND list = frame->m_pList->m_hWnd;
        (void)SendMessageW(GetCapture() ? GetCapture() : list, WM_MOUSEMOVE, MK_LBUTTON, at(rowPoint(list, row)));
    }
    int GroupMembers() {
        const CAdrData* current = Doc()->m_history.GetCurrent();
        const CAdrGroupPcFax* g = current ? current->m_mapPcFaxGroup.Find(1) : nullptr;
        return g ? int(g->GetMemberCount()) : -1;
    }

    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    CContactbookApp app;
    std::u16string line;
    CMainFrame* frame = nullptr;
};

// Twenty resizes before the queue is reached leave one relayout request waiting, with the
// rebuild asked by one of them kept.
TEST_F(ContactbookFrame, TwentyResizesOfTheDetailPaneLeaveOneRelayoutMessage) {
    CCbkDetailView* detail = frame->m_pDetail;
    ASSERT_NE(detail, nullptr);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(detail->SetWindowPos(nullptr, 0, 0, 200 + i, 120 + i, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
        if (i == 7) detail->PostRelayout(TRUE, FALSE);
    }
    std::vector<MSG> waiting;
    MSG m;
    while (PeekMessageW(&m, detail->m_hWnd, WM_CBK_RELAYOUT, WM_CBK_RELAYOUT, PM_REMOVE)) waiting.push_back(m);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].message, 0x4C8u);
    EXPECT_EQ(waiting[0].wParam, WPARAM(1)) << "the rebuild of one request is kept";
    EXPECT_EQ(waiting[0].lParam, LPARAM(0));
    // Taken, it asks for no other.
    (void)DispatchMessageW(&waiting[0]);
    EXPECT_FALSE(PeekMessageW(&m, detail->m_hWnd, WM_CBK_RELAYOUT, WM_CBK_RELAYOUT, PM_NOREMOVE));
}

// Held over the last visible row, the list moves one row at each 50 ms of the platform clock,
// none in between, until the last row shows; over the top row it moves back the same way.
TEST_F(ContactbookFrame, ADragHeldOverTheLastVisibleRowScrollsOneRowEachFiftyMilliseconds) {
    FillPcFaxBook(30);
    const HWND list = frame->m_pList->m_hWnd;
    const int rows = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_EQ(rows, 31);
    const int page = rowsPerPage(list);
    ASSERT_GT(page, 2);
    ASSERT_LT(page, rows - 3) << "the list must need scrolling";
    const int entry = frame->m_pList->FindRowByKey(kPcFaxEntry + 2);
    ASSERT_GE(entry, 0);
    ASSERT_LT(entry, page);
    const int steps = Doc()->m_history.GetCount();
    StartDrag(entry);
    EXPECT_EQ(topRow(list), 0);
    HoldOver(page - 1);
    for (int expected = 1; expected <= rows - page; ++expected) {
        SCOPED_TRACE(expected);
        Advance(49);
        EXPECT_EQ(topRow(list), expected - 1) << "nothing before the 50 ms are up";
        Advance(1);
        EXPECT_EQ(topRow(list), expected);
    }
    // The last row shows: holding on moves nothing.
    Advance(200);
    EXPECT_EQ(topRow(list), rows - page);
    // Over the top visible row the list moves back a row a beat.
    HoldOver(topRow(list));
    Advance(50);
    EXPECT_EQ(topRow(list), rows - page - 1);
    Advance(50);
    EXPECT_EQ(topRow(list), rows - page - 2);
    // Let go over an entry row: nothing takes the drop, and the beat stops with the drag.
    HoldOver(topRow(list) + 1);
    (void)SendMessageW(GetCapture(), WM_LBUTTONUP, 0, at(rowPoint(list, topRow(list) + 1)));
    EXPECT_FALSE(frame->m_pList->m_bDragging);
    const int stopped = topRow(list);
    HoldOver(stopped);
    Advance(200);
    EXPECT_EQ(topRow(list), stopped);
    EXPECT_EQ(Doc()->m_history.GetCount(), steps) << "the drag changed nothing";
}

// Escape pressed while rows are dragged over a group that would take them ends the drag
// through the frame: the capture and the scroll beat go, and the release that follows drops
// nothing. Without a drag the key reaches the list as before.
TEST_F(ContactbookFrame, EscapeThroughTheFrameEndsADragWithoutADrop) {
    FillPcFaxBook(30);
    const HWND list = frame->m_pList->m_hWnd;
    // The group is the list's last row: scrolled into view, an entry above it is dragged.
    const int group = frame->m_pList->FindRowByKey(kPcFaxGroup + 1);
    ASSERT_EQ(group, 30);
    (void)SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(group), FALSE);
    const int top = topRow(list);
    ASSERT_GT(top, 1);
    const int entry = top + 1;
    ASSERT_EQ(GroupMembers(), 1);
    StartDrag(entry);
    HoldOver(group);
    ASSERT_EQ(frame->m_pList->m_dwDropRowKey, kPcFaxGroup + 1) << "the group row takes PC-fax entries";
    EXPECT_TRUE(dropMarked(list, group));
    ASSERT_EQ(GetForegroundWindow(), frame->m_hWnd);
    ASSERT_TRUE(ui::postKey(list, VK_ESCAPE));
    Pump();
    EXPECT_FALSE(frame->m_pList->m_bDragging);
    EXPECT_NE(GetCapture(), list);
    EXPECT_FALSE(dropMarked(list, group)) << "the group row is no longer marked";
    (void)SendMessageW(list, WM_LBUTTONUP, 0, at(rowPoint(list, group)));
    Pump();
    EXPECT_EQ(GroupMembers(), 1) << "nothing was dropped";
    EXPECT_FALSE(Doc()->m_bPcFaxModified);
    // No beat is left running: held over the top row the list stays.
    HoldOver(top);
    Advance(200);
    EXPECT_EQ(topRow(list), top);
}

// The column chooser's drag ends two ways without moving a column, and the dialog stays: by
// Escape, and when another window takes the mouse capture. Let go over the other list, a drag
// moves the column; Escape without a drag closes the chooser as Cancel.
TEST_F(ContactbookFrame, TheColumnChoosersDragEndsByEscapeOrALostCaptureWithoutAMove) {
    const CArray<WORD, WORD>& order = Doc()->m_arColumnOrder;
    const INT_PTR shownAtStart = order.GetSize();
    auto count = [](HWND list) { return int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); };
    auto middle = [](HWND list) {
        RECT r{};
        (void)GetClientRect(list, &r);
        return POINT{r.right / 2, r.bottom / 2};
    };
    // The left button pressed on the first available column and carried past the drag distance.
    auto startDrag = [](HWND dialog, HWND available) {
        ASSERT_TRUE(ui::clickListViewItem(available, 0));
        const POINT from = rowPoint(available, 0);
        (void)SendMessageW(available, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
        (void)SendMessageW(available, WM_MOUSEMOVE, MK_LBUTTON, at(POINT{from.x + GetSystemMetrics(SM_CXDRAG) + 1, from.y}));
        ASSERT_EQ(GetCapture(), dialog) << "the chooser holds the mouse while a column is dragged";
    };
    int available = 0, shown = 0;
    bool reachedEnd = false;
    plat::ui::ScriptedModalSteps steps({
        [&](HWND d) {
            const HWND left = GetDlgItem(d, IDC_COLUMNS_AVAILABLE), right = GetDlgItem(d, IDC_COLUMNS_SHOWN);
            available = count(left);
            shown = count(right);
            ASSERT_GT(available, 0);
            startDrag(d, left);
            const POINT over = middle(right);
            ASSERT_TRUE(ui::moveMouse(right, over.x, over.y));
            ASSERT_TRUE(ui::postKey(left, VK_ESCAPE));  // taken by the dialog's loop
        },
        [&](HWND d) {
            const HWND left = GetDlgItem(d, IDC_COLUMNS_AVAILABLE), right = GetDlgItem(d, IDC_COLUMNS_SHOWN);
            EXPECT_NE(GetCapture(), d) << "Escape ended the drag";
            EXPECT_TRUE(IsWindowVisible(d)) << "and only the drag";
            const POINT over = middle(right);
            (void)SendMessageW(right, WM_LBUTTONUP, 0, at(over));
            EXPECT_EQ(count(left), available);
            EXPECT_EQ(count(right), shown);
            // The capture taken by another window ends the drag where it is.
            startDrag(d, left);
            ASSERT_TRUE(ui::moveMouse(right, over.x, over.y));
            (void)SetCapture(left);
            EXPECT_EQ(GetCapture(), left);
            (void)SendMessageW(left, WM_LBUTTONUP, 0, at(rowPoint(left, 0)));
            (void)ReleaseCapture();
            EXPECT_EQ(count(left), available);
            EXPECT_EQ(count(right), shown);
            EXPECT_TRUE(IsWindowVisible(d));
            // Carried to the other list and let go there, the column moves.
            startDrag(d, left);
            ASSERT_TRUE(ui::moveMouse(right, over.x, over.y));
            (void)SendMessageW(GetCapture(), WM_LBUTTONUP, 0, at(over));
            EXPECT_NE(GetCapture(), d);
            EXPECT_EQ(count(left), available - 1);
            EXPECT_EQ(count(right), shown + 1);
            // Without a drag, Escape is the dialog's Cancel.
            (void)SetFocus(right);
            ASSERT_TRUE(ui::postKey(right, VK_ESCAPE));
        },
        [&](HWND d) {
            reachedEnd = true;
            (void)EndDialog(d, IDCANCEL);
        },
    });
    ASSERT_EQ(ui::chooseMenuItem(frame->m_hWnd, ID_CBK_CUSTOMIZE_VIEW), ui::MenuResult::chosen);
    Pump();
    EXPECT_FALSE(reachedEnd) << "Escape without a drag closed the chooser";
    EXPECT_EQ(plat::ui::pendingModalSteps(), reachedEnd ? 0u : 1u);
    EXPECT_EQ(order.GetSize(), shownAtStart) << "cancelled: the list keeps its columns";
}

}  // namespace

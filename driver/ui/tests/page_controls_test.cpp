// The single controls of the paper, colour, layout, finishing and edge pages over a sheet of the
// M714e with a job type list: the controls a setting shows, the choices a setting or the
// description's capability picks, the size text, the papers the description's list keeps, the
// paper direction note by paper, orientation and edges, the edge icons and the job type buttons
// that ask before they switch.
#include "devopts_fixture.h"

#include <commctrl.h>
#include <commdlg.h>
#include <comdlg_ids.h>
#include <prsht.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ctl_walk.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "drvmem.h"
#include "file_choices.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "option_cache.h"
#include "page_controls.h"
#include "page_items.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sheet_messages.h"
#include "sheet_state.h"
#include "summary_texts.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr WORD kFidJobType = 265;

class PageControls : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_PAGE_CONTROLS_MODEL, model_fixture::hostDriverDir() / "M714ECTLS.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714ECTLS.DDD")).c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        state.permission = 1;
    }
    void TearDown() override {
        detach();
        SheetOverPrinter::TearDown();
        if (model) (void)Ddd_Close(model);
    }
    // The page's items, controls and table gone again.
    void detach() {
        if (attached) { EXPECT_EQ(PageItems_Release(&event, attached->items, attached->count), 1); }
        attached = nullptr;
        for (HWND c : children) DestroyWindow(c);
        children.clear();
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        state.pageTable = nullptr;
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
    }
    // The page's table in the sheet and its items' states attached; the event of the page.
    void attach(INT32 page, INT32 dialogId = -1) {
        const PageItemInfo* info = PageItems_Find(page, dialogId);
        ASSERT_NE(info, nullptr);
        const PageDesc pages[] = {{0, nullptr, page, *info}};
        state.pageTable = PageTable_Create(pages, 1);
        ASSERT_NE(state.pageTable, nullptr);
        ASSERT_EQ(CtlEvent_Init(&event, dialog, nullptr, page, WM_NOTIFY, kHostChild), 1);
        ASSERT_EQ(PageItems_Attach(dialog, &event, session, info->items, info->count), 1);
        attached = info;
    }
    HWND child(INT32 id, const WCHAR* windowClass = WTEXT("Static")) {
        HWND made = CreateWindowExW(0, windowClass, WTEXT(""), WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 40, 40,
                                    dialog, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
        EXPECT_NE(made, nullptr) << id;
        children.push_back(made);
        return made;
    }
    const CtlItem* item(INT32 control) {
        for (WORD i = 0; attached && i < attached->count; ++i)
            if (attached->items[i].controlId == control) return &attached->items[i];
        ADD_FAILURE() << control;
        return nullptr;
    }
    void set(WORD id, UINT64 value) { setWorking(id, value); }
    UINT64 get(WORD id) {
        UINT64 value = 0;
        EXPECT_TRUE(PageSetting_Read(&event, id, &value)) << id;
        return value;
    }
    // The handler's answer to activation, or to a refresh after a change of the IDs.
    int activate(ItemKindHandler handler, const CtlItem* it) {
        NMHDR header{};
        header.hwndFrom = dialog;
        header.code = UINT(PSN_SETACTIVE);
        event.kindHandler = it ? ItemKind_GetHandler(it->kind) : nullptr;
        return handler(&event, WM_NOTIFY, 0, LPARAM(&header), const_cast<CtlItem*>(it), it ? it->extra : nullptr);
    }
    int refresh(ItemKindHandler handler, const CtlItem* it, std::vector<WORD> ids) {
        ids.push_back(0);
        auto* list = static_cast<WORD*>(Mem_Alloc(ids.size() * sizeof(WORD)));
        std::copy(ids.begin(), ids.end(), list);
        (void)CtlEvent_SetChange(&event, 1, list, nullptr);
        event.kindHandler = it ? ItemKind_GetHandler(it->kind) : nullptr;
        const int r = handler(&event, kMsgRefresh, 0, 0, const_cast<CtlItem*>(it), it ? it->extra : nullptr);
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
        return r;
    }
    bool shown(INT32 id) {
        HWND c = GetDlgItem(dialog, id);
        return c && (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(c);
    }
    bool hidden(INT32 id) {
        HWND c = GetDlgItem(dialog, id);
        return c && !(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) && !IsWindowEnabled(c);
    }
    WString text(INT32 id) {
        WCHAR t[256] = {};
        const int n = GetDlgItemTextW(dialog, id, t, 256);
        return WString(t, size_t(n > 0 ? n : 0));
    }
    static WString loaded(int id) {
        WCHAR t[256] = {};
        const int n = LoadStringW(ResModule_Get(), UINT(id), t, 256);
        return WString(t, size_t(n > 0 ? n : 0));
    }

    DddHandle* model = nullptr;
    CtlEvent event{};
    const PageItemInfo* attached = nullptr;
    std::vector<HWND> children;
};

TEST_F(PageControls, ControlsFollowTheSettingThatShowsThem) {
    struct Case {
        INT32 page;
        ItemKindHandler handler;
        WORD id;
        std::vector<INT32> controls;
        UINT64 showing, other;
    };
    const Case cases[] = {
        {16, ShowBy321_Handler, 321, {std::begin(kShownBy321), std::end(kShownBy321)}, 2, 1},
        {29, ShowBy459_Handler, 459, {std::begin(kShownBy459), std::end(kShownBy459)}, 1, 0},
        {14, ShowBy267_Handler, 267, {1205}, 1, 0},
    };
    for (const Case& c : cases) {
        attach(c.page);
        for (INT32 id : c.controls) child(id);
        const CtlItem* it = c.page == 14 ? item(1205) : item(kNoControl);
        set(c.id, c.other);
        EXPECT_EQ(activate(c.handler, it), 0);
        for (INT32 id : c.controls) EXPECT_TRUE(hidden(id)) << c.page << " " << id;
        set(c.id, c.showing);
        EXPECT_EQ(activate(c.handler, it), 0);
        for (INT32 id : c.controls) EXPECT_TRUE(shown(id)) << c.page << " " << id;
        set(c.id, c.other);
        if (c.page != 14) {
            // A refresh that changed another setting leaves them; one that changed this one hides them.
            (void)refresh(c.handler, it, {8});
            for (INT32 id : c.controls) EXPECT_TRUE(shown(id)) << c.page << " " << id;
        }
        (void)refresh(c.handler, it, {c.id});
        for (INT32 id : c.controls) EXPECT_TRUE(hidden(id)) << c.page << " " << id;
        detach();
    }
}

TEST_F(PageControls, TheCapabilityPicksTheChoiceAndTheSizeTextShowsItsBaseAndFourTimesIt) {
    attach(16);
    child(1765);
    child(1777);
    set(5158, 25);
    struct Case {
        bool capability;
        WORD choice;
    };
    for (const Case& c : {Case{false, 1328}, Case{true, 465}}) {
        state.capabilities[1] = c.capability ? state.capabilities[1] | (1u << (45 - 32))
                                             : state.capabilities[1] & ~(1u << (45 - 32));
        ASSERT_EQ(CapBits_Test(state.capabilities, CapBit(45)) != 0, c.capability);
        for (auto [control, handler] : {std::pair{1765, &ChoiceByCapability_Handler}, std::pair{1777, &SizeText_Handler}}) {
            (void)activate(handler, item(control));
            EXPECT_EQ(CtlItem_GetSelectedValue(dialog, item(control)), c.choice) << control;
        }
    }
    WCHAR expected[256] = {};
    (void)wsprintfW(expected, loaded(1814).c_str(), 25, 100);
    EXPECT_TRUE(text(1777) == expected);
    EXPECT_NE(text(1777).find(WTEXT("100")), WString::npos);
}

TEST_F(PageControls, TheColourLevelsTakeTheLevelListsChoiceWhileAdjustmentIsOn) {
    attach(11);
    struct Case {
        UINT64 on, level;
        INT32 selected;
    };
    const Case cases[] = {{1, 0, 0}, {1, 2, 2}, {0, 1, 3}, {1, 3, 3}};
    for (INT32 control : {1094, 1099, 1103, 3531, 1097, 1104}) {
        const CtlItem* it = item(control);
        for (const Case& c : cases) {
            set(1314, c.on);
            set(272, c.level);
            (void)activate(ColourAdjust_Handler, it);
            EXPECT_EQ(CtlItem_GetSelection(dialog, it), c.selected) << control << " " << c.on << " " << c.level;
        }
        // A level past the choices leaves the selection.
        set(1314, 1);
        set(272, 4);
        (void)activate(ColourAdjust_Handler, it);
        EXPECT_EQ(CtlItem_GetSelection(dialog, it), 3) << control;
    }
}

TEST_F(PageControls, OnlyThePapersOfTheDescriptionsListStaySelectable) {
    attach(20);
    HWND combo = child(1529, WTEXT("ComboBox"));
    set(8, 1);
    (void)activate(PaperFilterCombo_Handler, item(1529));
    OptionItemList* list = OptionListCache_Find(&event, 8);
    ASSERT_GT(ItemList_GetCount(list), 2);
    for (INT32 k = 0; k < ItemList_GetCount(list); ++k) {
        WORD entryState = 0, word = 0;
        ASSERT_EQ(OptionSlot_GetItemValue(dialog, 8, k, &entryState, &word), 1);
        // Entry 34 lists 1, 2, 4 and 8: of the M714e's papers only Letter (1).
        EXPECT_EQ(entryState == 1, ItemList_GetItemValue(list, k) != 1) << k;
    }
    // Dropping the list down refills nothing.
    EXPECT_EQ(PaperFilterCombo_Handler(&event, WM_COMMAND, MAKEWPARAM(1529, CBN_DROPDOWN), LPARAM(combo),
                                       const_cast<CtlItem*>(item(1529)), nullptr),
              0);
}

TEST_F(PageControls, ThePaperDirectionNoteFollowsPaperOrientationSideAndEdge) {
    attach(20);
    child(1524);
    struct Case {
        UINT64 paper, orientation, side, edge;
        int note;  // 0 none, 1 the short-edge note, 2 the long-edge note
    };
    const Case cases[] = {
        {1, 1, 1, 0, 1},  {1, 1, 2, 0, 2},  {1, 2, 1, 3, 1},  {1, 1, 2, 1, 1},  {1, 1, 1, 2, 2},
        {9, 2, 2, 0, 1},  {258, 1, 2, 4, 1}, {3, 2, 1, 0, 2}, {3, 1, 2, 0, 1},  {8, 2, 1, 1, 1},
        {282, 2, 2, 2, 2}, {5, 1, 1, 0, 0}, {1, 3, 1, 0, 0},
    };
    for (bool alternative : {false, true}) {
        state.capabilities[0] = alternative ? state.capabilities[0] | 0x20 : state.capabilities[0] & ~0x20u;
        for (const Case& c : cases) {
            set(8, c.paper);
            set(7, c.orientation);
            set(328, c.side);
            set(437, c.edge);
            (void)activate(PaperDirectionText_Handler, item(1524));
            const int id = c.note == 0 ? 0 : (alternative ? 747 : 440) + c.note;
            EXPECT_TRUE(text(1524) == (id ? loaded(id) : WString())) << c.paper << " " << c.orientation << " "
                                                                    << c.side << " " << c.edge << " " << alternative;
        }
    }
}

TEST_F(PageControls, TheZoomSwitchTurnedOnSetsTheZoomToAWholePage) {
    attach(2, 566);
    child(1010, WTEXT("Edit"));
    struct Case {
        UINT64 on;
        WORD changedId;
        UINT64 zoom;
    };
    const Case cases[] = {{1, 1281, 100}, {1, 8, 50}, {0, 1281, 50}};
    for (const Case& c : cases) {
        set(1281, c.on);
        set(263, 50);
        (void)refresh(ZoomEdit_Handler, item(1010), {c.changedId});
        EXPECT_EQ(get(263), c.zoom) << c.on << " " << c.changedId;
    }
}

// Page 2 in a sheet with its OK button, the zoom edit holding the focus as the page is left: a
// zoom the one-page layout cannot hold is refused when its warning never reached the user, and
// then the page stays with the sheet's OK button focused; a zoom that fits, or a warning the user
// saw, lets the page go.
TEST_F(PageControls, AZoomLeftInConflictKeepsThePageWhenTheChangeIsRefused) {
    attach(2, 566);
    HWND sheet = CreateWindowExW(0, WC_DIALOG, WTEXT(""), WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sheet, nullptr);
    HWND ok = CreateWindowExW(0, WTEXT("Button"), WTEXT("OK"), WS_CHILD | WS_VISIBLE, 10, 170, 50, 20, sheet,
                              reinterpret_cast<HMENU>(INT_PTR(IDOK)), nullptr, nullptr);
    HWND page = CreateWindowExW(0, WC_DIALOG, WTEXT(""), WS_CHILD | WS_VISIBLE, 0, 0, 300, 160, sheet, nullptr, nullptr,
                                nullptr);
    HWND edit = CreateWindowExW(0, WTEXT("Edit"), WTEXT(""), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 60, 20, page,
                                reinterpret_cast<HMENU>(INT_PTR(1010)), nullptr, nullptr);
    ASSERT_TRUE(ok && page && edit);
    (void)SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    const HWND own = event.dialog;
    event.dialog = page;
    event.kindHandler = [](CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*) { return 0; };
    struct Case {
        UINT64 zoom;
        bool shown;  // the warning reaches the user
        int result;
        bool boxed;
    };
    // The layout of one whole page (321 = 1, 1 x 1): more than 100 per cent does not fit.
    const Case cases[] = {{150, false, 1, true}, {150, true, 0, true}, {50, false, 0, false}};
    for (const Case& c : cases) {
        set(321, 1);
        set(1281, 1);
        set(296, 257);
        set(263, c.zoom);
        SheetMessagesInPlace messages;
        plat::ui::ScriptedMessageBoxes boxes(c.shown ? std::vector<int>{IDOK} : std::vector<int>{}, 0);
        (void)SetFocus(edit);
        NMHDR header{};
        header.hwndFrom = sheet;
        header.code = UINT(PSN_KILLACTIVE);
        EXPECT_EQ(ZoomEdit_Handler(&event, WM_NOTIFY, 0, LPARAM(&header), const_cast<CtlItem*>(item(1010)), nullptr),
                  c.result)
            << c.zoom << " " << c.shown;
        EXPECT_EQ(GetFocus() == ok, c.result == 1) << c.zoom << " " << c.shown;
        EXPECT_EQ(plat::ui::messageBoxCalls().size(), c.boxed ? 1u : 0u) << c.zoom << " " << c.shown;
        EXPECT_EQ(Dlg_GetSheetState(page)->busy, 0) << c.zoom;
    }
    event.dialog = own;
    EXPECT_TRUE(DestroyWindow(sheet));
}

// The edge icons by the edge value: 1645 at edges 2 or 3 / otherwise; 1646 at edges 1 or 3 / otherwise.
struct EdgeIcons {
    UINT64 value;
    INT32 left[2], right[2];
};
constexpr EdgeIcons kEdgeIcons[] = {{0, {1003, 893}, {892, 891}}, {1, {1001, 875}, {898, 897}},
                                    {2, {1004, 896}, {895, 894}}, {3, {1002, 890}, {889, 888}},
                                    {4, {1005, 887}, {886, 885}}};

TEST_F(PageControls, TheEdgeIconsComeByTheirValueAndTheEdgeSetting) {
    for (const EdgeIcons& c : kEdgeIcons)
        for (UINT64 edge : {0, 1, 2, 3}) {
            EXPECT_EQ(EdgeText_PickId(1645, edge, c.value), c.left[edge == 2 || edge == 3 ? 0 : 1]) << c.value;
            EXPECT_EQ(EdgeText_PickId(1646, edge, c.value), c.right[edge == 1 || edge == 3 ? 0 : 1]) << c.value;
        }
    EXPECT_EQ(EdgeText_PickId(1645, 0, 5), 0);
    EXPECT_EQ(EdgeText_PickId(1648, 0, 0), 0);
}

// The icon controls of the edge page show the resource module's icon of that id once the page
// is activated.
TEST_F(PageControls, TheEdgeIconControlsShowTheModulesIcon) {
    attach(29);
    HWND left = child(1645), right = child(1646);
    (void)SetWindowLongW(left, GWL_STYLE, GetWindowLongW(left, GWL_STYLE) | SS_ICON);
    (void)SetWindowLongW(right, GWL_STYLE, GetWindowLongW(right, GWL_STYLE) | SS_ICON);
    for (const EdgeIcons& c : kEdgeIcons)
        for (UINT64 edge : {0, 1, 2, 3}) {
            set(382, c.value);
            set(437, edge);
            for (HWND control : {left, right}) (void)SendMessageW(control, STM_SETICON, 0, 0);
            (void)activate(EdgeText_Handler, item(1645));
            (void)activate(EdgeText_Handler, item(1646));
            const INT32 ids[2] = {c.left[edge == 2 || edge == 3 ? 0 : 1], c.right[edge == 1 || edge == 3 ? 0 : 1]};
            const HWND controls[2] = {left, right};
            for (int k = 0; k < 2; ++k) {
                HICON module = LoadIconW(ResModule_Get(), MAKEINTRESOURCEW(ids[k]));
                ASSERT_NE(module, nullptr) << ids[k];
                EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(controls[k], STM_GETICON, 0, 0)), module)
                    << ids[k] << " " << c.value << " " << edge;
            }
        }
}

TEST_F(PageControls, TheJobTypeButtonsAskBeforeTheySwitch) {
    attach(53);
    HWND list = child(1016, WTEXT("ComboBox"));
    for (const WCHAR* entry : {WTEXT("Normal"), WTEXT("Hold"), WTEXT("Store")})
        (void)SendMessageW(list, CB_ADDSTRING, 0, LPARAM(entry));
    struct Case {
        INT32 button;
        ItemKindHandler handler;
        int answer;
        UINT64 expected;
        LRESULT selected;
        int stringId;
    };
    const Case cases[] = {{2832, JobTypeButton4_Handler, IDNO, 0, -1, 5189},
                          {2832, JobTypeButton4_Handler, IDYES, 4, 1, 5189},
                          {1008, JobTypeButton7_Handler, IDYES, 7, 2, 5190}};
    for (const Case& c : cases) {
        set(kFidJobType, 0);
        (void)SendMessageW(list, CB_SETCURSEL, WPARAM(-1), 0);
        plat::ui::ScriptedMessageBoxes boxes({c.answer});
        WCHAR* from = CtlEvent_GetListName(&event, kFidJobType);  // the entry the job type has
        ASSERT_NE(from, nullptr);
        const WString current(from);
        Mem_Free(from);
        (void)c.handler(&event, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0, const_cast<CtlItem*>(item(c.button)),
                        nullptr);
        EXPECT_EQ(get(kFidJobType), c.expected) << c.button;
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), c.selected) << c.button;
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].type, UINT(MB_YESNO | MB_ICONINFORMATION));
        // The button's own question, from the entry the job type had to the one it switches to.
        WString asked = loaded(c.stringId);
        for (const WString& filled : {current, WString(c.stringId == 5189 ? WTEXT("Hold") : WTEXT("Store"))})
            asked.replace(asked.find(WTEXT("%s")), 2, filled);
        EXPECT_EQ(calls[0].text, asked) << c.button;
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
    }
    // The list holds only the entries not hidden: with the first hidden, Store is its second.
    ASSERT_EQ(OptionSlot_SetItemValue(dialog, kFidJobType, 0, 6), 1);
    {
        set(kFidJobType, 0);
        plat::ui::ScriptedMessageBoxes boxes({IDYES});
        (void)JobTypeButton7_Handler(&event, WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0, const_cast<CtlItem*>(item(1008)),
                                     nullptr);
        EXPECT_EQ(get(kFidJobType), 7u);
        EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 1);
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
    }
    // The job type it already has: nothing asked.
    set(kFidJobType, 4);
    plat::ui::ScriptedMessageBoxes boxes({IDNO});
    EXPECT_EQ(JobTypeSwitch_Confirm(&event, const_cast<CtlItem*>(item(2832)), 4, 5189), 1);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_EQ(JobTypeSwitch_Confirm(&event, const_cast<CtlItem*>(item(2832)), 9, 5189), 0);  // no entry of 9
}

#if defined(M714E_PNG_CHECK) && defined(M714E_FONT_DIR)
// The templates as the resource module gives them, drawn without the driver's procedures.
INT_PTR CALLBACK templateOnly(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(PageControls, ThePagesTemplatesPassThePictureCheck) {
    (void)installScreenFont();
    (void)SetWindowPos(dialog, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOMOVE);
    showPainted(dialog);
    for (INT32 id : {566, 506, 2590, 529, 532, 507, 2770}) {
        // A sheet's page: a child of the window that holds it.
        HWND page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(id), dialog, templateOnly, 0);
        ASSERT_NE(page, nullptr) << id;
        showPainted(page);
        EXPECT_EQ(pictureVerdict(page, "page_" + std::to_string(id)), "ok\n") << id;
        EXPECT_TRUE(DestroyWindow(page));
    }
}
#endif

// A file of the machine with a few bytes, or none.
void makeFile(const WCHAR* path) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    EXPECT_TRUE(WriteFile(file, "form", 4, &wrote, nullptr));
    CloseHandle(file);
}

constexpr const WCHAR* kForm = WTEXT("C:\\form one.ovl");

class OverlayFiles : public PageControls {
protected:
    void SetUp() override {
        PageControls::SetUp();
        if (HasFatalFailure()) return;
        attach(27);
        first = child(kFileChoiceFirst, WTEXT("ComboBox"));
        second = child(kFileChoiceSecond, WTEXT("ComboBox"));
    }
    void TearDown() override {
        (void)DeleteFileW(kForm);
        PageControls::TearDown();
    }
    void setText(WORD id, const WCHAR* text) {
        const INT32 bytes = INT32((std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR));
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, 6, bytes, &text), 0);
    }
    WString getText(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0);
        return WString(reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value)));
    }
    void init(ItemKindHandler handler, INT32 control) {
        (void)handler(&event, WM_INITDIALOG, 0, 0, const_cast<CtlItem*>(item(control)), nullptr);
    }
    WString entry(HWND list, int k) {
        WCHAR t[256] = {};
        const LRESULT n = SendMessageW(list, CB_GETLBTEXT, WPARAM(k), LPARAM(t));
        return WString(t, size_t(n > 0 ? n : 0));
    }
    HWND first = nullptr, second = nullptr;
};

TEST_F(OverlayFiles, AChosenFileThatWentMissingIsDroppedAtTheNextStartWithItsName) {
    struct Case {
        bool present;
        LRESULT entries, selected;
        UINT64 on;
    };
    for (const Case& c : {Case{true, 2, 1, 1}, Case{false, 1, 0, 0}}) {
        if (c.present) makeFile(kForm);
        else (void)DeleteFileW(kForm);
        set(1303, 1);
        setText(1832, kForm);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        init(FileChoiceCombo1_Handler, kFileChoiceFirst);
        EXPECT_EQ(SendMessageW(first, CB_GETCOUNT, 0, 0), c.entries) << c.present;
        EXPECT_EQ(SendMessageW(first, CB_GETCURSEL, 0, 0), c.selected) << c.present;
        EXPECT_TRUE(entry(first, 0) == loaded(79));
        EXPECT_EQ(get(1303), c.on) << c.present;
        EXPECT_TRUE(getText(1832) == (c.present ? WString(kForm) : WString())) << c.present;
        const auto calls = plat::ui::messageBoxCalls();
        if (c.present) {
            EXPECT_TRUE(entry(first, 1) == WTEXT("form one.ovl"));
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_TRUE(calls[0].text == loaded(381) + WTEXT("\nform one.ovl"));
            EXPECT_TRUE(calls[0].caption == loaded(265));
            EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONWARNING));
        }
    }
}

TEST_F(OverlayFiles, TheSecondListsEntriesStandForItsTwoFlags) {
    makeFile(kForm);
    set(1304, 0);
    set(1305, 0);
    setText(1833, kForm);
    init(FileChoiceCombo2_Handler, kFileChoiceSecond);
    ASSERT_EQ(SendMessageW(second, CB_GETCOUNT, 0, 0), 3);
    EXPECT_TRUE(entry(second, 0) == loaded(80));
    EXPECT_TRUE(entry(second, 1) == loaded(79));
    EXPECT_EQ(SendMessageW(second, CB_GETCURSEL, 0, 0), 1);  // neither flag: no file
    struct Case {
        int chosen;
        UINT64 on, any;
    };
    for (const Case& c : {Case{0, 1, 1}, Case{2, 1, 0}, Case{1, 0, 0}}) {
        (void)SendMessageW(second, CB_SETCURSEL, WPARAM(c.chosen), 0);
        (void)FileChoiceCombo2_Handler(&event, WM_COMMAND, MAKEWPARAM(kFileChoiceSecond, CBN_SELCHANGE), LPARAM(second),
                                       const_cast<CtlItem*>(item(kFileChoiceSecond)), nullptr);
        EXPECT_EQ(get(1304), c.on) << c.chosen;
        EXPECT_EQ(get(1305), c.any) << c.chosen;
    }
}

// The file buttons beside the lists open the open dialog, and what the user picks there goes to
// their list's settings through its check: a file not there is told and the dialog opens again.
TEST_F(OverlayFiles, TheFileButtonsPickTheirListsFile) {
    struct Case {
        INT32 button;
        std::vector<const WCHAR*> picked;  // one name per time the dialog opens; empty: cancelled
        bool missingFirst;
        WORD pathId;
        UINT64 on, any;  // 1303, or 1304 and 1305, afterwards
    };
    constexpr const WCHAR* kGone = WTEXT("C:\\gone.ovl");
    const Case cases[] = {
        {1000, {kForm}, false, 1832, 1, 0},
        {1001, {kForm}, false, 1833, 1, 0},
        {1000, {kGone, kForm}, true, 1832, 1, 0},
        {1001, {}, false, 1833, 0, 1},
    };
    makeFile(kForm);
    const ItemKindHandler button = ItemKind_GetHandler(6);
    ASSERT_NE(button, nullptr);
    for (const Case& c : cases) {
        set(1303, 0);
        set(1304, 0);
        set(1305, 1);
        setText(1832, WTEXT(""));
        setText(1833, WTEXT(""));
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        int opened = 0;
        std::vector<plat::ui::ModalStep> steps;
        for (const WCHAR* name : c.picked)
            steps.push_back([&opened, name](HWND file) {
                ++opened;
                (void)SetDlgItemTextW(file, IDC_FILE_NAME, name);
                EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(file, IDOK)));
            });
        if (c.picked.empty())
            steps.push_back([&opened](HWND file) {
                ++opened;
                EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(file, IDCANCEL)));
            });
        {
            plat::ui::ScriptedModalSteps scripted(steps);
            const CtlItem* it = item(c.button);
            ASSERT_NE(it, nullptr);
            event.kindHandler = button;
            (void)button(&event, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0, const_cast<CtlItem*>(it), it->extra);
        }
        EXPECT_EQ(opened, int(c.picked.empty() ? 1 : c.picked.size())) << c.button;
        const bool taken = !c.picked.empty();
        EXPECT_TRUE(getText(c.pathId) == (taken ? WString(kForm) : WString())) << c.button;
        EXPECT_EQ(get(c.button == 1000 ? 1303 : 1304), c.on) << c.button;
        if (c.button == 1001) { EXPECT_EQ(get(1305), c.any); }
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), c.missingFirst ? 1u : 0u) << c.button;
        if (c.missingFirst) { EXPECT_TRUE(calls[0].text == loaded(381) + WTEXT("\ngone.ovl")); }
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
    }
}

TEST_F(OverlayFiles, APickedFileIsTakenOnlyWhenItCanBeReadWhole) {
    struct Case {
        const WCHAR* path;
        bool made;
        int result, textId;
    };
    const Case cases[] = {{kForm, true, 1, 0}, {kForm, false, 0, 381}, {WTEXT("\\\\.\\pipe\\form"), false, 0, 388}};
    for (const Case& c : cases) {
        if (c.made) makeFile(c.path);
        else (void)DeleteFileW(kForm);
        set(1304, 0);
        set(1305, 1);
        setText(1833, WTEXT(""));
        event.changeCode = 0;
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(FileChoiceCombo2_Set(&event, c.path), c.result);
        EXPECT_EQ(event.changeCode, DWORD(c.result));
        EXPECT_EQ(get(1304), c.result ? 1u : 0u);
        EXPECT_EQ(get(1305), c.result ? 0u : 1u);
        EXPECT_TRUE(getText(1833) == (c.result ? WString(c.path) : WString()));
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), c.textId ? 1u : 0u);
        if (c.textId) { EXPECT_EQ(calls[0].text.rfind(loaded(c.textId), 0), 0u) << c.textId; }
    }
}

}  // namespace

// The list-box and combo-box kinds on the test page: the entries a setting's states leave, the
// current value selected in sorted and unsorted combo boxes, keys and double clicks, on/off
// settings toggled with their marks, a refused change put back, the two-column form, the
// drop-down's entries, a long entry drawn whole, and the page of every kind in every state
// through the picture check.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <wingdi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ctl_edit.h"
#include "ctl_list.h"
#include "ctl_radio.h"
#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvmem.h"
#include "drvservices.h"
#include "feature_defaults.h"
#include "kinds_page.h"
#include "module_paths.h"
#include "option_cache.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "prsht.h"
#include "test_python.h"

using namespace constraint_fixture;
using namespace kinds_page;
namespace ui = plat::ui::testing;
namespace fs = std::filesystem;

namespace {

constexpr INT32 kOwnerList = 1108, kSortedCombo = 1109, kTwoColumns = 1110;
constexpr WORD kIdPaper = 8, kIdSource = 13, kIdZoom = 1281, kIdCover = 1804;
constexpr WORD kBoth = kCheckOnActivate | kCheckOnApply;

const CtlChoice kPaper[] = {{kIdPaper, kBoth}};
const CtlChoice kSource[] = {{kIdSource, kBoth}};
const CtlChoice kSwitches[] = {{kIdZoom, kBoth}, {kIdCover, kBoth}};
const CtlChoice kLabelled[] = {{kIdOrientation, kBoth}, {kIdZoom, kBoth}};

std::u16string loaded(UINT id) {
    WCHAR text[256] = {};
    return LoadStringW(ResModule_Get(), id, text, 256) > 0 ? std::u16string(text) : std::u16string();
}

class ListKind : public KindsPage {
protected:
    void openList(INT32 id, WORD kind, const CtlChoice* choices, INT32 count, const ListDescriptor& descriptor) {
        list = descriptor;
        item = CtlItem{id, count, choices, kind, nullptr, &list, kNoControl, 0, nullptr};
        ASSERT_NO_FATAL_FAILURE(open(&item, 1));
    }
    int combo() const { return item.kind == kKindCombo ? 1 : 0; }
    std::vector<std::u16string> entries() {
        std::vector<std::u16string> out;
        const UINT count = combo() ? CB_GETCOUNT : LB_GETCOUNT, text = combo() ? CB_GETLBTEXT : LB_GETTEXT;
        const UINT length = combo() ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
        const LRESULT n = SendMessageW(control(item.controlId), count, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            std::u16string s(size_t(SendMessageW(control(item.controlId), length, WPARAM(i), 0)), u'\0');
            (void)SendMessageW(control(item.controlId), text, WPARAM(i), LPARAM(s.data()));
            out.push_back(s);
        }
        return out;
    }
    int selected() { return ui::selectionOf(control(item.controlId)); }
    LRESULT key(WORD vk) {
        const LRESULT caret = SendMessageW(control(item.controlId), LB_GETCURSEL, 0, 0);
        return SendMessageW(dialog, WM_VKEYTOITEM, MAKEWPARAM(vk, WORD(caret)), LPARAM(control(item.controlId)));
    }
    int refill() { return CtlList_Refill(&event, &item, &list, combo(), 1, 1); }
    ListDescriptor list{};
    CtlItem item{};
};

TEST_F(ListKind, EveryOptionUnavailableLeavesNoEntryOrTheNoticeOfNone) {
    ASSERT_NO_FATAL_FAILURE(openList(kSourceList, kKindList, kSource, 1, ListDescriptor{.mode = kListModeValues}));
    ASSERT_EQ(entries().size(), 4u) << "tray 3 is not installed";
    OptionItemList* sources = CtlItem_GetSelectedList(dialog, &item);
    ASSERT_NE(sources, nullptr);
    for (INT32 k = 0; k < ItemList_GetCount(sources); ++k)
        ASSERT_EQ(OptionSlot_SetItemValue(dialog, kIdSource, k, kUiStateDisabled), 1);
    EXPECT_EQ(refill(), 1);
    EXPECT_TRUE(entries().empty());

    ASSERT_NO_FATAL_FAILURE(close());
    ASSERT_NO_FATAL_FAILURE(openList(kTwoColumns, kKindList, kLabelled, 2,
                                     ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText | kListValueText, .tabStop = 60}));
    ASSERT_EQ(entries().size(), 2u);
    for (WORD id : {kIdOrientation, kIdZoom}) ASSERT_EQ(OptionSlot_SetSelection(dialog, id, kUiStateDisabled), 1);
    EXPECT_EQ(refill(), 1);
    EXPECT_EQ(entries(), (std::vector<std::u16string>{loaded(391)}));
}

TEST_F(ListKind, TheCurrentValueIsSelectedByTextWhenSortedAndByPlaceOtherwise) {
    set(kCidPublicPaper, 1);  // Letter
    for (INT32 id : {kPaperCombo, kSortedCombo}) {
        SCOPED_TRACE(id);
        ASSERT_NO_FATAL_FAILURE(openList(id, kKindCombo, kPaper, 1, ListDescriptor{.mode = kListModeValues}));
        const std::vector<std::u16string> shown = entries();
        ASSERT_GE(selected(), 0);
        EXPECT_EQ(shown[size_t(selected())], u"Letter");
        EXPECT_EQ(selected(), id == kSortedCombo ? 8 : 1) << "the sorted list's place is not the option's";
        // The drop-down shows seven entries at least where the common controls let it be told.
        if (Env_GetCachedFlag()) {
            EXPECT_EQ(SendMessageW(control(id), CB_GETMINVISIBLE, 0, 0), 7);
        }
        ASSERT_NO_FATAL_FAILURE(close());
    }
}

TEST_F(ListKind, KeysMoveWithinTheListOnly) {
    set(kIdSource, 4);  // the multipurpose tray, the last entry
    ASSERT_NO_FATAL_FAILURE(openList(kSourceList, kKindList, kSource, 1, ListDescriptor{.mode = kListModeValues}));
    ASSERT_EQ(selected(), 3);
    EXPECT_EQ(key(VK_DOWN), -2);
    EXPECT_EQ(working(kIdSource), 4) << "nothing below the last entry";
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(key(VK_HOME), -2);
    EXPECT_EQ(working(kIdSource), 7) << "automatically select, the first";
    EXPECT_EQ(key(VK_END), -2);
    EXPECT_EQ(working(kIdSource), 4);
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(key(VK_RETURN), -1) << "keys outside space to down are the list's own";
    EXPECT_EQ(CtlList_OnKey(&event, MAKEWPARAM(VK_DOWN, 0), &item, &list, 1), -2) << "a combo box's";
}

TEST_F(ListKind, ADoubleClickWithNoOtherValueAvailableChangesNothing) {
    // Orientation's landscape is hidden by the test's rule: the step finds no other value.
    set(kIdZoom, 0);
    ASSERT_NO_FATAL_FAILURE(openList(kTwoColumns, kKindList, kLabelled, 2,
                                     ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText | kListValueText,
                                                    .tabStop = 60, .flags = kListStepOnDouble}));
    ASSERT_EQ(SendMessageW(control(kTwoColumns), LB_SETCURSEL, 0, 0), 0);
    (void)SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kTwoColumns, LBN_DBLCLK), LPARAM(control(kTwoColumns)));
    EXPECT_EQ(working(kIdOrientation), 1);
    // The zoom's other value is free: a double click steps to it.
    ASSERT_EQ(SendMessageW(control(kTwoColumns), LB_SETCURSEL, 1, 0), 1);
    (void)SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kTwoColumns, LBN_DBLCLK), LPARAM(control(kTwoColumns)));
    EXPECT_EQ(working(kIdZoom), 1);
}

TEST_F(ListKind, OnOffSettingsToggleOnSpaceAndShowTheirMarks) {
    ASSERT_NO_FATAL_FAILURE(openList(kOwnerList, kKindList, kSwitches, 2,
                                     ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText, .flags = kListOnOff}));
    ASSERT_EQ(working(kIdZoom), 0);
    HICON off = DlgImages_GetIcon(&event, kMarkOff), on = DlgImages_GetIcon(&event, kMarkOn);
    ASSERT_NE(off, nullptr);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(HICON(SendMessageW(control(kOwnerList), LB_GETITEMDATA, 0, 0)), off);
    ASSERT_EQ(SendMessageW(control(kOwnerList), LB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(key(VK_SPACE), -2);
    EXPECT_EQ(working(kIdZoom), 1);
    EXPECT_EQ(HICON(SendMessageW(control(kOwnerList), LB_GETITEMDATA, 0, 0)), on) << "refilled with its new mark";
    EXPECT_EQ(key(VK_SPACE), -2);
    EXPECT_EQ(working(kIdZoom), 0);
}

TEST_F(ListKind, ARefusedChangePutsThePreviousSelectionBack) {
    ASSERT_NO_FATAL_FAILURE(openList(kPaperCombo, kKindCombo, kPaper, 1, ListDescriptor{.mode = kListModeValues}));
    ASSERT_EQ(entries()[size_t(selected())], u"A4");
    state.busy = 1;  // another change under way: this one is not taken
    ASSERT_TRUE(ui::choose(control(kPaperCombo), 2));
    state.busy = 0;
    EXPECT_EQ(working(kCidPublicPaper), 9);
    EXPECT_EQ(entries()[size_t(selected())], u"A4");
    ASSERT_TRUE(ui::choose(control(kPaperCombo), 1));
    EXPECT_EQ(working(kCidPublicPaper), 1) << "Letter, taken";
}

TEST_F(ListKind, TwoColumnsShowLabelAndValueAtTheTabStop) {
    set(kIdZoom, 0);
    ASSERT_NO_FATAL_FAILURE(openList(kTwoColumns, kKindList, kLabelled, 2,
                                     ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText | kListValueText, .tabStop = 60}));
    EXPECT_EQ(entries(), (std::vector<std::u16string>{u"Orientation\tPortrait", u"Zoom\tOff"}));
    ASSERT_EQ(OptionSlot_SetSelection(dialog, kIdZoom, kUiStateShownDisabled), 1);
    EXPECT_EQ(refill(), 1);
    EXPECT_EQ(entries(), (std::vector<std::u16string>{u"Orientation\tPortrait", u"Zoom\t" + loaded(5157)}));
}

TEST_F(ListKind, ColourSquaresTakeTheColourOfTheirCode) {
    constexpr WORD kIdTextColour = 300, kIdCustomColour = 1855;
    const COLORREF custom = RGB(0x12, 0x34, 0x56);
    set(kIdCustomColour, INT64(custom));
    static const CtlChoice colour[] = {{kIdTextColour, kBoth}};
    ASSERT_NO_FATAL_FAILURE(openList(kOwnerList, kKindList, colour, 1,
                                     ListDescriptor{.mode = kListModeValues, .flags = kListColour}));
    ASSERT_EQ(entries(), (std::vector<std::u16string>{u"Blue", u"Green", u"Custom"}));
    const struct {
        int code;
        int entry;
    } cases[] = {{1, 0}, {4, 1}};
    for (const auto& c : cases) {
        DWORD rgb = 0;
        ASSERT_EQ(ColorCode_ToRgb(c.code, &rgb, -1), 1);
        EXPECT_EQ(COLORREF(SendMessageW(control(kOwnerList), LB_GETITEMDATA, WPARAM(c.entry), 0)), COLORREF(rgb)) << c.code;
    }
    EXPECT_EQ(COLORREF(SendMessageW(control(kOwnerList), LB_GETITEMDATA, 2, 0)), custom) << "code 8: the custom colour";
}

TEST_F(ListKind, InPlaceOnlyTheChangedSettingsEntriesAreReplaced) {
    set(kIdZoom, 0);
    ASSERT_NO_FATAL_FAILURE(openList(kTwoColumns, kKindList, kLabelled, 2,
                                     ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText | kListValueText,
                                                    .tabStop = 60, .flags = kListInPlace}));
    ASSERT_EQ(entries(), (std::vector<std::u16string>{u"Orientation\tPortrait", u"Zoom\tOff"}));
    HWND h = control(kTwoColumns);
    (void)SendMessageW(h, LB_SETITEMDATA, 0, 0x1111);
    (void)SendMessageW(h, LB_SETITEMDATA, 1, 0x2222);
    // The zoom changes behind the list, and the change names it.
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    ASSERT_EQ(DrvDmaGetValue(kIdZoom, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0);
    value = 1;
    ASSERT_EQ(DrvDmaSetValue(kIdZoom, session->working.devmode, session->working.printerSettings, kind, size, &value), 0);
    ASSERT_EQ(CtlItems_LoadValues(&event, &item, 1), 1);
    ASSERT_EQ(CtlItems_Refresh(&event, &item, 1), 1);
    WORD changed[] = {kIdZoom, 0};
    event.idList = changed;
    EXPECT_EQ(CtlList_FillMulti(&event, &item, &list, 0, -1, 0), 1);
    event.idList = nullptr;
    EXPECT_EQ(entries(), (std::vector<std::u16string>{u"Orientation\tPortrait", u"Zoom\tOn"}));
    EXPECT_EQ(SendMessageW(h, LB_GETITEMDATA, 0, 0), 0x1111) << "the orientation's entry stays as it was";
    EXPECT_NE(SendMessageW(h, LB_GETITEMDATA, 1, 0), 0x2222) << "the zoom's entry is made again";
}

TEST_F(ListKind, InPlaceTheDependentSettingsEntriesAreReplacedAndTheFirstSettingsNot) {
    set(kIdZoom, 0);
    ASSERT_NO_FATAL_FAILURE(openList(kTwoColumns, kKindList, kLabelled, 2,
                                     ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText | kListValueText,
                                                    .tabStop = 60, .flags = kListInPlace}));
    HWND h = control(kTwoColumns);
    ASSERT_EQ(CtlItem_GetSelectedValue(dialog, &item), kIdOrientation) << "the first setting's record decides";
    ConflictText* record = OptionSlot_GetSummary(OptionSlot_Lookup(dialog, kIdOrientation));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->listC, record->roomC);
    const struct {
        const char* what;
        std::vector<WORD> dependent, changed;
        bool orientationAgain, zoomAgain;
    } cases[] = {
        {"a dependent setting, no change named", {kIdZoom}, {}, false, true},
        {"the first setting changed is left as it stands", {}, {kIdOrientation}, false, false},
        {"the first setting as a dependent one", {kIdOrientation}, {}, true, false},
        {"neither", {}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.dependent.size(), size_t(kRoomInvolved));
        std::copy(c.dependent.begin(), c.dependent.end(), record->roomC);
        record->countC = WORD(c.dependent.size());
        std::vector<WORD> changed = c.changed;
        changed.push_back(0);
        (void)SendMessageW(h, LB_SETITEMDATA, 0, 0x1111);
        (void)SendMessageW(h, LB_SETITEMDATA, 1, 0x2222);
        event.idList = changed.data();
        EXPECT_EQ(CtlList_FillMulti(&event, &item, &list, 0, -1, 0), 1);
        event.idList = nullptr;
        record->countC = 0;
        EXPECT_EQ(entries(), (std::vector<std::u16string>{u"Orientation\tPortrait", u"Zoom\tOff"})) << "in place";
        EXPECT_EQ(SendMessageW(h, LB_GETITEMDATA, 0, 0) != 0x1111, c.orientationAgain);
        EXPECT_EQ(SendMessageW(h, LB_GETITEMDATA, 1, 0) != 0x2222, c.zoomAgain);
    }
}

TEST_F(ListKind, AnEditableComboBoxTakesATypedNumberWithinTheLimits) {
    constexpr INT32 kEditCombo = 1114;
    static const CtlChoice copies[] = {{kIdCopies, kBoth}};
    EditDescriptor typed{kEditNumber, 4, nullptr, nullptr,
                         kEditCheckOnLeave | kEditCheckOnFocus | kEditCheckOnValidate, nullptr};
    ASSERT_NO_FATAL_FAILURE(openList(kEditCombo, kKindCombo, copies, 1,
                                     ListDescriptor{.mode = kListModeValues, .flags = kListEditable, .edit = &typed}));
    auto shown = [&] {
        WCHAR text[32] = {};
        (void)GetDlgItemTextW(dialog, kEditCombo, text, 32);
        return std::u16string(text);
    };
    EXPECT_EQ(shown(), u"1") << "the value as typed, not an entry";
    OptionItemList* values = CtlItem_GetSelectedList(dialog, &item);
    ASSERT_NE(values, nullptr);
    const WORD kind = ItemList_GetKind(values);
    const struct {
        const char* what;
        const char16_t* text;
        UINT how;  // the message that commits it
        INT64 stored;
        const char16_t* shownAfter;
        bool refused;
    } cases[] = {
        {"validated", u"25", kMsgValidate, 25, u"25", false},
        {"leaving the box", u"40", WM_COMMAND, 40, u"40", false},
        {"beyond the highest", u"1000", kMsgValidate, 40, u"40", true},
        {"not a number", u"4x", kMsgValidate, 40, u"40", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        (void)SetDlgItemTextW(dialog, kEditCombo, c.text);
        if (c.how == kMsgValidate) {
            EXPECT_EQ(CtlEvent_CallItemHandlers(&event, kMsgValidate, 0, 0, &item, 1, 0), c.refused ? 1 : 0);
        } else {
            (void)SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kEditCombo, CBN_KILLFOCUS), LPARAM(control(kEditCombo)));
        }
        EXPECT_EQ(working(kIdCopies), c.stored);
        EXPECT_EQ(ItemList_GetKind(values), kind) << "the list's own kind back after the commit";
        if (c.refused) {
            EXPECT_EQ(shown(), c.shownAfter) << "the stored value shown again";
        }
    }
    // A combo box that cannot be typed in commits nothing and accepts.
    ListDescriptor plain = list;
    plain.flags = 0;
    EXPECT_EQ(CtlList_CommitEdit(&event, &item, &plain, 1), 1);
}

std::u16string g_drawn;
RECT g_drawnAt{};
int recordDrawn(HDC, const RECT* place, const WCHAR* text, const ListDescriptor*) {
    g_drawn = text;
    g_drawnAt = *place;
    return 1;
}

std::vector<std::u16string> g_iconAsked;
INT32 iconOfEntry(INT32, const OptionItem* option, DrvDevmode* devmode, PrinterDataBlock* settings) {
    g_iconAsked.push_back(option && option->text ? option->text : u"");
    return devmode && settings ? kMarkOn : -1;
}

TEST_F(ListKind, TheSecondIconColumnNamesItsIconByTheEntrysOptionAndMovesTheText) {
    ASSERT_NO_FATAL_FAILURE(openList(kOwnerList, kKindList, kSource, 1,
                                     ListDescriptor{.mode = kListModeValues, .flags = kListIconColumn, .icon = iconOfEntry}));
    const std::vector<std::u16string> shown = entries();
    ASSERT_GE(shown.size(), 2u);
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96) << "the columns are those of 96 dpi";
    HICON mark = DlgImages_GetIcon(&event, kMarkOff);
    ASSERT_NE(mark, nullptr);
    const struct {
        const char* what;
        WORD flags;
        ULONG_PTR data;
        LONG textAt;
    } cases[] = {
        {"no mark", kListIconColumn, 0, 4 + 27},
        {"after an on/off mark", kListIconColumn | kListOnOff, ULONG_PTR(mark), 20 + 27},
        {"after a state mark", kListIconColumn | kListStateMarks, ULONG_PTR(mark), 20 + 27},
        {"without the column", kListOnOff, ULONG_PTR(mark), 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListDescriptor d = list;
        d.flags = c.flags;
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ODT_LISTBOX;
        draw.CtlID = kOwnerList;
        draw.itemID = 1;
        draw.itemAction = ODA_DRAWENTIRE;
        draw.hwndItem = control(kOwnerList);
        draw.hDC = dc;
        draw.rcItem = RECT{10, 0, 200, 16};
        g_iconAsked.clear();
        EXPECT_EQ(CtlList_DrawItem(&event, &item, &d, &draw, 1, recordDrawn, shown[1].c_str(), c.data), 1);
        EXPECT_EQ(g_drawnAt.left, 10 + c.textAt);
        EXPECT_EQ(g_iconAsked, (c.flags & kListIconColumn) ? std::vector<std::u16string>{shown[1]}
                                                           : std::vector<std::u16string>{})
            << "the hook is given the option whose text the entry shows";
    }
    (void)DeleteDC(dc);
}

TEST_F(ListKind, ALongEntryIsDrawnWhole) {
    ASSERT_NO_FATAL_FAILURE(openList(kOwnerList, kKindList, kSwitches, 2,
                                     ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText, .flags = kListOnOff}));
    const std::u16string longText(200, u'x');
    const LRESULT at = SendMessageW(control(kOwnerList), LB_ADDSTRING, 0, LPARAM(longText.c_str()));
    ASSERT_GE(at, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_LISTBOX;
    draw.CtlID = kOwnerList;
    draw.itemID = UINT(at);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = control(kOwnerList);
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, 100, 16};
    g_drawn.clear();
    EXPECT_EQ(CtlList_DrawEntry(&event, &draw, &item, &list, 0, recordDrawn), 1);
    EXPECT_EQ(g_drawn, longText);
    draw.itemID = UINT(-1);
    EXPECT_EQ(CtlList_DrawEntry(&event, &draw, &item, &list, 0, recordDrawn), 0) << "no entry to draw";
    (void)DeleteDC(dc);
}

}  // namespace

namespace {

// The test page of every kind, each control in one state, drawn through the test API and judged
// by the picture check of the UI layer.
TEST_F(ListKind, TheTestPagePassesThePictureCheckInEveryState) {
    const fs::path out = pictureFolder();
    static const ListDescriptor values{.mode = kListModeValues};
    static const EditDescriptor copies{kEditNumber, 3, nullptr, nullptr, 0, nullptr};
    static const EditItemExtra copiesExtra{&copies};
    static const INT32 buttons[] = {kPortrait, kLandscape};
    static const RadioGroupDesc group{2, buttons};
    static const CtlChoice copiesChoice[] = {{kIdCopies, kBoth}};
    static const CtlChoice orientation[] = {{kIdOrientation, kBoth}};
    const CtlItem items[] = {
        {kPaperCombo, 1, kPaper, kKindCombo, nullptr, const_cast<ListDescriptor*>(&values), kNoControl, 0, nullptr},
        {kSourceList, 1, kSource, kKindList, nullptr, const_cast<ListDescriptor*>(&values), kNoControl, 0, nullptr},
        {kCopiesEdit, 1, copiesChoice, kKindEdit, nullptr, const_cast<EditItemExtra*>(&copiesExtra), kNoControl, 0,
         nullptr},
        {kPortrait, 1, orientation, kKindRadio, nullptr, const_cast<RadioGroupDesc*>(&group), kNoControl, 0, nullptr},
        {kLandscape, 1, orientation, kKindRadio, nullptr, const_cast<RadioGroupDesc*>(&group), kNoControl, 0, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(open(items, 5));
    for (WORD shown : {0, 1, 6, 14, 15}) {
        SCOPED_TRACE(shown);
        for (WORD id : {kIdPaper, kIdSource, kIdCopies, kIdOrientation})
            ASSERT_EQ(OptionSlot_SetSelection(dialog, id, shown), 1);
        (void)CtlEvent_CallItemHandlers(&event, kMsgRestore, 0, 0, items, 5, 0);
        const bool hidden = shown == kUiStateHidden;
        EXPECT_EQ(IsWindowVisible(control(kCopiesEdit)) != 0, !hidden);
        EXPECT_EQ(IsWindowEnabled(control(kPaperCombo)) != 0, shown == 0);
        EXPECT_EQ((GetWindowLongW(control(kCopiesEdit), GWL_STYLE) & ES_READONLY) != 0, shown == kUiStateReadOnly);
        const std::string name = "state" + std::to_string(shown);
        const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
        ASSERT_TRUE(ui::writePictureManifest(dialog, image, manifest));
        EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1").out,
                  "ok\n");
        const DWORD grey = GetSysColor(COLOR_GRAYTEXT);
        const std::string colour = std::to_string(GetRValue(grey)) + "," + std::to_string(GetGValue(grey)) + "," +
                                   std::to_string(GetBValue(grey));
        auto judged = [&](WORD claimed) {
            return m714e::test::capture("/usr/bin/python3 " + std::string(M714E_STATES_CHECK) + " " + manifest + " " +
                                        std::to_string(claimed) + " " + colour + " " + std::to_string(kCopiesEdit) +
                                        " " + std::to_string(kPortrait) + " 2>&1")
                .out;
        };
        EXPECT_EQ(judged(shown), "ok\n");
        // The reader tells the states apart: the picture is not that of another.
        EXPECT_NE(judged(shown == kUiStateReadOnly ? kUiStateNormal : kUiStateReadOnly), "ok\n");
        // The picture shows a hidden control nowhere, and every other one.
        std::ifstream in(manifest);
        const std::string listed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (INT32 id : {kPaperCombo, kSourceList, kCopiesEdit, kPortrait, kLandscape}) {
            const bool shownInPicture = listed.find("\"id\": " + std::to_string(id) + ",") != std::string::npos;
            // Landscape is hidden by the test's own rule whatever the setting's state.
            EXPECT_EQ(shownInPicture, !hidden && id != kLandscape) << id;
        }
    }
}

// Where an entry's mark, text and second column stand in the picture of the page, read by PIL:
// an owner-drawn entry's text at 20 pixels after its mark and at 4 without one, and the value of
// the two-column form at the descriptor's tab stop, in the list's own painting.
TEST_F(ListKind, ThePictureShowsMarksTextsAndTheTabStopInTheirColumns) {
    const fs::path out = pictureFolder();
    set(kIdZoom, 0);
    const struct {
        const char* what;
        INT32 id;
        const CtlChoice* choices;
        INT32 count;
        ListDescriptor descriptor;
        bool mark;
        int textX;  // -1: the list's own
        bool tab;
    } cases[] = {
        {"on/off marks", kOwnerList, kSwitches, 2,
         ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText, .flags = kListOnOff}, true, 20, false},
        {"text alone", kOwnerList, kSource, 1, ListDescriptor{.mode = kListModeValues}, false, 4, false},
        {"two columns", kTwoColumns, kLabelled, 2,
         ListDescriptor{.mode = kListModeSettings, .columns = kListLabelText | kListValueText, .tabStop = 60}, false, -1,
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openList(c.id, kKindList, c.choices, c.count, c.descriptor));
        HDC screen = GetDC(nullptr);
        ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96) << "the columns are those of 96 dpi";
        (void)ReleaseDC(nullptr, screen);
        HWND h = control(c.id);
        ASSERT_GE(SendMessageW(h, LB_GETCOUNT, 0, 0), 1);
        // The list's client area inside its rectangle, and where its own painting starts a text.
        RECT frame{};
        ASSERT_TRUE(GetWindowRect(h, &frame));
        POINT client{0, 0};
        ASSERT_TRUE(ClientToScreen(h, &client));
        RECT stop{0, 0, LONG(c.descriptor.tabStop), 0};
        ASSERT_TRUE(MapDialogRect(dialog, &stop));
        constexpr int kOwnTextMargin = 2;
        const int tabX = c.tab ? kOwnTextMargin + int(stop.right) : -1;
        const int height = int(SendMessageW(h, LB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(height, 0);
        const std::string name = "columns" + std::to_string(n++);
        const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
        ASSERT_TRUE(ui::writePictureManifest(dialog, image, manifest));
        auto judged = [&](bool mark, int textX, int tab) {
            return m714e::test::capture("/usr/bin/python3 " + std::string(M714E_COLUMNS_CHECK) + " " + manifest + " " +
                                        std::to_string(c.id) + " " + std::to_string(client.x - frame.left) + " " +
                                        std::to_string(client.y - frame.top) + " 0 " + std::to_string(height) + " " +
                                        (mark ? "1" : "0") + " " + std::to_string(textX) + " " + std::to_string(tab) +
                                        " 2>&1")
                .out;
        };
        EXPECT_EQ(judged(c.mark, c.textX, tabX), "ok\n");
        // The reader tells the columns apart: the entry is not drawn as the other form would be.
        if (c.textX >= 0) {
            EXPECT_NE(judged(!c.mark, c.mark ? 4 : 20, -1), "ok\n");
        } else {
            EXPECT_NE(judged(false, -1, tabX + 12), "ok\n");
        }
        ASSERT_NO_FATAL_FAILURE(close());
    }
}

}  // namespace

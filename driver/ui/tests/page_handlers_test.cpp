// The page items' shared handlers on the test page of the item kinds over the M714e printer's
// settings: conditions on the paper list's value, the reset button, the cached list built again,
// the status button, the heading fonts and a chosen font written into the device mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ctl_walk.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "kinds_page.h"
#include "option_cache.h"
#include "page_handlers.h"
#include "plat_ui_testing.h"
#include "prsht.h"
#include "ui_fonts.h"
#include "ui_list.h"
#include "wtext.h"

using namespace kinds_page;

namespace {

constexpr WORD kIdPaper = 8;
constexpr DWORD kCapWebPage = CapBit(50);
constexpr WORD kIdStatusLink = 5199;

const CtlChoice kPaperChoice[] = {{kIdPaper, kCheckOnActivate | kCheckOnApply}};
const CtlChoice kCopiesChoice[] = {{kIdCopies, kCheckOnActivate | kCheckOnApply}};

class PageHandlers : public KindsPage {
protected:
    void TearDown() override {
        (void)Font_FreeBoldPair(&state);
        KindsPage::TearDown();
    }
    void openPage() {
        items[0] = CtlItem{kNoControl, 0, nullptr, 0, nullptr, nullptr, kNoControl, kNoControl, nullptr};
        items[1] = CtlItem{kPaperCombo, 1, kPaperChoice, kKindCombo, nullptr, nullptr, kNoControl, kNoControl, nullptr};
        items[2] = CtlItem{kCopiesEdit, 1, kCopiesChoice, kKindEdit, nullptr, nullptr, kNoControl, kNoControl, nullptr};
        items[3] = CtlItem{kLabel, 0, nullptr, 0, nullptr, nullptr, kNoControl, kNoControl, nullptr};
        ASSERT_NO_FATAL_FAILURE(open(items, 4));
    }
    // A number at the setting's own kind and width.
    void setWord(WORD id, WORD v) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &old), 0);
        UINT64 value = v;
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, kind, size, &value), 0)
            << id;
    }
    const WCHAR* textOf(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &v), 0);
        return v ? reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(v)) : WTEXT("");
    }
    bool shownAndEnabled(INT32 id) { return IsWindowVisible(control(id)) && IsWindowEnabled(control(id)); }
    bool hiddenAndDisabled(INT32 id) { return !IsWindowVisible(control(id)) && !IsWindowEnabled(control(id)); }
    CtlItem items[4]{};
};

// A condition on the paper list shows or hides the copies edit and the label beside it.
TEST_F(PageHandlers, AConditionOnTheListsValueShowsOrHidesTheItemAndItsPartner) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    const LONG paper = LONG(working(kIdPaper));
    const struct {
        const char* what;
        WORD valueId;
        DWORD mode;
        LONG number;
        INT32 partner;
        bool holds;
    } cases[] = {
        {"another function ID", kIdOrientation, 0, 0, kLabel, false},
        {"another function ID without a partner", kIdOrientation, 0, 0, kNoPartner, false},
        {"the list's function ID", kIdPaper, 0, 0, kLabel, true},
        {"the number equal to the stored value", kIdPaper, kCondCompareNumber, paper, kLabel, true},
        {"another number", kIdPaper, kCondCompareNumber, paper + 1, kLabel, false},
        {"the list's function ID without a partner", kIdPaper, 0, 0, kNoPartner, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (INT32 id : {kCopiesEdit, kLabel}) {
            (void)EnableWindow(control(id), TRUE);
            (void)ShowWindow(control(id), SW_SHOW);
        }
        const ItemCondition condition{kPaperCombo, c.valueId, c.mode, c.number, c.partner};
        int holds = -1;
        ASSERT_EQ(CtlCond_Evaluate(&event, dialog, &items[2], &condition, &holds), 1);
        EXPECT_EQ(holds, c.holds ? 1 : 0);
        ASSERT_EQ(CtlCond_ShowPair(&event, dialog, &items[2], &condition), 1);
        EXPECT_EQ(c.holds ? shownAndEnabled(kCopiesEdit) : hiddenAndDisabled(kCopiesEdit), true);
        if (c.partner == kNoPartner) EXPECT_TRUE(shownAndEnabled(kLabel)) << "the label is left as it was";
        else EXPECT_EQ(c.holds ? shownAndEnabled(kLabel) : hiddenAndDisabled(kLabel), true);
    }
    const ItemCondition missing{1199, kIdPaper, 0, 0, kNoPartner};
    int holds = -1;
    EXPECT_EQ(CtlCond_Evaluate(&event, dialog, &items[2], &missing, &holds), 0) << "no such item on the page";
    EXPECT_EQ(CtlCond_ShowPair(&event, dialog, &items[2], &missing), 0);
}

// The reset button on a sheet without permission puts its IDs back in order, stopping at one the
// description's value cannot be written for (the test model gives 5160 a number its text takes
// not); with permission its click is the push button's Defaults action.
TEST_F(PageHandlers, TheResetButtonPutsItsSettingsBackOrIsTheDefaultsAction) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    const INT64 paper = working(kIdPaper);
    WORD type = 0;
    INT32 size = 0;
    void* given = nullptr;
    ASSERT_EQ(Setting_GetByHandler(description, kIdPaper, &type, &size, &given), 1);
    const INT64 paperDefault = Value_ReadLong(given, type);
    Setting_FreeByHandler(kIdPaper, given, type);
    const INT64 otherPaper = paper == 11 || paperDefault == 11 ? 13 : 11;
    // The paper after the failing ID: it keeps its value when the reset stops there.
    const WORD untilFailing[] = {kIdCopies, 5160, kIdPaper, 0}, copiesOnly[] = {kIdCopies, 0};
    const ButtonAction defaults{kActionDefaults, nullptr};
    const struct {
        const char* what;
        DWORD permission;
        const WORD* ids;
        int answer;
        DWORD change;
        INT64 copies, paper;
    } cases[] = {
        {"stops at the failing second ID", 0, untilFailing, 1, 0, 1, otherPaper},
        {"all reset: the whole page is refreshed", 0, copiesOnly, 0, 1, 1, otherPaper},
        {"no list", 0, nullptr, 0, 0, 5, otherPaper},
        {"with permission: every setting to its default", 1, copiesOnly, -1, 1, 1, paperDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.permission = c.permission;
        ASSERT_NO_FATAL_FAILURE(setWord(kIdCopies, 5));
        ASSERT_NO_FATAL_FAILURE(setWord(kIdPaper, WORD(otherPaper)));
        (void)SetFocus(control(kPaperCombo));
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
        CtlItem button{kLabel, 0, nullptr, 6, nullptr, const_cast<ButtonAction*>(&defaults), kNoControl, kNoControl,
                       nullptr};
        const int answer = CtlButton_ResetSettings(&event, WM_COMMAND, kLabel, 0, &button, button.extra, c.ids);
        if (c.answer >= 0) { EXPECT_EQ(answer, c.answer); }
        EXPECT_EQ(event.changeCode, c.change);
        EXPECT_EQ(working(kIdCopies), c.copies);
        EXPECT_EQ(working(kIdPaper), c.paper);
        if (!c.permission) { EXPECT_EQ(GetFocus(), control(kLabel)) << "the focus goes to the button"; }
    }
    state.permission = 1;
    CtlItem button{kLabel, 0, nullptr, 6, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    EXPECT_EQ(CtlButton_ResetSettings(&event, kMsgRefresh, 0, 0, &button, nullptr, copiesOnly), 0) << "not a click";
}

// The cached list of a page's setting built again with its slot sized for it; a function ID
// without a list takes no reference and leaves no slot records. The list's kind and the slot's
// size are marked first, so a list or slot kept as it was shows.
TEST_F(PageHandlers, ACachedListIsBuiltAgainWithItsSlotSizedForIt) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    const INT32 references = OptionListCache_References(dialog, kIdPaper);
    ASSERT_GE(references, 1);
    OptionSlot* slot = OptionSlot_Lookup(dialog, kIdPaper);
    ASSERT_NE(slot, nullptr);
    OptionItemList* before = OptionListCache_Find(&event, kIdPaper);
    const WORD kind = ItemList_GetKind(before);
    ItemList_SetKind(before, 0x7777);
    OptionSlot_Free(slot);
    ASSERT_EQ(OptionSlot_Alloc(slot, 1), 1);
    ASSERT_EQ(OptionListCache_Reload(dialog, kTestPage, kIdPaper), 1);
    EXPECT_EQ(OptionListCache_References(dialog, kIdPaper), references);
    EXPECT_EQ(ItemList_GetKind(OptionListCache_Find(&event, kIdPaper)), kind) << "the list is built again";
    const INT32 count = ItemList_GetCount(OptionListCache_Find(&event, kIdPaper));
    EXPECT_GT(count, 1);
    EXPECT_EQ(slot->count, count);
    for (INT32 k = 0; k < count; ++k) EXPECT_NE(slot->records[k], nullptr) << k;
    ASSERT_EQ(OptionListCache_Rebuild(dialog, kIdPaper), 1);
    EXPECT_EQ(OptionListCache_References(dialog, kIdPaper), references);
    EXPECT_EQ(ItemList_GetCount(OptionListCache_Find(&event, kIdPaper)), count);

    constexpr WORD kNoListId = 9999;
    ASSERT_EQ(OptionSlot_Create(dialog, kNoListId, 0), 0);
    EXPECT_EQ(OptionListCache_Reload(dialog, kTestPage, kNoListId), 0);
    EXPECT_EQ(OptionListCache_References(dialog, kNoListId), -1);
    EXPECT_EQ(OptionSlot_Lookup(dialog, kNoListId)->records, nullptr);
    EXPECT_EQ(OptionListCache_Reload(dialog, 57, kIdPaper), 0) << "a page without items";
    EXPECT_EQ(OptionListCache_References(dialog, kIdPaper), references);
}

LOGFONTW fontOf(const WCHAR* face, BYTE seed) {
    LOGFONTW f{};
    for (int k = 0; face[k] && k < LF_FACESIZE - 1; ++k) f.lfFaceName[k] = face[k];
    f.lfWeight = 300 + seed;
    f.lfUnderline = BYTE(seed + 1);
    f.lfStrikeOut = BYTE(seed + 2);
    f.lfCharSet = BYTE(seed + 3);
    f.lfOutPrecision = BYTE(seed + 4);
    f.lfClipPrecision = BYTE(seed + 5);
    f.lfQuality = BYTE(seed + 6);
    f.lfPitchAndFamily = BYTE(seed + 7);
    return f;
}

// A font set written from the sheet's face lookup: the nine IDs in order from the LOGFONTW's
// bytes, the face left out where a stand-in was found, and the sheet's default font where no face
// can be had.
TEST_F(PageHandlers, AFontSetIsWrittenFromTheFaceLookupInItsOrder) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    LOGFONTW all[] = {fontOf(WTEXT("DejaVu Sans"), 10), fontOf(WTEXT("Courier New"), 20), fontOf(WTEXT("Arial"), 30)};
    LOGFONTW noStandIn[] = {fontOf(WTEXT("DejaVu Sans"), 10), fontOf(WTEXT("Arial"), 30)};
    LOGFONTW neither[] = {fontOf(WTEXT("DejaVu Sans"), 10)};
    const FontFaceTable full{3, all}, withoutCourierNew{2, noStandIn}, bare{1, neither};
    const LOGFONTW fallback = fontOf(WTEXT("Fallback Face"), 40);
    state.defaultFont = &fallback;
    const WORD set1[] = {305, 312, 313, 314, 315, 316, 317, 318, 319};
    const WORD set2[] = {358, 365, 366, 367, 368, 369, 370, 371, 372};
    const struct {
        const char* what;
        int set;
        const WCHAR* face;
        const FontFaceTable* table;
        const LOGFONTW* source;
        bool faceWritten;
    } cases[] = {
        {"as named", 1, WTEXT("DejaVu Sans"), &full, &all[0], true},
        {"a device font's stand-in", 1, WTEXT("Courier"), &full, &all[1], false},
        {"the stand-in missing", 2, WTEXT("Courier"), &withoutCourierNew, &noStandIn[1], false},
        {"nothing found: the sheet's default font", 2, WTEXT("Nonesuch"), &bare, &fallback, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.faceTable = c.table;
        const WORD* ids = c.set == 1 ? set1 : set2;
        const WCHAR* text = c.face;
        ASSERT_EQ(DrvDmaSetValue(ids[0], session->working.devmode, session->working.printerSettings, 6, 64, &text), 0);
        WORD* written = nullptr;
        INT32 count = -1;
        ASSERT_EQ(FontSetting_WriteLogFont(&event, &written, &count, session->working.devmode,
                                           session->working.printerSettings, c.set),
                  1);
        ASSERT_NE(written, nullptr);
        std::vector<WORD> expected(ids + (c.faceWritten ? 0 : 1), ids + 9);
        EXPECT_EQ(std::vector<WORD>(written, written + count), expected);
        Mem_Free(written);
        const auto* bytes = reinterpret_cast<const BYTE*>(c.source);
        BYTE charset = bytes[23], pitch = bytes[27];
        if (c.source == &all[1]) {
            charset = 0;  // the device font's
            pitch = BYTE((0x30 & 0xF1) + 1);
        }
        const BYTE expectedBytes[7] = {bytes[21], bytes[22], charset, bytes[24], bytes[25], bytes[26], pitch};
        for (int k = 0; k < 7; ++k) EXPECT_EQ(working(ids[1 + k]), expectedBytes[k]) << ids[1 + k];
        EXPECT_EQ(working(ids[8]), c.source->lfWeight);
        EXPECT_TRUE(WString(textOf(ids[0])) == WString(c.faceWritten ? c.source->lfFaceName : c.face));
    }
    state.faceTable = &bare;
    state.defaultFont = nullptr;
    const WCHAR* text = WTEXT("Nonesuch");
    ASSERT_EQ(DrvDmaSetValue(305, session->working.devmode, session->working.printerSettings, 6, 64, &text), 0);
    WORD* written = reinterpret_cast<WORD*>(1);
    INT32 count = -1;
    EXPECT_EQ(FontSetting_WriteLogFont(&event, &written, &count, session->working.devmode,
                                       session->working.printerSettings, 1),
              1);
    EXPECT_EQ(written, nullptr) << "no font to be had";
    EXPECT_EQ(count, 0);
}

// A failing write ends the set with the count written before it and no list: every setting of a
// set is the device mode's, so without one the first write fails.
TEST_F(PageHandlers, AFailingFontWriteReportsTheCountWrittenBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    LOGFONTW one[] = {fontOf(WTEXT("DejaVu Sans"), 10)};
    const FontFaceTable table{1, one};
    state.faceTable = &table;
    const WCHAR* text = WTEXT("DejaVu Sans");
    ASSERT_EQ(DrvDmaSetValue(305, session->working.devmode, session->working.printerSettings, 6, 64, &text), 0);
    WORD* written = nullptr;
    INT32 count = -1;
    EXPECT_EQ(FontSetting_WriteLogFont(&event, &written, &count, nullptr, session->working.printerSettings, 1), 0);
    EXPECT_EQ(written, nullptr);
    EXPECT_EQ(count, 0);
}

// The face of the second set counts as offered when a list entry begins with it; otherwise the
// set is written again from the lookup.
TEST_F(PageHandlers, TheSecondSetsFaceIsOfferedByAnEntryBeginningWithIt) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    WCHAR narrow[] = WTEXT("Arial Narrow"), times[] = WTEXT("Times");
    OptionItem entries[2] = {{0, times, nullptr, nullptr}, {0, narrow, nullptr, nullptr}};
    OptionItemList list{358, nullptr, 2, 6, 2, entries};
    OptionListEntry cached{358, &list, 1};
    UiList* cache = Dlg_GetOptionListCache(dialog);
    ASSERT_TRUE(UiList_Push(cache, 358, kUiListAnySubkey, &cached));
    LOGFONTW faces[] = {fontOf(WTEXT("Arial"), 50)};
    const FontFaceTable table{1, faces};
    state.faceTable = &table;
    const struct {
        const char* what;
        INT32 entries;
        bool written;
    } cases[] = {
        {"Arial Narrow listed", 2, false},
        {"only Times listed", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.count = c.entries;
        const WCHAR* text = WTEXT("Arial");
        ASSERT_EQ(DrvDmaSetValue(358, session->working.devmode, session->working.printerSettings, 6, 64, &text), 0);
        ASSERT_NO_FATAL_FAILURE(setWord(365, 0));
        EXPECT_EQ(FontSetting_EnsureFace(&event, dialog), 1);
        EXPECT_EQ(working(365), c.written ? faces[0].lfUnderline : 0);
    }
    EXPECT_TRUE(UiList_Remove(cache, 358, kUiListAnySubkey));
}

// The heading fonts: bold Times New Roman of 10 points, 13 pixels at 96 dots, the second italic.
TEST_F(PageHandlers, TheHeadingFontsAreBoldTenPointsTheSecondItalic) {
    (void)pictureFolder();  // a face the layer draws the fonts with
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_EQ(Font_CreateBoldPair(dialog, kLabel, kCopiesEdit), 1);
    HDC dc = GetDC(dialog);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(dialog, dc);
    ASSERT_EQ(dpi, 96);
    const INT32 controls[2] = {kLabel, kCopiesEdit};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(state.headingFonts[k], nullptr);
        EXPECT_EQ(HFONT(SendMessageW(control(controls[k]), WM_GETFONT, 0, 0)), state.headingFonts[k]);
        HDC measure = CreateCompatibleDC(nullptr);
        HGDIOBJ before = SelectObject(measure, state.headingFonts[k]);
        TEXTMETRICW metrics{};
        ASSERT_TRUE(GetTextMetricsW(measure, &metrics));
        (void)SelectObject(measure, before);
        DeleteDC(measure);
        EXPECT_EQ(metrics.tmHeight - metrics.tmInternalLeading, 13) << "10 points at 96 dots";
        EXPECT_EQ(metrics.tmWeight, 700);
        EXPECT_EQ(metrics.tmItalic, BYTE(k));
    }
    SheetState none{};
    EXPECT_EQ(Font_CreateBoldPair(nullptr, kLabel, kCopiesEdit), 0) << "no sheet state";
    EXPECT_EQ(Font_FreeBoldPair(&none), 1);
}

// The status button: hidden on every refresh while the status link does not apply (the click on
// a description pointing to the web page: devopts_device_test.cpp).
TEST_F(PageHandlers, TheStatusButtonHidesOnEveryRefreshWithoutTheLink) {
    ASSERT_NO_FATAL_FAILURE(openPage());
    CtlItem button{kLabel, 0, nullptr, 6, nullptr, nullptr, kNoControl, kNoControl, nullptr};
    PSHNOTIFY notice{};
    notice.hdr.code = UINT(PSN_SETACTIVE);
    const struct {
        const char* what;
        WORD link;
        bool webPage;
        bool hidden;
    } cases[] = {
        {"link off", 0, false, true},
        {"link on", 1, false, false},
        {"link on but the web page", 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(setWord(kIdStatusLink, c.link));
        state.capabilities[1] = c.webPage ? (1u << (50 - 32)) : 0;
        EXPECT_EQ(SheetState_TestCapability(&state, kCapWebPage), c.webPage ? 1 : 0);
        for (UINT message : {UINT(WM_NOTIFY), kMsgRefresh}) {
            (void)EnableWindow(control(kLabel), TRUE);
            (void)ShowWindow(control(kLabel), SW_SHOW);
            (void)StatusItem_Monitor(&event, message, 0, LPARAM(&notice), &button, nullptr);
            EXPECT_EQ(hiddenAndDisabled(kLabel), c.hidden) << message;
        }
    }
}

}  // namespace

// The fax page over the M714e: the second text broken at forty bytes into at most two lines,
// the number field's characters and limit by the number's kind, the two-digit fields and their
// spins going round at their bounds, the list rebuilt as the page
// becomes active, the typed recipient asked about as the page is left or added twice, and the
// page's picture with a filled list whose lines, in the fixed-pitch face, fit inside the list.
#include "fax_fixture.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>

#include <iterator>
#include <string>
#include <vector>

#include "ctl_items.h"
#include "fax_page.h"
#include "ui_session.h"
#include "page_items.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"

using namespace fax_fixture;

namespace {

constexpr WORD kFidNumberMode = 1794, kFidCount = 380, kFidPrefixMode = 4111, kFidSecondPrefixFlag = 5144, kFidModeTwo = 4112, kFidHighestEntry = 8207;
constexpr WORD kFidFirstDigits = 1801;

class FaxPage : public FaxPageSheet {
protected:
    void SetUp() override {
        FaxPageSheet::SetUp();
        if (HasFatalFailure()) return;
        state.permission = 1;
        setNumber(kFidHighestEntry, 200);
    }
};

TEST_F(FaxPage, TheSecondTextBreaksAfterFortyBytesAndKeepsToTwoLines) {
    open();
    HWND edit = control(kFaxSecondText);
    EXPECT_NE(SendMessageW(edit, EM_GETWORDBREAKPROC, 0, 0), 0) << "a break at the exact character";
    const WString forty(40, WCHAR('a'));
    ASSERT_TRUE(plat::ui::testing::type(edit, forty + WTEXT("b")));
    EXPECT_EQ(text(kFaxSecondText), forty + WTEXT("\r\nb")) << "the 41st byte begins the second line";
    DWORD start = 0, end = 0;
    (void)SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(end, 43u) << "the caret stays after what was typed";
    ASSERT_TRUE(plat::ui::testing::type(edit, WString(39, WCHAR('c')) + WTEXT("d")));
    const WString full = forty + WTEXT("\r\nb") + WString(39, WCHAR('c'));
    EXPECT_EQ(text(kFaxSecondText), full) << "a third line is undone";
    EXPECT_EQ(SendMessageW(edit, EM_CANUNDO, 0, 0), FALSE) << "nothing left to undo after the check";
}

TEST_F(FaxPage, ATwoDigitSpinGoesRoundAtItsBoundsAndShowsALeadingZero) {
    open();
    HWND spin = control(kFaxFirstSpin);
    (void)SendMessageW(spin, UDM_SETRANGE32, 0, 23);
    (void)SendMessageW(spin, UDM_SETPOS32, 0, 0);
    (void)SetDlgItemTextW(page, kFaxFirstDigits, WTEXT("0"));
    RECT r{};
    (void)GetClientRect(spin, &r);
    ASSERT_TRUE(plat::ui::testing::clickAt(spin, r.right / 2, r.bottom - 2));  // the lower arrow
    (void)plat::ui::testing::pump(page);
    EXPECT_EQ(text(kFaxFirstDigits), WTEXT("23")) << "down at the lower bound shows the upper one";
    EXPECT_EQ(numberOf(kFidFirstDigits), 23u);
    ASSERT_TRUE(plat::ui::testing::clickAt(spin, r.right / 2, 2));  // the upper arrow
    (void)plat::ui::testing::pump(page);
    EXPECT_EQ(text(kFaxFirstDigits), WTEXT("00"));
    (void)SendMessageW(spin, UDM_SETPOS32, 0, 4);
    (void)SetDlgItemTextW(page, kFaxFirstDigits, WTEXT("4"));
    notify(PSN_SETACTIVE);
    EXPECT_EQ(text(kFaxFirstDigits), WTEXT("04"));
}

// Applying the page shows both two-digit fields with their leading zero and brings the Add
// button up to date; a field losing the focus shows its zero unless its refusal is on screen.
TEST_F(FaxPage, ApplyingAndLeavingATwoDigitFieldShowTheLeadingZero) {
    open();
    ASSERT_TRUE(plat::ui::testing::type(control(kFaxNumber), WTEXT("0123")));
    (void)EnableWindow(control(kFaxAdd), FALSE);
    (void)SetDlgItemTextW(page, kFaxFirstDigits, WTEXT("4"));
    (void)SetDlgItemTextW(page, kFaxSecondDigits, WTEXT("9"));
    (void)notify(PSN_APPLY);
    EXPECT_EQ(text(kFaxFirstDigits), WTEXT("04"));
    EXPECT_EQ(text(kFaxSecondDigits), WTEXT("09"));
    EXPECT_TRUE(IsWindowEnabled(control(kFaxAdd))) << "a number is typed";
    WCHAR* base = nullptr;
    ASSERT_EQ(Ddd_GetRegistryPath(description->main, 1, &base), 0);
    (void)RegDeleteTreeW(HKEY_CURRENT_USER, (WString(base) + loaded(4649)).c_str());  // the book files the apply kept
    Mem_Free(base);
    for (const bool told : {true, false}) {
        KeptEditText record{};
        record.busy = told ? 1 : 0;
        ASSERT_EQ(DlgStore_Add(kDlgStoreEdits, page, UINT64(kFaxSecondDigits), UINT64(UINT_PTR(page)), &record), 0);
        (void)SetDlgItemTextW(page, kFaxSecondDigits, WTEXT("7"));
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kFaxSecondDigits, EN_KILLFOCUS),
                           LPARAM(control(kFaxSecondDigits)));
        (void)DlgStore_Remove(kDlgStoreEdits, page, UINT64(kFaxSecondDigits), UINT64(UINT_PTR(page)));
        EXPECT_EQ(text(kFaxSecondDigits), told ? WTEXT("7") : WTEXT("07")) << told;
    }
}

TEST_F(FaxPage, TheRebuildDropsModeTwoAndRefusedSpeedDialEntries) {
    FaxRecipient superfine = recipient(WTEXT("111"), WTEXT("A"));
    superfine.item3Selector = 2;
    ASSERT_TRUE(push(fax()->recipients, superfine));
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("250"), WTEXT("beyond"), 1)));
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("12*"), WTEXT("group"), 1)));
    setNumber(kFidModeTwo, 1);
    open();
    EXPECT_EQ(static_cast<const FaxRecipient*>(UiList_At(fax()->recipients, 0))->item3Selector, 2) << "4112 at 1";
    EXPECT_EQ(numbers(fax()->recipients), WTEXT("111,12*")) << "an entry number above the device's range goes";
    EXPECT_EQ(lines().size(), 2u);
    setNumber(kFidModeTwo, 0);
    notify(PSN_SETACTIVE);
    for (INT32 k = 0; k < UiList_Count(fax()->recipients); ++k)
        EXPECT_NE(static_cast<const FaxRecipient*>(UiList_At(fax()->recipients, k))->item3Selector, 2) << k;
}

TEST_F(FaxPage, LeavingWithATypedNumberAsksAndOkAddsIt) {
    open();
    ASSERT_TRUE(plat::ui::testing::type(control(kFaxNumber), WTEXT("0123")));
    ASSERT_TRUE(plat::ui::testing::type(control(kFaxName), WTEXT("Ada")));
    {
        plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1) << "Cancel keeps the page";
        EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5005)});
        EXPECT_EQ(UiList_Count(fax()->recipients), 0);
    }
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 0);
        EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5005)});
    }
    ASSERT_EQ(numbers(fax()->recipients), WTEXT("0123"));
    EXPECT_EQ(WString(FaxRecipient_Name(static_cast<const FaxRecipient*>(UiList_At(fax()->recipients, 0)))), WTEXT("Ada"));
    EXPECT_EQ(numberOf(kFidCount), 1u);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(FaxPage, TheOptionsButtonLetsTheNextLeaveStepPassTheTypedNumber) {
    open();
    ASSERT_TRUE(plat::ui::testing::type(control(kFaxNumber), WTEXT("0123")));
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kFaxOptions, BN_CLICKED), LPARAM(control(kFaxOptions)));
    plat::ui::clearMessageBoxCalls();
    EXPECT_EQ(notify(PSN_KILLACTIVE), 0);
    EXPECT_TRUE(boxTexts().empty()) << "skipped once";
    EXPECT_EQ(notify(PSN_KILLACTIVE), 0);
    EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5005)}) << "and asked again the next time";
}

TEST_F(FaxPage, TheSameRecipientAddedTwiceIsAskedAboutAndOkListsItTwice) {
    open();
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(plat::ui::testing::type(control(kFaxNumber), WTEXT("0123")));
        ASSERT_TRUE(plat::ui::testing::type(control(kFaxName), WTEXT("Ada")));
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        ASSERT_TRUE(plat::ui::testing::click(control(kFaxAdd)));
        (void)plat::ui::testing::pump(page);
        EXPECT_EQ(boxTexts().size(), size_t(round)) << "only the second add is a duplicate";
        if (round == 1) expectDuplicateQuestion(0, WTEXT("0123"), WTEXT("Ada"));
    }
    EXPECT_EQ(numbers(fax()->recipients), WTEXT("0123,0123"));
    EXPECT_EQ(text(kFaxNumber), WTEXT("")) << "the entry is reset after an add";
}

TEST_F(FaxPage, AnEntryNumberTheDeviceRefusesIsPutBackAsTheFieldIsLeft) {
    setNumber(kFidNumberMode, 1);
    open();
    HWND number = control(kFaxNumber);
    EXPECT_EQ(SendMessageW(number, EM_GETLIMITTEXT, 0, 0), 3) << "an entry number has three characters";
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    ASSERT_TRUE(plat::ui::testing::type(number, WTEXT("12*")));
    (void)SetFocus(control(kFaxName));
    EXPECT_TRUE(boxTexts().empty());
    (void)SetDlgItemTextW(page, kFaxNumber, WTEXT(""));
    ASSERT_TRUE(plat::ui::testing::type(number, WTEXT("2500")));
    EXPECT_EQ(text(kFaxNumber), WTEXT("250"));
    (void)SetFocus(control(kFaxName));
    EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5035)});
    EXPECT_EQ(text(kFaxNumber), WTEXT("12*")) << "the number accepted before";
    FaxRecipient entry{};
    ASSERT_EQ(FaxRecipient_FromDevmode(workingDevmode(), workingSettings(), &entry), 1);
    EXPECT_EQ(WString(entry.number), WTEXT("12*"));
    // The page's own check tells nothing, keeps the page and moves the focus to the summary.
    plat::ui::clearMessageBoxCalls();
    (void)SetDlgItemTextW(page, kFaxNumber, WTEXT("000"));
    EXPECT_EQ(notify(PSN_KILLACTIVE), 1);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(GetFocus(), control(kFaxEntrySummary));
    EXPECT_EQ(text(kFaxNumber), WTEXT("12*"));
}

// The number field takes the characters of the number's kind and tells a refusal as the field
// is left, with the text accepted before put back; its limit follows setting 1794 when a change
// of the page's settings reaches it.
TEST_F(FaxPage, TheNumberFieldTakesTheCharactersOfItsKindAndItsLimitFollowsIt) {
    const struct {
        UINT64 mode;
        bool capability;
        const WCHAR* typed;
        UINT message;  // 0: taken
    } cases[] = {
        {0, false, WTEXT("0123 45-6#*"), 0},
        {0, false, WTEXT("01a3"), 5099},
        {0, true, WTEXT("+4420"), 5099},
        {1, false, WTEXT("12*"), 0},
        {1, false, WTEXT("12#"), 5042},
        {1, true, WTEXT("1 2"), 5101},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        setNumber(kFidNumberMode, c.mode);
        setDialledCapability(c.capability);
        setText(1795, WTEXT(""), 258);
        open();
        HWND number = control(kFaxNumber);
        const WString before = c.mode ? WTEXT("123") : WTEXT("1");
        (void)SetFocus(number);
        ASSERT_TRUE(plat::ui::testing::type(number, before));
        (void)SetFocus(control(kFaxName));
        (void)SetFocus(number);
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        plat::ui::clearMessageBoxCalls();
        (void)SetDlgItemTextW(page, kFaxNumber, c.typed);  // pasted over what was there
        (void)SetFocus(control(kFaxName));
        const WString shown = text(kFaxNumber);
        FaxRecipient entry{};
        ASSERT_EQ(FaxRecipient_FromDevmode(workingDevmode(), workingSettings(), &entry), 1);
        if (c.message) {
            EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(c.message)}) << k;
            EXPECT_EQ(shown, before) << k;
        } else {
            EXPECT_TRUE(boxTexts().empty()) << k;
            EXPECT_EQ(shown, WString(c.typed));
        }
        EXPECT_EQ(WString(entry.number), shown) << k << ": the setting holds what the field shows";
        close();
    }
    // The limit: 50 for a fax number, 3 once an entry number is typed and the page hears of it.
    setNumber(kFidNumberMode, 0);
    setDialledCapability(false);
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("0123"), WTEXT("Ada"))));
    open();
    EXPECT_EQ(SendMessageW(control(kFaxNumber), EM_GETLIMITTEXT, 0, 0), 50);
    setNumber(kFidNumberMode, 1);
    ASSERT_TRUE(plat::ui::testing::choose(control(kFaxList), 0));
    ASSERT_TRUE(plat::ui::testing::click(control(kFaxEdit)));
    (void)plat::ui::testing::pump(page);
    EXPECT_EQ(SendMessageW(control(kFaxNumber), EM_GETLIMITTEXT, 0, 0), 3);
}

// In the job-time dialog a fax needs a recipient, and sending options that concern one
// recipient among several are asked about, or refused under the directly dialled limit.
TEST_F(FaxPage, TheJobTimeDialogNeedsARecipientAndTellsOfOptionsOfOne) {
    state.sheetFlags = 4;
    open();
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1);
        EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5015)});
    }
    FaxRecipient withSubAddress = recipient(WTEXT("1"), WTEXT("a"));
    std::memcpy(withSubAddress.item5Text, WTEXT("12"), sizeof WTEXT("12"));
    ASSERT_TRUE(push(fax()->recipients, withSubAddress));
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("2"), WTEXT("b"))));
    const WString notice = loaded(4631) + loaded(4634);
    {
        plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1) << "Cancel keeps the page";
        EXPECT_EQ(boxTexts(), std::vector<WString>{notice + loaded(4632)});
    }
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 0);
    }
    {
        // A typed number is added first and the fax then goes only where the notice agrees.
        ASSERT_TRUE(plat::ui::testing::type(control(kFaxNumber), WTEXT("3")));
        plat::ui::ScriptedMessageBoxes boxes({IDOK, IDCANCEL});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1);
        EXPECT_EQ(boxTexts(), (std::vector<WString>{loaded(5005), notice + loaded(4632)}));
        EXPECT_EQ(numbers(fax()->recipients), WTEXT("1,2,3"));
    }
    setDialledCapability(true);
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(notify(PSN_KILLACTIVE), 1) << "refused under the capability";
        EXPECT_EQ(boxTexts(), std::vector<WString>{notice + loaded(5199)});
        ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
        EXPECT_EQ(plat::ui::messageBoxCalls()[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
    }
}

TEST_F(FaxPage, TheThirteenthDirectlyDialledRecipientIsNotAdded) {
    setDialledCapability(true);
    for (int k = 0; k < 12; ++k) ASSERT_TRUE(push(fax()->recipients, recipient(WString(1, WCHAR('a' + k)), WTEXT("n"))));
    open();
    ASSERT_TRUE(plat::ui::testing::type(control(kFaxNumber), WTEXT("0123")));
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    ASSERT_TRUE(plat::ui::testing::click(control(kFaxAdd)));
    (void)plat::ui::testing::pump(page);
    EXPECT_EQ(boxTexts(), std::vector<WString>{loaded(5195)});
    EXPECT_EQ(UiList_Count(fax()->recipients), 12);
    EXPECT_EQ(text(kFaxNumber), WTEXT("0123")) << "the typed number stays to be changed";
}

TEST_F(FaxPage, TheDefaultsEmptyTheListAndTheDialPrefixPageTurnsTheSecondPrefixOnAgain) {
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("1"), WTEXT("a"))));
    open();
    ASSERT_EQ(lines().size(), 1u);
    ASSERT_TRUE(plat::ui::testing::click(control(1090)));
    (void)plat::ui::testing::pump(page);
    EXPECT_EQ(UiList_Count(fax()->recipients), 0);
    EXPECT_TRUE(lines().empty());
    close();

    open(kDialPrefixDialogId, kDialPrefixPageIndex, DialPrefixDlg_Proc);
    for (const UINT64 mode : {UINT64(0), UINT64(1)}) {
        setNumber(kFidPrefixMode, mode);
        setNumber(kFidSecondPrefixFlag, 0);
        ASSERT_TRUE(plat::ui::testing::click(control(1090)));
        (void)plat::ui::testing::pump(page);
        EXPECT_EQ(numberOf(kFidSecondPrefixFlag), mode) << "on again only with printer setting 4111 at 1";
    }
}

// The summary of the one selected recipient: its mode, schedule, sub-address, password and
// prefix, line by line; a single space for none, several or a speed-dial recipient.
TEST_F(FaxPage, TheSelectedRecipientsSummary) {
    FaxRecipient delayed = recipient(WTEXT("1"), WTEXT("a"));
    delayed.item3Selector = 2;
    delayed.itemChoice = 1;
    delayed.item4Number = 5;
    std::memcpy(delayed.item6Text, WTEXT("pw"), sizeof WTEXT("pw"));
    delayed.prefixSelector = 2;
    FaxRecipient polled = recipient(WTEXT("2"), WTEXT("b"));
    polled.item3Selector = 1;
    polled.itemChoice = 2;
    std::memcpy(polled.item5Text, WTEXT("9"), sizeof WTEXT("9"));
    polled.prefixSelector = 1;
    ASSERT_TRUE(push(fax()->recipients, delayed));
    ASSERT_TRUE(push(fax()->recipients, polled));
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("003"), WTEXT("c"), 1)));
    setNumber(kFidModeTwo, 1);
    open();
    HWND list = control(kFaxList);
    const WString crlf = WTEXT("\r\n");
    const struct {
        int selected;
        WString summary;
    } cases[] = {
        {0, loaded(5067) + crlf + WTEXT("Delayed 5") + crlf + loaded(5071) + crlf + loaded(5074)},
        {1, loaded(5066) + crlf + loaded(5069) + crlf + loaded(5070) + crlf + loaded(5073)},
        {2, WTEXT(" ")},
        {-1, WTEXT(" ")},
    };
    for (const auto& c : cases) {
        (void)SendMessageW(list, LB_SETSEL, FALSE, -1);
        if (c.selected >= 0) (void)SendMessageW(list, LB_SETSEL, TRUE, c.selected);
        RecipientSummary_Show(page, list, kFaxSelectedSummary, WTEXT("\r\n"), fax()->recipients);
        EXPECT_EQ(text(kFaxSelectedSummary), c.summary) << c.selected;
    }
    (void)SendMessageW(list, LB_SETSEL, TRUE, 0);
    (void)SendMessageW(list, LB_SETSEL, TRUE, 1);
    RecipientSummary_Show(page, list, kFaxSelectedSummary, WTEXT("\r\n"), fax()->recipients);
    EXPECT_EQ(text(kFaxSelectedSummary), WTEXT(" ")) << "several";
    EXPECT_FALSE(IsWindowVisible(control(kFaxSelectedSummary)));
    EXPECT_FALSE(IsWindowEnabled(control(kFaxSelectedSummary)));
}

// In the job-time dialog the sheet's OK and Cancel say what they do to the fax and grow to the
// left by 30 pixels, Cancel keeping its right edge and OK moving by twice the amount.
TEST_F(FaxPage, TheJobTimeDialogsButtonsAreRelabelledAndGrowLeftwards) {
    state.sheetFlags = 4;
    HWND sheet = CreateWindowExW(0, WC_DIALOG, WTEXT("Job"), WS_POPUP | WS_VISIBLE, 0, 0, 700, 520, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(sheet, nullptr);
    HWND ok = CreateWindowExW(0, WTEXT("BUTTON"), WTEXT("OK"), WS_CHILD | WS_VISIBLE, 400, 480, 80, 24, sheet,
                              reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    HWND cancel = CreateWindowExW(0, WTEXT("BUTTON"), WTEXT("Cancel"), WS_CHILD | WS_VISIBLE, 490, 480, 80, 24, sheet,
                                  reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    const PageItemInfo* info = PageItems_Find(kFaxPageIndex, kFaxPageDialogId);
    ASSERT_NE(info, nullptr);
    const PageDesc pages[] = {{kFaxPageDialogId, nullptr, kFaxPageIndex, *info}};
    state.pageTable = PageTable_Create(pages, 1);
    PROPSHEETPAGEW sheetPage{};
    sheetPage.dwSize = sizeof sheetPage;
    sheetPage.lParam = LPARAM(session);
    page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kFaxPageDialogId), sheet, FaxPageDlg_Proc,
                              LPARAM(&sheetPage));
    ASSERT_NE(page, nullptr);
    host = sheet;
    const auto placeOf = [&](HWND button) {
        RECT r{};
        (void)GetWindowRect(button, &r);
        POINT at{r.left, r.top};
        (void)ScreenToClient(sheet, &at);
        return std::pair<LONG, LONG>{at.x, r.right - r.left};
    };
    const auto caption = [](HWND button) {
        WCHAR t[64] = {};
        const int n = GetWindowTextW(button, t, 64);
        return WString(t, size_t(n > 0 ? n : 0));
    };
    EXPECT_EQ(caption(ok), loaded(5075));
    EXPECT_EQ(caption(cancel), loaded(5076));
    EXPECT_EQ(placeOf(cancel), (std::pair<LONG, LONG>{460, 110}));
    EXPECT_EQ(placeOf(ok), (std::pair<LONG, LONG>{340, 110}));
}

// Off 96 dots per inch the second text is formatted to the width the resource module gives, and
// the fixed-pitch face takes its other height.
TEST_F(FaxPage, TheScreensResolutionPicksTheFaceHeightAndTheSecondTextsWidth) {
    const struct {
        const char* dpi;
        LONG height;
        bool ownWidth;
    } cases[] = {{"96", -12, false}, {"120", -16, true}};
    for (const auto& c : cases) {
        {
            HostSetting screen("M714E_SCREEN_DPI", c.dpi);
            open();
        }
        for (int id : {kFaxList, kFaxSecondText}) {
            LOGFONTW face{};
            ASSERT_EQ(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control(id), WM_GETFONT, 0, 0)), sizeof face, &face),
                      int(sizeof face));
            EXPECT_EQ(face.lfHeight, c.height) << c.dpi << " " << id;
        }
        RECT client{}, format{};
        (void)GetClientRect(control(kFaxSecondText), &client);
        (void)SendMessageW(control(kFaxSecondText), EM_GETRECT, 0, LPARAM(&format));
        EXPECT_EQ(format.right, c.ownWidth ? 300 : client.right) << c.dpi;
        EXPECT_EQ(format.bottom, client.bottom) << c.dpi;
        close();
    }
}

// The page with a filled list drawn to a picture that passes the picture check; the lines, in
// the fixed-pitch face, lie inside the list and end where their text ends.
TEST_F(FaxPage, APictureOfAFilledList) {
    installFaces();
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("0123-4567"), WTEXT("Ada Lovelace"))));
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("+44 20 7946 0958 1234"), WTEXT("Analytical Engine Society"))));
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("12"), WTEXT("Speed dial"), 1)));
    ASSERT_TRUE(push(fax()->recipients, recipient(WTEXT("555"), WTEXT("Grace"))));
    open();
    const std::vector<WString> shown = wholeLines(kFaxList);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(shown[1].find(WTEXT("...")), WString::npos) << "a long number ends in periods";
    EXPECT_EQ(shown[2].substr(0, 3), WTEXT("012")) << "an entry number in three digits";
    RECT client{}, last{};
    (void)GetClientRect(control(kFaxList), &client);
    (void)SendMessageW(control(kFaxList), LB_GETITEMRECT, 3, LPARAM(&last));
    EXPECT_LE(last.bottom, client.bottom) << "the four lines are all shown";
    (void)plat::ui::testing::choose(control(kFaxList), 0);
    (void)plat::ui::testing::pump(page);
    EXPECT_EQ(pictureVerdict(host, "fax_page"), "ok\n");
}

}  // namespace

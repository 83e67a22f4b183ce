// The common property sheet over a test sheet function of two pages: the order of its reasons,
// the header's flags on the sheet, the user's answer and a page's own result as SET_RESULT and
// the caller see them, and a function that refuses INIT.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "compstui.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"

namespace ui = plat::ui::testing;

namespace {

constexpr int kApplyButtonId = 0x3021;

INT_PTR CALLBACK pageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// What the sheet function was asked and answered.
struct SheetRun {
    std::vector<WORD> reasons;
    WORD headerFlags = PSUIHDRF_PROPTITLE;
    bool refuseInit = false;
    bool setResultEarly = false;  // a page's own result before the user's answer
    LRESULT reported = -1;
    HANDLE reportedHandle = nullptr;
    LPARAM destroyParam = -1;
    HANDLE sheetHandle = nullptr;
    WCHAR title[64] = u"Office Printing Preferences";
};

LONG CALLBACK sheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
    SheetRun* run = reinterpret_cast<SheetRun*>(info->lParamInit);
    run->reasons.push_back(info->Reason);
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            if (run->refuseInit) return -1;
            run->sheetHandle = info->hComPropSheet;
            for (WORD id : {101, 102}) {
                PROPSHEETPAGEW page{};
                page.dwSize = sizeof page;
                page.hInstance = GetModuleHandleW(nullptr);
                page.pszTemplate = MAKEINTRESOURCEW(id);
                page.pfnDlgProc = pageProc;
                HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
                if (!handle || !info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, LPARAM(handle), 0))
                    return -1;
            }
            if (run->setResultEarly)
                (void)info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, LPARAM(0x77), 5);
            info->UserData = ULONG_PTR(run);
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
            header->Flags = run->headerFlags;
            header->pTitle = run->title;
            header->hInst = GetModuleHandleW(nullptr);
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT: {
            auto* set = reinterpret_cast<PSETRESULT_INFO>(lParam);
            run->reported = set->Result;
            run->reportedHandle = set->hSetResult;
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY: run->destroyParam = lParam; return 1;
        default: return -1;
    }
}

struct Case {
    const char* name;
    int button;          // PSBTN_OK or PSBTN_CANCEL
    WORD headerFlags;
    bool setResultEarly;
    LONG answer;
    LRESULT reported;
};

class CommonSheet : public ::testing::TestWithParam<Case> {};

TEST_P(CommonSheet, ReasonsAnswerAndResult) {
    const Case& c = GetParam();
    SheetRun run;
    run.headerFlags = c.headerFlags;
    run.setResultEarly = c.setResultEarly;
    bool hadApply = true;
    std::u16string caption;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        hadApply = GetDlgItem(sheet, kApplyButtonId) != nullptr;
        WCHAR text[128] = {};
        GetWindowTextW(sheet, text, 128);
        caption = text;
        EXPECT_TRUE(ui::chooseSheetPage(sheet, 1));  // two pages
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, c.button)));
    }});
    DWORD result = 0xDEAD;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, sheetFunction, LPARAM(&run), &result), c.answer);
    EXPECT_EQ(run.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                              PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}));
    EXPECT_EQ(run.reported, c.reported);
    EXPECT_EQ(result, DWORD(c.reported));
    EXPECT_EQ(run.reportedHandle, c.setResultEarly ? HANDLE(0x77) : run.sheetHandle);
    EXPECT_EQ(run.destroyParam, c.answer == IDOK ? 1 : 0);
    EXPECT_EQ(hadApply, !(c.headerFlags & PSUIHDRF_NOAPPLYNOW));
    EXPECT_NE(caption.find(u"Office Printing Preferences"), std::u16string::npos) << std::string(caption.begin(), caption.end());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CommonSheet,
    ::testing::Values(Case{"ok", PSBTN_OK, PSUIHDRF_PROPTITLE, false, IDOK, IDOK},
                      Case{"cancel", PSBTN_CANCEL, PSUIHDRF_PROPTITLE, false, IDCANCEL, IDCANCEL},
                      Case{"noapply", PSBTN_OK, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE, false, IDOK, IDOK},
                      Case{"pageresult", PSBTN_OK, PSUIHDRF_NOAPPLYNOW, true, IDOK, 5}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CommonSheetRefused, AFunctionRefusingInitShowsNoSheet) {
    SheetRun run;
    run.refuseInit = true;
    bool shown = false;
    plat::ui::ScriptedModalSteps steps({[&](HWND) { shown = true; }});
    DWORD result = 0xDEAD;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, sheetFunction, LPARAM(&run), &result), ERR_CPSUI_GETLASTERROR);
    EXPECT_FALSE(shown);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 1u);
    EXPECT_EQ(run.reasons, std::vector<WORD>{PROPSHEETUI_REASON_INIT});
    EXPECT_EQ(result, 0xDEADu);
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, nullptr, 0, &result), ERR_CPSUI_GETLASTERROR);
}

// A page a sheet function describes (CPSFUNC_ADD_PROPSHEETPAGEW) and makes the start page
// (CPSFUNC_SET_HSTARTPAGE): the sheet opens on it, it hears the sheet's notifications with its
// own lParam, and an apply it refuses (PSNRET_INVALID through DWLP_MSGRESULT) keeps the sheet
// open until it accepts.
struct OwnPage {
    std::vector<UINT> heard;
    int refusals = 1;
    LONG_PTR unknownStart = -1;
};

INT_PTR CALLBACK ownPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
        return TRUE;
    }
    auto* own = reinterpret_cast<OwnPage*>(GetWindowLongPtrW(page, DWLP_USER));
    if (message != WM_NOTIFY || !own) return FALSE;
    const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
    own->heard.push_back(code);
    LONG_PTR answer = PSNRET_NOERROR;
    if (code == PSN_APPLY && own->refusals > 0) {
        --own->refusals;
        answer = PSNRET_INVALID;
    }
    SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
    return TRUE;
}

LONG CALLBACK ownPageSheet(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* own = reinterpret_cast<OwnPage*>(info->lParamInit);
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            PROPSHEETPAGEW first{};
            first.dwSize = sizeof first;
            first.hInstance = GetModuleHandleW(nullptr);
            first.pszTemplate = MAKEINTRESOURCEW(101);
            first.pfnDlgProc = pageProc;
            if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, LPARAM(&first), 0)) return -1;
            PROPSHEETPAGEW mine = first;
            mine.pszTemplate = MAKEINTRESOURCEW(102);
            mine.pfnDlgProc = ownPageProc;
            mine.lParam = LPARAM(own);
            const LONG_PTR handle = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, LPARAM(&mine), 0);
            if (!handle || info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_HSTARTPAGE, LPARAM(handle), 0) <= 0)
                return -1;
            own->unknownStart = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_HSTARTPAGE, LPARAM(0x1234), 0);
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
            header->pTitle = const_cast<LPWSTR>(u"Own Page");
            return 1;
        }
        default: return 1;
    }
}

TEST(CommonSheetOwnPages, TheStartPageHearsTheSheetAndCanRefuseApply) {
    OwnPage own;
    bool startedOnIt = false, openAfterRefusal = false;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        startedOnIt = page && GetDlgItem(page, 1002) != nullptr;
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
        openAfterRefusal = IsWindow(sheet) && IsWindowVisible(sheet);
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
    }});
    DWORD result = 0;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, ownPageSheet, LPARAM(&own), &result), IDOK);
    EXPECT_TRUE(startedOnIt);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(own.unknownStart, 0) << "a page the sheet never added";
    ASSERT_FALSE(own.heard.empty());
    EXPECT_EQ(own.heard.front(), UINT(PSN_SETACTIVE));
    size_t applies = 0;
    for (UINT code : own.heard) applies += code == UINT(PSN_APPLY);
    EXPECT_EQ(applies, 2u);
}

}  // namespace

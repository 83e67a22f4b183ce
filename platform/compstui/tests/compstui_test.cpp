// The common property sheet over a test sheet function of two pages: the order of its reasons,
// the header's flags on the sheet, the user's answer and a page's own result as SET_RESULT and
// the caller see them, and a function that refuses INIT; a group of option items on the tree page
// with the images of its items' states, read from the drawn page by PIL.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compstui.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"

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

// A tree of three list items: one whose current choice is constrained, one that cannot be
// changed, one plain. Each row carries its state's image; in the drawn tree the constrained row
// shows the yellow warning sign and the fixed row the grey no-entry sign left of its text, the
// plain row neither, and every row its name and choice as text without marks.
struct TreeRun {
    WCHAR names[3][16] = {u"Stapling", u"Folding", u"Punch"};
    WCHAR choices[2][8] = {u"None", u"On"};
    OPTPARAM params[3][2] = {};
    OPTTYPE types[3] = {};
    OPTITEM items[3] = {};
    COMPROPSHEETUI ui{};
    DLGPAGE page{};
    WCHAR tab[16] = u"Advanced";
};

LONG CALLBACK treeSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* run = reinterpret_cast<TreeRun*>(info->lParamInit);
    if (info->Reason == PROPSHEETUI_REASON_INIT)
        return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, LPARAM(&run->ui), 0) ? 1 : -1;
    if (info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
        reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam)->pTitle = run->tab;
        return 1;
    }
    return 1;
}

TEST(CommonSheetTree, RowsShowTheImagesOfTheirStates) {
    TreeRun run;
    for (int i = 0; i < 3; ++i) {
        for (int o = 0; o < 2; ++o) {
            run.params[i][o].cbSize = sizeof(OPTPARAM);
            run.params[i][o].pData = run.choices[o];
        }
        run.types[i].cbSize = sizeof(OPTTYPE);
        run.types[i].Type = TVOT_LISTBOX;
        run.types[i].Count = 2;
        run.types[i].pOptParam = run.params[i];
        run.items[i].cbSize = sizeof(OPTITEM);
        run.items[i].pName = run.names[i];
        run.items[i].pOptType = &run.types[i];
        run.items[i].Sel = 1;
    }
    run.params[0][1].Flags = OPTPF_OVERLAY_WARNING_ICON;
    run.items[1].Flags = OPTIF_DISABLED;
    run.ui.cbSize = sizeof run.ui;
    run.ui.pOptItem = run.items;
    run.ui.cOptItem = 3;
    run.ui.pOptItemName = run.tab;
    run.page.cbSize = sizeof run.page;
    run.page.pTabName = run.tab;
    run.ui.pDlgPage = &run.page;
    run.ui.cDlgPage = 1;
    const std::string png = std::string(std::getenv("M714E_HOST_ROOT")) + "/tree_states.png";
    std::vector<RECT> rows;
    std::vector<std::u16string> texts;
    std::vector<int> images;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        HWND tree = FindWindowExW(FindWindowExW(PropSheet_GetCurrentPageHwnd(sheet), nullptr, u"CompstuiTreeArea", nullptr), nullptr, WC_TREEVIEWW, nullptr);
        ASSERT_NE(tree, nullptr);
        for (auto node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); node;
             node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, LPARAM(node)))) {
            WCHAR text[64] = {};
            TVITEMW item{};
            item.mask = TVIF_TEXT | TVIF_IMAGE;
            item.hItem = node;
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(tree, TVM_GETITEMW, 0, LPARAM(&item));
            texts.emplace_back(text);
            images.push_back(item.iImage);
            RECT r{};
            std::memcpy(&r, &node, sizeof node);
            SendMessageW(tree, TVM_GETITEMRECT, TRUE, LPARAM(&r));
            rows.push_back(r);
        }
        EXPECT_TRUE(plat::ui::renderWindowPng(tree, png));
        EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    DWORD result = 0;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, treeSheetFunction, LPARAM(&run), &result), IDCANCEL);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Stapling: On", u"Folding: On", u"Punch: On"}));
    EXPECT_NE(images[0], images[2]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[0], images[1]);
    // Per row, the yellow and the mid-grey pixels left of its text.
    std::string bands;
    for (const RECT& r : rows)
        bands += " " + std::to_string(r.top) + ":" + std::to_string(r.bottom) + ":" + std::to_string(r.left);
    const auto counted = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('RGB')\n"
        "for band in sys.argv[2:]:\n"
        "    top, bottom, left = map(int, band.split(':'))\n"
        "    px = [im.getpixel((x, y)) for y in range(top, bottom) for x in range(0, left)]\n"
        "    yellow = sum(1 for r, g, b in px if r > 200 and g > 150 and b < 80)\n"
        "    grey = sum(1 for r, g, b in px if r == g == b and 0x70 <= r <= 0x90)\n"
        "    print(yellow, grey)\n\" '" + png + "'" + bands);
    ASSERT_EQ(counted.status, 0) << counted.err;
    std::vector<int> n;
    for (const char* p = counted.out.c_str(); *p;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        n.push_back(int(v));
        p = end;
    }
    ASSERT_EQ(n.size(), 6u) << counted.out;
    EXPECT_GT(n[0], 20) << "the constrained row's warning sign";
    EXPECT_EQ(n[1], 0);
    EXPECT_EQ(n[2], 0);
    EXPECT_GT(n[3], 40) << "the fixed row's grey sign";
    EXPECT_EQ(n[4], 0);
    EXPECT_EQ(n[5], 0) << "the plain row has no sign";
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

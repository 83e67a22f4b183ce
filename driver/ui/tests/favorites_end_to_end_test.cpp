// A built-in favourite of the M714e's description from an application's prompt to the printed
// job: the preferences opened through DocumentPropertiesW with DM_IN_PROMPT, the favourite chosen
// in the first page's list and OK pressed through the test API; the device mode it gives back
// holds the favourite's paper and duplex, and a document printed with it through the engine and
// drvrender carries them in its job as the strict outside reader decodes it; kept as the user's
// default in the printer's preferences, the suite's main job prints with them. After another
// change the list's field shows the modified prefix, and its picture passes the picture check.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "m714e_install.h"
#include "main_job_child.h"
#include "picture_check.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "win/plat.h"
#include "wtext.h"

namespace fs = std::filesystem;
namespace ui = plat::ui::testing;

namespace {

constexpr INT32 kFavoriteList = 1013, kDuplexList = 1012;
constexpr UINT kMsgNextChoice = 2532;
constexpr short kPaperLetter = 1;

class FavoritesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m714e::hosts::stageDescription());
        ASSERT_TRUE(m714e::hosts::stageDriverModules());
        ASSERT_TRUE(m714e::hosts::addDriver());
        printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, WTEXT("test"), true);
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
    }
    // The preferences of the prompt over the application's device mode, `step` run on the first
    // page, then OK. The answer.
    LONG prompt(const std::vector<BYTE>& in, std::vector<BYTE>* out, const std::function<void(HWND page)>& step) {
        out->assign(1548, 0);
        plat::ui::ScriptedMessageBoxes notices({}, IDOK);
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
            (void)ui::pump(sheet);
            HWND page = PropSheet_GetCurrentPageHwnd(sheet);
            EXPECT_NE(GetDlgItem(page, kFavoriteList), nullptr) << "the first page";
            step(page);
            EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
        }});
        const LONG answer =
            DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out->data()),
                                const_cast<DEVMODEW*>(reinterpret_cast<const DEVMODEW*>(in.data())),
                                DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        return answer;
    }
    // The favourite of the name chosen in the list as a user chooses it.
    static void choose(HWND page, const WCHAR* name) {
        HWND list = GetDlgItem(page, kFavoriteList);
        const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
        LRESULT found = CB_ERR;
        for (LRESULT i = 0; i < count && found == CB_ERR; ++i) {
            WCHAR text[128] = {};
            if (SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(i), 0) < 128) (void)SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            if (WString(text) == name) found = i;
        }
        ASSERT_NE(found, CB_ERR) << "the list offers the favourite";
        (void)SendMessageW(list, CB_SETCURSEL, WPARAM(found), 0);
        (void)SendMessageW(page, WM_COMMAND, MAKEWPARAM(kFavoriteList, CBN_SELCHANGE), LPARAM(list));
    }
    // The first page carries one tab tip per tab of the sheet, each with its tab's title, on one of
    // the tooltips among the top-level windows.
    static void expectTabTips(HWND page) {
        std::vector<HWND> tips;
        for (HWND w = GetWindow(GetParent(page), GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
            WCHAR name[32] = {};
            if (GetClassNameW(w, name, 32) && WString(name) == TOOLTIPS_CLASSW) tips.push_back(w);
        }
        HWND tabs = PropSheet_GetTabControl(GetParent(page));
        const LRESULT count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
        EXPECT_GT(count, 1);
        for (LRESULT k = 0; k <= count; ++k) {
            WCHAR title[64] = {}, text[64] = {};
            TCITEMW tab{};
            tab.mask = TCIF_TEXT;
            tab.pszText = title;
            tab.cchTextMax = 64;
            (void)SendMessageW(tabs, TCM_GETITEMW, WPARAM(k), LPARAM(&tab));
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = page;
            tool.uId = UINT_PTR(7010 + k);
            tool.lpszText = text;
            bool found = false;
            for (HWND tip : tips)
                if (SendMessageW(tip, TTM_GETTOOLINFOW, 0, LPARAM(&tool))) {
                    found = true;
                    (void)SendMessageW(tip, TTM_GETTEXTW, 64, LPARAM(&tool));
                }
            EXPECT_EQ(found, k < count) << k;
            if (found) { EXPECT_EQ(WString(text), WString(title)) << k; }
        }
    }
    // One page printed with the device mode as an application prints it; the spool file.
    fs::path print(std::vector<BYTE> devmode) {
        HDC dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        DOCINFOW info{sizeof(DOCINFOW), WTEXT("favourite"), nullptr, nullptr, 0};
        const int job = StartDocW(dc, &info);
        EXPECT_GT(job, 0);
        EXPECT_GT(StartPage(dc), 0);
        (void)Rectangle(dc, 600, 600, 4060, 900);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        char file[64];
        std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
        return plat::hostPath(plat::fromUtf8(file));
    }
    // The application's device mode: the printer's defaults on A4.
    std::vector<BYTE> onA4() {
        std::vector<BYTE> dm(1548, 0);
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                                      DM_OUT_BUFFER),
                  IDOK);
        auto* mode = reinterpret_cast<DEVMODEW*>(dm.data());
        mode->dmPaperSize = DMPAPER_A4;
        mode->dmFields |= DM_PAPERSIZE;
        return dm;
    }
    // The width the text inks in the page's picture just taken, within the field's band.
    static LONG inkWidth(const RECT& band) {
        const std::string image = (fs::path(std::getenv("M714E_HOST_ROOT")) / "favourites_modified.png").string();
        const auto columns = m714e::test::capture("/usr/bin/python3 " + std::string(M714E_INK_CHECK) + " '" + image +
                                                  "' " + std::to_string(band.left + 3) + " " + std::to_string(band.top + 2) +
                                                  " " + std::to_string(band.right) + " " + std::to_string(band.bottom - 2));
        long first = 0, last = -1;
        return std::sscanf(columns.out.c_str(), "%ld %ld", &first, &last) == 2 ? LONG(last - first + 1) : 0;
    }
    HANDLE printer = nullptr;
};

TEST_F(FavoritesEndToEnd, ABuiltInFavouriteChosenInThePromptReachesThePrintedJob) {
    const std::vector<BYTE> application = onA4();
    ASSERT_EQ(reinterpret_cast<const DEVMODEW*>(application.data())->dmDuplex, DMDUP_SIMPLEX);

    std::vector<BYTE> chosen;
    ASSERT_EQ(prompt(application, &chosen, [](HWND page) {
                  expectTabTips(page);
                  choose(page, WTEXT("Booklet"));
              }),
              IDOK);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(chosen.data());
    EXPECT_EQ(DWORD(dm->dmSize) + dm->dmDriverExtra, 1548u);
    EXPECT_EQ(dm->dmPaperSize, kPaperLetter);
    EXPECT_EQ(dm->dmDuplex, DMDUP_HORIZONTAL) << "two-sided on the short edge";
    EXPECT_EQ(WString(dm->dmFormName), WTEXT("Letter"));

    const fs::path spooled = print(chosen);
    ASSERT_TRUE(fs::exists(spooled)) << spooled;
    const auto document = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " --state '" +
                                               spooled.string() + "'");
    ASSERT_EQ(document.status, 0) << document.out;
    auto has = [&](const std::string& text) { return document.out.find(text) != std::string::npos; };
    EXPECT_TRUE(has("MediaSize=ubyte:0")) << "Letter\n" << document.out;
    EXPECT_TRUE(has("@PJL SET DUPLEX=ON")) << document.out;
    EXPECT_TRUE(has("@PJL COMMENT TZJOBINFO PAGEINFO=SIZE[215.9X279.4]")) << document.out;
    EXPECT_TRUE(has("@PJL COMMENT TZJOBINFO DUPLEXTYPE=TUMBLE")) << "the short edge\n" << document.out;
}

// The same favourite as a person sets it for good: the printer's preferences opened as the
// printers folder opens them, the favourite chosen and confirmed, then the suite's main job run
// as a person runs it. The job it prints with the user's default is on the favourite's paper,
// two-sided on the short edge, on both its pages.
TEST_F(FavoritesEndToEnd, AFavouriteSetInThePrintersPreferencesIsPrintedByTheMainJob) {
    std::vector<BYTE> chosen;
    ASSERT_EQ(main_job_child::setPreferences(printer,
                                             {[&](HWND sheet) {
                                                 (void)ui::pump(sheet);
                                                 HWND page = PropSheet_GetCurrentPageHwnd(sheet);
                                                 choose(page, WTEXT("Booklet"));
                                                 EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_OK)));
                                             }},
                                             &chosen),
              IDOK);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(chosen.data());
    EXPECT_EQ(dm->dmPaperSize, kPaperLetter);
    EXPECT_EQ(dm->dmDuplex, DMDUP_HORIZONTAL);

    const main_job_child::Run job = main_job_child::runMainJob(WTEXT("Booklet favourite"));
    ASSERT_EQ(job.code, 0u) << job.report;
    EXPECT_NE(job.report.find("[ ok ] device mode through DocumentPropertiesW: 1548 bytes, 2 copies, paper size 1, "),
              std::string::npos)
        << "the user's default taken for the job\n"
        << job.report;
    ASSERT_EQ(job.spooled.size(), 1u) << job.report;
    const auto document = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " --state '" +
                                               job.spooled[0].string() + "'");
    ASSERT_EQ(document.status, 0) << document.out;
    const struct {
        const char* line;
        long times;
    } expected[] = {{"BeginPage Orientation=ubyte:0 MediaSource=ubyte:1 MediaSize=ubyte:0", 2},
                    {"@PJL COMMENT TZJOBINFO PAGEINFO=SIZE[215.9X279.4]", 2},
                    {"@PJL SET DUPLEX=ON", 1},
                    {"@PJL COMMENT TZJOBINFO DUPLEXTYPE=TUMBLE", 1},
                    {"@PJL COMMENT TZJOBINFO DUPLEXTYPE=DUPLEX", 0},
                    {"@PJL COMMENT DNAME=Booklet favourite", 1}};
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < document.out.size(); at = end + 1) {
        end = std::min(document.out.find('\n', at), document.out.size());
        lines.push_back(document.out.substr(at, end - at));
    }
    for (const auto& e : expected)
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind(e.line, 0) == 0; }),
                  e.times)
            << e.line << "\n"
            << document.out;
}

// A fresh sheet over the printer's own settings shows the favourite they match, the standard
// one, with no prefix: the field's ink is as wide as the name alone.
TEST_F(FavoritesEndToEnd, AFreshSheetShowsTheFavouriteItsSettingsMatch) {
    (void)picture_check::installScreenFont(M714E_FONT_DIR);
    LONG inked = 0, nameWidth = 0;
    WString selected;
    std::vector<BYTE> chosen, application(1548, 0);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(application.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    ASSERT_EQ(prompt(application, &chosen,
                     [&](HWND page) {
                         (void)ui::pump(page);
                         ASSERT_EQ(picture_check::pictureVerdict(page, "favourites_modified", M714E_PNG_CHECK), "ok\n");
                         HWND list = GetDlgItem(page, kFavoriteList);
                         WCHAR text[64] = {};
                         const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
                         if (at >= 0 && SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(at), 0) < 64)
                             (void)SendMessageW(list, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
                         selected = text;
                         RECT field{};
                         ASSERT_TRUE(GetClientRect(list, &field));
                         (void)MapWindowPoints(list, page, reinterpret_cast<POINT*>(&field), 2);
                         field.bottom = std::min(field.bottom, LONG(field.top + 22));
                         field.right -= field.bottom - field.top;
                         inked = inkWidth(field);
                         HDC dc = GetDC(list);
                         HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(list, WM_GETFONT, 0, 0)));
                         SIZE name{};
                         (void)GetTextExtentPoint32W(dc, WTEXT("Standard"), 8, &name);
                         (void)SelectObject(dc, old);
                         (void)ReleaseDC(list, dc);
                         nameWidth = name.cx;
                     }),
              IDOK);
    EXPECT_EQ(selected, WTEXT("Standard"));
    EXPECT_GT(inked, nameWidth / 2) << "the name is drawn";
    EXPECT_LE(inked, nameWidth + 1) << "and nothing before it";
}

TEST_F(FavoritesEndToEnd, AnotherChangeShowsTheModifiedPrefixInTheListsPicture) {
    (void)picture_check::installScreenFont(M714E_FONT_DIR);
    std::string verdict;
    LONG inked = 0, wholeWidth = 0, nameWidth = 0;
    std::vector<BYTE> chosen;
    ASSERT_EQ(prompt(onA4(), &chosen,
                     [&](HWND page) {
                         choose(page, WTEXT("Booklet"));
                         // Another setting changed: the duplex list stepped to its next entry, as the
                         // sheet's summary steps it.
                         (void)SendMessageW(page, kMsgNextChoice, WPARAM(kDuplexList), 0);
                         (void)ui::pump(page);
                         verdict = picture_check::pictureVerdict(page, "favourites_modified", M714E_PNG_CHECK);
                         HWND list = GetDlgItem(page, kFavoriteList);
                         RECT field{};
                         ASSERT_TRUE(GetClientRect(list, &field));
                         (void)MapWindowPoints(list, page, reinterpret_cast<POINT*>(&field), 2);
                         // The field's selection band, short of its frame and its arrow button.
                         field.bottom = std::min(field.bottom, LONG(field.top + 22));
                         field.right -= field.bottom - field.top;
                         inked = inkWidth(field);
                         HDC dc = GetDC(list);
                         HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(list, WM_GETFONT, 0, 0)));
                         SIZE whole{}, name{};
                         (void)GetTextExtentPoint32W(dc, WTEXT("(Modified) Booklet"), 18, &whole);
                         (void)GetTextExtentPoint32W(dc, WTEXT("Booklet"), 7, &name);
                         (void)SelectObject(dc, old);
                         (void)ReleaseDC(list, dc);
                         wholeWidth = whole.cx;
                         nameWidth = name.cx;
                     }),
              IDOK);
    EXPECT_EQ(verdict, "ok\n");
    // The field's text is the prefixed name: its ink as wide as that text, well past the name's.
    EXPECT_GT(inked, nameWidth + (wholeWidth - nameWidth) / 2);
    EXPECT_LE(inked, wholeWidth + 1);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(chosen.data());
    EXPECT_NE(dm->dmDuplex, DMDUP_HORIZONTAL) << "the duplex setting was changed after the favourite";
}

}  // namespace

// The first page's status-monitor link pictures in a property sheet over the staged driver, with
// the monitor's stand-in in the driver's folder: the link picture follows "BidiLink" on its poll
// timer of the platform clock while the page is active, the device picture starts the monitor at
// a click while the link applies, and neither does anything over a description without the link.
// The page's picture, the link shown and hidden, passes the picture check.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <winreg.h>
#include <winuser.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ctl_walk.h"
#include "ddd_facts.h"
#include "page_items.h"
#include "page_one.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"
#include "staged_driver.h"
#include "status_link.h"
#include "status_monitor_record.h"
#include "status_pictures.h"
#include "test_python.h"
#include "ui_session.h"
#include "win/plat.h"
#include "win/plat_clock.h"
#include "wtext.h"

namespace ui = plat::ui::testing;

namespace {

constexpr WORD kFidLinkOn = 5199, kFidDeviceAddress = 8209;
constexpr INT32 kFirstPage = 1, kSecondPage = 2, kFirstTemplate = 518, kSecondTemplate = 566;
constexpr INT32 kDevicePicture = 1187, kLinkPicture = 3856;
// The link picture's poll: timer 1 of the picture, every 5000 ms of the platform clock.
constexpr UINT_PTR kPollTimer = 1;
constexpr DWORD kPollPeriod = 5000;

// Whether the control's own style shows it (its page may be hidden behind another).
bool shown(HWND page, int id) { return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }

DWORD monitorStarts() {
    HKEY key = nullptr;
    DWORD count = 0, size = sizeof count;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMonitorRecordKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    if (RegQueryValueExW(key, kMonitorRecordStarts, nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size) !=
        ERROR_SUCCESS)
        count = 0;
    RegCloseKey(key);
    return count;
}

class StatusPictures : public StagedDriver {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StagedDriver::SetUp());
        ASSERT_TRUE(setText(kFidDeviceAddress, WTEXT("192.0.2.41")));
        ASSERT_TRUE(setNumber(kFidLinkOn, 1));
        ASSERT_EQ(StatusLink_StoreKeyName(printer, description, nullptr), 1);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, kMonitorRecordKey);
        plat::setClock(clock);
    }
    void TearDown() override {
        plat::setClock(nullptr);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, kMonitorRecordKey);
        setLink(0);
        StagedDriver::TearDown();
    }
    // "BidiLink" as the monitor leaves it: the value, or none at all.
    void setLink(DWORD value, bool present = true) {
        if (present) {
            ASSERT_EQ(StatusLink_WriteValue(printer, description, &value, sizeof value, REG_DWORD, WTEXT("BidiLink")), 1);
            return;
        }
        DWORD zero = 0;
        ASSERT_EQ(StatusLink_WriteValue(printer, description, &zero, sizeof zero, REG_DWORD, WTEXT("BidiLink")), 1);
        WCHAR key[MAX_PATH] = {};
        ASSERT_EQ(StatusLink_StoreKeyName(printer, description, key), 1);
        WCHAR sub[64] = {};
        ASSERT_GT(LoadStringW(ResModule_Get(), 5324, sub, 64), 0);
        const WString path = WString(key) + WTEXT("\\") + sub;
        HKEY link = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &link), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueW(link, WTEXT("BidiLink")), ERROR_SUCCESS);
        RegCloseKey(link);
    }
    // The generated rows of the first page's two link pictures, in a page of their own.
    static std::vector<CtlItem> linkRows() {
        const PageItemInfo* info = PageItems_Find(kFirstPage, kFirstTemplate);
        std::vector<CtlItem> rows;
        for (WORD i = 0; info && i < info->count; ++i)
            if (info->items[i].controlId == kDevicePicture || info->items[i].controlId == kLinkPicture)
                rows.push_back(info->items[i]);
        EXPECT_EQ(rows.size(), 2u);
        return rows;
    }
    // The sheet of the first page and a second one over the working pair as the case set it, run
    // with the step; the sheet's state gets `capabilities` after the description's.
    void runSheet(const std::function<void(HWND sheet)>& step, DWORD highCapabilities = 0) {
        SettingsSet source{};
        ASSERT_EQ(SettingsSet_Create(&source), 1);
        std::memcpy(source.devmode, devmode.get(), sizeof(DrvDevmode));
        std::memcpy(source.printerSettings, settings.get(), sizeof(PrinterDataBlock));
        SheetState state{};
        state.printer = printer;
        state.printerName = const_cast<WCHAR*>(m714e::hosts::kPrinterName);
        state.description = description;
        state.permission = 1;
        ASSERT_EQ(SheetState_LoadCapabilities(&state, description), 1);
        state.capabilities[1] |= highCapabilities;
        state.noticesDone = 1;
        const std::vector<CtlItem> rows = linkRows();
        const PageDesc pages[] = {{kFirstTemplate, nullptr, kFirstPage, {rows.data(), WORD(rows.size()), 0, nullptr, nullptr, 0}},
                                  {kSecondTemplate, nullptr, kSecondPage, {nullptr, 0, 0, nullptr, nullptr, 0}}};
        state.pageTable = PageTable_Create(pages, 2);
        ASSERT_NE(state.pageTable, nullptr);
        UiSession* session = UiSession_Alloc(nullptr, &state, &source, nullptr);
        ASSERT_NE(session, nullptr);
        PROPSHEETPAGEW p[2]{};
        const INT32 templates[2] = {kFirstTemplate, kSecondTemplate};
        const DLGPROC procedures[2] = {Page1Dlg_Proc, Page2Dlg_Proc};
        for (int k = 0; k < 2; ++k) {
            p[k].dwSize = sizeof p[k];
            p[k].hInstance = ResModule_Get();
            p[k].pszTemplate = MAKEINTRESOURCEW(templates[k]);
            p[k].pfnDlgProc = procedures[k];
            p[k].lParam = LPARAM(session);
        }
        PROPSHEETHEADERW h{};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = WTEXT("M714e Printing Preferences");
        h.nPages = 2;
        h.ppsp = p;
        bool ran = false;
        {
            plat::ui::ScriptedModalSteps scripted({[&](HWND sheet) {
                ran = true;
                (void)ui::pump(sheet);
                first = PropSheet_GetCurrentPageHwnd(sheet);
                step(sheet);
                if (IsWindow(sheet)) {
                    EXPECT_TRUE(ui::click(ui::sheetButton(sheet, PSBTN_CANCEL)));
                }
            }});
            (void)PropertySheetW(&h);
        }
        EXPECT_TRUE(ran);
        (void)SheetState_FreeTabInfo(&state);
        (void)SheetState_SetTooltip(&state, kHostPage, nullptr);
        EXPECT_EQ(UiSession_Free(&session), 1);
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        (void)SettingsSet_Free(&source);
    }
    // The clock moved on by `ms` and what it made due dispatched.
    void wait(HWND sheet, DWORD ms) {
        clock->advance(ms);
        (void)ui::pump(sheet);
    }
    // The first page, active as the sheet opens.
    HWND firstPage(HWND) const { return first; }
    HWND first = nullptr;
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
};

}  // namespace

// The generated first page names the link's procedures: the device picture keeps its layered
// picture and takes the link's window procedure, the link picture its bitmap, handler and procedure.
TEST_F(StatusPictures, TheFirstPagesPicturesCarryTheLinksProcedures) {
    for (INT32 dialogId : {518, 3856, 580}) {
        SCOPED_TRACE(dialogId);
        const PageItemInfo* info = PageItems_Find(kFirstPage, dialogId);
        ASSERT_NE(info, nullptr);
        int found = 0;
        for (WORD i = 0; i < info->count; ++i) {
            const CtlItem& row = info->items[i];
            if (row.controlId == kDevicePicture) {
                ++found;
                EXPECT_EQ(row.extra, &kPictureStatusLinkIcon);
            } else if (row.controlId == kLinkPicture) {
                ++found;
                EXPECT_EQ(row.extra, &kPictureStatusPoll);
                EXPECT_EQ(row.handler, StatusLinkPoll_Handler);
            }
        }
        EXPECT_EQ(found, 2);
    }
    EXPECT_EQ(kPictureStatusLinkIcon.commandId, 1187u);
    EXPECT_EQ(kPictureStatusPoll.bitmapId, 5651u);
}

// While the page is active the link picture shows within one period of the timer after
// "BidiLink" becomes 1 (its first 16 bits), and hides again for another value or none; leaving
// the page stops the timer, and coming back reads the link at once.
TEST_F(StatusPictures, TheLinkPictureFollowsTheMonitorsLinkWhileThePageIsActive) {
    ASSERT_NO_FATAL_FAILURE(setLink(0, false));
    runSheet([&](HWND sheet) {
        HWND page = firstPage(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(shown(page, kLinkPicture)) << "no link value at activation";
        const struct {
            const char* what;
            DWORD value;
            bool present;
            bool visible;
        } steps[] = {
            {"1", 1, true, true},
            {"2", 2, true, false},
            {"1 in the first 16 bits", 0x00030001, true, true},
            {"0", 0, true, false},
            {"1 again", 1, true, true},
            {"no value", 0, false, false},
        };
        bool before = false;
        for (const auto& s : steps) {
            SCOPED_TRACE(s.what);
            ASSERT_NO_FATAL_FAILURE(setLink(s.value, s.present));
            wait(sheet, kPollPeriod - 1);
            EXPECT_EQ(shown(page, kLinkPicture), before) << "before the period is over";
            wait(sheet, 1);
            EXPECT_EQ(shown(page, kLinkPicture), s.visible);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kLinkPicture)) != 0, s.visible);
            before = s.visible;
        }
        ASSERT_TRUE(ui::chooseSheetPage(sheet, 1));
        (void)ui::pump(sheet);
        ASSERT_NO_FATAL_FAILURE(setLink(1));
        wait(sheet, 3 * kPollPeriod);
        EXPECT_FALSE(shown(page, kLinkPicture)) << "the timer stopped with the page";
        EXPECT_FALSE(KillTimer(GetDlgItem(page, kLinkPicture), kPollTimer)) << "no timer left running";
        ASSERT_TRUE(ui::chooseSheetPage(sheet, 0));
        (void)ui::pump(sheet);
        EXPECT_TRUE(shown(page, kLinkPicture)) << "read again at activation";
        EXPECT_TRUE(KillTimer(GetDlgItem(page, kLinkPicture), kPollTimer)) << "polling again";
    });
}

// Over a description whose capability turns the link off no timer starts and the picture never
// shows, whatever "BidiLink" holds.
TEST_F(StatusPictures, WithoutTheLinkCapabilityNoTimerStartsAndThePictureNeverShows) {
    ASSERT_NO_FATAL_FAILURE(setLink(1));
    runSheet(
        [&](HWND sheet) {
            HWND page = firstPage(sheet);
            ASSERT_NE(page, nullptr);
            EXPECT_FALSE(shown(page, kLinkPicture));
            wait(sheet, 2 * kPollPeriod);
            EXPECT_FALSE(shown(page, kLinkPicture));
            EXPECT_FALSE(KillTimer(GetDlgItem(page, kLinkPicture), kPollTimer)) << "no timer was started";
        },
        1u << (kCapNoStatusLink - 32));
}

// A click on the device picture or the link picture starts the monitor, and the device picture's
// cursor is the hand, only while setting 5199 is on; the click is never also a step of the
// picture's choice.
TEST_F(StatusPictures, TheLinkPicturesStartTheMonitorOnlyWhileTheLinkIsOn) {
    const struct {
        const char* what;
        UINT64 linkOn;
        DWORD starts;
        LRESULT cursorAnswer;
    } cases[] = {
        {"link on", 1, 2, TRUE},
        {"link off", 0, 0, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, kMonitorRecordKey);
        ASSERT_TRUE(setNumber(kFidLinkOn, c.linkOn));
        runSheet([&](HWND sheet) {
            HWND page = firstPage(sheet);
            HWND picture = GetDlgItem(page, kDevicePicture);
            ASSERT_NE(picture, nullptr);
            const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW), hand = LoadCursorW(nullptr, IDC_HAND);
            (void)SetCursor(arrow);
            EXPECT_EQ(SendMessageW(picture, WM_SETCURSOR, WPARAM(picture), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                      c.cursorAnswer);
            EXPECT_EQ(GetCursor(), c.linkOn ? hand : arrow);
            for (INT32 id : {kDevicePicture, kLinkPicture})
                (void)SendMessageW(GetDlgItem(page, id), WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
            MSG step{};
            EXPECT_FALSE(PeekMessageW(&step, page, kMsgNextChoice, kMsgNextChoice, PM_NOREMOVE))
                << "the click is the link's alone";
        });
        // The monitor is another process: its record comes when it has run, late on a busy machine.
        for (int i = 0; i < 4000 && monitorStarts() < c.starts; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!c.starts) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(monitorStarts(), c.starts);
    }
}

#if defined(M714E_PNG_CHECK)
// The first page drawn with the link picture shown and hidden passes the picture check.
TEST_F(StatusPictures, TheFirstPageWithTheLinkShownAndHiddenPassesThePictureCheck) {
    namespace fs = std::filesystem;
    const fs::path root = std::getenv("M714E_HOST_ROOT"), fonts = root / "drive_c/Windows/Fonts";
    fs::create_directories(fonts);
    fs::copy_file(plat::ui::installedFontFile(WTEXT("DejaVu Sans"), 400, false), fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    for (DWORD link : {1u, 0u}) {
        SCOPED_TRACE(link);
        ASSERT_NO_FATAL_FAILURE(setLink(link));
        runSheet([&](HWND sheet) {
            HWND page = firstPage(sheet);
            EXPECT_EQ(shown(page, kLinkPicture), link == 1);
            (void)UpdateWindow(sheet);
            (void)ui::pump(sheet);
            const std::string name = link ? "page1_link_shown" : "page1_link_hidden";
            const std::string image = (root / (name + ".png")).string(), manifest = (root / (name + ".json")).string();
            ASSERT_TRUE(ui::writePictureManifest(sheet, image, manifest));
            EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out,
                      "ok\n");
        });
    }
}
#endif

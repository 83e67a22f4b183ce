// The print-item dialog over a description with the six print items, their places and their
// lock: the list's lines and its single line when the profile takes every item away, the
// switch and the places following the list's selection, the place buttons' captions, the
// administrator's lock by host, machine rights and lock setting, the controls and double clicks
// it stops, and the dialog's picture.
#include "devopts_fixture.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>
#include <winreg.h>
#include <winuser.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ctl_walk.h"
#include "cfg_profile.h"
#include "ddd_access.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "page_items.h"
#include "page_procs.h"
#include "plat_ui_testing.h"
#include "print_items_page.h"
#include "ui_host.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

constexpr WORD kFidFirstItem = 1296, kFidFirstPlace = 351, kFidLock = 5138;
constexpr WORD kDocumentSheet = 0x11, kApplicationSheet = 0x21, kDeviceSheet = 0x12;

// $M714E_ADMIN for the length of a scope, put back as it was.
class AdminSetting {
public:
    explicit AdminSetting(const char* value) {
        if (const char* old = std::getenv("M714E_ADMIN")) previous = old;
        setenv("M714E_ADMIN", value, 1);
    }
    ~AdminSetting() {
        if (previous) setenv("M714E_ADMIN", previous->c_str(), 1);
        else unsetenv("M714E_ADMIN");
    }

private:
    std::optional<std::string> previous;
};

class PrintItems : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_PRINT_ITEMS_MODEL, model_fixture::hostDriverDir() / "M714EITEMS.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714EITEMS.DDD")).c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        state.permission = 1;
        state.sheetFlags = kDeviceSheet;
    }
    void TearDown() override {
        if (box) { EXPECT_TRUE(DestroyWindow(box)); }
        box = nullptr;
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        state.pageTable = nullptr;
        if (model) model->cfgProfile = nullptr;
        SheetOverPrinter::TearDown();
        if (model) (void)Ddd_Close(model);
    }
    void open() {
        box = openOwnDialog(kPrintItemsDialogId, kPrintItemsPageIndex, Page25Dlg_Proc);
        ASSERT_NE(box, nullptr);
        showPainted(box);
    }
    void set(WORD id, UINT64 value) { setWorking(id, value); }
    UINT64 get(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0)
            << id;
        return size == 1 ? value & 0xFF : size == 2 ? value & 0xFFFF : value;
    }
    std::vector<WString> lines() {
        std::vector<WString> all;
        const LRESULT count = SendDlgItemMessageW(box, kPrintItemsList, LB_GETCOUNT, 0, 0);
        for (LRESULT k = 0; k < count; ++k) {
            WCHAR text[512] = {};
            const LRESULT n = SendDlgItemMessageW(box, kPrintItemsList, LB_GETTEXT, WPARAM(k), LPARAM(text));
            all.emplace_back(text, size_t(n > 0 ? n : 0));
        }
        return all;
    }
    void listCommand(int line, WORD code) {
        (void)SendDlgItemMessageW(box, kPrintItemsList, LB_SETCURSEL, WPARAM(line), 0);
        (void)SendMessageW(box, WM_COMMAND, MAKEWPARAM(kPrintItemsList, code), LPARAM(GetDlgItem(box, kPrintItemsList)));
        (void)plat::ui::testing::pump(box);
    }
    bool checked(int control) { return IsDlgButtonChecked(box, control) == BST_CHECKED; }
    bool enabled(int control) { return IsWindowEnabled(GetDlgItem(box, control)) != FALSE; }
    static WString loaded(int id) {
        WCHAR text[256] = {};
        const int n = LoadStringW(ResModule_Get(), UINT(id), text, 256);
        return WString(text, size_t(n > 0 ? n : 0));
    }

    DddHandle* model = nullptr;
    HWND box = nullptr;
};

const WCHAR* const kItems[6] = {WTEXT("User Name"), WTEXT("Computer Name"), WTEXT("Document Name"),
                                WTEXT("Page Number"), WTEXT("Date"), WTEXT("Time")};
const WCHAR* const kPlaces[6] = {WTEXT("Top left"), WTEXT("Top centre"), WTEXT("Top right"),
                                 WTEXT("Bottom left"), WTEXT("Bottom centre"), WTEXT("Bottom right")};

TEST_F(PrintItems, EachItemIsALineOfLabelValueAndThePlaceOfAnItemThatIsOn) {
    for (WORD k = 0; k < 6; ++k) {
        set(WORD(kFidFirstItem + k), k % 2 == 0 ? 1 : 0);
        set(WORD(kFidFirstPlace + k), 6 - k);
    }
    open();
    const std::vector<WString> shown = lines();
    ASSERT_EQ(shown.size(), 6u);
    for (WORD k = 0; k < 6; ++k) {
        const WString expected = WString(kItems[k]) + WTEXT("\t") + (k % 2 == 0 ? WTEXT("On") : WTEXT("Off")) +
                                 WTEXT("\t") + (k % 2 == 0 ? kPlaces[5 - k] : WTEXT(""));
        EXPECT_TRUE(shown[k] == expected) << k;
    }
    EXPECT_EQ(SendDlgItemMessageW(box, kPrintItemsList, LB_GETCURSEL, 0, 0), 0);
}

TEST_F(PrintItems, ItemsTheProfileHidesOrDisablesLeaveTheirLinesOut) {
    struct Case {
        std::vector<WORD> flags;  // the profile's flags of 1296-1301
        std::vector<WString> expected;
    };
    const WString none = loaded(391);
    ASSERT_FALSE(none.empty());
    const Case cases[] = {
        {{kCfgHide, kCfgDimout, kCfgHide, kCfgDimout, kCfgHide, kCfgDimout}, {none}},
        {{kCfgHide, kCfgShow, kCfgDimout, kCfgHide, kCfgHide, kCfgHide},
         {WString(kItems[1]) + WTEXT("\tOff\t")}},
    };
    for (const Case& c : cases) {
        std::vector<CfgItem> entries;
        for (WORD k = 0; k < 6; ++k) entries.push_back(CfgItem{WORD(kFidFirstItem + k), 0, c.flags[k]});
        CfgProfile profile{WORD(entries.size()), 0, entries.data(), nullptr};
        model->cfgProfile = &profile;
        open();
        const std::vector<WString> shown = lines();
        EXPECT_TRUE(shown == c.expected) << c.expected.size();
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
        model->cfgProfile = nullptr;
    }
}

TEST_F(PrintItems, TheSwitchAndThePlacesShowTheItemTheListSelects) {
    for (WORD k = 0; k < 6; ++k) {
        set(WORD(kFidFirstItem + k), k == 3 ? 1 : 0);
        set(WORD(kFidFirstPlace + k), k + 1);
    }
    open();
    EXPECT_FALSE(checked(kPrintItemsSwitch));
    EXPECT_TRUE(checked(kPrintItemsPlaces[0]));
    for (int line : {3, 5, 0}) {
        listCommand(line, LBN_SELCHANGE);
        EXPECT_EQ(checked(kPrintItemsSwitch), line == 3) << line;
        for (int b = 0; b < 6; ++b) EXPECT_EQ(checked(kPrintItemsPlaces[b]), b == line) << line << " " << b;
    }
    // A click on a place is the selected item's place.
    listCommand(5, LBN_SELCHANGE);
    CheckRadioButton(box, kPrintItemsPlaces[0], kPrintItemsPlaces[5], kPrintItemsPlaces[1]);
    (void)SendMessageW(box, WM_COMMAND, MAKEWPARAM(kPrintItemsPlaces[1], BN_CLICKED),
                       LPARAM(GetDlgItem(box, kPrintItemsPlaces[1])));
    (void)plat::ui::testing::pump(box);
    EXPECT_EQ(get(kFidFirstPlace + 5), 2u);
    EXPECT_EQ(get(kFidFirstPlace + 0), 1u);
}

TEST_F(PrintItems, ThePlaceCaptionsStandAHundredSpacesIn) {
    open();
    for (int b = 0; b < 6; ++b) {
        WCHAR text[256] = {};
        const int n = GetDlgItemTextW(box, kPrintItemsPlaces[b], text, 256);
        EXPECT_TRUE(WString(text, size_t(n > 0 ? n : 0)) == WString(100, WCHAR(' ')) + kPlaces[b]) << b;
    }
}

TEST_F(PrintItems, TheLockByHostMachineRightsAndLockSetting) {
    struct Case {
        WORD sheetFlags;
        const char* admin;
        int lock;  // -1: the lock setting cannot be read
        WORD host;
        int expected;
    };
    const Case cases[] = {
        {kDeviceSheet, "0", 1, kHostOther, 0},  // no lock applies to the device sheet
        {kDocumentSheet, "1", 1, kHostOther, -1},
        {kDocumentSheet, "1", -1, kHostOther, -1},
        {kDocumentSheet, "0", 1, kHostOther, 1},
        {kDocumentSheet, "0", 0, kHostOther, 0},
        {kDocumentSheet, "0", -1, kHostOther, 1},
        {kApplicationSheet, "1", 1, kHostApplication, 1},
        {kApplicationSheet, "1", 0, kHostApplication, 0},
        {kApplicationSheet, "1", -1, kHostApplication, -1},
        {kApplicationSheet, "0", -1, kHostApplication, 1},
    };
    for (const Case& c : cases) {
        AdminSetting admin(c.admin);
        state.sheetFlags = c.sheetFlags;
        set(kFidLock, c.lock == 1 ? 1 : 0);
        CtlEvent event{};
        ASSERT_EQ(CtlEvent_Init(&event, dialog, nullptr, kPrintItemsPageIndex, WM_COMMAND, kHostOwnDialog), 1);
        if (c.lock < 0) event.printerSettings = nullptr;
        EXPECT_EQ(Ui_GetHostKind(dialog, state.printerName, c.sheetFlags), c.host);
        EXPECT_EQ(SettingLock_IsLocked(&event), c.expected) << c.sheetFlags << " " << c.admin << " " << c.lock;
        // The probe leaves no value behind.
        HKEY software = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SOFTWARE"), 0, KEY_QUERY_VALUE, &software), 0);
        EXPECT_NE(RegQueryValueExW(software, WTEXT("WriteCheck"), nullptr, nullptr, nullptr, nullptr), 0);
        RegCloseKey(software);
    }
}

TEST_F(PrintItems, TheLockDisablesTheControlsAndDropsDoubleClicks) {
    const INT32 lockable[] = {kPrintItemsSwitch, 1603, 1604, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1612, 1613,
                              kPrintItemsFormat, kPrintItemsSize, kPrintItemsBold, kPrintItemsItalic, kPrintItemsFont};
    struct Case {
        const char* admin;
        WORD sheetFlags;
        int lock;
        bool locked;
    };
    const Case cases[] = {
        {"1", kDocumentSheet, 1, false},  // a user who may write the machine's settings
        {"1", kApplicationSheet, 1, true},
        {"0", kDocumentSheet, 1, true},
        {"0", kDocumentSheet, 0, false},
    };
    for (const Case& c : cases) {
        AdminSetting admin(c.admin);
        state.sheetFlags = c.sheetFlags;
        set(kFidLock, UINT64(c.lock));
        set(kFidFirstItem, 0);
        open();
        for (INT32 id : lockable) EXPECT_EQ(enabled(id), !c.locked) << id << " " << c.admin << " " << c.sheetFlags;
        // This description lists no faces, so the face list stays off by itself: the lock is seen
        // on a face list the kind left enabled.
        const CtlItem* face = PageTable_FindItem(box, kPrintItemsPageIndex, kPrintItemsFace);
        ASSERT_NE(face, nullptr);
        (void)EnableWindow(GetDlgItem(box, kPrintItemsFace), TRUE);
        CtlEvent event{};
        ASSERT_EQ(CtlEvent_Init(&event, box, nullptr, kPrintItemsPageIndex, WM_NOTIFY, kHostOwnDialog), 1);
        event.kindHandler = [](CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*) { return 0; };
        NMHDR active{box, 0, UINT(PSN_SETACTIVE)};
        (void)FontFaceCombo_Handler(&event, WM_NOTIFY, 0, LPARAM(&active), const_cast<CtlItem*>(face), nullptr);
        EXPECT_EQ(enabled(kPrintItemsFace), !c.locked) << c.admin << " " << c.sheetFlags;
        listCommand(0, LBN_DBLCLK);
        EXPECT_EQ(get(kFidFirstItem), c.locked ? 0u : 1u) << c.admin << " " << c.sheetFlags;
        EXPECT_TRUE(DestroyWindow(box));
        box = nullptr;
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

TEST_F(PrintItems, AChosenFaceRewritesTheItemsFont) {
    open();
    LOGFONTW font{};
    font.lfWeight = 700;
    font.lfCharSet = 128;
    font.lfPitchAndFamily = 34;
    lstrcpynW(font.lfFaceName, WTEXT("Chosen Face"), LF_FACESIZE);
    state.defaultFont = &font;
    const CtlItem* face = PageTable_FindItem(box, kPrintItemsPageIndex, kPrintItemsFace);
    ASSERT_NE(face, nullptr);
    struct Case {
        DWORD changeCode;  // 1: the user chose a face
        bool rewritten;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        set(372, 400);
        set(367, 0);
        CtlEvent event{};
        ASSERT_EQ(CtlEvent_Init(&event, box, nullptr, kPrintItemsPageIndex, WM_COMMAND, kHostOwnDialog), 1);
        event.kindHandler = [](CtlEvent* e, UINT, WPARAM, LPARAM, CtlItem*, void*) { return int(e->changeCode = e->mode); };
        event.mode = c.changeCode;
        (void)FontFaceCombo_Handler(&event, WM_COMMAND, MAKEWPARAM(kPrintItemsFace, CBN_SELCHANGE), 0,
                                    const_cast<CtlItem*>(face), nullptr);
        EXPECT_EQ(get(372), c.rewritten ? 700u : 400u) << c.changeCode;
        EXPECT_EQ(get(367), c.rewritten ? 128u : 0u) << c.changeCode;
        bool named = false;
        for (const WORD* id = event.idList; id && *id; ++id) named = named || *id == 372;
        EXPECT_EQ(named, c.rewritten) << c.changeCode;
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
    }
    state.defaultFont = nullptr;
}

#if defined(M714E_PNG_CHECK) && defined(M714E_FONT_DIR)
// The template as the resource module gives it, drawn without the driver's procedure.
INT_PTR CALLBACK templateOnly(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(PrintItems, TheTemplatePassesThePictureCheck) {
    (void)installScreenFont();
    box = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kPrintItemsDialogId), nullptr, templateOnly, 0);
    ASSERT_NE(box, nullptr);
    showPainted(box);
    EXPECT_EQ(pictureVerdict(box, "print_items_536"), "ok\n");
}

// The dialog as the user sees it, filled by its procedure: the place captions a hundred spaces
// in fit their buttons, and a line's value and place stand at the list's two tab stops.
TEST_F(PrintItems, TheFilledDialogPassesThePictureCheckWithItsColumnsAtTheTabStops) {
    (void)installScreenFont();
    set(kFidFirstItem, 1);
    set(kFidFirstPlace, 1);
    open();
    EXPECT_EQ(pictureVerdict(box, "print_items_live"), "ok\n");
    HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96) << "the columns are those of 96 dpi";
    (void)ReleaseDC(nullptr, screen);
    HWND list = GetDlgItem(box, kPrintItemsList);
    RECT frame{};
    ASSERT_TRUE(GetWindowRect(list, &frame));
    POINT client{0, 0};
    ASSERT_TRUE(ClientToScreen(list, &client));
    const int height = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(height, 0);
    const std::filesystem::path root = std::getenv("M714E_HOST_ROOT");
    const std::string manifest = (root / "print_items_live.json").string();
    // The first line, "User Name", "On" and "Top left", drawn unselected and without the focus.
    (void)SendMessageW(list, LB_SETCURSEL, WPARAM(-1), 0);
    (void)SetFocus(GetDlgItem(box, kSharedOk));
    showPainted(box);
    ASSERT_TRUE(plat::ui::testing::writePictureManifest(box, (root / "print_items_live.png").string(), manifest));
    // The line's band below the frame's top line, which the list draws inside its place.
    constexpr int kOwnTextMargin = 2;
    auto judged = [&](int tabX) {
        return m714e::test::capture("/usr/bin/python3 " + std::string(M714E_COLUMNS_CHECK) + " " + manifest + " " +
                                    std::to_string(kPrintItemsList) + " " + std::to_string(client.x - frame.left) + " " +
                                    std::to_string(client.y - frame.top) + " 1 " + std::to_string(height - 1) + " 0 -1 " +
                                    std::to_string(tabX) + " 2>&1")
            .out;
    };
    for (int stop : kPrintItemsTabStops) {
        RECT at{0, 0, LONG(stop), 0};
        ASSERT_TRUE(MapDialogRect(box, &at));
        EXPECT_EQ(judged(kOwnTextMargin + int(at.right)), "ok\n") << stop;
        // The reader tells a column at the stop from one beside it.
        EXPECT_NE(judged(kOwnTextMargin + int(at.right) + 12), "ok\n") << stop;
    }
}
#endif

}  // namespace

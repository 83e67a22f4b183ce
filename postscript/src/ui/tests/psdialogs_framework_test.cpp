// The pages' and dialogs' framework over a small description: controls bound to features, a
// feature the printer lacks, permission greying, Defaults, one change notice a user action, help
// by control, validation on leaving, OK and Cancel of a modal dialog, and the pictures. Each
// case has its own printer, feature context and windows.
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <commctrl.h>
#include <prsht.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "htmlhelp.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "ps_controls.h"
#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_features.h"
#include "ps_memory.h"
#include "ps_pdvalue.h"
#include "psdriver/core_ui.h"
#include "wtext.h"

namespace ui = plat::ui::testing;

namespace {

const char kDescription[] =
    "*PPD-Adobe: \"4.3\"\n*NickName: \"Frame PS\"\n*ColorDevice: True\n"
    "*OpenUI *PageSize/Paper Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n*PageSize Letter/Letter: \"\"\n"
    "*PageSize A3/A3: \"\"\n*CloseUI: *PageSize\n"
    "*OpenUI *Duplex/2-Sided Printing: PickOne\n*DefaultDuplex: None\n*Duplex None/None: \"\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"\"\n*Duplex DuplexTumble/Short Edge: \"\"\n*CloseUI: *Duplex\n";

constexpr int kPage = 900, kModal = 901;
constexpr int kCombo = 100, kComboLabel = 101, kCheck = 110, kSpin = 120, kSpinLabel = 122, kText = 130, kTextLabel = 131;
constexpr int kRadioNone = 140, kRadioLong = 141, kRadioShort = 142, kTrack = 150, kList = 160, kTime = 170;
constexpr int kPicture = 180, kLink = 181, kAbsent = 195, kAbsentLabel = 196, kButton = 190;

int g_changed = 0;
std::vector<std::pair<UINT, LPARAM>> g_results;
LONG_PTR CALLBACK recordSheet(HANDLE, UINT function, LPARAM a, LPARAM b) {
    g_results.push_back({function, a});
    return b;
}
LRESULT CALLBACK sheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_CHANGED) ++g_changed;
    return DefWindowProcW(window, message, wParam, lParam);
}

std::u16string u16(const WCHAR* w) {
    std::u16string s;
    for (; w && *w; ++w) s += char16_t(*w);
    return s;
}

// The density control shows -3..3 over the stored 0..6.
class OffsetSpin : public SpinEditControl {
public:
    using SpinEditControl::SpinEditControl;
    LONG ValueToNumber(LONG value) const override { return value + 3; }
    LONG NumberToValue(LONG number) const override { return number - 3; }
};

const FieldLimitRow kNameRow = {kText, 0, 0x0008000F, {}, 1, 32, {}};

class SettingsDialog : public OumModalDialog {
public:
    using OumModalDialog::OumModalDialog;
    BOOL BuildControls() override {
        static const ControlDescriptor combo{"PageSize", kCombo, kComboLabel, 0}, name{"$DocumentName", kText, kTextLabel, 0};
        (void)AddControl(PsNew<IconComboControl>(combo, window_, 0));
        (void)AddControl(PsNew<TextEditControl>(name, window_, 0, kNameRow, FALSE));
        return TRUE;
    }
};

class SettingsButton : public DialogButtonControl {
public:
    using DialogButtonControl::DialogButtonControl;
    OumModalDialog* MakeDialog() override { return PsNew<SettingsDialog>(owner_, dialogHelpId_); }
};

constexpr int kExtra = 191;
const int kExtraHelp[] = {kExtra, 5090, 0, 0};

// A page with one control of each kind; `stayEnabled` lists the ids whose descriptor keeps
// them usable without permission.
class TestPage : public OumPropertyPage {
public:
    TestPage(OEMUIPSPARAM* owner, std::vector<int> stayEnabled) : OumPropertyPage(owner, 1000), stay_(std::move(stayEnabled)) {}
    BOOL BuildControls() override {
        auto d = [this](const char* keyword, int id, int label) {
            int flags = 0;
            for (int s : stay_) flags |= s == id ? kStayEnabled : 0;
            return ControlDescriptor{keyword, id, label, flags};
        };
        static const RadioEntry radios[] = {{kRadioNone, 5040, "None"}, {kRadioLong, 5041, "DuplexNoTumble"},
                                            {kRadioShort, 5042, "DuplexTumble"}, {0, 0, nullptr}};
        (void)AddControl(PsNew<IconComboControl>(d("PageSize", kCombo, kComboLabel), window_, 5001));
        (void)AddControl(PsNew<CheckControl>(d("%Mirroring", kCheck, 0), window_, 0));
        (void)AddControl(PsNew<OffsetSpin>(d("$ColorDensity_BlackLow", kSpin, kSpinLabel), window_, 0, SpinRange{121, -3, 3, 1}));
        (void)AddControl(PsNew<TextEditControl>(d("$DocumentName", kText, kTextLabel), window_, 0, kNameRow, FALSE));
        (void)AddControl(PsNew<RadioGroupControl>(d("Duplex", kRadioNone, 0), window_, 0, radios));
        (void)AddControl(PsNew<TrackbarControl>(d("#Scale", kTrack, 151), window_, 0, TrackbarRange{25, 400, 10, 0, {}}));
        (void)AddControl(PsNew<ListControl>(d("$ImageRotation", kList, 161), window_, 0));
        (void)AddControl(PsNew<TimeControl>(d("$StartPrintTime", kTime, 171), window_, 0));
        (void)AddControl(PsNew<PictureControl>(d("!JobTypeBitmap", kPicture, 0), window_, 0, 11000));
        (void)AddControl(PsNew<LinkPictureControl>(d("!WebPageLinkIcon", kLink, 0), window_, 0, 12172, WORD(kCombo)));
        (void)AddControl(PsNew<IconComboControl>(d("TZSignature", kAbsent, kAbsentLabel), window_, 0));
        (void)AddControl(PsNew<SettingsButton>(d("!MarginButton", kButton, 0), window_, 0, kModal, 1700));
        SetExtraHelpMap(kExtraHelp);
        return TRUE;
    }

private:
    std::vector<int> stay_;
};

class Framework : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        info.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        info.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscript5.dll"));
        info.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\CVM714E.PPD"));
        info.pConfigFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscoreui.dll"));
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(WTEXT("Frame Printer"));
        p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
        p.pDriverName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(printer, nullptr);
        PrinterDataValue values(printer);
        ASSERT_TRUE(values.SetCapabilityBits(0xE0));
        devmode.assign(sizeof(DEVMODEW) + kPrivateDevmodeSize, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = kPrivateDevmodeSize;
        dm->dmCopies = 1;
        dm->dmScale = 100;
        dm->dmColor = 2;
        dm->dmFields = DM_COPIES | DM_COLOR | DM_SCALE;
        ASSERT_TRUE(SetDefaultPrivateDevmode(devmode.data() + sizeof(DEVMODEW)));
        core = plat::ppd::createCoreUi(*plat::ppd::readPpd(kDescription));
        context = new FeatureContext(core, nullptr, printer);
        ASSERT_NE(context->buildItems(dm), nullptr);
        ASSERT_TRUE(context->loadValues(nullptr, 0, 0));
        std::memset(&sheet, 0, sizeof sheet);
        sheet.session = {1, context, recordSheet, reinterpret_cast<HANDLE>(0x5A), printer, 0};
        sheet.group = reinterpret_cast<HANDLE>(0x77);
        g_results.clear();
        sheet.resources = GetModuleHandleW(nullptr);
        wcscpy(sheet.helpFile, WTEXT("C:\\driver\\psextras.chm"));
        param = {};
        param.cbSize = sizeof param;
        param.hPrinter = printer;
        param.pOEMUserData = &sheet;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = sheetProc;
        wc.lpszClassName = WTEXT("FrameworkSheet");
        (void)RegisterClassExW(&wc);
        parent = CreateWindowExW(0, WTEXT("FrameworkSheet"), WTEXT("Sheet"), WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        ShowWindow(parent, SW_SHOW);
        g_changed = 0;
        plat::shell::clearHelpCalls();
        plat::ui::clearMessageBoxCalls();
    }
    void TearDown() override {
        if (page) DestroyWindow(page);
        PsDelete(static_cast<OumDialog*>(object));
        if (parent) DestroyWindow(parent);
        UnregisterClassW(WTEXT("FrameworkSheet"), nullptr);
        delete context;
        if (core) core->Release();
        if (printer) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
        plat::shell::clearHelpCalls();
        plat::ui::clearMessageBoxCalls();
        CoreTerminate();
    }
    // The page made, attached and activated as the sheet does it.
    HWND open(std::vector<int> stayEnabled = {}) {
        object = PsNew<TestPage>(&param, std::move(stayEnabled));
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.lParam = reinterpret_cast<LPARAM>(static_cast<OumDialog*>(object));
        page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPage), parent, PageDialogProc, LPARAM(&psp));
        EXPECT_NE(page, nullptr);
        notify(PSN_SETACTIVE);
        (void)ui::pump();
        g_changed = 0;
        return page;
    }
    LRESULT notify(UINT code) {
        NMHDR n{page, 0, code};
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        const LRESULT handled = SendMessageW(page, WM_NOTIFY, 0, LPARAM(&n));
        return handled ? GetWindowLongPtrW(page, DWLP_MSGRESULT) : 0;
    }
    HWND item(int id) { return GetDlgItem(page, id); }
    std::string option(const char* keyword) {
        char out[64] = {};
        return context->getOptionKeyword(keyword, out, sizeof out) ? out : "<none>";
    }
    LONG number(const char* keyword) {
        LONG n = -1;
        return context->getSelection(keyword, &n) ? n : -1;
    }
    // The user's keys and clicks, then what they posted.
    void settle() { (void)ui::pump(); }

    HANDLE printer = nullptr;
    std::vector<BYTE> devmode;
    IPrintCoreUI2* core = nullptr;
    FeatureContext* context = nullptr;
    OumSheetContext sheet;
    OEMUIPSPARAM param;
    HWND parent = nullptr;
    HWND page = nullptr;
    TestPage* object = nullptr;
};

TEST_F(Framework, ControlsFollowTheirFeaturesAndAnAbsentOneIsHidden) {
    open();
    EXPECT_EQ(object->ControlCount(), 11) << "the feature the printer lacks has no control";
    for (int id : {kAbsent, kAbsentLabel}) {
        EXPECT_FALSE(IsWindowVisible(item(id))) << id;
        EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
    }
    EXPECT_EQ(SendMessageW(item(kCombo), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ui::selectionOf(item(kCombo)), 0);
    EXPECT_EQ(ui::textOf(item(kSpin)), u"-3");
    EXPECT_EQ(ui::checkOf(item(kRadioNone)), UINT(BST_CHECKED));
    EXPECT_EQ(SendMessageW(item(kTrack), TBM_GETPOS, 0, 0), 100);

    // Each control writes its feature, and the page hears one change a user action.
    ASSERT_TRUE(ui::choose(item(kCombo), 1));
    settle();
    EXPECT_EQ(option("PageSize"), "Letter");
    EXPECT_EQ(g_changed, 1);
    ASSERT_TRUE(ui::click(item(kRadioShort)));
    settle();
    EXPECT_EQ(option("Duplex"), "DuplexTumble");
    ASSERT_TRUE(ui::click(item(kCheck)));
    settle();
    EXPECT_EQ(option("%Mirroring"), "True");
    ASSERT_TRUE(ui::choose(item(kList), 1));
    settle();
    EXPECT_EQ(ui::selectionOf(item(kList)), 1);
    EXPECT_EQ(g_changed, 4);

    // The same option again announces nothing.
    g_changed = 0;
    ASSERT_TRUE(ui::choose(item(kCombo), 1));
    settle();
    EXPECT_EQ(g_changed, 0);
}

TEST_F(Framework, ComboLeavesHiddenOptionsOut) {
    ASSERT_TRUE(context->setOptionFlags("PageSize", "A4", 2, TRUE));
    open();
    ASSERT_EQ(SendMessageW(item(kCombo), CB_GETCOUNT, 0, 0), 2);
    WCHAR first[32] = {};
    SendMessageW(item(kCombo), CB_GETLBTEXT, 0, LPARAM(first));
    EXPECT_EQ(u16(first), u"Letter");
    ASSERT_TRUE(ui::choose(item(kCombo), 0));
    settle();
    EXPECT_EQ(context->findItem("PageSize")->Sel, 1) << "the first shown option is option 1";
}

TEST_F(Framework, SpinEditInputs) {
    struct Case {
        std::u16string typed;
        std::u16string shown;
        LONG stored;  // the stored 0..6, -1 for unchanged from 3 (shown 0)
    };
    const Case cases[] = {
        {u"-", u"-", 3}, {u"-0", u"-", 3}, {u"-7", u"0", 3}, {u"12", u"1", 4}, {u"-2", u"-2", 1}, {u"3", u"3", 6},
    };
    ASSERT_TRUE(context->setOption("$ColorBalanceAdjustment", "True"));
    context->markAllItems();
    open();
    ASSERT_TRUE(IsWindowEnabled(item(kSpin))) << "the densities are used";
    for (const Case& k : cases) {
        ASSERT_TRUE(context->setNumber("$ColorDensity_BlackLow", 3));
        SetWindowTextW(item(kSpin), WTEXT("0"));
        SendMessageW(item(kSpin), EM_SETSEL, 0, -1);
        ASSERT_TRUE(ui::type(item(kSpin), k.typed));
        settle();
        EXPECT_EQ(ui::textOf(item(kSpin)), k.shown) << std::string(k.typed.begin(), k.typed.end());
        EXPECT_EQ(number("$ColorDensity_BlackLow"), k.stored) << std::string(k.typed.begin(), k.typed.end());
    }
}

TEST_F(Framework, WithoutPermissionOnlyStayEnabledControlsWork) {
    struct Case {
        std::vector<int> stay;
        bool defaultsEnabled;
    };
    const Case cases[] = {{{}, false}, {{kTrack}, true}};
    sheet.session.mayChange = 0;
    for (const Case& k : cases) {
        open(k.stay);
        for (int id : {kCombo, kComboLabel, kCheck, kSpin, kText, kRadioNone, kList, kTime}) {
            EXPECT_TRUE(IsWindowVisible(item(id))) << id;
            EXPECT_FALSE(IsWindowEnabled(item(id))) << id;
        }
        EXPECT_EQ(bool(IsWindowEnabled(item(kTrack))), !k.stay.empty());
        EXPECT_TRUE(IsWindowEnabled(item(kButton))) << "buttons are never greyed";
        EXPECT_EQ(bool(IsWindowEnabled(item(kIdDefaults))), k.defaultsEnabled);
        DestroyWindow(page);
        page = nullptr;
        PsDelete(static_cast<OumDialog*>(object));
        object = nullptr;
    }
}

TEST_F(Framework, DefaultsRestoresThePageOwnKeywordsOnce) {
    open();
    ASSERT_TRUE(context->setOption("PageSize", "A3"));
    ASSERT_TRUE(context->setOption("Duplex", "DuplexTumble"));
    ASSERT_TRUE(context->setOption("%Orientation", "Landscape")) << "a feature of no control of the page";
    char paper[32] = {};
    ASSERT_TRUE(context->getDefaultOption("PageSize", paper, sizeof paper));
    ASSERT_TRUE(ui::click(item(kIdDefaults)));
    settle();
    EXPECT_EQ(option("PageSize"), paper);
    EXPECT_EQ(option("Duplex"), "None");
    EXPECT_EQ(option("%Orientation"), "Landscape");
    EXPECT_EQ(g_changed, 1);
    EXPECT_EQ(GetFocus(), item(kIdDefaults));
    EXPECT_EQ(ui::selectionOf(item(kCombo)), context->findItem("PageSize")->Sel) << "the controls were refreshed";
    EXPECT_EQ(ui::checkOf(item(kRadioNone)), UINT(BST_CHECKED));
}

TEST_F(Framework, ChangesPostedInOneMessageGiveOneNotice) {
    open();
    OumMessage m{WM_COMMAND, 0, 0, page, 0};
    m.PostChange();
    m.PostChange();
    m.PostChange();
    settle();
    EXPECT_EQ(g_changed, 1);
}

TEST_F(Framework, HelpByControl) {
    open();
    struct Case {
        HWND window;
        ULONG_PTR context;  // 0: no help
    };
    const Case cases[] = {
        {item(kCombo), 5001},        {item(kComboLabel), 5001},  {item(kRadioShort), 5042}, {item(kIdDefaults), 10002},
        {item(kIdHelp), 10003},       {item(kExtra), 5090},
        {item(kButton), context->findItem("!MarginButton")->HelpIndex},      {ui::findByText(page, u"Note"), 0},
    };
    for (const Case& k : cases) {
        plat::shell::clearHelpCalls();
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.hItemHandle = k.window;
        SendMessageW(page, WM_HELP, 0, LPARAM(&info));
        const auto calls = plat::shell::helpCalls();
        if (k.context == 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << k.context;
        EXPECT_EQ(calls[0].command, UINT(HH_HELP_CONTEXT));
        EXPECT_EQ(calls[0].data, k.context);
        EXPECT_EQ(calls[0].file, u"C:\\driver\\psextras.chm");
    }
    plat::shell::clearHelpCalls();
    (void)notify(PSN_HELP);
    ASSERT_EQ(plat::shell::helpCalls().size(), 1u);
    EXPECT_EQ(plat::shell::helpCalls()[0].data, 1000u);
}

TEST_F(Framework, TextFieldIsCheckedOnLeavingAndApply) {
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    open();
    ASSERT_TRUE(IsWindowVisible(item(kText)));
    SetWindowTextW(item(kText), WTEXT(""));
    EXPECT_EQ(notify(PSN_KILLACTIVE), 1) << "the page keeps the focus";
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].text.substr(0, 8), u"Invalid ");
    EXPECT_EQ(GetFocus(), item(kText));
    EXPECT_EQ(notify(PSN_APPLY), PSNRET_INVALID) << "a refused apply keeps the sheet open";
    EXPECT_TRUE(g_results.empty());
    ASSERT_TRUE(ui::type(item(kText), u"R"));
    settle();
    EXPECT_EQ(notify(PSN_KILLACTIVE), 0);
    EXPECT_EQ(notify(PSN_APPLY), PSNRET_NOERROR);
    ASSERT_EQ(g_results.size(), 1u);
    EXPECT_EQ(g_results[0].first, UINT(CPSFUNC_SET_RESULT));
    EXPECT_EQ(g_results[0].second, LPARAM(0x77)) << "the plug-in's item group";
    WCHAR stored[64] = {};
    ASSERT_TRUE(context->getText("$DocumentName", stored, 64));
    EXPECT_EQ(u16(stored), u"R");
}

TEST_F(Framework, TimeThroughThePicker) {
    open();
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 1;
    time.wHour = 13;
    time.wMinute = 45;
    SendMessageW(item(kTime), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&time));
    NMDATETIMECHANGE change{};
    change.nmhdr = {item(kTime), UINT_PTR(kTime), UINT(DTN_DATETIMECHANGE)};
    change.dwFlags = GDT_VALID;
    change.st = time;
    SendMessageW(page, WM_NOTIFY, kTime, LPARAM(&change));
    settle();
    EXPECT_EQ(number("$StartPrintTime"), 3373);
}

TEST_F(Framework, ModalDialogOkKeepsAndCancelUndoes) {
    struct Case {
        std::u16string name;
        int press;
        INT_PTR result;
        const char* paper;
        bool stays;  // OK refused first: the field fails
    };
    const Case cases[] = {
        {u"Ann", kIdOk, 2, "A3", false},
        {u"Ann", kIdCancel, 0, "A4", false},
        {u"", kIdOk, 2, "A3", true},
    };
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    open();
    for (const Case& k : cases) {
        ASSERT_TRUE(context->setOption("PageSize", "A4"));
        plat::ui::clearMessageBoxCalls();
        bool stayedOpen = false;
        plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            HWND combo = GetDlgItem(dialog, kCombo);
            EXPECT_TRUE(ui::choose(combo, 2));
            (void)ui::pump(dialog);
            SetWindowTextW(GetDlgItem(dialog, kText), WTEXT(""));
            if (!k.name.empty()) {
                EXPECT_TRUE(ui::type(GetDlgItem(dialog, kText), k.name));
            }
            EXPECT_TRUE(ui::click(GetDlgItem(dialog, k.press)));
            if (IsWindow(dialog) && IsWindowVisible(dialog)) {
                stayedOpen = true;
                EXPECT_TRUE(ui::type(GetDlgItem(dialog, kText), u"Bo"));
                EXPECT_TRUE(ui::click(GetDlgItem(dialog, kIdOk)));
            }
        }});
        ASSERT_TRUE(ui::click(item(kButton)));
        settle();
        EXPECT_EQ(option("PageSize"), k.paper);
        EXPECT_EQ(stayedOpen, k.stays);
        EXPECT_EQ(plat::ui::messageBoxCalls().size(), k.stays ? 1u : 0u);
        EXPECT_EQ(context->owner, page) << "the page owns the context again";
        EXPECT_EQ(ui::selectionOf(item(kCombo)), k.paper[1] == '3' ? 2 : 0) << "the page was refreshed";
    }
}

TEST_F(Framework, LinkPictureStepsItsTarget) {
    sheet.resources = GetModelModule();
    open();
    ASSERT_TRUE(ui::click(item(kLink)));
    settle();
    EXPECT_EQ(option("PageSize"), "Letter");
    ASSERT_TRUE(ui::click(item(kLink)));
    ASSERT_TRUE(ui::click(item(kLink)));
    settle();
    EXPECT_EQ(option("PageSize"), "A4") << "from the last option back to the first";
}

// Where the picture is magenta the page's own ground shows; elsewhere the picture's colours.
TEST_F(Framework, PicturesShowTheGroundThroughMagenta) {
    sheet.resources = GetModelModule();
    open();
    for (int id : {kPicture, kLink}) {
        HWND control = item(id);
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        const plat::ui::WindowPicture whole = plat::ui::renderWindow(page);
        ASSERT_GT(whole.width, 0);
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&place), 2);
        auto at = [&](LONG x, LONG y) { return whole.pixels[size_t(y) * size_t(whole.width) + size_t(x)]; };
        const uint32_t ground = at(place.left - 2, place.top);
        EXPECT_EQ(at(place.left, place.top), ground) << id << ": the page's ground where the picture is magenta";
        bool magenta = false, drawn = false;
        for (LONG y = place.top; y < place.bottom; ++y)
            for (LONG x = place.left; x < place.right; ++x) {
                magenta |= at(x, y) == 0xFF00FF;
                drawn |= at(x, y) != ground;
            }
        EXPECT_FALSE(magenta) << id;
        EXPECT_TRUE(drawn) << id;
    }
}

TEST_F(Framework, ConstrainedMarkLivesWithItsCombos) {
    open();
    EXPECT_NE(IconComboControl::SharedIcon(), nullptr);
    DestroyWindow(page);
    page = nullptr;
    PsDelete(static_cast<OumDialog*>(object));
    object = nullptr;
    EXPECT_EQ(IconComboControl::SharedIcon(), nullptr) << "the last combo took the mark with it";
    open();
    EXPECT_NE(IconComboControl::SharedIcon(), nullptr) << "a new combo loads it again";
}

TEST(PaletteBitmaps, EightBitPicturesComeWithTheirPalette) {
    ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
    HDC dc = GetDC(nullptr);
    for (int id : {11000, 12172}) {
        HPALETTE palette = nullptr;
        HBITMAP bitmap = LoadPaletteBitmap(GetModelModule(), id, dc, &palette);
        EXPECT_NE(bitmap, nullptr) << id;
        EXPECT_NE(palette, nullptr) << id << ": 256 colours, or 0 used at 8 bits";
        PALETTEENTRY first{};
        if (palette) {
            EXPECT_EQ(GetPaletteEntries(palette, 0, 1, &first), 1u);
        }
        EXPECT_EQ(RGB(first.peRed, first.peGreen, first.peBlue), RGB(255, 0, 255));
        if (palette) {
            DeleteObject(palette);
        }
        if (bitmap) DeleteObject(bitmap);
    }
    ReleaseDC(nullptr, dc);
    CoreTerminate();
}

}  // namespace

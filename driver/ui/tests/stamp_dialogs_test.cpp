// The stamp editors over a sheet of the M714e with the stamp settings in its description, driven
// as the user types and clicks: a new text stamp named after its text until the user names it,
// the name checked against the printer's stamp list on OK (stored, replaced after a question,
// refused for another kind's name or a full list), the colour code and the colour dialog, Reset
// back to the built-in look, and the two dialogs' pictures.
#include "devopts_fixture.h"

#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>
#include <wingdi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comdlg_ids.h"
#include "ctl_items.h"
#include "drvdma.h"
#include "feature_defaults.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "option_cache.h"
#include "option_list.h"
#include "page_handlers.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sheet_messages.h"
#include "stamp_editors.h"
#include "stamp_page_sheet.h"
#include "solid_bmp.h"
#include "stamp_preview.h"
#include "stamp_settings.h"
#include "stamps.h"
#include "ui_fonts.h"
#include "win/plat.h"
#include "wtext.h"

using namespace devopts_fixture;
namespace ui = plat::ui::testing;

namespace {

constexpr WORD kIdColourCode = 300;

WString resourceString(UINT id) {
    WCHAR text[512] = {};
    const int n = LoadStringW(ResModule_Get(), id, text, 512);
    return WString(text, size_t(n > 0 ? n : 0));
}

// The string with the name in place of its argument, as a box shows it.
WString withName(UINT id, const WString& name) {
    WString text = resourceString(id);
    const size_t at = text.find(WTEXT("%1s"));
    if (at != WString::npos) text.replace(at, 3, name);
    return text;
}

// The ANSI code page for one case, the one before back afterwards.
class CodePage {
public:
    explicit CodePage(const char* page) {
        if (const char* before = std::getenv("M714E_ACP")) previous_ = before;
        if (page) (void)setenv("M714E_ACP", page, 1);
        else (void)unsetenv("M714E_ACP");
    }
    ~CodePage() {
        if (previous_.empty()) (void)unsetenv("M714E_ACP");
        else (void)setenv("M714E_ACP", previous_.c_str(), 1);
    }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

private:
    std::string previous_;
};

class StampDialogs : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        fs::copy_file(M714E_STAMP_EDITORS_MODEL, model_fixture::hostDriverDir() / "M714ESTAMPS.DDD",
                      fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714ESTAMPS.DDD")).c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        state.permission = 1;
        before = storedNames();
    }
    void TearDown() override {
        close();
        (void)Font_FreeBoldPair(&state);
        // The stamps the case stored go again.
        for (const WString& name : storedNames())
            if (std::find(before.begin(), before.end(), name) == before.end()) {
                EXPECT_EQ(Stamp_Delete(printer, name.c_str(), model), kStampOk); }
        SheetOverPrinter::TearDown();
        if (model) (void)Ddd_Close(model);
    }

    std::vector<WString> storedNames() {
        std::vector<WCHAR> buffer(kStampMax * kStampNameUnits + 1, 0);
        DWORD count = 0, size = DWORD(buffer.size() * sizeof(WCHAR));
        std::vector<WString> names;
        if (Stamps_Names(printer, buffer.data(), &count, &size, model) != kStampOk) return names;
        for (const WCHAR* at = buffer.data(); *at; at += lstrlenW(at) + 1) names.emplace_back(at);
        return names;
    }
    // A stamp in the printer's list: the built-in default's look with the name, text and path.
    void storeStamp(const WString& name, const WString& text, const WString& path = WString()) {
        StampRecord record{};
        ASSERT_EQ(Stamp_Get(printer, nullptr, &record, 1, model), kStampOk);
        (void)lstrcpynW(record.name, name.c_str(), kStampNameChars);
        (void)lstrcpynW(record.text, text.c_str(), 65);
        auto* at = reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(&record) + kStampPathOffset);
        (void)lstrcpynW(at, path.c_str(), int(kStampPathChars));
        ASSERT_EQ(Stamp_Write(printer, &record, model), kStampOk);
    }
    StampRecord stored(const WString& name) {
        StampRecord record{};
        EXPECT_EQ(Stamp_Get(printer, name.c_str(), &record, 0, model), kStampOk) << "no stamp " << name.size();
        return record;
    }
    // The stamp of the list as the settings of both the initial and the working set, as the stamp
    // list page hands its chosen stamp to the edit dialog.
    void chooseStored(const WString& name) {
        const StampRecord record = stored(name);
        DrvDevmode* devmode = nullptr;
        PrinterDataBlock* settings = nullptr;
        ASSERT_EQ(Dlg_GetInitialDevmodePair(dialog, &devmode, &settings), 1);
        ASSERT_EQ(StampRecord_WriteSettings(&record, devmode, settings), 0);
        ASSERT_EQ(StampRecord_WriteSettings(&record, session->working.devmode, session->working.printerSettings), 0);
    }

    void open(INT32 page) {
        const bool image = page == kStampPageNewImage || page == kStampPageEditImage;
        const DLGPROC procedure = page == kStampPageNewText    ? StampDlg18_Proc
                                  : page == kStampPageEditText ? StampDlg19_Proc
                                  : page == kStampPageNewImage ? StampDlg50_Proc
                                                               : StampDlg51_Proc;
        own = openOwnDialog(image ? kStampImageDialog : kStampTextDialog, page, procedure);
        ASSERT_NE(own, nullptr);
        showPainted(own);
    }
    // The dialog and its table gone, and the name the sheet kept for it, as the stamp list page's
    // button frees it when the dialog returns.
    void close() {
        if (own) { EXPECT_TRUE(DestroyWindow(own)); }
        own = nullptr;
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        state.pageTable = nullptr;
        StampDlg_FreeKeptName(&state);
    }
    // The page shows the settings again, as when it becomes active.
    void activate() {
        NMHDR header{own, 0, UINT(PSN_SETACTIVE)};
        (void)SendMessageW(own, WM_NOTIFY, 0, LPARAM(&header));
        (void)ui::pump(own);
    }
    HWND control(int id) { return GetDlgItem(own, id); }
    WString shown(int id) { return ui::textOf(control(id)); }
    // The user replaces the field's text and moves on to the next field.
    void typeInto(int id, const WString& text, int next) {
        HWND field = control(id);
        ASSERT_NE(field, nullptr) << id;
        (void)SetFocus(field);
        (void)SendMessageW(field, EM_SETSEL, 0, -1);
        if (text.empty()) (void)ui::pressKey(own, VK_DELETE);
        else ASSERT_TRUE(ui::type(field, text));
        (void)SetFocus(control(next));
        (void)ui::pump(own);
    }
    void click(int id) {
        ASSERT_TRUE(ui::click(control(id))) << id;
        (void)ui::pump(own);
    }

    WString text(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0);
        return value ? WString(reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(value))) : WString();
    }
    UINT64 number(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0);
        return value;
    }
    void setNumber(WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        DrvDevmode* devmode = session->working.devmode;
        PrinterDataBlock* settings = session->working.printerSettings;
        ASSERT_EQ(DrvDmaGetValue(id, devmode, settings, &kind, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, devmode, settings, kind, size, &value), 0) << id;
    }
    void setText(WORD id, const WString& value) {
        const WCHAR* from = value.c_str();
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, 6,
                                 INT32((value.size() + 1) * sizeof(WCHAR)), &from),
                  0)
            << id;
    }

    HWND own = nullptr;
    DddHandle* model = nullptr;
    std::vector<WString> before;
};

// A new text stamp takes its text as its name, cut to 32 ANSI bytes, for as long as the user
// leaves the name as the text made it; under code page 932 40 double-byte characters give 16.
TEST_F(StampDialogs, TheTextNamesANewStampUntilTheUserNamesIt) {
    const WString longAscii(40, WCHAR('x')), longKana(40, WCHAR(0x3042));
    const struct {
        const char* codePage;
        WString typed, name;
    } cases[] = {
        {nullptr, WTEXT("Quarterly report"), WTEXT("Quarterly report")},
        {nullptr, longAscii, WString(32, WCHAR('x'))},
        {"932", longKana, WString(16, WCHAR(0x3042))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage ? c.codePage : "default");
        CodePage page(c.codePage);
        open(kStampPageNewText);
        typeInto(kStampTextEdit, c.typed, kStampTextName);
        EXPECT_EQ(text(stamp_id::kName), c.name);
        EXPECT_EQ(shown(kStampTextName), c.name);
        close();
    }
}

TEST_F(StampDialogs, TheNameFollowsTheTextUntilTheUserTypesOne) {
    open(kStampPageNewText);
    typeInto(kStampTextEdit, WTEXT("Draft"), kStampTextName);
    typeInto(kStampTextEdit, WTEXT("Draft two"), kStampTextName);
    EXPECT_EQ(text(stamp_id::kName), WString(WTEXT("Draft two")));
    typeInto(kStampTextName, WTEXT("Mine"), kStampTextEdit);
    typeInto(kStampTextEdit, WTEXT("Final"), kStampTextName);
    EXPECT_EQ(text(stamp_id::kName), WString(WTEXT("Mine")));
    EXPECT_EQ(text(stamp_id::kText), WString(WTEXT("Final")));
}

// An edited stamp never renames itself after its text.
TEST_F(StampDialogs, AnEditedStampKeepsItsName) {
    storeStamp(WTEXT("Edited"), WTEXT("Old text"));
    chooseStored(WTEXT("Edited"));
    open(kStampPageEditText);
    typeInto(kStampTextEdit, WTEXT("New text"), kStampTextName);
    EXPECT_EQ(text(stamp_id::kName), WString(WTEXT("Edited")));
}

// The ANSI form of the text cut to 32 bytes, never inside a double-byte character.
TEST(StampNameFromText, CutAtThirtyTwoAnsiBytes) {
    const struct {
        const char* codePage;
        WString text, name;
        int result;
    } cases[] = {
        {nullptr, WTEXT("short"), WTEXT("short"), 1},
        {nullptr, WString(64, WCHAR('a')), WString(32, WCHAR('a')), 1},
        {"932", WString(40, WCHAR(0x3042)), WString(16, WCHAR(0x3042)), 1},
        // Byte 32 would be the first of a double-byte character: 31 bytes are kept.
        {"932", WTEXT("a") + WString(20, WCHAR(0x3042)), WTEXT("a") + WString(15, WCHAR(0x3042)), 1},
    };
    for (const auto& c : cases) {
        CodePage page(c.codePage);
        WCHAR name[kStampNameChars] = {};
        EXPECT_EQ(StampName_FromText(c.text.c_str(), name), c.result) << c.text.size();
        if (c.result) { EXPECT_EQ(WString(name), c.name); }
    }
}

// What OK does with the name: stores a free one, overwrites an edited stamp's own name without
// a question, asks before replacing another stamp of the kind (OK replaces, Cancel objects) and
// refuses another kind's name; a refusal keeps the dialog open with the focus on the name.
TEST_F(StampDialogs, OkChecksTheNameAgainstTheList) {
    const struct {
        const char* what;
        INT32 page;
        WString storedText, storedPath;  // the stamp "Taken" in the list; none when both are empty
        std::vector<int> answers;
        int box;                 // the string the box shows, 0 none
        bool closes;
        WString textAfter;       // the stored stamp's text afterwards
    } cases[] = {
        {"free", kStampPageNewText, WString(), WString(), {}, 0, true, WTEXT("Typed")},
        {"another text stamp's, replaced", kStampPageNewText, WTEXT("Before"), WString(), {IDOK}, 428, true,
         WTEXT("Typed")},
        {"another text stamp's, kept", kStampPageNewText, WTEXT("Before"), WString(), {IDCANCEL}, 428, false,
         WTEXT("Before")},
        {"an image stamp's", kStampPageNewText, WString(), WTEXT("C:\\logo.bmp"), {}, 9361, false, WString()},
        {"its own, edited", kStampPageEditText, WTEXT("Before"), WString(), {}, 0, true, WTEXT("Typed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool existing = !c.storedText.empty() || !c.storedPath.empty();
        if (existing) storeStamp(WTEXT("Taken"), c.storedText, c.storedPath);
        if (c.page == kStampPageEditText) chooseStored(WTEXT("Taken"));
        plat::ui::ScriptedMessageBoxes boxes(c.answers);
        open(c.page);
        if (c.page == kStampPageNewText) typeInto(kStampTextName, WTEXT("Taken"), kStampTextEdit);
        typeInto(kStampTextEdit, WTEXT("Typed"), kStampTextName);
        click(kStampTextOk);
        const auto calls = plat::ui::messageBoxCalls();
        if (c.box) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(WString(calls[0].text), withName(UINT(c.box), WTEXT("Taken")));
            EXPECT_EQ(calls[0].type & MB_TYPEMASK, UINT(c.box == 428 ? MB_OKCANCEL : MB_OK));
            EXPECT_EQ(calls[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
        } else {
            EXPECT_TRUE(calls.empty());
        }
        EXPECT_EQ(IsWindowVisible(own) == FALSE, c.closes);
        if (!c.closes) { EXPECT_EQ(GetFocus(), control(kStampTextName)); }
        const StampRecord after = stored(WTEXT("Taken"));
        EXPECT_EQ(WString(after.text), c.textAfter);
        close();
        EXPECT_EQ(Stamp_Delete(printer, WTEXT("Taken"), model), kStampOk);
    }
}

// A new image stamp starts centred under its default name; the image dialog refuses a missing
// path, a text stamp's name and a built-in stamp's.
TEST_F(StampDialogs, TheImageDialogNeedsAPathAndAnImageName) {
    WCHAR names[512] = {};
    DWORD count = 0, size = sizeof names;
    ASSERT_EQ(Stamps_BuiltinNames(names, &count, &size), kStampOk);
    const WString bitmap = WTEXT("C:\\logo.bmp"), builtin = names;
    ASSERT_FALSE(builtin.empty());
    const struct {
        const char* what;
        WString name, path;
        bool textStampTaken;
        int box;
        int focus;
    } cases[] = {
        {"no path", WTEXT("Taken"), WString(), false, 9362, kImagePathEdit},
        {"only spaces", WTEXT("Taken"), WTEXT("   "), false, 9362, kImagePathEdit},
        {"a text stamp's name", WTEXT("Taken"), bitmap, true, 9360, kStampImageName},
        {"a built-in stamp's name", builtin, bitmap, false, 9360, kStampImageName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.textStampTaken) storeStamp(c.name, WTEXT("Words"));
        plat::ui::ScriptedMessageBoxes boxes({});
        open(kStampPageNewImage);
        EXPECT_EQ(shown(kStampImageName), resourceString(1791)) << "the new image stamp's name";
        EXPECT_EQ(number(stamp_id::kPosition), 0x202u) << "centred";
        EXPECT_EQ(SendMessageW(control(1441), BM_GETCHECK, 0, 0), BST_CHECKED) << "the middle button";
        typeInto(kStampImageName, c.name, kImagePathEdit);
        (void)SetWindowTextW(control(kImagePathEdit), c.path.c_str());
        click(kStampImageOk);
        // A path of spaces is also a file the preview could not read, which its reader tells.
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(WString(calls.back().text), withName(UINT(c.box), c.name));
        EXPECT_TRUE(IsWindowVisible(own)) << "the dialog stays";
        EXPECT_EQ(GetFocus(), control(c.focus));
        close();
        if (c.textStampTaken) { EXPECT_EQ(Stamp_Delete(printer, c.name.c_str(), model), kStampOk); }
    }
}

// A stamp without a name (or one of spaces only) is refused before the list is asked.
TEST_F(StampDialogs, AStampNeedsAName) {
    for (const WString& name : {WString(), WString(WTEXT("  "))}) {
        SCOPED_TRACE(name.size());
        const auto namesBefore = storedNames();
        plat::ui::ScriptedMessageBoxes boxes({});
        open(kStampPageNewText);
        typeInto(kStampTextEdit, WTEXT("Words"), kStampTextName);
        typeInto(kStampTextName, name, kStampTextEdit);
        click(kStampTextOk);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(WString(calls[0].text), resourceString(9366));
        EXPECT_TRUE(IsWindowVisible(own));
        EXPECT_EQ(GetFocus(), control(kStampTextName));
        EXPECT_EQ(storedNames(), namesBefore);
        close();
    }
}

// The angle and the scale show whole degrees and percent of the tenths the settings hold, and a
// typed number is taken when OK asks the fields.
TEST_F(StampDialogs, TheAngleAndTheScaleShowWholeUnits) {
    const struct {
        INT32 page;
        int edit, ok;
        WORD id;
        UINT64 start;
        WString shownAtStart, typed;
        UINT64 stored;
    } cases[] = {
        {kStampPageNewText, 1397, kStampTextOk, stamp_id::kAngle, 300, WTEXT("30"), WTEXT("45"), 450},
        {kStampPageNewImage, 1484, kStampImageOk, stamp_id::kScale, 1000, WTEXT("100"), WTEXT("150"), 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        open(c.page);
        setNumber(c.id, c.start);
        activate();
        EXPECT_EQ(shown(c.edit), c.shownAtStart);
        typeInto(c.edit, c.typed, c.page == kStampPageNewText ? kStampTextName : kStampImageName);
        click(c.ok);
        EXPECT_EQ(number(c.id) & 0xFFFF, c.stored);
        close();
    }
}

// The angle's and the scale's up-down step the number their edit shows by one whole unit, the
// setting and the slider following; the slider's keys and a click in its channel move the
// setting by a line and a page, the edit following.
TEST_F(StampDialogs, TheUpDownsAndSlidersMoveTheAngleAndTheScale) {
    const struct {
        INT32 page;
        int slider, spin, edit;
        WORD id;
        UINT64 start;
    } cases[] = {
        {kStampPageNewText, 1383, 1399, 1397, stamp_id::kAngle, 300},
        {kStampPageNewImage, 1478, 1485, 1484, stamp_id::kScale, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        plat::ui::ScriptedMessageBoxes boxes({});
        open(c.page);
        setNumber(c.id, c.start);
        activate();
        const LONG whole = LONG(c.start / 10);
        auto expectAt = [&](LONG at, const char* after) {
            EXPECT_EQ(number(c.id) & 0xFFFF, UINT64(at * 10)) << after;
            EXPECT_EQ(shown(c.edit), WString(plat::fromUtf8(std::to_string(at)))) << after;
            EXPECT_EQ(SendMessageW(control(c.slider), TBM_GETPOS, 0, 0), at) << after;
        };
        expectAt(whole, "activation");
        HWND spin = control(c.spin);
        RECT arrows{};
        ASSERT_TRUE(GetClientRect(spin, &arrows));
        ASSERT_TRUE(ui::clickAt(spin, arrows.right / 2, 2));  // the upper arrow
        (void)ui::pump(own);
        expectAt(whole + 1, "the upper arrow");
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(ui::clickAt(spin, arrows.right / 2, arrows.bottom - 2));
        (void)ui::pump(own);
        expectAt(whole - 1, "the lower arrow twice");
        HWND slider = control(c.slider);
        (void)SetFocus(slider);
        ASSERT_TRUE(ui::pressKey(own, VK_RIGHT));
        (void)ui::pump(own);
        expectAt(whole, "a line to the right");
        RECT channel{};
        ASSERT_TRUE(GetClientRect(slider, &channel));
        ASSERT_TRUE(ui::clickAt(slider, channel.right - 2, channel.bottom / 2));
        (void)ui::pump(own);
        const LRESULT page = SendMessageW(slider, TBM_GETPAGESIZE, 0, 0);
        expectAt(whole + LONG(page), "a page to the right");
        EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
        close();
    }
}

// The font size is one of the list's sizes or a number typed into its field: a chosen size and
// a typed one within 7 to 600 points become the setting, a typed one outside is refused with the
// setting kept and the focus back in the field, and the field takes no more than 3 digits.
TEST_F(StampDialogs, TheFontSizeIsChosenOrTyped) {
    // The range warning shows as the driver module's sheets show it.
    const SheetMessagesInPlace sheetMessages;
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    open(kStampPageNewText);
    setNumber(stamp_id::kSize, 36);
    activate();
    HWND sizes = control(kStampSizeCombo);
    EXPECT_EQ(shown(kStampSizeCombo), WTEXT("36"));
    ASSERT_EQ(SendMessageW(sizes, CB_GETCOUNT, 0, 0), 8);
    ASSERT_TRUE(ui::choose(sizes, 7));
    (void)ui::pump(own);
    EXPECT_EQ(number(stamp_id::kSize) & 0xFFFF, 72u);
    EXPECT_EQ(shown(kStampSizeCombo), WTEXT("72"));
    const struct {
        const WCHAR* typed;
        UINT64 size;      // the setting afterwards
        bool refused;
    } cases[] = {{WTEXT("100"), 100, false}, {WTEXT("7"), 7, false}, {WTEXT("600"), 600, false},
                 {WTEXT("6"), 600, true},    {WTEXT("601"), 600, true}, {WTEXT("1234"), 123, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::toUtf8(c.typed));
        plat::ui::clearMessageBoxCalls();
        (void)SetFocus(sizes);
        (void)SendMessageW(sizes, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        ASSERT_TRUE(ui::type(sizes, c.typed));
        (void)SetFocus(control(kStampTextName));
        (void)ui::pump(own);
        EXPECT_EQ(number(stamp_id::kSize) & 0xFFFF, c.size);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            const WString told(calls[0].text);
            EXPECT_NE(told.find(WTEXT("7")), WString::npos) << "the lowest size named";
            EXPECT_NE(told.find(WTEXT("600")), WString::npos) << "the highest size named";
        }
        if (c.refused) { EXPECT_TRUE(GetFocus() == sizes || GetParent(GetFocus()) == sizes) << "back in the field"; }
        EXPECT_EQ(shown(kStampSizeCombo), plat::fromUtf8(std::to_string(c.size)));
    }
}

// A face chosen from the stamp page's face list writes its font as the face table holds it.
TEST_F(StampDialogs, AChosenFaceWritesItsFont) {
    LOGFONTW fonts[2] = {};
    (void)lstrcpynW(fonts[0].lfFaceName, WTEXT("DejaVu Sans"), LF_FACESIZE);
    (void)lstrcpynW(fonts[1].lfFaceName, WTEXT("Arial"), LF_FACESIZE);
    fonts[1].lfCharSet = SYMBOL_CHARSET;
    fonts[1].lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    const FontFaceTable table{2, fonts};
    state.faceTable = &table;
    const WCHAR* names[] = {fonts[0].lfFaceName, fonts[1].lfFaceName, nullptr};
    // The dialog's table with the face list the stamp list page holds while it is active.
    const PageItemInfo* info = PageItems_Find(kStampPageNewText, -1);
    ASSERT_NE(info, nullptr);
    const PageDesc pages[] = {{kStampTextDialog, nullptr, kStampPageNewText, *info}};
    state.pageTable = PageTable_Create(pages, 1);
    ASSERT_NE(state.pageTable, nullptr);
    OptionItemList* list = nullptr;
    ASSERT_EQ(OptionListCache_Acquire(dialog, ResModule_Get(), model, stamp_id::kFace, 2, names, &list), 0);
    own = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(kStampTextDialog), nullptr, StampDlg18_Proc,
                             LPARAM(session));
    ASSERT_NE(own, nullptr);
    showPainted(own);
    HWND combo = control(kStampFaceCombo);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    ASSERT_TRUE(ui::choose(combo, 1));
    (void)ui::pump(own);
    EXPECT_EQ(text(stamp_id::kFace), WString(WTEXT("Arial")));
    constexpr WORD kIdCharSet = 314, kIdPitch = 318;
    EXPECT_EQ(number(kIdCharSet) & 0xFF, UINT64(SYMBOL_CHARSET));
    EXPECT_EQ(number(kIdPitch) & 0xFF, UINT64(VARIABLE_PITCH | FF_SWISS));
    EXPECT_GE(OptionListCache_Release(own, stamp_id::kFace), 0);
    close();
    state.faceTable = nullptr;
}

// Cancel leaves the stamp list as it was, whatever the dialog changed.
TEST_F(StampDialogs, CancelLeavesTheListAlone) {
    storeStamp(WTEXT("Kept"), WTEXT("Before"));
    chooseStored(WTEXT("Kept"));
    const auto namesBefore = storedNames();
    open(kStampPageEditText);
    typeInto(kStampTextEdit, WTEXT("Changed"), kStampTextName);
    typeInto(kStampTextName, WTEXT("Renamed"), kStampTextEdit);
    click(IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(own));
    EXPECT_EQ(WString(stored(WTEXT("Kept")).text), WString(WTEXT("Before")));
    EXPECT_EQ(storedNames(), namesBefore);
}

// With 32 stamps in the list a new one is refused with string 427 and nothing is stored.
TEST_F(StampDialogs, TheThirtyThirdStampIsRefused) {
    DWORD count = 0;
    ASSERT_EQ(Stamps_Count(printer, &count, model), kStampOk);
    for (DWORD i = count; i < kStampMax; ++i) storeStamp(WTEXT("Filler ") + WString(1, WCHAR('A' + i)), WTEXT("F"));
    ASSERT_EQ(Stamps_Count(printer, &count, model), kStampOk);
    ASSERT_EQ(count, kStampMax);
    plat::ui::ScriptedMessageBoxes boxes({});
    open(kStampPageNewText);
    typeInto(kStampTextEdit, WTEXT("One too many"), kStampTextName);
    click(kStampTextOk);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(WString(calls[0].text), resourceString(427));
    EXPECT_TRUE(IsWindowVisible(own));
    ASSERT_EQ(Stamps_Count(printer, &count, model), kStampOk);
    EXPECT_EQ(count, kStampMax);
    const auto names = storedNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), WString(WTEXT("One too many"))), names.end());
}

// Code 8 takes the own colour, the others their fixed colour.
TEST_F(StampDialogs, TheColourCodeSetsTheStampColour) {
    constexpr COLORREF kOwn = RGB(10, 20, 30);
    setNumber(kStampOwnColour, kOwn);
    open(kStampPageNewText);
    HWND combo = control(kStampColourCombo);
    for (int index : {7, 0, 6}) {
        ASSERT_TRUE(ui::choose(combo, index));
        (void)ui::pump(own);
        const UINT64 code = number(kIdColourCode);
        ASSERT_EQ(code, UINT64(index + 1));
        DWORD fixed = 0;
        if (code != 8) { ASSERT_EQ(ColorCode_ToRgb(int(code), &fixed, -1), 1); }
        EXPECT_EQ(number(stamp_id::kColour), UINT64(code == 8 ? kOwn : fixed)) << code;
    }
}

// The colour dialog starts at the own colour; its OK sets the own and the stamp colour, its
// Cancel neither.
TEST_F(StampDialogs, TheColourDialogSetsTheOwnAndTheStampColour) {
    constexpr COLORREF kOwn = RGB(12, 34, 56), kStamp = RGB(1, 1, 1);
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        setNumber(kStampOwnColour, kOwn);
        open(kStampPageNewText);
        setNumber(stamp_id::kColour, kStamp);
        WString startedAt;
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            startedAt = ui::textOf(GetDlgItem(d, IDC_COLOR_RED)) + WTEXT(",") +
                        ui::textOf(GetDlgItem(d, IDC_COLOR_GREEN)) + WTEXT(",") +
                        ui::textOf(GetDlgItem(d, IDC_COLOR_BLUE));
            for (int id : {IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE}) {
                (void)SendMessageW(GetDlgItem(d, id), EM_SETSEL, 0, -1);
                ASSERT_TRUE(ui::type(GetDlgItem(d, id), id == IDC_COLOR_RED ? WTEXT("200") : WTEXT("100")));
            }
            ASSERT_TRUE(ui::click(GetDlgItem(d, ok ? IDOK : IDCANCEL)));
        }});
        click(kStampColourButton);
        EXPECT_EQ(startedAt, WString(WTEXT("12,34,56")));
        EXPECT_EQ(number(kStampOwnColour), UINT64(ok ? RGB(200, 100, 100) : kOwn));
        EXPECT_EQ(number(stamp_id::kColour), UINT64(ok ? RGB(200, 100, 100) : kStamp));
        close();
    }
}

// Reset brings the built-in look back and keeps the name, and in the image dialogs the path.
TEST_F(StampDialogs, ResetKeepsTheNameAndThePath) {
    const WString path = WTEXT("C:\\logo.bmp");
    for (const INT32 page : {kStampPageNewText, kStampPageNewImage, kStampPageEditImage}) {
        SCOPED_TRACE(page);
        const bool image = page != kStampPageNewText, stored = page == kStampPageEditImage;
        if (stored) {
            storeStamp(WTEXT("Kept"), WString(), path);
            chooseStored(WTEXT("Kept"));
        }
        open(page);
        if (!stored)
            typeInto(image ? kStampImageName : kStampTextName, WTEXT("Kept"), image ? kImagePathEdit : kStampTextEdit);
        if (page == kStampPageNewImage) typeInto(kImagePathEdit, path, kStampImageName);
        setNumber(stamp_id::kColour, RGB(1, 2, 3));
        setNumber(stamp_id::kFrame, 2);
        setNumber(stamp_id::kPosition, 0x303);
        setText(stamp_id::kText, WTEXT("words"));
        click(image ? kStampImageReset : kStampTextReset);
        StampRecord builtin{};
        ASSERT_EQ(Stamp_Get(printer, nullptr, &builtin, 1, model), kStampOk);
        EXPECT_EQ(text(stamp_id::kName), WString(WTEXT("Kept")));
        EXPECT_EQ(number(stamp_id::kColour), UINT64(builtin.n1));
        EXPECT_EQ(number(stamp_id::kFrame), UINT64(builtin.n4));
        EXPECT_EQ(number(stamp_id::kPosition), UINT64(builtin.n5));
        EXPECT_EQ(text(stamp_id::kText), image ? WString() : WString(builtin.text));
        EXPECT_EQ(text(stamp_id::kImagePath), image ? path : WString());
        EXPECT_EQ(GetFocus(), control(image ? kStampImageReset : kStampTextReset));
        close();
        if (stored) { EXPECT_EQ(Stamp_Delete(printer, WTEXT("Kept"), model), kStampOk); }
    }
}

// The file dialog's bitmap becomes the path; one without an exact ANSI form is refused with
// string 9364 and the dialog comes again.
TEST_F(StampDialogs, TheBrowsedBitmapBecomesThePath) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c" / "pics";
    fs::create_directories(folder);
    writeBmp(folder / "logo.bmp", 8, 8, RGB(0, 0, 200));
    writeBmp(folder / "snow\xe2\x98\x83.bmp", 8, 8, RGB(0, 0, 200));
    const WString good = WTEXT("C:\\pics\\logo.bmp"), snow = WTEXT("C:\\pics\\snow") + WString(1, WCHAR(0x2603)) + WTEXT(".bmp");
    const struct {
        const char* what;
        std::vector<WString> chosen;  // what each file dialog is given
        int refusals;
    } cases[] = {
        {"a plain path", {good}, 0},
        {"a path without an ANSI form, then a plain one", {snow, good}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        storeStamp(WTEXT("Logo"), WString(), WTEXT("C:\\old.bmp"));
        chooseStored(WTEXT("Logo"));
        plat::ui::ScriptedMessageBoxes boxes({IDOK}, IDOK);
        open(kStampPageEditImage);
        std::vector<plat::ui::ModalStep> steps;
        std::vector<WString> filters;
        for (const WString& path : c.chosen)
            steps.push_back([&, path](HWND d) {
                filters.push_back(ui::textOf(GetDlgItem(d, IDC_FILE_TYPE)));
                HWND name = GetDlgItem(d, IDC_FILE_NAME);
                (void)SendMessageW(name, EM_SETSEL, 0, -1);
                ASSERT_TRUE(ui::type(name, path));
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
            });
        plat::ui::ScriptedModalSteps scripted(steps);
        click(kStampImageBrowse);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        EXPECT_EQ(text(stamp_id::kImagePath), good);
        EXPECT_EQ(shown(kImagePathEdit), good);
        for (const WString& filter : filters) EXPECT_EQ(filter, WString(WTEXT("Bitmap File (*.Bmp)")));
        int refused = 0;
        for (const auto& call : plat::ui::messageBoxCalls())
            if (WString(call.text) == withName(9364, snow) && WString(call.caption) == resourceString(9365)) ++refused;
        EXPECT_EQ(refused, c.refusals);
        close();
        EXPECT_EQ(Stamp_Delete(printer, WTEXT("Logo"), model), kStampOk);
    }
}

#if defined(M714E_PNG_CHECK) && defined(M714E_FONT_DIR)
// Both dialogs' pictures, each preview with its stamp on its miniature page alone, pass the
// picture check.
TEST_F(StampDialogs, ThePicturesPassTheCheck) {
    const std::filesystem::path root = installScreenFont();
    writeBmp(root / "drive_c" / "logo.bmp", 400, 300, RGB(0, 0, 200));
    for (const INT32 page : {kStampPageEditText, kStampPageEditImage}) {
        SCOPED_TRACE(page);
        const bool image = page == kStampPageEditImage;
        storeStamp(WTEXT("Shown"), image ? WString() : WString(WTEXT("DRAFT")), image ? WTEXT("C:\\logo.bmp") : WString());
        chooseStored(WTEXT("Shown"));
        // A framed text turned by 30 degrees, or the image at its size, in the middle of the page.
        setNumber(stamp_id::kPosition, 0x202);
        setNumber(kIdColourCode, 7);
        setNumber(stamp_id::kFrame, image ? 0 : 1);
        setNumber(stamp_id::kSize, 36);
        setNumber(stamp_id::kAngle, 300);
        setNumber(stamp_id::kScale, 1000);
        open(page);
        if (!image) { EXPECT_EQ(ui::textOf(own), resourceString(424)) << "the edited text stamp's title"; }
        // The stamp's ink lies on the preview's miniature page alone.
        HWND preview = control(image ? kPreviewImage : kPreviewText);
        const plat::ui::WindowPicture stamped = plat::ui::renderWindow(own);
        setText(stamp_id::kText, WString());
        setText(stamp_id::kImagePath, WString());
        const stamp_sheet::StampInk ink = stamp_sheet::stampInk(own, preview, stamped, plat::ui::renderWindow(own));
        EXPECT_GT(ink.onPage, 0) << "the stamp's ink";
        EXPECT_EQ(ink.offPage, 0) << "ink off the miniature page";
        setText(stamp_id::kText, image ? WString() : WString(WTEXT("DRAFT")));
        setText(stamp_id::kImagePath, image ? WString(WTEXT("C:\\logo.bmp")) : WString());
        (void)InvalidateRect(preview, nullptr, TRUE);
        (void)ui::pump(own);
        EXPECT_EQ(pictureVerdict(own, image ? "stamp_image_dialog" : "stamp_text_dialog"), "ok\n");
        close();
        EXPECT_EQ(Stamp_Delete(printer, WTEXT("Shown"), model), kStampOk);
    }
}
#endif

}  // namespace

// The product information dialog over the M714e printer: the product's name in its bold face,
// the version text from the description and the strings, the information lines, and the
// version of a 1.0 description counting its builds alone.
#include "devopts_fixture.h"

#include <wingdi.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "about_dialog.h"
#include "ddd_access.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "module_attach.h"
#include "module_paths.h"
#include "page_items.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "ui_host.h"
#include "wtext.h"

using namespace devopts_fixture;

namespace {

WString itemText(HWND dialog, int control) {
    WCHAR text[512] = {};
    const int n = GetDlgItemTextW(dialog, control, text, 512);
    return WString(text, size_t(n > 0 ? n : 0));
}

WString resourceString(UINT id) {
    WCHAR text[256] = {};
    const int n = LoadStringW(ResModule_Get(), id, text, 256);
    return WString(text, size_t(n > 0 ? n : 0));
}

LONG fontHeight(HWND dialog, int control) {
    auto font = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, control, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    if (!font || GetObjectW(font, sizeof lf, &lf) == 0) return 0;
    return lf.lfHeight;
}

class AboutDialog : public SheetOverPrinter {
protected:
    void TearDown() override {
        if (about) { EXPECT_TRUE(DestroyWindow(about)); }
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        state.pageTable = nullptr;
        SheetOverPrinter::TearDown();
    }
    // Dialog 510 over the session as a dialog of its own, painted once.
    void open() {
        about = openOwnDialog(kAboutDialogId, kAboutPageIndex, AboutDlg_Proc);
        ASSERT_NE(about, nullptr);
        showPainted(about);
    }
    HWND about = nullptr;
};

TEST_F(AboutDialog, TheTextsAndTheirFonts) {
    open();
    EXPECT_EQ(itemText(about, kAboutTitle), WString(WTEXT("M714e Series")));
    HDC screen = GetDC(nullptr);
    const int perInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(fontHeight(about, kAboutTitle), -MulDiv(18, perInch, 72));
    EXPECT_EQ(fontHeight(about, kAboutVersion), -MulDiv(9, perInch, 72));
    auto title = reinterpret_cast<HFONT>(SendDlgItemMessageW(about, kAboutTitle, WM_GETFONT, 0, 0));
    LOGFONTW lf{};
    ASSERT_NE(GetObjectW(title, sizeof lf, &lf), 0);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(WString(lf.lfFaceName), WString(WTEXT("Arial")));
    // 3.20.1105 is no 1.0 description: the whole packed value. An application's dialog: no full stop.
    const WString version = WString(WTEXT("Corvane M714e Version 1.0.2.0, description ")) +
                            WString(WTEXT("51643473, language 1033\n")) + resourceString(1815) +
                            WString(WTEXT("\n\nCopyright Corvane"));
    EXPECT_EQ(itemText(about, kAboutVersion), version);
    // Settings 4129 and 5153 at 0 and no configuration comment: the general line alone.
    EXPECT_EQ(itemText(about, kAboutInfo), resourceString(491));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(about, kAboutInfo)));
}

// The settings' line stands first only while both 4129 and 5153 are set; the general line
// follows it, or begins the text alone.
TEST_F(AboutDialog, TheSettingsLineNeedsBothSettings) {
    const WString general = resourceString(491), both = resourceString(493) + WString(WTEXT("\r\n")) + general;
    struct Row {
        SHORT first, second;
    } rows[] = {{1, 0}, {0, 1}, {1, 1}};
    for (const Row& r : rows) {
        for (auto [id, v] : {std::pair{WORD(4129), r.first}, std::pair{WORD(5153), r.second}}) {
            WORD kind = 0;
            INT32 size = 0;
            UINT64 value = 0;
            DrvDevmode* devmode = session->working.devmode;
            PrinterDataBlock* settings = session->working.printerSettings;
            ASSERT_EQ(DrvDmaGetValue(id, devmode, settings, &kind, &size, &value), 0) << id;
            value = UINT64(v);
            ASSERT_EQ(DrvDmaSetValue(id, devmode, settings, kind, size, &value), 0) << id;
        }
        open();
        EXPECT_EQ(itemText(about, kAboutInfo), r.first && r.second ? both : general) << r.first << r.second;
        EXPECT_TRUE(DestroyWindow(about));
        about = nullptr;
        EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        state.pageTable = nullptr;
    }
}

// A configuration comment longer than the text's room is cut to it at a character's end: here a
// character of two units would end just beyond the room. The configuration lies beside the
// module under the description's name: a description of a name of its own keeps it to this case.
TEST_F(AboutDialog, ALongCommentIsCutAtACharacter) {
    namespace fs = std::filesystem;
    fs::copy_file(model_fixture::hostDriverDir() / "M714E.DDD", model_fixture::hostDriverDir() / "M714ECUT.DDD",
                  fs::copy_options::overwrite_existing);
    DddHandle* cut = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714ECUT.DDD")).c_str());
    ASSERT_NE(cut, nullptr);
    WCHAR* path = Ddd_GetCfgPath(cut);
    ASSERT_NE(path, nullptr);
    ASSERT_NE(WString(path).find(WTEXT("M714ECUT.cfg")), WString::npos);
    const WString general = resourceString(491), before = general + WString(WTEXT("\r\n"));
    // 393 units of room, one of them the end's NUL: the pair's first unit would be the last one.
    const WString fits(392 - before.size() - 1, WCHAR('a'));
    const WString file = WString(1, WCHAR(0xFEFF)) + WTEXT("[default]\r\nCOMMENT=") + fits +
                         WString{WCHAR(0xD83D), WCHAR(0xDE00)} + WTEXT("bc\r\n");
    HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(out, file.data(), DWORD(file.size() * sizeof(WCHAR)), &written, nullptr));
    EXPECT_TRUE(CloseHandle(out));
    open();
    WCHAR shown[512] = {};
    EXPECT_TRUE(AboutDlg_ShowInfo(nullptr, about, cut));
    (void)GetDlgItemTextW(about, kAboutInfo, shown, 512);
    EXPECT_EQ(WString(shown), before + fits);
    EXPECT_TRUE(DeleteFileW(path));
    Mem_Free(path);
    (void)Ddd_Close(cut);
}

// Without any of the three lines (the settings' line, the general line, the configuration's
// comment) the information control is hidden: here a module whose resources have no strings.
TEST_F(AboutDialog, WithoutAnyLineTheInformationIsHidden) {
    open();
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(about, kAboutInfo)));
    Module_Detach();
    WCHAR probe[8] = {};
    EXPECT_EQ(LoadStringW(ResModule_Get(), 491, probe, 8), 0);
    EXPECT_TRUE(AboutDlg_ShowInfo(nullptr, about, nullptr));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(about, kAboutInfo)));
    Module_Attach(GetModuleHandleW(nullptr));
}

// Where the shell hosts the sheet under no title of its own (host kind 0), a full stop ends the
// version.
TEST_F(AboutDialog, AShellHostedSheetEndsTheVersionWithAFullStop) {
    state.sheetFlags |= kSheetFlagShellHosted;
    open();
    WCHAR* text = nullptr;
    ASSERT_TRUE(AboutDlg_BuildVersionText(about, description, &text));
    const WString built(text);
    Mem_Free(text);
    EXPECT_NE(built.find(WTEXT("language 1033.\n")), WString::npos);
}

// The dialog's picture passes the picture check: every text inside its control.
TEST_F(AboutDialog, ThePicturePassesTheCheck) {
    (void)installScreenFont();
    open();
    EXPECT_EQ(pictureVerdict(about, "about"), "ok\n");
}

// The dialog's own character set goes into the template, a double-byte one does not.
TEST(AboutFonts, DoubleByteCharacterSetsKeepTheTemplates) {
    HWND dialog = CreateWindowExW(0, WC_DIALOG, WTEXT(""), 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    for (BYTE set : {BYTE(GREEK_CHARSET), BYTE(SHIFTJIS_CHARSET), BYTE(HANGEUL_CHARSET), BYTE(GB2312_CHARSET),
                     BYTE(CHINESEBIG5_CHARSET), BYTE(ANSI_CHARSET)}) {
        LOGFONTW own{};
        own.lfCharSet = set;
        HFONT font = CreateFontIndirectW(&own);
        (void)SendMessageW(dialog, WM_SETFONT, WPARAM(font), FALSE);
        LOGFONTW made{};
        made.lfCharSet = DEFAULT_CHARSET;
        Font_TakeDialogCharset(dialog, &made);
        const bool doubleByte = set == SHIFTJIS_CHARSET || set == HANGEUL_CHARSET || set == GB2312_CHARSET ||
                                set == CHINESEBIG5_CHARSET;
        EXPECT_EQ(made.lfCharSet, doubleByte ? BYTE(DEFAULT_CHARSET) : set) << int(set);
        DeleteObject(font);
    }
    DestroyWindow(dialog);
}

TEST_F(AboutDialog, AOneZeroDescriptionCountsItsBuilds) {
    namespace fs = std::filesystem;
    fs::copy_file(M714E_ABOUT_MODEL, model_fixture::hostDriverDir() / "M714EABOUT.DDD",
                  fs::copy_options::overwrite_existing);
    DddHandle* old = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WTEXT("M714EABOUT.DDD")).c_str());
    ASSERT_NE(old, nullptr);
    WCHAR* text = nullptr;
    ASSERT_EQ(Version_Format(old, &text), 1);
    EXPECT_EQ(WString(text), WString(WTEXT("Version 1.0.2.0, description 300, language 1033")));
    Mem_Free(text);
    (void)Ddd_Close(old);
    WCHAR* none = reinterpret_cast<WCHAR*>(1);
    EXPECT_EQ(Version_Format(nullptr, &none), 0);
}

}  // namespace

// The M714e printer with a sheet over it (devopts_fixture.h) whose description is a test model of
// the case's own, with the steps the job-settings and owner dialogs' tests share: the working
// settings read and written, a field typed into and left, the dialog of its own and the page
// table it goes with cleaned up after each case.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devopts_fixture.h"
#include "drvdma.h"
#include "model_fixture.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "wtext.h"

namespace own_model_fixture {

class OverOwnModel : public devopts_fixture::SheetOverPrinter {
protected:
    // The model file installed as `name` in the driver folder and made the sheet's description.
    void useModel(const char* path, const char* name) {
        namespace fs = std::filesystem;
        fs::copy_file(path, model_fixture::hostDriverDir() / name, fs::copy_options::overwrite_existing);
        model = Ddd_OpenPath((WString(model_fixture::kDriverDir) + WString(name, name + std::strlen(name))).c_str());
        ASSERT_NE(model, nullptr);
        state.description = model;
        state.permission = 1;
        // The start-up notices are another dialog's matter: the settings stay as a case sets them.
        state.noticesDone = 1;
        plat::ui::clearMessageBoxCalls();
    }
    void TearDown() override {
        if (own) { EXPECT_TRUE(DestroyWindow(own)); }
        own = nullptr;
        dropTable();
        plat::ui::clearMessageBoxCalls();
        SheetOverPrinter::TearDown();
        if (model) {
            model->cfgProfile = nullptr;
            (void)Ddd_Close(model);
        }
    }
    void dropTable() {
        if (state.pageTable) { EXPECT_EQ(PageTable_Destroy(state.pageTable), 1); }
        state.pageTable = nullptr;
    }
    // The dialog of its own over the session, shown and painted.
    void openOwn(INT32 dialogId, INT32 page, DLGPROC procedure) {
        if (own) { EXPECT_TRUE(DestroyWindow(own)); }
        own = nullptr;
        dropTable();
        own = openOwnDialog(dialogId, page, procedure);
        ASSERT_NE(own, nullptr);
        showPainted(own);
    }
    // The field typed into and left for `next`, as the user does.
    static void typeInto(HWND dialog, int control, const WCHAR* text, int next) {
        HWND field = GetDlgItem(dialog, control);
        (void)SetFocus(field);
        (void)SetWindowTextW(field, text);
        (void)SetFocus(GetDlgItem(dialog, next));
        (void)plat::ui::testing::pump(dialog);
    }
#ifdef M714E_PNG_CHECK
    // A secret typed into the field is drawn as masking characters only: the dialog's picture is
    // the very one of a plain field holding as many masks.
    bool drawnMasked(const std::filesystem::path& folder, INT32 field, const std::string& name) {
        HWND control = GetDlgItem(own, field);
        const auto mask = WCHAR(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0));
        if (!(GetWindowLongW(control, GWL_STYLE) & ES_PASSWORD) || !mask) return false;
        auto drawn = [&](const std::string& suffix) {
            const std::string file = (folder / (name + suffix)).string();
            showPainted(own);
            if (!plat::ui::testing::writePictureManifest(own, file + ".png", file + ".json")) return std::string();
            std::ifstream in(file + ".png", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        (void)SetWindowTextW(control, WTEXT("4711"));
        const std::string typed = drawn("_typed");
        (void)SendMessageW(control, EM_SETPASSWORDCHAR, 0, 0);
        const WCHAR masks[] = {mask, mask, mask, mask, 0};
        (void)SetWindowTextW(control, masks);
        const std::string plain = drawn("_plain");
        return !typed.empty() && typed == plain;
    }
#endif
    void setNumber(WORD id, UINT64 v) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &old), 0)
            << id;
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, kind, size, &v), 0) << id;
    }
    UINT64 number(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0)
            << id;
        return size >= 8 ? value : value & ((UINT64(1) << (8 * size)) - 1);
    }
    void setText(WORD id, const WCHAR* text) {
        const WCHAR* p = text;
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, 6,
                                 INT32((WString(text).size() + 1) * sizeof(WCHAR)), &p),
                  0)
            << id;
    }
    WString text(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0)
            << id;
        return kind == 6 && value ? WString(reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value))) : WString();
    }
    DddHandle* model = nullptr;
    HWND own = nullptr;
};

#if defined(M714E_DIALOG_PNG_EXE) && defined(M714E_PNG_CHECK)
// The template drawn from the module by the command a person runs, into the folder: the picture
// check's verdict ("ok\n" when it passes), or what the command said when it failed.
// A language ("0x0407") draws the template of that language.
inline std::string commandVerdict(const std::filesystem::path& folder, const std::string& module, INT32 dialogId,
                                  const std::string& language = "") {
    const std::string name = (folder / ("command_" + std::to_string(dialogId) + language)).string();
    const m714e::test::Captured drawn =
        m714e::test::capture(std::string(M714E_DIALOG_PNG_EXE) + " " + module + " " + std::to_string(dialogId) + " " +
                             name + ".png " + language + " --manifest " + name + ".json 2>&1");
    if (drawn.status != 0) return drawn.out;
    return m714e::test::capture("/usr/bin/python3 " M714E_PNG_CHECK " " + name + ".json 2>&1").out;
}
#endif

// The texts of the message boxes shown since the last clear.
inline std::vector<WString> boxTexts() {
    std::vector<WString> texts;
    for (const auto& call : plat::ui::messageBoxCalls()) texts.push_back(call.text);
    return texts;
}

}  // namespace own_model_fixture

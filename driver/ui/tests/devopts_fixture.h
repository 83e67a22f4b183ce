// The M714e printer with a sheet over it, as the installable-options page has one: a dialog
// whose session holds the sheet state, the printer's port and bidirectional support as a case
// sets them, and "CV_" values written into the printer's data as the outside component writes
// them.
#pragma once

#include <gtest/gtest.h>
#include <prsht.h>
#include <winspool.h>
#include <winuser.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "devconfig_session.h"
#include "drvdma.h"
#include "drvmem.h"
#include "install_options.h"
#include "model_fixture.h"
#include "module_paths.h"
#include "page_items.h"
#include "picture_check.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"
#include "tray_printer_data.h"
#include "ui_session.h"
#include "wtext.h"

namespace devopts_fixture {

// Whether a module whose file name is `file` is mapped into the process now.
inline bool mapped(const std::string& file) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + file) != std::string::npos) return true;
    return false;
}

class SheetOverPrinter : public constraint_fixture::ModelSettings {
protected:
    void SetUp() override {
        ModelSettings::SetUp();
        if (HasFatalFailure()) return;
        openSheet(description);
    }
    void TearDown() override {
        closeSheet();
        ModelSettings::TearDown();
    }
    void openSheet(DddHandle* over) {
        ASSERT_EQ(SettingsSet_Create(&source), 1);
        std::memcpy(source.devmode, dm.get(), sizeof(DrvDevmode));
        std::memcpy(source.printerSettings, pd.get(), sizeof(PrinterDataBlock));
        state = SheetState{};
        state.printer = printer;
        state.printerName = const_cast<WCHAR*>(printer_fixture::kPrinter);
        state.description = over;
        ASSERT_EQ(SheetState_LoadCapabilities(&state, over), 1);
        session = UiSession_Alloc(nullptr, &state, &source, nullptr);
        ASSERT_NE(session, nullptr);
        dialog = CreateWindowExW(0, WC_DIALOG, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        (void)SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(session));
    }
    void closeSheet() {
        if (dialog) {
            EXPECT_TRUE(DestroyWindow(dialog));
        }
        dialog = nullptr;
        if (session) {
            EXPECT_EQ(UiSession_Free(&session), 1);
        }
        Mem_Free(state.portName);
        state.portName = nullptr;
        (void)SettingsSet_Free(&source);
    }
    // The printer's port and whether bidirectional support is enabled.
    void setPort(const char16_t* port, bool bidi) {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        info->pPortName = const_cast<LPWSTR>(port);
        info->Attributes = bidi ? (info->Attributes | PRINTER_ATTRIBUTE_ENABLE_BIDI)
                                : (info->Attributes & ~DWORD(PRINTER_ATTRIBUTE_ENABLE_BIDI));
        ASSERT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0));
    }
    void setData(const std::u16string& name, const void* bytes, DWORD size) {
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), REG_BINARY,
                                  static_cast<LPBYTE>(const_cast<void*>(bytes)), size),
                  DWORD(ERROR_SUCCESS));
    }
    void setCv(const std::u16string& option, const void* bytes, DWORD size) { setData(u"CV_" + option, bytes, size); }
    void setCvLong(const std::u16string& option, LONG v) { setCv(option, &v, sizeof v); }
    void setCvBool(const std::u16string& option, SHORT v) { setCv(option, &v, sizeof v); }
    void setCvText(const std::u16string& option, const std::u16string& text) {
        std::vector<WCHAR> v(256, 0);
        std::copy(text.begin(), text.end(), v.begin());
        setCv(option, v.data(), DWORD(v.size() * sizeof(WCHAR)));
    }
    // A "CV_InputTray" block of the entries, announcing `count` (their number by default).
    void setTrays(const std::vector<TrayTableEntry>& entries, DWORD count = 0xFFFFFFFE) {
        std::vector<BYTE> block(4 + entries.size() * sizeof(TrayTableEntry));
        const DWORD announced = count == 0xFFFFFFFE ? DWORD(entries.size()) : count;
        std::memcpy(block.data(), &announced, 4);
        if (!entries.empty()) std::memcpy(block.data() + 4, entries.data(), entries.size() * sizeof(TrayTableEntry));
        setCv(u"InputTray", block.data(), DWORD(block.size()));
    }
    // `n` trays of 250 sheets, tray numbers from 1.
    void setTrayCount(DWORD n) {
        std::vector<TrayTableEntry> entries;
        for (DWORD i = 0; i < n; ++i) entries.push_back({i + 1, 3, 0, 1, 0, 2970, 2100, 3});
        setTrays(entries);
    }

    // The M714e with the community and "DIDIV" capabilities, installed beside the model.
    DddHandle* openCapsModel() { return openTestModel(M714E_CAPS_MODEL, WTEXT("M714ECAPS.DDD")); }

    // A description a test model script built, installed beside the model as `file` and opened.
    static DddHandle* openTestModel(const char* built, const WCHAR* file) {
        namespace fs = std::filesystem;
        fs::copy_file(built, model_fixture::hostDriverDir() / fs::path(WString(file)),
                      fs::copy_options::overwrite_existing);
        return Ddd_OpenPath((WString(model_fixture::kDriverDir) + file).c_str());
    }
    // A setting of the session's working settings, written at the kind and size it is read with.
    void setWorking(WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &old), 0)
            << id;
        ASSERT_EQ(DrvDmaSetValue(id, session->working.devmode, session->working.printerSettings, kind, size, &value), 0)
            << id;
    }
    UINT64 getWorking(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        EXPECT_EQ(DrvDmaGetValue(id, session->working.devmode, session->working.printerSettings, &kind, &size, &value), 0)
            << id;
        return value;
    }

    // The resource module's dialog as a dialog of its own over the session, with its page's
    // table, shown and painted once (the handed lParam, or the session); null on a failure, which
    // the case reports; a page's template (a child window) under `parent`. The table goes in
    // TearDown.
    HWND openOwnDialog(INT32 dialogId, INT32 pageIndex, DLGPROC procedure, LPARAM lParam = 0, HWND parent = nullptr) {
        // A page's own table, else that of the page a group's page opens.
        const PageItemInfo* info = PageItems_Find(pageIndex, dialogId);
        if (!info) info = PageItems_Find(pageIndex, -1);
        EXPECT_NE(info, nullptr);
        if (!info) return nullptr;
        const PageDesc pages[] = {{dialogId, nullptr, pageIndex, *info}};
        state.pageTable = PageTable_Create(pages, 1);
        EXPECT_NE(state.pageTable, nullptr);
        HWND made = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(dialogId), parent, procedure,
                                       lParam ? lParam : LPARAM(session));
        EXPECT_NE(made, nullptr);
        return made;
    }
#if defined(M714E_PNG_CHECK) && defined(M714E_FONT_DIR)
    // The screen's face in the machine's font folder, so that pictures of texts have their ink;
    // the host root, where the pictures go.
    static std::filesystem::path installScreenFont() { return picture_check::installScreenFont(M714E_FONT_DIR); }
    // The picture check's verdict ("ok\n" when it passes) on the window drawn to `name`.png.
    static std::string pictureVerdict(HWND window, const std::string& name) {
        return picture_check::pictureVerdict(window, name, M714E_PNG_CHECK);
    }
#endif
    static void showPainted(HWND made) {
        (void)ShowWindow(made, SW_SHOW);
        (void)UpdateWindow(made);
        (void)plat::ui::testing::pump(made);
    }

    SettingsSet source{};
    SheetState state{};
    UiSession* session = nullptr;
    HWND dialog = nullptr;
};

// A page or dialog of the sheet over a description a test model script built: opened as a child
// of the sheet's stand-in window, told of its notifications as the sheet tells it, and gone with
// its table when the case ends.
class PageOverModel : public SheetOverPrinter {
protected:
    void useModel(const char* built, const WCHAR* file) {
        model = openTestModel(built, file);
        ASSERT_NE(model, nullptr);
        state.description = model;
        state.permission = 1;
    }
    void TearDown() override {
        closePage();
        SheetOverPrinter::TearDown();
        if (model) (void)Ddd_Close(model);
    }
    void openPage(INT32 dialogId, INT32 pageIndex, DLGPROC procedure) {
        PROPSHEETPAGEW sheetPage{};
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.lParam = LPARAM(session);
        page = openOwnDialog(dialogId, pageIndex, procedure, LPARAM(&sheetPage), dialog);
        ASSERT_NE(page, nullptr);
        (void)notify(PSN_SETACTIVE);
        (void)ShowWindow(page, SW_SHOW);
        (void)plat::ui::testing::pump(page);
    }
    void closePage() {
        if (page) {
            EXPECT_TRUE(DestroyWindow(page));
        }
        page = nullptr;
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
    }
    // The procedure's answer (1 where a page refuses to be left).
    LRESULT notify(int code) {
        PSHNOTIFY header{};
        header.hdr.hwndFrom = page;
        header.hdr.code = UINT(code);
        return SendMessageW(page, WM_NOTIFY, 0, LPARAM(&header));
    }

    DddHandle* model = nullptr;
    HWND page = nullptr;
};

// A local printer: its values come from its data.
class LocalPrinter : public SheetOverPrinter {
protected:
    void SetUp() override {
        SheetOverPrinter::SetUp();
        if (HasFatalFailure()) return;
        setPort(u"USB001", true);
    }
};

}  // namespace devopts_fixture

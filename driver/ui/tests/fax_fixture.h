// A sheet over the M714e whose fax pages' checks read the working settings: helpers that write
// those settings and make recipients, and a fax data file in the host root for each case.
#pragma once

#include "devopts_fixture.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "ctl_event.h"
#include "ctl_walk.h"
#include "drvdma.h"
#include "drvmem.h"
#include "fax_info.h"
#include "fax_page.h"
#include "page_items.h"
#include "page_procs.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "wtext.h"

namespace fax_fixture {

// A recipient of the kind with its number and name.
inline FaxRecipient recipient(const WString& number, const WString& name, WORD kind = 0) {
    FaxRecipient r{};
    r.form = kind;
    std::memcpy(r.number, number.c_str(), std::min<size_t>(number.size(), kRecipientNumberUnits - 1) * sizeof(WCHAR));
    std::memcpy(FaxRecipient_Name(&r), name.c_str(),
                std::min<size_t>(name.size(), kRecipientNameUnits - 1) * sizeof(WCHAR));
    return r;
}

// The folder of the test program, where the libraries it loads are.
inline WString programFolder() {
    WCHAR path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    WString s(path, n);
    return s.substr(0, s.find_last_of(WCHAR('\\')) + 1);
}

// A copy of the recipient pushed onto the list, as the pages push them.
inline bool push(UiList* list, const FaxRecipient& r) {
    auto* copy = static_cast<FaxRecipient*>(Mem_Alloc(sizeof r));
    if (!copy) return false;
    std::memcpy(copy, &r, sizeof r);
    if (UiList_Push(list, 0, kUiListAnySubkey, copy)) return true;
    Mem_Free(copy);
    return false;
}

// The numbers of the list in insertion order, joined by commas.
inline WString numbers(UiList* list) {
    WString out;
    for (INT32 k = 0; k < UiList_Count(list); ++k) {
        if (k) out += WTEXT(",");
        out += static_cast<const FaxRecipient*>(UiList_At(list, k))->number;
    }
    return out;
}

// A host setting (M714E_ACP, M714E_SCREEN_DPI...) for a while, and the default back afterwards.
class HostSetting {
public:
    HostSetting(const char* name, const char* value) : name_(name) { (void)setenv(name, value, 1); }
    ~HostSetting() { (void)unsetenv(name_); }
    HostSetting(const HostSetting&) = delete;
    HostSetting& operator=(const HostSetting&) = delete;

private:
    const char* name_;
};

class FaxSheet : public devopts_fixture::SheetOverPrinter {
protected:
    DrvDevmode* workingDevmode() { return session->working.devmode; }
    PrinterDataBlock* workingSettings() { return session->working.printerSettings; }
    DirectFaxInfo* fax() { return session->working.fax; }
    void setNumber(WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, workingDevmode(), workingSettings(), &kind, &size, &old), 0) << id;
        ASSERT_EQ(DrvDmaSetValue(id, workingDevmode(), workingSettings(), kind, size, &value), 0) << id;
    }
    void setText(WORD id, const WString& text, INT32 bytes) {
        std::vector<WCHAR> room(size_t(bytes) / sizeof(WCHAR), 0);
        std::copy(text.begin(), text.end(), room.begin());
        const WCHAR* p = room.data();
        ASSERT_EQ(DrvDmaSetValue(id, workingDevmode(), workingSettings(), 6, bytes, &p), 0) << id;
    }
    // The capability that limits directly dialled recipients, on or off in the sheet's words.
    void setDialledCapability(bool on) {
        constexpr DWORD kBit = 1u << (41 - 32);
        state.capabilities[1] = on ? (state.capabilities[1] | kBit) : (state.capabilities[1] & ~kBit);
    }
    void emptyList() {
        UiList* list = fax()->recipients;
        for (INT32 k = UiList_Count(list) - 1; k >= 0; --k) {
            Mem_Free(UiList_At(list, k));
            (void)UiList_RemoveAt(list, k);
        }
    }
};

// The fax page inside a sheet-like window of its own, and what a case reads back from it.
class FaxPageSheet : public FaxSheet {
protected:
    void TearDown() override {
        close();
        FaxSheet::TearDown();
    }
    // The page, its window and its table gone, for the case's next page or its end.
    void close() {
        if (page) {
            EXPECT_TRUE(DestroyWindow(page));
        }
        page = nullptr;
        if (host) {
            EXPECT_TRUE(DestroyWindow(host));
        }
        host = nullptr;
        if (state.pageTable) {
            EXPECT_EQ(PageTable_Destroy(state.pageTable), 1);
        }
        state.pageTable = nullptr;
    }
    // The page inside a sheet-like window of its own, activated as the sheet would; the tables of
    // the dialogs it opens beside its own.
    void open(INT32 dialogId = kFaxPageDialogId, INT32 pageIndex = kFaxPageIndex, DLGPROC procedure = FaxPageDlg_Proc,
              std::initializer_list<INT32> opened = {}) {
        host = CreateWindowExW(0, WC_DIALOG, WTEXT("Fax"), WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 620, 460, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        std::vector<INT32> indexes{pageIndex};
        indexes.insert(indexes.end(), opened.begin(), opened.end());
        std::vector<PageDesc> pages;
        for (INT32 index : indexes) {
            // A page's own table, else that of a page another one opens.
            const PageItemInfo* info = PageItems_Find(index, index == pageIndex ? dialogId : -1);
            if (!info) info = PageItems_Find(index, -1);
            ASSERT_NE(info, nullptr) << index;
            pages.push_back({index == pageIndex ? dialogId : -1, nullptr, index, *info});
        }
        state.pageTable = PageTable_Create(pages.data(), INT32(pages.size()));
        ASSERT_NE(state.pageTable, nullptr);
        PROPSHEETPAGEW sheetPage{};
        sheetPage.dwSize = sizeof sheetPage;
        sheetPage.lParam = LPARAM(session);
        page = CreateDialogParamW(ResModule_Get(), MAKEINTRESOURCEW(dialogId), host, procedure, LPARAM(&sheetPage));
        ASSERT_NE(page, nullptr);
        notify(PSN_SETACTIVE);
        showPainted(page);
    }
    LRESULT notify(int code) {
        PSHNOTIFY header{};
        header.hdr.hwndFrom = host;
        header.hdr.code = UINT(code);
        (void)SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        const LRESULT handled = SendMessageW(page, WM_NOTIFY, 0, LPARAM(&header));
        (void)plat::ui::testing::pump(page);
        return handled ? GetWindowLongPtrW(page, DWLP_MSGRESULT) : 0;
    }
    // The driver's key, and in it the value naming the address book library, as the setup writes it.
    static WString driverKey() { return loaded(4661) + WTEXT("M714ERES"); }
    void registerBookport(const WString& library = WTEXT("bookport.dll")) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, driverKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        const WString path = programFolder() + library, name = loaded(4660);
        EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                 DWORD((path.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The walk of the page's items with one of the framework's page-wide messages: the check
    // (2526), or the showing again after a change of the item of `changed` (2524).
    int walkItems(UINT message, INT32 pageIndex = kFaxPageIndex, WORD hostKind = kHostPage, int changed = 0) {
        const CtlItem* items = nullptr;
        INT32 count = 0;
        EXPECT_EQ(PageTable_GetPageItems(page, pageIndex, &items, &count), 1);
        CtlEvent event{};
        EXPECT_EQ(CtlEvent_Init(&event, page, host, pageIndex, message, hostKind), 1);
        for (INT32 k = 0; k < count; ++k)
            if (changed && items[k].controlId == changed) (void)CtlEvent_SetChange(&event, 1, nullptr, const_cast<CtlItem*>(&items[k]));
        const int result = CtlEvent_CallItemHandlers(&event, message, 0, 0, items, count, 0);
        (void)CtlEvent_SetChange(&event, 0, nullptr, nullptr);
        (void)plat::ui::testing::pump(page);
        return result;
    }
    HWND control(int id) { return GetDlgItem(page, id); }
    WString text(int id) {
        WCHAR t[512] = {};
        const int n = GetDlgItemTextW(page, id, t, 512);
        return WString(t, size_t(n > 0 ? n : 0));
    }
    std::vector<WString> lines(int id = kFaxList) {
        std::vector<WString> out;
        HWND list = control(id);
        for (LRESULT k = 0; k < SendMessageW(list, LB_GETCOUNT, 0, 0); ++k) {
            WCHAR t[256] = {};
            (void)SendMessageW(list, LB_GETTEXT, WPARAM(k), LPARAM(t));
            out.push_back(t);
        }
        return out;
    }
    // The screen's face and the fixed-pitch one, for pictures whose texts have their ink.
    static void installFaces() {
        namespace fs = std::filesystem;
        const fs::path root = installScreenFont();
        fs::copy_file(fs::path(M714E_FONT_DIR) / "DejaVuSansMono.ttf", root / "drive_c/Windows/Fonts/DejaVuSansMono.ttf",
                      fs::copy_options::overwrite_existing);
    }
    // The owner-drawn lines of a list as they are drawn: in the fixed-pitch face, each of the line
    // height inside the list, its whole text (up to any "...") within the line past the icon.
    std::vector<WString> wholeLines(int id) {
        HWND list = control(id);
        const std::vector<WString> shown = lines(id);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
        LOGFONTW face{};
        EXPECT_EQ(GetObjectW(font, sizeof face, &face), int(sizeof face)) << id;
        EXPECT_EQ(WString(face.lfFaceName), WTEXT("Courier New")) << id;
        EXPECT_EQ(face.lfPitchAndFamily & 3, FIXED_PITCH) << id;
        RECT client{};
        (void)GetClientRect(list, &client);
        HDC dc = GetDC(list);
        HGDIOBJ before = SelectObject(dc, font);
        const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        for (size_t k = 0; k < shown.size(); ++k) {
            RECT item{};
            EXPECT_NE(SendMessageW(list, LB_GETITEMRECT, WPARAM(k), LPARAM(&item)), LB_ERR) << id;
            EXPECT_EQ(item.bottom - item.top, kFaxLineHeight) << id << " line " << k;
            if (LRESULT(k) >= top && item.top < client.bottom) {
                EXPECT_LE(item.bottom, client.bottom) << id << " line " << k << " is shown whole or not at all";
            }
            SIZE extent{};
            (void)GetTextExtentPoint32W(dc, shown[k].c_str(), int(shown[k].size()), &extent);
            EXPECT_LE(16 + extent.cx, item.right - item.left) << id << " line " << k << " is whole inside its list";
        }
        (void)SelectObject(dc, before);
        (void)ReleaseDC(list, dc);
        return shown;
    }
    std::vector<WString> boxTexts() {
        std::vector<WString> out;
        for (const auto& call : plat::ui::messageBoxCalls()) out.emplace_back(call.text.begin(), call.text.end());
        return out;
    }
    // Box `index` was the duplicate question about the recipient: its text, the sheet's caption,
    // OK and Cancel and the information icon.
    static void expectDuplicateQuestion(size_t index, const WString& number, const WString& name) {
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_GT(calls.size(), index);
        const auto& call = calls[index];
        EXPECT_EQ(WString(call.text.begin(), call.text.end()),
                  number + WTEXT(" ") + name + WTEXT(" is already a recipient. Add it again?"));
        EXPECT_EQ(WString(call.caption.begin(), call.caption.end()), loaded(265));
        EXPECT_EQ(call.type, UINT(MB_OKCANCEL | MB_ICONINFORMATION));
    }
    UINT64 numberOf(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, workingDevmode(), workingSettings(), &kind, &size, &v), 0) << id;
        return v;
    }
    static WString loaded(UINT id) {
        WCHAR t[512] = {};
        const int n = LoadStringW(ResModule_Get(), id, t, 512);
        return WString(t, size_t(n > 0 ? n : 0));
    }
    HWND host = nullptr;
    HWND page = nullptr;
};

}  // namespace fax_fixture

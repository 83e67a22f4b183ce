// What the stamp tests share: settings of a device mode written and read by function ID, and the
// stamp list page in a property sheet of its own over a session, driven by one step.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ctl_items.h"
#include "drvdma.h"
#include "module_paths.h"
#include "page_items.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "sheet_state.h"
#include "stamp_editors.h"
#include "stamp_list_page.h"
#include "stamp_preview.h"
#include "ui_session.h"
#include "wtext.h"

namespace stamp_sheet {

inline constexpr WORD kTextKind = 6;

// A number setting written in its own kind and size.
inline void setNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, LONG v) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    ASSERT_EQ(DrvDmaGetValue(id, devmode, settings, &kind, &size, &value), 0) << id;
    value = UINT64(INT64(v));
    ASSERT_EQ(DrvDmaSetValue(id, devmode, settings, kind, size, &value), 0) << id;
}
inline void setText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, LPCWSTR text) {
    ASSERT_EQ(DrvDmaSetValue(id, devmode, settings, kTextKind, INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), &text), 0)
        << id;
}
inline WString textOf(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    EXPECT_EQ(DrvDmaGetValue(id, devmode, settings, &kind, &size, &value), 0) << id;
    const auto* p = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
    return p ? WString(p) : WString();
}

// Where a stamp's ink lies in the picture of `window` (the window with the stamp) against
// `blank` (the same window without it): the preview control's changed pixels on the miniature
// page, drawn centred in the control with its drawable part inside the picture's edge, and off it.
struct StampInk {
    int onPage = 0, offPage = 0;
};
inline StampInk stampInk(HWND window, HWND preview, const plat::ui::WindowPicture& stamped,
                         const plat::ui::WindowPicture& blank) {
    StampInk ink;
    RECT area{}, place{};
    EXPECT_TRUE(GetWindowRect(preview, &area));
    EXPECT_EQ(stamped.width, blank.width);
    EXPECT_EQ(stamped.height, blank.height);
    if (stamped.width != blank.width || stamped.height != blank.height) return ink;
    // A child is pictured by its client, a top-level window whole.
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) {
        (void)MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&area), 2);
    } else {
        EXPECT_TRUE(GetWindowRect(window, &place));
        area = RECT{area.left - place.left, area.top - place.top, area.right - place.left, area.bottom - place.top};
    }
    const int pictureWidth = kPageShort + 2 * kPageInset, pictureHeight = kPageLong + 2 * kPageInset;
    const int left = area.left + (area.right - area.left - pictureWidth) / 2 + kPageInset,
              top = area.top + (area.bottom - area.top - pictureHeight) / 2 + kPageInset;
    for (int y = std::max(0, int(area.top)); y < std::min(stamped.height, int(area.bottom)); ++y)
        for (int x = std::max(0, int(area.left)); x < std::min(stamped.width, int(area.right)); ++x) {
            const size_t at = size_t(y) * size_t(stamped.width) + size_t(x);
            if (stamped.pixels[at] == blank.pixels[at]) continue;
            const bool in = x >= left && x < left + kPageShort && y >= top && y < top + kPageLong;
            (in ? ink.onPage : ink.offPage) += 1;
        }
    return ink;
}

// The stamp list page alone in a property sheet over the session, its page table made in the
// sheet state (the caller destroys it) with the editors' pages its buttons open, as the sheet's
// group holds them; the step runs once the sheet shows, with the sheet, and the sheet is
// cancelled afterwards unless the step closed it. False when the step never ran.
inline bool runPageSheet(SheetState* state, UiSession* session, const std::function<void(HWND sheet)>& step) {
    const PageItemInfo* info = PageItems_Find(kStampPage, kStampPageDialog);
    EXPECT_NE(info, nullptr);
    if (!info) return false;
    std::vector<PageDesc> pages{{kStampPageDialog, nullptr, kStampPage, *info}};
    for (INT32 editor : {kStampPageNewText, kStampPageEditText, kStampPageNewImage, kStampPageEditImage}) {
        const PageItemInfo* items = PageItems_Find(editor, -1);
        EXPECT_NE(items, nullptr) << editor;
        if (items) pages.push_back(PageDesc{0, nullptr, editor, *items});
    }
    state->pageTable = PageTable_Create(pages.data(), int(pages.size()));
    EXPECT_NE(state->pageTable, nullptr);
    if (!state->pageTable) return false;
    PROPSHEETPAGEW p{};
    p.dwSize = sizeof p;
    p.hInstance = ResModule_Get();
    p.pszTemplate = MAKEINTRESOURCEW(kStampPageDialog);
    p.pfnDlgProc = StampPage_DlgProc;
    p.lParam = LPARAM(session);
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE;
    h.pszCaption = WTEXT("M714e Printing Preferences");
    h.nPages = 1;
    h.ppsp = &p;
    bool ran = false;
    plat::ui::ScriptedModalSteps scripted({[&](HWND sheet) {
        ran = true;
        (void)plat::ui::testing::pump(sheet);
        step(sheet);
        if (IsWindow(sheet)) { EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL))); }
    }});
    (void)PropertySheetW(&h);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    return ran;
}

}  // namespace stamp_sheet

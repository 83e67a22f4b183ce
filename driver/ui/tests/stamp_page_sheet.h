// What the stamp tests share: settings of a device mode written and read by function ID, and the
// stamp list page in a property sheet of its own over a session, driven by one step.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <prsht.h>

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

// The stamp list page alone in a property sheet over the session, its page table made in the
// sheet state (the caller destroys it) with the pages of the editors its buttons open, as the
// driver's sheet holds them; the step runs once the sheet shows, with the sheet, and the sheet is
// cancelled afterwards unless the step closed it. False when the step never ran.
inline bool runPageSheet(SheetState* state, UiSession* session, const std::function<void(HWND sheet)>& step) {
    const PageItemInfo* info = PageItems_Find(kStampPage, kStampPageDialog);
    EXPECT_NE(info, nullptr);
    if (!info) return false;
    std::vector<PageDesc> pages{{kStampPageDialog, nullptr, kStampPage, *info}};
    for (INT32 editor : {kStampPageNewText, kStampPageEditText, kStampPageNewImage, kStampPageEditImage}) {
        const PageItemInfo* table = PageItems_Find(editor, -1);
        EXPECT_NE(table, nullptr) << editor;
        if (table) pages.push_back({0, nullptr, editor, *table});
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
        if (IsWindow(sheet)) EXPECT_TRUE(plat::ui::testing::click(plat::ui::testing::sheetButton(sheet, PSBTN_CANCEL)));
    }});
    (void)PropertySheetW(&h);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    return ran;
}

}  // namespace stamp_sheet

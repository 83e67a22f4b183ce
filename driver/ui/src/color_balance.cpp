#include "color_balance.h"

#include <commctrl.h>
#include <prsht.h>
#include <wingdi.h>
#include <winuser.h>

#include "ctl_items.h"
#include "ctl_walk.h"
#include "option_cache.h"
#include "page_procs.h"
#include "setting_names.h"
#include "ui_settings.h"

namespace {

constexpr UINT64 kColourCount = 4;
// The level setting of each colour (black, cyan, magenta, yellow) and tone (light, medium, dark).
constexpr WORD kLevelIds[kColourCount][kGridRows] = {{401, 402, 403}, {392, 393, 394}, {395, 396, 397}, {398, 399, 400}};
// The tone's seven bits start at these.
constexpr int kRowFirstBit[kGridRows] = {0, 8, 16};
constexpr COLORREF kTints[kColourCount][kGridRows] = {
    {RGB(120, 120, 120), RGB(70, 70, 70), RGB(0, 0, 0)},
    {RGB(164, 249, 249), RGB(0, 255, 255), RGB(48, 205, 205)},
    {RGB(249, 164, 249), RGB(255, 0, 255), RGB(205, 30, 205)},
    {RGB(249, 249, 164), RGB(255, 255, 0), RGB(205, 205, 48)},
};
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

bool isSetActive(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_SETACTIVE);
}

void fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    (void)FillRect(dc, &rect, brush);
    (void)DeleteObject(brush);
}

// A black rectangle with the colour one pixel inside it.
void fillBordered(HDC dc, RECT rect, COLORREF colour) {
    fill(dc, rect, kBlack);
    rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    fill(dc, rect, colour);
}

// The cells of the grid into the memory context; 0 when a level cannot be read.
bool drawCells(const CtlEvent* event, HWND dialog, HDC dc, bool blank, UINT64 colour) {
    for (int row = 0; row < kGridRows; ++row) {
        int lit = 0;
        // No colour outside the list's four: the grid shows no bars for it.
        if (!blank && colour < kColourCount) {
            UINT64 level = 0;
            if (!CtlEvent_GetValueById(event, kLevelIds[colour][row], &level)) return false;
            lit = ColorGrid_LitLength(level, row);
        }
        for (int cell = 0; cell < kGridCells; ++cell)
            ColorGrid_DrawCell(dialog, dc, kBalanceGrid, kGridCellIds[row][cell],
                               cell < lit ? ColorGrid_CellColor(colour, row) : kWhite);
    }
    return true;
}

}  // namespace

const NumberFormat kBalanceLevelFormat{0, 1};
constexpr EditDescriptor kBalanceLevelDescriptor{kEditNumber | kEditSignAccepted, 2, nullptr, &kBalanceLevelFormat, 0,
                                                 nullptr};
const EditItemExtra kBalanceLevelEdit{&kBalanceLevelDescriptor};
const SpinDesc kBalanceLevelSpin{1};
const ListDescriptor kBalanceColourList{.mode = kListModeValues};

int ColorGrid_LitLength(UINT64 value, int row) {
    if (row < 0 || row >= kGridRows) return 0;
    for (int cell = 0; cell < kGridCells; ++cell)
        if (value & (UINT64(1) << (kRowFirstBit[row] + cell))) return cell + 1;
    return 0;
}

COLORREF ColorGrid_CellColor(UINT64 colour, int row) {
    return colour < kColourCount && row >= 0 && row < kGridRows ? kTints[colour][row] : kWhite;
}

void ColorGrid_DrawCell(HWND dialog, HDC dc, int gridId, int cellId, COLORREF colour) {
    HWND grid = GetDlgItem(dialog, gridId), cell = GetDlgItem(dialog, cellId);
    RECT rect{};
    if (!dc || !grid || !cell || !GetWindowRect(cell, &rect)) return;
    (void)MapWindowPoints(nullptr, grid, reinterpret_cast<POINT*>(&rect), 2);
    fillBordered(dc, rect, colour);
}

INT_PTR CALLBACK ColorBalanceDlg_Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kColorBalancePageIndex, kHostChild, nullptr, 0);
}

int ColorBalance_LevelHandler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                              void* extra) {
    if (isSetActive(message, lParam) || message == kMsgRefresh) {
        UINT64 on = 0, colour = 0;
        if (!CtlEvent_GetValueById(event, kFidBalanceOn, &on) ||
            !CtlEvent_GetValueById(event, kFidBalanceColour, &colour))
            return 1;
        HWND dialog = CtlEvent_GetDialog(event);
        const INT32 count = CtlItem_GetChoiceCount(item);
        if (count > 0 && colour < UINT64(count)) {
            (void)CtlItem_SetSelection(dialog, item, INT32(colour));
            const CtlChoice* level = CtlItem_GetChoiceEntry(item, INT32(colour));
            WORD state = 0, word = 0;
            if (level && ProfileItem_GetUiState(dialog, kFidBalanceColour, &state, &word))
                (void)OptionSlot_SetSelection(dialog, level->id, state);
        }
    }
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}

// The grid is drawn inside the dialog's paint at the grid's place: the grid and its cells are
// hidden placeholders that only lay it out, so no control paints itself over the bars.
int ColorGrid_Handler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem*, void*) {
    const bool refresh = isSetActive(message, lParam) || message == kMsgRefresh;
    if (message != WM_PAINT && !refresh) return 0;
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings)) return 1;
    HWND dialog = CtlEvent_GetDialog(event);
    HWND grid = GetDlgItem(dialog, kBalanceGrid);
    if (!grid) return 1;
    bool blank = !IsWindowEnabled(GetDlgItem(dialog, kBalanceOnCheck));
    UINT64 on = 0, colour = 0;
    if (!blank) {
        if (!CtlEvent_GetValueById(event, kFidBalanceOn, &on) ||
            !CtlEvent_GetValueById(event, kFidBalanceColour, &colour))
            return 1;
        blank = on == 0 || event->permission == 0;
    }
    RECT client{};
    (void)GetClientRect(grid, &client);
    RECT place = client;
    (void)MapWindowPoints(grid, dialog, reinterpret_cast<POINT*>(&place), 2);
    if (refresh) {
        // The next paint draws the bars the settings hold now.
        (void)InvalidateRect(dialog, &place, FALSE);
        return 0;
    }
    PAINTSTRUCT paint{};
    HDC target = BeginPaint(dialog, &paint);
    if (!target) return 1;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(target, client.right, client.bottom) : nullptr;
    HGDIOBJ old = bitmap ? SelectObject(memory, bitmap) : nullptr;
    int result = 1;
    if (old) {
        fillBordered(memory, client, kWhite);
        if (drawCells(event, dialog, memory, blank, colour)) {
            (void)BitBlt(target, place.left, place.top, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            result = 0;
        }
        (void)SelectObject(memory, old);
    }
    if (bitmap) (void)DeleteObject(bitmap);
    if (memory) (void)DeleteDC(memory);
    (void)EndPaint(dialog, &paint);
    return result;
}

// The validated fields keep their record as the control's user data while they are subclassed;
// the drawing helpers select what they draw with and give the context back as they found it.
#include "dialog_helpers.h"

#include <winuser.h>

#include <cstdlib>

#include "display_helpers.h"
#include "localisation.h"
#include "source_session.h"
#include "wtext.h"

namespace twainsource {

void SetControlText(HWND window, const char* text) {
    WCHAR wide[512] = {};
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, int(sizeof wide / sizeof wide[0])) > 0)
        SetWindowTextW(window, wide);
}

void SetLocalizedText(HWND window, UINT id) {
    char text[512] = {};
    LoadLocalizedString(Session().instance, id, text, sizeof text);
    SetControlText(window, text);
}

void SetLabels(HWND dialog, const ControlText* table, size_t count) {
    for (size_t i = 0; i < count; ++i) SetLocalizedText(GetDlgItem(dialog, table[i].control), table[i].text);
}

void RegisterWhiteClass(const WCHAR* name, WNDPROC proc) {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = proc;
    c.hInstance = Session().instance;
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = name;
    (void)RegisterClassExW(&c);
}

namespace {

struct ValidatedField {
    HWND page;
    int id;
    bool changed;
    WNDPROC previous;
};

ValidatedField* fieldOf(HWND control) { return reinterpret_cast<ValidatedField*>(GetWindowLongPtrW(control, GWLP_USERDATA)); }

void notify(const ValidatedField& f, HWND control, UINT code) {
    SendMessageW(f.page, WM_COMMAND, MAKEWPARAM(f.id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT CALLBACK validatedProc(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) {
    ValidatedField* f = fieldOf(control);
    if (!f) return DefWindowProcW(control, msg, wParam, lParam);
    const WNDPROC previous = f->previous;
    switch (msg) {
    case SCM_EDIT_CHANGED: f->changed = true; return 0;
    case WM_KEYUP:
        if (wParam != VK_RETURN || !f->changed) break;
        f->changed = false;
        notify(*f, control, SCN_EDIT_ENTER);
        return 0;
    case WM_KILLFOCUS: {
        const LRESULT r = CallWindowProcW(previous, control, msg, wParam, lParam);
        if (f->changed) {
            f->changed = false;
            notify(*f, control, SCN_EDIT_LEFT);
        }
        return r;
    }
    case WM_PAINT: {
        const LRESULT r = CallWindowProcW(previous, control, msg, wParam, lParam);
        notify(*f, control, SCN_EDIT_PAINTED);
        return r;
    }
    case SCM_VALIDATE:
        if (!f->changed) return 1;
        f->changed = false;
        notify(*f, control, SCN_EDIT_VALIDATE);
        return GetWindowLongPtrW(f->page, DWLP_MSGRESULT);
    case WM_NCDESTROY:
        UnmakeValidated(control);
        return CallWindowProcW(previous, control, msg, wParam, lParam);
    default: break;
    }
    return CallWindowProcW(previous, control, msg, wParam, lParam);
}

}  // namespace

HWND EditOf(HWND control) {
    WCHAR name[16] = {};
    GetClassNameW(control, name, 16);
    if (lstrcmpiW(name, WTEXT("ComboBox")) != 0) return control;
    HWND edit = GetWindow(control, GW_CHILD);
    return edit ? edit : control;
}

void MarkFieldChanged(HWND control) {
    if (HWND edit = EditOf(control)) SendMessageW(edit, SCM_EDIT_CHANGED, 0, 0);
}

bool MakeValidated(HWND page, HWND control, int id) {
    if (!IsWindow(control) || GetWindowLongPtrW(control, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(validatedProc))
        return false;
    auto* f = new ValidatedField{page, id, false, nullptr};
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(f));
    f->previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(validatedProc)));
    if (f->previous) return true;
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    delete f;
    return false;
}

void UnmakeValidated(HWND control) {
    ValidatedField* f = fieldOf(control);
    if (!f || GetWindowLongPtrW(control, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(validatedProc)) return;
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(f->previous));
    SetWindowLongPtrW(control, GWLP_USERDATA, 0);
    delete f;
}

LRESULT ValidateField(HWND control) {
    HWND edit = EditOf(control);
    if (!edit || GetWindowLongPtrW(edit, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(validatedProc)) return 1;
    return SendMessageW(edit, SCM_VALIDATE, 0, 0);
}

double PercentFromLength(int unit, const char* text, LONG side, LONG dpi) {
    const double value = std::strtod(text, nullptr);
    if (unit == kUnitPercent) return value;
    return value / BedToUnits(side, unit, dpi) * 100;
}

namespace {

struct ShownUnit {
    double UnitValue::*length;
    int decimals;
    bool digitsOnly;
    int limit;
};
constexpr ShownUnit kShownUnits[] = {
    {&UnitValue::inches, 3, false, 6},      {&UnitValue::centimetres, 3, false, 6},
    {&UnitValue::millimetres, 3, false, 6}, {&UnitValue::pixels, 0, true, 5},
    {&UnitValue::picas, 0, false, 6},       {&UnitValue::points, 0, false, 6},
    {&UnitValue::percent, 0, true, 3},
};

const ShownUnit& shownUnit(const UnitValue& value) {
    return kShownUnits[value.unit >= 0 && value.unit <= kUnitPercent ? int(value.unit) : int(kUnitInches)];
}

}  // namespace

std::string UnitValueText(const UnitValue& value) {
    const ShownUnit& s = shownUnit(value);
    return FormatDouble(value.*s.length, s.decimals);
}

void ShowUnitValue(HWND dialog, int id, const UnitValue& value) {
    const ShownUnit& s = shownUnit(value);
    HWND field = GetDlgItem(dialog, id);
    const LONG_PTR style = GetWindowLongPtrW(field, GWL_STYLE);
    SetWindowLongPtrW(field, GWL_STYLE, s.digitsOnly ? style | ES_NUMBER : style & ~LONG_PTR(ES_NUMBER));
    SendMessageW(field, EM_LIMITTEXT, WPARAM(s.limit), 0);
    SetControlText(field, UnitValueText(value).c_str());
}

bool StretchBitmap(HDC dc, const RECT& rect, HMODULE module, int id) {
    HBITMAP picture = LoadBitmapW(module, MAKEINTRESOURCEW(id));
    if (!picture) return false;
    BITMAP size{};
    bool drawn = false;
    HDC source = CreateCompatibleDC(dc);
    if (source && GetObjectW(picture, sizeof size, &size)) {
        HGDIOBJ old = SelectObject(source, picture);
        drawn = StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0,
                           size.bmWidth, size.bmHeight, SRCCOPY) != FALSE;
        SelectObject(source, old);
    }
    if (source) DeleteDC(source);
    DeleteObject(picture);
    return drawn;
}

bool DrawImage(HDC dc, const RECT& rect, HGLOBAL block) {
    const auto* info = static_cast<const BITMAPINFO*>(GlobalLock(block));
    if (!info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const DWORD colours = h.biClrUsed ? h.biClrUsed : h.biBitCount <= 8 ? DWORD(1) << h.biBitCount : 0;
    const BYTE* bits = reinterpret_cast<const BYTE*>(info) + h.biSize + colours * sizeof(RGBQUAD);
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    POINT oldOrigin{};
    SetBrushOrgEx(dc, rect.left, rect.top, &oldOrigin);
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool drawn = StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0, 0,
                                     h.biWidth, height, bits, info, DIB_RGB_COLORS, SRCCOPY) != 0;
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    if (oldMode) SetStretchBltMode(dc, oldMode);
    GlobalUnlock(block);
    return drawn;
}

namespace {

// Draws through `pen` and `brush` (either may be null: the stock null one), then deletes both.
template <typename Draw>
void withObjects(HDC dc, HPEN pen, HBRUSH brush, Draw draw) {
    HGDIOBJ oldPen = SelectObject(dc, pen ? HGDIOBJ(pen) : GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, brush ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
    draw();
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (brush) DeleteObject(brush);
    if (pen) DeleteObject(pen);
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

}  // namespace

void OutlineRect(HDC dc, const RECT& rect, int penWidth, COLORREF colour) {
    const int in = penWidth / 2;
    const int left = rect.left + in, top = rect.top + in, right = rect.right - 1 - (penWidth - 1 - in),
              bottom = rect.bottom - 1 - (penWidth - 1 - in);
    withObjects(dc, CreatePen(PS_SOLID, penWidth, colour), nullptr, [&] {
        line(dc, left, top, right, top);
        line(dc, right, top, right, bottom);
        line(dc, right, bottom, left, bottom);
        line(dc, left, bottom, left, top);
    });
}

void Frame3D(HDC dc, const RECT& rect) {
    OutlineRect(dc, rect, 1, RGB(0, 0, 0));
    withObjects(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)), nullptr, [&] {
        line(dc, rect.left + 1, rect.top + 1, rect.right - 1, rect.top + 1);
        line(dc, rect.left + 1, rect.top + 1, rect.left + 1, rect.bottom - 1);
    });
}

void FillTriangle(HDC dc, const POINT (&corners)[3], COLORREF fill) {
    withObjects(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), CreateSolidBrush(fill), [&] { Polygon(dc, corners, 3); });
}

void DrawTick(HDC dc, POINT at, int length, TickDirection direction) {
    const bool up = direction == TickDirection::Up;
    const int dx = up ? 0 : -length, dy = up ? -length : 0;
    withObjects(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), nullptr, [&] { line(dc, at.x, at.y, at.x + dx, at.y + dy); });
    const int sx = up ? 1 : 0, sy = up ? 0 : 1;
    withObjects(dc, CreatePen(PS_SOLID, 1, RGB(255, 255, 255)), nullptr,
                [&] { line(dc, at.x + sx, at.y + sy, at.x + sx + dx, at.y + sy + dy); });
}

}  // namespace twainsource

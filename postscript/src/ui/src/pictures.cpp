// Pictures of the current settings on static controls: a bitmap of the resource module painted
// with magenta transparent over what the dialog shows behind it, 256-colour bitmaps through
// their own palette; the linked kind shows a hand and hands a click to another control.
#if defined(_WIN32) && !defined(UNICODE)
#define UNICODE
#define _UNICODE
#endif
#include "ps_controls.h"

#include <wingdi.h>
#include <winuser.h>

#include "wtext.h"

namespace {

constexpr COLORREF kTransparent = RGB(255, 0, 255);

LRESULT CALLBACK pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* picture = reinterpret_cast<PictureControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return picture ? picture->WindowProc(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HBITMAP LoadPaletteBitmap(HMODULE module, int id, HDC dc, HPALETTE* palette) {
    if (palette) *palette = nullptr;
    if (!module) return nullptr;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));  // RT_BITMAP
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* header = loaded ? static_cast<const BITMAPINFOHEADER*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!header || size < sizeof(BITMAPINFOHEADER) || header->biSize < sizeof(BITMAPINFOHEADER))
        return LoadBitmapW(module, MAKEINTRESOURCEW(id));
    const bool paletted = header->biClrUsed == 256 || (header->biClrUsed == 0 && header->biBitCount == 8);
    if (!paletted || !dc || !palette) return LoadBitmapW(module, MAKEINTRESOURCEW(id));
    const DWORD entries = header->biClrUsed ? header->biClrUsed : (1u << header->biBitCount);
    const DWORD tableEnd = header->biSize + entries * sizeof(RGBQUAD);
    if (tableEnd > size) return nullptr;
    const auto* colours = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
    BYTE block[sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY)] = {};
    auto* logical = reinterpret_cast<LOGPALETTE*>(block);
    logical->palVersion = 0x300;
    logical->palNumEntries = WORD(entries);
    for (DWORD i = 0; i < entries && i < 256; ++i)
        logical->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, 0};
    HPALETTE made = CreatePalette(logical);
    if (!made) return nullptr;
    // The device bitmap is made for the screen, with the picture's palette realised there.
    HDC screen = CreateDCW(WTEXT("DISPLAY"), nullptr, nullptr, nullptr);
    HBITMAP bitmap = nullptr;
    if (screen) {
        HPALETTE old = SelectPalette(screen, made, FALSE);
        (void)RealizePalette(screen);
        bitmap = CreateDIBitmap(screen, header, CBM_INIT, reinterpret_cast<const BYTE*>(header) + tableEnd,
                                reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
        SelectPalette(screen, old, FALSE);
        DeleteDC(screen);
    }
    if (!bitmap) {
        DeleteObject(made);
        return nullptr;
    }
    *palette = made;
    return bitmap;
}

void DrawTransparentBitmap(HDC target, int x, int y, HBITMAP bitmap, HPALETTE palette) {
    BITMAP info = {};
    if (!target || !bitmap || !GetObjectW(bitmap, sizeof info, &info)) return;
    const int w = info.bmWidth, h = info.bmHeight;
    HDC source = CreateCompatibleDC(target);
    HDC maskDc = CreateCompatibleDC(target);
    HDC inverseDc = CreateCompatibleDC(target);
    HDC copyDc = CreateCompatibleDC(target);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP inverse = CreateBitmap(w, h, 1, 1, nullptr);
    HBITMAP copy = CreateCompatibleBitmap(target, w, h);
    if (source && maskDc && inverseDc && copyDc && mask && inverse && copy) {
        HPALETTE oldPalette = palette ? SelectPalette(source, palette, FALSE) : nullptr;
        HGDIOBJ oldSource = SelectObject(source, bitmap);
        HGDIOBJ oldMask = SelectObject(maskDc, mask);
        HGDIOBJ oldInverse = SelectObject(inverseDc, inverse);
        HGDIOBJ oldCopy = SelectObject(copyDc, copy);
        BitBlt(copyDc, 0, 0, w, h, source, 0, 0, SRCCOPY);
        // The mask is white where the picture is magenta, its inverse black there.
        (void)SetBkColor(copyDc, kTransparent);
        BitBlt(maskDc, 0, 0, w, h, copyDc, 0, 0, SRCCOPY);
        BitBlt(inverseDc, 0, 0, w, h, maskDc, 0, 0, NOTSRCCOPY);
        (void)SetBkColor(copyDc, RGB(255, 255, 255));
        (void)SetTextColor(copyDc, RGB(0, 0, 0));
        BitBlt(copyDc, 0, 0, w, h, inverseDc, 0, 0, SRCAND);
        const COLORREF oldBk = SetBkColor(target, RGB(255, 255, 255));
        const COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
        BitBlt(target, x, y, w, h, maskDc, 0, 0, SRCAND);
        BitBlt(target, x, y, w, h, copyDc, 0, 0, SRCPAINT);
        SetBkColor(target, oldBk);
        SetTextColor(target, oldText);
        SelectObject(copyDc, oldCopy);
        SelectObject(inverseDc, oldInverse);
        SelectObject(maskDc, oldMask);
        SelectObject(source, oldSource);
        if (palette) SelectPalette(source, oldPalette, FALSE);
    }
    if (copy) DeleteObject(copy);
    if (inverse) DeleteObject(inverse);
    if (mask) DeleteObject(mask);
    if (copyDc) DeleteDC(copyDc);
    if (inverseDc) DeleteDC(inverseDc);
    if (maskDc) DeleteDC(maskDc);
    if (source) DeleteDC(source);
}

PictureControl::PictureControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, int bitmapId)
    : UiControl(d, dialog, helpId), fixed_(bitmapId) {}

PictureControl::~PictureControl() {
    if (backgroundDc_) DeleteDC(backgroundDc_);
    if (background_) DeleteObject(background_);
    if (previous_ && control_ && IsWindow(control_)) {
        SetWindowLongPtrW(control_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        SetWindowLongPtrW(control_, GWLP_USERDATA, 0);
    }
}

void PictureControl::Subclass() {
    if (previous_ || !control_) return;
    SetWindowLongPtrW(control_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pictureProc)));
}

void PictureControl::Initialize() {
    Subclass();
    Refresh();
}

void PictureControl::Refresh() {
    const int id = BitmapId(descriptor_.controlId, 0, 0, 0);
    Redraw(id == current_ ? 1 : 2);
    ShowControl();
}

void PictureControl::Redraw(int mode) {
    if (!control_) return;
    if (mode == 2 && dialog_) {
        RECT area = {};
        GetWindowRect(control_, &area);
        MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&area), 2);
        RedrawWindow(dialog_, &area, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
        drawn_ = 1;
        return;
    }
    if (mode == 1 || !drawn_) {
        RedrawWindow(control_, nullptr, nullptr, RDW_INVALIDATE);
        drawn_ = 1;
    } else if (mode == 0) {
        drawn_ = 0;
    }
}

int PictureControl::BitmapId(int, UINT, WPARAM, LPARAM) { return fixed_; }

BOOL PictureControl::Blit(HDC target, int x, int y, int width, int height, HDC source, int sx, int sy, int, int, DWORD rop) {
    return BitBlt(target, x, y, width, height, source, sx, sy, rop);
}

void PictureControl::Paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int id = BitmapId(GetDlgCtrlID(window), message, wParam, lParam);
    if (id == 0) return;
    current_ = id;
    HDC windowDc = GetDC(window);
    if (!windowDc) return;
    HPALETTE palette = nullptr;
    HBITMAP bitmap = LoadPaletteBitmap(Resources(), id, windowDc, &palette);
    BITMAP info = {};
    RECT client = {};
    GetClientRect(window, &client);
    PAINTSTRUCT paint = {};
    HDC dc = BeginPaint(window, &paint);
    const RECT area = paint.fErase ? paint.rcPaint : client;
    const int cw = client.right, ch = client.bottom;
    if (bitmap && dc && GetObjectW(bitmap, sizeof info, &info) && cw > 0 && ch > 0) {
        // What the window shows now, behind the picture.
        HDC captureDc = CreateCompatibleDC(windowDc);
        HBITMAP capture = CreateCompatibleBitmap(windowDc, cw, ch);
        if (captureDc && capture) {
            SelectObject(captureDc, capture);
            BitBlt(captureDc, area.left, area.top, area.right - area.left, area.bottom - area.top, windowDc, area.left,
                   area.top, SRCCOPY);
            if (backgroundDc_) DeleteDC(backgroundDc_);
            if (background_) DeleteObject(background_);
            backgroundDc_ = captureDc;
            background_ = capture;
            hasBackground_ = 1;
        } else {
            if (captureDc) DeleteDC(captureDc);
            if (capture) DeleteObject(capture);
        }
        const int w = info.bmWidth > cw ? info.bmWidth : cw, h = info.bmHeight > ch ? info.bmHeight : ch;
        HDC composeDc = CreateCompatibleDC(windowDc);
        HBITMAP compose = CreateCompatibleBitmap(windowDc, w, h);
        if (composeDc && compose && backgroundDc_) {
            HGDIOBJ old = SelectObject(composeDc, compose);
            BitBlt(composeDc, 0, 0, cw, ch, backgroundDc_, 0, 0, SRCCOPY);
            DrawTransparentBitmap(composeDc, 0, 0, bitmap, palette);
            HPALETTE oldPalette = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
            if (palette) (void)RealizePalette(dc);
            (void)Blit(dc, area.left, area.top, cw - area.left, ch - area.top, composeDc, area.left, area.top, info.bmWidth,
                       info.bmHeight, SRCCOPY);
            if (palette) SelectPalette(dc, oldPalette, FALSE);
            SelectObject(composeDc, old);
        }
        if (compose) DeleteObject(compose);
        if (composeDc) DeleteDC(composeDc);
    }
    EndPaint(window, &paint);
    ReleaseDC(window, windowDc);
    if (palette) DeleteObject(palette);
    if (bitmap) DeleteObject(bitmap);
}

LRESULT PictureControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        Paint(window, message, wParam, lParam);
        // Painted: the static's own procedure has nothing left to draw.
        if (current_ && BitmapId(GetDlgCtrlID(window), message, wParam, lParam) != 0) return 0;
    }
    return previous_ ? CallWindowProcW(previous_, window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LinkPictureControl::LinkPictureControl(const ControlDescriptor& d, HWND dialog, DWORD helpId, int bitmapId, WORD target)
    : PictureControl(d, dialog, helpId, bitmapId), target_(target) {}

LRESULT LinkPictureControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR: return SetCursor();
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return Click();
    default: return PictureControl::WindowProc(window, message, wParam, lParam);
    }
}

BOOL LinkPictureControl::SetCursor() {
    ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
}

LRESULT LinkPictureControl::Click() {
    if (dialog_) PostMessageW(dialog_, kMsgActivateControl, target_, 0);
    return 0;
}

// The window layer's drawing helpers over the graphics engine: the system colours and their
// brushes, rectangles filled and framed, the focus frame and text laid out in a rectangle. All of
// it draws through the engine's DC calls, so it lands wherever the DC draws (a memory bitmap, a
// printer).
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "win/plat.h"

namespace {

constexpr int kColorCount = 31;

// Windows' default colours of the display elements.
constexpr std::array<COLORREF, kColorCount> kSysColors = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25: no element
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),    // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

// A class background or FillRect brush given as COLOR_* + 1. A brush of the engine's whose
// handle happens to be as small (the first objects a process makes) stays itself.
HBRUSH brushOf(HBRUSH hbr) {
    const auto value = reinterpret_cast<UINT_PTR>(hbr);
    if (value < 1 || value > kColorCount || plat::lookupHandle(hbr)) return hbr;
    return GetSysColorBrush(int(value - 1));
}

// The text without its & marks (&& is one &), unless the format keeps them.
std::u16string shownText(const std::u16string& s, UINT format) {
    if (format & DT_NOPREFIX) return s;
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) ++i;
        else if (s[i] == u'&') continue;
        out.push_back(s[i]);
    }
    return out;
}

int widthOf(HDC dc, const std::u16string& s) {
    SIZE size{};
    return GetTextExtentPoint32W(dc, s.c_str(), int(s.size()), &size) ? int(size.cx) : 0;
}

// The lines of the text: at its line ends, and with word breaks where a line would pass the width.
std::vector<std::u16string> linesOf(HDC dc, const std::u16string& text, UINT format, int width) {
    std::vector<std::u16string> lines;
    if (format & DT_SINGLELINE) {
        std::u16string one;
        for (char16_t c : text)
            if (c != u'\r' && c != u'\n') one.push_back(c);
        return {one};
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        if (format & DT_WORDBREAK) {
            while (widthOf(dc, line) > width) {
                size_t cut = line.size();
                while (cut > 0 && widthOf(dc, line.substr(0, cut)) > width) {
                    const size_t space = line.rfind(u' ', cut - 1);
                    if (space == std::u16string::npos || space == 0) break;
                    cut = space;
                }
                if (cut == 0 || cut == line.size() || widthOf(dc, line.substr(0, cut)) > width) break;  // one long word
                lines.push_back(line.substr(0, cut));
                line.erase(0, cut + 1);
            }
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" {

DWORD WINAPI GetSysColor(int nIndex) { return nIndex >= 0 && nIndex < kColorCount ? kSysColors[size_t(nIndex)] : 0; }

HBRUSH WINAPI GetSysColorBrush(int nIndex) {
    if (nIndex < 0 || nIndex >= kColorCount) return nullptr;
    static std::mutex lock;
    static std::array<HBRUSH, kColorCount> brushes{};
    std::lock_guard<std::mutex> hold(lock);
    if (!brushes[size_t(nIndex)]) brushes[size_t(nIndex)] = CreateSolidBrush(kSysColors[size_t(nIndex)]);
    return brushes[size_t(nIndex)];
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    HBRUSH brush = brushOf(hbr);
    if (!lprc || !brush) return 0;
    HGDIOBJ old = SelectObject(hDC, brush);
    if (!old) return 0;
    const BOOL ok = PatBlt(hDC, lprc->left, lprc->top, lprc->right - lprc->left, lprc->bottom - lprc->top, PATCOPY);
    (void)SelectObject(hDC, old);  // gives back our brush
    return ok ? 1 : 0;
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    HBRUSH brush = brushOf(hbr);
    if (!lprc || !brush || lprc->right <= lprc->left || lprc->bottom <= lprc->top) return 0;
    HGDIOBJ old = SelectObject(hDC, brush);
    if (!old) return 0;
    const RECT& r = *lprc;
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    BOOL ok = PatBlt(hDC, r.left, r.top, w, 1, PATCOPY);
    ok = PatBlt(hDC, r.left, r.bottom - 1, w, 1, PATCOPY) && ok;
    ok = PatBlt(hDC, r.left, r.top, 1, h, PATCOPY) && ok;
    ok = PatBlt(hDC, r.right - 1, r.top, 1, h, PATCOPY) && ok;
    (void)SelectObject(hDC, old);  // gives back our brush
    return ok ? 1 : 0;
}

BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
    if (!lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top) return FALSE;
    const RECT& r = *lprc;
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    BOOL ok = PatBlt(hDC, r.left, r.top, w, 1, DSTINVERT);
    if (h > 1) ok = PatBlt(hDC, r.left, r.bottom - 1, w, 1, DSTINVERT) && ok;
    if (h > 2) {
        ok = PatBlt(hDC, r.left, r.top + 1, 1, h - 2, DSTINVERT) && ok;
        if (w > 1) ok = PatBlt(hDC, r.right - 1, r.top + 1, 1, h - 2, DSTINVERT) && ok;
    }
    return ok;
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    if (!lprc || (!lpchText && cchText)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string text = cchText < 0 ? std::u16string(lpchText) : std::u16string(lpchText, size_t(cchText));
    text = shownText(text, format);
    SIZE cell{};
    if (!GetTextExtentPoint32W(hdc, u" ", 1, &cell)) return 0;
    const int width = int(lprc->right - lprc->left);
    const std::vector<std::u16string> lines = linesOf(hdc, text, format, width);
    const int height = int(cell.cy) * int(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, widthOf(hdc, l));
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + height;
        return height;
    }
    LONG y = lprc->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = lprc->top + (lprc->bottom - lprc->top - cell.cy) / 2;
        else if (format & DT_BOTTOM) y = lprc->bottom - cell.cy;
    }
    const UINT clip = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const auto& l : lines) {
        const int w = widthOf(hdc, l);
        LONG x = lprc->left;
        if (format & DT_CENTER) x = lprc->left + (width - w) / 2;
        else if (format & DT_RIGHT) x = lprc->right - w;
        if (!l.empty() && !ExtTextOutW(hdc, int(x), int(y), clip, lprc, l.c_str(), UINT(l.size()), nullptr)) return 0;
        y += cell.cy;
    }
    return height;
}

LONG WINAPI TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount, int nTabPositions,
                           const INT* lpnTabStopPositions, int nTabOrigin) {
    if (!lpString || chCount < 0) return 0;
    SIZE cell{};
    if (!GetTextExtentPoint32W(hdc, u" ", 1, &cell)) return 0;
    // No stops: every eight average characters; one: every that many pixels.
    const int every = nTabPositions <= 0 || !lpnTabStopPositions ? 8 * int(cell.cx)
                      : nTabPositions == 1                       ? lpnTabStopPositions[0]
                                                                 : 0;
    int at = x;
    int stop = 0;
    const LPCWSTR end = lpString + chCount;
    for (LPCWSTR run = lpString; run <= end;) {
        LPCWSTR tab = run;
        while (tab < end && *tab != u'\t') ++tab;
        SIZE part{};
        if (tab > run) {
            if (!GetTextExtentPoint32W(hdc, run, int(tab - run), &part)) return 0;
            (void)TextOutW(hdc, at, y, run, int(tab - run));  // best effort drawing
            at += int(part.cx);
        }
        if (tab == end) break;
        // The next stop right of where the text stands, counted from the origin.
        int next = at + int(cell.cx);
        if (every > 0) {
            next = nTabOrigin + ((at - nTabOrigin) / every + 1) * every;
        } else {
            while (stop < nTabPositions && nTabOrigin + lpnTabStopPositions[stop] <= at) ++stop;
            if (stop < nTabPositions) next = nTabOrigin + lpnTabStopPositions[stop];
        }
        at = next;
        run = tab + 1;
    }
    return MAKELONG(WORD(at - x), WORD(cell.cy));
}

}  // extern "C"

// The pictures of windows read back by PIL: a manifest for check_window_png.py (which says what
// it holds) and the checker's verdict on it, for the tests whose pictures it checks.
#pragma once

#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "test_python.h"

namespace uitest {

inline std::string rectJson(const RECT& r) {
    return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "]";
}

// A window's place in the picture of the window it is pictured in: relative to that window's
// rectangle, which a top-level window's picture holds whole, frame and all.
inline RECT placeIn(HWND pictured, HWND w) {
    RECT d{}, c{};
    if (!GetWindowRect(pictured, &d) || !GetWindowRect(w, &c)) return RECT{};
    return RECT{c.left - d.left, c.top - d.top, c.right - d.left, c.bottom - d.top};
}

// Where the pictured window's client begins in its picture.
inline POINT clientIn(HWND pictured) {
    RECT d{};
    POINT o{0, 0};
    if (!GetWindowRect(pictured, &d) || !ClientToScreen(pictured, &o)) return POINT{};
    return POINT{o.x - d.left, o.y - d.top};
}

// A child's place in its parent's client, where MoveWindow puts it.
inline RECT placeInParent(HWND w) {
    RECT c{};
    if (!GetWindowRect(w, &c)) return RECT{};
    (void)MapWindowPoints(nullptr, GetAncestor(w, GA_PARENT), reinterpret_cast<POINT*>(&c), 2);
    return c;
}

// The picture's size of a top-level window whose template gives a client of cx x cy: grown by
// the frame and caption its styles ask for.
inline std::string pictureSizeJson(HWND w, int cx, int cy) {
    RECT r{0, 0, cx, cy};
    (void)AdjustWindowRectEx(&r, DWORD(GetWindowLongW(w, GWL_STYLE)), FALSE, DWORD(GetWindowLongW(w, GWL_EXSTYLE)));
    return "[" + std::to_string(r.right - r.left) + ", " + std::to_string(r.bottom - r.top) + "]";
}

// The bounding box, in the window's picture, of the points WM_NCHITTEST answers `hit` for
// (empty when none is).
inline RECT hitBox(HWND w, LRESULT hit) {
    RECT place{}, box{0, 0, 0, 0};
    if (!GetWindowRect(w, &place)) return box;
    bool any = false;
    for (LONG y = 0; y < place.bottom - place.top; ++y)
        for (LONG x = 0; x < place.right - place.left; ++x) {
            if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(place.left + x, place.top + y)) != hit) continue;
            if (!any) box = RECT{x, y, x + 1, y + 1};
            box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
            any = true;
        }
    return box;
}

inline std::string colourJson(int index) {
    const COLORREF c = GetSysColor(index);
    return "[" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " + std::to_string(GetBValue(c)) + "]";
}

// The manifest check_frame_png.py reads for pictures of the live top-level window w: its size,
// the client where ClientToScreen puts it, the parts where WM_NCHITTEST finds them and the system
// colours of the classic frame. With `marker` a control sits at the client's origin.
inline std::string frameManifest(HWND w, const std::vector<std::string>& images, bool marker) {
    RECT place{};
    (void)GetWindowRect(w, &place);  // a live window
    const POINT at = clientIn(w);
    RECT client{};
    (void)GetClientRect(w, &client);
    std::string list;
    for (const std::string& i : images) list += (list.empty() ? "\"" : ", \"") + i + "\"";
    auto box = [&](LRESULT hit) {
        const RECT r = hitBox(w, hit);
        return r.right > r.left ? rectJson(r) : std::string("null");
    };
    return "{\"images\": [" + list + "], \"size\": [" + std::to_string(place.right - place.left) + ", " +
           std::to_string(place.bottom - place.top) + "], \"client\": " +
           rectJson(RECT{at.x, at.y, at.x + client.right, at.y + client.bottom}) + ", \"caption\": " + box(HTCAPTION) +
           ", \"close\": " + box(HTCLOSE) + ", \"help\": " + box(HTHELP) + ", \"marker\": " +
           (marker ? "true" : "false") + ", \"colours\": {\"light\": " + colourJson(COLOR_3DLIGHT) +
           ", \"dark\": " + colourJson(COLOR_3DDKSHADOW) + ", \"face\": " + colourJson(COLOR_3DFACE) +
           ", \"caption\": " + colourJson(COLOR_ACTIVECAPTION) + ", \"title\": " + colourJson(COLOR_CAPTIONTEXT) +
           ", \"glyph\": " + colourJson(COLOR_BTNTEXT) + "}}";
}

// What the checker (its path in `checker`) says of the manifest written to `file`: "ok\n" when
// every check holds, else its lines and a note of its exit status.
inline std::string pictureVerdict(const char* checker, const std::string& manifest, const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return "manifest not written";
    const bool written = std::fputs(manifest.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !written) return "manifest not written";
    const std::string command = std::string("/usr/bin/python3 ") + checker + " " + file + " 2>&1";
    const m714e::test::Captured c = m714e::test::capture(command);
    std::string said = c.out;
    if (c.status != 0) said += "(exit status not 0)";
    return said;
}

}  // namespace uitest

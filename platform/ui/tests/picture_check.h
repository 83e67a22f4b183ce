// The pictures of windows read back by PIL: a manifest for check_window_png.py (which says what
// it holds) and the checker's verdict on it, for the tests whose pictures it checks.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <cstdio>
#include <string>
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

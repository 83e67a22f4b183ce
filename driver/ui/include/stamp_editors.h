// The stamp editor dialogs' own item handlers: so far the image stamp's file path, which takes
// only what the ANSI code page holds exactly, at most 260 bytes.
#pragma once

#include <windows.h>

struct CtlEvent;
struct CtlItem;

inline constexpr int kImagePathEdit = 1474;
inline constexpr int kImagePathAnsiMax = 260;

// The path edit (1474): a typed change with no exact ANSI form or over 260 bytes is undone as it
// is typed; the page's activation and refresh show the path setting; leaving the page or the
// field and validation store the field's text as the setting and repaint the image preview.
// Always 0.
int StampImagePath_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);

// What the dialog manager shares with the message boxes and the controls: a template read into
// its parts, the making of a dialog from one, and the modal loop.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat_ui.h"
#include "ui_state.h"

namespace plat::ui::detail {

// A name in a template: empty, an ordinal (0xFFFF n) or text.
struct NameOrOrdinal {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;
};

struct DialogItemShape {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal cls;
    NameOrOrdinal title;
    std::vector<BYTE> creationData;  // with its leading size word, as WM_CREATE gets it
};

struct DialogShape {
    bool extended = false;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal cls;
    std::u16string title;
    WORD points = 0;  // with DS_SETFONT
    WORD weight = 0;
    bool italic = false;
    BYTE charset = 0;
    std::u16string face;
    std::vector<DialogItemShape> items;
};

// Reads a classic or extended template; `size` bounds it (SIZE_MAX when the caller cannot tell).
[[nodiscard]] bool readDialogTemplate(const BYTE* data, size_t size, DialogShape& out);

// What the dialog manager keeps on a dialog window.
struct DialogState : WindowState {
    ~DialogState() override;
    HFONT font = nullptr;
    bool ownsFont = false;
    BaseUnits units{};
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    WORD defId = 0;  // 0 until DM_SETDEFID
};

// The dialog state of a dialog window, made on first use for a "#32770" window made by hand;
// null for a dead window or a control.
DialogState* dialogStateOf(HWND dlg);
// Whether the window is a dialog (the dialog manager made it, or it is of the dialog class),
// without making it one.
bool isDialogWindow(HWND h);

HWND createDialogFromShape(HINSTANCE instance, const DialogShape& shape, HWND parent, DLGPROC proc, LPARAM param,
                          bool modal);
// Runs the dialog's modal loop (`first`, when given, is its own first step, before the scripted
// ones), destroys it and answers its result.
// With `idle`, the class library's loop: the dialog is shown when the queue first goes empty, if
// idle->show, and idle->notice runs each time the queue is empty.
struct ModalIdle {
    bool show = true;
    std::function<void(HWND)> notice;
    std::function<bool(MSG&)> preTranslate;  // may be empty
};
INT_PTR runModalLoop(HWND dlg, HWND owner, std::optional<ModalStep> first, const ModalIdle* idle = nullptr);

}  // namespace plat::ui::detail

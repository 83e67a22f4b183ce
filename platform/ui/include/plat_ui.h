// Control of the headless windowing layer for host programs and tests: what the next message
// boxes answer, and what they were asked. Platform-internal: system code only calls winuser.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/types.h"

struct tagMSG;

namespace plat::ui {

struct MessageBoxCall {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};

// The boxes that follow answer `answers` in turn and, once these are used up, `fallback`
// (0: the box cannot be shown). Replaces what was set before; the record of calls is kept.
WINBASEAPI void setMessageBoxAnswers(std::vector<int> answers, int fallback = 0);
// Every box shown since the start or the last clear, oldest first.
WINBASEAPI std::vector<MessageBoxCall> messageBoxCalls();
WINBASEAPI void clearMessageBoxCalls();

// For one test case: the boxes answer as given and the record starts empty; when it ends, boxes
// cannot be shown again and the record is emptied, so no later case sees this one's.
class ScriptedMessageBoxes {
public:
    explicit ScriptedMessageBoxes(std::vector<int> answers, int fallback = 0) {
        clearMessageBoxCalls();
        setMessageBoxAnswers(std::move(answers), fallback);
    }
    ~ScriptedMessageBoxes() {
        setMessageBoxAnswers({}, 0);
        clearMessageBoxCalls();
    }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;
};

// Every sound MessageBeep was asked for since the start or the last clear (its uType), oldest first.
WINBASEAPI std::vector<UINT> messageBeeps();
WINBASEAPI void clearMessageBeeps();

// --- Fonts of dialogs and controls ---
// The installed face that stands in for a face a dialog or program names ("MS Shell Dlg" is
// "DejaVu Sans", "MS UI Gothic" "VL PGothic"); every face not in the table gets "DejaVu Sans".
WINBASEAPI std::u16string substituteFontFace(std::u16string_view face);
// The installed file of that face for the weight and style; empty when it is not installed.
WINBASEAPI std::string installedFontFile(std::u16string_view face, int weight, bool italic);
// A font's measures in pixels at 96 dpi, as Windows gives them for dialog base units. height is
// a LOGFONTW's: negative the em, positive the cell.
struct FontMeasure {
    int height;        // ascent + descent
    int ascent;
    int descent;
    int averageWidth;  // (extent of A-Z a-z / 26 + 1) / 2: the horizontal base unit
};
WINBASEAPI FontMeasure measureFont(std::u16string_view face, int height, int weight, bool italic);

// --- Modal loops ---
// Without a display a modal loop (DialogBoxParamW and its kin, a message box without an answer
// set) runs the next scripted step whenever its queue is empty, with the dialog's handle; a step
// drives it as a user would (plat_ui_testing.h) and usually ends it. A loop that is idle with no
// step left ends with -1 and one debugger-output line, since nobody is there to end it.
using ModalStep = std::function<void(HWND dialog)>;
WINBASEAPI void addModalSteps(std::vector<ModalStep> steps);
WINBASEAPI size_t pendingModalSteps();
WINBASEAPI void clearModalSteps();

// The class library's modal loop over a dialog it made modeless (CreateDialogIndirectParamW):
// the loop of DialogBoxIndirectParamW (the owner disabled, scripted steps, timers), but the
// dialog is shown when the queue first goes empty and only if showOnIdle, and idleNotice runs
// each time the queue is empty, before a step runs or the loop waits. The dialog is destroyed;
// the result is EndDialog's, -1 for a window that is no dialog. Each message taken from the queue
// goes first to preTranslate (the library's PreTranslateMessage walk), when given: a message it
// takes (true) goes no further.
WINBASEAPI INT_PTR runClassLibraryModalLoop(HWND dialog, HWND owner, bool showOnIdle,
                                            std::function<void(HWND)> idleNotice,
                                            std::function<bool(tagMSG&)> preTranslate = {});

// For one test case: the steps given, and none left over when it ends.
class ScriptedModalSteps {
public:
    explicit ScriptedModalSteps(std::vector<ModalStep> steps) {
        clearModalSteps();
        addModalSteps(std::move(steps));
    }
    ~ScriptedModalSteps() { clearModalSteps(); }
    ScriptedModalSteps(const ScriptedModalSteps&) = delete;
    ScriptedModalSteps& operator=(const ScriptedModalSteps&) = delete;
};

// --- Popup menus ---
// Without a display a popup menu (TrackPopupMenu, TrackPopupMenuEx) takes the next scripted pick:
// an item's command, which is chosen when the menu holds it enabled, or 0, which dismisses the
// menu. With none left the menu is dismissed with one debugger-output line.
WINBASEAPI void setPopupMenuPicks(std::vector<UINT> picks);
WINBASEAPI size_t pendingPopupMenuPicks();
// Every popup menu opened since the start or the last clear, oldest first: its owner, the
// point and flags it was opened with, the rectangle it was kept off, where it would have shown
// on the screen, and what was chosen (0: dismissed; refused when a pick named no enabled item).
struct PopupMenuCall {
    HWND owner;
    HMENU menu;
    UINT flags;
    POINT at;
    bool excluded;
    RECT exclude;
    RECT placed;
    UINT picked;
    bool refused;
};
WINBASEAPI std::vector<PopupMenuCall> popupMenuCalls();
WINBASEAPI void clearPopupMenuCalls();

// For one test case: the picks given, none left and nothing recorded when it ends.
class ScriptedPopupMenus {
public:
    explicit ScriptedPopupMenus(std::vector<UINT> picks) {
        clearPopupMenuCalls();
        setPopupMenuPicks(std::move(picks));
    }
    ~ScriptedPopupMenus() {
        setPopupMenuPicks({});
        clearPopupMenuCalls();
    }
    ScriptedPopupMenus(const ScriptedPopupMenus&) = delete;
    ScriptedPopupMenus& operator=(const ScriptedPopupMenus&) = delete;
};

// --- Toolbar resources ---
// A module's RT_TOOLBAR resource (241, TOOLBAR in a resource script), which the class library's
// frames build their toolbars from: the buttons' size and their commands in order, 0 for a
// separator. False with the last error when there is none or it is no version 1 record.
struct ToolbarResource {
    int width = 0;
    int height = 0;
    std::vector<WORD> commands;
};
[[nodiscard]] WINBASEAPI bool loadToolbarResource(HINSTANCE module, LPCWSTR name, ToolbarResource& out);

// --- Pictures of windows ---
// A window and its visible children as a display would show its client area: each painted as
// its loop would paint it (WM_PAINT, whose BeginPaint hands out the picture's DC, erasing
// first), parents before children, into one 32-bit DIB section of the window's size, each child
// at its place, in z-order, with the colours parents answer WM_CTLCOLOR* with and owner-drawn
// items drawn through WM_DRAWITEM. What the windows' own loops owe stays owed.
// Any window will do: a dialog, a property sheet, a program's main window.
struct WindowPicture {
    int width;
    int height;
    std::vector<uint32_t> pixels;  // top row first, 0x00RRGGBB; empty when there was no window
};
WINBASEAPI WindowPicture renderWindow(HWND h);
// The picture written as an RGB PNG file at the (host) path, owner-only and whole or not at
// all; false with the last error set when the window is dead or the file cannot be written.
[[nodiscard]] WINBASEAPI bool renderWindowPng(HWND h, const std::string& path);

}  // namespace plat::ui

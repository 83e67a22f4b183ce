// The state behind the window and message calls: classes, the window table and one message
// queue per thread, all under one lock. Window procedures are never called with the lock
// held, so a procedure may create, destroy and send as it likes.
#pragma once

#include <windows.h>
#include <winuser.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::ui::detail {

struct WindowClass {
    ATOM atom = 0;
    std::u16string name;  // as registered; looked up without regard to case
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;  // null for a system class
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCWSTR menuName = nullptr;
    HICON iconSmall = nullptr;
    bool system = false;
    size_t windows = 0;              // live windows of the class
};

// What a dialog or control keeps beside its window record; the window owns it and drops it
// with the record.
struct WindowState {
    virtual ~WindowState() = default;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // of a child window
    HWND owner = nullptr;   // of a top-level window
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::u16string text;
    RECT rect{};
    // The client area in the window's own coordinates (its top-left at 0, 0), as WM_NCCALCSIZE
    // answered for the window's size (nonclient.cpp); the whole window until then.
    RECT client{};
    DWORD thread = 0;
    std::vector<BYTE> extra;     // the class's cbWndExtra bytes, DWLP_* of a dialog among them
    std::vector<HWND> children;  // in creation order, which is also the tab order of a dialog
    bool destroying = false;
    std::unique_ptr<WindowState> state;
    // What waits to be painted (paint.cpp): the area in client coordinates (null: none),
    // whether it is to be erased first, and a WM_PAINT owed without an area (RDW_INTERNALPAINT).
    HRGN update = nullptr;
    bool erase = false;
    bool internalPaint = false;
    // SetPropW's properties (properties.cpp): by atom, or by name (then atom 0).
    struct Property {
        ATOM atom;
        std::u16string name;
        HANDLE data;
    };
    std::vector<Property> properties;
    // A top-level window's menu bar and its own copy of the system menu (menus_window.cpp), both
    // destroyed with it.
    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;
    // Where a minimised or maximised window goes back to (places.cpp), and whether a minimised
    // one goes back maximised.
    RECT normal{};
    bool restoreMaximized = false;

    Window() = default;
    ~Window();  // the update region goes with the window
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

struct SentMessage;
struct ThreadQueue;

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    uint64_t dueMs = 0;  // on the platform clock
};

struct SentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
    explicit ThreadQueue(DWORD id);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    DWORD thread;
    HANDLE wake;  // auto-reset: set whenever something arrives for this thread
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    // When the thread last looked at its queue (platform clock), and whether it waits in
    // GetMessageW now: a thread that does neither for a while is hung.
    uint64_t lastLookMs = 0;
    bool waiting = false;
};

struct UiState {
    std::mutex lock;
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    // Handles come from blocks of the host root's (host_windows.cpp), so that a handle is one
    // window in every process of it: the next one, the end of the block, and its host root.
    uintptr_t nextHandle = 0;
    uintptr_t handleLimit = 0;
    std::string handleRoot;
    std::vector<std::shared_ptr<WindowClass>> classes;  // registered by modules
    ATOM nextAtom = 0xC000;
    std::map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    UINT_PTR nextThreadTimer = 0x7FFF;
    // The window a picture is painting now and the picture's DC (window_picture.cpp): its
    // BeginPaint hands out that DC, whichever thread the window's procedure runs on.
    HWND pictureWindow = nullptr;
    HDC pictureDc = nullptr;
    // The top-level windows in z-order, the top first (places.cpp), and the foreground one.
    std::vector<HWND> topLevels;
    HWND foreground = nullptr;
};

// Never destroyed: threads still ending after exit() reach it.
UiState& state();
// The state when something of this process has made it, else null: a question that finds no
// window need not make it (it is never freed, and a module that loads this library only to ask
// would leave it behind when it unloads).
UiState* madeState();

inline uintptr_t key(HWND h) { return reinterpret_cast<uintptr_t>(h); }
inline HWND handleOf(uintptr_t k) { return reinterpret_cast<HWND>(k); }

// Under the lock: the live window, or null.
Window* findWindow(UiState& s, HWND h);
// Under the lock: the calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> currentQueue(UiState& s);
// Not under the lock: when the calling thread has a timer, waits until it is due or a message
// comes, and answers true; false at once when it has none.
bool waitForThreadTimer();
// Not under the lock: waits up to `ms` for a message to come to the calling thread.
bool waitForThreadMessage(DWORD ms);
// Under the lock: a live thread's queue, or null.
std::shared_ptr<ThreadQueue> queueOf(UiState& s, DWORD thread);
// Not under the lock: answers what other threads have sent the calling thread; true when there
// was something (messages.cpp).
bool answerSentToCallingThread();
// Not under the lock: every thread of the process that owns a top-level window is woken from
// its wait for a message, to look again (messages.cpp).
void wakeWindowThreads();
// Not under the lock: this process's top-level windows in z-order, the top first (places.cpp).
std::vector<HWND> localTopLevels();
// Not under the lock: whether the calling thread owns a top-level window.
bool threadOwnsTopLevel();
// Not under the lock: whether the window is one of this process's (none of another's).
bool isLocalWindow(HWND h);
// Not under the lock: whether the window's thread has neither looked at its queue nor waited in
// GetMessageW for five seconds of the platform clock, as Windows counts a thread hung.
bool threadHung(HWND h);

// Under the lock: the class CreateWindowExW finds for the name and module, or null.
std::shared_ptr<WindowClass> findClass(UiState& s, LPCWSTR name, HINSTANCE instance);
// A class name or atom as text, for debugger output.
std::u16string classNameText(LPCWSTR name);

// Under the lock: drops what the queues hold for a window that is going (posted messages,
// timers).
void forgetWindowMessages(UiState& s, HWND h);

// Under the lock: the window of the thread, passing the filter, whose WM_PAINT the thread's
// loop owes now (parents before children), as the message to give; false when none.
bool owedPaint(UiState& s, DWORD thread, HWND filter, MSG& out);
// The window's whole client invalidated and erased, with its children, as a window that has
// just been shown is (paint.cpp); nothing for a hidden window.
void exposeWindow(HWND h);
// The window painted into a picture's DC, whose origin is at the window's client and whose clip
// holds its place: WM_PAINT with the whole client to paint and erase, the update region the
// window had kept for its own loop (paint.cpp).
void paintIntoPicture(HWND h, HDC dc);

// The window's client area set from WM_NCCALCSIZE for the window's place now (nonclient.cpp);
// called when the window is made and whenever its size or frame changes.
void recalcClient(HWND h);
// Under the lock: the client area's rectangle in the window's own coordinates.
inline RECT clientSize(const Window& w) {
    return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}
// The window's non-client area drawn into a picture's DC whose origin is at the window's
// top-left (nonclient.cpp): WM_NCPAINT, whose default draws the frame and caption.
void paintNonClientIntoPicture(HWND h, HDC dc);

// Under the lock: a new top-level window goes on top of the z-order (below the WS_EX_TOPMOST
// ones unless it is one); a window that goes leaves it and the foreground (places.cpp).
void placeNewTopLevel(UiState& s, Window& w);
void forgetPlace(UiState& s, HWND h);
// The time of the message the calling thread's loop just took, for GetMessageTime.
void noteMessageTime(DWORD time);
// A key message the calling thread's loop just took: GetKeyState follows it, as the thread's
// key state follows the input it has read on Windows (focus.cpp).
void noteKeyMessage(const MSG& m);

// The name of a system message ("WM_TIMER"), or null when the layer does not know it.
const char16_t* messageName(UINT msg);
// One debugger-output line: the message reached the default of `where` without an answer.
void reportUnhandled(const char16_t* where, HWND hwnd, UINT msg);

// The window's text as DefWindowProcW keeps it; false for a dead window.
bool setStoredText(HWND h, LPCWSTR text);
bool storedText(HWND h, std::u16string& out);

uint64_t nowMs();

// The state a control or dialog keeps beside its window (null when none was set or the window
// is dead). Only the window's own thread uses it, between messages, so no lock is held on it.
WindowState* windowState(HWND h);
template <class T>
T* stateAs(HWND h) {
    return dynamic_cast<T*>(windowState(h));
}
// Gives the window its state (replacing any); false for a dead window.
[[nodiscard]] bool setWindowState(HWND h, std::unique_ptr<WindowState> st);

// The window's children in creation order (empty for a dead window).
std::vector<HWND> childrenOf(HWND h);

// The procedures of the system control classes.
LRESULT CALLBACK buttonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK editProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK listBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK scrollBarProc(HWND, UINT, WPARAM, LPARAM);
// The common controls' (controls_updown.cpp, controls_trackbar.cpp, controls_progress.cpp).
LRESULT CALLBACK upDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK trackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK progressProc(HWND, UINT, WPARAM, LPARAM);
// The date and time picker (controls_datetime.cpp).
LRESULT CALLBACK dateTimeProc(HWND, UINT, WPARAM, LPARAM);
// controls_treeview.cpp, controls_tab.cpp, controls_tooltip.cpp.
LRESULT CALLBACK treeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK tooltipProc(HWND, UINT, WPARAM, LPARAM);
// The list view and its header (controls_listview.cpp, controls_header.cpp).
LRESULT CALLBACK listViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK headerProc(HWND, UINT, WPARAM, LPARAM);
// The bars of a main window (controls_toolbar.cpp, controls_rebar.cpp, controls_statusbar.cpp).
LRESULT CALLBACK toolbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK rebarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK statusBarProc(HWND, UINT, WPARAM, LPARAM);
// A common control's own message (WM_USER up to 0x7FFF) it does not know: one debugger-output
// line, so a caller's gap shows (common_controls.cpp); false for any other message.
[[nodiscard]] bool reportUnknownControlMessage(const char16_t* className, HWND h, UINT msg);

// A user's choice of item `index` in a combo box's list (controls_list.cpp); false when there
// is no such item or the box is disabled.
[[nodiscard]] bool comboUserSelect(HWND combo, int index);

// What DefDlgProcW does when the dialog procedure leaves a message (dialogs.cpp).
LRESULT dialogDefault(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// A control tells its parent: WM_COMMAND with the control's id and the code.
void notifyParent(HWND control, WORD code);
// The dialog base units of the font a control was given (WM_SETFONT), or of the system font.
struct BaseUnits {
    int cx;
    int cy;
};
BaseUnits baseUnitsOfFont(HFONT font);
// A font for a dialog of the template's face, points, weight and style (the face through the
// substitutes), which the layer can measure; deleteDialogFont drops it again.
HFONT createDialogFont(std::u16string_view face, int points, int weight, bool italic, BYTE charset);
void deleteDialogFont(HFONT font);
// The line height text of the font takes, in pixels (the font's cell height).
int lineHeightOfFont(HFONT font);
// How wide the text is in the font, in pixels, by the advances of its glyphs (dialog_font.cpp).
int textWidthOfFont(HFONT font, std::u16string_view text);
// The text's extent as GetTextExtentPoint32W gives it on a memory DC with the font selected (no
// font: the DC's own, which is also what the control draws with), as Windows' controls measure.
SIZE textExtentOfFont(HFONT font, std::u16string_view text);

// Text compared as list boxes and combo boxes compare it: without regard to case.
int compareNoCase(const std::u16string& a, const std::u16string& b);
bool startsWithNoCase(const std::u16string& text, const std::u16string& prefix);

// A caption as it shows: each mnemonic mark (&) dropped, && as one &.
inline std::u16string withoutMarks(const std::u16string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) ++i;
        out.push_back(s[i]);
    }
    return out;
}

// The child moved to the top of its siblings' z-order (first, drawn last) or to the bottom
// (last); the order is also a dialog's tab order. False for a window that is no child.
bool placeChildInZOrder(HWND child, bool top);

}  // namespace plat::ui::detail

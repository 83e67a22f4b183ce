// The install program's screen machinery: the one UI helper object of the process (placement,
// banner bitmaps, spacing between controls, the wait cursor, icons, fonts, owner-drawn buttons),
// a screen's tooltips, and the base every screen derives from with the runner that shows it.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <wingdi.h>
#include <winuser.h>

#include "wtext.h"

// Results of the placement operations.
constexpr int kUiDone = 0;
constexpr int kUiBadArguments = 13;
constexpr int kUiMoveFailed = 5;

struct SpacingRecord {
    DWORD pending;
    HWND target;
    HWND anchor;
    HWND parent;
    int gap;
    SIZE size;
    RECT scratch;
    int mode;  // 1 stretches the target, anything else moves it
};

struct WindowListEntry {
    HWND window;
    RECT rect;
    DWORD flag;
};
struct WindowList {
    WindowListEntry* entries;
    HWND relativeTo;
    DWORD count;
};

class _TOOLTIPS;

struct _IUIRoutines {
    virtual int MoveWindowTo(HWND window, HWND parent, HWND reference, const POINT* point, BOOL moveX, BOOL moveY,
                             BOOL keepReferenceVisible, BOOL repaint) = 0;                                        // 0
    virtual int ResizeWindowTo(HWND window, HWND parent, HWND reference, const SIZE* size, BOOL changeWidth,
                               BOOL changeHeight, BOOL repaint) = 0;                                              // 1
    virtual int CenterWindow(HWND window, HWND reference, BOOL horizontal, BOOL vertical, BOOL repaint) = 0;   // 2
    virtual int DrawBitmapInto(HWND frame, HWND destination, const RECT* screenRect, HBITMAP bitmap, BOOL stretchWidth,
                               BOOL stretchHeight) = 0;                                                           // 3
    virtual HBITMAP LoadBitmapFile(HWND window, const WCHAR* path) = 0;                                          // 4
    virtual int RecordSpacing(SpacingRecord* record, DWORD pending, HWND target, HWND anchor, HWND parent, int mode) = 0;  // 5
    virtual void RestoreSpacing(SpacingRecord* record, BOOL changeWidth, BOOL changeHeight, BOOL repaint) = 0;  // 6
    virtual BOOL CountWindow(HWND window, DWORD* counter) = 0;                                                 // 7
    virtual BOOL CollectWindow(HWND window, WindowList* list) = 0;                                             // 8
    virtual HCURSOR SetWaitCursor() = 0;                                                                        // 9
    virtual void RestoreCursor() = 0;                                                                           // 10
    virtual void ApplyIcons(HWND window) = 0;                                                                   // 11
    virtual void ApplyIconsIfSet(HWND window) = 0;                                                              // 12
    virtual void SetIcons(HICON small, HICON big) = 0;                                                          // 13
    virtual HWND CreateStatusBar(HWND parent, UINT id, const WCHAR* text, DWORD style) = 0;                     // 14
    virtual HWND CreateListView(HWND parent, UINT id, DWORD style, DWORD extendedStyle) = 0;                    // 15
    virtual void SetInstance(HINSTANCE instance) = 0;                                                           // 16
    virtual COLORREF SetControlBackground(HDC dc, BOOL systemColour, int index, COLORREF colour) = 0;          // 17
    virtual _TOOLTIPS* CreateToolTips() = 0;                                                                    // 18
    virtual HFONT SetFontPointDelta(HWND control, int delta, int underline, int italic, int strikeOut, int weight) = 0;  // 19
    virtual ~_IUIRoutines() = default;                                                                          // 20
    virtual HFONT SetFontHeight(HWND control, int height, int underline, int italic, int strikeOut, int weight) = 0;  // 21
    virtual int DrawButtonItem(const DRAWITEMSTRUCT* item) = 0;                                                // 22
    virtual int DrawButton(HWND button, HDC dc, const RECT* rect, UINT state, BOOL rounded, HBRUSH brush) = 0;  // 23
    virtual void DrawButtonFrame(HDC dc, const RECT* rect, BOOL isDefault, BOOL selected, BOOL focus) = 0;     // 24
};

class _UIRoutines : public _IUIRoutines {
public:
    _UIRoutines();
    ~_UIRoutines() override;
    _UIRoutines(const _UIRoutines&) = delete;
    _UIRoutines& operator=(const _UIRoutines&) = delete;

    int MoveWindowTo(HWND window, HWND parent, HWND reference, const POINT* point, BOOL moveX, BOOL moveY,
                     BOOL keepReferenceVisible, BOOL repaint) override;
    int ResizeWindowTo(HWND window, HWND parent, HWND reference, const SIZE* size, BOOL changeWidth, BOOL changeHeight,
                       BOOL repaint) override;
    int CenterWindow(HWND window, HWND reference, BOOL horizontal, BOOL vertical, BOOL repaint) override;
    int DrawBitmapInto(HWND frame, HWND destination, const RECT* screenRect, HBITMAP bitmap, BOOL stretchWidth,
                       BOOL stretchHeight) override;
    HBITMAP LoadBitmapFile(HWND window, const WCHAR* path) override;
    int RecordSpacing(SpacingRecord* record, DWORD pending, HWND target, HWND anchor, HWND parent, int mode) override;
    void RestoreSpacing(SpacingRecord* record, BOOL changeWidth, BOOL changeHeight, BOOL repaint) override;
    BOOL CountWindow(HWND window, DWORD* counter) override;
    BOOL CollectWindow(HWND window, WindowList* list) override;
    HCURSOR SetWaitCursor() override;
    void RestoreCursor() override;
    void ApplyIcons(HWND window) override;
    void ApplyIconsIfSet(HWND window) override;
    void SetIcons(HICON small, HICON big) override;
    HWND CreateStatusBar(HWND parent, UINT id, const WCHAR* text, DWORD style) override;
    HWND CreateListView(HWND parent, UINT id, DWORD style, DWORD extendedStyle) override;
    void SetInstance(HINSTANCE instance) override;
    COLORREF SetControlBackground(HDC dc, BOOL systemColour, int index, COLORREF colour) override;
    _TOOLTIPS* CreateToolTips() override;
    HFONT SetFontPointDelta(HWND control, int delta, int underline, int italic, int strikeOut, int weight) override;
    HFONT SetFontHeight(HWND control, int height, int underline, int italic, int strikeOut, int weight) override;
    int DrawButtonItem(const DRAWITEMSTRUCT* item) override;
    int DrawButton(HWND button, HDC dc, const RECT* rect, UINT state, BOOL rounded, HBRUSH brush) override;
    void DrawButtonFrame(HDC dc, const RECT* rect, BOOL isDefault, BOOL selected, BOOL focus) override;

    // A bitmap file's bytes as a device-dependent bitmap, or null when they are no whole "BM"
    // file whose headers describe pixels inside it.
    static HBITMAP BitmapFromFileBytes(HDC dc, const BYTE* bytes, size_t size);

private:
    HCURSOR m_savedCursor;
    DWORD m_waiting;
    HICON m_smallIcon;
    HICON m_bigIcon;
    HINSTANCE m_instance;
    _TOOLTIPS* m_toolTips;
};

struct _ITOOLTIPS {
    virtual void AddTool(HWND owner, HWND control, const WCHAR* text) = 0;                         // 0
    virtual void RelayEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;          // 1
    virtual void OnNotify(HWND window, UINT message, WPARAM wParam, NMHDR* header) = 0;            // 2
    virtual void CreateToolWindow(HWND parent, HINSTANCE instance, LONG_PTR ownerValue) = 0;      // 3

protected:
    ~_ITOOLTIPS() = default;
};

class _TOOLTIPS : public _ITOOLTIPS {
public:
    // Disabled and windowless: CreateToolWindow makes it work.
    _TOOLTIPS();
    explicit _TOOLTIPS(HWND parent);
    // Removes every registered tool from the tooltip window (which goes with its dialog).
    virtual ~_TOOLTIPS();
    _TOOLTIPS(const _TOOLTIPS&) = delete;
    _TOOLTIPS& operator=(const _TOOLTIPS&) = delete;

    void AddTool(HWND owner, HWND control, const WCHAR* text) override;
    void RelayEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnNotify(HWND window, UINT message, WPARAM wParam, NMHDR* header) override;
    void CreateToolWindow(HWND parent, HINSTANCE instance, LONG_PTR ownerValue) override;
    // The record into the list and the tooltip window, tips wrapping at 200 pixels.
    void AddToolInfo(const TOOLINFOW& tool);

    HWND Window() const { return m_window; }
    bool Enabled() const { return m_enabled != 0; }

private:
    struct Node {
        TOOLINFOW tool;
        Node* next;
    };
    void createWindow(HWND parent);

    LONG_PTR m_ownerValue;
    HINSTANCE m_instance;
    HWND m_window;
    WCHAR m_text[260];
    Node* m_head;
    Node* m_tail;
    DWORD m_enabled;
};

// The process's one UI helper (made by the configuration load).
_IUIRoutines& TheUiRoutines();

// The base of every screen: a modal dialog of the program's templates driven by this object.
class _IBASEWindow {
public:
    _IBASEWindow() = default;
    virtual ~_IBASEWindow();
    _IBASEWindow(const _IBASEWindow&) = delete;
    _IBASEWindow& operator=(const _IBASEWindow&) = delete;

    virtual INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void SetTexts() {}
    virtual void SetToolTips() {}

    // The common start of a screen's WM_INITDIALOG: centred on its parent, its tooltips, texts
    // and icons, and brought to the foreground (ten tries, 10 ms apart). The tries it took.
    int BeginScreen(HWND dialog);
    // The tooltips and the screen's two GDI objects go.
    void EndScreen();
    // The cancel question (No the default): IDYES or IDNO.
    int ConfirmCancel();
    void SetControlToolTip(int controlId, UINT textId);
    void AddToolInfo(const TOOLINFOW& tool);

protected:
    _TOOLTIPS* m_toolTips = nullptr;
    HWND m_dialog = nullptr;
    HWND m_parent = nullptr;
    HGDIOBJ m_gdi1 = nullptr;
    LONG_PTR m_own = 0;
    HGDIOBJ m_gdi2 = nullptr;
};

// The shared dialog procedure: the screen object rides in the dialog's user data from
// WM_INITDIALOG on; before it nothing is handled (0).
INT_PTR CALLBACK WizardDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The template shown modally under the program manifest's context (resource 2), the screen its
// creation parameter: the screen's end value, or -1 with nothing shown when the context cannot
// be activated (the dialog's own failure keeps its last-error value).
INT_PTR ShowWizardDialog(HINSTANCE module, UINT templateId, HWND parent, DLGPROC procedure, _IBASEWindow* screen);

// The names of the system messages, for the debugger-output lines that show a message reaching
// a default the layer does not have yet. Sorted by number.
#include <winuser.h>

#include <algorithm>
#include <iterator>

#include "ui_state.h"

namespace plat::ui::detail {

namespace {

struct MessageName {
    UINT msg;
    const char16_t* name;
};

constexpr MessageName kNames[] = {
    {0x0000, u"WM_NULL"},
    {0x0001, u"WM_CREATE"},
    {0x0002, u"WM_DESTROY"},
    {0x0003, u"WM_MOVE"},
    {0x0005, u"WM_SIZE"},
    {0x0006, u"WM_ACTIVATE"},
    {0x0007, u"WM_SETFOCUS"},
    {0x0008, u"WM_KILLFOCUS"},
    {0x000A, u"WM_ENABLE"},
    {0x000B, u"WM_SETREDRAW"},
    {0x000C, u"WM_SETTEXT"},
    {0x000D, u"WM_GETTEXT"},
    {0x000E, u"WM_GETTEXTLENGTH"},
    {0x000F, u"WM_PAINT"},
    {0x0010, u"WM_CLOSE"},
    {0x0011, u"WM_QUERYENDSESSION"},
    {0x0012, u"WM_QUIT"},
    {0x0013, u"WM_QUERYOPEN"},
    {0x0014, u"WM_ERASEBKGND"},
    {0x0015, u"WM_SYSCOLORCHANGE"},
    {0x0016, u"WM_ENDSESSION"},
    {0x0018, u"WM_SHOWWINDOW"},
    {0x001A, u"WM_SETTINGCHANGE"},
    {0x001C, u"WM_ACTIVATEAPP"},
    {0x001F, u"WM_CANCELMODE"},
    {0x0020, u"WM_SETCURSOR"},
    {0x0021, u"WM_MOUSEACTIVATE"},
    {0x0024, u"WM_GETMINMAXINFO"},
    {0x002B, u"WM_DRAWITEM"},
    {0x002C, u"WM_MEASUREITEM"},
    {0x002D, u"WM_DELETEITEM"},
    {0x002E, u"WM_VKEYTOITEM"},
    {0x002F, u"WM_CHARTOITEM"},
    {0x0030, u"WM_SETFONT"},
    {0x0031, u"WM_GETFONT"},
    {0x0037, u"WM_QUERYDRAGICON"},
    {0x0039, u"WM_COMPAREITEM"},
    {0x0046, u"WM_WINDOWPOSCHANGING"},
    {0x0047, u"WM_WINDOWPOSCHANGED"},
    {0x004A, u"WM_COPYDATA"},
    {0x004E, u"WM_NOTIFY"},
    {0x0053, u"WM_HELP"},
    {0x0055, u"WM_NOTIFYFORMAT"},
    {0x007B, u"WM_CONTEXTMENU"},
    {0x007C, u"WM_STYLECHANGING"},
    {0x007D, u"WM_STYLECHANGED"},
    {0x007E, u"WM_DISPLAYCHANGE"},
    {0x007F, u"WM_GETICON"},
    {0x0080, u"WM_SETICON"},
    {0x0081, u"WM_NCCREATE"},
    {0x0082, u"WM_NCDESTROY"},
    {0x0083, u"WM_NCCALCSIZE"},
    {0x0084, u"WM_NCHITTEST"},
    {0x0085, u"WM_NCPAINT"},
    {0x0086, u"WM_NCACTIVATE"},
    {0x0087, u"WM_GETDLGCODE"},
    {0x0100, u"WM_KEYDOWN"},
    {0x0101, u"WM_KEYUP"},
    {0x0102, u"WM_CHAR"},
    {0x0103, u"WM_DEADCHAR"},
    {0x0104, u"WM_SYSKEYDOWN"},
    {0x0105, u"WM_SYSKEYUP"},
    {0x0106, u"WM_SYSCHAR"},
    {0x0110, u"WM_INITDIALOG"},
    {0x0111, u"WM_COMMAND"},
    {0x0112, u"WM_SYSCOMMAND"},
    {0x0113, u"WM_TIMER"},
    {0x0114, u"WM_HSCROLL"},
    {0x0115, u"WM_VSCROLL"},
    {0x0116, u"WM_INITMENU"},
    {0x0117, u"WM_INITMENUPOPUP"},
    {0x011F, u"WM_MENUSELECT"},
    {0x0121, u"WM_ENTERIDLE"},
    {0x0132, u"WM_CTLCOLORMSGBOX"},
    {0x0133, u"WM_CTLCOLOREDIT"},
    {0x0134, u"WM_CTLCOLORLISTBOX"},
    {0x0135, u"WM_CTLCOLORBTN"},
    {0x0136, u"WM_CTLCOLORDLG"},
    {0x0137, u"WM_CTLCOLORSCROLLBAR"},
    {0x0138, u"WM_CTLCOLORSTATIC"},
    {0x0200, u"WM_MOUSEMOVE"},
    {0x0201, u"WM_LBUTTONDOWN"},
    {0x0202, u"WM_LBUTTONUP"},
    {0x0203, u"WM_LBUTTONDBLCLK"},
    {0x0204, u"WM_RBUTTONDOWN"},
    {0x0205, u"WM_RBUTTONUP"},
    {0x0206, u"WM_RBUTTONDBLCLK"},
    {0x0207, u"WM_MBUTTONDOWN"},
    {0x0208, u"WM_MBUTTONUP"},
    {0x020A, u"WM_MOUSEWHEEL"},
    {0x0210, u"WM_PARENTNOTIFY"},
    {0x0211, u"WM_ENTERMENULOOP"},
    {0x0212, u"WM_EXITMENULOOP"},
    {0x0215, u"WM_CAPTURECHANGED"},
    {0x0233, u"WM_DROPFILES"},
    {0x02A1, u"WM_MOUSEHOVER"},
    {0x02A3, u"WM_MOUSELEAVE"},
    {0x030F, u"WM_QUERYNEWPALETTE"},
    {0x0311, u"WM_PALETTECHANGED"},
    {0x0312, u"WM_HOTKEY"},
    {0x0318, u"WM_PRINTCLIENT"},
    {0x031A, u"WM_THEMECHANGED"},
};

static_assert(std::is_sorted(std::begin(kNames), std::end(kNames),
                             [](const MessageName& a, const MessageName& b) { return a.msg < b.msg; }));

}  // namespace

const char16_t* messageName(UINT msg) {
    auto it = std::lower_bound(std::begin(kNames), std::end(kNames), msg,
                               [](const MessageName& n, UINT m) { return n.msg < m; });
    return it != std::end(kNames) && it->msg == msg ? it->name : nullptr;
}

}  // namespace plat::ui::detail

// The system metrics and the non-client parameters: one table of the classic look at 96 dpi,
// with the screen's size from the host setting, so GetSystemMetrics, SystemParametersInfoW and
// the layer's own sizes (icons, drag distances) never disagree.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/plat.h"

#include "ui_state.h"

namespace {

constexpr int kDefaultScreenWidth = 1024, kDefaultScreenHeight = 768;

// The parts of windows, in pixels. Caption and menu bars are their buttons' height and a line.
struct Sizes {
    int border = 1;
    int edge = 2;
    int fixedFrame = 3;
    int sizingFrame = 4;
    int scrollBar = 16;  // a vertical bar's width, a horizontal bar's height, their arrows and thumbs
    int captionButton = 18;
    int smallCaptionButtonWidth = 12;
    int smallCaptionButtonHeight = 15;
    int menuButton = 18;
    int icon = 32;
    int smallIcon = 16;
    int cursor = 32;
    int doubleClick = 4;  // the box two clicks fall in to be one double-click
    int drag = 4;         // how far the mouse goes with a button down before it drags
    int minimumWidth = 112;
    int minimumHeight = 27;
    int mouseButtons = 3;
};
constexpr Sizes kSizes;

// The face every bar's text is in: the system's face of dialogs and controls, 8 points.
constexpr const char16_t kBarFace[] = u"Tahoma";
constexpr int kBarFontHeight = -11;  // 8 points at 96 dpi

SIZE screen() {
    int width = 0, height = 0;
    char tail = 0;
    const char* text = std::getenv("M714E_SCREEN");
    // "1024x768" and "1024 x 768" alike; anything after the height makes it unreadable.
    if (text && std::sscanf(text, "%d x %d %c", &width, &height, &tail) == 2 && width > 0 && height > 0 &&
        width <= 0x7FFF && height <= 0x7FFF)
        return SIZE{width, height};
    return SIZE{kDefaultScreenWidth, kDefaultScreenHeight};
}

LOGFONTW barFont(LONG weight) {
    LOGFONTW lf{};
    lf.lfHeight = kBarFontHeight;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(lf.lfFaceName, kBarFace, sizeof(kBarFace));
    return lf;
}

// The non-client metrics a program set for the host root, kept as the whole record in an
// owner-only file every process of the root reads.
std::filesystem::path storedMetricsPath() { return plat::hostRoot() / "ui" / "nonclient-metrics"; }

bool storedMetrics(NONCLIENTMETRICSW& out) {
    std::ifstream in(storedMetricsPath(), std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != sizeof(NONCLIENTMETRICSW)) return false;  // a torn or foreign file is not used
    std::memcpy(&out, bytes.data(), sizeof out);
    return true;
}

// Written to a neighbour and renamed over, so a reader sees the old record or the new one.
bool storeMetrics(const NONCLIENTMETRICSW& m) {
    const std::filesystem::path path = storedMetricsPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::string temp = path.string() + ".new" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, &m, sizeof m) == ssize_t(sizeof m) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

NONCLIENTMETRICSW classicMetrics() {
    NONCLIENTMETRICSW all{};
    all.cbSize = sizeof all;
    all.iBorderWidth = kSizes.border;
    all.iScrollWidth = kSizes.scrollBar;
    all.iScrollHeight = kSizes.scrollBar;
    all.iCaptionWidth = kSizes.captionButton;
    all.iCaptionHeight = kSizes.captionButton;
    all.lfCaptionFont = barFont(FW_BOLD);
    all.iSmCaptionWidth = kSizes.smallCaptionButtonWidth;
    all.iSmCaptionHeight = kSizes.smallCaptionButtonHeight;
    all.lfSmCaptionFont = barFont(FW_NORMAL);
    all.iMenuWidth = kSizes.menuButton;
    all.iMenuHeight = kSizes.menuButton;
    all.lfMenuFont = barFont(FW_NORMAL);
    all.lfStatusFont = barFont(FW_NORMAL);
    all.lfMessageFont = barFont(FW_NORMAL);
    all.iPaddedBorderWidth = 0;  // the classic look pads nothing
    return all;
}

constexpr UINT kOlderSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);

}  // namespace

extern "C" int WINAPI GetSystemMetrics(int nIndex) {
    const Sizes& k = kSizes;
    const SIZE s = screen();
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN: return s.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return s.cy;
    case SM_CYFULLSCREEN: return s.cy - (k.captionButton + k.border);  // the work area less a caption
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return k.scrollBar;
    case SM_CYCAPTION: return k.captionButton + k.border;
    case SM_CYMENU: return k.menuButton + k.border;
    case SM_CYSMCAPTION: return k.smallCaptionButtonHeight + k.border;
    case SM_CXBORDER:
    case SM_CYBORDER: return k.border;
    case SM_CXEDGE:
    case SM_CYEDGE: return k.edge;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return k.fixedFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return k.sizingFrame;
    case SM_CXSIZE:
    case SM_CYSIZE: return k.captionButton;
    case SM_CXSMSIZE: return k.smallCaptionButtonWidth;
    case SM_CYSMSIZE: return k.smallCaptionButtonHeight;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return k.menuButton;
    case SM_CXICON:
    case SM_CYICON: return k.icon;
    case SM_CXSMICON:
    case SM_CYSMICON: return k.smallIcon;
    case SM_CXCURSOR:
    case SM_CYCURSOR: return k.cursor;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return k.doubleClick;
    case SM_CXDRAG:
    case SM_CYDRAG: return k.drag;
    case SM_CXMIN:
    case SM_CXMINTRACK: return k.minimumWidth;
    case SM_CYMIN:
    case SM_CYMINTRACK: return k.minimumHeight;
    case SM_MOUSEPRESENT:
    case SM_CMONITORS: return 1;
    case SM_CMOUSEBUTTONS: return k.mouseButtons;
    case SM_SWAPBUTTON: return 0;
    default: return 0;
    }
}

extern "C" BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT, PVOID pvParam, UINT fWinIni) {
    if (!pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (uiAction) {
    case SPI_GETWORKAREA: {
        const SIZE s = screen();
        *static_cast<RECT*>(pvParam) = RECT{0, 0, s.cx, s.cy};
        return TRUE;
    }
    case SPI_GETHIGHCONTRAST: {
        auto* h = static_cast<HIGHCONTRASTW*>(pvParam);
        if (h->cbSize != sizeof(HIGHCONTRASTW)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const char* on = std::getenv("M714E_HIGH_CONTRAST");
        h->dwFlags = HCF_AVAILABLE | (on && std::strcmp(on, "1") == 0 ? HCF_HIGHCONTRASTON : 0);
        h->lpszDefaultScheme = nullptr;
        return TRUE;
    }
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICSW*>(pvParam);
        const UINT size = m->cbSize;
        if (size != sizeof(NONCLIENTMETRICSW) && size != kOlderSize) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        NONCLIENTMETRICSW all;
        if (!storedMetrics(all)) all = classicMetrics();
        all.cbSize = size;
        std::memcpy(m, &all, size);  // an older record ends before the padding
        return TRUE;
    }
    case SPI_SETNONCLIENTMETRICS: {
        const auto* m = static_cast<const NONCLIENTMETRICSW*>(pvParam);
        const UINT size = m->cbSize;
        if (size != sizeof(NONCLIENTMETRICSW) && size != kOlderSize) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        NONCLIENTMETRICSW all{};
        std::memcpy(&all, m, size);  // an older record keeps the padding of the look
        all.cbSize = sizeof all;
        if (!storeMetrics(all)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (fWinIni & SPIF_SENDCHANGE)
            (void)SendMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

// The web-launched screen.
#include <winsock2.h>

#include "WebLaunched.h"

#include <winuser.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "InstallerContext.h"
#include "Options.h"
#include "ResourceLoader.h"
#include "ScreenPaint.h"

namespace {

using CommunicationsLibrary::Printer;

constexpr UINT kTextCaption = 40520, kTextWrong = 40584, kTextInstall = 40519, kTextOptions = 40492, kTextDescription = 40544;
// The description's label (a person reads the edit by it).
constexpr UINT kTextLabel = 40998;
constexpr int kCookieFolderId = 33;

const WCHAR kSettingsMarker[] = WTEXT("printerinstallinfo\nthisprinterhasthedata\n");
const WCHAR kDeviceMarker[] = WTEXT("printer2install\nthisistheprinter\n");
// A Mozilla "cookies.txt" is single-byte text, one cookie a line, its name and value last.
const char kMozillaSettingsMarker[] = "printerinstallinfo\tthisprinterhasthedata";
const char kMozillaDeviceMarker[] = "printer2install\tthisistheprinter";
constexpr int kLocalApplicationDataId = 28;
constexpr size_t kFolderSlots = 5000;

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), 0);
    return e && *e ? std::move(e) : nullptr;
}

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

bool isFile(const WIN32_FIND_DATAW& entry) { return !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY); }

}  // namespace

bool ReadCookieText(const WCHAR* path, WString& text) {
    text.clear();
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<char> bytes(kCookieReadLimit);
    DWORD total = 0;
    for (DWORD got = 1; got && total < kCookieReadLimit;) {
        got = 0;
        if (!ReadFile(file, bytes.data() + total, DWORD(kCookieReadLimit - total), &got, nullptr)) break;
        total += got;
    }
    CloseHandle(file);
    total &= ~DWORD(1);  // an odd last byte is dropped
    size_t length = 0;
    while (length < total && bytes[length] != 0) ++length;
    if (length == 0) return true;
    const int chars = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(length), nullptr, 0);
    if (chars <= 0) return false;
    text.resize(size_t(chars));
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(length), text.data(), chars);
    return true;
}

bool CookieHostAfter(const WString& text, const WString& marker, WString& host) {
    host.clear();
    const size_t at = text.find(marker);
    if (at == WString::npos) return false;
    const size_t start = at + marker.size(), slash = text.find(WCHAR('/'), start);
    if (slash == WString::npos || slash == start || slash - start > 259) return false;
    for (size_t i = start; i < slash; ++i)
        if (text[i] <= WCHAR(' ') || text[i] == WCHAR(0x7F)) return false;
    host = text.substr(start, slash - start);
    return true;
}

bool MozillaCookieHost(const char* line, size_t length, WString& host) {
    host.clear();
    size_t end = 0;
    while (end < length && line[end] != '\t') ++end;
    if (end == length || end == 0 || end > 259) return false;
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c <= ' ' || c == 0x7F || c == '/') return false;
        host += WCHAR(c);
    }
    return true;
}

namespace {

// Where a marker's line begins and its marker ends within the first `length` bytes, or false.
bool markerLine(const char* text, size_t length, const char* marker, size_t& lineStart, size_t& markerEnd) {
    const std::string_view all(text, length);
    const size_t at = all.find(marker);
    if (at == std::string_view::npos) return false;
    const size_t feed = all.rfind('\n', at);
    lineStart = feed == std::string_view::npos ? 0 : feed + 1;
    markerEnd = at + std::strlen(marker);
    return true;
}

}  // namespace

int _CLumoraHD::ExamineMozillaCookieFile(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) return 0;
    const DWORD mapped = DWORD(std::min<LONGLONG>(size.QuadPart, LONGLONG(kCookieReadLimit)));
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, mapped, WTEXT("mapfile"));
    if (!mapping) return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mapping);
        return 0;
    }
    int result = 0;
    if (auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, mapped))) {
        size_t length = 0;
        while (length < mapped && view[length] != 0) ++length;
        size_t deviceLine = 0, deviceEnd = 0, settingsLine = 0, settingsEnd = 0;
        WString device, settings;
        if (markerLine(view, length, kMozillaDeviceMarker, deviceLine, deviceEnd) &&
            MozillaCookieHost(view + deviceLine, deviceEnd - deviceLine, device) &&
            markerLine(view, length, kMozillaSettingsMarker, settingsLine, settingsEnd) &&
            MozillaCookieHost(view + settingsLine, settingsEnd - settingsLine, settings)) {
            // Both cookies are used up: their lines keep their length, blank.
            std::memset(view + deviceLine, ' ', deviceEnd - deviceLine);
            std::memset(view + settingsLine, ' ', settingsEnd - settingsLine);
            (void)FlushViewOfFile(view, 0);
            DeviceHost = device;
            SettingsHost = settings;
            if (m_search && IdentifyPrinterAtAddress(m_search, nullptr, device.c_str()) >= 0) {
                WString root = WTEXT("http://") + settings;
                if (root.size() > 259) root.resize(259);
                Installer().FetchAgentRootPath = root;
                result = 1;
            }
        }
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return result;
}

int _CLumoraHD::SearchMozillaCookies() {
    InstallerSettings& s = Installer();
    WCHAR folder[MAX_PATH] = {};
    if (!s.Misc || !s.Misc->GetSpecialFolder(folder, kLocalApplicationDataId) || !folder[0]) return 0;
    // The folders still to walk, each in the lowest free slot; the lowest taken slot goes next.
    std::vector<WString> slots(kFolderSlots);
    slots[0] = WString(folder) + WTEXT("\\mozilla\\");
    int result = 0;
    for (;;) {
        size_t next = 0;
        while (next < kFolderSlots && slots[next].empty()) ++next;
        if (next == kFolderSlots) break;
        const WString current = slots[next];
        WIN32_FIND_DATAW entry{};
        HANDLE walk = FindFirstFileW((current + WTEXT("*")).c_str(), &entry);
        if (walk == INVALID_HANDLE_VALUE) break;
        HANDLE cookies = INVALID_HANDLE_VALUE;
        do {
            const WStringView name(entry.cFileName);
            if (name == WStringView(WTEXT(".")) || name == WStringView(WTEXT(".."))) continue;
            // A link could lead out of the profiles, or round in a circle.
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                size_t free = 0;
                while (free < kFolderSlots && !slots[free].empty()) ++free;
                if (free < kFolderSlots) slots[free] = current + WString(name) + WTEXT("\\");
                continue;
            }
            if (name != WStringView(WTEXT("cookies.txt"))) continue;
            cookies = CreateFileW((current + WString(name)).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (cookies != INVALID_HANDLE_VALUE) break;
        } while (FindNextFileW(walk, &entry));
        FindClose(walk);
        slots[next].clear();
        if (cookies != INVALID_HANDLE_VALUE) {
            result = ExamineMozillaCookieFile(cookies);
            CloseHandle(cookies);
            if (result) break;
        }
    }
    return result;
}

_CLumoraHD::_CLumoraHD(const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files, CPrinterList* found,
                       PlaceholderValues* options, DeviceSearch* search)
    : m_found(found), m_admin(admin), m_model(model), m_files(files), m_options(options), m_search(search) {}

int _CLumoraHD::SearchBrowserCookieStore() {
    InstallerSettings& s = Installer();
    WCHAR folder[MAX_PATH] = {};
    if (!s.Misc || !s.Misc->GetSpecialFolder(folder, kCookieFolderId) || !folder[0]) return 0;
    CookieFolder = WString(folder) + WTEXT("\\");
    WIN32_FIND_DATAW entry{};
    // The settings cookie: a file named after the product.
    HANDLE walk = FindFirstFileW((CookieFolder + WTEXT("*") + ProductName + WTEXT("*")).c_str(), &entry);
    if (walk != INVALID_HANDLE_VALUE) {
        do {
            if (!isFile(entry) || WStringView(entry.cFileName).find(WStringView(ProductName)) == WStringView::npos) continue;
            const WString path = CookieFolder + entry.cFileName;
            WString text, host;
            if (!ReadCookieText(path.c_str(), text) || !CookieHostAfter(text, kSettingsMarker, host)) continue;
            SettingsHost = host;
            (void)s.Misc->ForceDeleteFile(path.c_str());
            s.FetchAgentRootPath = WTEXT("http://") + host;
            break;
        } while (FindNextFileW(walk, &entry));
        FindClose(walk);
    }
    // The device cookie of the same host.
    int result = 0;
    walk = FindFirstFileW((CookieFolder + WTEXT("*.txt")).c_str(), &entry);
    if (walk == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!isFile(entry)) continue;
        const WString path = CookieFolder + entry.cFileName;
        WString text, host;
        if (!ReadCookieText(path.c_str(), text) || !CookieHostAfter(text, kDeviceMarker, host) || host != SettingsHost) continue;
        DeviceHost = host;
        (void)s.Misc->ForceDeleteFile(path.c_str());
        if (!m_search || IdentifyPrinterAtAddress(m_search, nullptr, host.c_str()) < 0) {
            result = 0;
            break;
        }
        result = 1;
    } while (FindNextFileW(walk, &entry));
    FindClose(walk);
    return result;
}

int _CLumoraHD::FindHandedOverDevice() {
    const std::unique_ptr<XmlDomNode> product = find(m_model, WTEXT("CookieProductName"));
    if (!product) return 0;
    ProductName = static_cast<const WCHAR*>(product->GetTextValue());
    if (ProductName.size() > 31) ProductName.resize(31);
    // A product name that is empty or names a folder would match files it does not mean.
    if (ProductName.empty() || ProductName.find_first_of(WTEXT("\\/:*?")) != WString::npos) return 0;
    if (const int found = SearchBrowserCookieStore()) return found;
    return SearchMozillaCookies();
}

void _CLumoraHD::SetTexts() {
    HWND d = m_dialog;
    SetWindowTextW(d, loadText(kTextCaption).c_str());
    SetDlgItemTextW(d, kWebWrongPrinter, loadText(kTextWrong).c_str());
    SetDlgItemTextW(d, kWebInstall, loadText(kTextInstall).c_str());
    SetDlgItemTextW(d, kWebOptions, loadText(kTextOptions).c_str());
    SetDlgItemTextW(d, kWebLabel, loadText(kTextLabel).c_str());
    if (!m_shown) return;
    const WString format = loadText(kTextDescription);
    std::vector<WCHAR> out(2048, 0);
    (void)_snwprintf(out.data(), 2048, format.c_str(), m_shown->Name, m_shown->Model, m_shown->IPAddress);
    out[2047] = 0;
    WString text;
    for (const WCHAR* c = out.data(); *c; ++c) {
        if (*c == WCHAR('\n')) text += WCHAR('\r');
        text += *c;
    }
    SetDlgItemTextW(d, kWebDescription, text.c_str());
}

INT_PTR _CLumoraHD::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const std::unique_ptr<XmlDomNode> off = find(m_admin, WTEXT("SmartLumoraHDInstall"));
        if ((off && off->GetLongValue() == 0) || !FindHandedOverDevice() || m_found->GetSize() == 0) {
            EndDialog(window, kWebSearch);
            return FALSE;
        }
        m_shown = m_found->GetItem(0);
        BeginScreen(window);
        if (m_gdi1) DeleteObject(m_gdi1);
        m_gdi1 = TheUiRoutines().SetFontPointDelta(GetDlgItem(window, kWebDescription), 2, 2, 2, 2, 0);
        SetFocus(GetDlgItem(window, kWebInstall));
        return FALSE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == kWebOptions) {
            (void)ShowOptionsScreen(window, m_admin, m_model, m_files, m_options);
            // The language may have changed.
            SetTexts();
            delete m_toolTips;
            m_toolTips = new _TOOLTIPS(window);
            SetToolTips();
            return TRUE;
        }
        if (id != kWebInstall && id != kWebWrongPrinter) return FALSE;
        EndScreen();
        if (m_found->GetSize() > 0) m_found->GetItem(m_found->GetSize() - 1)->Reserved4 = id == kWebInstall ? 1 : 0;
        EndDialog(window, id == kWebInstall ? kWebInstallShown : kWebSearch);
        return TRUE;
    }
    case WM_CLOSE:
        if (ConfirmCancel() == IDYES) {
            EndScreen();
            EndDialog(window, kWebCancelled);
        }
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != UINT(kWebBanner)) return FALSE;
        return StretchBannerInto(item, Installer().BannerLarge) ? TRUE : FALSE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) != GetDlgItem(window, kWebDescription)) return FALSE;
        TheUiRoutines().SetControlBackground(reinterpret_cast<HDC>(wParam), TRUE, COLOR_WINDOW, 0);
        return reinterpret_cast<INT_PTR>(ScreenWindowBrush());
    case WM_NOTIFY:
        if (m_toolTips) m_toolTips->OnNotify(window, message, wParam, reinterpret_cast<NMHDR*>(lParam));
        return FALSE;
    case WM_MOUSEMOVE:
        if (m_toolTips) m_toolTips->RelayEvent(window, message, wParam, lParam);
        return FALSE;
    default:
        return FALSE;
    }
}

// Display helpers: units, number text and the number fields of the dialogs.
#include "display_helpers.h"

#include <winuser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "localisation.h"
#include "preview_control.h"
#include "source_session.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

constexpr int kFieldText = 64;

LONG powerOfTen(int decimals) {
    LONG p = 1;
    for (int i = 0; i < decimals && i < 9; ++i) p *= 10;
    return p;
}

std::string fieldText(HWND dialog, int id) {
    char text[kFieldText] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

void rewrite(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, text.c_str());
    SendDlgItemMessageW(dialog, id, EM_SETSEL, 0, -1);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

double BedToUnits(double length, int unit, int resolution) {
    switch (unit) {
    case kUnitCentimetres: return length * 2.54 / 1200;
    case kUnitMillimetres: return length * 25.4 / 1200;
    case kUnitPixels: return length * resolution / 1200;
    case kUnitPicas: return length * 6 / 1200;
    case kUnitPoints: return length * 72 / 1200;
    default: return length / 1200;
    }
}

std::string FormatFixed(LONG value, int decimals) {
    const long long magnitude = value < 0 ? -(long long)value : value;
    // A LONG has at most nine fraction digits to show.
    const int digits = decimals > 9 ? 9 : decimals;
    const long long scale = powerOfTen(digits);
    char text[48];
    if (digits > 0)
        std::snprintf(text, sizeof text, "%s%lld.%0*lld", value < 0 ? "-" : "", magnitude / scale, digits,
                      magnitude % scale);
    else
        std::snprintf(text, sizeof text, "%s%lld", value < 0 ? "-" : "", magnitude);
    return text;
}

LONG ParseFixed(const char* text, int decimals) {
    if (!text) return 0;
    while (isBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long whole = 0, fraction = 0;
    int fractionDigits = 0;
    bool point = false;
    for (; *text; ++text) {
        if (*text == '.' && !point) {
            point = true;
        } else if (*text >= '0' && *text <= '9') {
            if (!point) {
                if (whole < 100000000000LL) whole = whole * 10 + (*text - '0');
            } else if (fractionDigits < decimals) {
                fraction = fraction * 10 + (*text - '0');
                ++fractionDigits;
            }
        } else {
            break;
        }
    }
    while (fractionDigits < decimals) fraction *= 10, ++fractionDigits;
    const long long v = whole * powerOfTen(decimals) + fraction;
    const long long clamped = v > 0x7FFFFFFF ? 0x7FFFFFFF : v;
    return LONG(negative ? -clamped : clamped);
}

std::string FormatDouble(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals > 0 ? decimals : 0, value);
    return text;
}

void SetFieldNumber(HWND dialog, int id, LONG value, int decimals, bool isSigned) {
    if (decimals <= 0)
        SetDlgItemInt(dialog, id, UINT(value), isSigned ? TRUE : FALSE);
    else
        SetDlgItemTextA(dialog, id, FormatFixed(value, decimals).c_str());
}

LONG GetFieldInt(HWND dialog, int id, LONG previous, LONG min, LONG max) {
    const std::string text = fieldText(dialog, id);
    if (text.empty()) return previous;
    bool digits = text.size() <= 9;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (digits) {
        const LONG v = LONG(std::strtol(text.c_str(), nullptr, 10));
        if (v >= min && v <= max) return v;
    }
    rewrite(dialog, id, std::to_string(previous));
    return previous;
}

LONG GetFieldFixed(HWND dialog, int id, LONG previous, LONG min, LONG max, int decimals) {
    const std::string text = fieldText(dialog, id);
    if (text.empty()) return previous;
    if (isBlank(text[0])) {
        SetDlgItemTextA(dialog, id, FormatFixed(previous, decimals).c_str());
        return previous;
    }
    const LONG v = ParseFixed(text.c_str(), decimals);
    if (v < min || v > max) {
        rewrite(dialog, id, FormatFixed(previous, decimals));
        return previous;
    }
    return v;
}

LONG GetFieldSigned(HWND dialog, int id, LONG fallback) {
    const std::string text = fieldText(dialog, id);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    return end && *end == 0 && end != text.c_str() ? LONG(v) : fallback;
}

bool FieldHasNumber(HWND dialog, int id) {
    const std::string text = fieldText(dialog, id);
    const char* p = text.c_str();
    while (isBlank(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    bool digit = false, point = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            digit = true;
        else if (*p == '.' && !point)
            point = true;
        else
            break;
    }
    while (isBlank(*p)) ++p;
    return digit && *p == 0;
}

void ReformatFieldFixed(HWND dialog, int id, LONG previous, int decimals) {
    const std::string text = fieldText(dialog, id);
    const LONG v = !text.empty() && isBlank(text[0]) ? previous : ParseFixed(text.c_str(), decimals);
    SetDlgItemTextA(dialog, id, FormatFixed(v, decimals).c_str());
}

const LookupEntry* LookupById(const LookupEntry* table, LONG id) {
    for (const LookupEntry* e = table; e && e->id >= 0; ++e)
        if (e->id == id) return e;
    return table;
}

HFONT FitFont(HDC dc, RECT& rect, const char* text) {
    TEXTMETRICW tm{};
    if (!text || !GetTextMetricsW(dc, &tm)) return nullptr;
    LOGFONTW lf{};
    lf.lfWeight = tm.tmWeight;
    lf.lfItalic = tm.tmItalic;
    lf.lfUnderline = tm.tmUnderlined;
    lf.lfStrikeOut = tm.tmStruckOut;
    lf.lfCharSet = tm.tmCharSet;
    lf.lfPitchAndFamily = tm.tmPitchAndFamily;
    char face[LF_FACESIZE] = {};
    LoadLocalizedString(Session().instance, IDS_DIALOG_FACE, face, sizeof face);
    MultiByteToWideChar(CP_ACP, 0, face, -1, lf.lfFaceName, LF_FACESIZE);
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    for (LONG h = tm.tmHeight; h > 0; --h) {
        lf.lfHeight = h;
        HFONT font = CreateFontIndirectW(&lf);
        if (!font) return nullptr;
        HGDIOBJ old = SelectObject(dc, font);
        RECT measured{0, 0, 0, 0};
        DrawTextA(dc, text, -1, &measured, DT_CALCRECT);
        SelectObject(dc, old);
        const LONG w = measured.right - measured.left, tall = measured.bottom - measured.top;
        if (w < width && tall < height) {
            rect.right = rect.left + w;
            rect.bottom = rect.top + tall;
            return font;
        }
        DeleteObject(font);
    }
    return nullptr;
}

bool MapPoint(HDC dc, POINT& point, const RECT& from, const RECT& to, bool mirrorX, bool mirrorY, bool toDevice) {
    const int saved = SaveDC(dc);
    if (!saved) return false;
    const int width = to.right - to.left, height = to.bottom - to.top;
    const bool ok = SetMapMode(dc, MM_ANISOTROPIC) && SetWindowOrgEx(dc, from.left, from.top, nullptr) &&
                    SetWindowExtEx(dc, from.right - from.left, from.bottom - from.top, nullptr) &&
                    SetViewportOrgEx(dc, mirrorX ? to.right : to.left, mirrorY ? to.bottom : to.top, nullptr) &&
                    SetViewportExtEx(dc, mirrorX ? -width : width, mirrorY ? -height : height, nullptr) &&
                    (toDevice ? LPtoDP(dc, &point, 1) : DPtoLP(dc, &point, 1));
    RestoreDC(dc, saved);
    return ok;
}

bool MapPointToClient(HWND window, POINT& point, const RECT& from, bool mirrorX, bool mirrorY, bool toDevice) {
    RECT client{};
    if (!GetClientRect(window, &client)) return false;
    HDC dc = GetDC(window);
    if (!dc) return false;
    const bool ok = MapPoint(dc, point, from, client, mirrorX, mirrorY, toDevice);
    ReleaseDC(window, dc);
    return ok;
}

ModuleVersion GetModuleVersion(HMODULE module) {
    ModuleVersion v{};
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return v;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return v;
    std::vector<BYTE> block(size);
    void* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path, handle, size, block.data()) || !VerQueryValueA(block.data(), "\\", &fixed, &length) ||
        length < sizeof(VS_FIXEDFILEINFO))
        return v;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, fixed, sizeof info);
    v.parts[0] = HIWORD(info.dwFileVersionMS);
    v.parts[1] = LOWORD(info.dwFileVersionMS);
    v.parts[2] = HIWORD(info.dwFileVersionLS);
    v.parts[3] = LOWORD(info.dwFileVersionLS);
    return v;
}

int ShowWarning(HWND owner, UINT textId) {
    HMODULE module = Session().instance;
    char text[512] = {}, caption[64] = {};
    LoadLocalizedString(module, textId, text, sizeof text);
    LoadLocalizedString(module, IDS_WARNING, caption, sizeof caption);
    return MessageBoxA(owner, text, caption, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
}

void SwitchScanSource(ScanSettings& s, LONG source) {
    const bool feeder = s.scanSource >= 1;
    (feeder ? s.feederScanArea : s.glassScanArea) = s.scanArea;
    (feeder ? s.feederPreviewArea : s.glassPreviewArea) = s.previewArea;
    s.scanSource = source;
    s.scanArea = source >= 1 ? s.feederScanArea : s.glassScanArea;
    s.previewArea = source >= 1 ? s.feederPreviewArea : s.glassPreviewArea;
    if (!s.previewWindow) return;
    (void)LayOutPreview(s.previewWindow);  // a window that is no preview control has nothing to lay out
    PostMessageW(s.previewWindow, SCM_PREVIEW_RENDER, 0, 0);
}

}  // namespace twainsource

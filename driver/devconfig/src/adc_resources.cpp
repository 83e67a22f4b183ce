// devconfig's resources in the device's language.
#include "adc_resources.h"

#include <cstdio>
#include <cstring>

namespace adc {

namespace {
constexpr int kMaxString = 511;
}

HRSRC AdcResources::find(LPCSTR type, LPCSTR name) const {
    if (HRSRC r = FindResourceExA(module_, type, name, language_)) return r;
    // Each language's block is stored under its default sub-language, so 2055 finds 1031's.
    if (HRSRC r = FindResourceExA(module_, type, name, primaryDefault(language_))) return r;
    return FindResourceA(module_, name, type);
}

LPCDLGTEMPLATEW AdcResources::dialogTemplate(UINT id, DWORD* size) const {
    HRSRC r = find(MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(id));  // RT_DIALOG
    const void* bytes = r ? LockResource(LoadResource(module_, r)) : nullptr;
    if (size) *size = bytes ? SizeofResource(module_, r) : 0;
    return static_cast<LPCDLGTEMPLATEW>(bytes);
}

INT_PTR AdcResources::runDialog(UINT id, HWND owner, DLGPROC proc, LPARAM param) const {
    LPCDLGTEMPLATEW t = dialogTemplate(id);
    return t ? DialogBoxIndirectParamW(module_, t, owner, proc, param) : -1;
}

int AdcResources::loadString(UINT id, char* text, int size) const {
    if (size <= 0) return 0;
    text[0] = '\0';
    HRSRC r = find(MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(id / 16 + 1));
    if (!r) return 0;
    const auto* p = static_cast<const WORD*>(LockResource(LoadResource(module_, r)));
    const DWORD bytes = SizeofResource(module_, r);
    if (!p) return 0;
    const WORD* end = p + bytes / sizeof(WORD);
    // A block holds 16 counted strings; the entry is skipped to past the ones before it.
    for (UINT i = 0; i < id % 16; ++i) {
        if (p >= end) return 0;
        p += 1 + *p;
    }
    if (p >= end) return 0;
    int length = *p;
    if (p + 1 + length > end) return 0;
    if (length > kMaxString) length = kMaxString;
    if (length == 0) return 0;
    char buffer[kMaxString * 2 + 1];
    int n = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(p + 1), length, buffer, sizeof buffer - 1,
                                nullptr, nullptr);
    if (n <= 0) return 0;
    // Cut at a whole character of the code page.
    int keep = 0;
    while (keep < n) {
        const int step = IsDBCSLeadByte(BYTE(buffer[keep])) ? 2 : 1;
        if (keep + step > size - 1) break;
        keep += step;
    }
    std::memcpy(text, buffer, size_t(keep));
    text[keep] = '\0';
    return keep;
}

void AdcResources::box(HWND owner, UINT id, UINT caption, UINT icon, const char* argument) const {
    char text[kMaxString * 2 + 1], title[kMaxString * 2 + 1];
    loadString(id, text, sizeof text);
    loadString(caption, title, sizeof title);
    if (argument) {
        char formatted[sizeof text + 256];
        // The text is the library's own; the argument goes in as data, never as a format.
        const char* mark = std::strstr(text, "%s");
        if (mark) {
            const size_t head = size_t(mark - text);
            std::snprintf(formatted, sizeof formatted, "%.*s%.255s%s", int(head), text, argument, mark + 2);
            MessageBoxA(owner, formatted, title, icon | MB_SETFOREGROUND);
            return;
        }
    }
    MessageBoxA(owner, text, title, icon | MB_SETFOREGROUND);
}

void AdcResources::errorBox(HWND owner, UINT id) const { box(owner, id, kMsgErrorCaption, MB_ICONERROR, nullptr); }
void AdcResources::warningBox(HWND owner, UINT id) const {
    box(owner, id, kMsgWarningCaption, MB_ICONWARNING, nullptr);
}
void AdcResources::formattedWarningBox(HWND owner, UINT id, const char* argument) const {
    box(owner, id, kMsgWarningCaption, MB_ICONWARNING, argument ? argument : "");
}

}  // namespace adc

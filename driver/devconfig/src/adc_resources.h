// devconfig's resources in the device's language: a resource is looked for in that language,
// then in its primary language's default block, then in the platform's own choice; and the
// error and warning boxes built from those strings.
#pragma once

#include <windows.h>
#include <winuser.h>

namespace adc {

// The ids of devconfig's messages.
enum AdcMessage : UINT {
    kMsgWarningCaption = 4001,
    kMsgErrorCaption = 4002,
    kMsgInternal = 4003,
    kMsgNoMemory = 4004,
    kMsgNoNetwork = 4005,
    kMsgNoNetworkStatus = 4006,
    kMsgReadSelectedFailed = 4101,
    kMsgReadAddressFailed = 4102,
    kMsgNotFound = 4103,
    kMsgBadAddress = 4104,
    kMsgNoPrinterChosen = 4105,
    kMsgBadCommunity = 4106,
};

class AdcResources {
public:
    AdcResources(HMODULE module, LANGID language) : module_(module), language_(language) {}
    void setLanguage(LANGID language) { language_ = language; }
    LANGID language() const { return language_; }
    HMODULE module() const { return module_; }

    // The resource by the three-step lookup, or null.
    HRSRC find(LPCSTR type, LPCSTR name) const;
    // Dialog template `id` by that lookup and its size in bytes; null when it is missing.
    LPCDLGTEMPLATEW dialogTemplate(UINT id, DWORD* size = nullptr) const;
    // Dialog `id` run modally over `owner` with `proc` and `param`; -1 when its template is missing.
    INT_PTR runDialog(UINT id, HWND owner, DLGPROC proc, LPARAM param) const;
    // String `id` in the process code page into `text` (at most `size` - 1 bytes, cut at a whole
    // character); empty when it is missing. Returns the length.
    int loadString(UINT id, char* text, int size) const;
    // Shows the message with its caption (4002 with the error icon, 4001 with the warning icon).
    void errorBox(HWND owner, UINT id) const;
    void warningBox(HWND owner, UINT id) const;
    // Warning `id` with `argument` put into its %s.
    void formattedWarningBox(HWND owner, UINT id, const char* argument) const;

private:
    void box(HWND owner, UINT id, UINT caption, UINT icon, const char* argument) const;
    HMODULE module_;
    LANGID language_;
};

// The language the lookup's second step tries: the primary language with its default sub-language.
constexpr LANGID primaryDefault(LANGID id) { return LANGID((id & 0x3FF) | 0x400); }

}  // namespace adc

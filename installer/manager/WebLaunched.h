// The web-launched screen (template 156): a device's web page leaves two cookies in the system
// browser's store; the device they name is identified and offered for installation, and the
// server they name becomes the download root.
#pragma once

#include <windows.h>

#include "DeviceSearch.h"
#include "PlaceholderValues.h"
#include "PrinterLists.h"
#include "UIRoutines.h"
#include "ZantoXmlParser.h"
#include "wtext.h"

constexpr UINT kWebLaunchedTemplate = 156;
constexpr int kWebDescription = 1182;
constexpr int kWebInstall = 1180;
constexpr int kWebWrongPrinter = 1181;
constexpr int kWebOptions = 1103;
constexpr int kWebBanner = 1216;
constexpr int kWebLabel = 1183;
// The screen's results.
constexpr INT_PTR kWebCancelled = 1;
constexpr INT_PTR kWebInstallShown = 2;
constexpr INT_PTR kWebSearch = 3;

// A cookie file is read only this far; its markers and hosts lie within these bytes.
inline constexpr size_t kCookieReadLimit = 1u << 20;

class _CLumoraHD : public _IBASEWindow {
public:
    _CLumoraHD(const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files, CPrinterList* found,
               PlaceholderValues* options, DeviceSearch* search);

    INT_PTR HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTexts() override;

    // Nonzero when a device was identified from the cookies.
    int FindHandedOverDevice();
    // 1 when the browser's store named a device that was identified, else 0.
    int SearchBrowserCookieStore();
    // 1 when a Mozilla profile's "cookies.txt" below the local application data named a device
    // that was identified, else 0.
    int SearchMozillaCookies();
    // One "cookies.txt" opened for reading and writing: with both cookies in its first bytes
    // (kCookieReadLimit) their lines are blanked and the device identified; 1 when it was.
    int ExamineMozillaCookieFile(HANDLE file);

    WString ProductName, SettingsHost, DeviceHost, CookieFolder;

private:
    CPrinterList* m_found;
    const XmlDomNode* m_admin;
    const XmlDomNode* m_model;
    const XmlDomNode* m_files;
    PlaceholderValues* m_options;
    DeviceSearch* m_search;
    const CommunicationsLibrary::Printer* m_shown = nullptr;
};

// The host a line of a Mozilla "cookies.txt" names: the text from its start up to the first tab,
// of the allowed form (as CookieHostAfter's); false otherwise.
bool MozillaCookieHost(const char* line, size_t length, WString& host);

// The host a cookie names after its marker, up to the first "/" within `text`: false when there
// is no marker, no "/" after it, or the host is empty, longer than 259 characters or holds a
// blank or a control character.
bool CookieHostAfter(const WString& text, const WString& marker, WString& host);
// A cookie file's first bytes (at most kCookieReadLimit) as single-byte text, up to the first zero.
bool ReadCookieText(const WCHAR* path, WString& text);

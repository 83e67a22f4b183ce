// The requirement checks: the operating system's code, the configuration's elements in their
// language form first, the browser's version and the web-page question.
#include "Requirements.h"

#include <shellapi.h>
#include <winreg.h>
#include <winuser.h>

#include <cstdio>
#include <memory>

#include "InstallerContext.h"
#include "ResourceLoader.h"

const WCHAR* const kDefaultProductWebAddress = WTEXT("http://www.corvane.example/support/m714e/");

namespace {

WString loadText(UINT id) {
    const CXString t = TextResourceLoader::LoadStringW(id);
    return WString(static_cast<const WCHAR*>(t), size_t(t.GetLength()));
}

std::unique_ptr<XmlDomNode> element(const XmlDomNode* root, const WString& name) {
    if (!root) return nullptr;
    WString key = name.size() > 49 ? name.substr(0, 49) : name;
    std::unique_ptr<XmlDomNode> e = root->FindNamedChildElementNodeRecursive(CXString(key.c_str()), 0);
    if (!e || !*e) return nullptr;
    return e;
}

WString textOf(const std::unique_ptr<XmlDomNode>& e, size_t chars) {
    const CXString v = e->GetTextValue();
    WString out(static_cast<const WCHAR*>(v), size_t(v.GetLength()));
    if (out.size() > chars) out.resize(chars);
    return out;
}

// The element in its language form ("<LANG>_<name>"), else in its plain form.
std::unique_ptr<XmlDomNode> preferred(const XmlDomNode* root, const WString& language, const WString& name,
                                      bool* languageForm = nullptr) {
    if (languageForm) *languageForm = false;
    if (std::unique_ptr<XmlDomNode> e = element(root, language + WTEXT("_") + name)) {
        if (languageForm) *languageForm = true;
        return e;
    }
    return element(root, name);
}

// The leading digits of a version part, its low 8 bits.
unsigned part(const WString& text) {
    unsigned value = 0;
    for (WCHAR c : text) {
        if (c < WCHAR('0') || c > WCHAR('9')) break;
        value = value * 10 + unsigned(c - WCHAR('0'));
    }
    return value & 0xFF;
}

void split(const WString& text, WString& major, WString& minor) {
    const size_t dot = text.find(WCHAR('.'));
    if (dot == WString::npos) {
        major = text.substr(0, 2);
        minor = WTEXT("0");
    } else {
        major = text.substr(0, std::min<size_t>(dot, 2));
        minor = text.substr(dot + 1, 4);
    }
}

struct OsNames {
    WString code, display;
};

OsNames osNames(const InstallerSettings& s) {
    static const struct {
        const WCHAR* code;
        const WCHAR* display;
    } kinds[] = {{WTEXT("9X"), WTEXT("Windows 9x")},      {WTEXT("NT4"), WTEXT("Windows NT")},
                 {WTEXT("2K"), WTEXT("Windows 2000")},    {WTEXT("XP"), WTEXT("Windows XP")},
                 {WTEXT("NET"), WTEXT("Windows 2003")},   {WTEXT("VISTA"), WTEXT("Windows Vista")}};
    OsNames n{WTEXT("UNKNOWN"), WTEXT("OS Unknown")};
    if (s.OsKind >= 0 && s.OsKind <= 5) n = {kinds[s.OsKind].code, kinds[s.OsKind].display};
    if (s.OsFlag) {
        n.code += WTEXT("64");
        n.display += WTEXT(" 64bit");
    }
    return n;
}

// The medium has no driver for this Windows: the user may open the product's page. Always 0.
int webPageQuestion(const XmlDomNode* core, PlaceholderValues* placeholders, const WString& urlName, const OsNames& os,
                    bool scanner) {
    const WString format = loadText(scanner ? 40928 : 40927);
    WCHAR message[1024] = {};
    (void)_snwprintf(message, 1024, format.c_str(), os.display.c_str());
    message[1023] = 0;
    WString url;
    if (const std::unique_ptr<XmlDomNode> e = element(core, urlName)) url = textOf(e, 499);
    if (!url.empty() && placeholders) {
        WCHAR substituted[1000] = {};
        SubstitutePlaceholders(*placeholders, url.c_str(), substituted, sizeof substituted);
        url = substituted;
    }
    if (url.empty()) {
        url = kDefaultProductWebAddress;
        if (const std::unique_ptr<XmlDomNode> e = element(core, WTEXT("DefaultProductWebAddress"))) {
            const WString configured = textOf(e, 499);
            if (!configured.empty()) url = configured;
        }
    }
    if (MessageBoxW(nullptr, message, loadText(40929).c_str(), MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
        if (Installer().Ui) Installer().Ui->SetWaitCursor();
        ShellExecuteW(nullptr, WTEXT("open"), url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return 0;
}

}  // namespace

void GetInstalledBrowserVersion(WCHAR* major, WCHAR* minor) {
    major[0] = WCHAR('0'), major[1] = 0;
    minor[0] = WCHAR('0'), minor[1] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, WTEXT("SOFTWARE\\Microsoft\\Internet Explorer"), &key) != ERROR_SUCCESS) return;
    WCHAR value[261] = {};
    DWORD bytes = 520, type = 0;
    if (RegQueryValueExW(key, WTEXT("Version"), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
        type == REG_SZ) {
        value[260] = 0;
        WString a, b;
        split(value, a, b);
        std::char_traits<WCHAR>::copy(major, a.c_str(), a.size() + 1);
        if (WString(value).find(WCHAR('.')) != WString::npos) std::char_traits<WCHAR>::copy(minor, b.c_str(), b.size() + 1);
    }
    RegCloseKey(key);
}

int CheckSystemRequirements(const XmlDomNode* core, PlaceholderValues* placeholders) {
    const InstallerSettings& s = Installer();
    int result = 1;
    const OsNames os = osNames(s);
    const WString language = s.LanguageCode.substr(0, 9);
    const bool scanner = s.ScannerPhase != 0;
    bool refused = false;
    // The browser.
    WString required = WTEXT("-1");
    if (const std::unique_ptr<XmlDomNode> e = preferred(core, language, WTEXT("IE_Version"))) required = textOf(e, 499);
    if (required != WTEXT("-1")) {
        WCHAR major[3], minor[5];
        GetInstalledBrowserVersion(major, minor);
        WString needMajor, needMinor;
        split(required, needMajor, needMinor);
        const unsigned haveA = part(major), haveB = part(minor), needA = part(needMajor), needB = part(needMinor);
        if (haveA < needA || (haveA == needA && haveB < needB)) {
            result = 0;
            refused = true;
        }
    }
    if (!refused) {
        // The system.
        const WString kind = scanner ? WTEXT("OSVerScan") : WTEXT("OSVerPrint");
        if (const std::unique_ptr<XmlDomNode> e = preferred(core, language, kind + WTEXT("_") + os.code))
            result = int(e->GetLongValue());
        if (result != 0 && s.OsKind != 0 && s.OsKind != 1) {
            // The medium's drivers for this Windows.
            const WString nocd = kind + WTEXT("NOCD_") + os.code, url = kind + WTEXT("NOCDURL_") + os.code;
            if (const std::unique_ptr<XmlDomNode> e = element(core, language + WTEXT("_") + nocd); e && e->GetLongValue() != 0)
                return webPageQuestion(core, placeholders, language + WTEXT("_") + url, os, scanner);
            if (const std::unique_ptr<XmlDomNode> e = element(core, nocd); e && e->GetLongValue() != 0)
                return webPageQuestion(core, placeholders, url, os, scanner);
            return result;
        }
    }
    // Not supported.
    const WString text = loadText(s.OsKind == 0 ? 40464 : scanner ? 40915 : 40914);
    const WString caption = loadText(s.OsKind == 0 ? 40465 : 40428);
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    return result;
}

int ConfirmRunWithoutAdministratorRights() {
    const InstallerSettings& s = Installer();
    if (s.Misc && s.Misc->IsBuiltinGroupMember(kAdministratorsRid)) return 1;
    const WString question = loadText(s.InstallType == 2 ? 40825 : 40467);
    return MessageBoxW(nullptr, question.c_str(), loadText(40466).c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES
               ? 1
               : 0;
}

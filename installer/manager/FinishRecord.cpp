// The finish screen: the engines' record, template 148 and the actions of leaving it.
#include "FinishRecord.h"

#include <winreg.h>
#include <winuser.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <vector>

#include "ActivityIndicator.h"
#include "InstallPathRule.h"
#include "InstallerContext.h"
#include "MISCText.h"
#include "ResourceLoader.h"
#include "ScreenPaint.h"

namespace {

using CommunicationsLibrary::Printer;

constexpr UINT kTextFinishButton = 40433;
constexpr UINT kTextTitleFailed = 40435;
constexpr UINT kTextTitleCancelled = 40918;
constexpr UINT kTextTitleDone = 40432;
constexpr UINT kTextRegistration = 40483;
constexpr UINT kTextForwarding = 40478;
constexpr UINT kTextTestPage = 40554;
constexpr UINT kTextScanFailed = 40557;
constexpr UINT kTextScanCancelled = 40917;
constexpr UINT kTextPrintFailed = 40531;
constexpr UINT kTextPrintCancelled = 40916;
constexpr UINT kTextTroubleshoot = 40533;
constexpr UINT kTextYes = 10268;
constexpr UINT kTextNo = 10269;
constexpr UINT kTextNoShare = 354;
constexpr UINT kTextPrinterHead = 40550;
constexpr UINT kTextScannerHead = 40843;
constexpr UINT kTextBothHead = 40552;
constexpr UINT kTextPrinterLine = 40551;
constexpr UINT kTextScannerLine = 40844;
constexpr UINT kTextContact = 40549;
constexpr UINT kTextCaptionScanner = 40812;
constexpr UINT kTextCaptionPrinter = 40534;
constexpr UINT kTextNotCompleted = 40845;
constexpr UINT kTipRegistration = 40484;
constexpr UINT kTipForwarding = 40485;
constexpr UINT kTextFetchTitle = 40449;
constexpr UINT kTextFetchMessage = 40450;
// The system's information and warning icons by number, the wide spelling under any header.
const WCHAR* const kInformationIcon = MAKEINTRESOURCEW(32516);
const WCHAR* const kWarningIcon = MAKEINTRESOURCEW(32515);

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name, int index = 0) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

WString cut(WString text, size_t chars) {
    if (text.size() > chars) text.resize(chars);
    return text;
}

WString textOf(const XmlDomNode* parent, const WCHAR* name, size_t chars, bool* present = nullptr) {
    const std::unique_ptr<XmlDomNode> e = find(parent, name);
    if (present) *present = e != nullptr;
    return e ? cut(WString(static_cast<const WCHAR*>(e->GetTextValue())), chars) : WString();
}

LONG numberOf(const XmlDomNode* parent, const WCHAR* name, bool* present = nullptr) {
    const std::unique_ptr<XmlDomNode> e = find(parent, name);
    if (present) *present = e != nullptr;
    return e ? e->GetLongValue() : 0;
}

int childCount(const XmlDomNode* root, const WCHAR* list, const WCHAR* child) {
    const std::unique_ptr<XmlDomNode> parent = find(root, list);
    int n = 0;
    while (parent && find(parent.get(), child, n)) ++n;
    return n;
}

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

// The language text formatted with up to five texts, each an argument and never a format.
WString formatted(UINT id, const WString& a = {}, const WString& b = {}, const WString& c = {}, const WString& d = {},
                  const WString& e = {}, size_t chars = 1023) {
    const WString format = loadText(id);
    std::vector<WCHAR> out(chars + 1, 0);
    (void)_snwprintf(out.data(), chars + 1, format.c_str(), a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str());
    out[chars] = 0;
    return out.data();
}

WString withLineEnds(const WString& text) {
    WString out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == WCHAR('\n') && (i == 0 || text[i - 1] != WCHAR('\r'))) out += WCHAR('\r');
        out += text[i];
    }
    return out;
}

// "r,g,b" as a colour, each part taken modulo 256; false for a value too short to be one.
bool colourOf(const WCHAR* key, const WCHAR* value, COLORREF& colour) {
    WCHAR text[261] = {};
    HKEY settings = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, &settings) != ERROR_SUCCESS) return false;
    DWORD bytes = sizeof text - sizeof(WCHAR), type = 0;
    const LONG read = RegQueryValueExW(settings, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
    RegCloseKey(settings);
    if (read != ERROR_SUCCESS || type != REG_SZ) return false;
    text[260] = 0;
    if (std::char_traits<WCHAR>::length(text) < 5) return false;
    unsigned long parts[3] = {};
    const WCHAR* c = text;
    for (unsigned long& part : parts) {
        while (*c == WCHAR(' ')) ++c;
        while (*c >= WCHAR('0') && *c <= WCHAR('9')) part = (part * 10 + unsigned(*c++ - WCHAR('0'))) % 256;
        while (*c && *c != WCHAR(',')) ++c;
        if (*c == WCHAR(',')) ++c;
    }
    colour = COLORREF(parts[0] + 256 * parts[1] + 65536 * parts[2]);
    return true;
}

void hide(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    EnableWindow(control, FALSE);
    ShowWindow(control, SW_HIDE);
}

void setCheck(HWND dialog, int id, bool on) { SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

bool cancelled() {
    const InstallerSettings& s = Installer();
    return s.PrinterCancelled || (s.InstallType == 2 && s.ScannerCancelled);
}

bool sameText(const WCHAR* a, const WCHAR* b) { return WStringView(a) == WStringView(b); }

// The folder and file joined by one backslash.
WString joined(const WString& folder, const WString& name) {
    if (folder.empty() || folder.back() == WCHAR('\\')) return folder + name;
    return folder + WTEXT("\\") + name;
}

// A plain file name or pattern: nothing that names another folder.
bool plainName(const WString& name) {
    return !name.empty() && name.find_first_of(WTEXT("\\/:")) == WString::npos && name != WTEXT(".") && name != WTEXT("..");
}

}  // namespace

WString QuotedCommandArgument(const WCHAR* text) {
    WString out(1, WCHAR('"'));
    size_t slashes = 0;
    for (const WCHAR* c = text ? text : WTEXT(""); *c; ++c) {
        if (*c == WCHAR('\\')) {
            ++slashes;
            continue;
        }
        out.append(*c == WCHAR('"') ? slashes * 2 + 1 : slashes, WCHAR('\\'));
        slashes = 0;
        out += *c;
    }
    out.append(slashes * 2, WCHAR('\\'));
    out += WCHAR('"');
    return out;
}

CFinish::CFinish(const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files, PlaceholderValues* options,
                 Printer** device)
    : AdminRoot(admin), ModelRoot(model), FilesRoot(files), Options(options), Device(device) {
    const InstallerSettings& s = Installer();
    const int pdls = childCount(model, WTEXT("AvailablePDLS"), WTEXT("PDL"));
    const int scanDrivers = childCount(model, WTEXT("AvailableScanDrivers"), WTEXT("ScanDriver"));
    Capacity = size_t(s.ScannerPhase ? scanDrivers : pdls + (s.InstallType == 3 ? scanDrivers : 0));
    Entries.reserve(Capacity);
    const WCHAR* key = WTEXT("Software\\Microsoft\\Internet Explorer\\Settings");
    if (!colourOf(key, WTEXT("Anchor Color"), LinkColor)) LinkColor = 0xFF0000;
    if (!colourOf(key, WTEXT("Anchor Color Hover"), LinkHoverColor)) LinkHoverColor = 0x0000FF;
}

CFinish::~CFinish() { EndScreen(); }

void CFinish::SetResult(int result, const WCHAR* message) {
    InstallerSettings& s = Installer();
    (s.ScannerPhase ? s.ScannerInstallResult : s.PrinterInstallResult) = result;
    Succeeded = result;
    WString text(message ? message : WTEXT(""));
    // The installer's failure wording takes the place of the system's success wording; the
    // engine's own words before it (what failed) stay.
    const WStringView success(WTEXT("The operation completed successfully."));
    const size_t at = text.find(success);
    if (result == 0 && at != WString::npos) text.replace(at, success.size(), loadText(kTextNotCompleted));
    Message = cut(text, 511);
}

// Entries beyond the capacity are still kept: the engines add at most one per PDL and scan
// driver, and a row dropped would hide an installed queue from the user.
void CFinish::AddPrinterEntry(const WCHAR* name, const WCHAR* share, const WCHAR* pdl, int makeDefault, int connected) {
    FinishEntry e;
    e.Name = cut(name ? name : WTEXT(""), 259);
    e.Detail = cut(share ? share : WTEXT(""), 259);
    e.Kind = cut(pdl ? pdl : WTEXT(""), 63);
    e.IsDefault = makeDefault;
    e.IsConnection = connected;
    e.IsPrinter = 1;
    Entries.push_back(e);
}

void CFinish::AddScannerEntry(const WCHAR* name, const WCHAR* second, const WCHAR* third) {
    FinishEntry e;
    e.Name = cut(name ? name : WTEXT(""), 259);
    e.Detail = cut(second ? second : WTEXT(""), 259);
    e.Kind = cut(third ? third : WTEXT(""), 63);
    e.IsPrinter = 0;
    Entries.push_back(e);
}

WString CFinish::SummaryText() const {
    const InstallerSettings& s = Installer();
    const Printer* printer = Device ? *Device : nullptr;
    // The model's display name: the device's model as the Model document shows it.
    WString model;
    if (printer && s.InstallType != 2) {
        model = cut(printer->Model, 259);
        for (int i = 0;; ++i) {
            const std::unique_ptr<XmlDomNode> element = find(ModelRoot, WTEXT("PrinterToInstall"), i);
            if (!element) break;
            bool named = false;
            const WString display = textOf(element.get(), WTEXT("DisplayString"), 259, &named);
            if (textOf(element.get(), WTEXT("Printer"), 259) == WStringView(printer->Model) && named) {
                model = display;
                break;
            }
        }
    }
    const bool success = (s.InstallType == 1 && s.PrinterInstallResult) || (s.InstallType == 2 && s.ScannerInstallResult) ||
                         (s.InstallType == 3 && (s.PrinterInstallResult || s.ScannerInstallResult));
    if (!success) {
        const WString generic = textOf(ModelRoot, WTEXT("GenericModelType"), 259);
        if (s.InstallType == 2)
            return withLineEnds(s.ScannerCancelled ? formatted(kTextScanCancelled, generic, Message)
                                                   : formatted(kTextScanFailed, generic, Message, loadText(kTextTroubleshoot)));
        if (s.PrinterCancelled) return withLineEnds(formatted(kTextPrintCancelled, generic, Message));
        return withLineEnds(formatted(kTextPrintFailed, printer && !model.empty() ? model : generic, Message, loadText(kTextTroubleshoot)));
    }
    const WString yes = loadText(kTextYes), no = loadText(kTextNo), none = loadText(kTextNoShare);
    WString summary;
    if (s.InstallType == 2)
        summary = formatted(kTextScannerHead, model, {});
    else if (s.InstallType == 3 && s.PrinterInstallResult && s.ScannerInstallResult)
        summary = formatted(kTextBothHead, model, {});
    else
        summary = formatted(kTextPrinterHead, model);
    const bool shared = printer && printer->Reserved3 != 0;
    for (const FinishEntry& e : Entries) {
        const bool asPrinter = s.InstallType == 1 || (s.InstallType == 3 && e.IsPrinter);
        if (asPrinter)
            summary += formatted(kTextPrinterLine, e.Name, shared ? yes : no, e.Detail.empty() ? none : e.Detail, e.IsDefault ? yes : no, e.Kind);
        else if (s.InstallType == 2 || !e.IsPrinter)
            summary += formatted(kTextScannerLine, e.Name, e.Kind);
        if (summary.size() > 8191) summary.resize(8191);
    }
    if (s.InstallType == 3 && !s.ScannerInstallResult)
        summary = cut(summary + WTEXT(" \n \n") + formatted(kTextScanFailed, {}, Message, loadText(kTextTroubleshoot)), 8191);
    return withLineEnds(summary);
}

void CFinish::SetTexts() {
    const InstallerSettings& s = Installer();
    HWND d = m_dialog;
    SetDlgItemTextW(d, kFinishButton, loadText(kTextFinishButton).c_str());
    WString title;
    if (!s.PrinterInstallResult && !s.ScannerInstallResult) {
        title = loadText(cancelled() ? kTextTitleCancelled : kTextTitleFailed);
    } else {
        title = loadText(kTextTitleDone);
        if (s.LanguageCode == WStringView(WTEXT("DEU"))) {
            if (m_gdi1) DeleteObject(m_gdi1);
            m_gdi1 = TheUiRoutines().SetFontPointDelta(GetDlgItem(d, kFinishTitle), -1, 0, 0, 0, FW_BOLD);
        }
    }
    SetDlgItemTextW(d, kFinishTitle, title.c_str());
    SetWindowTextW(d, title.c_str());
    SetDlgItemTextW(d, kFinishRegistration, loadText(kTextRegistration).c_str());
    SetDlgItemTextW(d, kFinishForwarding, loadText(kTextForwarding).c_str());
    SetDlgItemTextW(d, kFinishTestPage, loadText(kTextTestPage).c_str());
    SetDlgItemTextW(d, kFinishSummary, SummaryText().c_str());
    // The contact button's text, shortened to its width with the whole text as its tip.
    WCHAR contact[100] = {};
    MiscText::Copy(contact, 100, cut(loadText(kTextContact), 99).c_str());
    SetDlgItemTextW(d, kFinishContact, contact);
    TOOLINFOW tool{};
    if (s.Misc && s.Misc->FitTextToControl(d, GetDlgItem(d, kFinishContact), contact, int(std::char_traits<WCHAR>::length(contact)),
                                           TRUE, TRUE, &tool, m_contactTip, FALSE))
        AddToolInfo(tool);
    SetWindowTextW(d, loadText(s.InstallType == 2 ? kTextCaptionScanner : kTextCaptionPrinter).c_str());
}

void CFinish::SetToolTips() {
    SetControlToolTip(kFinishRegistration, kTipRegistration);
    SetControlToolTip(kFinishForwarding, kTipForwarding);
}

void CFinish::openScreen(HWND window) {
    const InstallerSettings& s = Installer();
    BeginScreen(window);
    HFONT title = TheUiRoutines().SetFontPointDelta(GetDlgItem(window, kFinishTitle), 3, 0, 0, 0, FW_BOLD);
    if (m_gdi1) DeleteObject(m_gdi1);
    m_gdi1 = title;
    showIcon();
    FinishMode = 2 * s.ProductType + (Succeeded ? 0 : 1);
    if (FinishMode % 2 == 1) {
        for (int id : {kFinishForwarding, kFinishRegistration, kFinishContact, kFinishTestPage}) hide(window, id);
        SetForegroundWindow(window);
        return;
    }
    switch (s.ProductType) {
    case 1:
    case 4:
        hide(window, kFinishForwarding);
        hide(window, kFinishRegistration);
        break;
    case 2:
        for (int id : {kFinishForwarding, kFinishRegistration, kFinishContact}) hide(window, id);
        break;
    case 3:
        hide(window, kFinishForwarding);
        break;
    default:
        break;
    }
    if (s.ProductType == 0 || s.ProductType == 3) {
        switch (numberOf(AdminRoot, WTEXT("ElectronicRegLaunch"))) {
        case 1:
            setCheck(window, kFinishRegistration, false);
            break;
        case 2:
            hide(window, kFinishRegistration);
            setCheck(window, kFinishRegistration, true);
            break;
        case 3:
            hide(window, kFinishRegistration);
            setCheck(window, kFinishRegistration, false);
            break;
        default:
            setCheck(window, kFinishRegistration, true);
            break;
        }
    }
    if (s.InstallType == 2) {
        setCheck(window, kFinishForwarding, false);
        hide(window, kFinishForwarding);
        hide(window, kFinishTestPage);
        setCheck(window, kFinishRegistration, false);
        hide(window, kFinishRegistration);
    }
    // The contact and location check and the information forwarding question come with their
    // own screens; until then the device counts as one that does not answer them.
    hide(window, kFinishContact);
    EnableWindow(GetDlgItem(window, kFinishForwarding), FALSE);
    if (s.InstallType == 2) {
        setCheck(window, kFinishTestPage, false);
        EnableWindow(GetDlgItem(window, kFinishTestPage), FALSE);
    } else {
        setCheck(window, kFinishTestPage, true);
    }
    SetForegroundWindow(window);
}

void CFinish::showIcon() {
    const InstallerSettings& s = Installer();
    // The outcome's icon in the place the template marks for it, a picture of its own.
    HICON icon = (s.PrinterInstallResult || s.ScannerInstallResult) ? s.Icon171
                 : cancelled()                                      ? LoadIconW(nullptr, kInformationIcon)
                                                                    : LoadIconW(nullptr, kWarningIcon);
    HWND place = GetDlgItem(m_dialog, kFinishIconPlace);
    SendMessageW(place, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    ShowWindow(place, icon ? SW_SHOW : SW_HIDE);
}

void CFinish::drawBanner(const DRAWITEMSTRUCT* item) { (void)StretchBannerInto(item, Installer().BannerLarge); }

INT_PTR CFinish::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        openScreen(window);
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != UINT(kFinishBanner)) return FALSE;
        drawBanner(item);
        return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) != GetDlgItem(window, kFinishSummary)) return FALSE;
        TheUiRoutines().SetControlBackground(reinterpret_cast<HDC>(wParam), TRUE, COLOR_WINDOW, 0);
        return reinterpret_cast<INT_PTR>(ScreenWindowBrush());
    case WM_NOTIFY:
        if (m_toolTips) m_toolTips->OnNotify(window, message, wParam, reinterpret_cast<NMHDR*>(lParam));
        return FALSE;
    case WM_MOUSEMOVE:
        if (m_toolTips) m_toolTips->RelayEvent(window, message, wParam, lParam);
        return FALSE;
    case WM_COMMAND:
        // Escape (IDCANCEL) and every other command leave the screen standing.
        if (LOWORD(wParam) == kFinishButton) SendMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
    case WM_CLOSE:
        RunFinishActions();
        return TRUE;
    default:
        return FALSE;
    }
}

bool CFinish::checked(int id) const { return m_dialog && IsDlgButtonChecked(m_dialog, id) == BST_CHECKED; }

void CFinish::runTestPages() {
    const InstallerSettings& s = Installer();
    if (!checked(kFinishTestPage) || s.OsKind < 2 || !s.Misc) return;
    WCHAR system[MAX_PATH] = {};
    if (!GetSystemDirectoryW(system, MAX_PATH)) return;
    const WString program = cut(WString(system) + WTEXT("\\rundll32.exe"), 259);
    const Printer* printer = Device ? *Device : nullptr;
    // A printer share's test pages all go to the share's path.
    const bool share = !Entries.empty() && Entries[0].IsConnection && printer && sameText(printer->ConnectionType, WTEXT("CSV"));
    for (const FinishEntry& e : Entries) {
        const WCHAR* queue = share ? printer->Port : e.Name.c_str();
        // The name stays one argument whatever it holds, so it cannot add switches.
        const WString line = program + WTEXT(" ") + system + WTEXT("\\printui.dll,PrintUIEntry /n ") + QuotedCommandArgument(queue) +
                             WTEXT(" /k /q");
        if (line.size() > 259) continue;
        (void)s.Misc->RunProcess(program.c_str(), line.c_str(), 0, nullptr);
    }
}

void CFinish::runProgramsAtEnd() {
    InstallerSettings& s = Installer();
    if (!(s.InstallType == 1 || s.ScannerPhase) || !s.Misc) return;
    auto substituted = [&](const WString& text) {
        if (!Options) return text;
        WCHAR out[500] = {};
        (void)SubstitutePlaceholders(*Options, text.c_str(), out, sizeof out);
        out[499] = 0;
        return WString(out);
    };
    for (int i = 0;; ++i) {
        const std::unique_ptr<XmlDomNode> element = find(ModelRoot, WTEXT("LaunchExeAtEnd"), i);
        if (!element) break;
        const XmlDomNode* e = element.get();
        if (numberOf(e, WTEXT("LaunchExe")) == 0) continue;
        if (numberOf(e, WTEXT("LaunchExeStatus")) != 0 && !Succeeded) continue;
        const WString name = cut(substituted(textOf(e, WTEXT("LaunchExeName"), 259)), 259);
        const LONG wait = numberOf(e, WTEXT("LaunchExeWaitType"));
        const int waitType = wait == 1 || wait == 2 ? int(wait) : 0;
        if (numberOf(e, WTEXT("LaunchExeFromFilesXML")) != 0) {
            const WString group = cut(substituted(textOf(e, WTEXT("LaunchExeFilesXMLGroup"), 259)), 259);
            MiscText::Copy(LaunchGroup.LocationOrder, kGroupShort, s.ForceWebDownload ? WTEXT("WB/") : WTEXT("CD/HD/WB/"));
            if (!LookUpFileGroup(group.c_str(), LaunchGroup, AdminRoot, FilesRoot, Options)) continue;
            FileGroupFetchRecord fetch;
            MiscText::Copy(fetch.Sha256, 72, LaunchGroup.Sha256);
            int location = 0;
            {
                CActivityIndicator busy(m_dialog);
                busy.StartActivity(CXString(loadText(kTextFetchTitle).c_str()), CXString(loadText(kTextFetchMessage).c_str()), 100, 200);
                location = FetchFileGroup(fetch, LaunchGroup.LocationOrder, LaunchGroup.CdPath, LaunchGroup.HdPath, LaunchGroup.WebPath,
                                          LaunchGroup.TempPath, LaunchGroup.WebRoot, &LaunchGroup.IsFolderOnCd, &LaunchGroup.RunAsExe,
                                          LaunchGroup.ResolvedPath);
            }
            // The fetch refuses a download whose digest differs, so what runs is what the
            // Files document names.
            if (location != 0)
                (void)RunFileGroupProgram(fetch, LaunchGroup.ResolvedPath, location, waitType, LaunchGroup.ExeName,
                                          &LaunchGroup.IsFolderOnCd, &LaunchGroup.RunAsExe);
            continue;
        }
        const WString location = substituted(textOf(e, WTEXT("LaunchExeLocation"), 259));
        const WString wanted = cut(s.RootFolder + location + name, 259);
        // The program lies in the medium's root folder or below it, never climbing out.
        WCHAR program[MAX_PATH] = {};
        if (s.RootFolder.empty() || !InstallPathRule::Accept(wanted.c_str(), s.RootFolder.c_str(), nullptr, program, MAX_PATH)) continue;
        const WString parameters = cut(substituted(textOf(e, WTEXT("LaunchExeParameters"), 499)), 499);
        // Program and parameters each one argument, so quotes inside the parameters arrive as written.
        const WString line = parameters.empty() ? WString()
                                                : QuotedCommandArgument(program) + WTEXT(" ") + QuotedCommandArgument(parameters.c_str());
        (void)s.Misc->RunProcess(program, line.empty() ? nullptr : line.c_str(), waitType, nullptr);
    }
}

void CFinish::LaunchRegistration() {
    InstallerSettings& s = Installer();
    if (!s.Misc) return;
    WCHAR temp[MAX_PATH] = {};
    (void)s.Misc->GetTempFolder(temp, MAX_PATH);
    if (!temp[0]) return;
    const WString target = joined(joined(temp, WTEXT("Zanto")), WTEXT("enrol\\"));
    (void)s.Misc->CreateFolderPath(target.c_str(), TRUE);
    auto substituted = [&](const WString& text) {
        if (!Options) return text;
        WCHAR out[260] = {};
        (void)SubstitutePlaceholders(*Options, text.c_str(), out, sizeof out);
        out[259] = 0;
        return WString(out);
    };
    // Only names of files beside the program: a separator would copy from or to another folder.
    if (const std::unique_ptr<XmlDomNode> files = find(ModelRoot, WTEXT("Electronic_Registration_Files"))) {
        for (int i = 0;; ++i) {
            const std::unique_ptr<XmlDomNode> support = find(files.get(), WTEXT("Support_File"), i);
            if (!support) break;
            const WString pattern = substituted(cut(WString(static_cast<const WCHAR*>(support->GetTextValue())), 259));
            if (plainName(pattern)) (void)s.Misc->CopyNewerFiles(pattern.c_str(), s.SourceFolder.c_str(), target.c_str(), FALSE);
        }
    }
    const WString languages = s.RootFolder + WTEXT("\\Windows Utilities\\LanguageFiles\\") + s.LanguageFolder + WTEXT("\\");
    (void)s.Misc->CopyNewerFiles(WTEXT("uitext01.dll"), languages.c_str(), target.c_str(), FALSE);
    if (!s.Misc->FileExists((target + WTEXT("uitext01.dll")).c_str()))
        (void)s.Misc->CopyNewerFiles(WTEXT("uitext01.dll"), s.SourceFolder.c_str(), target.c_str(), FALSE);
    const WString launch = textOf(ModelRoot, WTEXT("File_To_Launch"), 259);
    if (!plainName(launch) || launch.find_first_of(WTEXT("*?")) != WString::npos) return;
    (void)s.Misc->CopyNewerFiles(launch.c_str(), s.SourceFolder.c_str(), target.c_str(), FALSE);
    const WString full = target + launch;
    WCHAR shortPath[MAX_PATH] = {};
    const DWORD n = GetShortPathNameW(full.c_str(), shortPath, MAX_PATH);
    const WString program = n > 0 && n < MAX_PATH ? WString(shortPath) : full;
    // The queue name is the rest of the line; quoted, a name with quotes or blanks stays whole.
    const WString line = Entries.empty() ? program : program + WTEXT(" ") + QuotedCommandArgument(Entries[0].Name.c_str());
    if (line.size() > 259) return;
    (void)s.Misc->RunProcess(program.c_str(), line.c_str(), 2, nullptr);
}

void CFinish::runSupportProgram() {
    const InstallerSettings& s = Installer();
    if (!Succeeded || !s.InstallAidhaven || s.OsKind < 2 || !s.Misc) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("Software\\Zanto\\Aidhaven"), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS &&
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("Software\\Wow6432Node\\Zanto\\Aidhaven"), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    WCHAR path[MAX_PATH + 1] = {};
    DWORD bytes = MAX_PATH * sizeof(WCHAR), type = 0;
    const LONG read = RegQueryValueExW(key, WTEXT("Exe_Path"), nullptr, &type, reinterpret_cast<BYTE*>(path), &bytes);
    RegCloseKey(key);
    path[MAX_PATH - 1] = 0;
    if (read == ERROR_SUCCESS && type == REG_SZ && path[0]) (void)s.Misc->RunProcess(path, WTEXT(""), 0, nullptr);
}

void CFinish::RunFinishActions() {
    HWND dialog = m_dialog;
    ShowWindow(dialog, SW_HIDE);
    runTestPages();
    // Information forwarding is offered only by its own screen, which is not shown yet: its box
    // stays disabled and unchecked.
    runProgramsAtEnd();
    if (checked(kFinishRegistration)) LaunchRegistration();
    runSupportProgram();
    EndScreen();
    EndDialog(dialog, 0);
}

void ShowFinishScreen(CFinish& finish) {
    (void)ShowWizardDialog(Installer().Instance, kFinishTemplate, nullptr, WizardDialogProc, &finish);
}

// The options screen.
#include "Options.h"

#include <winuser.h>

#include <memory>

#include "InstallerContext.h"
#include "ResourceLoader.h"
#include "ScreenPaint.h"

namespace {

constexpr UINT kTextCaption = 40493, kTextOk = 191, kTextCancel = 192;
constexpr UINT kTextPostScriptSuffix = 40536, kTipForceIp = 40925;
constexpr UINT kTextNoPdlCaption = 40547, kTextNoPdl = 40548, kTextKeepCaption = 40537, kTextKeep = 40538;
constexpr int kLastPdlBox = 1124;

// The controls that carry a text of the library, fitted to their width.
const struct {
    int id;
    UINT text;
} kTexts[] = {{IDOK, kTextOk},       {IDCANCEL, kTextCancel},   {kOptionsShare, 40496},   {kOptionsForceIp, 40924},
              {kOptionsLanguageLabel, 40498}, {kOptionsDefault, 40480}, {kOptionsPdlHeading, 40476}, {kOptionsDownload, 40553},
              {kOptionsSettingsLabel, 40558}, {kOptionsAidhaven, 40499}};

WString loadText(UINT id) { return WString(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(id))); }

std::unique_ptr<XmlDomNode> find(const XmlDomNode* parent, const WCHAR* name, long index = 0) {
    if (!parent || !*parent) return nullptr;
    std::unique_ptr<XmlDomNode> e = parent->FindNamedChildElementNodeRecursive(CXString(name), index);
    return e && *e ? std::move(e) : nullptr;
}

WString cut(WString text, size_t most) {
    if (text.size() > most) text.resize(most);
    return text;
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void showBox(HWND dialog, int id, bool on) {
    EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE);
    ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE);
}

void hideBox(HWND dialog, int id) {
    check(dialog, id, false);
    showBox(dialog, id, false);
}

bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

bool isPostScriptProduct() {
    const int type = Installer().ProductType;
    return type == 0 || type == 3;
}

// A file, a library's as the module loader names it (the medium keeps it under its own file name).
bool filePresent(const WString& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

WString libraryPath(const WString& folder) {
    return cut(Installer().RootFolder + WTEXT("\\Windows Utilities\\LanguageFiles\\") + folder + WTEXT("\\uitext01.dll"), 259);
}

}  // namespace

_COptions::_COptions(const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files, PlaceholderValues* options)
    : m_admin(admin), m_model(model), m_files(files), m_options(options) {}

WString _COptions::modelText(const WCHAR* name, int index, size_t most) const {
    const std::unique_ptr<XmlDomNode> e = find(m_model, name, index);
    return e ? cut(WString(static_cast<const WCHAR*>(e->GetTextValue())), most) : WString();
}

bool _COptions::hasDriverElement(int pdl) const {
    const WString name = modelText(WTEXT("PDL"), pdl, 63);
    if (name.empty()) return false;
    const WString key = WString(Installer().OsFlag ? WTEXT("WINXP64") : WTEXT("WIN2K")) + WTEXT("_") + name;
    return find(m_files, key.c_str()) != nullptr;
}

void _COptions::SetTexts() {
    HWND d = m_dialog;
    _MISCRoutines* misc = Installer().Misc;
    SetWindowTextW(d, loadText(kTextCaption).c_str());
    int tip = 0;
    for (const auto& t : kTexts) {
        WCHAR text[260] = {};
        const WString full = cut(loadText(t.text), 259);
        full.copy(text, full.size());
        HWND control = GetDlgItem(d, t.id);
        SetWindowTextW(control, text);
        TOOLINFOW tool{};
        const bool tooltip = t.id != kOptionsForceIp && tip < 12;
        if (misc && misc->FitTextToControl(d, control, text, int(full.size()), TRUE, tooltip ? TRUE : FALSE, &tool,
                                           tooltip ? m_tips[tip] : nullptr, TRUE) &&
            tooltip) {
            AddToolInfo(tool);
            ++tip;
        }
    }
    if (!isPostScriptProduct()) return;
    const WString suffix = loadText(kTextPostScriptSuffix);
    for (int i = 0; i < PdlCount && i < 3; ++i) {
        WCHAR text[260] = {};
        GetDlgItemTextW(d, kOptionsFirstPdl + i, text, 260);
        if (WStringView(text).find(WTEXT("PostScript")) == WStringView::npos) continue;
        SetDlgItemTextW(d, kOptionsFirstPdl + i, cut(WString(text) + WTEXT(" ") + suffix, 259).c_str());
    }
}

void _COptions::SetToolTips() {
    if (Installer().ShowForceIPOption) SetControlToolTip(kOptionsForceIp, kTipForceIp);
}

void _COptions::setUpPdlBoxes() {
    InstallerSettings& s = Installer();
    HWND d = m_dialog;
    int unavailable = 0;
    for (int i = 0; i < PdlCount && i < 3; ++i) {
        const int id = kOptionsFirstPdl + i;
        check(d, id, (s.PrintDriverToUse >> i) & 1);
        if (hasDriverElement(i)) {
            showBox(d, id, true);
        } else {
            hideBox(d, id);
            ++unavailable;
        }
        SetDlgItemTextW(d, id, modelText(WTEXT("PDL"), i, 259).c_str());
    }
    // A box without a PDL is not one a person could choose, so it counts as no PDL below.
    for (int id = kOptionsFirstPdl + PdlCount; id <= kLastPdlBox; ++id) hideBox(d, id);
    if (enabled(d, kOptionsFirstPdl) && s.PostScriptAvailable == 0) {
        hideBox(d, kOptionsFirstPdl);
        ++unavailable;
        if (s.PrintDriverToUse == 1) {
            s.PrintDriverToUse = 2;
            check(d, kOptionsFirstPdl + 1, true);
        }
    } else if ((enabled(d, kOptionsFirstPdl + 1) || enabled(d, kOptionsFirstPdl + 2)) && s.PclAvailable == 0) {
        for (int id : {kOptionsFirstPdl + 1, kOptionsFirstPdl + 2}) {
            if (enabled(d, id)) ++unavailable;
            hideBox(d, id);
        }
    }
    // The only PDL there is cannot be deselected.
    if (PdlCount - unavailable == 1) {
        for (int id = kOptionsFirstPdl; id < kOptionsFirstPdl + 3; ++id) {
            if (!enabled(d, id)) continue;
            check(d, id, true);
            EnableWindow(GetDlgItem(d, id), FALSE);
            break;
        }
    }
}

void _COptions::SelectLanguage(const WString& name) {
    InstallerSettings& s = Installer();
    const WString keptCode = cut(s.LanguageCode, 3), keptFolder = cut(s.LanguageFolder, 49);
    auto rebuild = [&] {
        if (!m_options) return;
        m_options->sources.languageId = s.LanguageCode.c_str();
        ResetPlaceholderValues(*m_options);
    };
    int index = -1;
    for (int i = 0;; ++i) {
        const std::unique_ptr<XmlDomNode> e = find(m_model, WTEXT("Language_Name"), i);
        if (!e) break;
        if (WString(static_cast<const WCHAR*>(e->GetTextValue())) == name) {
            index = i;
            break;
        }
    }
    if (index >= 0) {
        s.LanguageCode = modelText(WTEXT("Language_ID"), index, 3);
        s.LanguageFolder = modelText(WTEXT("Language_128Name"), index, 49);
        rebuild();
        bool loaded = TextResourceLoader::Initialize(CXString(libraryPath(s.LanguageFolder).c_str()), true);
        if (!loaded) loaded = TextResourceLoader::Initialize(CXString(WTEXT("uitext01.dll")), true);
        if (!loaded) {
            s.LanguageCode = keptCode;
            s.LanguageFolder = keptFolder;
            rebuild();
            (void)TextResourceLoader::Initialize(CXString(libraryPath(keptFolder).c_str()), true);
        } else {
            CurrentLanguage = cut(name, 63);
            if (m_dialog) {
                setUpPdlBoxes();
                SetTexts();
            }
        }
    }
    if (!CurrentLanguage.empty() && m_dialog)
        SendDlgItemMessageW(m_dialog, kOptionsLanguage, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(CurrentLanguage.c_str()));
}

void _COptions::openScreen(HWND window) {
    InstallerSettings& s = Installer();
    BeginScreen(window);
    if (!m_gdi1) {
        m_gdi1 = TheUiRoutines().SetFontPointDelta(GetDlgItem(window, kOptionsLanguageLabel), 0, 0, 0, 0, FW_BOLD);
        for (int id : {kOptionsLanguageLabel, kOptionsSettingsLabel, kOptionsPdlHeading})
            SendDlgItemMessageW(window, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_gdi1), TRUE);
    }
    // The languages whose library the medium carries.
    for (int i = 0;; ++i) {
        const std::unique_ptr<XmlDomNode> e = find(m_model, WTEXT("Language_Name"), i);
        if (!e) break;
        const WString folder = modelText(WTEXT("Language_128Name"), i, 49);
        if (folder.empty() || !filePresent(libraryPath(folder))) continue;
        const WString name = cut(WString(static_cast<const WCHAR*>(e->GetTextValue())), 259);
        SendDlgItemMessageW(window, kOptionsLanguage, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (modelText(WTEXT("Language_ID"), i, 3) == s.LanguageCode) {
            LanguageAtEntry = cut(name, 63);
            SelectLanguage(LanguageAtEntry);
        }
    }
    // Sharing.
    if (s.SharePrinter == 1) {
        check(window, kOptionsShare, s.Misc && s.Misc->IsSharingEnabled(0));
    } else if (s.SharePrinter == 2 || s.SharePrinter == 3) {
        showBox(window, kOptionsShare, false);
    } else {
        check(window, kOptionsShare, !s.OptionsShown && s.IsServerOs);
    }
    s.OptionsShown = 1;
    // The default printer: with none yet the new queue becomes it, unasked.
    WCHAR defaultName[260] = {};
    if (s.Misc) (void)s.Misc->GetDefaultPrinterName(defaultName, sizeof defaultName);
    if (defaultName[0] == 0) s.SetPrinterAsDefault = 3;
    if (s.SetPrinterAsDefault == 2 || s.SetPrinterAsDefault == 3)
        showBox(window, kOptionsDefault, false);
    else
        check(window, kOptionsDefault, s.SetPrinterAsDefault == 1);
    if (s.ShowForceIPOption)
        check(window, kOptionsForceIp, s.ForceIPAddress != 0);
    else
        showBox(window, kOptionsForceIp, false);
    const std::unique_ptr<XmlDomNode> web = find(m_admin, WTEXT("WebDownloadLinkAvail"));
    if (web && web->GetLongValue() != 0)
        check(window, kOptionsDownload, s.ForceWebDownload != 0);
    else
        showBox(window, kOptionsDownload, false);
    const std::unique_ptr<XmlDomNode> support = find(m_admin, WTEXT("AidhavenCheckBoxAvail"));
    if (support && support->GetLongValue() != 0 && !filePresent(WTEXT("download.txt")))
        check(window, kOptionsAidhaven, s.InstallAidhaven != 0);
    else
        showBox(window, kOptionsAidhaven, false);
    const std::unique_ptr<XmlDomNode> pdls = find(m_model, WTEXT("AvailablePDLS"));
    PdlCount = pdls ? int(pdls->GetNumberOfElementNodes(CXString(WTEXT("PDL")))) : 0;
    if (s.PrintDriverToUse == 0) {
        for (int i = 0; i < PdlCount; ++i) {
            if (!hasDriverElement(i)) continue;
            s.PrintDriverToUse = 1 << i;
            break;
        }
    }
    setUpPdlBoxes();
    SetTexts();
}

void _COptions::ok() {
    InstallerSettings& s = Installer();
    HWND d = m_dialog;
    int mask = 0;
    for (int i = 0; i < PdlCount && i < 3; ++i)
        if (checked(d, kOptionsFirstPdl + i)) mask |= 1 << i;
    if (mask == 0) {
        MessageBoxW(d, loadText(kTextNoPdl).c_str(), loadText(kTextNoPdlCaption).c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    s.PrintDriverToUse = mask;
    if (enabled(d, kOptionsShare)) s.SharePrinter = checked(d, kOptionsShare) ? 1 : 0;
    if (enabled(d, kOptionsDefault)) s.SetPrinterAsDefault = checked(d, kOptionsDefault) ? 1 : 4;
    if (enabled(d, kOptionsForceIp)) s.ForceIPAddress = checked(d, kOptionsForceIp);
    if (enabled(d, kOptionsDownload)) s.ForceWebDownload = checked(d, kOptionsDownload);
    if (enabled(d, kOptionsAidhaven)) s.InstallAidhaven = checked(d, kOptionsAidhaven);
    EndScreen();
    EndDialog(d, 0);
}

INT_PTR _COptions::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        openScreen(window);
        return TRUE;
    case WM_CLOSE:
        EndScreen();
        EndDialog(window, 0);
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != UINT(kOptionsBanner)) return FALSE;
        return StretchBannerInto(item, Installer().BannerLarge) ? TRUE : FALSE;
    }
    case WM_NOTIFY:
        if (m_toolTips) m_toolTips->OnNotify(window, message, wParam, reinterpret_cast<NMHDR*>(lParam));
        return FALSE;
    case WM_MOUSEMOVE:
        if (m_toolTips) m_toolTips->RelayEvent(window, message, wParam, lParam);
        return FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK) {
            ok();
            return TRUE;
        }
        if (id == IDCANCEL) {
            if (!LanguageAtEntry.empty()) SelectLanguage(LanguageAtEntry);
            EndScreen();
            EndDialog(window, 0);
            return TRUE;
        }
        if (id == kOptionsLanguage && HIWORD(wParam) == CBN_SELCHANGE) {
            const LRESULT row = SendDlgItemMessageW(window, kOptionsLanguage, CB_GETCURSEL, 0, 0);
            if (row < 0) return TRUE;
            WCHAR name[260] = {};
            if (SendDlgItemMessageW(window, kOptionsLanguage, CB_GETLBTEXTLEN, WPARAM(row), 0) < 260)
                SendDlgItemMessageW(window, kOptionsLanguage, CB_GETLBTEXT, WPARAM(row), reinterpret_cast<LPARAM>(name));
            SelectLanguage(name);
            return TRUE;
        }
        if (id >= kOptionsFirstPdl && id < kOptionsFirstPdl + 3 && HIWORD(wParam) == BN_CLICKED && !checked(window, id) &&
            isPostScriptProduct()) {
            const WString pdl = modelText(WTEXT("PDL"), id - kOptionsFirstPdl, 63);
            if (pdl.find(WTEXT("PostScript")) != WString::npos &&
                MessageBoxW(window, loadText(kTextKeep).c_str(), loadText(kTextKeepCaption).c_str(), MB_YESNO | MB_ICONQUESTION) ==
                    IDYES)
                check(window, id, true);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

INT_PTR ShowOptionsScreen(HWND owner, const XmlDomNode* admin, const XmlDomNode* model, const XmlDomNode* files,
                          PlaceholderValues* options) {
    _COptions screen(admin, model, files, options);
    return ShowWizardDialog(Installer().Instance, kOptionsTemplate, owner, WizardDialogProc, &screen);
}

// The administrator message dialog and the printer wizard's steps built so far.
#include <winsock2.h>

#include "AdminMessage.h"

#include "FinishRecord.h"
#include "SilentInstall.h"

#include <winuser.h>

#include <cwchar>
#include <memory>

#include "DeviceSearch.h"
#include "FreeSpaceCheck.h"
#include "PrinterInstallEngine.h"
#include "PrinterSelection.h"
#include "WebLaunched.h"
#include "Requirements.h"
#include "ResourceLoader.h"
#include "ScreenPaint.h"

namespace {

constexpr UINT kTextGoOn = 1260;
constexpr UINT kTextLeave = 172;
constexpr UINT kTextSelectionCancelled = 40846;

struct AdminMessageData {
    HBITMAP banner;
    HWND window;
    HINSTANCE instance;
    WString caption;
    WString message;
    WString firstLabel;
    WString secondLabel;
    int* result;
};

struct Holder {
    AdminMessageData* data;
    HINSTANCE instance;
};

// Line feeds become the carriage return and line feed an edit control breaks lines at.
WString withLineEnds(const WString& text) {
    WString out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == WCHAR('\n') && (i == 0 || text[i - 1] != WCHAR('\r'))) out += WCHAR('\r');
        out += text[i];
    }
    return out;
}

INT_PTR CALLBACK adminMessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    auto* holder = reinterpret_cast<Holder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!holder) return FALSE;
    AdminMessageData& d = *holder->data;
    switch (message) {
    case WM_INITDIALOG:
        d.window = window;
        SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~LONG(WS_SYSMENU));
        TheUiRoutines().ApplyIconsIfSet(window);
        SetFocus(window);
        TheUiRoutines().CenterWindow(window, nullptr, TRUE, TRUE, TRUE);
        SetWindowTextW(window, d.caption.c_str());
        SetDlgItemTextW(window, kAdminMessageLabel, (d.caption + WTEXT(":")).c_str());
        SetDlgItemTextW(window, kAdminMessageText, withLineEnds(d.message).c_str());
        SetDlgItemTextW(window, kAdminMessageNext, d.firstLabel.c_str());
        SetDlgItemTextW(window, kAdminMessageExit, d.secondLabel.c_str());
        SetForegroundWindow(window);
        return FALSE;
    case WM_PAINT: {
        HWND picture = GetDlgItem(window, kAdminMessageBanner);
        UpdateWindow(picture);
        if (d.banner) TheUiRoutines().DrawBitmapInto(picture, window, nullptr, d.banner, TRUE, TRUE);
        return FALSE;
    }
    case WM_DRAWITEM: {
        // The picture asks to be drawn too (it is owner-drawn): the banner, stretched into it.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != UINT(kAdminMessageBanner)) return FALSE;
        (void)StretchBannerInto(item, d.banner);
        return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        TheUiRoutines().SetControlBackground(reinterpret_cast<HDC>(wParam), TRUE, COLOR_WINDOW, 0);
        return reinterpret_cast<INT_PTR>(ScreenWindowBrush());
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id != kAdminMessageNext && id != kAdminMessageExit) return FALSE;
        if (d.result) *d.result = id - kAdminMessageNext;
        EndDialog(window, id);
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(window, 2);
        return TRUE;
    default:
        return FALSE;
    }
}

WString text(const std::unique_ptr<XmlDomNode>& root, const WCHAR* name, bool& present) {
    present = false;
    if (!root || !*root) return {};
    const std::unique_ptr<XmlDomNode> e = root->FindNamedChildElementNodeRecursive(CXString(name), 0);
    if (!e || !*e) return {};
    present = true;
    const CXString value = e->GetTextValue();
    WString out(static_cast<const WCHAR*>(value), size_t(value.GetLength()));
    if (out.size() > 1023) out.resize(1023);
    return out;
}

WString loadText(UINT id) {
    const CXString t = TextResourceLoader::LoadStringW(id);
    return WString(static_cast<const WCHAR*>(t), size_t(t.GetLength()));
}

}  // namespace

INT_PTR ShowAdminMessageDialog(HINSTANCE module, HBITMAP banner, const WCHAR* caption, const WCHAR* message,
                               const WCHAR* firstLabel, const WCHAR* secondLabel, int* result) {
    auto data = std::make_unique<AdminMessageData>();
    data->banner = banner;
    data->window = nullptr;
    data->instance = module;
    data->caption = caption ? caption : WTEXT("");
    data->message = message ? message : WTEXT("");
    data->firstLabel = firstLabel ? firstLabel : WTEXT("");
    data->secondLabel = secondLabel ? secondLabel : WTEXT("");
    data->result = result;
    auto holder = std::make_unique<Holder>(Holder{data.get(), module});
    return DialogBoxParamW(module, MAKEINTRESOURCEW(kAdminMessageTemplate), nullptr, adminMessageProc,
                           reinterpret_cast<LPARAM>(holder.get()));
}

void SettleWizardPdl(InstallerContext& record) {
    InstallerSettings& s = Installer();
    int pdls = 0;
    if (record.ModelRoot && *record.ModelRoot) {
        if (const std::unique_ptr<XmlDomNode> list = record.ModelRoot->FindNamedChildElementNodeRecursive(CXString(WTEXT("AvailablePDLS")), 0);
            list && *list) {
            for (;; ++pdls) {
                const std::unique_ptr<XmlDomNode> pdl = list->FindNamedChildElementNodeRecursive(CXString(WTEXT("PDL")), pdls);
                if (!pdl || !*pdl) break;
            }
        }
    }
    const auto valid = [pdls](int value) { return pdls < 31 && value >= 0 && value < (1 << pdls); };
    int& use = s.PrintDriverToUse;
    if (use != 0 && !valid(use)) use = 1;
    if (use == 0) {
        bool present = false;
        const WString perLanguage = text(record.CoreRoot, (s.LanguageCode + WTEXT("_PrintDriverToUse")).c_str(), present);
        if (present) use = _wtoi(perLanguage.c_str());
        if (use == 0) use = 1;
    }
    if (s.PostScriptAvailable == 0 && use == 1) {
        use = 2;
        if (!valid(use)) use = 1;
    } else {
        if (s.PclAvailable == 0 && use != 1) use = 1;
        if ((s.PostScriptAvailable == 0 || s.PclAvailable == 0) && !valid(use)) use = 1;
    }
}

namespace {

// The first record with the selection mark, or null.
CommunicationsLibrary::Printer* markedRecord(CPrinterList& found) {
    for (size_t i = 0; i < found.GetSize(); ++i)
        if (found.GetItem(i)->Reserved4 == 1) return found.GetItem(i);
    return nullptr;
}

}  // namespace

void RunPrinterWizard(InstallerContext& record) {
    InstallerSettings& s = Installer();
    // The operating system and the browser the configuration allows.
    if (!CheckSystemRequirements(record.CoreRoot.get(), record.Options.get())) return;
    SettleWizardPdl(record);
    bool present = false;
    const WString walkUp = text(record.AdminRoot, WTEXT("WalkUpInstallType"), present);
    s.WalkUpInstallType = present ? _wtoi(walkUp.c_str()) : 0;
    // The outcome of the pass; the unattended install records on it too.
    CFinish finish(record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(), record.Options.get(),
                   &record.SelectedPrinter);
    record.FinishScreen = &finish;
    struct Forget {
        InstallerContext& record;
        ~Forget() {
            record.FinishScreen = nullptr;
            record.SelectedPrinter = nullptr;
        }
    } forget{record};
    if (RunSilentInstall(record, s.CommandLine)) return;
    // The administrator's message, when the Admin document has one.
    bool hasCaption = false, hasMessage = false;
    const WString caption = text(record.AdminRoot, WTEXT("Admin_Defined_Dialog_Caption"), hasCaption);
    const WString message = text(record.AdminRoot, WTEXT("Admin_Message"), hasMessage);
    if (hasCaption && hasMessage) {
        int answer = 0;
        ShowAdminMessageDialog(s.Instance, s.BannerSmall, caption.c_str(), message.c_str(), loadText(kTextGoOn).c_str(),
                               loadText(kTextLeave).c_str(), &answer);
        if (answer == 2) {
            // What the process owns goes now, while the graphics objects it holds are still the
            // machine's to delete; the exit handler then finds nothing left.
            ReleaseProcessResources();
            ExitProcess(0);
        }
    }
    // The free space the installation needs, on the drives it writes to.
    bool hasNeed = false;
    WString needed = text(record.AdminRoot, WTEXT("FreeSpaceNeeded"), hasNeed);
    if (needed.size() > 259) needed.resize(259);
    if (needed.empty()) needed = WTEXT("0");
    if (!CheckWizardFreeSpace(needed.c_str())) return;
    // The device: found by the searches and chosen on the selection screen.
    INT_PTR chosen = 0;
    {
        DeviceSearch search(&record.FoundPrinters, record.AdminRoot.get(), record.ModelRoot.get());
        PrepareDeviceSearch(&search);
        _CLumoraHD handOver(record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(), &record.FoundPrinters,
                            record.Options.get(), &search);
        const INT_PTR web = ShowWizardDialog(s.Instance, kWebLaunchedTemplate, nullptr, WizardDialogProc, &handOver);
        if (web == kWebCancelled) {
            chosen = 1;
        } else if (web == kWebSearch) {
            record.FoundPrinters.RemoveAll();
            if (!s.ScannerPhase) (void)RunLocalPortSearch(&search);
            (void)RunNetworkSearch(&search);
            _CInstall selection(record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(), record.Options.get(),
                                &record.FoundPrinters, &search);
            chosen = ShowWizardDialog(s.Instance, kSelectionTemplate, nullptr, WizardDialogProc, &selection);
        }
    }
    // A device with a hard drive serves the driver files.
    if (s.FetchAgentRootPath.empty()) {
        for (size_t i = 0; i < record.FoundPrinters.GetSize(); ++i) {
            const CommunicationsLibrary::Printer* p = record.FoundPrinters.GetItem(i);
            if (!p->HasHardDrive) continue;
            WString root = WTEXT("http://") + WString(p->IPAddress);
            if (root.size() > 259) root.resize(259);
            s.FetchAgentRootPath = root;
            break;
        }
    }
    s.SetPrinterAsDefault = (s.SetPrinterAsDefault == 2 || s.SetPrinterAsDefault == 4) ? 0 : 1;
    if (s.SharePrinter == 2) s.SharePrinter = 0;
    else if (s.SharePrinter == 3) s.SharePrinter = s.Misc ? s.Misc->IsSharingEnabled(0) : 0;
    PrinterInstallEngine engine(&record.FoundPrinters, record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(),
                                record.CoreRoot.get(), record.Options.get(), &record.SelectedPrinter, &record.FinishScreen);
    if (chosen == 0) {
        record.SelectedPrinter = markedRecord(record.FoundPrinters);
        PerformPrinterInstall(&engine, kInstallFull);
        s.PrinterInstallResult = finish.Succeeded;
        if (s.InstallType == 1 || s.PrinterInstallResult == 0) ShowFinishScreen(finish);
    } else if (chosen == 1) {
        s.PrinterCancelled = 1;
        WString cancelled = loadText(kTextSelectionCancelled);
        if (cancelled.size() > 519) cancelled.resize(519);
        finish.SetResult(0, cancelled.c_str());
        ShowFinishScreen(finish);
    }
}

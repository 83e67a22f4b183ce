// _CFreespacecheck: measuring a drive, the amounts laid out as the user's locale writes numbers,
// and the screen's buttons.
#include "FreeSpaceCheck.h"

#include <winuser.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "CXString.h"
#include "InstallerContext.h"
#include "ResourceLoader.h"
#include "ScreenPaint.h"

namespace {

constexpr UINT kTextMessage = 40526;
constexpr UINT kTextCaption = 40495;
constexpr UINT kTextRetry = 40502;
constexpr UINT kTextContinue = 40503;
constexpr UINT kTextCancel = 40504;

void copyCut(WCHAR* to, size_t chars, const WCHAR* from) {
    size_t n = 0;
    for (; from && from[n] && n + 1 < chars; ++n) to[n] = from[n];
    to[n] = 0;
}

// A separator of the run time's locale (ANSI text) as at most three wide characters.
void separator(const char* text, WCHAR (&out)[4]) {
    WCHAR wide[8] = {};
    if (text && *text) MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 8);
    copyCut(out, 4, wide);
}

// `value` ("1234" or "1.5") laid out with the format into `out`.
void laidOut(const char* value, const NUMBERFMTW& format, WCHAR* out, int chars) {
    WCHAR wide[64] = {};
    MultiByteToWideChar(CP_ACP, 0, value, -1, wide, 64);
    if (!GetNumberFormatW(LOCALE_USER_DEFAULT, 0, wide, &format, out, chars)) out[0] = 0;
}

WString loadText(UINT id) {
    const CXString t = TextResourceLoader::LoadStringW(id);
    return WString(static_cast<const WCHAR*>(t), size_t(t.GetLength()));
}

}  // namespace

_CFreespacecheck::_CFreespacecheck(const WCHAR* folder, const WCHAR* needed)
    : m_folder{}, m_needed{}, m_measuredFolder{}, m_neededBytes{}, m_freeBytes{}, m_neededMegabytes{}, m_freeMegabytes{} {
    copyCut(m_folder, 260, folder);
    copyCut(m_needed, 260, needed);
}

bool _CFreespacecheck::CheckFreeSpace() {
    m_neededBytes[0] = m_freeBytes[0] = m_neededMegabytes[0] = m_freeMegabytes[0] = 0;
    copyCut(m_measuredFolder, 260, m_folder);
    // The user's separators, then the run time's "English" numbers while they are printed.
    setlocale(LC_NUMERIC, "");
    WCHAR decimal[4] = {}, thousands[4] = {};
    if (const lconv* c = localeconv()) {
        separator(c->decimal_point, decimal);
        separator(c->thousands_sep, thousands);
    }
    setlocale(LC_NUMERIC, "English");
    const NUMBERFMTW whole{0, 0, 3, decimal, thousands, 0};
    const NUMBERFMTW twoPlaces{2, 1, 3, decimal, thousands, 0};
    ULARGE_INTEGER free{}, total{};
    if (!GetDiskFreeSpaceExW(m_measuredFolder, &free, &total, nullptr)) free.QuadPart = 0;
    const unsigned long long needed = (unsigned long long)_wtoi64(m_needed);
    char number[64];
    std::snprintf(number, sizeof number, "%llu", (unsigned long long)free.QuadPart);
    laidOut(number, whole, m_freeBytes, 32);
    std::snprintf(number, sizeof number, "%llu", needed);
    laidOut(number, whole, m_neededBytes, 32);
    const struct {
        unsigned long long bytes;
        WCHAR* out;
    } megabytes[] = {{free.QuadPart, m_freeMegabytes}, {needed, m_neededMegabytes}};
    for (const auto& m : megabytes) {
        if (m.bytes < 104858) {
            laidOut("0", whole, m.out, 260);
        } else {
            std::snprintf(number, sizeof number, "%2.3f", double(m.bytes) / 1048576.0);
            laidOut(number, twoPlaces, m.out, 260);
        }
    }
    setlocale(LC_NUMERIC, "");
    return needed <= free.QuadPart;
}

WString _CFreespacecheck::Message() const {
    WString format = loadText(kTextMessage);
    if (format.size() > 999) format.resize(999);
    WCHAR text[1000] = {};
    (void)_snwprintf(text, 1000, format.c_str(), m_measuredFolder, m_neededMegabytes, m_neededBytes, m_freeMegabytes,
                     m_freeBytes);
    text[999] = 0;
    return text[0] == WCHAR(0xFEFF) ? WString(text + 1) : WString(text);
}

void _CFreespacecheck::SetTexts() {
    SetWindowTextW(m_dialog, loadText(kTextCaption).c_str());
    SetDlgItemTextW(m_dialog, kFreeSpaceLabel, (loadText(kTextCaption) + WTEXT(":")).c_str());
    SetDlgItemTextW(m_dialog, kFreeSpaceRetry, loadText(kTextRetry).c_str());
    SetDlgItemTextW(m_dialog, kFreeSpaceContinue, loadText(kTextContinue).c_str());
    SetDlgItemTextW(m_dialog, kFreeSpaceCancel, loadText(kTextCancel).c_str());
}

INT_PTR _CFreespacecheck::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        BeginScreen(window);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetDlgItemTextW(window, kFreeSpaceMessage, Message().c_str());
        SendMessageW(window, DM_SETDEFID, kFreeSpaceRetry, 0);
        const WString& code = Installer().LanguageCode;
        if (code.size() == 3 && std::towupper(wint_t(code[0])) == 'C' && std::towupper(wint_t(code[1])) == 'H' &&
            std::towupper(wint_t(code[2])) == 'S') {
            if (m_gdi1) DeleteObject(m_gdi1);
            m_gdi1 = TheUiRoutines().SetFontPointDelta(GetDlgItem(window, kFreeSpaceMessage), 2, 2, 2, 2, FW_NORMAL);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kFreeSpaceRetry: {
            for (int id : {kFreeSpaceRetry, kFreeSpaceContinue, kFreeSpaceCancel}) EnableWindow(GetDlgItem(window, id), FALSE);
            Sleep(500);
            for (int id : {kFreeSpaceRetry, kFreeSpaceContinue, kFreeSpaceCancel}) EnableWindow(GetDlgItem(window, id), TRUE);
            if (CheckFreeSpace()) {
                EndDialog(window, kFreeSpaceGoOn);
                EndScreen();
            } else {
                SetDlgItemTextW(window, kFreeSpaceMessage, Message().c_str());
                SendMessageW(window, DM_SETDEFID, kFreeSpaceRetry, 0);
            }
            return TRUE;
        }
        case kFreeSpaceContinue:
            EndDialog(window, kFreeSpaceGoOn);
            EndScreen();
            return TRUE;
        case kFreeSpaceCancel:
            SendMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        if (ConfirmCancel() == IDYES) {
            EndDialog(window, kFreeSpaceCancelled);
            EndScreen();
        }
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != 1217) return FALSE;
        return StretchBannerInto(item, Installer().BannerSmall) ? TRUE : FALSE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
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

bool CheckWizardFreeSpace(const WCHAR* needed) {
    InstallerSettings& s = Installer();
    auto driveOf = [](const WCHAR* path) {
        WString p(path ? path : WTEXT(""));
        const size_t slash = p.find(WCHAR('\\'));
        WString drive = slash == WString::npos ? WString() : p.substr(0, slash + 1);
        if (drive.size() > 9) drive.resize(9);
        return drive;
    };
    WCHAR temp[MAX_PATH] = {}, system[MAX_PATH] = {};
    if (s.Misc) {
        s.Misc->GetTempFolder(temp, MAX_PATH);
        s.Misc->GetSystemFolder(system, MAX_PATH);
    }
    const WString drives[2] = {driveOf(temp), driveOf(system)};
    for (int i = 0; i < 2; ++i) {
        const WString& drive = drives[i];
        if (drive.empty() || (i == 1 && drive == drives[0])) continue;
        _CFreespacecheck check(drive.c_str(), needed);
        if (check.CheckFreeSpace()) continue;
        const INT_PTR result = ShowWizardDialog(s.Instance, kFreeSpaceTemplate, nullptr, WizardDialogProc, &check);
        if (result == kFreeSpaceCancelled) return false;
        return true;  // going on skips the second drive
    }
    return true;
}

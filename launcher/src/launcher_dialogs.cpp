// The settings dialog and the About box.
#include "launcher_dialogs.h"

#include <shellapi.h>

#include <vector>

#include "launcher_resource.h"
#include "wtext.h"

// --- Settings ---
CSettingDlg::CSettingDlg(CWnd* parent) : CDialog(IDD_SETTINGS, parent) {}

void CSettingDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DO_NOT_SHOW, m_doNotShowAtStart);
    DDX_Check(pDX, IDC_START_WITH_WINDOWS, m_startWithWindows);
    DDX_Check(pDX, IDC_HIDE_ON_CLOSE, m_hideOnClose);
}

// --- About ---
BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_BN_CLICKED(IDC_HOME_PAGE, OnHomePage)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUT, parent) {}

CAboutDlg::~CAboutDlg() {
    if (m_productFont) (void)DeleteObject(m_productFont);
}

CString LauncherProductVersion(LPCWSTR file) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &handle);
    if (!size) return {};
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file, 0, size, block.data())) return {};
    struct Translation {
        WORD language, codePage;
    };
    Translation* list = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(block.data(), WTEXT("\\VarFileInfo\\Translation"), reinterpret_cast<void**>(&list), &bytes) || !list)
        return {};
    for (UINT i = 0; i < bytes / sizeof(Translation); ++i) {
        CString key;
        key.Format(WTEXT("\\StringFileInfo\\%04x%04x\\ProductVersion"), list[i].language, list[i].codePage);
        LPWSTR version = nullptr;
        UINT length = 0;
        if (VerQueryValueW(block.data(), key, reinterpret_cast<void**>(&version), &length) && version) return CString(version);
    }
    return {};
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    (void)m_program.SubclassDlgItem(IDC_ABOUT_PROGRAM, this);
    (void)m_product.SubclassDlgItem(IDC_ABOUT_PRODUCT, this);
    (void)m_logo.SubclassDlgItem(IDC_ABOUT_LOGO, this);
    CString product, program, format;
    (void)program.LoadString(IDS_ABOUT_LAUNCHER);
    if (product.LoadString(IDS_ABOUT_PRODUCT)) {
        // The product name in 18-point bold, from the static's own face.
        LOGFONTW face{};
        HFONT current = reinterpret_cast<HFONT>(m_product.SendMessage(WM_GETFONT));
        if (!current || !GetObjectW(current, sizeof face, &face)) {
            face = LOGFONTW{};
            const WCHAR shellFace[] = WTEXT("MS Shell Dlg");
            for (size_t i = 0; i < sizeof shellFace / sizeof shellFace[0]; ++i) face.lfFaceName[i] = shellFace[i];
        }
        HDC screen = ::GetDC(nullptr);
        face.lfHeight = -MulDiv(180, GetDeviceCaps(screen, LOGPIXELSY), 720);
        (void)::ReleaseDC(nullptr, screen);
        face.lfWeight = FW_BOLD;
        m_productFont = CreateFontIndirectW(&face);
        if (m_productFont) m_product.SendMessage(WM_SETFONT, WPARAM(m_productFont), TRUE);
        m_product.SetWindowText(product);
    }
    m_program.SetWindowText(program);
    if (format.LoadString(IDS_VERSION_FORMAT)) {
        // The running program's own file by its full path, so the version is found whatever the
        // current folder is.
        WCHAR module[MAX_PATH] = {};
        const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
        if (n > 0 && n < MAX_PATH) {
            const CString version = LauncherProductVersion(module);
            if (!version.IsEmpty()) {
                CString line;
                line.Format(format, version.GetString());
                SetDlgItemText(IDC_ABOUT_VERSION, line);
            }
        }
    }
    HICON logo = static_cast<HICON>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_LOGO), IMAGE_ICON, 0, 0, LR_SHARED));
    if (logo) (void)m_logo.SetIcon(logo);
    (void)UpdateData(FALSE);
    return TRUE;
}

void CAboutDlg::OnHomePage() {
    // The address is the launcher's own, whatever language library is loaded.
    WCHAR address[256] = {};
    if (!LoadStringW(AfxGetInstanceHandle(), IDS_HOME_PAGE, address, 256)) return;
    (void)ShellExecuteW(m_hWnd, WTEXT("open"), address, nullptr, nullptr, SW_SHOWNORMAL);
}

// The import wizard and its row selection dialog.
#include "import_wizard.h"

#include "abif_app.h"
#include "abif_entries.h"
#include "abif_log.h"
#include "bookport_resource.h"
#include "mapi_ctrl.h"

#include <commdlg.h>
#include <wingdi.h>
#include <shellapi.h>
#include <winuser.h>

#include <algorithm>
#include <cstring>

namespace abif {
namespace {

// The wizard's own Back button, as Windows numbers it: hidden on the first page.
constexpr int kSheetBackButton = 0x3023;
constexpr UINT_PTR kCollectTimer = 1;
constexpr UINT kCollectDelay = 100;
constexpr int kIconSize = 16;
constexpr int kMaxDroppedPath = 260;

WString crlfAsSpace(const WString& s) {
    WString out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const bool lineEnd = s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n';
        out.push_back(lineEnd ? WCHAR(' ') : s[i]);
        if (lineEnd) ++i;
    }
    return out;
}

WString windowText(HWND h) {
    const int n = GetWindowTextLengthW(h);
    std::vector<WCHAR> buffer(size_t(n > 0 ? n : 0) + 1, 0);
    if (n > 0) GetWindowTextW(h, buffer.data(), n + 1);
    return WString(buffer.data());
}

bool checked(HWND dialog, int id) { return ::SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void setCheck(HWND dialog, int id, bool on) {
    (void)::SendMessageW(GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
void enable(HWND dialog, int id, bool on) { (void)EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
void show(HWND dialog, int id, bool on) {
    HWND h = GetDlgItem(dialog, id);
    (void)ShowWindow(h, on ? SW_SHOW : SW_HIDE);
    (void)EnableWindow(h, on ? TRUE : FALSE);
}

HICON moduleIcon(int id) {
    return static_cast<HICON>(
        LoadImageW(libraryModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, kIconSize, kIconSize, LR_DEFAULTCOLOR));
}

HIMAGELIST iconList(std::initializer_list<int> ids) {
    HIMAGELIST list = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32 | ILC_MASK, int(ids.size()), 0);
    if (!list) return nullptr;
    for (int id : ids) {
        if (HICON icon = moduleIcon(id)) {
            (void)ImageList_AddIcon(list, icon);  // a missing image leaves the item without one
            (void)DestroyIcon(icon);
        }
    }
    return list;
}

// Texts of the sort: ASCII letters folded, other units as they are.
int compareFolded(const WString& a, const WString& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        WCHAR x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = WCHAR(x + 32);
        if (y >= 'A' && y <= 'Z') y = WCHAR(y + 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct SortOrder {
    const CAbifData* data;
    int destination;
    int column;
    bool descending;
};

int CALLBACK compareItems(LPARAM a, LPARAM b, LPARAM order) {
    const SortOrder& o = *reinterpret_cast<const SortOrder*>(order);
    const auto ta = ImportColumns::texts(*o.data, o.destination, size_t(a));
    const auto tb = ImportColumns::texts(*o.data, o.destination, size_t(b));
    const WString none;
    const size_t c = size_t(o.column);
    const int r = compareFolded(c < ta.size() ? ta[c] : none, c < tb.size() ? tb[c] : none);
    return o.descending ? -r : r;
}

std::vector<int> selectedItems(HWND list) {
    std::vector<int> out;
    for (int i = -1; (i = int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED))) >= 0;) out.push_back(i);
    return out;
}

LPARAM itemRecord(HWND list, int item) {
    LVITEMW it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    (void)::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return it.lParam;
}

void setItemState(HWND list, int item, UINT state, UINT mask) {
    LVITEMW it{};
    it.stateMask = mask;
    it.state = state;
    (void)::SendMessageW(list, LVM_SETITEMSTATE, WPARAM(item), reinterpret_cast<LPARAM>(&it));
}

// The container's category of the destination, for the things every category can do.
template <class F> auto onCategory(const CAbifData& d, int destination, F&& f) {
    switch (destination) {
    case CsvToPcFax: return f(d.myFax);
    case CsvToDeviceEMail: return f(d.eMail);
    default: return f(d.fax);
    }
}

// Record `i` of the destination's category appended to `to`: 0, ABIF_E_INDEX or the category's error.
DWORD copyRecord(const CAbifData& from, CAbifData& to, int destination, size_t i) {
    if (LONG(i) >= onCategory(from, destination, [](const auto& c) { return c.count(); })) return ABIF_E_INDEX;
    switch (destination) {
    case CsvToPcFax: return to.myFax.Add(from.myFax.at(i));
    case CsvToDeviceEMail: return to.eMail.Add(from.eMail.at(i));
    default: return to.fax.Add(from.fax.at(i));
    }
}


}  // namespace

// --- Columns of each destination ---

size_t ImportColumns::count(int destination) { return destination == CsvToPcFax ? 4 : 2; }

UINT ImportColumns::header(int destination, size_t column) {
    switch (destination) {
    case CsvToPcFax: return UINT(IDS_PCFAX_NAME + 2 * column);
    case CsvToDeviceFax: return UINT(IDS_FAX_NAME + 2 * column);
    case CsvToDeviceEMail: return UINT(IDS_EMAIL_NAME + 2 * column);
    default: return UINT(IDS_PLAIN_FAX_NAME + 2 * column);
    }
}

int ImportColumns::icon(int destination) {
    switch (destination) {
    case CsvToPcFax: return IDI_PC_FAX;
    case CsvToDeviceFax: return IDI_DEVICE_FAX;
    case CsvToDeviceEMail: return IDI_DEVICE_EMAIL;
    default: return 0;
    }
}

std::vector<WString> ImportColumns::texts(const CAbifData& d, int destination, size_t i) {
    if (LONG(i) >= records(d, destination)) return {};
    switch (destination) {
    case CsvToPcFax: {
        const CAbifMyFaxData& r = d.myFax.at(i);
        return {crlfAsSpace(ABIF_TEXT(r, Name)), crlfAsSpace(ABIF_TEXT(r, FaxNumber)), crlfAsSpace(ABIF_TEXT(r, Company)),
                crlfAsSpace(ABIF_TEXT(r, Note))};
    }
    case CsvToDeviceEMail: {
        const CAbifEMailData& r = d.eMail.at(i);
        return {crlfAsSpace(ABIF_TEXT(r, Name)), crlfAsSpace(ABIF_TEXT(r, Address))};
    }
    default: {
        const CAbifFaxData& r = d.fax.at(i);
        return {crlfAsSpace(ABIF_TEXT(r, Name)), crlfAsSpace(ABIF_TEXT(r, FaxNumber))};
    }
    }
}

LONG ImportColumns::records(const CAbifData& d, int destination) {
    return onCategory(d, destination, [](const auto& c) { return c.count(); });
}

LONG ImportColumns::limit(const CAbifData& d, int destination) {
    return onCategory(d, destination, [](const auto& c) { return c.limit; });
}

// --- The record lists ---

CImportList::~CImportList() {
    if (m_relay.m_hWnd) (void)m_relay.UnsubclassWindow();
    if (m_items) (void)ImageList_Destroy(m_items);
    if (m_marks) (void)ImageList_Destroy(m_marks);
}

void CImportList::Attach(HWND list, bool relay) {
    m_list = list;
    if (relay && list) (void)m_relay.SubclassWindow(list);
}

void CImportList::SetColumns(int destination, int width, bool fullRow) {
    const DWORD extended = fullRow ? LVS_EX_FULLROWSELECT : 0;
    (void)::SendMessageW(m_list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, extended);
    std::vector<WString> titles;
    std::vector<LPCWSTR> pointers;
    std::vector<int> widths;
    for (size_t c = 0; c < ImportColumns::count(destination); ++c) {
        titles.push_back(L10NLoadString(ImportColumns::header(destination, c)));
        widths.push_back(width > 0 ? width : (destination == CsvToPcFax ? (c < 2 ? 150 : 100) : 200));
    }
    for (const WString& t : titles) pointers.push_back(t.c_str());
    CDlgListCtrl::SetColumns(m_list, pointers.data(), widths.data(), int(pointers.size()));
    if (m_items) (void)ImageList_Destroy(m_items);
    m_items = nullptr;
    if (const int icon = ImportColumns::icon(destination)) m_items = iconList({icon});
    CDlgListCtrl::SetItemIcons(m_list, m_items);
    if (!m_marks) m_marks = iconList({IDI_SORT_UP, IDI_SORT_DOWN});
    CDlgListCtrl::SetHeaderImages(m_list, m_marks);
    m_sortColumn = -1;
    m_markedColumn = -1;
    m_descending = false;
}

void CImportList::AddRecord(const CAbifData& data, int destination, size_t index, bool selected) {
    const auto texts = ImportColumns::texts(data, destination, index);
    if (texts.empty()) return;
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE | (m_items ? LVIF_IMAGE : 0);
    it.iItem = int(::SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
    it.pszText = const_cast<LPWSTR>(texts[0].c_str());
    it.lParam = LPARAM(index);
    it.stateMask = LVIS_SELECTED;
    it.state = selected ? LVIS_SELECTED : 0;
    it.iImage = 0;
    const int item = int(::SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    if (item < 0) return;
    for (size_t c = 1; c < texts.size(); ++c) {
        LVITEMW sub{};
        sub.iSubItem = int(c);
        sub.pszText = const_cast<LPWSTR>(texts[c].c_str());
        (void)::SendMessageW(m_list, LVM_SETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&sub));
    }
}

void CImportList::SortBy(const CAbifData& data, int destination, int column) {
    m_descending = column == m_sortColumn ? !m_descending : false;
    m_sortColumn = column;
    SortAgain(data, destination);
}

void CImportList::SortAgain(const CAbifData& data, int destination) {
    if (m_sortColumn < 0) m_sortColumn = 0;
    SortOrder order{&data, destination, m_sortColumn, m_descending};
    (void)::SendMessageW(m_list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&order), reinterpret_cast<LPARAM>(&compareItems));
    ShowSortMark();
}

void CImportList::ShowSortMark() {
    if (m_markedColumn >= 0 && m_markedColumn != m_sortColumn) CDlgListCtrl::SetSortMark(m_list, m_markedColumn, -1);
    CDlgListCtrl::SetSortMark(m_list, m_sortColumn, m_descending ? 1 : 0);
    m_markedColumn = m_sortColumn;
}

// --- Pages ---

BOOL CImportPage::OnInitDialog() {
    if (m_wizard.m_titleFont) (void)::SendMessageW(GetDlgItem(IDC_IMPORT_HEADING), WM_SETFONT, WPARAM(m_wizard.m_titleFont), TRUE);
    return CL10NPropPage::OnInitDialog();
}

void CImportPage::ShowButtons(bool finishEnabled) {
    const bool first = this == &m_wizard.m_fileType;
    const bool last = this == &m_wizard.m_result;
    DWORD buttons = first ? 0 : PSWIZB_BACK;
    buttons |= last ? (finishEnabled ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH) : PSWIZB_NEXT;
    (void)::PostMessageW(sheet(), PSM_SETWIZBUTTONS, 0, LPARAM(buttons));
    (void)::ShowWindow(::GetDlgItem(sheet(), kSheetBackButton), first ? SW_HIDE : SW_SHOW);
}

LRESULT CImportPage::OnWizardNext() {
    m_wizard.m_forward = 1;
    return 0;
}

LRESULT CImportPage::OnWizardBack() {
    m_wizard.m_forward = 0;
    return 0;
}

BOOL CImportPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_HELP) {
        L10NShowHelp(m_hWnd, helpContext());
        return TRUE;
    }
    return CL10NPropPage::OnWndMsg(message, wParam, lParam, result);
}

WString CImportPage::itemText(int id) const { return windowText(GetDlgItem(id)); }

// File type page.

CImportFileTypeWizPage::CImportFileTypeWizPage(CImportWizard& w) : CImportPage(IDD_IMPORT_FILE_TYPE, w) {}

BOOL CImportFileTypeWizPage::OnInitDialog() {
    if (!m_wizard.m_titleFont) {
        HFONT pageFont = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
        LOGFONTW font{};
        if (pageFont && GetObjectW(pageFont, sizeof font, &font)) {
            font.lfWeight = FW_BOLD;
            m_wizard.m_titleFont = CreateFontIndirectW(&font);
        }
    }
    HWND edit = GetDlgItem(IDC_IMPORT_PATH);
    (void)SetPropW(edit, WTEXT("EDropEdit"), this);
    m_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CImportFileTypeWizPage::DropEditProc)));
    return CImportPage::OnInitDialog();
}

// The path edit takes the first file of a drop from the shell.
LRESULT CALLBACK CImportFileTypeWizPage::DropEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* page = static_cast<CImportFileTypeWizPage*>(GetPropW(edit, WTEXT("EDropEdit")));
    const WNDPROC previous = page ? page->m_editProc : nullptr;
    if (!previous) return ::DefWindowProcW(edit, message, wParam, lParam);
    if (message == WM_DROPFILES) {
        HDROP drop = reinterpret_cast<HDROP>(wParam);
        WCHAR path[kMaxDroppedPath + 1] = {};
        if (DragQueryFileW(drop, 0, path, kMaxDroppedPath + 1)) (void)::SetWindowTextW(edit, path);
        DragFinish(drop);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        (void)SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        (void)RemovePropW(edit, WTEXT("EDropEdit"));
        page->m_editProc = nullptr;
    }
    return CallWindowProcW(previous, edit, message, wParam, lParam);
}

int CImportFileTypeWizPage::selectedKind() const {
    HWND list = GetDlgItem(IDC_IMPORT_KINDS);
    const LRESULT at = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    return at < 0 ? ImportFromCsv : int(::SendMessageW(list, LB_GETITEMDATA, WPARAM(at), 0));
}

void CImportFileTypeWizPage::EnableControls() {
    const int kind = selectedKind();
    const bool defaultBook = checked(m_hWnd, IDC_IMPORT_DEFAULT_WAB);
    enable(m_hWnd, IDC_IMPORT_DEFAULT_WAB, kind == ImportFromWab);
    const bool file = kind == ImportFromCsv || (kind == ImportFromWab && !defaultBook);
    for (int id : {IDC_IMPORT_PATH_LABEL, IDC_IMPORT_PATH, IDC_IMPORT_BROWSE}) enable(m_hWnd, id, file);
}


BOOL CImportFileTypeWizPage::OnSetActive() {
    HWND list = GetDlgItem(IDC_IMPORT_KINDS);
    if (m_firstActivation) {
        m_firstActivation = false;
        const bool mapi = CMapiXCtrl::Available();
        for (int kind : {ImportFromCsv, ImportFromWab, ImportFromMapi}) {
            if (kind == ImportFromMapi && !mapi) continue;
            const WString text = L10NLoadString(UINT(IDS_KIND_CSV + kind));
            const LRESULT at = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (at >= 0) (void)::SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(kind));
        }
    }
    const int items = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
    int chosen = 0;
    for (int i = 0; i < items; ++i)
        if (int(::SendMessageW(list, LB_GETITEMDATA, WPARAM(i), 0)) == m_wizard.m_kind) chosen = i;
    (void)::SendMessageW(list, LB_SETCURSEL, WPARAM(chosen), 0);
    m_lastKind = selectedKind();
    m_path = m_wizard.m_path;
    SetDlgItemText(IDC_IMPORT_PATH, m_path.c_str());
    EnableControls();
    ShowButtons();
    return TRUE;
}

void CImportFileTypeWizPage::Browse() {
    const bool csv = selectedKind() == ImportFromCsv;
    WString filter = L10NLoadString(csv ? IDS_CSV_FILTER : IDS_WAB_FILTER);
    std::replace(filter.begin(), filter.end(), WCHAR('|'), WCHAR(0));
    const WString extension = L10NLoadString(csv ? IDS_CSV_EXTENSION : IDS_WAB_EXTENSION);
    std::vector<WCHAR> file(MAX_PATH, 0);
    const WString current = itemText(IDC_IMPORT_PATH);
    std::copy_n(current.begin(), std::min<size_t>(current.size(), MAX_PATH - 1), file.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrDefExt = extension.c_str();
    ofn.Flags = OFN_ENABLESIZING | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (GetOpenFileNameW(&ofn)) SetDlgItemText(IDC_IMPORT_PATH, file.data());
}

BOOL CImportFileTypeWizPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDC_IMPORT_KINDS && code == LBN_SELCHANGE) {
            const int kind = selectedKind();
            if (kind != m_lastKind) SetDlgItemText(IDC_IMPORT_PATH, WTEXT(""));
            m_lastKind = kind;
            EnableControls();
            return TRUE;
        }
        if (id == IDC_IMPORT_DEFAULT_WAB && code == BN_CLICKED) {
            SetDlgItemText(IDC_IMPORT_PATH, WTEXT(""));
            EnableControls();
            return TRUE;
        }
        if (id == IDC_IMPORT_BROWSE && code == BN_CLICKED) {
            const int kind = selectedKind();
            if (kind == ImportFromCsv || (kind == ImportFromWab && !checked(m_hWnd, IDC_IMPORT_DEFAULT_WAB))) Browse();
            return TRUE;
        }
    }
    return CImportPage::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CImportFileTypeWizPage::OnWizardNext() {
    const int kind = selectedKind();
    m_path = itemText(IDC_IMPORT_PATH);
    m_wizard.m_kind = kind;
    m_wizard.m_path = m_path;
    const bool file = kind == ImportFromCsv || (kind == ImportFromWab && !checked(m_hWnd, IDC_IMPORT_DEFAULT_WAB));
    if (file) {
        const DWORD attributes = GetFileAttributesW(m_path.c_str());
        if (m_path.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            (void)L10NMessageBox(IDS_FILE_NOT_FOUND, MB_OK);
            return -1;
        }
    }
    if (kind == ImportFromCsv) {
        std::vector<WString> titles;
        if (ReadCsvFirstLine(m_path.c_str(), titles) != ABIF_OK) {
            (void)L10NMessageBox(IDS_CSV_UNREADABLE, MB_OK);
            return -1;
        }
    }
    return CImportPage::OnWizardNext();
}

// Destination page.

BOOL CImportSelectWizPage::OnSetActive() {
    if (!m_allowed) {
        m_allowed = m_wizard.m_destination;
        const int first = (m_allowed & CsvToDeviceFax)     ? IDC_IMPORT_TO_FAX
                          : (m_allowed & CsvToPcFax)       ? IDC_IMPORT_TO_PC_FAX
                          : (m_allowed & CsvToDeviceEMail) ? IDC_IMPORT_TO_EMAIL
                                                           : 0;
        for (int id : {IDC_IMPORT_TO_FAX, IDC_IMPORT_TO_EMAIL, IDC_IMPORT_TO_PC_FAX}) setCheck(m_hWnd, id, id == first);
    } else {
        const int current = m_wizard.m_destination == CsvToPcFax         ? IDC_IMPORT_TO_PC_FAX
                            : m_wizard.m_destination == CsvToDeviceFax   ? IDC_IMPORT_TO_FAX
                            : m_wizard.m_destination == CsvToDeviceEMail ? IDC_IMPORT_TO_EMAIL
                                                                         : 0;
        if (current)
            for (int id : {IDC_IMPORT_TO_FAX, IDC_IMPORT_TO_EMAIL, IDC_IMPORT_TO_PC_FAX}) setCheck(m_hWnd, id, id == current);
    }
    if (m_allowed == CsvToDeviceFaxPlain) return FALSE;
    const bool all = m_allowed == 12 || m_allowed == 14;
    enable(m_hWnd, IDC_IMPORT_TO_FAX, all);
    enable(m_hWnd, IDC_IMPORT_TO_EMAIL, all);
    ShowButtons();
    return TRUE;
}

LRESULT CImportSelectWizPage::OnWizardNext() {
    if (checked(m_hWnd, IDC_IMPORT_TO_FAX)) m_wizard.m_destination = CsvToDeviceFax;
    else if (checked(m_hWnd, IDC_IMPORT_TO_EMAIL)) m_wizard.m_destination = CsvToDeviceEMail;
    else if (checked(m_hWnd, IDC_IMPORT_TO_PC_FAX)) m_wizard.m_destination = CsvToPcFax;
    return CImportPage::OnWizardNext();
}

// Assignment page.

CImportCSVWizPage::CImportCSVWizPage(CImportWizard& w) : CImportPage(IDD_IMPORT_ASSIGN, w) {
    std::fill(std::begin(m_assignment), std::end(m_assignment), -1);
    std::fill(std::begin(m_saved), std::end(m_saved), -1);
}

size_t CImportCSVWizPage::rowCount() const { return m_wizard.m_destination == CsvToPcFax ? 4 : 2; }

namespace {

// Row labels follow the column headers: the string after each header.
UINT rowLabel(int destination, size_t row) { return ImportColumns::header(destination, row) + 1; }

}  // namespace

void CImportCSVWizPage::ShowRow(size_t row) {
    const int column = m_assignment[row];
    const bool assigned = column >= 0 && size_t(column) < m_columns.size();
    SetDlgItemText(int(IDC_ASSIGN_EDIT + row), assigned ? crlfAsSpace(m_columns[size_t(column)]).c_str() : WTEXT(""));
    SetDlgItemText(int(IDC_ASSIGN_BUTTON + row), L10NLoadString(assigned ? IDS_UNASSIGN : IDS_ASSIGN).c_str());
}

BOOL CImportCSVWizPage::OnSetActive() {
    if (m_wizard.m_kind != ImportFromCsv) return FALSE;
    m_changed = false;
    if (m_destination != m_wizard.m_destination || m_kind != m_wizard.m_kind || m_path != m_wizard.m_path) {
        m_destination = m_wizard.m_destination;
        m_kind = m_wizard.m_kind;
        m_path = m_wizard.m_path;
        m_changed = true;
    }
    if (m_changed) std::fill(std::begin(m_assignment), std::end(m_assignment), -1);
    std::copy(std::begin(m_assignment), std::end(m_assignment), m_saved);
    if (m_wizard.m_forward) {
        std::vector<WString> titles;
        if (DWORD rc = ReadCsvFirstLine(m_path.c_str(), titles)) {
            m_wizard.m_resultCode = rc;
            (void)::PostMessageW(sheet(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            return TRUE;
        }
        m_columns = std::move(titles);
    }
    const int destination = m_wizard.m_destination;
    SetDlgItemText(IDC_IMPORT_HEADING,
                   L10NLoadString(destination == CsvToPcFax         ? IDS_ASSIGN_PCFAX
                                  : destination == CsvToDeviceEMail ? IDS_ASSIGN_EMAIL
                                                                    : IDS_ASSIGN_FAX)
                       .c_str());
    for (size_t row = 0; row < kCsvSlots; ++row) {
        const bool shown = row < rowCount();
        for (int base : {IDC_ASSIGN_BUTTON, IDC_ASSIGN_LABEL, IDC_ASSIGN_EDIT}) show(m_hWnd, int(base + row), shown);
        if (shown) SetDlgItemText(int(IDC_ASSIGN_LABEL + row), L10NLoadString(rowLabel(destination, row)).c_str());
    }
    HWND list = GetDlgItem(IDC_IMPORT_COLUMNS);
    (void)::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const WString& title : m_columns) {
        const WString shown = crlfAsSpace(title);
        (void)::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    (void)::SendMessageW(list, LB_SETCURSEL, 0, 0);
    for (size_t row = 0; row < rowCount(); ++row) ShowRow(row);
    ShowButtons();
    return TRUE;
}

void CImportCSVWizPage::Toggle(size_t row) {
    if (m_assignment[row] >= 0) {
        m_assignment[row] = -1;
        ShowRow(row);
        return;
    }
    const LRESULT column = ::SendMessageW(GetDlgItem(IDC_IMPORT_COLUMNS), LB_GETCURSEL, 0, 0);
    if (column < 0) return;
    for (size_t other = 0; other < kCsvSlots; ++other) {
        if (other != row && m_assignment[other] == int(column)) {
            m_assignment[other] = -1;
            if (other < rowCount()) ShowRow(other);
        }
    }
    m_assignment[row] = int(column);
    ShowRow(row);
}

BOOL CImportCSVWizPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        if (id >= IDC_ASSIGN_BUTTON && id < IDC_ASSIGN_BUTTON + int(kCsvSlots)) {
            Toggle(size_t(id - IDC_ASSIGN_BUTTON));
            return TRUE;
        }
    }
    return CImportPage::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CImportCSVWizPage::OnWizardNext() {
    if (m_assignment[0] < 0 || m_assignment[1] < 0) {
        WString text = L10NLoadString(IDS_ASSIGN_FOR);
        for (size_t row : {size_t(0), size_t(1)}) {
            if (m_assignment[row] >= 0) continue;
            const WString field = L10NLoadString(ImportColumns::header(m_wizard.m_destination, row));
            text += L10NFormatString(IDS_ASSIGN_MISSING, field.c_str());
        }
        (void)L10NTextMessageBox(text.c_str(), MB_OK);
        return -1;
    }
    if (m_changed || !std::equal(std::begin(m_assignment), std::end(m_assignment), m_saved)) {
        if (ReadCsvAll(m_wizard.m_path.c_str(), m_wizard.m_destination, m_wizard.m_source, m_assignment,
                       checked(m_hWnd, IDC_IMPORT_FIRST_ROW_TITLE)) != ABIF_OK) {
            (void)L10NMessageBox(IDS_CSV_UNREADABLE, MB_OK);
            return -1;
        }
        m_wizard.m_resultData.RemoveAll();
        m_wizard.m_chosenCount = 0;
        m_wizard.m_chosen.clear();
        m_changed = false;
        std::copy(std::begin(m_assignment), std::end(m_assignment), m_saved);
    }
    return CImportPage::OnWizardNext();
}

// Result page.

BOOL CImportResultWizPage::OnInitDialog() {
    m_list.Attach(GetDlgItem(IDC_IMPORT_RESULT_LIST), false);
    return CImportPage::OnInitDialog();
}

BOOL CImportResultWizPage::OnSetActive() {
    if (m_destination != m_wizard.m_destination || m_kind != m_wizard.m_kind || m_path != m_wizard.m_path) {
        m_destination = m_wizard.m_destination;
        m_kind = m_wizard.m_kind;
        m_path = m_wizard.m_path;
        m_wizard.m_resultData.RemoveAll();
        m_wizard.m_chosenCount = 0;
    }
    m_failed = false;
    Refresh();
    ShowButtons();
    (void)SetTimer(kCollectTimer, kCollectDelay);
    return TRUE;
}

void CImportResultWizPage::Refresh() {
    SetDlgItemText(IDC_IMPORT_COUNT, L10NFormatString(IDS_IMPORT_COUNT, int(m_wizard.m_chosenCount)).c_str());
    show(m_hWnd, IDC_IMPORT_RESELECT, true);
    m_list.SetColumns(m_wizard.m_destination, 0, false);
    const CAbifData& data = m_wizard.m_resultData;
    for (LONG i = 0; i < ImportColumns::records(data, m_wizard.m_destination); ++i)
        m_list.AddRecord(data, m_wizard.m_destination, size_t(i), false);
    m_list.SortBy(data, m_wizard.m_destination, 0);
}

void CImportResultWizPage::Collect() {
    const int destination = m_wizard.m_destination;
    if (m_wizard.m_kind == ImportFromCsv) {
        CImportSelLineDlg dialog(destination, m_wizard.m_source, m_wizard.m_flags,
                                 ImportColumns::limit(m_wizard.m_resultData, destination), m_wizard.m_chosen);
        if (dialog.DoModal() == IDOK) {
            m_wizard.m_resultData.RemoveAll();
            (void)m_wizard.m_resultData.Append(dialog.m_data);  // the dialog kept within the limit
            m_wizard.m_chosenCount = dialog.m_chosenCount;
            m_wizard.m_chosen = std::move(dialog.m_chosen);
            Refresh();
        }
    } else {
        DebugLog::Info(LogImport, "OnBnClickedBtMapi: Start\n");
        CAbifData read;
        read.myFax.limit = read.fax.limit = read.eMail.limit = kNoLimit;
        DWORD rc;
        {
            CWabCtrl wab;
            CMapiXCtrl mapi;
            CMapiCtrl& reader = m_wizard.m_kind == ImportFromWab ? static_cast<CMapiCtrl&>(wab) : mapi;
            const WString& path = m_wizard.m_path;
            rc = reader.Import(m_hWnd, m_wizard.m_kind == ImportFromWab && !path.empty() ? path.c_str() : nullptr,
                               destination, read, nullptr, nullptr, nullptr);
        }
        if (rc == ABIF_OK) {
            m_wizard.m_resultData.RemoveAll();
            const DWORD appended = m_wizard.m_resultData.Append(read);
            m_wizard.m_chosenCount = ImportColumns::records(m_wizard.m_resultData, destination);
            if (appended == ABIF_E_LIMIT)
                (void)L10NFormatMessageBox(MB_OK, 0, IDS_IMPORT_LIMIT_CUT,
                                           int(ImportColumns::limit(m_wizard.m_resultData, destination)));
            Refresh();
        } else if (rc != ABIF_E_CANCELLED) {
            DebugLog::Error(LogImport, "OnBnClickedBtMapi: Error(WAB or MAPI) %08x\n", unsigned(rc));
            (void)L10NMessageBox(IDS_IMPORT_FAILED, MB_OK);
            m_failed = true;
        }
        DebugLog::Info(LogImport, "OnBnClickedBtMapi: End\n");
    }
    ShowButtons(!m_failed);
}

BOOL CImportResultWizPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    if (message == WM_TIMER && wParam == kCollectTimer) {
        (void)KillTimer(kCollectTimer);
        Collect();
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_IMPORT_RESELECT && HIWORD(wParam) == BN_CLICKED) {
        Collect();
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const NMHDR*>(lParam);
        if (n->idFrom == IDC_IMPORT_RESULT_LIST && n->code == LVN_COLUMNCLICK) {
            m_list.SortBy(m_wizard.m_resultData, m_wizard.m_destination,
                          reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
            return TRUE;
        }
    }
    return CImportPage::OnWndMsg(message, wParam, lParam, result);
}

BOOL CImportResultWizPage::OnWizardFinish() {
    m_wizard.m_resultCode = ABIF_OK;
    return TRUE;
}

// --- Row selection dialog ---

CImportSelLineDlg::CImportSelLineDlg(int destination, const CAbifData& source, int flags, LONG limit,
                                     const std::vector<int>& chosen)
    : CL10NDialog(IDD_IMPORT_ROWS), m_chosen(chosen), m_destination(destination), m_source(source), m_flags(flags),
      m_limit(limit) {}

BOOL CImportSelLineDlg::OnInitDialog() {
    const size_t records = size_t(ImportColumns::records(m_source, m_destination));
    if (m_chosen.empty()) m_chosen.assign(records, 0);
    m_left.Attach(GetDlgItem(IDC_IMPORT_AVAILABLE), true);
    m_right.Attach(GetDlgItem(IDC_IMPORT_CHOSEN), true);
    for (bool chosen : {false, true}) {
        list(chosen).SetColumns(m_destination, 100, true);
        for (size_t i = 0; i < records && i < m_chosen.size(); ++i) {
            if ((m_chosen[i] == 1) == chosen)
                list(chosen).AddRecord(m_source, m_destination, i, !chosen && (m_flags & kImportSelectAllRows));
        }
        list(chosen).SortBy(m_source, m_destination, 0);
    }
    EnableButtons();
    return CL10NDialog::OnInitDialog();
}

void CImportSelLineDlg::EnableButtons() {
    enable(m_hWnd, IDC_IMPORT_ADD, ::SendMessageW(m_left.hwnd(), LVM_GETSELECTEDCOUNT, 0, 0) > 0);
    enable(m_hWnd, IDC_IMPORT_DELETE, ::SendMessageW(m_right.hwnd(), LVM_GETSELECTEDCOUNT, 0, 0) > 0);
}

void CImportSelLineDlg::Move(bool toChosen) {
    HWND from = list(!toChosen).hwnd(), to = list(toChosen).hwnd();
    const std::vector<int> moving = selectedItems(from);
    if (toChosen) {
        const LONG wanted = LONG(::SendMessageW(to, LVM_GETITEMCOUNT, 0, 0)) + LONG(moving.size());
        if (m_limit < wanted) {
            (void)L10NFormatMessageBox(MB_OK, 0, IDS_IMPORT_LIMIT, int(m_limit));
            return;
        }
    }
    CWaitCursor wait;
    const int targetCount = int(::SendMessageW(to, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < targetCount; ++i) setItemState(to, i, 0, LVIS_SELECTED);
    // Items go one at a time in list order; the source's indexes shift as each leaves.
    int removed = 0;
    for (int item : moving) {
        const int at = item - removed;
        const LPARAM record = itemRecord(from, at);
        CImportList& target = list(toChosen);
        target.AddRecord(m_source, m_destination, size_t(record), true);
        const int added = int(::SendMessageW(to, LVM_GETITEMCOUNT, 0, 0)) - 1;
        setItemState(to, added, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        (void)::SendMessageW(from, LVM_DELETEITEM, WPARAM(at), 0);
        ++removed;
    }
    const int focus = int(::SendMessageW(from, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
    if (focus >= 0) setItemState(from, focus, LVIS_SELECTED, LVIS_SELECTED);
    EnableButtons();
}

HWND CImportSelLineDlg::focusedList() const {
    const HWND focus = ::GetFocus();
    return focus == m_left.hwnd() || focus == m_right.hwnd() ? focus : nullptr;
}

HWND CImportSelLineDlg::listAt(POINT screen) const {
    HWND under = WindowFromPoint(screen);
    for (HWND h = under; h; h = ::GetParent(h)) {
        if (h == m_left.hwnd() || h == m_right.hwnd()) return h;
        if (h == m_hWnd) break;
    }
    return nullptr;
}

void CImportSelLineDlg::BeginDrag(HWND from) {
    if (m_dragSource || (from != m_left.hwnd() && from != m_right.hwnd())) return;
    const int first = int(::SendMessageW(from, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    if (first < 0) return;
    POINT origin{};
    m_dragImage = reinterpret_cast<HIMAGELIST>(
        ::SendMessageW(from, LVM_CREATEDRAGIMAGE, WPARAM(first), reinterpret_cast<LPARAM>(&origin)));
    m_dragSource = from == m_left.hwnd() ? 1 : 2;
    if (m_dragImage) {
        (void)ImageList_BeginDrag(m_dragImage, 0, 0, -4);
        POINT at{};
        (void)GetCursorPos(&at);
        (void)ImageList_DragEnter(nullptr, at.x, at.y);
    }
    (void)::SetCapture(m_hWnd);
}

void CImportSelLineDlg::DragTo(POINT screen) {
    const int cursor = listAt(screen) ? IDC_DRAG_OVER_LIST : IDC_DRAG_OUTSIDE;
    if (HCURSOR c = LoadCursorW(libraryModule(), MAKEINTRESOURCEW(cursor))) (void)SetCursor(c);
    if (m_dragImage) (void)ImageList_DragMove(screen.x, screen.y);
}

void CImportSelLineDlg::EndDrag(const POINT* drop) {
    if (!m_dragSource) return;
    const int source = m_dragSource;
    m_dragSource = 0;
    if (m_dragImage) {
        (void)ImageList_DragLeave(nullptr);
        ImageList_EndDrag();
        (void)ImageList_Destroy(m_dragImage);
        m_dragImage = nullptr;
    }
    if (::GetCapture() == m_hWnd) (void)ReleaseCapture();
    if (!drop) return;
    const HWND target = listAt(*drop);
    if (source == 1 && target == m_right.hwnd()) Move(true);
    else if (source == 2 && target == m_left.hwnd()) Move(false);
}

void CImportSelLineDlg::OnOK() {
    HWND right = m_right.hwnd();
    const int items = int(::SendMessageW(right, LVM_GETITEMCOUNT, 0, 0));
    if (m_limit < items) {
        (void)L10NFormatMessageBox(MB_OK, 0, IDS_IMPORT_LIMIT, int(m_limit));
        return;
    }
    std::fill(m_chosen.begin(), m_chosen.end(), 0);
    m_data.RemoveAll();
    m_chosenCount = 0;
    for (int i = 0; i < items; ++i) {
        const size_t record = size_t(itemRecord(right, i));
        if (record < m_chosen.size()) m_chosen[record] = 1;
        if (copyRecord(m_source, m_data, m_destination, record) == ABIF_OK) ++m_chosenCount;
    }
    CL10NDialog::OnOK();
}

void CImportSelLineDlg::OnCancel() {
    // Escape while dragging ends the drag, not the dialog.
    if (m_dragSource) return EndDrag(nullptr);
    CL10NDialog::OnCancel();
}

BOOL CImportSelLineDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) break;
        if (LOWORD(wParam) == IDC_IMPORT_ADD) return Move(true), TRUE;
        if (LOWORD(wParam) == IDC_IMPORT_DELETE) return Move(false), TRUE;
        if (LOWORD(wParam) == IDC_DIALOG_HELP) return L10NShowHelp(m_hWnd, 100003), TRUE;
        break;
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const NMHDR*>(lParam);
        const bool left = n->hwndFrom == m_left.hwnd(), right = n->hwndFrom == m_right.hwnd();
        if (!left && !right) break;
        if (n->code == LVN_ITEMCHANGED) EnableButtons();
        else if (n->code == LVN_COLUMNCLICK)
            list(right).SortBy(m_source, m_destination, reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
        break;
    }
    // The lists' relayed messages carry no position or id: the press gave its list the focus.
    case kListBeginDrag: BeginDrag(focusedList()); return TRUE;
    case WM_LBUTTONDBLCLK:
        if (m_dragSource) break;
        if (const HWND from = focusedList()) Move(from == m_left.hwnd());
        return TRUE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        if (!m_dragSource) break;
        // The dialog's own mouse messages (it holds the capture) carry the point; the lists'
        // relayed ones carry none, and the cursor tells.
        POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
        if (lParam) (void)::ClientToScreen(m_hWnd, &at);
        else (void)GetCursorPos(&at);
        if (message == WM_MOUSEMOVE) DragTo(at);
        else EndDrag(&at);
        return TRUE;
    }
    case WM_CAPTURECHANGED:
        if (m_dragSource && reinterpret_cast<HWND>(lParam) != m_hWnd) return EndDrag(nullptr), TRUE;
        break;
    default: break;
    }
    return CL10NDialog::OnWndMsg(message, wParam, lParam, result);
}

// --- The wizard ---

CImportWizard::CImportWizard(int kind, LPCWSTR path, int destinations, int flags, const CAbifData& caller)
    : CL10NPropSheet(nullptr), m_fileType(*this), m_select(*this), m_csv(*this), m_result(*this), m_kind(kind),
      m_path(path ? path : WTEXT("")), m_destination(destinations), m_flags(flags) {
    m_resultData.TakeLimits(caller);
    m_resultData.forEach([](auto& category) {
        if (category.limit < 0) category.limit = kNoLimit;
    });
}

CImportWizard::~CImportWizard() {
    if (m_titleFont) (void)DeleteObject(m_titleFont);
}

INT_PTR CImportWizard::DoModal() {
    SetWizardMode();
    AddPage(&m_fileType);
    AddPage(&m_select);
    AddPage(&m_csv);
    AddPage(&m_result);
    return CL10NPropSheet::DoModal();
}

DWORD RunImport(int kind, LPCWSTR path, int destinations, CAbifData& data, int flags) {
    CImportWizard wizard(kind, path, destinations, flags, data);
    (void)wizard.DoModal();
    if (wizard.m_resultCode == ABIF_OK) {
        data.RemoveAll();
        (void)data.Append(wizard.m_resultData);  // within data's limits; what does not fit stays out
    }
    return wizard.m_resultCode;
}

}  // namespace abif

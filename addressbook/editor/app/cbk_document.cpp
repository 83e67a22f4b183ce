// The address book program's document: both books through the edit history, the column set,
// and the commands that move the books between the program, the device and files.
#include <commdlg.h>

#include <vector>

#include "adr_convert.h"
#include "adr_dlg_subcomm.h"
#include "adr_edit_commands.h"
#include "cbk_language.h"
#include "contactbook_app.h"
#include "wtext.h"

namespace {

CString text(UINT id) {
    CString s;
    (void)s.LoadString(id);
    return s;
}

constexpr WORD kDeviceCategories[] = {ADR_AIOFAX_MEMBER, ADR_AIOFAX_GROUP, ADR_AIOEMAIL_MEMBER, ADR_AIOEMAIL_GROUP,
                                      ADR_AIOSERVER_MEMBER};
constexpr WORD kAllCategories[] = {ADR_PCFAX_MEMBER, ADR_PCFAX_GROUP, ADR_AIOFAX_MEMBER, ADR_AIOFAX_GROUP,
                                   ADR_AIOEMAIL_MEMBER, ADR_AIOEMAIL_GROUP, ADR_AIOSERVER_MEMBER};

void clear(CAdrData* data, std::initializer_list<WORD> categories) {
    for (WORD c : categories) data->ClearCategory(c);
}

// The id mode of the settings (1 the lowest free id) as the model counts it (0 the lowest).
int modelIdMode(int configMode) { return configMode == 1 ? 0 : 1; }

}  // namespace

IMPLEMENT_DYNCREATE(CContactbookDoc, CDocument)

BEGIN_MESSAGE_MAP(CContactbookDoc, CDocument)
ON_UPDATE_COMMAND_UI(ID_CBK_CHECK_UPDATE, OnUpdateCheckUpdate)
ON_UPDATE_COMMAND_UI(ID_CBK_SAVE_PRINTER, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_BACKUP, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_RESTORE, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_FAX_ENTRY, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_FAX_GROUP, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_EMAIL_ENTRY, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_EMAIL_GROUP, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_SERVER, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_EMAIL_SETTINGS, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_PRINTER_DROP, OnUpdateNeedsDevice)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_PCFAX_DROP, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_CBK_SAVE_ALL, OnUpdateSaveAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateRedo)
ON_COMMAND(ID_CBK_CHECK_UPDATE, OnCheckUpdate)
ON_COMMAND(ID_CBK_SAVE_ALL, OnSaveAll)
ON_COMMAND(ID_CBK_SAVE_PCFAX, OnSavePcFax)
ON_COMMAND(ID_CBK_SAVE_PCFAX_AS, OnSavePcFaxAs)
ON_COMMAND(ID_CBK_SAVE_PRINTER, OnSavePrinter)
ON_COMMAND(ID_CBK_NEW_FILE, OnNewFile)
ON_COMMAND(ID_CBK_OPEN_FILE, OnOpenFile)
ON_COMMAND(ID_CBK_IMPORT, OnImport)
ON_COMMAND(ID_CBK_IMPORT_FAX, OnImport)
ON_COMMAND(ID_CBK_IMPORT_EMAIL, OnImport)
ON_COMMAND(ID_CBK_IMPORT_PCFAX, OnImport)
ON_COMMAND(ID_CBK_EXPORT, OnExport)
ON_COMMAND(ID_CBK_BACKUP, OnBackup)
ON_COMMAND(ID_CBK_RESTORE, OnRestore)
ON_COMMAND(ID_CBK_EMAIL_SETTINGS, OnEmailSettings)
ON_COMMAND(ID_CBK_ENVIRONMENT, OnEnvironment)
ON_COMMAND(ID_CBK_CUSTOMIZE_VIEW, OnCustomizeView)
ON_COMMAND(ID_EDIT_UNDO, OnUndo)
ON_COMMAND(ID_EDIT_REDO, OnRedo)
ON_COMMAND_RANGE(ID_CBK_NEW_PCFAX_ENTRY, ID_CBK_NEW_EMAIL_GROUP, OnNewObject)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_PCFAX_ENTRY, OnUpdateAlways)
ON_UPDATE_COMMAND_UI(ID_CBK_NEW_PCFAX_GROUP, OnUpdateAlways)
ON_COMMAND(ID_CBK_EDIT, OnEdit)
ON_UPDATE_COMMAND_UI(ID_CBK_EDIT, OnUpdateNeedsRow)
ON_COMMAND(ID_CBK_DELETE, OnDelete)
ON_UPDATE_COMMAND_UI(ID_CBK_DELETE, OnUpdateNeedsRows)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedsRows)
ON_COMMAND(ID_EDIT_PASTE, OnPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
ON_COMMAND(ID_EDIT_FIND, OnFind)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateAlways)
END_MESSAGE_MAP()

CContactbookDoc::CContactbookDoc() : m_io(CbkGetLanguage()) {
    CUserInfo::DefaultColumns(m_arColumnOrder, m_arColumnData);
    if (!m_userInfo.LoadColumns(m_arColumnOrder, m_arColumnData)) {
        CUserInfo::DefaultColumns(m_arColumnOrder, m_arColumnData);
        (void)m_userInfo.SaveColumns(m_arColumnOrder, m_arColumnData);
    }
    // A file named on the command line beats the one of the last run.
    CCommandLineInfo info;
    AfxGetApp()->ParseCommandLine(info);
    if (info.m_nShellCommand == CCommandLineInfo::FileOpen) m_strPcFaxPath = info.m_strFileName;
    if (m_strPcFaxPath.IsEmpty()) m_strPcFaxPath = m_userInfo.LoadLastFile();
    CAdrData scratch;
    const BOOL fileRead = m_io.OpenBookFile(m_strPcFaxPath, &scratch, TRUE) == ADR_IO_OK;
    if (!fileRead) m_strPcFaxPath.Empty();
    const BOOL deviceRead = ReadFromDevice(&scratch) == 0;
    if (deviceRead) (void)Message(IDS_RETRIEVAL_OK, MB_ICONINFORMATION);
    if ((fileRead || deviceRead) && m_history.BeginEdit()) {
        if (deviceRead) (void)m_history.AttachShareRecords(&scratch);
        CAdrData* work = m_history.GetWork();
        for (WORD c : kAllCategories) work->ClearCategory(c);
        (void)m_history.MergeData(ADR_BOOK_ALL, 0, &scratch);
        (void)m_history.EndEdit(nullptr);
    }
}

CContactbookDoc::~CContactbookDoc() {
    (void)m_userInfo.SaveColumns(m_arColumnOrder, m_arColumnData);
    (void)m_userInfo.SaveLastFile(m_strPcFaxPath);
}

int CContactbookDoc::Message(UINT id, UINT type) { return AfxMessageBox(id, type); }

BOOL CContactbookDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nCode != CN_COMMAND || pHandlerInfo) return CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // A command that reaches the document while another one waits in its progress or message
    // box would change the state the running one is about to store (an Undo during a device
    // save would leave the list apart from what the device holds): it is taken and does nothing.
    if (m_nRunning > 0) {
        AFX_CMDHANDLERINFO info{};
        return CDocument::OnCmdMsg(nID, nCode, pExtra, &info);
    }
    ++m_nRunning;
    const BOOL handled = CDocument::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // A close asked for meanwhile comes now, from the main loop.
    if (--m_nRunning == 0 && m_bCloseWanted) {
        m_bCloseWanted = FALSE;
        if (CWnd* main = AfxGetMainWnd()) (void)main->PostMessage(WM_CLOSE, 0, 0);
    }
    return handled;
}

BOOL CContactbookDoc::CopyCurrent(CAdrData* data) const {
    return m_history.GetCurrent() && m_history.CopyCurrentInto(data);
}

void CContactbookDoc::RefreshViews(BOOL refill) {
    CMainFrame* frame = CbkFrame();
    if (!frame) return;
    if (frame->m_pTree) frame->m_pTree->UpdateNodeImages();
    if (refill && frame->m_pList) frame->m_pList->FillList();
}

BOOL CContactbookDoc::IsItemModified(DWORD id, int kind) const {
    const CAdrData* d = m_history.GetCurrent();
    if (!d) return FALSE;
    const WORD w = WORD(id & 0xFFFF);
    switch (kind) {
    case 0: if (auto* o = d->m_mapAioFax.Find(w)) return o->m_bModified; break;
    case 1: if (auto* o = d->m_mapAioEmail.Find(w)) return o->m_bModified; break;
    case 2: if (auto* o = d->m_mapAioServer.Find(w)) return o->m_bModified; break;
    case 3: if (auto* o = d->m_mapPcFax.Find(w)) return o->m_bModified; break;
    case 4: if (auto* o = d->m_mapAioFaxGroup.Find(w)) return o->m_bModified; break;
    case 5: if (auto* o = d->m_mapAioEmailGroup.Find(w)) return o->m_bModified; break;
    case 6: if (auto* o = d->m_mapPcFaxGroup.Find(w)) return o->m_bModified; break;
    default: break;
    }
    return FALSE;
}

void CContactbookDoc::StoreColumnLayout(CListCtrl& list) {
    HWND header = HWND(list.SendMessage(LVM_GETHEADER, 0, 0));
    if (!header) return;
    const int count = int(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    if (count <= 0) return;
    std::vector<int> order(static_cast<size_t>(count));
    if (!list.SendMessage(LVM_GETCOLUMNORDERARRAY, WPARAM(count), reinterpret_cast<LPARAM>(order.data()))) return;
    m_arColumnOrder.RemoveAll();
    for (int index : order) {
        HDITEMW item{};
        item.mask = HDI_LPARAM | HDI_WIDTH;
        if (!::SendMessageW(header, HDM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item))) continue;
        const WORD id = WORD(item.lParam);
        if (id > 15) continue;
        m_arColumnOrder.Add(id);
        m_arColumnData[id].nWidth = item.cxy;
    }
}

// --- The device and the file, shared by the commands ---
int CContactbookDoc::ReadFromDevice(CAdrData* data) {
    CbkConfig config;
    if (!m_userInfo.LoadConfig(config) || config.bRetrieveDevice != 1) return 9;
    if (m_userInfo.GetDebugFlag() & 1) {
        m_bDeviceChecked = m_bDeviceRead = TRUE;
        return 0;
    }
    const int r = m_io.ReadDevice(data);
    if (r == ADR_IO_OK) {
        m_bDeviceChecked = m_bDeviceRead = TRUE;
        RefreshViews(FALSE);
        return 0;
    }
    if (r == ADR_IO_CANCELLED) return r;
    if (r == ADR_IO_NO_ANSWER && !(config.dwMessageFlags & 1)) {
        CDlgConnectCaution caution;
        (void)caution.DoModal();
        if (caution.m_bDoNotShow) {
            config.dwMessageFlags |= 1;
            (void)m_userInfo.SaveConfig(config);
        }
    } else if (r == ADR_IO_IN_USE) {
        (void)Message(IDS_SCANNER_IN_USE, MB_OK | MB_ICONEXCLAMATION);
    } else if (r == ADR_IO_BUSY) {
        (void)Message(IDS_DEVICE_BUSY, MB_OK | MB_ICONEXCLAMATION);
    }
    m_bDeviceRead = FALSE;
    RefreshViews(FALSE);
    return r;
}

int CContactbookDoc::WriteToDevice(CAdrData* data) {
    CbkConfig config;
    if (!m_userInfo.LoadConfig(config) || !config.bRetrieveDevice) return ADR_IO_CANCELLED;
    if (m_userInfo.GetDebugFlag() & 1) {
        // Treated as read without the device: nothing is written to a device not read.
        m_bDeviceChecked = m_bDeviceRead = TRUE;
        return 0;
    }
    const int r = m_io.IsDeviceRead() ? m_io.WriteDevice(data) : m_io.ReadDevice(data);
    if (r != ADR_IO_OK) return r;
    (void)Message(IDS_SAVE_OK, MB_ICONINFORMATION);
    m_bDeviceChecked = m_bDeviceRead = TRUE;
    return 0;
}

BOOL CContactbookDoc::AskFile(BOOL save, CString& path) {
    CString filter = text(IDS_BOOK_FILTER);
    filter.Replace(L'|', L'\0');
    const CString extension = text(IDS_BOOK_EXTENSION);
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = extension;
    ofn.Flags = save ? OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER : OFN_FILEMUSTEXIST | OFN_EXPLORER;
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return FALSE;
    path = file;
    return TRUE;
}

int CContactbookDoc::SavePcFaxBookAs(CAdrData* data) {
    CString path;
    if (!AskFile(TRUE, path)) return ADR_IO_CANCELLED;
    const int r = m_io.WriteBookFile(data, path);
    if (r == ADR_IO_OK) m_strPcFaxPath = path;
    return r;
}

int CContactbookDoc::SavePcFaxBook(CAdrData* data) {
    if (m_strPcFaxPath.IsEmpty()) return SavePcFaxBookAs(data);
    return m_io.UpdateBookFile(data, m_strPcFaxPath);
}

void CContactbookDoc::ReportDeviceError(int code) {
    if (code == ADR_IO_IN_USE) (void)Message(IDS_SCANNER_IN_USE, MB_OK | MB_ICONEXCLAMATION);
    else if (code == ADR_IO_BUSY) (void)Message(IDS_DEVICE_BUSY, MB_OK | MB_ICONEXCLAMATION);
    else if (code != ADR_IO_CANCELLED && m_bDeviceRead) (void)Message(IDS_NO_CONNECTION, MB_OK | MB_ICONEXCLAMATION);
}

// The PC-fax book as saved: its categories of the data replace the working copy's.
void CContactbookDoc::CommitPcFax(CAdrData* data) {
    if (!m_history.BeginEdit()) return;
    clear(m_history.GetWork(), {ADR_PCFAX_MEMBER, ADR_PCFAX_GROUP});
    if (m_history.MergeData(ADR_BOOK_PCFAX, 2, data)) m_history.SetSaveKind(ADR_BOOK_PCFAX);
    (void)m_history.EndEdit(nullptr);
}

// After a device write: the server book keeps its shares when unchanged, then the books are
// committed as saved.
void CContactbookDoc::AfterDeviceSave(CAdrData* data, CAdrData* before, BOOL both) {
    if (!m_history.BeginEdit()) return;
    if (data->IsAioServerBookEqual(before)) CAdrData::CopyCategories(data, before, ADR_AIOSERVER_MEMBER);
    else (void)m_history.AttachShareRecords(data);
    if (both) {
        if (m_history.ReplaceBook(ADR_BOOK_ALL, data, 2)) m_history.SetSaveKind(ADR_BOOK_ALL);
    } else {
        for (WORD c : kDeviceCategories) m_history.GetWork()->ClearCategory(c);
        if (m_history.MergeData(ADR_BOOK_DEVICE, 2, data)) m_history.SetSaveKind(ADR_BOOK_DEVICE);
    }
    (void)m_history.EndEdit(nullptr);
}

// --- Enabling ---
void CContactbookDoc::OnUpdateNeedsDevice(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bDeviceRead); }

void CContactbookDoc::OnUpdateCheckUpdate(CCmdUI* pCmdUI) {
    CbkConfig config;
    pCmdUI->Enable(m_userInfo.LoadConfig(config) && config.bRetrieveDevice != 0);
}

void CContactbookDoc::OnUpdateUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nRunning == 0 && m_history.CanUndo()); }
void CContactbookDoc::OnUpdateRedo(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nRunning == 0 && m_history.CanRedo()); }
void CContactbookDoc::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
void CContactbookDoc::OnUpdateSaveAll(CCmdUI*) {}

// --- The commands ---
void CContactbookDoc::OnCheckUpdate() {
    if (m_bDeviceModified && Message(IDS_ASK_RETRIEVE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CAdrData data;
    (void)CopyCurrent(&data);
    if (ReadFromDevice(&data) != 0) return;
    (void)Message(IDS_RETRIEVAL_OK, MB_ICONINFORMATION);
    if (m_history.BeginEdit()) {
        (void)m_history.AttachShareRecords(&data);
        for (WORD c : kDeviceCategories) m_history.GetWork()->ClearCategory(c);
        if (m_history.MergeData(ADR_BOOK_DEVICE, 2, &data)) m_history.SetSaveKind(ADR_BOOK_DEVICE);
        m_bDeviceModified = FALSE;
        (void)m_history.EndEdit(nullptr);
    }
    RefreshViews(TRUE);
}

void CContactbookDoc::OnSaveAll() {
    CAdrData data, before;
    if (!CopyCurrent(&data) || !CopyCurrent(&before)) return;
    const int file = SavePcFaxBook(&data);
    if (file == 0) m_bPcFaxModified = FALSE;
    else if (file != ADR_IO_CANCELLED) (void)Message(IDS_CANNOT_WRITE, MB_OK | MB_ICONEXCLAMATION);
    const int device = WriteToDevice(&data);
    if (device == 0) m_bDeviceModified = FALSE;
    else ReportDeviceError(device);
    if (device == 0) AfterDeviceSave(&data, &before, TRUE);
    else if (file == 0) CommitPcFax(&data);
    RefreshViews(TRUE);
}

void CContactbookDoc::OnSavePcFax() {
    CAdrData data;
    if (!CopyCurrent(&data)) return;
    const int r = SavePcFaxBook(&data);
    if (r == 0) {
        m_bPcFaxModified = FALSE;
        CommitPcFax(&data);
        RefreshViews(TRUE);
    } else if (r != ADR_IO_CANCELLED) {
        (void)Message(IDS_CANNOT_WRITE, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CContactbookDoc::OnSavePcFaxAs() {
    CAdrData data;
    if (!CopyCurrent(&data)) return;
    const int r = SavePcFaxBookAs(&data);
    if (r == 0) {
        m_bPcFaxModified = FALSE;
        CommitPcFax(&data);
        RefreshViews(TRUE);
    } else if (r != ADR_IO_CANCELLED) {
        (void)Message(IDS_CANNOT_WRITE, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CContactbookDoc::OnSavePrinter() {
    CAdrData data, before;
    if (!CopyCurrent(&data) || !CopyCurrent(&before)) return;
    const int r = WriteToDevice(&data);
    if (r != 0) {
        ReportDeviceError(r);
        return;
    }
    m_bDeviceModified = FALSE;
    AfterDeviceSave(&data, &before, FALSE);
    RefreshViews(TRUE);
}

void CContactbookDoc::OnNewFile() {
    if (m_bPcFaxModified && Message(IDS_ASK_NEW_FILE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m_strPcFaxPath.Empty();
    CAdrData data;
    (void)CopyCurrent(&data);
    clear(&data, {ADR_PCFAX_MEMBER, ADR_PCFAX_GROUP});
    CommitPcFax(&data);
    m_bPcFaxModified = FALSE;
    RefreshViews(TRUE);
}

void CContactbookDoc::OnOpenFile() {
    if (m_bPcFaxModified && Message(IDS_ASK_OPEN_FILE, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CString path;
    if (!AskFile(FALSE, path)) return;
    CAdrData data;
    const int r = m_io.OpenBookFile(path, &data, FALSE);
    if (r == 0) {
        m_strPcFaxPath = path;
        CommitPcFax(&data);
        m_bPcFaxModified = FALSE;
        RefreshViews(TRUE);
    } else if (r != ADR_IO_CANCELLED) {
        (void)Message(IDS_CANNOT_READ, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CContactbookDoc::OnImport() {
    CAdrData data;
    (void)CopyCurrent(&data);
    CbkConfig config;
    (void)m_userInfo.LoadConfig(config);
    const int mode = modelIdMode(config.nIdMode);
    const int freePcFax = data.CountFreeIds(mode, ADR_PCFAX_MEMBER);
    const int freeFax = m_bDeviceRead ? data.CountFreeIds(mode, ADR_AIOFAX_MEMBER) : 0;
    const int freeEmail = m_bDeviceRead ? data.CountFreeIds(mode, ADR_AIOEMAIL_MEMBER) : 0;
    int last = 0;
    const int r = m_io.ImportFile(m_bDeviceRead, mode, freePcFax, freeFax, freeEmail, last, &data);
    if (r == ADR_IO_CANCELLED) return;
    if (r != 0) {
        (void)Message(IDS_CANNOT_READ, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!m_history.BeginEdit()) return;
    for (WORD c : kAllCategories) m_history.GetWork()->ClearCategory(c);
    (void)m_history.MergeData(ADR_BOOK_ALL, 1, &data);
    if (last == 1 || last == 2) m_bDeviceModified = TRUE;
    else m_bPcFaxModified = TRUE;
    CAdrData previous;
    const BOOL stored = m_history.EndEdit(&previous);
    CMainFrame* frame = CbkFrame();
    if (stored && frame && frame->m_pTree) {
        // The selection follows the book the import filled.
        const int kind = frame->m_pTree->GetSelectedKind();
        const int target = last == 1 ? ADR_VIEW_FAX : last == 2 ? ADR_VIEW_EMAIL : ADR_VIEW_PCFAX;
        const bool keep = target == ADR_VIEW_PCFAX ? (kind == ADR_VIEW_BOOKS || kind == ADR_VIEW_PCFAX)
                                                    : (kind == ADR_VIEW_BOOKS || kind == ADR_VIEW_DEVICE || kind == target);
        if (keep) RefreshViews(TRUE);
        else frame->m_pTree->SelectKind(target);
    }
    (void)Message(IDS_IMPORT_DONE, MB_ICONINFORMATION);
}

void CContactbookDoc::OnExport() {
    CAdrData data;
    (void)CopyCurrent(&data);
    const int r = m_io.Export(&data);
    if (r == ADR_IO_CANCELLED) return;
    (void)Message(r == 0 ? IDS_EXPORT_DONE : IDS_CANNOT_WRITE, r == 0 ? MB_ICONINFORMATION : MB_OK | MB_ICONEXCLAMATION);
}

void CContactbookDoc::OnBackup() {
    if (m_bDeviceModified && Message(IDS_OVERWRITE_DEVICE, MB_YESNO | MB_ICONQUESTION) == IDYES) OnSaveAll();
    CAdrData data;
    (void)CopyCurrent(&data);
    const int r = m_io.Backup(&data);
    if (r == ADR_IO_CANCELLED) return;
    (void)Message(r == 0 ? IDS_BACKUP_DONE : IDS_CANNOT_WRITE, r == 0 ? MB_ICONINFORMATION : MB_OK | MB_ICONEXCLAMATION);
}

void CContactbookDoc::OnRestore() {
    CAdrData data;
    (void)CopyCurrent(&data);
    const int r = m_io.Restore(&data);
    if (r == ADR_IO_CANCELLED) return;
    if (r != 0) {
        (void)Message(IDS_CANNOT_READ, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!m_history.BeginEdit()) return;
    (void)m_history.AttachShareRecords(&data);
    for (WORD c : kDeviceCategories) m_history.GetWork()->ClearCategory(c);
    (void)m_history.MergeData(ADR_BOOK_DEVICE, 1, &data);
    m_bDeviceModified = TRUE;
    CAdrData previous;
    const BOOL stored = m_history.EndEdit(&previous);
    CMainFrame* frame = CbkFrame();
    if (stored && frame && frame->m_pTree) {
        const int kind = frame->m_pTree->GetSelectedKind();
        if (kind == ADR_VIEW_BOOKS || kind == ADR_VIEW_DEVICE) RefreshViews(TRUE);
        else frame->m_pTree->SelectKind(ADR_VIEW_DEVICE);
    }
    (void)Message(IDS_RESTORE_DONE, MB_ICONINFORMATION);
}

void CContactbookDoc::OnEmailSettings() {
    CAdrSubComm edited, untouched;
    if (const CAdrData* current = m_history.GetCurrent()) {
        current->GetSubComm(&edited);
        current->GetSubComm(&untouched);
    }
    CDlgEmailSubComm dialog(&edited, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK || edited.IsEqual(&untouched)) return;
    if (!m_history.BeginEdit()) return;
    (void)m_history.PutSubComm(&edited);
    m_bDeviceModified = TRUE;
    (void)m_history.EndEdit(nullptr);
}

void CContactbookDoc::OnEnvironment() {
    CDlgConfiguration dialog;
    (void)m_userInfo.LoadConfig(dialog.m_config);
    const int was = dialog.m_config.bRetrieveDevice;
    if (dialog.DoModal() != IDOK) return;
    (void)m_userInfo.SaveConfig(dialog.m_config);
    if (was && !dialog.m_config.bRetrieveDevice) {
        m_bDeviceRead = FALSE;
        RefreshViews(TRUE);
    }
}

void CContactbookDoc::OnCustomizeView() {
    CMainFrame* frame = CbkFrame();
    if (!frame || !frame->m_pList) return;
    CCbkListView* list = frame->m_pList;
    const int sortId = list->GetColumnId(list->m_nSortColumn);
    StoreColumnLayout(list->GetListCtrl());
    CDlgDisplayItemConfig dialog(m_arColumnOrder, m_arColumnData);
    if (dialog.DoModal() != IDOK) return;
    (void)list->RebuildColumns();
    // The sort column goes when it is no longer shown.
    list->m_nSortColumn = sortId >= 0 ? list->FindColumnIndex(sortId) : -1;
}

void CContactbookDoc::OnUndo() {
    if (m_history.Undo()) RefreshKeepingSelection();
}

void CContactbookDoc::OnRedo() {
    if (m_history.Redo()) RefreshKeepingSelection();
}

BOOL CContactbookDoc::CanCloseDocument() {
    if (!m_bPcFaxModified && !m_bDeviceModified) return TRUE;
    const int answer = Message(IDS_ASK_SAVE_CHANGES, MB_YESNOCANCEL | MB_ICONINFORMATION);
    if (answer == IDCANCEL) return FALSE;
    if (answer == IDYES) {
        if (m_strPcFaxPath.IsEmpty()) OnSavePcFaxAs();
        else OnSaveAll();
    }
    return TRUE;
}

// --- Editing ---
void CContactbookDoc::SelectedKeys(CArray<DWORD, DWORD>& keys) const {
    keys.RemoveAll();
    if (CMainFrame* frame = CbkFrame(); frame && frame->m_pList) (void)frame->m_pList->SelectedKeys(keys);
}

void CContactbookDoc::AfterEdit(const AdrEditResult& result) {
    if (result.stored) {
        if (result.device) m_bDeviceModified = TRUE;
        if (result.pcfax) m_bPcFaxModified = TRUE;
        RefreshKeepingSelection();
    }
    if (result.message != 0) (void)Message(result.message, MB_OK | MB_ICONINFORMATION);
}

// The rows selected before a change stay selected where they are still listed, so the detail
// pane goes on showing the row just edited.
void CContactbookDoc::RefreshKeepingSelection() {
    CMainFrame* frame = CbkFrame();
    if (!frame || !frame->m_pList) {
        RefreshViews(TRUE);
        return;
    }
    CArray<DWORD, DWORD> keys;
    (void)frame->m_pList->SelectedKeys(keys);
    RefreshViews(TRUE);
    frame->m_pList->Reselect(keys);
}

void CContactbookDoc::PasteRows(const DWORD* keys, int count, int nodeKind) {
    AdrClipboard source;
    if (count <= 0 || !AdrCopyRows(m_history, keys, count, source)) return;
    CbkConfig config;
    (void)m_userInfo.LoadConfig(config);
    AfterEdit(AdrPaste(m_history, source, nodeKind, config.nIdMode, AdrNow()));
}

void CContactbookDoc::AddMembers(const DWORD* keys, int count, DWORD groupKey) {
    AdrClipboard source;
    if (count <= 0 || !AdrCopyRows(m_history, keys, count, source)) return;
    AfterEdit(AdrAddMembers(m_history, source, groupKey));
}

void CContactbookDoc::OnNewObject(UINT nID) {
    WORD category = 0;
    switch (nID) {
    case ID_CBK_NEW_FAX_ENTRY: category = ADR_AIOFAX_MEMBER; break;
    case ID_CBK_NEW_FAX_GROUP: category = ADR_AIOFAX_GROUP; break;
    case ID_CBK_NEW_EMAIL_ENTRY: category = ADR_AIOEMAIL_MEMBER; break;
    case ID_CBK_NEW_EMAIL_GROUP: category = ADR_AIOEMAIL_GROUP; break;
    case ID_CBK_NEW_PCFAX_ENTRY: category = ADR_PCFAX_MEMBER; break;
    case ID_CBK_NEW_PCFAX_GROUP: category = ADR_PCFAX_GROUP; break;
    default: return;
    }
    // Device objects only once the device's book is here.
    if (category != ADR_PCFAX_MEMBER && category != ADR_PCFAX_GROUP && !m_bDeviceRead) return;
    CbkConfig config;
    (void)m_userInfo.LoadConfig(config);
    AfterEdit(AdrCommandNew(m_history, category, config.nIdMode, AdrNow()));
}

void CContactbookDoc::OnEdit() {
    CArray<DWORD, DWORD> keys;
    SelectedKeys(keys);
    if (keys.GetSize() != 1) return;
    AfterEdit(AdrCommandEdit(m_history, keys[0], AdrNow()));
}

void CContactbookDoc::OnDelete() {
    CArray<DWORD, DWORD> keys;
    SelectedKeys(keys);
    if (keys.GetSize() == 0) return;
    AfterEdit(AdrCommandDelete(m_history, keys.GetData(), int(keys.GetSize())));
}

void CContactbookDoc::OnCopy() {
    CArray<DWORD, DWORD> keys;
    SelectedKeys(keys);
    if (keys.GetSize() > 0) (void)AdrCopyRows(m_history, keys.GetData(), int(keys.GetSize()), m_clipboard);
}

void CContactbookDoc::OnPaste() {
    CMainFrame* frame = CbkFrame();
    const int kind = frame && frame->m_pTree ? frame->m_pTree->GetSelectedKind() : 0;
    if (!AdrCanPasteKind(&m_clipboard.objects, m_bDeviceChecked, kind)) return;
    CbkConfig config;
    (void)m_userInfo.LoadConfig(config);
    AfterEdit(AdrPaste(m_history, m_clipboard, kind, config.nIdMode, AdrNow()));
}

void CContactbookDoc::OnUpdateNeedsRow(CCmdUI* pCmdUI) {
    CArray<DWORD, DWORD> keys;
    SelectedKeys(keys);
    pCmdUI->Enable(keys.GetSize() == 1);
}

void CContactbookDoc::OnUpdateNeedsRows(CCmdUI* pCmdUI) {
    CArray<DWORD, DWORD> keys;
    SelectedKeys(keys);
    pCmdUI->Enable(keys.GetSize() > 0);
}

void CContactbookDoc::OnUpdatePaste(CCmdUI* pCmdUI) {
    CMainFrame* frame = CbkFrame();
    const int kind = frame && frame->m_pTree ? frame->m_pTree->GetSelectedKind() : 0;
    pCmdUI->Enable(AdrCanPasteKind(&m_clipboard.objects, m_bDeviceChecked, kind));
}

void CContactbookDoc::OnFind() {
    if (CMainFrame* frame = CbkFrame(); frame && frame->m_pList) frame->m_pList->OnFind();
}

#include "cbk_quick_setting.h"

#include <shlobj.h>

#include "cbk_elevated_client.h"
#include "cbk_share_helpers.h"
#include "contactbook_share_resource.h"
#include "wtext.h"

namespace {

CString Text(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

void Warn(UINT id) { AfxMessageBox(id, MB_OK, 0); }
void Inform(UINT id) { AfxMessageBox(id, MB_OK | MB_ICONINFORMATION, 0); }

}  // namespace

CCbkQuickSetting::CCbkQuickSetting(BOOL elevated) : m_bElevated(elevated) { m_cipher.Load(); }

CCbkQuickSetting::~CCbkQuickSetting() {
    if (m_pEasySetting) m_pEasySetting->Release();
    SecureZeroMemory(const_cast<LPWSTR>(m_strScanPassword.GetString()), size_t(m_strScanPassword.GetLength()) * sizeof(WCHAR));
}

int CCbkQuickSetting::SetShare(LPCWSTR folder, LPCWSTR shareName, LPCWSTR loginName, LPCWSTR password) {
    if (!m_bElevated) return ShareFolderLocal(folder, shareName, loginName, password);
    const CString remark = Text(IDS_SCAN_SHARE_REMARK);
    if (SetKyoyuElevated(&m_pEasySetting, m_hOwner, folder, shareName, loginName, password, remark) != 0) {
        Warn(IDS_FOLDER_NOT_SHARED);
        return -1;
    }
    return 0;
}

int CCbkQuickSetting::ClearShare(LPCWSTR computer, LPCWSTR shareName, LPCWSTR loginName) {
    if (!m_bElevated) return UnshareFolderLocal(computer, shareName, loginName, TRUE);
    const SHORT code = ClearKyoyuElevated(&m_pEasySetting, m_hOwner, computer, shareName, loginName);
    // Code 7 (the folder's entry left) counts as done.
    if (code != 0 && code != 7) {
        Warn(IDS_SHARING_NOT_DISABLED);
        return -1;
    }
    Inform(IDS_SHARING_DISABLED);
    return 0;
}

int CCbkQuickSetting::CreateScanUser(LPCWSTR user, LPCWSTR password) {
    if (!m_bElevated) return CreateScanUserLocal(user, password);
    const CString comment = Text(IDS_SCAN_USER_COMMENT);
    if (!CreateUserElevated(&m_pEasySetting, m_hOwner, user, password, comment)) {
        Warn(IDS_SCAN_USER_NOT_CREATED);
        return -1;
    }
    return 0;
}

int CCbkQuickSetting::DeleteScanUser(LPCWSTR user) {
    if (!m_bElevated) return DeleteScanUserLocal(user, TRUE);
    if (!DeleteUserElevated(&m_pEasySetting, m_hOwner, user)) {
        Warn(IDS_SCAN_USER_NOT_DELETED);
        return -1;
    }
    Inform(IDS_SCAN_USER_DELETED);
    return 0;
}

int CCbkQuickSetting::ApplyShareRecord(CAdrShareData* record) {
    if (!record) return 0;
    if (!record->m_bAutoShare) return 1;
    if (!record->m_bShared && !m_bScanUserCreated && record->m_bCreateUser) {
        if (CreateScanUser(m_strScanUser, m_strScanPassword) == 0) m_bScanUserCreated = 1;
    }
    if (!record->m_bShared) {
        if (SetShare(record->m_strFolder, record->m_strShareName, record->m_strLoginName, record->m_strPassword) != 0)
            return 0;
        record->m_bShared = 1;
    }
    return 1;
}

int CCbkQuickSetting::ClearShareRecord(CAdrShareData* record) {
    if (!record) return 0;
    if (!record->m_bAutoShare || !record->m_bShared) return 1;
    if (ClearShare(record->m_strComputer, record->m_strShareName, record->m_strLoginName) != 0) return 0;
    record->m_bShared = 0;
    return 1;
}

void CCbkQuickSetting::ReleaseUnusedScanUser(const std::vector<const CAdrShareData*>& records) {
    for (const CAdrShareData* r : records)
        if (r && r->m_bAutoShare && r->m_strLoginName == m_strScanUser && r->m_strPassword == m_strScanPassword) return;
    if (m_strScanUser.IsEmpty() || !IsExistingAccount(m_strScanUser)) return;
    if (DeleteScanUser(m_strScanUser) == 0) {
        m_bScanUserCreated = 0;
        m_strScanUser = CString();
        m_strScanPassword = CString();
    }
}

void CCbkQuickSetting::CheckShares(const std::vector<CAdrShareData*>& records) {
    for (CAdrShareData* r : records) {
        if (!r || r->m_wServerId == 0 || !GetShareNameOfFolder(r->m_strFolder).IsEmpty()) continue;
        CString question;
        question.Format(UINT(IDS_SHARE_LOST), r->m_strShareName.GetString());
        if (AfxMessageBox(question, MB_YESNO, 0) != IDYES) continue;
        if (!m_bScanUserCreated && !IsExistingAccount(m_strScanUser)) {
            if (CreateScanUser(m_strScanUser, m_strScanPassword) == 0) m_bScanUserCreated = 1;
        }
        if (SetShare(r->m_strFolder, r->m_strShareName, m_strScanUser, m_strScanPassword) == 0) r->m_bShared = 1;
    }
}

CString CCbkQuickSetting::QuickSettingFolder() {
    LPITEMIDLIST list = nullptr;
    WCHAR appData[MAX_PATH] = {};
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_APPDATA, &list)) || !SHGetPathFromIDListW(list, appData)) {
        ILFree(list);
        return CString();
    }
    ILFree(list);
    return CString(appData) + CString(WTEXT("\\Corvane\\M714e\\Contact Ledger\\"));
}

CString CCbkQuickSetting::QuickSettingFile() {
    const CString folder = QuickSettingFolder();
    return folder.IsEmpty() ? folder : folder + CString(WTEXT("Data.dat"));
}

void CCbkQuickSetting::Load() {
    CCbkQuickSettings read;
    switch (ReadQuickSettingFile(QuickSettingFile(), m_cipher, read)) {
    case CbkQuickRead::Missing:
    case CbkQuickRead::WrongVersion: return;
    case CbkQuickRead::Defect:
        // The file is left for the next save to replace: what it held may still be read by hand.
        Warn(IDS_QUICK_FILE_DEFECT);
        m_bScanUserCreated = 0;
        m_strScanUser = CString();
        m_strScanPassword = CString();
        m_records.clear();
        return;
    case CbkQuickRead::Loaded:
        m_bScanUserCreated = read.m_bScanUserCreated;
        m_strScanUser = read.m_strScanUser;
        m_strScanPassword = read.m_strScanPassword;
        m_records = std::move(read.m_records);
        return;
    }
}

BOOL CCbkQuickSetting::Save() const {
    CCbkQuickSettings out;
    out.m_bScanUserCreated = m_bScanUserCreated;
    out.m_strScanUser = m_strScanUser;
    out.m_strScanPassword = m_strScanPassword;
    for (const auto& r : m_records) out.m_records.push_back(std::make_unique<CAdrShareData>(*r));
    CString folder = QuickSettingFolder();
    if (folder.IsEmpty()) return FALSE;
    return WriteQuickSettingFile(folder.Left(folder.GetLength() - 1), QuickSettingFile(), m_cipher, out);
}

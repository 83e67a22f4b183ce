// The SMB quick setting's account and share work for the document: the scan user and the
// shared-folder records, applied through the elevated object (Windows 6 and later) or in-process,
// each failure reported once by the operation that failed; and the records kept in Data.dat.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

#include "adr_data.h"
#include "cbk_quick_file.h"
#include "contactbookutil.h"

class CCbkQuickSetting {
public:
    explicit CCbkQuickSetting(BOOL elevated);
    CCbkQuickSetting(const CCbkQuickSetting&) = delete;
    CCbkQuickSetting& operator=(const CCbkQuickSetting&) = delete;
    ~CCbkQuickSetting();

    void SetOwner(HWND owner) { m_hOwner = owner; }

    // 0 on success, -1 after its message.
    int SetShare(LPCWSTR folder, LPCWSTR shareName, LPCWSTR loginName, LPCWSTR password);
    int ClearShare(LPCWSTR computer, LPCWSTR shareName, LPCWSTR loginName);
    int CreateScanUser(LPCWSTR user, LPCWSTR password);
    int DeleteScanUser(LPCWSTR user);

    // 1 done (or nothing to do), 0 failed or no record.
    int ApplyShareRecord(CAdrShareData* record);
    int ClearShareRecord(CAdrShareData* record);
    // After the records changed: deletes the scan user when no auto-shared record uses it.
    void ReleaseUnusedScanUser(const std::vector<const CAdrShareData*>& records);
    // Each record whose folder is no longer shared: message 104, and Yes shares it again
    // (creating the scan user first when it is gone).
    void CheckShares(const std::vector<CAdrShareData*>& records);

    // The quick-setting file in the user's application data; a damaged file shows message 191,
    // forgets what it held and is left for the next save to replace.
    static CString QuickSettingFolder();
    static CString QuickSettingFile();
    void Load();
    BOOL Save() const;

    BYTE m_bScanUserCreated = 0;
    CString m_strScanUser;
    CString m_strScanPassword;
    BOOL m_bElevated;
    IEasySetting* m_pEasySetting = nullptr;
    std::vector<std::unique_ptr<CAdrShareData>> m_records;

private:
    HWND m_hOwner = nullptr;
    CCbkQuickCipher m_cipher;
};

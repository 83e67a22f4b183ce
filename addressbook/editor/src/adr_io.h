// CAdrInputOutput: the address book program's only caller of bookport. It reads and writes the
// device's book, opens, saves, imports, exports, backs up and restores, keeping the data sets
// last read or written so that a device write sends only what changed. Every operation answers
// an IoResult; a failed load leaves the caller's holder for the caller to drop.
#pragma once

#include "adr_convert.h"

class CAdrInputOutput {
public:
    // Binds bookport and sets its language.
    explicit CAdrInputOutput(WORD language = 1033);
    CAdrInputOutput(const CAdrInputOutput&) = delete;
    CAdrInputOutput& operator=(const CAdrInputOutput&) = delete;
    // Releases both data sets and wipes the passcode.
    virtual ~CAdrInputOutput();

    // Whether bookport was found; without it every operation fails.
    BOOL IsReady() const { return m_bookport.IsLoaded(); }
    // The device book has been read since the program started.
    BOOL IsDeviceRead() const { return m_hDevice != nullptr; }

    IoResult ReadDevice(CAdrData* model);
    IoResult WriteDevice(CAdrData* model);
    IoResult ReadBookFile(LPCWSTR path, CAdrData* model);
    IoResult WriteBookFile(CAdrData* model, LPCWSTR path);
    IoResult UpdateBookFile(CAdrData* model, LPCWSTR path);
    CString GetDefaultBookPath() const;
    BOOL EnsureDefaultBookFile(CString& path);
    IoResult OpenBookFile(CString& path, CAdrData* model, BOOL fallback);
    IoResult ImportFile(BOOL deviceRead, int idMode, int freePcFax, int freeFax, int freeEmail, int& lastCategory,
                        CAdrData* model);
    IoResult Export(CAdrData* model);
    IoResult Backup(CAdrData* model);
    IoResult Restore(CAdrData* model);

protected:
    // The export source dialog: IDOK with the choice (0 PC-fax, 1 fax, 2 e-mail) and the path.
    virtual INT_PTR RunExportDialog(int& choice, CString& path);
    // A backup file to write or read; FALSE when the user closed the dialog.
    virtual BOOL AskBackupPath(BOOL save, CString& path);

private:
    IoResult DeviceSetToModel(HADRBOOK h, CAdrData* model);
    IoResult ModelToDeviceSet(CAdrData* model, HADRBOOK h);
    static void ClearDeviceCategories(CAdrData* model);
    // The passcode step until the device accepts or the step fails; 0, or the step's code.
    DWORD Certify();
    HADRBOOK NewSet() const { return m_bookport.create(); }
    void Release(HADRBOOK& h) const;

    CAdrBookport m_bookport;
    HADRBOOK m_hPcFax = nullptr;
    HADRBOOK m_hDevice = nullptr;
    WCHAR m_szDevice[261] = {};
    // Only here, for this run: never written anywhere.
    WCHAR m_szPasscode[261] = {};
};

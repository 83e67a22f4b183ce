// The device and file bridge over bookport.
#include "adr_io.h"

#include "adr_dlg_export.h"
#include "contactbook_resource.h"

#include <afxwin.h>
#include <commdlg.h>
#include <shlobj.h>

namespace {

constexpr DWORD kReadFlags = 8;       // with the device's passcode lock tested
constexpr DWORD kUpdateFlags = 40;
constexpr DWORD kCertifyFlags = 31;   // the buffer's passcode first, then the prompt
constexpr DWORD kFileUpdateFlags = 32;
constexpr DWORD kImportFlags = 512;
constexpr DWORD kBackupFlags = 23;
constexpr DWORD kImportAll = 14, kImportPcFax = 2;

bool Succeeded(DWORD code) { return code == ABIF_OK || AbifIsNotice(code); }

// A device code as the operation's result: cancel, in use and busy keep their meaning.
IoResult DeviceResult(DWORD code, IoResult own) {
    switch (code) {
    case ABIF_E_CANCELLED: return ADR_IO_CANCELLED;
    case ABIF_E_INUSE: return ADR_IO_IN_USE;
    case ABIF_E_BUSY: return ADR_IO_BUSY;
    default: return own;
    }
}

// A filter string of the resources, its bars turned into the terminators the dialog reads.
CString Filter(UINT id) {
    CString filter;
    filter.LoadString(id);
    for (int i = 0; i < filter.GetLength(); ++i)
        if (filter[i] == '|') filter.SetAt(i, 0);
    return filter;
}

}  // namespace

CAdrInputOutput::CAdrInputOutput(WORD language) {
    if (m_bookport.Load()) m_bookport.initialize(language);
}

CAdrInputOutput::~CAdrInputOutput() {
    Release(m_hPcFax);
    Release(m_hDevice);
    volatile WCHAR* p = m_szPasscode;
    for (size_t i = 0; i < sizeof m_szPasscode / sizeof m_szPasscode[0]; ++i) p[i] = 0;
}

void CAdrInputOutput::Release(HADRBOOK& h) const {
    if (h && m_bookport.IsLoaded()) m_bookport.destroy(h);
    h = nullptr;
}

void CAdrInputOutput::ClearDeviceCategories(CAdrData* model) {
    for (WORD c : {ADR_AIOFAX_MEMBER, ADR_AIOEMAIL_MEMBER, ADR_AIOSERVER_MEMBER, ADR_AIOFAX_GROUP, ADR_AIOEMAIL_GROUP})
        model->ClearCategory(c);
}

IoResult CAdrInputOutput::DeviceSetToModel(HADRBOOK h, CAdrData* model) {
    const CAdrBookport& b = m_bookport;
    IoResult r = LoadFaxEntries(b, *model, h, FALSE, 0);
    if (!r) r = LoadFaxGroups(b, *model, h);
    if (!r) r = LoadEmailEntries(b, *model, h, FALSE, 0);
    if (!r) r = LoadEmailGroups(b, *model, h);
    if (!r) r = LoadServerEntries(b, *model, h);
    if (!r) r = LoadEmailMessage(b, *model, h);
    return r;
}

IoResult CAdrInputOutput::ModelToDeviceSet(CAdrData* model, HADRBOOK h) {
    const CAdrBookport& b = m_bookport;
    IoResult r = StoreFaxEntries(b, h, *model);
    if (!r) r = StoreFaxGroups(b, h, *model);
    if (!r) r = StoreEmailEntries(b, h, *model);
    if (!r) r = StoreEmailGroups(b, h, *model);
    if (!r) r = StoreServerEntries(b, h, *model);
    if (!r) r = StoreEmailMessage(b, h, *model);
    return r;
}

DWORD CAdrInputOutput::Certify() { return m_bookport.certify(m_szDevice, kCertifyFlags, m_szPasscode); }

IoResult CAdrInputOutput::ReadDevice(CAdrData* model) {
    if (!IsReady() || !model) return ADR_IO_READ;
    try {
        const DWORD status = m_bookport.getStatus(m_szDevice, 0);
        if ((status & 0xFF000000) != ABIF_S_STATUS) return DeviceResult(status, ADR_IO_NO_ANSWER);
        HADRBOOK fresh = NewSet();
        if (!fresh) return ADR_IO_READ;
        DWORD rc = m_bookport.readDevice(m_szDevice, fresh, kReadFlags, m_szPasscode);
        while (rc == ABIF_E_PASSCODE) {
            const DWORD step = Certify();
            if (step != ABIF_OK) {
                Release(fresh);
                return DeviceResult(step, ADR_IO_PASSCODE);
            }
            rc = m_bookport.readDevice(m_szDevice, fresh, kReadFlags, m_szPasscode);
        }
        if (!Succeeded(rc)) {
            Release(fresh);
            return DeviceResult(rc, ADR_IO_READ);
        }
        ClearDeviceCategories(model);
        if (const IoResult r = DeviceSetToModel(fresh, model)) {
            Release(fresh);
            return r;
        }
        Release(m_hDevice);
        m_hDevice = fresh;
        return ADR_IO_OK;
    } catch (int) {
        return ADR_IO_CONVERT;
    }
}

IoResult CAdrInputOutput::WriteDevice(CAdrData* model) {
    if (!IsReady() || !model) return ADR_IO_WRITE;
    try {
        HADRBOOK edited = NewSet();
        if (!edited) return ADR_IO_WRITE;
        if (const IoResult r = ModelToDeviceSet(model, edited)) {
            Release(edited);
            return r;
        }
        HADRBOOK result = NewSet();
        // Without a book read first, the device's is compared with an empty one.
        HADRBOOK base = m_hDevice ? m_hDevice : NewSet();
        auto releaseAll = [&] {
            Release(edited);
            Release(result);
            if (base != m_hDevice) Release(base);
        };
        DWORD rc = m_bookport.updateDevice(m_szDevice, base, edited, result, kUpdateFlags, m_szPasscode);
        while (rc == ABIF_E_PASSCODE) {
            const DWORD step = Certify();
            if (step != ABIF_OK) {
                releaseAll();
                return DeviceResult(step, ADR_IO_PASSCODE);
            }
            rc = m_bookport.updateDevice(m_szDevice, base, edited, result, kUpdateFlags, m_szPasscode);
        }
        if (!Succeeded(rc)) {
            releaseAll();
            return DeviceResult(rc, ADR_IO_WRITE);
        }
        if (base != m_hDevice) Release(base);
        Release(m_hDevice);
        m_hDevice = result;
        ClearDeviceCategories(model);
        const IoResult r = DeviceSetToModel(result, model);
        Release(edited);
        return r;
    } catch (int) {
        return ADR_IO_CONVERT;
    }
}

IoResult CAdrInputOutput::ReadBookFile(LPCWSTR path, CAdrData* model) {
    if (!IsReady() || !model || !path) return ADR_IO_READ;
    model->ClearCategory(ADR_PCFAX_MEMBER);
    model->ClearCategory(ADR_PCFAX_GROUP);
    HADRBOOK fresh = NewSet();
    if (!fresh) return ADR_IO_READ;
    if (m_bookport.readFile(path, fresh, 0) != ABIF_OK) {
        Release(fresh);
        return ADR_IO_READ;
    }
    IoResult r = LoadPcFaxEntries(m_bookport, *model, fresh, FALSE);
    if (!r) r = LoadPcFaxGroups(m_bookport, *model, fresh);
    if (r) {
        Release(fresh);
        return r;
    }
    Release(m_hPcFax);
    m_hPcFax = fresh;
    return ADR_IO_OK;
}

IoResult CAdrInputOutput::WriteBookFile(CAdrData* model, LPCWSTR path) {
    if (!model) return ADR_IO_NOTHING;
    if (!IsReady() || !path) return ADR_IO_WRITE;
    HADRBOOK fresh = NewSet();
    if (!fresh) return ADR_IO_WRITE;
    IoResult r = StorePcFaxEntries(m_bookport, fresh, *model);
    if (!r) r = StorePcFaxGroups(m_bookport, fresh, *model);
    if (r) {
        Release(fresh);
        return r;
    }
    if (!Succeeded(m_bookport.writeFile(path, fresh, 0))) {
        Release(fresh);
        return ADR_IO_WRITE;
    }
    Release(m_hPcFax);
    m_hPcFax = fresh;
    return ADR_IO_OK;
}

IoResult CAdrInputOutput::UpdateBookFile(CAdrData* model, LPCWSTR path) {
    if (!model) return ADR_IO_NOTHING;
    if (!IsReady() || !path) return ADR_IO_WRITE;
    HADRBOOK edited = NewSet(), result = NewSet();
    HADRBOOK base = m_hPcFax ? m_hPcFax : NewSet();
    auto releaseAll = [&] {
        Release(edited);
        Release(result);
        if (base != m_hPcFax) Release(base);
    };
    IoResult r = StorePcFaxEntries(m_bookport, edited, *model);
    if (!r) r = StorePcFaxGroups(m_bookport, edited, *model);
    if (r) {
        releaseAll();
        return r;
    }
    if (!Succeeded(m_bookport.updateFile(path, base, edited, result, kFileUpdateFlags))) {
        releaseAll();
        return ADR_IO_WRITE;
    }
    if (base != m_hPcFax) Release(base);
    Release(edited);
    Release(m_hPcFax);
    m_hPcFax = result;
    return ADR_IO_OK;
}

CString CAdrInputOutput::GetDefaultBookPath() const {
    CString name, extension;
    name.LoadString(IDS_DEFAULT_BOOK_NAME);
    extension.LoadString(IDS_BOOK_EXTENSION);
    CString file = name + WTEXT(".") + extension;
    LPITEMIDLIST list = nullptr;
    CString folder;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list)) && list) {
        WCHAR path[MAX_PATH];
        if (SHGetPathFromIDListW(list, path)) folder = path;
        IMalloc* malloc = nullptr;
        if (SUCCEEDED(SHGetMalloc(&malloc)) && malloc) {
            malloc->Free(list);
            malloc->Release();
        }
    }
    return folder.IsEmpty() ? file : folder + WTEXT("\\") + file;
}

BOOL CAdrInputOutput::EnsureDefaultBookFile(CString& path) {
    path.Empty();
    if (!IsReady()) return FALSE;
    const CString target = GetDefaultBookPath();
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(target, &found);
    HADRBOOK scratch = NewSet();
    if (!scratch) {
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        return FALSE;
    }
    DWORD rc;
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        rc = m_bookport.readFile(target, scratch, 0);
    } else {
        rc = m_bookport.writeFile(target, scratch, 0);
    }
    Release(scratch);
    if (!Succeeded(rc)) return FALSE;
    path = target;
    return TRUE;
}

IoResult CAdrInputOutput::OpenBookFile(CString& path, CAdrData* model, BOOL fallback) {
    if (path.IsEmpty() && !EnsureDefaultBookFile(path)) {
        path.Empty();
        return ADR_IO_OK;
    }
    const IoResult r = ReadBookFile(path, model);
    if (r == ADR_IO_OK) return r;
    if (!fallback) return r;
    // The damaged file stays as it is: the default book is opened in its place.
    const CString target = GetDefaultBookPath();
    CString ensured;
    if (path != target && !EnsureDefaultBookFile(ensured)) {
        path.Empty();
        return ADR_IO_OK;
    }
    path = ReadBookFile(target, model) == ADR_IO_OK ? target : CString();
    return ADR_IO_OK;
}

IoResult CAdrInputOutput::ImportFile(BOOL deviceRead, int idMode, int freePcFax, int freeFax, int freeEmail,
                                     int& lastCategory, CAdrData* model) {
    if (!IsReady() || !model) return ADR_IO_IMPORT;
    HADRBOOK fresh = NewSet();
    if (!fresh) return ADR_IO_IMPORT;
    m_bookport.myFax.setLimit(fresh, freePcFax);
    m_bookport.fax.setLimit(fresh, freeFax);
    m_bookport.eMail.setLimit(fresh, freeEmail);
    const DWORD rc = m_bookport.importFile(0, WTEXT(""), deviceRead ? kImportAll : kImportPcFax, fresh, kImportFlags);
    if (!Succeeded(rc)) {
        Release(fresh);
        return rc == ABIF_E_CANCELLED ? ADR_IO_CANCELLED : ADR_IO_IMPORT;
    }
    IoResult r = ADR_IO_OK;
    if (m_bookport.myFax.getCount(fresh) > 0) {
        r = LoadPcFaxEntries(m_bookport, *model, fresh, TRUE);
        lastCategory = 0;
    }
    if (!r && m_bookport.fax.getCount(fresh) > 0) {
        r = LoadFaxEntries(m_bookport, *model, fresh, TRUE, idMode);
        lastCategory = 1;
    }
    if (!r && m_bookport.eMail.getCount(fresh) > 0) {
        r = LoadEmailEntries(m_bookport, *model, fresh, TRUE, idMode);
        lastCategory = 2;
    }
    Release(fresh);
    return r;
}

INT_PTR CAdrInputOutput::RunExportDialog(int& choice, CString& path) {
    CDlgExportFrom dialog(IsDeviceRead());
    const INT_PTR answer = dialog.DoModal();
    choice = dialog.m_nResult;
    path = dialog.GetPath();
    return answer;
}

IoResult CAdrInputOutput::Export(CAdrData* model) {
    if (!model) return ADR_IO_EXPORT;
    int choice = -1;
    CString path;
    if (RunExportDialog(choice, path) != IDOK) return ADR_IO_CANCELLED;
    static const DWORD kinds[] = {1, 2, 4};  // bookport's PC-fax, fax and e-mail entries
    if (choice < 0 || choice > 2 || !IsReady()) return ADR_IO_EXPORT;
    HADRBOOK fresh = NewSet();
    if (!fresh) return ADR_IO_EXPORT;
    const IoResult r = choice == 0   ? StorePcFaxEntries(m_bookport, fresh, *model)
                       : choice == 1 ? StoreFaxEntries(m_bookport, fresh, *model)
                                     : StoreEmailEntries(m_bookport, fresh, *model);
    if (r) {
        Release(fresh);
        return r;
    }
    const DWORD rc = m_bookport.exportFile(path, kinds[choice], fresh);
    Release(fresh);
    return Succeeded(rc) ? ADR_IO_OK : ADR_IO_EXPORT;
}

BOOL CAdrInputOutput::AskBackupPath(BOOL save, CString& path) {
    const CString filter = Filter(IDS_BACKUP_FILTER);
    CString extension;
    extension.LoadString(IDS_BACKUP_EXTENSION);
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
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

IoResult CAdrInputOutput::Backup(CAdrData* model) {
    if (!model) return ADR_IO_WRITE;
    CString chosen;
    if (!AskBackupPath(TRUE, chosen)) return ADR_IO_CANCELLED;
    if (!IsReady()) return ADR_IO_WRITE;
    HADRBOOK fresh = NewSet();
    if (!fresh) return ADR_IO_WRITE;
    if (const IoResult r = ModelToDeviceSet(model, fresh)) {
        Release(fresh);
        return r;
    }
    WCHAR path[261] = {};
    const int n = chosen.GetLength() < 260 ? chosen.GetLength() : 260;
    for (int i = 0; i < n; ++i) path[i] = chosen[i];
    const DWORD rc = m_bookport.backup(path, fresh, kBackupFlags);
    Release(fresh);
    if (Succeeded(rc)) return ADR_IO_OK;
    return rc == ABIF_E_CANCELLED ? ADR_IO_CANCELLED : ADR_IO_WRITE;
}

IoResult CAdrInputOutput::Restore(CAdrData* model) {
    if (!model) return ADR_IO_READ;
    CString chosen;
    if (!AskBackupPath(FALSE, chosen)) return ADR_IO_CANCELLED;
    if (!IsReady()) return ADR_IO_READ;
    HADRBOOK fresh = NewSet();
    if (!fresh) return ADR_IO_READ;
    const DWORD rc = m_bookport.restore(chosen, fresh, kBackupFlags);
    if (!Succeeded(rc)) {
        Release(fresh);
        return rc == ABIF_E_CANCELLED ? ADR_IO_CANCELLED : ADR_IO_READ;
    }
    ClearDeviceCategories(model);
    const IoResult r = DeviceSetToModel(fresh, model);
    Release(fresh);
    return r;
}

// The exported functions: handles checked against the live set before anything else, no
// exception past the border, results as codes.
#include "bookport.h"

#include "abif_app.h"
#include "abif_cipher.h"
#include "abif_data.h"
#include "csv_file.h"
#include "device_job.h"
#include "gad_file.h"
#include "import_wizard.h"
#include "pab_backup.h"

#include <afxwin.h>

#include <mutex>
#include <new>
#include <unordered_set>

using abif::CAbifData;

namespace {

// Handles are recognised by membership, never by reading through them: a freed or stray
// pointer is refused without being touched.
struct LiveHandles {
    std::mutex lock;
    std::unordered_set<const void*> set;
};
LiveHandles& live() {
    static LiveHandles h;
    return h;
}

CAbifData* checked(HABIFDATA h) {
    if (!h) return nullptr;
    LiveHandles& l = live();
    std::lock_guard g(l.lock);
    return l.set.count(h) ? static_cast<CAbifData*>(h) : nullptr;
}

template <class T> DWORD add(HABIFDATA h, abif::CArray2<T> CAbifData::*cat, LONG count, const T* records) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    if (!records) return ABIF_E_NULL;
    for (LONG i = 0; i < count; ++i) {
        if (DWORD rc = (d->*cat).Add(records[i])) return rc;
    }
    return ABIF_OK;
}

template <class T> DWORD getAt(HABIFDATA h, abif::CArray2<T> CAbifData::*cat, LONG index, T* out) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    if (!out) return ABIF_E_NULL;
    if (index < 0 || index >= (d->*cat).count()) return ABIF_E_INDEX;
    *out = (d->*cat).at(size_t(index));
    return ABIF_OK;
}

template <class T> LONG getCount(HABIFDATA h, abif::CArray2<T> CAbifData::*cat) {
    CAbifData* d = checked(h);
    return d ? (d->*cat).count() : LONG(ABIF_E_HANDLE);
}

template <class T> DWORD setLimit(HABIFDATA h, abif::CArray2<T> CAbifData::*cat, LONG limit) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    (d->*cat).limit = limit < 0 ? abif::kNoLimit : limit;
    return ABIF_OK;
}

}  // namespace

// The four exports of one category: Add, GetAt, GetCount and SetLimit, one a line.
#define ABIF_CATEGORY(Cat, Rec, member)                                                                       \
    extern "C" __declspec(dllexport) DWORD WINAPI ABIFData_Add_##Cat(HABIFDATA h, LONG n, const Rec* r) {       \
        return add(h, &CAbifData::member, n, r);                                                                \
    }                                                                                                           \
    extern "C" __declspec(dllexport) DWORD WINAPI ABIFData_GetAt_##Cat(HABIFDATA h, LONG i, Rec* r) {           \
        return getAt(h, &CAbifData::member, i, r);                                                              \
    }                                                                                                           \
    extern "C" __declspec(dllexport) LONG WINAPI ABIFData_GetCount_##Cat(HABIFDATA h) {                         \
        return getCount(h, &CAbifData::member);                                                                 \
    }                                                                                                           \
    extern "C" __declspec(dllexport) DWORD WINAPI ABIFData_SetLimit_##Cat(HABIFDATA h, LONG l) {                \
        return setLimit(h, &CAbifData::member, l);                                                              \
    }

ABIF_CATEGORY(MyFax, CAbifMyFaxData, myFax)
ABIF_CATEGORY(MyFaxGroup, CAbifMyFaxGroupData, myFaxGroup)
ABIF_CATEGORY(Fax, CAbifFaxData, fax)
ABIF_CATEGORY(FaxGroup, CAbifFaxGroupData, faxGroup)
ABIF_CATEGORY(EMail, CAbifEMailData, eMail)
ABIF_CATEGORY(EMailGroup, CAbifEMailGroupData, eMailGroup)
ABIF_CATEGORY(ServerAddress, CAbifServerAddressData, server)
ABIF_CATEGORY(EMailSubject, CAbifEMailSubjectData, subject)
ABIF_CATEGORY(EMailBody, CAbifEMailBodyData, body)

extern "C" __declspec(dllexport) HABIFDATA WINAPI ABIFData_Create(void) {
    CAbifData* d = new (std::nothrow) CAbifData;
    if (!d) return nullptr;
    LiveHandles& l = live();
    std::lock_guard g(l.lock);
    try {
        l.set.insert(d);
    } catch (const std::bad_alloc&) {
        delete d;
        return nullptr;
    }
    return d;
}

extern "C" __declspec(dllexport) void WINAPI ABIFData_Delete(HABIFDATA h) {
    LiveHandles& l = live();
    std::lock_guard g(l.lock);
    if (l.set.erase(h)) delete static_cast<CAbifData*>(h);
}

// Runs an export's body: no exception leaves the library.
template <class F> DWORD guarded(F&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ABIF_E_MEMORY;
    } catch (...) {
        return ABIF_E_FAILED;
    }
}

extern "C" __declspec(dllexport) DWORD WINAPI AbifDevice_GetStatus(LPWSTR deviceName, DWORD flags) {
    return guarded([&] { return abif::DoDeviceGetStatus(deviceName, flags); });
}

extern "C" __declspec(dllexport) DWORD WINAPI AbifDevice_CertificationPassword(LPWSTR deviceName, DWORD flags,
                                                                              LPWSTR passcode) {
    return guarded([&] { return abif::DoDeviceCertificationPassword(deviceName, flags, passcode); });
}

extern "C" __declspec(dllexport) DWORD WINAPI AbifDevice_ReadData(LPWSTR deviceName, HABIFDATA h, DWORD flags,
                                                                 LPCWSTR passcode) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    return guarded([&] { return abif::DoDeviceReadData(deviceName, *d, flags, passcode); });
}

extern "C" __declspec(dllexport) DWORD WINAPI AbifDevice_UpdateData(LPWSTR deviceName, HABIFDATA original,
                                                                   HABIFDATA edited, HABIFDATA result, DWORD flags,
                                                                   LPCWSTR passcode) {
    CAbifData* base = checked(original);
    CAbifData* changed = checked(edited);
    CAbifData* target = checked(result);
    if (!base || !changed || !target) return ABIF_E_HANDLE;
    return guarded([&] { return abif::DoDeviceUpdateData(deviceName, *base, *changed, *target, flags, passcode); });
}

extern "C" __declspec(dllexport) DWORD WINAPI AbifGADFile_Read(LPCWSTR path, HABIFDATA h, DWORD) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    if (!path) return ABIF_E_NULL;
    return guarded([&] { return abif::CGADUtil::Read(path, *d); });
}

extern "C" __declspec(dllexport) DWORD WINAPI AbifGADFile_Write(LPCWSTR path, HABIFDATA h, DWORD) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    if (!path) return ABIF_E_NULL;
    return guarded([&] { return abif::CGADUtil::Write(path, *d); });
}

extern "C" __declspec(dllexport) DWORD WINAPI AbifGADFile_Update(LPCWSTR path, HABIFDATA base, HABIFDATA edited,
                                                                 HABIFDATA result, DWORD flags) {
    CAbifData* b = checked(base);
    CAbifData* e = checked(edited);
    CAbifData* r = checked(result);
    if (!b || !e || !r) return ABIF_E_HANDLE;
    if (!path) return ABIF_E_NULL;
    return guarded([&] { return abif::CGADUtil::Update(path, *b, *e, *r, flags); });
}

extern "C" __declspec(dllexport) DWORD WINAPI AbifGADFile_Add(LPCWSTR path, HABIFDATA h, DWORD) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    if (!path) return ABIF_E_NULL;
    return guarded([&] { return abif::CGADUtil::Add(path, *d); });
}

namespace {

// Lock objects, recognised by membership like the containers.
LiveHandles& liveLocks() {
    static LiveHandles h;
    return h;
}

}  // namespace

extern "C" __declspec(dllexport) void* WINAPI AbifGADFile_Lock(LPCWSTR path) {
    if (!path) return nullptr;
    LiveHandles& l = liveLocks();
    try {
        std::lock_guard g(l.lock);
        l.set.reserve(l.set.size() + 1);
        abif::CGADFile* f = abif::CGADUtil::Lock(path);
        if (f) l.set.insert(f);
        return f;
    } catch (...) {
        return nullptr;
    }
}

extern "C" __declspec(dllexport) void WINAPI AbifGADFile_Unlock(void* lock) {
    if (!lock) return;
    LiveHandles& l = liveLocks();
    {
        std::lock_guard g(l.lock);
        if (!l.set.erase(lock)) return;
    }
    abif::CGADUtil::Unlock(static_cast<abif::CGADFile*>(lock));
}

extern "C" __declspec(dllexport) DWORD WINAPI Abif_Export(LPCWSTR path, DWORD kind, HABIFDATA h) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    if (!path) return ABIF_E_NULL;
    return guarded([&] { return abif::ExportCsv(path, int(kind), *d); });
}

extern "C" __declspec(dllexport) DWORD WINAPI Abif_Import(DWORD kind, LPCWSTR path, DWORD destinations, HABIFDATA h,
                                                           DWORD flags) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    return guarded([&] { return abif::RunImport(int(kind), path, int(destinations), *d, int(flags)); });
}

extern "C" __declspec(dllexport) DWORD WINAPI Abif_PabBackup(LPCWSTR path, HABIFDATA h, DWORD) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    if (!path) return ABIF_E_NULL;
    return guarded([&] { return abif::CPabUtil::DoBackup(path, *d); });
}

extern "C" __declspec(dllexport) DWORD WINAPI Abif_PabRestore(LPCWSTR path, HABIFDATA h, DWORD) {
    CAbifData* d = checked(h);
    if (!d) return ABIF_E_HANDLE;
    if (!path) return ABIF_E_NULL;
    return guarded([&] { return abif::CPabUtil::DoRestore(path, *d); });
}

extern "C" __declspec(dllexport) DWORD WINAPI Abif_Initialize(WORD language) {
    abif::setThreadLanguage(language);
    return ABIF_OK;
}

extern "C" __declspec(dllexport) DWORD WINAPI Abif_SetHelpFileName(LPCWSTR path) {
    try {
        abif::setHelpFile(path);
    } catch (const std::bad_alloc&) {
    }
    return ABIF_OK;
}

extern "C" __declspec(dllexport) LONG WINAPI Abif_Encode(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in,
                                                          LONG length) {
    return abif::blowfishEncrypt(key, keyLength, out, in, length, abif::BlockOrder::LittleEndian);
}

extern "C" __declspec(dllexport) DWORD WINAPI Abif_Decode(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in,
                                                           LONG length) {
    abif::blowfishDecrypt(key, keyLength, out, in, length, abif::BlockOrder::LittleEndian);
    return 0;
}

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        abif::setLibraryModule(instance);
        // The class library's own lookups search the library's resources, not the program's.
        AfxSetResourceHandle(instance);
        abif::InitInstance();
    } else if (reason == DLL_PROCESS_DETACH) {
        abif::ExitInstance();
    }
    return TRUE;
}

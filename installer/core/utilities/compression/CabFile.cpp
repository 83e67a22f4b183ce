// CabFile: the cabinet library's file calls on a disk file, through the system's file calls.
// The C runtime's open flags the library passes are read for their access and creation bits.
#include "CabFile.h"

#include <cstring>

#include "ZantoUtilities.h"

namespace {

const int kOpenWriteOnly = 0x0001;
const int kOpenReadWrite = 0x0002;
const int kOpenCreate = 0x0100;
const int kOpenTruncate = 0x0200;
const int kOpenExclusive = 0x0400;
// The attributes a cabinet entry keeps: read-only, hidden, system, archive.
const DWORD kEntryAttributes = 0x27;

HANDLE asHandle(INT_PTR handle) { return reinterpret_cast<HANDLE>(handle); }
const WCHAR* lastErrorText() {
    static thread_local CXString text;
    text = ZantoUtilities::FormatLastErrorDisplayString(GetLastError());
    return text;
}
std::vector<char> narrowName(const CXString& name) { return name.GetAsMultiByte(); }

}  // namespace

CabFile::CabFile(const CXString& name) : CabAbstractFile(name, true) {}
CabFile::CabFile(const char* name) : CabAbstractFile(CXString(name), true) {}
CabFile::CabFile(INT_PTR openHandle) : CabAbstractFile(CXString(), true) {
    m_instances.push_back(std::make_unique<CabOpenFileInstance>(openHandle));
}
CabFile::~CabFile() { DoCommonDestroy(); }

void CabFile::Fail(int& err, const CXString& text) {
    err = int(GetLastError());
    AppendErrorDetails(text);
}

std::unique_ptr<CabAbstractOpenFileInstance> CabFile::DoOpenCabFile(int flags, int mode, int& err) {
    if (GetFullName().IsEmpty()) {
        Fail(err, ZantoUtilities::formatString(
                      WTEXT("CabFile::DoOpenCabFile(0x%x, 0x%x): The filename hasn't been specified, yet! "), flags, mode));
        return std::make_unique<CabOpenFileInstance>(-1);
    }
    const DWORD access = (flags & kOpenReadWrite) ? GENERIC_READ | GENERIC_WRITE
                         : (flags & kOpenWriteOnly) ? GENERIC_WRITE
                                                    : GENERIC_READ;
    DWORD creation = OPEN_EXISTING;
    if ((flags & kOpenCreate) && (flags & kOpenExclusive)) creation = CREATE_NEW;
    else if ((flags & kOpenCreate) && (flags & kOpenTruncate)) creation = CREATE_ALWAYS;
    else if (flags & kOpenCreate) creation = OPEN_ALWAYS;
    else if (flags & kOpenTruncate) creation = TRUNCATE_EXISTING;
    const std::vector<char> name = narrowName(GetFullName());
    const HANDLE h = CreateFileA(name.data(), access, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Fail(err, ZantoUtilities::formatString(
                      WTEXT("CabFile::DoOpenCabFile(0x%x, 0x%x): CreateFileA returned -1 for the file '%s'! errno=%ld %s "),
                      flags, mode, static_cast<const WCHAR*>(GetFullName()), LONG(GetLastError()), lastErrorText()));
        return std::make_unique<CabOpenFileInstance>(-1);
    }
    return std::make_unique<CabOpenFileInstance>(reinterpret_cast<INT_PTR>(h));
}

UINT CabFile::ReadCabFile(INT_PTR handle, void* buffer, UINT count, int& err) {
    DWORD got = 0;
    if (!ReadFile(asHandle(handle), buffer, count, &got, nullptr)) {
        Fail(err, ZantoUtilities::formatString(WTEXT("CabFile::ReadCabFile(0x%p, 0x%p, %ld bytes): ReadFile failed! errno=%ld %s "),
                                               asHandle(handle), buffer, LONG(count), LONG(GetLastError()), lastErrorText()));
        return UINT(-1);
    }
    return got;
}

UINT CabFile::WriteCabFile(INT_PTR handle, const void* buffer, UINT count, int& err) {
    DWORD put = 0;
    if (!WriteFile(asHandle(handle), buffer, count, &put, nullptr)) {
        Fail(err, ZantoUtilities::formatString(WTEXT("CabFile::WriteCabFile(0x%p, 0x%p, %ld bytes): WriteFile failed! errno=%ld %s "),
                                               asHandle(handle), buffer, LONG(count), LONG(GetLastError()), lastErrorText()));
        return UINT(-1);
    }
    return put;
}

LONG CabFile::SeekCabFile(INT_PTR handle, LONG offset, int origin, int& err) {
    const DWORD position = SetFilePointer(asHandle(handle), offset, nullptr, DWORD(origin));
    if (position == INVALID_SET_FILE_POINTER) {
        Fail(err, ZantoUtilities::formatString(WTEXT("CabFile::SeekCabFile(0x%p, %ld, 0x%x): SetFilePointer -1! errno=%ld %s "),
                                               asHandle(handle), offset, unsigned(origin), LONG(GetLastError()), lastErrorText()));
        return -1;
    }
    return LONG(position);
}

int CabFile::DoCloseCabFile(INT_PTR handle, int& err) {
    if (!CloseHandle(asHandle(handle))) {
        Fail(err, ZantoUtilities::formatString(WTEXT("CabFile::DoCloseCabFile(0x%p): CloseHandle failed! errno=%ld %s "),
                                               asHandle(handle), LONG(GetLastError()), lastErrorText()));
        return -1;
    }
    return 0;
}

int CabFile::DeleteCabFile(int& err) {
    if (GetFullName().IsEmpty()) {
        Fail(err, CXString(WTEXT("CabFile::DeleteCabFile(): The filename hasn't been specified, yet! ")));
        return -1;
    }
    int closeError = 0;
    CloseAllFileHandles(closeError);
    if (!DeleteFileA(narrowName(GetFullName()).data())) {
        Fail(err, ZantoUtilities::formatString(WTEXT("CabFile::DeleteCabFile(%s): remove -1! errno=%ld %s "),
                                               static_cast<const WCHAR*>(GetFullName()), LONG(GetLastError()), lastErrorText()));
        return -1;
    }
    return 0;
}

INT_PTR CabFile::GetOpenInfo(USHORT& date, USHORT& time, USHORT& attributes, int& err) {
    date = time = attributes = 0;
    const std::vector<char> name = narrowName(GetFullName());
    const HANDLE probe = CreateFileA(name.data(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        Fail(err, ZantoUtilities::formatString(
                      WTEXT("CabFile::GetOpenInfo(): Failed to open the file, '%s', with CreateFile()! %s "),
                      static_cast<const WCHAR*>(GetFullName()), lastErrorText()));
        return -1;
    }
    FILETIME written{}, local{};
    SYSTEMTIME t{};
    if (GetFileTime(probe, nullptr, nullptr, &written) && FileTimeToLocalFileTime(&written, &local) &&
        FileTimeToSystemTime(&local, &t) && t.wYear >= 1980) {
        date = USHORT((t.wYear - 1980) << 9 | t.wMonth << 5 | t.wDay);
        time = USHORT(t.wHour << 11 | t.wMinute << 5 | t.wSecond / 2);
    }
    CloseHandle(probe);
    const DWORD found = GetFileAttributesA(name.data());
    attributes = found == INVALID_FILE_ATTRIBUTES ? 0 : USHORT(found & kEntryAttributes);
    return OpenCabFile(0x8000, 0x180, err);
}

std::unique_ptr<CabAbstractFile> CabFile::GetTempCabFile(char* nameBuffer, int size) {
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) {
        AppendErrorDetails(ZantoUtilities::formatString(
            WTEXT("CabFile::GetTempCabFile(): Failed to get a temporary path in the buffer of size %ld! GetTempPathA returned %ld. %s "),
            LONG(MAX_PATH), LONG(length), lastErrorText()));
        return nullptr;
    }
    if (!CreateDirectoryA(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        AppendErrorDetails(ZantoUtilities::formatString(WTEXT("CabFile::GetTempCabFile(): Failed to create the '%s' directory! %s "),
                                                        static_cast<const WCHAR*>(CXString(folder)), lastErrorText()));
        return nullptr;
    }
    char name[MAX_PATH];
    if (!GetTempFileNameA(folder, "FCI", 0, name)) {
        AppendErrorDetails(ZantoUtilities::formatString(
            WTEXT("CabFile::GetTempCabFile(): Failed to get a temporary filename in the '%s' directory! %s "),
            static_cast<const WCHAR*>(CXString(folder)), lastErrorText()));
        return nullptr;
    }
    if (!DeleteFileA(name)) {
        AppendErrorDetails(ZantoUtilities::formatString(
            WTEXT("CabFile::GetTempCabFile(): Failed to remove the temporary file, '%s', after getting the name! %s "),
            static_cast<const WCHAR*>(CXString(name)), lastErrorText()));
        return nullptr;
    }
    const size_t needed = std::strlen(name) + 1;
    if (!nameBuffer || size < 0 || needed > size_t(size)) return nullptr;
    std::memcpy(nameBuffer, name, needed);
    return std::make_unique<CabFile>(CXString(name));
}

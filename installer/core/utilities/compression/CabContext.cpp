// CabContext and its two operations: the cabinet library's calls in order, and its callbacks
// answered from the pseudo-file table. Exceptions never cross the library: a callback keeps what
// it caught and answers failure, and the step that called the library throws it afterwards.
#include "CabContext.h"

#include <cstdlib>
#include <cstring>
#include <exception>

#include "CabBufferAsFile.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

// The cabinet settings of an in-memory image: no size limits, no reserved areas, one cabinet.
const ULONG kUnlimited = 2147483647;
const USHORT kSetId = 12345;
// The open flags of the checks and entries (the C runtime's values): read-only binary
// sequential, and create-truncate-write binary, owner read and write.
const int kValidateOpenFlags = 0x8020;
const int kEntryOpenFlags = 0x8121;
const int kEntryOpenMode = 0x180;
const int kNameBufferSize = 256;

const char* const kFciErrorTexts[] = {
    "FCIERR_NONE (No error)",
    "FCIERR_OPEN_SRC (Failure opening file to be stored in cabinet)",
    "FCIERR_READ_SRC (Failure reading file to be stored in cabinet)",
    "FCIERR_ALLOC_FAIL (Out of memory in FCI)",
    "FCIERR_TEMP_FILE (Could not create a temporary file)",
    "FCIERR_BAD_COMPR_TYPE (Unknown compression type)",
    "FCIERR_CAB_FILE (Could not create cabinet file)",
    "FCIERR_USER_ABORT (Client requested abort)",
    "FCIERR_MCI_FAIL (No error)",
};
const char* const kFdiErrorTexts[] = {
    "FDIERROR_NONE (No error)",
    "FDIERROR_CABINET_NOT_FOUND (Cabinet not found)",
    "FDIERROR_NOT_A_CABINET (Cabinet file does not have the correct format)",
    "FDIERROR_UNKNOWN_CABINET_VERSION (Cabinet file has an unknown version number)",
    "FDIERROR_CORRUPT_CABINET (Cabinet file is corrupt)",
    "FDIERROR_ALLOC_FAIL (Could not allocate enough memory)",
    "FDIERROR_BAD_COMPR_TYPE (Unknown compression type in a cabinet folder)",
    "FDIERROR_MDI_FAIL (Failure decompressing data from a cabinet file)",
    "FDIERROR_TARGET_FILE (Failure writing to target file)",
    "FDIERROR_RESERVE_MISMATCH (Cabinets in a set do not have the same RESERVE sizes)",
    "FDIERROR_WRONG_CABINET (Cabinet returned on fdintNEXT_CABINET is incorrect)",
    "FDIERROR_USER_ABORT (FDI aborted)",
};

// What a callback caught, thrown by the step once the library has returned. One cabinet
// operation runs in the process at a time, so one slot serves.
std::exception_ptr& pendingException() {
    static std::exception_ptr pending;
    return pending;
}

template <class R, class F>
R guarded(R failure, F&& body) {
    try {
        return body();
    } catch (...) {
        if (!pendingException()) pendingException() = std::current_exception();
        return failure;
    }
}

void throwPending() {
    std::exception_ptr pending = pendingException();
    pendingException() = nullptr;
    if (pending) std::rethrow_exception(pending);
}

void* DIAMONDAPI memoryAlloc(ULONG size) { return std::malloc(size); }
void DIAMONDAPI memoryFree(void* memory) { std::free(memory); }

[[noreturn]] void throwFileOperation(const char* function, const CabAbstractFile& file) {
    ZANTO_THROW(ExceptionFileOperationCompression, function,
                ZantoUtilities::formatString(WTEXT("The name '%s' does not fit the cabinet settings."),
                                             static_cast<const WCHAR*>(file.GetFullName())));
}

}  // namespace

// Context.

CabContext::CabContext(CabAbstractFile& source, CabAbstractFile& destination)
    : m_source(source), m_destination(destination), m_erf{0, 0, FALSE} {
    pendingException() = nullptr;
    m_source.SetErrorDetailsLocation(&m_errorDetails);
    m_destination.SetErrorDetailsLocation(&m_errorDetails);
    m_manager.AddCabAbstractFile(m_source);
    m_manager.AddCabAbstractFile(m_destination);
}
CabContext::~CabContext() {
    m_source.SetErrorDetailsLocation(nullptr);
    m_destination.SetErrorDetailsLocation(nullptr);
}
void CabContext::Dump() const {}
CXString CabContext::GetErrorDetails() const { return m_errorDetails; }

CXString CabContext::CreateDisplayStringFromCurrentCabinetErrors() const {
    if (!m_erf.fError) return CXString(WTEXT("None"));
    return ZantoUtilities::formatString(WTEXT("%ld: %s (err type=%ld)"), LONG(m_erf.erfOper),
                                        static_cast<const WCHAR*>(CreateDisplayStringFromOperationError(m_erf.erfOper)),
                                        LONG(m_erf.erfType));
}

CXString CabContext::FailureText() const {
    return m_errorDetails + CXString(WTEXT("Cabinet library error: ")) + CreateDisplayStringFromCurrentCabinetErrors();
}

void CabContext::GetNameWithoutPathFromFileObject(const CabAbstractFile& file, char* buffer, int size) {
    if (!file.GetFileNameWithoutPath(buffer, size)) throwFileOperation("CabContext::GetNameWithoutPathFromFileObject", file);
}
void CabContext::GetPathFromFileObject(const CabAbstractFile& file, char* buffer, int size) {
    if (!file.GetFilePath(buffer, size)) throwFileOperation("CabContext::GetPathFromFileObject", file);
}
void CabContext::GetPathAndNameFromFileObject(const CabAbstractFile& file, char* buffer, int size) {
    if (!file.GetPathAndFileName(buffer, size)) throwFileOperation("CabContext::GetPathAndNameFromFileObject", file);
}

// Compression.

struct FciCallbacks {
    static CabCompressionContext& of(void* pv) { return *static_cast<CabCompressionContext*>(pv); }
    static int DIAMONDAPI filePlaced(PCCAB ccab, LPSTR file, LONG size, BOOL continuation, void* pv) {
        return guarded(-1, [&] { return of(pv).DoFciFilePlaced(ccab, file, size, continuation); });
    }
    static INT_PTR DIAMONDAPI open(LPSTR file, int flags, int mode, int* err, void* pv) {
        return guarded(INT_PTR(-1), [&] { return of(pv).DoFciOpen(file, flags, mode, err); });
    }
    static UINT DIAMONDAPI read(INT_PTR handle, void* buffer, UINT count, int* err, void* pv) {
        return guarded(UINT(-1), [&] { return of(pv).DoFciRead(handle, buffer, count, err); });
    }
    static UINT DIAMONDAPI write(INT_PTR handle, void* buffer, UINT count, int* err, void* pv) {
        return guarded(UINT(-1), [&] { return of(pv).DoFciWrite(handle, buffer, count, err); });
    }
    static int DIAMONDAPI close(INT_PTR handle, int* err, void* pv) {
        return guarded(-1, [&] { return of(pv).DoFciClose(handle, err); });
    }
    static LONG DIAMONDAPI seek(INT_PTR handle, LONG offset, int origin, int* err, void* pv) {
        return guarded(LONG(-1), [&] { return of(pv).DoFciSeek(handle, offset, origin, err); });
    }
    static int DIAMONDAPI remove(LPSTR file, int* err, void* pv) {
        return guarded(-1, [&] { return of(pv).DoFciDelete(file, err); });
    }
    static BOOL DIAMONDAPI tempFile(char* name, int size, void* pv) {
        return guarded(BOOL(FALSE), [&] { return of(pv).DoFciGetTempFile(name, size); });
    }
    static BOOL DIAMONDAPI nextCabinet(PCCAB ccab, ULONG previousSize, void* pv) {
        return guarded(BOOL(FALSE), [&] { return of(pv).DoFciGetNextCabinet(ccab, previousSize); });
    }
    static INT_PTR DIAMONDAPI openInfo(LPSTR name, USHORT* date, USHORT* time, USHORT* attributes, int* err, void* pv) {
        return guarded(INT_PTR(-1), [&] { return of(pv).DoFciGetOpenInfo(name, date, time, attributes, err); });
    }
    static LONG DIAMONDAPI status(UINT type, ULONG cb1, ULONG cb2, void* pv) {
        return guarded(LONG(-1), [&] { return of(pv).DoFciGetStatus(type, cb1, cb2); });
    }
};

CabCompressionContext::CabCompressionContext(CabAbstractFile& source, CabAbstractFile& destination)
    : CabContext(source, destination), m_hfci(nullptr) {}

CabCompressionContext::~CabCompressionContext() {
    try {
        if (m_hfci) CloseCabinetContext();
    } catch (const std::exception& e) {
        ZantoUtilities::debugDisplayExceptionMessage(nullptr, &e, "CabCompressionContext::~CabCompressionContext()",
                                                     "Exception thrown while trying to close the compression context.");
    }
}

CXString CabCompressionContext::CreateDisplayStringFromOperationError(int code) const {
    if (code < 0 || size_t(code) >= sizeof(kFciErrorTexts) / sizeof(kFciErrorTexts[0]))
        return CXString("Unknown FCIERR_XXX value");
    return CXString(kFciErrorTexts[code]);
}

void CabCompressionContext::CompressSourceFile() {
    OpenCabinetContext();
    AddFile();
    FlushFolder();
    FlushCabinet();
    CloseCabinetContext();
}

void CabCompressionContext::OpenCabinetContext() {
    CCAB ccab{};
    ccab.cb = kUnlimited;
    ccab.cbFolderThresh = kUnlimited;
    ccab.iCab = 1;
    ccab.iDisk = 0;
    ccab.fFailOnIncompressible = 0;
    ccab.setID = kSetId;
    GetNameWithoutPathFromFileObject(m_destination, ccab.szCab, sizeof(ccab.szCab));
    GetPathFromFileObject(m_destination, ccab.szCabPath, sizeof(ccab.szCabPath));
    m_hfci = MicrosoftCabinetLibrary::m_spfnFCICreate(&m_erf, FciCallbacks::filePlaced, memoryAlloc, memoryFree,
                                                      FciCallbacks::open, FciCallbacks::read, FciCallbacks::write,
                                                      FciCallbacks::close, FciCallbacks::seek, FciCallbacks::remove,
                                                      FciCallbacks::tempFile, &ccab, this);
    throwPending();
    if (!m_hfci) ZANTO_THROW(ExceptionCompression, "CabCompressionContext::OpenCabinetContext", FailureText());
    m_errorDetails.Empty();
}

void CabCompressionContext::AddFile() {
    char source[kNameBufferSize];
    char stored[kNameBufferSize];
    GetPathAndNameFromFileObject(m_source, source, sizeof(source));
    GetNameWithoutPathFromFileObject(m_source, stored, sizeof(stored));
    const BOOL added = MicrosoftCabinetLibrary::m_spfnFCIAddFile(m_hfci, source, stored, FALSE, FciCallbacks::nextCabinet,
                                                                 FciCallbacks::status, FciCallbacks::openInfo,
                                                                 tcompTYPE_MSZIP);
    throwPending();
    if (!added) ZANTO_THROW(ExceptionCompression, "CabCompressionContext::AddFile", FailureText());
    m_errorDetails.Empty();
}

void CabCompressionContext::FlushFolder() {
    const BOOL flushed = MicrosoftCabinetLibrary::m_spfnFCIFlushFolder(m_hfci, FciCallbacks::nextCabinet, FciCallbacks::status);
    throwPending();
    if (!flushed) ZANTO_THROW(ExceptionCompression, "CabCompressionContext::FlushFolder", FailureText());
    m_errorDetails.Empty();
}

void CabCompressionContext::FlushCabinet() {
    const BOOL flushed =
        MicrosoftCabinetLibrary::m_spfnFCIFlushCabinet(m_hfci, FALSE, FciCallbacks::nextCabinet, FciCallbacks::status);
    throwPending();
    if (!flushed) ZANTO_THROW(ExceptionCompression, "CabCompressionContext::FlushCabinet", FailureText());
    m_errorDetails.Empty();
}

void CabCompressionContext::CloseCabinetContext() {
    const HFCI handle = m_hfci;
    m_hfci = nullptr;
    if (!MicrosoftCabinetLibrary::m_spfnFCIDestroy(handle))
        ZANTO_THROW(ExceptionCompression, "CabCompressionContext::CloseCabinetContext", FailureText());
    m_errorDetails.Empty();
}

int CabCompressionContext::DoFciFilePlaced(PCCAB, char*, LONG, BOOL) { return 0; }

INT_PTR CabCompressionContext::DoFciOpen(char* file, int flags, int mode, int* err) {
    CabFileAgent agent = m_manager.GetCabAbstractFile(CXString(file), &m_errorDetails);
    return agent->OpenCabFile(flags, mode, *err);
}
UINT CabCompressionContext::DoFciRead(INT_PTR handle, void* buffer, UINT count, int* err) {
    CabFileAgent agent = m_manager.GetCabAbstractFile(handle, &m_errorDetails);
    return agent->ReadCabFile(handle, buffer, count, *err);
}
UINT CabCompressionContext::DoFciWrite(INT_PTR handle, void* buffer, UINT count, int* err) {
    CabFileAgent agent = m_manager.GetCabAbstractFile(handle, &m_errorDetails);
    return agent->WriteCabFile(handle, buffer, count, *err);
}
int CabCompressionContext::DoFciClose(INT_PTR handle, int* err) {
    if (handle == -1) return -1;
    CabFileAgent agent = m_manager.GetCabAbstractFile(handle, &m_errorDetails);
    return agent->CloseCabFile(handle, *err);
}
LONG CabCompressionContext::DoFciSeek(INT_PTR handle, LONG offset, int origin, int* err) {
    CabFileAgent agent = m_manager.GetCabAbstractFile(handle, &m_errorDetails);
    return agent->SeekCabFile(handle, offset, origin, *err);
}
int CabCompressionContext::DoFciDelete(char* file, int* err) {
    const CXString name(file);
    int result = 0;
    {
        CabFileAgent agent = m_manager.GetCabAbstractFile(name, &m_errorDetails);
        result = agent->DeleteCabFile(*err);
    }
    m_manager.ReleaseCabAbstractFile(name);
    return result;
}
BOOL CabCompressionContext::DoFciGetTempFile(char* name, int size) {
    CabBufferAsFile maker(CXString(WTEXT("dummyfile")), LONG(0));
    maker.SetErrorDetailsLocation(&m_errorDetails);
    std::unique_ptr<CabAbstractFile> file = maker.GetTempCabFile(name, size);
    if (!file) return FALSE;
    file->SetErrorDetailsLocation(&m_errorDetails);
    m_manager.AddCabAbstractFile(std::move(file));
    return TRUE;
}
BOOL CabCompressionContext::DoFciGetNextCabinet(PCCAB, ULONG) { return 0; }
INT_PTR CabCompressionContext::DoFciGetOpenInfo(char* name, USHORT* date, USHORT* time, USHORT* attributes, int* err) {
    CabFileAgent agent = m_manager.GetCabAbstractFile(CXString(name), &m_errorDetails);
    return agent->GetOpenInfo(*date, *time, *attributes, *err);
}
LONG CabCompressionContext::DoFciGetStatus(UINT type, ULONG, ULONG cb2) {
    if (type == statusFile || type == statusFolder) return 0;
    if (type == statusCabinet) return LONG(cb2);
    m_errorDetails += ZantoUtilities::formatString(
        WTEXT("CabCompressionContext::DoFciGetStatus(): Unrecognized type status %ld! Ignoring it. "), LONG(type));
    return 0;
}

// Decompression: the library's callbacks carry no context, so each finds its file through a
// view of the shared table.

// One of a memory file's operations, on the file that has the handle open.
template <class R, class F>
R onHandle(R failure, INT_PTR handle, F&& operation) {
    return guarded(failure, [&] {
        CabFileObjectManager view;
        int err = 0;
        CabFileAgent agent = view.GetCabAbstractFile(handle, nullptr);
        return operation(*agent, err);
    });
}

struct FdiCallbacks {
    static INT_PTR DIAMONDAPI open(char* file, int flags, int mode) {
        return guarded(INT_PTR(-1), [&] {
            CabFileObjectManager view;
            int err = 0;
            CabFileAgent agent = view.GetCabAbstractFile(CXString(file), nullptr);
            return agent->OpenCabFile(flags, mode, err);
        });
    }
    static UINT DIAMONDAPI read(INT_PTR handle, void* buffer, UINT count) {
        return onHandle(UINT(-1), handle, [&](CabAbstractFile& f, int& err) { return f.ReadCabFile(handle, buffer, count, err); });
    }
    static UINT DIAMONDAPI write(INT_PTR handle, void* buffer, UINT count) {
        return onHandle(UINT(-1), handle, [&](CabAbstractFile& f, int& err) { return f.WriteCabFile(handle, buffer, count, err); });
    }
    static int DIAMONDAPI close(INT_PTR handle) {
        return onHandle(-1, handle, [&](CabAbstractFile& f, int& err) { return f.CloseCabFile(handle, err); });
    }
    static LONG DIAMONDAPI seek(INT_PTR handle, LONG offset, int origin) {
        return onHandle(LONG(-1), handle, [&](CabAbstractFile& f, int& err) { return f.SeekCabFile(handle, offset, origin, err); });
    }
    static INT_PTR DIAMONDAPI notify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION notification) {
        return guarded(INT_PTR(-1), [&] {
            return static_cast<CabDecompressionContext*>(notification->pv)->DoFdiNotify(type, notification);
        });
    }
};

CabDecompressionContext::CabDecompressionContext(CabAbstractFile& source, CabAbstractFile& destination)
    : CabContext(source, destination), m_hfdi(nullptr) {}

CabDecompressionContext::~CabDecompressionContext() {
    try {
        if (m_hfdi) CloseCabinetContext();
    } catch (const std::exception& e) {
        ZantoUtilities::debugDisplayExceptionMessage(nullptr, &e, "CabDecompressionContext::~CabDecompressionContext()",
                                                     "Exception thrown while trying to close the compression context.");
    }
}

CXString CabDecompressionContext::CreateDisplayStringFromOperationError(int code) const {
    if (code < 0 || size_t(code) >= sizeof(kFdiErrorTexts) / sizeof(kFdiErrorTexts[0]))
        return CXString("Unknown FDIERROR_XXX value");
    return CXString(kFdiErrorTexts[code]);
}

void CabDecompressionContext::DecompressSourceFile() {
    OpenCabinetContext();
    ValidateCabinet();
    DecompressCabinetFile();
    CloseCabinetContext();
}

void CabDecompressionContext::OpenCabinetContext() {
    m_hfdi = MicrosoftCabinetLibrary::m_spfnFDICreate(memoryAlloc, memoryFree, FdiCallbacks::open, FdiCallbacks::read,
                                                      FdiCallbacks::write, FdiCallbacks::close, FdiCallbacks::seek,
                                                      cpu80386, &m_erf);
    throwPending();
    if (!m_hfdi) ZANTO_THROW(ExceptionCompression, "CabDecompressionContext::OpenCabinetContext", FailureText());
    m_errorDetails.Empty();
}

void CabDecompressionContext::ValidateCabinet() {
    const char* const function = "CabDecompressionContext::ValidateCabinet";
    int err = 0;
    const INT_PTR handle = m_source.OpenCabFile(kValidateOpenFlags, 0, err);
    if (handle == -1) ZANTO_THROW(ExceptionFileOperationCompression, function, FailureText());
    FDICABINETINFO info{};
    const BOOL isCabinet = MicrosoftCabinetLibrary::m_spfnFDIIsCabinet(m_hfdi, handle, &info);
    const int closed = m_source.CloseCabFile(handle, err);
    throwPending();
    if (closed == -1) ZANTO_THROW(ExceptionFileOperationCompression, function, FailureText());
    if (!isCabinet) ZANTO_THROW(ExceptionCompression, function, FailureText());
    m_errorDetails.Empty();
}

void CabDecompressionContext::DecompressCabinetFile() {
    char name[kNameBufferSize];
    char path[kNameBufferSize];
    GetNameWithoutPathFromFileObject(m_source, name, sizeof(name));
    GetPathFromFileObject(m_source, path, sizeof(path));
    const BOOL copied = MicrosoftCabinetLibrary::m_spfnFDICopy(m_hfdi, name, path, 0, FdiCallbacks::notify, nullptr, this);
    throwPending();
    if (!copied) ZANTO_THROW(ExceptionCompression, "CabDecompressionContext::DecompressCabinetFile", FailureText());
    m_errorDetails.Empty();
}

void CabDecompressionContext::CloseCabinetContext() {
    const HFDI handle = m_hfdi;
    m_hfdi = nullptr;
    if (!MicrosoftCabinetLibrary::m_spfnFDIDestroy(handle))
        ZANTO_THROW(ExceptionCompression, "CabDecompressionContext::CloseCabinetContext", FailureText());
    m_errorDetails.Empty();
}

INT_PTR CabDecompressionContext::DoFdiNotify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION notification) {
    switch (type) {
        case fdintCABINET_INFO: return 0;
        case fdintPARTIAL_FILE: return -1;
        case fdintCOPY_FILE: {
            // Only registered memory files are written: an entry of any other name is skipped,
            // so that decompression never reaches the disk.
            CabAbstractFile* target = m_manager.FindCabAbstractFile(CXString(notification->psz1));
            if (!target) return 0;
            int err = 0;
            return target->OpenCabFile(kEntryOpenFlags, kEntryOpenMode, err);
        }
        case fdintCLOSE_FILE_INFO: {
            int err = 0;
            CabFileAgent agent = m_manager.GetCabAbstractFile(notification->hf, &m_errorDetails);
            return agent->CloseCabFile(notification->hf, err) == 0 ? TRUE : FALSE;
        }
        case fdintNEXT_CABINET: return -1;
        default: return 0;
    }
}

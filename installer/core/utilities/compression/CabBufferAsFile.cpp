// CabBufferAsFile: reads, writes and seeks over memory for the cabinet library.
#include "CabBufferAsFile.h"

#include <cstring>

#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

// The C runtime's "bad file number", which the cabinet library reports as the failure's cause.
const int kBadSeekError = 9;
const int kNoBufferError = 2;
const int kSeekFromStart = 0;
const int kSeekFromPosition = 1;
const int kSeekFromExtent = 2;

}  // namespace

LONG CabBufferAsFile::m_lUniqueFileHandle = 0;

CabBufferAsFile::CabBufferAsFile(const CXString& name, ByteBuffer& buffer)
    : CabAbstractFile(name, true),
      m_growable(true),
      m_buffer(&buffer),
      m_fixed(nullptr),
      m_extent(LONG(buffer.size())),
      m_dataLength(LONG(buffer.size())) {}
CabBufferAsFile::CabBufferAsFile(const char* name, unsigned char* bytes, LONG size, LONG dataLength)
    : CabAbstractFile(CXString(name), true),
      m_growable(false),
      m_buffer(nullptr),
      m_fixed(bytes),
      m_extent(size),
      m_dataLength(dataLength) {}
CabBufferAsFile::CabBufferAsFile(const CXString& name, LONG reserve)
    : CabAbstractFile(name, true), m_growable(true), m_buffer(&m_own), m_fixed(nullptr), m_extent(0), m_dataLength(0) {
    m_own.reserve(size_t(reserve > 0 ? reserve : 0));
}
CabBufferAsFile::~CabBufferAsFile() { DoCommonDestroy(); }

LONG CabBufferAsFile::GetExtent() const { return m_extent; }
LONG CabBufferAsFile::GetDataLength() const { return m_dataLength; }
unsigned char* CabBufferAsFile::Bytes() { return m_growable ? m_buffer->data() : m_fixed; }

std::unique_ptr<CabAbstractOpenFileInstance> CabBufferAsFile::DoOpenCabFile(int, int, int& err) {
    if (!m_buffer && !m_fixed) {
        err = kNoBufferError;
        AppendErrorDetails(CXString(
            WTEXT("CabBufferAsFile::DoOpenCabFile(): There's no buffer specified to serve as the pseudo-file (all "
                  "possible buffer pointers are NULL)! ")));
        return std::make_unique<CabOpenBufferAsFileInstance>(-1);
    }
    return std::make_unique<CabOpenBufferAsFileInstance>(INT_PTR(InterlockedIncrement(&m_lUniqueFileHandle)));
}

int CabBufferAsFile::DoCloseCabFile(INT_PTR, int&) { return 0; }
int CabBufferAsFile::DeleteCabFile(int&) { return 0; }

CabOpenBufferAsFileInstance& CabBufferAsFile::GetOpenBufferAsFileInstance(INT_PTR handle) {
    auto* instance = dynamic_cast<CabOpenBufferAsFileInstance*>(GetOpenFileInstance(handle));
    if (!instance)
        ZANTO_THROW(ExceptionFileOperationCompression, "CabBufferAsFile::GetOpenBufferAsFileInstance",
                    ZantoUtilities::formatString(WTEXT("The handle 0x%p is not open on '%s'."),
                                                 reinterpret_cast<void*>(handle),
                                                 static_cast<const WCHAR*>(GetFullName())));
    return *instance;
}

UINT CabBufferAsFile::ReadCabFile(INT_PTR handle, void* buffer, UINT count, int&) {
    CabOpenBufferAsFileInstance& instance = GetOpenBufferAsFileInstance(handle);
    const LONG p = instance.GetSeekPosition();
    if (p >= m_dataLength) return 0;
    const UINT n = count < UINT(m_dataLength - p) ? count : UINT(m_dataLength - p);
    if (n) std::memcpy(buffer, Bytes() + p, n);
    instance.SetSeekPosition(p + LONG(n));
    return n;
}

UINT CabBufferAsFile::WriteCabFile(INT_PTR handle, const void* buffer, UINT count, int&) {
    CabOpenBufferAsFileInstance& instance = GetOpenBufferAsFileInstance(handle);
    const LONG p = instance.GetSeekPosition();
    const long long end = (long long)p + count;
    if (end > 0x7FFFFFFF) return UINT(-1);
    if (end > m_extent) {
        if (!m_growable) return UINT(-1);
        m_buffer->resize(size_t(end));
        m_extent = LONG(end);
    }
    if (count) std::memcpy(Bytes() + p, buffer, count);
    instance.SetSeekPosition(LONG(end));
    m_dataLength = LONG(end);
    return count;
}

LONG CabBufferAsFile::SeekCabFile(INT_PTR handle, LONG offset, int origin, int& err) {
    CabOpenBufferAsFileInstance& instance = GetOpenBufferAsFileInstance(handle);
    long long target = -1;
    if (origin == kSeekFromStart) target = offset;
    else if (origin == kSeekFromPosition) target = (long long)instance.GetSeekPosition() + offset;
    else if (origin == kSeekFromExtent) target = (long long)m_extent + offset;
    if (target < 0 || target > 0x7FFFFFFF) {
        err = kBadSeekError;
        AppendErrorDetails(ZantoUtilities::formatString(
            WTEXT("CabBufferAsFile::SeekCabFile(0x%p, %ld, 0x%x): illegal seek position results! "),
            reinterpret_cast<void*>(handle), offset, unsigned(origin)));
        return -1;
    }
    instance.SetSeekPosition(LONG(target));
    return LONG(target);
}

INT_PTR CabBufferAsFile::GetOpenInfo(USHORT& date, USHORT& time, USHORT& attributes, int& err) {
    date = time = attributes = 0;
    return OpenCabFile(0, 0, err);
}

std::unique_ptr<CabAbstractFile> CabBufferAsFile::GetTempCabFile(char* nameBuffer, int size) {
    // A name no other temporary file of the process has had.
    static LONG sTemporaryNames = 0;
    const CXString name = ZantoUtilities::formatString(WTEXT("cbaf0x%x0x%x"), unsigned(InterlockedIncrement(&sTemporaryNames)),
                                                       unsigned(GetCurrentProcessId()));
    const std::vector<char> narrow = name.GetAsMultiByte();
    if (!nameBuffer || size < 0 || narrow.size() > size_t(size)) {
        AppendErrorDetails(ZantoUtilities::formatString(
            WTEXT("CabBufferAsFile::GetTempCabFile(): Failed to copy the temporary file name ('%s', size=%ld) into "
                  "the buffer (size=%ld)! %s "),
            static_cast<const WCHAR*>(name), LONG(narrow.size()), LONG(size),
            static_cast<const WCHAR*>(ZantoUtilities::FormatLastErrorDisplayString(GetLastError()))));
        return nullptr;
    }
    std::memcpy(nameBuffer, narrow.data(), narrow.size());
    return std::make_unique<CabBufferAsFile>(name, LONG(0));
}

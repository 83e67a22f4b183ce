// CabAbstractFile: handle bookkeeping, names and error texts shared by every pseudo-file.
#include "CabAbstractFile.h"

#include <algorithm>
#include <cstring>

#include "ZantoUtilities.h"

CabAbstractOpenFileInstance::CabAbstractOpenFileInstance(INT_PTR handle) : m_handle(handle) {}
CabAbstractOpenFileInstance::~CabAbstractOpenFileInstance() = default;
void CabAbstractOpenFileInstance::Dump() const {}
INT_PTR CabAbstractOpenFileInstance::GetHandle() const { return m_handle; }

CabOpenBufferAsFileInstance::CabOpenBufferAsFileInstance(INT_PTR handle)
    : CabAbstractOpenFileInstance(handle), m_seekPosition(0) {}
std::unique_ptr<CabAbstractOpenFileInstance> CabOpenBufferAsFileInstance::Clone() const {
    return std::make_unique<CabOpenBufferAsFileInstance>(m_handle);
}
bool CabOpenBufferAsFileInstance::IsEqual(const CabAbstractOpenFileInstance& other) const {
    const auto* same = dynamic_cast<const CabOpenBufferAsFileInstance*>(&other);
    return same && same->m_handle == m_handle && same->m_seekPosition == m_seekPosition;
}
LONG CabOpenBufferAsFileInstance::GetSeekPosition() const { return m_seekPosition; }
void CabOpenBufferAsFileInstance::SetSeekPosition(LONG position) { m_seekPosition = position; }

CabOpenFileInstance::CabOpenFileInstance(INT_PTR handle) : CabAbstractOpenFileInstance(handle) {}
std::unique_ptr<CabAbstractOpenFileInstance> CabOpenFileInstance::Clone() const {
    return std::make_unique<CabOpenFileInstance>(m_handle);
}
bool CabOpenFileInstance::IsEqual(const CabAbstractOpenFileInstance& other) const {
    const auto* same = dynamic_cast<const CabOpenFileInstance*>(&other);
    return same && same->m_handle == m_handle;
}

namespace {

// Narrow text into a caller's buffer, terminator included; false when it does not fit.
bool copyNarrow(const CXString& text, char* buffer, int size) {
    const std::vector<char> narrow = text.GetAsMultiByte();
    if (!buffer || size < 0 || narrow.size() > size_t(size)) return false;
    std::memcpy(buffer, narrow.data(), narrow.size());
    return true;
}

}  // namespace

CabAbstractFile::CabAbstractFile(const CXString& name, bool closeOnDestroy)
    : m_fullName(name), m_closeOnDestroy(closeOnDestroy), m_errorDetailsLocation(nullptr) {}
CabAbstractFile::~CabAbstractFile() = default;
void CabAbstractFile::Dump() const {}

INT_PTR CabAbstractFile::OpenCabFile(int flags, int mode, int& err) {
    std::unique_ptr<CabAbstractOpenFileInstance> instance = DoOpenCabFile(flags, mode, err);
    if (!instance || instance->GetHandle() == -1) return -1;
    const INT_PTR handle = instance->GetHandle();
    if (!IsOpenFileInstance(handle)) m_instances.push_back(instance->Clone());
    return handle;
}

int CabAbstractFile::CloseCabFile(INT_PTR handle, int& err) {
    const int result = DoCloseCabFile(handle, err);
    const auto found = FindOpenFileInstance(handle);
    if (found != m_instances.end()) m_instances.erase(found);
    return result;
}

void CabAbstractFile::CloseAllFileHandles(int& err) {
    int result = 0;
    while (!m_instances.empty()) {
        int one = 0;
        if (CloseCabFile(m_instances.front()->GetHandle(), one) == -1) result = -1;
    }
    err = result;
}

void CabAbstractFile::DoCommonDestroy() {
    if (!m_closeOnDestroy) return;
    try {
        int err = 0;
        CloseAllFileHandles(err);
    } catch (const std::exception& e) {
        ZantoUtilities::debugDisplayExceptionMessage(nullptr, &e, "CabAbstractFile::DoCommonDestroy()",
                                                     "Exception thrown while trying to close the file handles.");
    }
}

bool CabAbstractFile::IsOpen() const { return !m_instances.empty(); }
bool CabAbstractFile::IsOpenFileInstance(INT_PTR handle) const { return GetOpenFileInstance(handle) != nullptr; }
bool CabAbstractFile::ContainsMatchingFileHandle(const CabAbstractFile& other) const {
    for (const auto& instance : m_instances)
        if (other.IsOpenFileInstance(instance->GetHandle())) return true;
    return false;
}
CabAbstractOpenFileInstance* CabAbstractFile::GetOpenFileInstance(INT_PTR handle) const {
    for (const auto& instance : m_instances)
        if (instance->GetHandle() == handle) return instance.get();
    return nullptr;
}
std::vector<std::unique_ptr<CabAbstractOpenFileInstance>>::iterator CabAbstractFile::FindOpenFileInstance(
    INT_PTR handle) {
    return std::find_if(m_instances.begin(), m_instances.end(),
                        [handle](const auto& instance) { return instance->GetHandle() == handle; });
}
CXString CabAbstractFile::CreateFileHandlesDebugDisplayString() const {
    if (m_instances.empty()) return CXString(WTEXT("none"));
    CXString text;
    for (const auto& instance : m_instances) {
        if (!text.IsEmpty()) text += WTEXT(" ");
        text += ZantoUtilities::formatString(WTEXT("0x%p"), reinterpret_cast<void*>(instance->GetHandle()));
    }
    return text;
}

bool CabAbstractFile::SetPathAndFileName(const CXString& name) {
    if (IsOpen()) return false;
    m_fullName = name;
    return true;
}
bool CabAbstractFile::SetPathAndFileName(const char* name) { return SetPathAndFileName(CXString(name)); }
CXString CabAbstractFile::GetFullName() const { return m_fullName; }
CXString CabAbstractFile::GetFileNameWithoutPath() const { return m_fullName.Mid(m_fullName.ReverseFind('\\') + 1); }
CXString CabAbstractFile::GetFilePath() const { return m_fullName.Left(m_fullName.ReverseFind('\\') + 1); }
bool CabAbstractFile::GetPathAndFileName(char* buffer, int size) const { return copyNarrow(m_fullName, buffer, size); }
bool CabAbstractFile::GetFileNameWithoutPath(char* buffer, int size) const {
    return copyNarrow(GetFileNameWithoutPath(), buffer, size);
}
bool CabAbstractFile::GetFilePath(char* buffer, int size) const { return copyNarrow(GetFilePath(), buffer, size); }

void CabAbstractFile::SetErrorDetailsLocation(CXString* location) { m_errorDetailsLocation = location; }
CXString CabAbstractFile::GetErrorDetails() const {
    return m_errorDetailsLocation ? *m_errorDetailsLocation : m_ownErrorDetails;
}
CXString& CabAbstractFile::GetErrorDetailsRef() { return m_errorDetailsLocation ? *m_errorDetailsLocation : m_ownErrorDetails; }
void CabAbstractFile::ResetErrorDetails() { GetErrorDetailsRef().Empty(); }
void CabAbstractFile::AppendErrorDetails(const CXString& text) { GetErrorDetailsRef() += text; }

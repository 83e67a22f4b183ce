// The root object's run-time classes, the library's exceptions and the archive over a file.
#include "afx.h"

#include <cstring>
#include <new>

const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }
CObject::~CObject() = default;
void CObject::Serialize(CArchive&) {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }
BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

CObject* CRuntimeClass::CreateObject() const {
    if (!m_pfnCreateObject) return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (!pBaseClass) return FALSE;
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass || std::strcmp(c->m_lpszClassName, pBaseClass->m_lpszClassName) == 0) return TRUE;
    return FALSE;
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)

void AfxThrowUserException() { throw new CUserException; }

CArchive::CArchive(CFile* pFile, UINT nMode) : m_pFile(pFile), m_nMode(nMode) {}
CArchive::~CArchive() = default;

UINT CArchive::Read(void* lpBuf, UINT nMax) { return m_pFile->Read(lpBuf, nMax); }
void CArchive::Write(const void* lpBuf, UINT nMax) { m_pFile->Write(lpBuf, nMax); }
void CArchive::Flush() {
    if (IsStoring()) m_pFile->Flush();
}
void CArchive::Close() { Flush(); }

void CArchive::ReadExactly(void* buffer, UINT count) {
    if (m_pFile->Read(buffer, count) != count) throw CFileException(CFileException::endOfFile, ERROR_HANDLE_EOF);
}

namespace {

template <class T> void put(CArchive& ar, T value) {
    BYTE bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = BYTE(DWORD(value) >> (8 * i));
    ar.Write(bytes, UINT(sizeof bytes));
}

}  // namespace

CArchive& CArchive::operator<<(BYTE b) { return put(*this, b), *this; }
CArchive& CArchive::operator<<(WORD w) { return put(*this, w), *this; }
CArchive& CArchive::operator<<(DWORD dw) { return put(*this, dw), *this; }
CArchive& CArchive::operator<<(int i) { return put(*this, DWORD(i)), *this; }
CArchive& CArchive::operator<<(const CString& s) {
    *this << DWORD(s.GetLength());
    for (int i = 0; i < s.GetLength(); ++i) *this << WORD(s[i]);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& b) {
    ReadExactly(&b, 1);
    return *this;
}
CArchive& CArchive::operator>>(WORD& w) {
    BYTE bytes[2];
    ReadExactly(bytes, 2);
    w = WORD(bytes[0] | (bytes[1] << 8));
    return *this;
}
CArchive& CArchive::operator>>(DWORD& dw) {
    BYTE bytes[4];
    ReadExactly(bytes, 4);
    dw = DWORD(bytes[0]) | (DWORD(bytes[1]) << 8) | (DWORD(bytes[2]) << 16) | (DWORD(bytes[3]) << 24);
    return *this;
}
CArchive& CArchive::operator>>(int& i) {
    DWORD dw = 0;
    *this >> dw;
    i = int(dw);
    return *this;
}
CArchive& CArchive::operator>>(CString& s) {
    DWORD length = 0;
    *this >> length;
    // A count the file cannot hold is no text of ours: it ends the read as a short file does.
    const ULONGLONG left = m_pFile->GetLength() - m_pFile->GetPosition();
    if (ULONGLONG(length) * 2 > left) throw CFileException(CFileException::endOfFile, ERROR_HANDLE_EOF);
    LPWSTR p = s.GetBufferSetLength(int(length));
    for (DWORD i = 0; i < length; ++i) {
        WORD unit = 0;
        *this >> unit;
        p[i] = WCHAR(unit);
    }
    s.ReleaseBuffer(int(length));
    return *this;
}

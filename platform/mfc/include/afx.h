// The class library's base: CObject with its run-time class (the class's name, size, base and,
// for dynamic creation, a factory), the exceptions, the archive a document's Serialize slot is
// handed, CString, the collections, and the files: CFile over a Windows file handle with the
// library's open modes, and CStdioFile, buffered, that reads and writes text lines in the ANSI
// code page, in text mode with CR LF on disk for each line end. File failures throw
// CFileException.
#pragma once

#include <windows.h>

#include <string>

class CObject;
class CArchive;

// One record per class: filled at compile time by IMPLEMENT_DYNAMIC and its kin, so the chain
// of bases can be walked before any constructor has run.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: no serialisation schema
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class; null for a class without dynamic creation or when memory ran out.
    CObject* CreateObject() const;
    // The class is this one or derives from it. A class linked into several modules has a record
    // in each, so records of the same name count as the same class.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name) \
public:                             \
    static const CRuntimeClass class##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define M714E_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, creator)                       \
    const CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)), schema, \
                                                         creator, RUNTIME_CLASS(base_class_name)};        \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    M714E_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                               \
    CObject* class_name::CreateObject() { return new class_name; }                     \
    M714E_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

// The root of the library's classes. Its virtual slots come in this order: the run-time class,
// the destructor, Serialize.
class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    // Writes or reads the object's data through the archive; CObject's has none.
    virtual void Serialize(CArchive& ar);

    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    BOOL IsSerializable() const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// The library's exceptions are thrown as pointers and deleted by whoever handles them.
class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    void Delete() { delete this; }
};

// A failure the user has been told about already (a data exchange that refused a field).
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
};

[[noreturn]] void AfxThrowUserException();

#include "afxstr.h"

class CFileException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    CFileException() = default;
    CFileException(int cause, LONG osError, LPCWSTR fileName = nullptr);
    // The cause of a Windows error number, as the library maps it.
    static int OsErrorToException(LONG osError);

    int m_cause = none;
    LONG m_lOsError = 0;
    std::basic_string<WCHAR> m_strFileName;
};

class CFile : public CObject {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // FALSE with the cause in `error` (when given) when the file cannot be opened.
    virtual BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // The bytes read, fewer only at the end of the file.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    // An exclusive lock of the byte range (Windows LockFile): other handles' reads and writes of
    // it fail with ERROR_LOCK_VIOLATION until UnlockRange of the same range or Close.
    virtual void LockRange(ULONGLONG position, ULONGLONG count);
    virtual void UnlockRange(ULONGLONG position, ULONGLONG count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    std::basic_string<WCHAR> m_strFileName;

protected:
    [[noreturn]] void ThrowOsError(LONG osError) const;
};

class CStdioFile : public CFile {
public:
    CStdioFile() = default;
    BOOL Open(LPCWSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    void Close() override;
    void Abort() override;

    // The text in the ANSI code page; in text mode each LF is written as CR LF.
    virtual void WriteString(LPCWSTR text);
    // The next line without its line end (in text mode CR LF reads as LF); FALSE at the end of
    // the file with nothing read.
    virtual BOOL ReadString(std::basic_string<WCHAR>& line);
    // Up to max - 1 bytes, up to and including a line feed, terminated; the bytes stored (0 at the
    // end of the file). In text mode a CR before the LF is dropped.
    size_t ReadLineBytes(char* out, size_t max);
    // The next line's bytes without its line end, read in pieces of at most 128 bytes into a
    // buffer that grows geometrically; FALSE at the end of the file with nothing read.
    BOOL ReadLineRaw(std::string& bytes);

protected:
    // The bytes as they are, each LF as CR LF in text mode.
    void WriteText(const char* bytes, size_t count);

    bool m_bText = false;

private:
    bool fill();
    BYTE m_buffer[4096];
    size_t m_pos = 0;
    size_t m_end = 0;
};

// The stream a document's Serialize slot reads or writes: bytes through a file the caller opened,
// with the library's forms for numbers (little-endian) and texts (a 32-bit count of UTF-16 code
// units, then the units). A read past the end throws CFileException endOfFile.
class CArchive {
public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* pFile, UINT nMode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    ~CArchive();

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();

    CArchive& operator<<(BYTE b);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(int i);
    CArchive& operator<<(const CString& s);
    CArchive& operator>>(BYTE& b);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(int& i);
    CArchive& operator>>(CString& s);

private:
    void ReadExactly(void* buffer, UINT count);
    CFile* m_pFile;
    UINT m_nMode;
};

#include "afxcollections_.h"

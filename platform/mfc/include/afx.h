// The class library's files: CFile over a Windows file handle with the library's open modes,
// and CStdioFile, buffered, that reads and writes text lines in the ANSI code page, in text
// mode with CR LF on disk for each line end. Failures throw CFileException.
#pragma once

#include <windows.h>

#include <string>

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

class CFile {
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

// Files of the class library over Windows file handles. CStdioFile keeps a read buffer so that
// a line can be read without reading past it; a write or seek drops what is buffered.
#include "afx.h"

#include <cstring>
#include <vector>

CFileException::CFileException(int cause, LONG osError, LPCWSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : std::basic_string<WCHAR>()) {}

int CFileException::OsErrorToException(LONG osError) {
    switch (osError) {
    case 0: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

CFile::~CFile() { Abort(); }

BOOL CFile::Open(LPCWSTR fileName, UINT flags, CFileException* error) {
    Abort();
    DWORD access = GENERIC_READ;
    if ((flags & 3) == modeWrite) access = GENERIC_WRITE;
    else if ((flags & 3) == modeReadWrite) access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    switch (flags & 0x70) {
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    default: break;
    }
    DWORD disposition = OPEN_EXISTING;
    if (flags & modeCreate) disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    const HANDLE h = CreateFileW(fileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const LONG os = LONG(GetLastError());
        if (error) *error = CFileException(CFileException::OsErrorToException(os), os, fileName);
        return FALSE;
    }
    m_hFile = h;
    m_strFileName = fileName;
    return TRUE;
}

void CFile::ThrowOsError(LONG osError) const {
    throw CFileException(CFileException::OsErrorToException(osError), osError, m_strFileName.c_str());
}

UINT CFile::Read(void* buffer, UINT count) {
    DWORD got = 0;
    if (count && !ReadFile(m_hFile, buffer, count, &got, nullptr)) ThrowOsError(LONG(GetLastError()));
    return got;
}

void CFile::Write(const void* buffer, UINT count) {
    DWORD put = 0;
    if (count && !WriteFile(m_hFile, buffer, count, &put, nullptr)) ThrowOsError(LONG(GetLastError()));
    if (put != count) ThrowOsError(ERROR_DISK_FULL);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    LARGE_INTEGER to, now;
    to.QuadPart = offset;
    const DWORD method = from == end ? FILE_END : (from == current ? FILE_CURRENT : FILE_BEGIN);
    if (!SetFilePointerEx(m_hFile, to, &now, method)) ThrowOsError(LONG(GetLastError()));
    return ULONGLONG(now.QuadPart);
}

ULONGLONG CFile::GetPosition() const { return const_cast<CFile*>(this)->CFile::Seek(0, current); }

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size)) ThrowOsError(LONG(GetLastError()));
    return ULONGLONG(size.QuadPart);
}

void CFile::SetLength(ULONGLONG newLength) {
    Seek(LONGLONG(newLength), begin);
    if (!SetEndOfFile(m_hFile)) ThrowOsError(LONG(GetLastError()));
}

void CFile::LockRange(ULONGLONG position, ULONGLONG count) {
    if (!LockFile(m_hFile, DWORD(position), DWORD(position >> 32), DWORD(count), DWORD(count >> 32)))
        ThrowOsError(LONG(GetLastError()));
}

void CFile::UnlockRange(ULONGLONG position, ULONGLONG count) {
    if (!UnlockFile(m_hFile, DWORD(position), DWORD(position >> 32), DWORD(count), DWORD(count >> 32)))
        ThrowOsError(LONG(GetLastError()));
}

void CFile::Flush() {
    if (m_hFile != INVALID_HANDLE_VALUE && !FlushFileBuffers(m_hFile)) ThrowOsError(LONG(GetLastError()));
}

void CFile::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return;
    const HANDLE h = m_hFile;
    m_hFile = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) ThrowOsError(LONG(GetLastError()));
}

void CFile::Abort() {
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}

BOOL CStdioFile::Open(LPCWSTR fileName, UINT flags, CFileException* error) {
    m_pos = m_end = 0;
    m_bText = !(flags & typeBinary);
    return CFile::Open(fileName, flags, error);
}

bool CStdioFile::fill() {
    m_pos = 0;
    m_end = CFile::Read(m_buffer, sizeof m_buffer);
    return m_end > 0;
}

UINT CStdioFile::Read(void* buffer, UINT count) {
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_pos == m_end && !fill()) break;
        const size_t n = std::min<size_t>(count - done, m_end - m_pos);
        std::memcpy(out + done, m_buffer + m_pos, n);
        m_pos += n;
        done += UINT(n);
    }
    return done;
}

void CStdioFile::Write(const void* buffer, UINT count) {
    // What the buffer read ahead lies after the position the caller knows: write there.
    if (m_pos != m_end) CStdioFile::Seek(0, current);
    CFile::Write(buffer, count);
}

ULONGLONG CStdioFile::GetPosition() const { return CFile::GetPosition() - (m_end - m_pos); }

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
    if (from == current) offset -= LONGLONG(m_end - m_pos);
    m_pos = m_end = 0;
    return CFile::Seek(offset, from);
}

void CStdioFile::Close() {
    m_pos = m_end = 0;
    CFile::Close();
}

void CStdioFile::Abort() {
    m_pos = m_end = 0;
    CFile::Abort();
}

size_t CStdioFile::ReadLineBytes(char* out, size_t max) {
    size_t n = 0;
    while (n + 1 < max) {
        if (m_pos == m_end && !fill()) break;
        // Up to the piece's room, or through the next line feed in the buffer.
        const size_t room = std::min(max - 1 - n, m_end - m_pos);
        const BYTE* from = m_buffer + m_pos;
        const void* lf = std::memchr(from, '\n', room);
        const size_t take = lf ? size_t(static_cast<const BYTE*>(lf) - from) + 1 : room;
        std::memcpy(out + n, from, take);
        m_pos += take;
        n += take;
        if (lf) {
            if (m_bText && n >= 2 && out[n - 2] == '\r') out[--n - 1] = '\n';
            break;
        }
    }
    out[n] = 0;
    return n;
}

void CStdioFile::WriteText(const char* bytes, size_t count) {
    if (!m_bText) {
        Write(bytes, UINT(count));
        return;
    }
    std::vector<char> out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') out.push_back('\r');
        out.push_back(bytes[i]);
    }
    Write(out.data(), UINT(out.size()));
}

void CStdioFile::WriteString(LPCWSTR text) {
    const int units = int(std::char_traits<WCHAR>::length(text));
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::vector<char> ansi(size_t(bytes) + 1);
    WideCharToMultiByte(CP_ACP, 0, text, units, ansi.data(), bytes, nullptr, nullptr);
    WriteText(ansi.data(), size_t(bytes));
}

BOOL CStdioFile::ReadLineRaw(std::string& bytes) {
    bytes.clear();
    char piece[129];
    for (;;) {
        const size_t n = ReadLineBytes(piece, sizeof piece);
        if (n == 0) break;
        bytes.append(piece, n);
        if (piece[n - 1] == '\n') break;
    }
    if (bytes.empty()) return FALSE;
    // A CR that ended one piece and the LF that began the next are one line end too.
    if (m_bText && bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' && bytes.back() == '\n')
        bytes.erase(bytes.size() - 2, 1);
    if (bytes.back() == '\n') bytes.pop_back();
    return TRUE;
}

BOOL CStdioFile::ReadString(std::basic_string<WCHAR>& line) {
    std::string bytes;
    if (!ReadLineRaw(bytes)) {
        line.clear();
        return FALSE;
    }
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    line.assign(size_t(units > 0 ? units : 0), WCHAR(0));
    if (units > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), line.data(), units);
    return TRUE;
}

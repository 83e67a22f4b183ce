// SimpleFile: whole-file reads that other writers keep out, and whole-or-nothing writes.
#include "SimpleFile.h"

#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

// Closes a handle on every way out of a scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE h) : m_handle(h) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    void close() {
        if (valid()) (void)CloseHandle(m_handle);  // nothing to do about a failed close
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

HANDLE openForReading(const CXString& path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A new name beside path, in the same folder so that the replace is a rename.
CXString temporaryBeside(const CXString& path) {
    CXString folder = ZantoUtilities::getPathFromFileName(path);
    if (folder.IsEmpty()) folder = WTEXT(".");
    WCHAR name[MAX_PATH + 1] = {0};
    if (GetTempFileNameW(folder, WTEXT("sfw"), 0, name) == 0) return CXString();
    return CXString(name);
}

}  // namespace

SimpleFile::SimpleFile(const CXString& path) : m_path(path) {}
SimpleFile::~SimpleFile() = default;

bool SimpleFile::FileExists() const {
    FileHandle file(openForReading(m_path));
    return file.valid();
}

bool SimpleFile::DoesFileExist(const CXString& path) { return SimpleFile(path).FileExists(); }

CXString SimpleFile::GetFullFileName() const { return m_path; }

void SimpleFile::ReadTheFile(ByteBuffer& buffer) {
    FileHandle file(openForReading(m_path));
    if (!file.valid()) ZANTO_THROW(ExceptionCreateFileForReading, "SimpleFile::ReadTheFile", CXString());
    const DWORD size = GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE) ZANTO_THROW(ExceptionCreateFileForReading, "SimpleFile::ReadTheFile", CXString());
    buffer.assign(size, 0);
    if (size == 0) return;
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer.data(), size, &read, nullptr) || read != size)
        ZANTO_THROW(ExceptionReadFile, "SimpleFile::ReadTheFile", CXString());
}

void SimpleFile::WriteTheFile(const ByteBuffer& buffer) {
    // An existing file that this caller may not write is refused before anything is made.
    if (GetFileAttributesW(m_path) != INVALID_FILE_ATTRIBUTES) {
        FileHandle existing(CreateFileW(m_path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!existing.valid()) ZANTO_THROW(ExceptionCreateFileForWriting, "SimpleFile::WriteTheFile", CXString());
    }
    // The bytes go to a new owner-only file beside the target, which then replaces it in one
    // rename: a writer stopped at any moment leaves the old file or the new one.
    const CXString temporary = temporaryBeside(m_path);
    if (temporary.IsEmpty()) ZANTO_THROW(ExceptionCreateFileForWriting, "SimpleFile::WriteTheFile", CXString());
    {
        FileHandle file(
            CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            (void)DeleteFileW(temporary);  // GetTempFileNameW made it; nothing else to undo
            ZANTO_THROW(ExceptionCreateFileForWriting, "SimpleFile::WriteTheFile", CXString());
        }
        DWORD written = 0;
        const DWORD size = buffer.getDword();
        const bool ok = size == 0 || (WriteFile(file.get(), buffer.data(), size, &written, nullptr) && written == size);
        if (!ok || !FlushFileBuffers(file.get())) {
            file.close();
            (void)DeleteFileW(temporary);
            ZANTO_THROW(ExceptionWriteFile, "SimpleFile::WriteTheFile", CXString());
        }
    }
    if (!MoveFileExW(temporary, m_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        (void)DeleteFileW(temporary);
        ZANTO_THROW(ExceptionWriteFile, "SimpleFile::WriteTheFile", CXString());
    }
}

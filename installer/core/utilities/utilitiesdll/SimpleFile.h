// SimpleFile: a whole file read into a ByteBuffer, or a whole ByteBuffer written as a file, one
// call each, with the installer's file exceptions. No handle is kept between calls.
#pragma once

#include "ByteBuffer.h"

class SETUPCORE_API SimpleFile {
public:
    explicit SimpleFile(const CXString& path);
    ~SimpleFile();

    // True when the file opens for reading (shared with other readers); a folder or a file
    // that cannot be read counts as absent.
    bool FileExists() const;
    static bool DoesFileExist(const CXString& path);
    CXString GetFullFileName() const;
    // Replaces the buffer with the file's bytes. ExceptionCreateFileForReading when it cannot be
    // opened (missing, held by a writer) or sized, ExceptionReadFile for a failed or short read.
    void ReadTheFile(ByteBuffer& buffer);
    // Writes the buffer as the whole file, which afterwards holds the old bytes or the new ones,
    // never a mix. ExceptionCreateFileForWriting when the file cannot be written at all,
    // ExceptionWriteFile when writing fails; either way the old file stays as it was.
    void WriteTheFile(const ByteBuffer& buffer);

private:
    CXString m_path;
};

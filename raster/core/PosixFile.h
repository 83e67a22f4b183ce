// PosixFile and PosixLowLevelFile: the handle parts of the file storages (a C runtime stream,
// or an unbuffered file handle), with the read loops and positioning rules both storages of a
// kind share; PosixStorage.h forwards a storage's calls to the part it owns.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <windows.h>

// A buffered C runtime stream.
class PosixFile {
public:
    PosixFile() = default;
    ~PosixFile() { close(); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    bool is_open() const { return file_ != nullptr; }
    // Takes over a stream the caller opened for writing.
    void adopt(FILE* file) {
        close();
        file_ = file;
    }
    // Closes the stream; buffer size and open mode become 0.
    void close();
    // Opens name for reading ("rb"); open mode 1 on success, 0 otherwise.
    bool open_read(const std::string& name);

    // fread; a short read that is not the end of the file reports -11 "PosixFile::read()"
    // naming object. Returns the count read.
    int read(void* buffer, int length, const void* object);
    int get();
    int put(int byte);
    int write(const void* buffer, int length);
    int tell();
    int size();
    bool rewind();
    bool seek_end();
    // Clamped to 0..end; the displacement made, 0 when the seek failed.
    int move(int delta);
    // Extends with zeros past the end and never overwrites an existing byte.
    int skip(int count);
    bool flush_stream();

    int buffer_size() const { return buffer_size_; }
    // Flushes and gives the stream a buffer of size bytes that this part owns (the stream
    // keeps its position); 0 and an unbuffered stream when that fails or size is below 1.
    int set_buffer_size(int size);

    FILE* file() const { return file_; }

private:
    bool seek(long long offset, int origin);

    FILE* file_ = nullptr;
    int buffer_size_ = 0;
    int open_mode_ = 0;  // 1: opened for reading
    std::unique_ptr<char[]> buffer_;
};

// An unbuffered file handle: one call per request.
class PosixLowLevelFile {
public:
    PosixLowLevelFile() = default;
    ~PosixLowLevelFile() { close(); }
    PosixLowLevelFile(const PosixLowLevelFile&) = delete;
    PosixLowLevelFile& operator=(const PosixLowLevelFile&) = delete;

    bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
    void close();
    // Creates or truncates name for writing.
    bool create(const std::string& name);
    // Opens an existing name for reading.
    bool open_read(const std::string& name);

    int get();
    int put(int byte);
    // Writes until all bytes are written or a write takes none.
    int write(const void* buffer, int length);
    // -1 on failure.
    long long seek(long long offset, DWORD method);
    int tell();
    int size();
    bool rewind();
    bool seek_end();
    int move(int delta);
    int skip(int count);

    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The read loop over a handle: a read error (not the end of the file) reports -11
// "PosixLowLevelIO::read()" naming the handle part.
struct PosixLowLevelIO {
    static int read(PosixLowLevelFile& file, void* buffer, int length);
};

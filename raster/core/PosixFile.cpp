// PosixFile and PosixLowLevelFile: the stream and handle operations behind the file storages.
#include "PosixFile.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "RstContext.h"
#include "RstStatus.h"
#include "wtext.h"

namespace {
int clamp_int(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// File names are ANSI strings; the platform's wide calls map them onto the machine. Every ANSI
// code page keeps ASCII as it is, so a plain name is widened as it stands: the conversion would
// first build the code page's whole table, a millisecond of a short-lived reader's process.
WString widen(const std::string& name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return WString(name.begin(), name.end());
    int n = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    WString wide(static_cast<size_t>(n), WTEXT('\0'));
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}
}  // namespace

// ---- PosixFile ----

void PosixFile::close() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    buffer_.reset();  // only after the stream that used it is gone
    buffer_size_ = 0;
    open_mode_ = 0;
}

bool PosixFile::open_read(const std::string& name) {
    close();
    open_mode_ = 1;
    WString wide = widen(name);
    DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        file_ = _wfopen(wide.c_str(), WTEXT("rb"));
    if (!file_) {
        open_mode_ = 0;
        return false;
    }
    return true;
}

int PosixFile::read(void* buffer, int length, const void* object) {
    if (!file_ || length <= 0) return 0;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file_);
    if (got < static_cast<size_t>(length) && !std::feof(file_))
        rst_report(RST_ERROR_IO, "PosixFile::read()", object);
    return static_cast<int>(got);
}

int PosixFile::get() { return file_ ? std::fgetc(file_) : -1; }

int PosixFile::put(int byte) {
    if (!file_) return -1;
    int r = std::putc(byte & 0xFF, file_);
    return r == EOF ? -1 : r;
}

int PosixFile::write(const void* buffer, int length) {
    if (!file_ || length <= 0) return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(length), file_));
}

bool PosixFile::seek(long long offset, int origin) {
    return file_ && offset >= LONG_MIN && offset <= LONG_MAX &&
           std::fseek(file_, static_cast<long>(offset), origin) == 0;
}

int PosixFile::tell() { return file_ ? clamp_int(std::ftell(file_)) : 0; }

int PosixFile::size() {
    if (!file_) return 0;
    long here = std::ftell(file_);
    int result = -1;
    if (std::fseek(file_, 0, SEEK_END) == 0) result = clamp_int(std::ftell(file_));
    std::fseek(file_, here, SEEK_SET);
    return result;
}

bool PosixFile::rewind() { return seek(0, SEEK_SET) && std::ftell(file_) == 0; }

bool PosixFile::seek_end() { return seek(0, SEEK_END) && std::ftell(file_) != -1; }

int PosixFile::move(int delta) {
    if (!file_ || delta == 0) return 0;
    long from = std::ftell(file_);
    long end = seek(0, SEEK_END) ? std::ftell(file_) : -1;
    long long target = std::clamp<long long>(static_cast<long long>(from) + delta, 0,
                                             std::max<long long>(end, 0));
    if (!seek(target, SEEK_SET)) return 0;
    return clamp_int(std::ftell(file_) - from);
}

int PosixFile::skip(int count) {
    if (!file_ || count <= 0) return 0;
    long from = std::ftell(file_);
    int end = size();
    long long target = static_cast<long long>(from) + count;
    if (target <= end) {
        // Inside the data: only move, the bytes stay as they are.
        if (!seek(target, SEEK_SET)) return 0;
        return clamp_int(std::ftell(file_) - from);
    }
    // Past the end: the zero byte at the last skipped position extends the file, and the
    // gap before it reads back as zeros.
    long before = seek(count - 1, SEEK_CUR) ? std::ftell(file_) : -1;
    int done = clamp_int(static_cast<long long>(before) - from);
    if (before != -1 && std::putc(0, file_) != EOF) ++done;
    return done;
}

bool PosixFile::flush_stream() { return file_ && std::fflush(file_) == 0; }

int PosixFile::set_buffer_size(int size) {
    if (!file_) return 0;
    if (size == buffer_size_) return size;
    std::fflush(file_);
    std::unique_ptr<char[]> memory;
    if (size > 0) memory.reset(new (std::nothrow) char[size]);
    if (!memory || std::setvbuf(file_, memory.get(), _IOFBF, static_cast<size_t>(size)) != 0) {
        std::setvbuf(file_, nullptr, _IONBF, 0);
        buffer_.reset();
        buffer_size_ = 0;
        return 0;
    }
    buffer_ = std::move(memory);  // the old memory is no longer the stream's
    buffer_size_ = size;
    return size;
}

// ---- PosixLowLevelFile ----

void PosixLowLevelFile::close() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

bool PosixLowLevelFile::create(const std::string& name) {
    close();
    handle_ = CreateFileW(widen(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return is_open();
}

bool PosixLowLevelFile::open_read(const std::string& name) {
    close();
    handle_ = CreateFileW(widen(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!is_open()) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) {
        close();
        return false;
    }
    return true;
}

int PosixLowLevelFile::get() {
    if (!is_open()) return -1;
    unsigned char byte;
    DWORD got = 0;
    if (!ReadFile(handle_, &byte, 1, &got, nullptr) || got != 1) return -1;
    return byte;
}

int PosixLowLevelFile::put(int byte) {
    if (!is_open()) return -1;
    unsigned char b = static_cast<unsigned char>(byte);
    DWORD put = 0;
    if (!WriteFile(handle_, &b, 1, &put, nullptr) || put != 1) return -1;
    return b;
}

int PosixLowLevelFile::write(const void* buffer, int length) {
    if (!is_open()) return 0;
    const unsigned char* from = static_cast<const unsigned char*>(buffer);
    int written = 0;
    while (written < length) {
        DWORD n = 0;
        if (!WriteFile(handle_, from + written, static_cast<DWORD>(length - written), &n, nullptr) || n == 0)
            break;
        written += static_cast<int>(n);
    }
    return written;
}

long long PosixLowLevelFile::seek(long long offset, DWORD method) {
    if (!is_open()) return -1;
    LARGE_INTEGER distance, now;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(handle_, distance, &now, method)) return -1;
    return now.QuadPart;
}

int PosixLowLevelFile::tell() { return clamp_int(seek(0, FILE_CURRENT)); }

int PosixLowLevelFile::size() {
    long long here = seek(0, FILE_CURRENT);
    long long end = seek(0, FILE_END);
    if (here >= 0) seek(here, FILE_BEGIN);
    return clamp_int(end);
}

bool PosixLowLevelFile::rewind() { return seek(0, FILE_BEGIN) == 0; }

bool PosixLowLevelFile::seek_end() { return seek(0, FILE_END) != -1; }

int PosixLowLevelFile::move(int delta) {
    if (!is_open() || delta == 0) return 0;
    long long from = seek(0, FILE_CURRENT);
    long long end = seek(0, FILE_END);
    long long target = std::clamp<long long>(from + delta, 0, std::max<long long>(end, 0));
    long long now = seek(target, FILE_BEGIN);
    return now < 0 ? 0 : clamp_int(now - from);
}

int PosixLowLevelFile::skip(int count) {
    if (!is_open() || count <= 0) return 0;
    long long from = seek(0, FILE_CURRENT);
    long long end = size();
    if (from + count <= end) {
        long long now = seek(from + count, FILE_BEGIN);
        return now < 0 ? 0 : clamp_int(now - from);
    }
    long long before = seek(count - 1, FILE_CURRENT);
    int done = clamp_int(before - from);
    if (before != -1 && put(0) != -1) ++done;
    return done;
}

int PosixLowLevelIO::read(PosixLowLevelFile& file, void* buffer, int length) {
    if (length <= 0 || !file.is_open()) return 0;
    unsigned char* to = static_cast<unsigned char*>(buffer);
    int got = 0;
    while (got < length) {
        DWORD n = 0;
        if (!ReadFile(file.handle(), to + got, static_cast<DWORD>(length - got), &n, nullptr)) {
            rst_report(RST_ERROR_IO, "PosixLowLevelIO::read()", &file);
            break;
        }
        if (n == 0) break;
        got += static_cast<int>(n);
    }
    return got;
}

#include "ps_output_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ps_memory.h"

OutputBuffer::~OutputBuffer() { MemFree(data_); }

BOOL OutputBuffer::reserve(DWORD room) {
    if (room > 0x7FFFFFFF - length_ - 1) return FALSE;
    const DWORD needed = length_ + room + 1;
    if (data_ && needed <= capacity_) return TRUE;
    DWORD capacity = capacity_ ? capacity_ : initial_;
    while (capacity < needed) capacity *= 2;
    void* grown = nullptr;
    if (!MemAlloc(nullptr, &grown, capacity)) return FALSE;
    if (data_) std::memcpy(grown, data_, length_);
    MemFree(data_);
    data_ = static_cast<BYTE*>(grown);
    capacity_ = capacity;
    data_[length_] = 0;
    return TRUE;
}

BOOL OutputBuffer::Write(const void* data, DWORD size) {
    if (!data && size) return FALSE;
    if (!reserve(size)) return FALSE;
    if (size) std::memcpy(data_ + length_, data, size);
    length_ += size;
    data_[length_] = 0;
    return TRUE;
}

BOOL OutputBuffer::WriteText(const char* text) { return text && Write(text, DWORD(std::strlen(text))); }

BOOL OutputBuffer::Printf(const char* format, ...) {
    if (!format || !reserve(1024)) return FALSE;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(reinterpret_cast<char*>(data_ + length_), 1024, format, args);
    va_end(args);
    if (n < 0 || n >= 1024) {
        data_[length_] = 0;
        return FALSE;
    }
    length_ += DWORD(n);
    return TRUE;
}

void OutputBuffer::Clear() {
    length_ = 0;
    if (data_) data_[0] = 0;
}

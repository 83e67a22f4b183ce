// psrender's growable byte buffer for the job-control header and the injected text: allocated
// on the first write from the private heap, doubled until a write fits, always followed by a
// zero byte that is not part of its length.
#pragma once

#include <windows.h>

class OutputBuffer {
public:
    explicit OutputBuffer(DWORD initialCapacity) : initial_(initialCapacity ? initialCapacity : 1024) {}
    ~OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    BOOL Write(const void* data, DWORD size);
    BOOL WriteText(const char* text);
    // A formatted write: 1,024 bytes are made free first; a longer result is refused.
    BOOL Printf(const char* format, ...);
    const BYTE* Data() const { return data_; }
    DWORD Length() const { return length_; }
    void Clear();

private:
    BOOL reserve(DWORD room);

    DWORD initial_;
    BYTE* data_ = nullptr;
    DWORD capacity_ = 0;
    DWORD length_ = 0;
};

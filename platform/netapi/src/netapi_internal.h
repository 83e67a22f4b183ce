// What the account and share calls of netapi32 share.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lm.h"
#include "win/plat.h"

namespace netapi {

// Whether a server name is null, empty or this computer ("NAME" or "\\\\NAME").
bool thisComputer(LPCWSTR server);
std::u16string lower(std::u16string_view s);
std::u16string text(LPCWSTR s);  // null-safe

// Builds one buffer of `count` records of `recordSize` bytes followed by their texts: the caller
// fills each record with `place`, which hands out copies of texts (and raw bytes) after the
// records. The size is counted first with a dry run, so that nothing is written out of bounds.
class Packer {
public:
    // Bytes needed for `text` (terminator included) and for raw bytes, 8-aligned.
    static size_t textSize(const std::u16string& t) { return (((t.size() + 1) * sizeof(WCHAR)) + 7) & ~size_t(7); }
    static size_t bytesSize(size_t n) { return (n + 7) & ~size_t(7); }
    explicit Packer(LPBYTE buffer, size_t at) : buffer_(buffer), at_(at) {}
    LPWSTR put(const std::u16string& t) {
        auto* out = reinterpret_cast<LPWSTR>(buffer_ + at_);
        std::memcpy(out, t.c_str(), (t.size() + 1) * sizeof(WCHAR));
        at_ += textSize(t);
        return out;
    }
    LPBYTE putBytes(const std::vector<BYTE>& b) {
        LPBYTE out = buffer_ + at_;
        std::memcpy(out, b.data(), b.size());
        at_ += bytesSize(b.size());
        return out;
    }

private:
    LPBYTE buffer_;
    size_t at_;
};

}  // namespace netapi

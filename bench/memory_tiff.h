// An in-memory file for libtiff, so that the benchmarks time the codecs and not the disk.
// It keeps the memory model our storages have: the bytes are held once and reused from one
// round to the next (open for writing keeps the room and forgets the bytes), written where
// they go without zero-filling ahead of them, and grown, when a round needs more than it has,
// by doubling. A writer that knows its size reserves it once, before the timing.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace bench_tiff {

// The file's bytes: size() of them written, capacity() held.
class MemBytes {
public:
    MemBytes() = default;
    MemBytes(MemBytes&&) = default;
    MemBytes& operator=(MemBytes&&) = default;
    MemBytes& operator=(const std::vector<uint8_t>& bytes) {
        reserve(bytes.size());
        if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
        size_ = bytes.size();
        return *this;
    }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    const uint8_t* begin() const { return bytes_.get(); }
    const uint8_t* end() const { return bytes_.get() + size_; }
    // Room for n bytes, left as it is (not zeroed); the written bytes stay.
    void reserve(size_t n) {
        if (n <= capacity_) return;
        std::unique_ptr<uint8_t[]> grown(new uint8_t[n]);
        if (size_) std::memcpy(grown.get(), bytes_.get(), size_);
        bytes_ = std::move(grown);
        capacity_ = n;
    }
    void clear() { size_ = 0; }
    // n bytes at pos; a gap between the end and pos reads as zeros, as a file's hole does.
    void write(size_t pos, const void* p, size_t n) {
        const size_t end = pos + n;
        if (end > capacity_) reserve(std::max(end, 2 * capacity_));
        if (pos > size_) std::memset(bytes_.get() + size_, 0, pos - size_);
        std::memcpy(bytes_.get() + pos, p, n);
        size_ = std::max(size_, end);
    }
    std::vector<uint8_t> vector() const { return {begin(), end()}; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

struct MemFile {
    MemBytes data;
    toff_t pos = 0;
};
inline tsize_t mem_read(thandle_t h, tdata_t p, tsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    tsize_t k = std::min<tsize_t>(n, tsize_t(f->data.size()) - tsize_t(f->pos));
    if (k <= 0) return 0;
    std::memcpy(p, f->data.data() + f->pos, size_t(k));
    f->pos += toff_t(k);
    return k;
}
inline tsize_t mem_write(thandle_t h, tdata_t p, tsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    f->data.write(size_t(f->pos), p, size_t(n));
    f->pos += toff_t(n);
    return n;
}
inline toff_t mem_seek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    f->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? f->pos + off : f->data.size() + off;
    return f->pos;
}
inline int mem_close(thandle_t) { return 0; }
inline toff_t mem_size(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
inline int mem_map(thandle_t, tdata_t*, toff_t*) { return 0; }
inline void mem_unmap(thandle_t, tdata_t, toff_t) {}

// Opening for writing starts an empty file in the room the last round left.
inline TIFF* mem_open(MemFile& f, const char* mode) {
    f.pos = 0;
    if (mode[0] == 'w') f.data.clear();
    return TIFFClientOpen("mem", mode, &f, mem_read, mem_write, mem_seek, mem_close, mem_size, mem_map, mem_unmap);
}

}  // namespace bench_tiff

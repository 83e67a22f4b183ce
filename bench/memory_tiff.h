// An in-memory file for libtiff, so that the benchmarks time the codecs and not the disk.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_tiff {

struct MemFile {
    std::vector<uint8_t> data;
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
    if (f->pos + toff_t(n) > f->data.size()) f->data.resize(size_t(f->pos) + size_t(n));
    std::memcpy(f->data.data() + f->pos, p, size_t(n));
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

inline TIFF* mem_open(MemFile& f, const char* mode) {
    f.pos = 0;
    return TIFFClientOpen("mem", mode, &f, mem_read, mem_write, mem_seek, mem_close, mem_size, mem_map, mem_unmap);
}

}  // namespace bench_tiff

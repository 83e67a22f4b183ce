// RstByteBuffer: chunk allocation.
#include "RstByteBuffer.h"

#include <cassert>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// Chunks of dropped blocks, kept for the next block of the same chunk size: a page written
// into fresh memory pays the kernel a page fault every 4 KiB, which costs more than the copy
// itself. Only chunks of at least 4 KiB, and at most kPoolBytes in all; the rest goes back.
constexpr int kPoolMinChunk = 4096;
constexpr size_t kPoolBytes = size_t{128} << 20;  // an A4 RGB page at 600 dpi

struct ChunkPool {
    std::mutex mutex;
    std::unordered_map<int, std::vector<unsigned char*>> chunks;
    size_t bytes = 0;

    unsigned char* take(int size) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = chunks.find(size);
        if (it == chunks.end() || it->second.empty()) return nullptr;
        unsigned char* c = it->second.back();
        it->second.pop_back();
        bytes -= static_cast<size_t>(size);
        return c;
    }
    // Keeps what fits and frees the rest.
    void give(int size, const std::vector<unsigned char*>& list) {
        size_t kept = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            try {
                std::vector<unsigned char*>& free_list = chunks[size];
                for (; kept < list.size() && bytes + static_cast<size_t>(size) <= kPoolBytes; ++kept) {
                    free_list.push_back(list[kept]);
                    bytes += static_cast<size_t>(size);
                }
            } catch (const std::bad_alloc&) {
            }
        }
        for (size_t i = kept; i < list.size(); ++i) delete[] list[i];
    }
    ~ChunkPool() {
        for (auto& [size, list] : chunks)
            for (unsigned char* c : list) delete[] c;
    }
};

// The pool goes with the module that holds it (a library unloaded frees what its pool kept);
// a block dropped after that, while statics are torn down, frees its own chunks.
bool g_pool_gone = false;

struct PoolHolder {
    ChunkPool pool;
    ~PoolHolder() { g_pool_gone = true; }
};

ChunkPool* pool() {
    if (g_pool_gone) return nullptr;
    static PoolHolder holder;
    return &holder.pool;
}

}  // namespace

RstByteBuffer::RstByteBuffer(int chunk_size, const void* data) : chunk_size_(chunk_size) {
    assert(chunk_size > 0 && "a memory block needs chunks of at least one byte");
    if (chunk_size_ < 1) chunk_size_ = 1;
    if (!data) return;
    if (unsigned char* first = allocate()) {
        std::memcpy(first, data, chunk_size_);
        size_ = chunk_size_;
    }
}

RstByteBuffer::~RstByteBuffer() {
    if (chunk_size_ >= kPoolMinChunk) {
        if (ChunkPool* p = pool()) {
            p->give(chunk_size_, chunks_);
            return;
        }
    }
    for (unsigned char* c : chunks_) delete[] c;
}

unsigned char* RstByteBuffer::allocate() {
    ChunkPool* p = chunk_size_ >= kPoolMinChunk ? pool() : nullptr;
    unsigned char* c = p ? p->take(chunk_size_) : nullptr;
    if (!c) c = new (std::nothrow) unsigned char[chunk_size_];
    if (!c) return nullptr;
    try {
        chunks_.push_back(c);
    } catch (const std::bad_alloc&) {
        delete[] c;
        return nullptr;
    }
    return c;
}

// The PDF parser's memory: one fixed arena of 64 KiB blocks, handed out by regions (bump
// allocators over chains of block runs, released whole) that nest on a region stack, and the
// block-list stacks that grow in the same blocks. Nothing here is freed piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rst_pdf {

constexpr size_t kArenaBytes = 33554432;
constexpr int kArenaBlocks = 511;
constexpr uint32_t kBlockBytes = 65536;

struct BlockDescriptor {
    unsigned char* data;
    uint32_t size;
    int16_t run_length;  // blocks in the run at its first block, 0 inside it, 1 when free
    int16_t next_run;
    int16_t previous_run;
    int16_t in_use;
};

struct Region {
    int first_run = -1;
    int last_run = -1;
    unsigned char* start = nullptr;
    unsigned char* end = nullptr;
    unsigned char* position = nullptr;
};

// False (and nothing kept) when the arena cannot be allocated; every block free.
bool arena_create();
void arena_free();
// Ends the arena's use and keeps its memory for the next arena_create: the pages a document
// touched are not faulted in again for the next, nor its memory mapped and unmapped anew.
void arena_close();
bool arena_exists();
const BlockDescriptor& arena_block(int i);

// A run of at least n bytes chained after run `after` (or -1 for none); -1 when no free blocks
// are long enough.
int run_allocate(int after, size_t n, unsigned char** start, size_t* total);
// Frees run i and every run chained after it.
void run_free(int i);

// n bytes from a given region (one that outlives the current one).
void* region_alloc(Region* region, size_t n);
// The region that serves alloc; swap_current changes it.
extern Region* g_current;
// n bytes from the current region; code 13 when the arena cannot supply them. What fits in the
// region's run is taken here, anything else by region_alloc: the parser allocates every object.
inline void* alloc(size_t n) {
    Region* r = g_current;
    const size_t rounded = (n + 7) & ~size_t(7);
    if (n != 0 && r->first_run >= 0 && rounded <= size_t(r->end - r->position)) {
        void* p = r->position;
        r->position += rounded;
        return p;
    }
    return region_alloc(r, n);
}
Region* current_region();
// Makes region the one that serves allocations and returns the one that did.
Region* swap_current(Region* region);

// The region stack: opened with the base region at its bottom.
void regions_open();
void region_push();
void region_release();
// Every region down to and including the base, then the stack's own blocks.
void regions_close();
size_t region_depth();

// A stack of pointer-sized values in a chain of one-block runs.
struct BlockStack;
BlockStack* stack_create();
void stack_push(BlockStack* stack, uintptr_t value);
// 0 when empty.
uintptr_t stack_pop(BlockStack* stack);
uintptr_t stack_peek(BlockStack* stack);
size_t stack_count(BlockStack* stack);
void stack_destroy(BlockStack* stack);
size_t stack_block_capacity();

// A stack of at most 16 values (the resource dictionaries); codes 4 and 5 at its limits.
struct FixedStack {
    static constexpr int kCapacity = 16;
    uintptr_t values[kCapacity];
    int top = 0;
    void push(uintptr_t v);
    uintptr_t pop();
    uintptr_t peek() const { return top ? values[top - 1] : 0; }
};

}  // namespace rst_pdf

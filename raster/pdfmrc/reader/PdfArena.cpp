// The block arena, its regions and its stacks.
#include "PdfArena.h"

#include <cstdlib>
#include <new>

#include "PdfFailure.h"

namespace rst_pdf {

namespace {

unsigned char* g_memory = nullptr;
BlockDescriptor* g_blocks = nullptr;
Region g_base;

}  // namespace

Region* g_current = &g_base;

namespace {

BlockStack* g_regions = nullptr;

size_t round8(size_t n) { return (n + 7) & ~size_t(7); }

}  // namespace

struct BlockHeader {
    int run;
    uint32_t capacity;
    BlockHeader* next;
    uintptr_t* values;
};

struct BlockStack {
    uintptr_t* values;
    uint32_t capacity;
    uint32_t count;
    BlockHeader* first;
    BlockHeader* in_use;
};

bool arena_create() {
    if (!g_memory) g_memory = static_cast<unsigned char*>(std::malloc(kArenaBytes));
    if (!g_memory) return false;
    g_blocks = reinterpret_cast<BlockDescriptor*>(g_memory);
    unsigned char* data = g_memory + round8(sizeof(BlockDescriptor) * kArenaBlocks);
    for (int i = 0; i < kArenaBlocks; ++i)
        g_blocks[i] = BlockDescriptor{data + size_t(i) * kBlockBytes, kBlockBytes, 1, -1, -1, 0};
    g_base = Region();
    g_current = &g_base;
    return true;
}

void arena_free() {
    std::free(g_memory);
    g_memory = nullptr;
    g_blocks = nullptr;
    g_base = Region();
    g_current = &g_base;
    g_regions = nullptr;
}

void arena_close() {
    g_blocks = nullptr;
    g_base = Region();
    g_current = &g_base;
    g_regions = nullptr;
}

bool arena_exists() { return g_blocks != nullptr; }
const BlockDescriptor& arena_block(int i) { return g_blocks[i]; }

int run_allocate(int after, size_t n, unsigned char** start, size_t* total) {
    if (!g_blocks) return -1;
    if (n == 0) n = 1;
    int i = 0;
    while (i < kArenaBlocks && g_blocks[i].in_use) ++i;
    while (i < kArenaBlocks) {
        size_t sum = 0;
        int j = i;
        while (j < kArenaBlocks && !g_blocks[j].in_use && sum < n) sum += g_blocks[j++].size;
        if (sum >= n) {
            int blocks = j - i;
            for (int k = i; k < j; ++k) {
                g_blocks[k].in_use = 1;
                g_blocks[k].run_length = 0;
                g_blocks[k].next_run = g_blocks[k].previous_run = -1;
            }
            g_blocks[i].run_length = int16_t(blocks);
            if (after >= 0) {
                g_blocks[after].next_run = int16_t(i);
                g_blocks[i].previous_run = int16_t(after);
            }
            *start = g_blocks[i].data;
            *total = size_t(blocks) * kBlockBytes;
            return i;
        }
        if (j >= kArenaBlocks) return -1;
        // A used run interrupts: skip it and start at the next free block.
        while (j < kArenaBlocks && g_blocks[j].in_use) ++j;
        i = j;
    }
    return -1;
}

void run_free(int i) {
    if (!g_blocks || i < 0) return;
    int previous = g_blocks[i].previous_run;
    if (previous >= 0) g_blocks[previous].next_run = -1;
    while (i >= 0) {
        int next = g_blocks[i].next_run;
        int length = g_blocks[i].run_length;
        if (length < 1) length = 1;
        for (int k = i; k < i + length && k < kArenaBlocks; ++k) {
            g_blocks[k].in_use = 0;
            g_blocks[k].run_length = 1;
            g_blocks[k].next_run = g_blocks[k].previous_run = -1;
        }
        i = next;
    }
}

void* region_alloc(Region* r, size_t n) {
    if (r->first_run < 0) {
        if (n == 0) return r;  // never dereferenced
        unsigned char* start;
        size_t total;
        int run = run_allocate(-1, n, &start, &total);
        if (run < 0) fail(kMemory);
        r->first_run = r->last_run = run;
        r->start = r->position = start;
        r->end = start + total;
    }
    if (n == 0) return r->position;
    size_t rounded = round8(n);
    if (rounded <= size_t(r->end - r->position)) {
        void* p = r->position;
        r->position += rounded;
        return p;
    }
    unsigned char* start;
    size_t total;
    int run = run_allocate(r->last_run, n, &start, &total);
    if (run < 0) fail(kMemory);
    r->last_run = run;
    r->start = start;
    r->end = start + total;
    r->position = start + (rounded < total ? rounded : total);
    return start;
}

Region* current_region() { return g_current; }

Region* swap_current(Region* r) {
    Region* was = g_current;
    g_current = r;
    return was;
}

void regions_open() {
    g_base = Region();
    g_current = &g_base;
    g_regions = stack_create();
    stack_push(g_regions, reinterpret_cast<uintptr_t>(&g_base));
}

void region_push() {
    Region* r = static_cast<Region*>(alloc(sizeof(Region)));
    *r = Region();
    stack_push(g_regions, reinterpret_cast<uintptr_t>(r));
    g_current = r;
}

void region_release() {
    if (!g_regions) return;
    Region* top = reinterpret_cast<Region*>(stack_pop(g_regions));
    if (!top) return;
    int first = top->first_run;
    *top = Region();  // the record may sit in the run being freed; clear it first
    run_free(first);
    Region* below = reinterpret_cast<Region*>(stack_peek(g_regions));
    g_current = below ? below : &g_base;
}

void regions_close() {
    if (!g_regions) return;
    while (stack_count(g_regions) > 0) region_release();
    // The stack's record lived in the base region, whose blocks are free now but untouched until
    // the next allocation; its own blocks go last.
    BlockStack* s = g_regions;
    g_regions = nullptr;
    stack_destroy(s);
    g_base = Region();
    g_current = &g_base;
}

size_t region_depth() { return g_regions ? stack_count(g_regions) : 0; }

namespace {

BlockHeader* new_block() {
    unsigned char* start;
    size_t total;
    int run = run_allocate(-1, kBlockBytes, &start, &total);
    if (run < 0) fail(kMemory);
    BlockHeader* h = reinterpret_cast<BlockHeader*>(start);
    h->run = run;
    h->values = reinterpret_cast<uintptr_t*>(start + round8(sizeof(BlockHeader)));
    h->capacity = uint32_t((total - round8(sizeof(BlockHeader))) / sizeof(uintptr_t));
    h->next = nullptr;
    return h;
}

}  // namespace

size_t stack_block_capacity() { return (kBlockBytes - round8(sizeof(BlockHeader))) / sizeof(uintptr_t); }

BlockStack* stack_create() {
    BlockHeader* first = new_block();
    BlockStack* s;
    try {
        s = static_cast<BlockStack*>(alloc(sizeof(BlockStack)));
    } catch (const Failure&) {
        run_free(first->run);
        throw;
    }
    *s = BlockStack{first->values, first->capacity, 0, first, first};
    return s;
}

void stack_push(BlockStack* s, uintptr_t v) {
    if (s->count == s->capacity) {
        BlockHeader* b = new_block();
        s->in_use->next = b;
        s->in_use = b;
        s->values = b->values;
        s->capacity = b->capacity;
        s->count = 0;
    }
    s->values[s->count++] = v;
}

namespace {

BlockHeader* before(BlockStack* s, BlockHeader* b) {
    BlockHeader* p = s->first;
    while (p && p->next != b) p = p->next;
    return p;
}

}  // namespace

uintptr_t stack_pop(BlockStack* s) {
    while (s->count == 0) {
        BlockHeader* previous = before(s, s->in_use);
        if (!previous) return 0;
        run_free(s->in_use->run);
        previous->next = nullptr;
        s->in_use = previous;
        s->values = previous->values;
        s->capacity = previous->capacity;
        s->count = previous->capacity;
    }
    return s->values[--s->count];
}

uintptr_t stack_peek(BlockStack* s) {
    if (s->count) return s->values[s->count - 1];
    BlockHeader* previous = before(s, s->in_use);
    return previous ? previous->values[previous->capacity - 1] : 0;
}

size_t stack_count(BlockStack* s) {
    size_t n = 0;
    for (BlockHeader* b = s->first; b && b != s->in_use; b = b->next) n += b->capacity;
    return n + s->count;
}

void stack_destroy(BlockStack* s) {
    BlockHeader* b = s->first;
    while (b) {
        BlockHeader* next = b->next;
        run_free(b->run);
        b = next;
    }
}

void FixedStack::push(uintptr_t v) {
    if (top >= kCapacity) fail(kOverflow);
    values[top++] = v;
}

uintptr_t FixedStack::pop() {
    if (top <= 0) fail(kUnderflow);
    return values[--top];
}

}  // namespace rst_pdf

// RstDivide's buffering policies: the last N lines, every line read so far, and the whole page.
#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstStatus.h"

RstDivideNBuffer* RstDivideNBuffer::create(RstRead* source, uint32_t n) {
    RstCreateGuard guard(source);
    if (!source || n == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstDivideNBuffer::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstDivideNBuffer(source, n), guard);
}

int RstDivideNBuffer::read(unsigned char* line, RstDivideReader* branch) {
    uint32_t& p = position_of(branch);
    BlockBuffer* found = nullptr;
    // A line is held at most once. The buffer that last took a line of p's slot holds it when
    // any does, but for a branch that moved the source back; then, and for a line not held, the
    // buffers are looked through from the newest, where the branches read.
    if (slots_.empty()) slots_.assign(std::min<size_t>(capacity_, kMostSlots), nullptr);
    BlockBuffer*& slot = slots_[p % slots_.size()];
    if (slot && slot->line >= 0 && static_cast<uint32_t>(slot->line) == p) found = slot;
    // The buffers hold the last lines read; where those followed each other, no two share a
    // slot, so a line its slot does not hold is held nowhere.
    const bool one_run = run_ >= buffers_.size() && capacity_ <= kMostSlots;
    for (auto b = buffers_.rbegin(); !found && !one_run && b != buffers_.rend(); ++b) {
        if ((*b)->line >= 0 && static_cast<uint32_t>((*b)->line) == p) {
            found = b->get();
            break;
        }
    }
    if (!found) {
        if (!reposition(p)) return 0;
        if (buffers_.size() < capacity_) {
            std::unique_ptr<BlockBuffer> b(new (std::nothrow) BlockBuffer(line_size_));
            if (!b || !b->data) {
                rst_report(RST_ERROR_MEMORY, "RstDivideNBuffer::read()", this);
                return 0;
            }
            int n = source()->read(b->data.get());
            if (n == 0) return 0;
            b->line = static_cast<int>(source_position_);
            b->length = n;
            found = b.get();
            buffers_.push_back(std::move(b));
        } else {
            std::unique_ptr<BlockBuffer>& oldest = buffers_.front();
            int n = source()->read(oldest->data.get());
            if (n == 0) {
                // The read may have written part of a line over the one it held.
                oldest->line = -1;
                return 0;
            }
            oldest->line = static_cast<int>(source_position_);
            oldest->length = n;
            found = oldest.get();
            buffers_.splice(buffers_.end(), buffers_, buffers_.begin());
        }
        slots_[static_cast<uint32_t>(found->line) % slots_.size()] = found;
        run_ = run_ > 0 && source_position_ == last_read_ + 1 ? run_ + 1 : 1;
        last_read_ = source_position_;
        ++source_position_;
    }
    std::memcpy(line, found->data.get(), static_cast<size_t>(found->length));
    p = p + 1;
    return found->length;
}

RstDivideFullBuffer::RstDivideFullBuffer(RstRead* source) : RstDivide(source), header_(source) {
    raw_source_ = header_.encode_type == RST_ENCODE_RAW;
}

RstDivideFullBuffer* RstDivideFullBuffer::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstDivideFullBuffer::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstDivideFullBuffer(source), guard);
}

void RstDivideFullBuffer::let_go() {
    // The branches are served from the buffers from now on; the source chain may go.
    detach_inputs();
    source_active_ = false;
}

bool RstDivideFullBuffer::append(const char* text) {
    std::unique_ptr<BlockBuffer> b(new (std::nothrow) BlockBuffer(line_size_));
    if (!b || !b->data) {
        rst_report(RST_ERROR_MEMORY, text, this);
        return false;
    }
    int n = source()->read(b->data.get());
    if (n == 0) {
        let_go();
        return false;
    }
    b->line = static_cast<int>(buffers_.size());
    b->length = n;
    buffers_.push_back(std::move(b));
    ++source_position_;
    return true;
}

void RstDivideFullBuffer::let_go_when_complete() {
    if (source_active_ && raw_source_ && buffers_.size() == header_.height) let_go();
}

int RstDivideFullBuffer::read(unsigned char* line, RstDivideReader* branch) {
    uint32_t& p = position_of(branch);
    while (buffers_.size() < static_cast<size_t>(p) + 1) {
        if (!source_active_) return 0;
        if (!append("RstDivideFullBuffer::read()")) return 0;
    }
    let_go_when_complete();
    const BlockBuffer& b = *buffers_[p];
    std::memcpy(line, b.data.get(), static_cast<size_t>(b.length));
    p = p + 1;
    return b.length;
}

int RstDivideFullBuffer::skip(int count, RstDivideReader* branch) {
    if (count <= 0) return 0;
    uint32_t& p = position_of(branch);
    uint64_t target = static_cast<uint64_t>(p) + static_cast<uint32_t>(count);
    if (buffers_.size() >= target) {
        p = static_cast<uint32_t>(target);
        return count;
    }
    while (source_active_ && buffers_.size() < target)
        if (!append("RstDivideFullBuffer::skip()")) break;
    let_go_when_complete();
    uint32_t start = p;
    p = static_cast<uint32_t>(buffers_.size());
    return static_cast<int>(p - start);
}

RstDividePageBuffer::RstDividePageBuffer(RstRead* source) : RstDivide(source), header_(source) {}

RstDividePageBuffer* RstDividePageBuffer::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstDividePageBuffer::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, "RstDividePageBuffer::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstDividePageBuffer(source), guard);
}

bool RstDividePageBuffer::initiate() {
    uint64_t total = static_cast<uint64_t>(header_.height) * static_cast<uint64_t>(line_size_);
    // A page the address space cannot hold is refused like one memory cannot.
    if (total > static_cast<uint64_t>(PTRDIFF_MAX) / 2) {
        rst_report(RST_ERROR_MEMORY, "RstDividePageBuffer::initiate()", this);
        return false;
    }
    block_.reset(new (std::nothrow) unsigned char[total > 0 ? total : 1]);
    table_.reset(new (std::nothrow) Entry[header_.height > 0 ? header_.height : 1]);
    if (!block_ || !table_) {
        rst_report(RST_ERROR_MEMORY, "RstDividePageBuffer::initiate()", this);
        return false;
    }
    for (uint32_t i = 0; i < header_.height; ++i) {
        unsigned char* at = block_.get() + static_cast<size_t>(i) * static_cast<size_t>(line_size_);
        int n = source()->read(at);
        table_[i] = Entry{at, n};
        if (n != line_size_) return false;
        ++source_position_;
    }
    detach_inputs();
    return true;
}

int RstDividePageBuffer::read(unsigned char* line, RstDivideReader* branch) {
    uint32_t& p = position_of(branch);
    if (p >= header_.height) return 0;
    std::memcpy(line, table_[p].data, static_cast<size_t>(table_[p].length));
    int n = table_[p].length;
    p = p + 1;
    return n;
}

int RstDividePageBuffer::skip(int count, RstDivideReader* branch) {
    if (count <= 0) return 0;
    uint32_t& p = position_of(branch);
    uint32_t start = p;
    p = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(p) + static_cast<uint32_t>(count),
                                                  header_.height));
    return static_cast<int>(p - start);
}

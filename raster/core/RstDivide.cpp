// RstDivide: the dispatch over policies, branches, source repositioning, and the none and
// one-line policies.
#include "RstDivide.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

RstDivide::RstDivide(RstRead* source) : RstRoot(source), line_size_(source->read_size()) {}

RstRoot* RstDivide::create(RstRead* source, int policy, uint32_t n) {
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstDivide::create()");
        return nullptr;
    }
    switch (policy) {
    case kNoBuffer: return RstDivideNoBuffer::create(source);
    case kOneBuffer: return RstDivideOneBuffer::create(source);
    case kNBuffer:
        if (n == 0) return RstDivideNoBuffer::create(source);
        if (n == 1) return RstDivideOneBuffer::create(source);
        return RstDivideNBuffer::create(source, n);
    case kFullBuffer: return RstDivideFullBuffer::create(source);
    case kPageBuffer: return RstDividePageBuffer::create(source);
    default: return source;
    }
}

void RstDivide::header(RstHeader& out) { source()->header(out); }

void RstDivide::detach(RstRoot* other) {
    // The caller lets go of the divider once its branches exist; they keep it until the last
    // of them goes, instead of being torn down with it.
    if (other == this && !outputs().empty() && ownership_state() != kReferenced) return;
    RstRoot::detach(other);
}

RstDivideReader* RstDivide::new_reader() { return RstDivideReader::create(this); }

void RstDivide::reset(RstDivideReader* branch) { branch->position_ = 0; }

uint32_t& RstDivide::position_of(RstDivideReader* branch) { return branch->position_; }

bool RstDivide::reposition(uint32_t p) {
    if (p == source_position_) return true;
    if (p < source_position_) {
        source()->reset();
        source_position_ = 0;
    }
    int skipped = source()->skip(static_cast<int>(p - source_position_));
    if (skipped > 0) source_position_ += static_cast<uint32_t>(skipped);
    return source_position_ == p;
}

int RstDivide::skip(int count, RstDivideReader* branch) {
    if (count <= 0) return 0;
    uint32_t& p = position_of(branch);
    uint32_t start = p;
    uint64_t target = static_cast<uint64_t>(p) + static_cast<uint32_t>(count);
    if (target <= source_position_) {
        p = static_cast<uint32_t>(target);
        return count;
    }
    // The lines passed over are not buffered.
    int skipped = source()->skip(static_cast<int>(target - source_position_));
    if (skipped > 0) source_position_ += static_cast<uint32_t>(skipped);
    p = source_position_;
    return static_cast<int>(p - start);
}

RstDivideReader* RstDivideReader::create(RstDivide* divider) {
    RstCreateGuard guard(divider);
    if (!divider) {
        rst_report(RST_ERROR_ARGUMENT, "RstDivideReader::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstDivideReader(divider), guard);
}

BlockBuffer::BlockBuffer(int line_size) {
    data.reset(new (std::nothrow) unsigned char[line_size > 0 ? line_size : 1]);
    if (!data) rst_report(RST_ERROR_MEMORY, "BlockBuffer::BlockBuffer()");
}

RstDivideNoBuffer* RstDivideNoBuffer::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstDivideNoBuffer::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstDivideNoBuffer(source), guard);
}

int RstDivideNoBuffer::read(unsigned char* line, RstDivideReader* branch) {
    uint32_t& p = position_of(branch);
    if (!reposition(p)) return 0;
    int n = source()->read(line);
    if (n != 0) {
        ++source_position_;
        p = source_position_;
    }
    return n;
}

RstDivideOneBuffer* RstDivideOneBuffer::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstDivideOneBuffer::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstDivideOneBuffer(source), guard);
}

bool RstDivideOneBuffer::initiate() {
    buffer_.reset(new (std::nothrow) BlockBuffer(line_size_));
    if (!buffer_) {
        rst_report(RST_ERROR_MEMORY, "RstDivideOneBuffer::initiate()", this);
        return false;
    }
    return buffer_->data != nullptr;
}

int RstDivideOneBuffer::read(unsigned char* line, RstDivideReader* branch) {
    uint32_t& p = position_of(branch);
    if (buffer_->line >= 0 && static_cast<uint32_t>(buffer_->line) == p) {
        std::memcpy(line, buffer_->data.get(), static_cast<size_t>(buffer_->length));
        ++p;
        return buffer_->length;
    }
    if (!reposition(p)) return 0;
    int n = source()->read(buffer_->data.get());
    if (n != 0) {
        std::memcpy(line, buffer_->data.get(), static_cast<size_t>(n));
        buffer_->line = static_cast<int>(source_position_);
        buffer_->length = n;
    } else {
        buffer_->line = -1;
    }
    // Past the end the branch still moves on, so a consumer looping on read never spins.
    ++source_position_;
    p = source_position_;
    return n;
}

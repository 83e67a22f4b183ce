// Horizontal joins: the checks of the front, and the one-bit and byte line walks.
#include "RstAlignX.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstClipRLE.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

enum ListCheck { kRefused, kSingle, kGoOn };

// The list checks every join makes: -2 without list or with a missing source; a single source
// is the result itself.
ListCheck check_list(std::vector<RstRead*>* sources, const char* text) {
    if (!sources) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return kRefused;
    }
    if (sources->size() == 1) return kSingle;
    if (sources->empty() || std::find(sources->begin(), sources->end(), nullptr) != sources->end()) {
        RstCreateGuard guard(*sources);
        rst_report(RST_ERROR_ARGUMENT, text);
        return kRefused;
    }
    return kGoOn;
}

bool same_map(const RstHeader& a, const RstHeader& b) {
    if (!a.colormap) return true;
    return b.colormap && (a.colormap.get() == b.colormap.get() || *a.colormap == *b.colormap);
}

RstRead* guarded_end(RstRead* result, RstCreateGuard& guard) {
    if (result) guard.disarm();
    return result;
}

}  // namespace

RstAlignX::RstAlignX(const std::vector<RstRead*>& sources) : RstCompose(sources) {
    for (RstRead* s : sources) total_width_ += RstHeader(s).width;
    const RstHeader h(sources.front());
    line_size_ = static_cast<uint32_t>(rst_line_size(total_width_, h.samples_per_pixel, h.bits_per_sample));
}

RstRead* RstAlignX::create(std::vector<RstRead*>* sources) {
    static const char kText[] = "RstAlignX::create()";
    const ListCheck check = check_list(sources, kText);
    if (check != kGoOn) return check == kSingle ? sources->front() : nullptr;
    RstCreateGuard guard(*sources);
    const RstHeader h1(sources->front());
    const bool coding = h1.encode_type == RST_ENCODE_RAW ||
                        (h1.encode_type == RST_ENCODE_RUN_LIST && h1.bits_per_sample == 1 && h1.samples_per_pixel == 1);
    if (h1.component_kind != RST_COMPONENT_UINT || !coding) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    uint64_t total = 0;
    for (RstRead* s : *sources) {
        const RstHeader h(s);
        if (h.height != h1.height || h.bits_per_sample != h1.bits_per_sample ||
            h.samples_per_pixel != h1.samples_per_pixel || h.color_type != h1.color_type ||
            h.component_kind != h1.component_kind || h.encode_type != h1.encode_type || !same_map(h1, h)) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return nullptr;
        }
        total += h.width;
    }
    // A joined width that wraps would give a line shorter than the sources fill.
    if (total > INT32_MAX) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (h1.bits_per_sample == 1) return guarded_end(RstAlignX1bits::create(sources), guard);
    if (h1.bits_per_sample == 8) return guarded_end(RstAlignX8bits::create(sources), guard);
    rst_report(RST_ERROR_COMBINATION, kText);
    return nullptr;
}

void RstAlignX::header(RstHeader& out) {
    input(0)->header(out);
    out.width = total_width_;
}

int RstAlignX::skip(int count) {
    if (count == 0) return 0;
    int n = count;
    for (size_t i = 0; i < inputs().size(); ++i) n = input(i)->skip(n);
    return n;
}

void RstAlignX::reset() {
    for (size_t i = 0; i < inputs().size(); ++i) input(i)->reset();
}

RstRead* RstAlignX1bits::create(std::vector<RstRead*>* sources) {
    static const char kText[] = "RstAlignX1bits::create()";
    const ListCheck check = check_list(sources, kText);
    if (check != kGoOn) return check == kSingle ? sources->front() : nullptr;
    RstCreateGuard guard(*sources);
    const RstHeader h1(sources->front());
    if (h1.bits_per_sample != 1 || h1.samples_per_pixel != 1) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (h1.encode_type == RST_ENCODE_RUN_LIST) return guarded_end(RstAlignXRLE::create(sources), guard);
    if (h1.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstAlignX1bits(*sources), guard);
}

bool RstAlignX1bits::initiate() {
    int largest = 1;
    for (size_t i = 0; i < inputs().size(); ++i) {
        const uint32_t w = RstHeader(input(i)).width;
        const int size = input(i)->read_size();
        widths_.push_back(w);
        bytes_.push_back((w + 7) / 8);
        direct_.push_back(size >= 0 && static_cast<uint32_t>(size) <= bytes_.back());
        largest = std::max(largest, size);
    }
    work_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(largest)]);
    if (!work_) {
        rst_report(RST_ERROR_MEMORY, "RstAlignX1bits::initiate()");
        return false;
    }
    return true;
}

int RstAlignX1bits::read(unsigned char* line) {
    uint64_t total = 0;
    uint32_t cur = 0;
    unsigned char* work = work_.get();
    for (size_t i = 0; i < inputs().size(); ++i) {
        const uint32_t w = widths_[i], b = bytes_[i];
        const uint32_t a = static_cast<uint32_t>(total % 8);
        if (a == 0) {
            int n;
            if (direct_[i]) {
                n = input(i)->read(line + cur);
            } else {
                n = input(i)->read(work);
                if (n == static_cast<int>(b)) std::memcpy(line + cur, work, b);
            }
            if (n != static_cast<int>(b)) return 0;
            cur += w / 8;
        } else {
            if (input(i)->read(work) != static_cast<int>(b)) return 0;
            line[cur] = static_cast<unsigned char>(line[cur] | (work[0] >> a));
            for (uint32_t k = 1; k < b; ++k)
                line[cur + k] = static_cast<unsigned char>((work[k - 1] << (8 - a)) | (work[k] >> a));
            if (8 * uint64_t{b} < uint64_t{w} + a) line[cur + b] = static_cast<unsigned char>(work[b - 1] << (8 - a));
            cur += (w + a) / 8;
        }
        total += w;
        // Keeps the pixels of the partial byte and clears the padding that came with them.
        if (total % 8) line[cur] = static_cast<unsigned char>(line[cur] & (0xFF00 >> (total % 8)));
    }
    return static_cast<int>(line_size_);
}

RstRead* RstAlignX8bits::create(std::vector<RstRead*>* sources) {
    static const char kText[] = "RstAlignX8bits::create()";
    const ListCheck check = check_list(sources, kText);
    if (check != kGoOn) return check == kSingle ? sources->front() : nullptr;
    RstCreateGuard guard(*sources);
    if (RstHeader(sources->front()).bits_per_sample != 8) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstAlignX8bits(*sources), guard);
}

bool RstAlignX8bits::initiate() {
    int largest = 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < inputs().size(); ++i) {
        const int size = std::max(input(i)->read_size(), 0);
        sum += static_cast<uint64_t>(size);
        largest = std::max(largest, size);
    }
    // Every source filling its whole read size still ends inside the output line.
    if (sum <= line_size_) return true;
    work_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(largest)]);
    if (!work_) {
        rst_report(RST_ERROR_MEMORY, "RstAlignX8bits::initiate()");
        return false;
    }
    return true;
}

int RstAlignX8bits::read(unsigned char* line) {
    uint32_t pos = 0;
    for (size_t i = 0; i < inputs().size(); ++i) {
        int n;
        if (!work_) {
            n = input(i)->read(line + pos);
        } else {
            n = input(i)->read(work_.get());
            if (n > 0) n = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(n), line_size_ - pos));
            if (n > 0) std::memcpy(line + pos, work_.get(), static_cast<size_t>(n));
        }
        if (n <= 0) return 0;
        pos += static_cast<uint32_t>(n);
    }
    return static_cast<int>(line_size_);
}

// PackBits coding and decoding.
#include "RstPackBits.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

int packbits_max_size(int n) { return static_cast<int>(n * 4.0 / 3.0 + 0.5) + 1; }

int packbits_encode_line(RstEncodeBuffer& out, const unsigned char* row, int length) {
    const int start = out.count;
    int literal_start = 0;
    int literals = 0;
    const auto flush = [&] {
        if (literals == 0) return;
        out.put(static_cast<unsigned char>(literals - 1));
        for (int k = 0; k < literals; ++k) out.put(row[literal_start + k]);
        literals = 0;
    };
    int i = 0;
    while (i < length) {
        int run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 2) {
            flush();
            out.put(static_cast<unsigned char>(1 - run));
            out.put(row[i]);
            i += run;
            continue;
        }
        if (literals == 0) literal_start = i;
        ++literals;
        ++i;
        if (literals == 128) flush();
    }
    flush();
    return out.count - start;
}

RstPackBits* RstPackBits::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source || RstHeader(source).encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_ARGUMENT, "RstPackBits::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstPackBits(source), guard);
}

void RstPackBits::header(RstHeader& out) {
    source_header(out);
    out.encode_type = RST_ENCODE_PACKBITS;
}

bool RstPackBits::initiate() {
    row_size_ = first_input()->read_size();
    max_row_ = packbits_max_size(row_size_);
    row_.reset(new (std::nothrow) unsigned char[row_size_ > 0 ? row_size_ : 1]);
    if (!row_) {
        rst_report(RST_ERROR_MEMORY, "RstPackBits::initiate()", this);
        return false;
    }
    return true;
}

int RstPackBits::read(unsigned char* buffer) {
    if (first_input()->read(row_.get()) < row_size_) return 0;
    RstEncodeBuffer out(buffer, max_row_);
    return packbits_encode_line(out, row_.get(), row_size_);
}

RstUnPackBits* RstUnPackBits::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstUnPackBits::create()");
        return nullptr;
    }
    if (RstHeader(source).encode_type != RST_ENCODE_PACKBITS) {
        rst_report(RST_ERROR_UNSUITABLE, "RstUnPackBits::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstUnPackBits(source), guard);
}

void RstUnPackBits::header(RstHeader& out) {
    source_header(out);
    out.encode_type = RST_ENCODE_RAW;
}

bool RstUnPackBits::initiate() {
    code_.reset(new (std::nothrow) RstCodeBuffer(first_input()));
    if (!code_) {
        rst_report(RST_ERROR_MEMORY, "RstUnPackBits::initiate()", this);
        return false;
    }
    rows_left_ = RstHeader(first_input()).height;
    return true;
}

void RstUnPackBits::reset() {
    source_reset();
    if (code_) code_->clear();
    run_length_ = run_position_ = 0;
    rows_left_ = RstHeader(first_input()).height;
    last_result_ = 1;
}

int RstUnPackBits::decode(unsigned char* row, int size) {
    for (int i = 0; i < size; ++i) {
        while (run_position_ >= run_length_) {
            const int c = code_->next();
            if (c < 0) {
                // Nothing of the rest of the row is known: zeros, never stale bytes.
                std::memset(row + i, 0, static_cast<size_t>(size - i));
                return -RstUnPackBits::kWarningShort;
            }
            const int code = static_cast<signed char>(c);
            if (code == -128) continue;
            run_position_ = 0;
            if (code < 0) {
                const int b = code_->next();
                if (b < 0) {
                    run_length_ = 0;
                    std::memset(row + i, 0, static_cast<size_t>(size - i));
                    return -RstUnPackBits::kWarningShort;
                }
                run_length_ = 1 - code;
                std::memset(run_, b, static_cast<size_t>(run_length_));
            } else {
                run_length_ = code + 1;
                for (int k = 0; k < run_length_; ++k) {
                    const int b = code_->next();
                    if (b < 0) {
                        // The literal bytes that came are kept; the run ends where the data did.
                        run_length_ = k;
                        break;
                    }
                    run_[k] = static_cast<unsigned char>(b);
                }
            }
        }
        row[i] = run_[run_position_++];
    }
    return 1;
}

int RstUnPackBits::read(unsigned char* buffer) {
    if (rows_left_ == 0) return 0;
    --rows_left_;
    const int size = read_size();
    if (last_result_ <= 0) {
        std::memset(buffer, 0, static_cast<size_t>(size));
        rst_report(-last_result_, "RstUnPackBits::read()", this);
        return size;
    }
    last_result_ = decode(buffer, size);
    if (last_result_ != 1) rst_report(-last_result_, "RstUnPackBits::read()", this);
    return size;
}

// PackBits coding and decoding.
#include "RstPackBits.h"

#include <bit>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

int packbits_max_size(int n) { return static_cast<int>(n * 4.0 / 3.0 + 0.5) + 1; }

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr bool kLittle = std::endian::native == std::endian::little;

uint64_t load8(const unsigned char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// The lowest zero byte of x flagged by its top bit; bytes above the first zero may be flagged
// falsely, so only the lowest flag counts.
uint64_t zero_bytes(uint64_t x) { return (x - kOnes) & ~x & (kOnes << 7); }

// The first j in [i, n - 1) with row[j] == row[j + 1], else n.
int next_pair(const unsigned char* row, int i, int n) {
    if constexpr (kLittle) {
        for (; i + 9 <= n; i += 8) {
            const uint64_t z = zero_bytes(load8(row + i) ^ load8(row + i + 1));
            if (z) return i + std::countr_zero(z) / 8;
        }
    }
    for (; i + 1 < n; ++i)
        if (row[i] == row[i + 1]) return i;
    return n;
}

// How many bytes from i, at most limit, equal row[i].
int run_at(const unsigned char* row, int i, int limit) {
    const unsigned char b = row[i];
    int k = 1;
    if constexpr (kLittle) {
        const uint64_t all = b * kOnes;
        for (; k + 8 <= limit; k += 8) {
            const uint64_t x = load8(row + i + k) ^ all;
            if (x) return k + std::countr_zero(x) / 8;
        }
    }
    while (k < limit && row[i + k] == b) ++k;
    return k;
}

}  // namespace

// The literal stretches run up to the next pair of equal bytes, which starts a replicate run.
int packbits_encode_line(RstEncodeBuffer& out, const unsigned char* row, int length) {
    const uint32_t start = out.position();
    int i = 0;
    while (i < length) {
        const int pair = next_pair(row, i, length);
        while (i < pair) {
            const int literals = pair - i < 128 ? pair - i : 128;
            (void)out.put_char(static_cast<unsigned char>(literals - 1));
            (void)out.put_bytes(row + i, static_cast<uint32_t>(literals));
            i += literals;
        }
        if (pair >= length) break;
        const int run = run_at(row, pair, length - pair < 128 ? length - pair : 128);
        (void)out.put_char(static_cast<unsigned char>(1 - run));
        (void)out.put_char(row[pair]);
        i = pair + run;
    }
    return static_cast<int>(out.position() - start);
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
    RstEncodeBuffer out(buffer, static_cast<uint32_t>(max_row_));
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
    row_size_ = read_size();
    return true;
}

void RstUnPackBits::reset() {
    source_reset();
    if (code_) code_->clear();
    run_left_ = 0;
    rows_left_ = RstHeader(first_input()).height;
    last_result_ = 1;
}

namespace {

// Runs are moved 16 bytes at a time; the bytes past a run's end are rewritten by the runs
// after it, so a block may overrun a run as long as it stays inside the row and the code.
void copy16(unsigned char* to, const unsigned char* from, int n) {
    for (int k = 0; k < n; k += 16) std::memcpy(to + k, from + k, 16);
}
void fill16(unsigned char* to, unsigned char byte, int n) {
    unsigned char block[16];
    std::memset(block, byte, 16);
    for (int k = 0; k < n; k += 16) std::memcpy(to + k, block, 16);
}
void store8(unsigned char* p, uint64_t w) { std::memcpy(p, &w, 8); }

}  // namespace

// Runs may go on past the end of a row: what is owed is kept for the next one.
int RstUnPackBits::decode(unsigned char* row, int size) {
    int i = 0;
    if (run_left_ == 0) {
        // Whole codes held in the code buffer, away from the row's end. Runs of up to 16 bytes,
        // most of them on busy pages, are one pair of stores whichever kind they are: no branch
        // on the kind, which such pages leave to chance.
        const unsigned char* p = code_->held_data();
        const unsigned char* const end = p + code_->held();
        while (end - p >= 17) {
            const int code = static_cast<signed char>(p[0]);
            const int literal = code >= 0;
            const int sign = code >> 31;
            const int n = (code ^ sign) - sign + 1;
            if (n <= 16) {
                if (size - i < 16) break;
                const uint64_t keep = uint64_t{0} - static_cast<uint64_t>(literal);
                const uint64_t repeat = p[1] * kOnes;
                store8(row + i, (load8(p + 1) & keep) | (repeat & ~keep));
                store8(row + i + 8, (load8(p + 9) & keep) | (repeat & ~keep));
                p += 2 + (code & -literal);
                i += n;
                continue;
            }
            if (code == -128) {
                ++p;
                continue;
            }
            // Longer runs: a whole 128 bytes where there is room, so that the number of blocks
            // does not depend on the run either.
            const int blocks = size - i >= 128 && (!literal || end - p >= 129) ? 128 : (n + 15) & ~15;
            if (blocks > size - i) break;
            if (literal) {
                if (blocks > end - p - 1) break;
                if (blocks == 128)
                    copy16(row + i, p + 1, 128);
                else
                    copy16(row + i, p + 1, blocks);
                p += 1 + n;
            } else {
                if (blocks == 128)
                    fill16(row + i, p[1], 128);
                else
                    fill16(row + i, p[1], blocks);
                p += 2;
            }
            i += n;
        }
        code_->take(static_cast<int>(p - code_->held_data()));
    }
    while (i < size) {
        if (run_left_ == 0) {
            const int c = code_->next();
            if (c < 0) break;
            const int code = static_cast<signed char>(c);
            if (code == -128) continue;
            if (code < 0) {
                const int b = code_->next();
                if (b < 0) break;
                run_repeats_ = true;
                run_byte_ = static_cast<unsigned char>(b);
                run_left_ = 1 - code;
            } else {
                run_repeats_ = false;
                run_left_ = code + 1;
            }
        }
        int n = run_left_ < size - i ? run_left_ : size - i;
        if (run_repeats_) {
            std::memset(row + i, run_byte_, static_cast<size_t>(n));
            i += n;
            run_left_ -= n;
            continue;
        }
        while (n > 0) {
            if (code_->held() == 0) {
                const int b = code_->next();
                // The literal bytes that came are kept; the run ends where the data did.
                if (b < 0) {
                    run_left_ = 0;
                    n = 0;
                    break;
                }
                row[i++] = static_cast<unsigned char>(b);
                --run_left_;
                --n;
                continue;
            }
            const int k = n < code_->held() ? n : code_->held();
            std::memcpy(row + i, code_->held_data(), static_cast<size_t>(k));
            code_->take(k);
            i += k;
            n -= k;
            run_left_ -= k;
        }
    }
    if (i == size) return 1;
    // Nothing of the rest of the row is known: zeros, never stale bytes.
    run_left_ = 0;
    std::memset(row + i, 0, static_cast<size_t>(size - i));
    return -RstUnPackBits::kWarningShort;
}

int RstUnPackBits::read(unsigned char* buffer) {
    if (rows_left_ == 0) return 0;
    --rows_left_;
    const int size = row_size_;
    if (last_result_ <= 0) {
        std::memset(buffer, 0, static_cast<size_t>(size));
        rst_report(-last_result_, "RstUnPackBits::read()", this);
        return size;
    }
    last_result_ = decode(buffer, size);
    if (last_result_ != 1) rst_report(-last_result_, "RstUnPackBits::read()", this);
    return size;
}

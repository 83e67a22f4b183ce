// RstReadRaw: positioning, short data and the byte-array and storage-owning forms.
#include "RstReadRaw.h"

#include <cstring>
#include <new>

#include "ByteArrayInputStorage.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

namespace {

constexpr int kWholeLinesBuffer = 8192;

// Whole lines up to 8192 bytes for a forward reader; one line bottom-up, where every read
// moves backwards and a larger buffer would be refilled each time.
int read_buffer_size(int bytes_per_line, bool bottom_up) {
    if (bottom_up) return bytes_per_line;
    return bytes_per_line * (kWholeLinesBuffer / bytes_per_line);
}

}  // namespace

RstReadRaw::RstReadRaw(InputStorage* storage, const RstHeader& header, int bytes_per_line, bool bottom_up,
                       bool bit_reverse)
    : RstReadData(storage, header, bytes_per_line * static_cast<int>(header.height), bit_reverse,
                  read_buffer_size(bytes_per_line, bottom_up)),
      line_size_(header.line_size()),
      bytes_per_line_(bytes_per_line),
      line_gap_(bottom_up ? -bytes_per_line - line_size_ : bytes_per_line - line_size_),
      bottom_up_(bottom_up) {}

RstReadRaw* RstReadRaw::create(InputStorage* storage, const RstHeader& header, int bytes_per_line, bool bottom_up,
                               bool bit_reverse) {
    // Lines closer together than a line would overlap; the size check keeps every offset in
    // 32 bits.
    if (!storage || bytes_per_line <= 0 || INT32_MAX / bytes_per_line < static_cast<int64_t>(header.height) ||
        bytes_per_line < header.line_size()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadRaw::create()");
        return nullptr;
    }
    RstOwnerPtr<RstReadRaw> reader(new (std::nothrow) RstReadRaw(storage, header, bytes_per_line, bottom_up,
                                                                 bit_reverse));
    return rst_create_end(reader);
}

bool RstReadRaw::initiate() {
    if (!RstReadData::initiate()) return false;
    return my_reset();
}

bool RstReadRaw::my_reset() {
    lines_remaining_ = stored_header().height;
    if (!current()->rewind()) {
        rst_report(RST_ERROR_IO, "RstReadRaw::my_reset() - cannot seek.", this);
        return false;
    }
    return true;
}

void RstReadRaw::reset() { my_reset(); }

int RstReadRaw::storage_line() const {
    uint32_t height = stored_header().height;
    return static_cast<int>(bottom_up_ ? lines_remaining_ - 1 : height - lines_remaining_);
}

int RstReadRaw::read_line(unsigned char* buffer) { return current()->read(buffer, line_size_); }

int RstReadRaw::read(unsigned char* buffer) {
    if (lines_remaining_ == 0) return 0;
    int offset = storage_line() * bytes_per_line_;
    // Lines read in order are where the last one ended: a seek there would still go to the
    // file's start and back, and drop the stream's buffer, for every line.
    if (current()->tell() != offset && current()->seek(offset) != offset)
        rst_report(RST_WARNING_SHORT_DATA, "RstReadRaw::read() - can't seek. maybe found EOF", this);
    int n = read_line(buffer);
    if (n < line_size_) {
        rst_report(RST_WARNING_SHORT_DATA, "RstReadRaw::read() - can't read. maybe found EOF", this);
        // What the file did not hold reads as zero, never as the previous line's bytes.
        std::memset(buffer + (n > 0 ? n : 0), 0, static_cast<size_t>(line_size_ - (n > 0 ? n : 0)));
    }
    --lines_remaining_;
    return line_size_;
}

int RstReadRaw::skip(int count) {
    if (count <= 0 || lines_remaining_ == 0) return 0;
    int offset = storage_line() * bytes_per_line_;
    if (current()->seek(offset) != offset)
        rst_report(RST_WARNING_SHORT_DATA, "RstReadRaw::skip() - can't seek. maybe found EOF", this);
    int step = line_size_ + line_gap_;
    int skipped = 0;
    while (lines_remaining_ > 0 && skipped < count) {
        // Bottom-up, the last line is line 0 and there is nothing before it to move to; the
        // line is there all the same.
        if (step < 0 && lines_remaining_ == 1) {
            --lines_remaining_;
            return skipped + 1;
        }
        int moved = current()->move(step);
        if (moved != step) {
            if (lines_remaining_ > 1) rst_report(RST_WARNING_SHORT_DATA, "RstReadRaw::skip() - can't seek", this);
            // A partial step forward still passed the line; one backwards (or none) did not.
            if ((step > 0 && moved <= 0) || (step < 0 && moved >= 0)) return skipped;
            --lines_remaining_;
            return skipped + 1;
        }
        --lines_remaining_;
        ++skipped;
    }
    return skipped;
}

RstInputOwningRead<RstReadRaw>* rst_create_input_owning_raw_read(InputStorage* storage, const RstHeader& header,
                                                                 int bytes_per_line, bool bottom_up,
                                                                 bool bit_reverse) {
    RstOwnerPtr<InputStorage> owned(storage);
    RstOwnerPtr<RstReadRaw> reader(RstReadRaw::create(storage, header, bytes_per_line, bottom_up, bit_reverse));
    if (!reader) return nullptr;
    RstOwnerPtr<RstInputOwningRead<RstReadRaw>> wrapper(new (std::nothrow)
                                                            RstInputOwningRead<RstReadRaw>(reader.get(), storage));
    // The wrapper now holds the reader through the stage graph and releases it with itself.
    if (wrapper) reader.transfer();
    RstInputOwningRead<RstReadRaw>* stage = rst_create_end(wrapper);
    if (stage) owned.transfer();
    return stage;
}

RstInputOwningRead<RstReadRaw>* RstReadRawFromByteArray::create(const void* data, const RstHeader& header,
                                                                int bytes_per_line, bool bottom_up,
                                                                bool bit_reverse) {
    int64_t size = static_cast<int64_t>(bytes_per_line) * header.height;
    if (!data || size == 0 || bytes_per_line < 0 || size > INT32_MAX) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadRawFromByteArray::create()");
        return nullptr;
    }
    ByteArrayInputCreator creator(data, static_cast<int>(size));
    InputStorage* storage = creator.create();
    if (!storage) {
        rst_report(RST_ERROR_MEMORY, "RstInputCreatingRead<Input,Reader>::create()");
        return nullptr;
    }
    return rst_create_input_owning_raw_read(storage, header, bytes_per_line, bottom_up, bit_reverse);
}

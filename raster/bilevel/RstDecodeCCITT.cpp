// The CCITT decoder stages: line by line decoding, resynchronisation at EOLs, the end of the
// page, and the reports of damaged lines.
#include "RstDecodeCCITT.h"

#include <cstdio>
#include <new>

#include "RstCCITTLineCoding.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDecodeRLE.h"
#include "RstHeader.h"
#include "RstRLELine.h"
#include "RstStatus.h"

RstDecodeCCITTBWToRLE::RstDecodeCCITTBWToRLE(RstRead* source, const char* prefix)
    : RstProcess(source), bits_(source), prefix_(prefix) {
    RstHeader h(source);
    height_ = h.height;
    width_ = h.width;
    run_size_ = static_cast<int>(rst_run_buffer_size(h.width));
}

void RstDecodeCCITTBWToRLE::header(RstHeader& out) {
    source_header(out);
    out.encode_type = RST_ENCODE_RUN_LIST;
    out.component_kind = RST_COMPONENT_UINT;
}

int RstDecodeCCITTBWToRLE::read(unsigned char* line) {
    int n = decode_next(line);
    if (lines_read_ == height_ && good_lines_ == 0 && !ended_ && n > 0) end_of_page();
    return n;
}

int RstDecodeCCITTBWToRLE::read_packed(unsigned char* packed, int size, unsigned char* runs) {
    RstPackedLine line{packed, size};
    packed_ = &line;
    const int n = read(runs);
    packed_ = nullptr;
    if (n > 0 && !line.painted) RstDecodeRLE::paint(runs, n < run_size_ ? n : run_size_, packed, size);
    return n;
}

void RstDecodeCCITTBWToRLE::reset() {
    bits_.clear();
    lines_read_ = 0;
    state_ = 1;
    position_ = 0;
    good_lines_ = 0;
    ended_ = false;
    source_reset();
}

void RstDecodeCCITTBWToRLE::report(int32_t state, int32_t position) {
    const char* reason;
    switch (state) {
        case 201: case -201: reason = "unexpected EOL "; break;
        case 202: reason = "unexpected RTC or EOB "; break;
        case 4: reason = "bad code recoverable by EOL "; break;
        case -11: case 11: reason = "unexpected EOF "; break;
        default: reason = "bad code "; break;
    }
    int status = state > 0 ? state : -state;
    if (status == 1) return;
    char text[256];
    std::snprintf(text, sizeof text, "%s%saround %dth pixel in %uth line.", prefix_, reason, position + 1, lines_read_);
    rst_report(status, text, this);
}

void RstDecodeCCITTBWToRLE::end_of_page() {
    ended_ = true;
    if (good_lines_ == 0) {
        char text[256];
        std::snprintf(text, sizeof text, "%sno line could be decoded.", prefix_);
        rst_report(RST_CCITT_BAD_CODE, text, this);
    }
}

bool RstDecodeCCITTBWToRLE::begin_line(unsigned char* line, int& bytes) {
    if (lines_read_ >= height_) {
        bytes = 0;
        return false;
    }
    ++lines_read_;
    if (ended_ || state_ == RST_CCITT_END_OF_PAGE) {
        RstRunWriter(line, static_cast<int32_t>(width_)).finish();
        bytes = 8;
        return false;
    }
    return true;
}

bool RstDecodeCCITTBWToRLE::read_eol(RstDecodeCCITT1DLine& line) {
    RstCCITTResult r = line.get_eol(bits_);
    if (r.status <= 0) {
        report(RST_CCITT_END_OF_DATA, r.position);
        end_of_page();
        return false;
    }
    state_ = r.status;
    return true;
}

bool RstDecodeCCITTBWToRLE::data_ended() {
    if (state_ != RST_CCITT_END_OF_DATA) return false;
    report(state_, position_);
    end_of_page();
    return true;
}

bool RstDecodeCCITTBWToRLE::resync_at_eol(RstDecodeCCITT1DLine& line) {
    RstCCITTResult s = line.search_eol(bits_);
    if (s.status <= 0) {
        report(-state_, position_);
        report(RST_CCITT_END_OF_DATA, s.position);
        end_of_page();
        return false;
    }
    state_ = -state_;
    return true;
}

int RstDecodeCCITTBWToRLE::end_line(int bytes) {
    if (state_ == RST_CCITT_OK) {
        ++good_lines_;
        return bytes;
    }
    report(state_, position_);
    if (state_ == RST_CCITT_END_OF_PAGE || state_ == RST_CCITT_END_OF_DATA) end_of_page();
    return bytes;
}

bool RstDecodeCCITT2D::initiate() {
    reference_.reset(new (std::nothrow) int32_t[RstElementWriter::capacity(width_)]);
    coded_.reset(new (std::nothrow) int32_t[RstElementWriter::capacity(width_)]);
    if (!reference_ || !coded_) {
        rst_report(RST_ERROR_MEMORY, "RstDecodeCCITT2D::initiate()");
        return false;
    }
    rst_ccitt::empty_elements(static_cast<int32_t>(width_), reference_.get());
    return true;
}

void RstDecodeCCITT2D::reset() {
    RstDecodeCCITTBWToRLE::reset();
    if (reference_) rst_ccitt::empty_elements(static_cast<int32_t>(width_), reference_.get());
}

void RstDecodeCCITT2D::keep_reference(const unsigned char* runs, int bytes) {
    rst_ccitt::runs_to_elements(runs, static_cast<uint32_t>(bytes), static_cast<int32_t>(width_), reference_.get());
}

namespace {
// The creation every decoder shares: a source coded as encode, then the stage make gives
// (a lambda of the stage's own create, which may build it).
template <class Make>
auto create_decoder(RstRead* source, int encode, const char* text, Make make) -> decltype(make()) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstHeader h(source);
    if (h.encode_type != encode) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return rst_create_end(make(), guard);
}
}  // namespace

RstDecodeMH::RstDecodeMH(RstRead* source, const RstMHOption& option)
    : RstDecodeCCITTBWToRLE(source, "RstDecodeMH::read() - "), option_(option), line_(width_) {}

RstDecodeMH* RstDecodeMH::create(RstRead* source, const RstMHOption* option) {
    RstMHOption o(true, false, true, false, false);
    if (option) o = *option;
    return create_decoder(source, RST_ENCODE_MH, "RstDecodeMH::create()",
                          [&] { return new (std::nothrow) RstDecodeMH(source, o); });
}

int RstDecodeMH::decode_next(unsigned char* line) {
    int bytes;
    if (!begin_line(line, bytes)) return bytes;
    RstRunWriter out(line, static_cast<int32_t>(width_));
    if (option_.eol) {
        if (state_ <= 1 && !read_eol(line_)) return out.finish();
    } else if (option_.fill) {
        bits_.align();
    }
    if (packed_ && !elements_) elements_.reset(new (std::nothrow) int32_t[RstElementWriter::capacity(width_)]);
    RstElementWriter elements(elements_.get(), static_cast<int32_t>(width_));
    RstCCITTResult r = packed_ && elements_ ? line_.decode_line(bits_, out, &elements, packed_) : line_.decode_line(bits_, out);
    state_ = r.status;
    position_ = r.position;
    if (state_ <= 0) {
        if (data_ended()) return out.bytes();
        if (option_.eol && !resync_at_eol(line_)) return out.bytes();
        if (option_.end_marker && RstDecodeCCITT1DLineMH::read_eols(bits_, 2)) {
            state_ = RST_CCITT_END_OF_PAGE;
            position_ = 0;
        }
    }
    bytes = end_line(out.bytes());
    // Without EOLs nothing resynchronises: the next line starts where this one stopped.
    if (state_ < 0) state_ = 1;
    return bytes;
}

RstDecodeMR::RstDecodeMR(RstRead* source, const RstMROption& option)
    : RstDecodeCCITT2D(source, "RstDecodeMR::read() - "), option_(option), line1d_(width_), line2d_(width_) {}

RstDecodeMR* RstDecodeMR::create(RstRead* source, const RstMROption* option) {
    RstMROption o(true, false, false, false, 0);
    if (option) o = *option;
    return create_decoder(source, RST_ENCODE_MR, "RstDecodeMR::create()",
                          [&] { return new (std::nothrow) RstDecodeMR(source, o); });
}

int RstDecodeMR::decode_next(unsigned char* line) {
    int bytes;
    if (!begin_line(line, bytes)) return bytes;
    RstRunWriter out(line, static_cast<int32_t>(width_));
    if (state_ <= 1 && !read_eol(line1d_)) return out.finish();
    const bool one_d = bits_.get_bit() == 1;
    RstElementWriter coded = coded_writer();
    RstCCITTResult r = one_d ? line1d_.decode_line(bits_, out, &coded, packed_)
                             : line2d_.decode_line(bits_, out, reference_.get(), coded, packed_);
    state_ = r.status;
    position_ = r.position;
    if (state_ <= 0) {
        if (data_ended()) return out.bytes();
        if (!one_d) line1d_.recorded = line2d_.recorded;
        if (!resync_at_eol(line1d_)) return out.bytes();
        if (option_.end_marker) {
            // The search left the tag bit 1 unread: an RTC shows as two more EOL + 1 after it.
            int held;
            uint32_t next = bits_.look(27, held);
            if (held == 27 && next == ((1u << 26) | (3u << 13) | 3u)) {
                bits_.consume(27);
                state_ = RST_CCITT_END_OF_PAGE;
                position_ = 0;
            }
        }
    }
    if (state_ == RST_CCITT_OK)
        take_coded();
    else if (state_ > 0 && state_ != RST_CCITT_END_OF_PAGE)
        keep_reference(line, out.bytes());
    return end_line(out.bytes());
}

RstDecodeMMR::RstDecodeMMR(RstRead* source, const RstMMROption& option)
    : RstDecodeCCITT2D(source, "RstDecodeMMR::read() - "), option_(option), line2d_(width_) {}

RstDecodeMMR* RstDecodeMMR::create(RstRead* source, const RstMMROption* option) {
    RstMMROption o(true, false, false);
    if (option) o = *option;
    return create_decoder(source, RST_ENCODE_MMR, "RstDecodeMMR::create()",
                          [&] { return new (std::nothrow) RstDecodeMMR(source, o); });
}

int RstDecodeMMR::decode_next(unsigned char* line) {
    int bytes;
    if (!begin_line(line, bytes)) return bytes;
    RstRunWriter out(line, static_cast<int32_t>(width_));
    if (option_.fill) bits_.align();
    RstElementWriter coded = coded_writer();
    RstCCITTResult r = line2d_.decode_line(bits_, out, reference_.get(), coded, packed_);
    state_ = r.status;
    position_ = r.position;
    if (state_ <= 0 && option_.end_marker && RstDecodeCCITT1DLineMH::read_eols(bits_, 2)) {
        state_ = RST_CCITT_END_OF_PAGE;
        position_ = 0;
    }
    if (state_ == RST_CCITT_OK) take_coded();
    // No EOLs to resynchronise at: the next line goes on from here against the last good one.
    return end_line(out.bytes());
}

// The JBIG reader stages: line delivery, damage as a warning, reset by reopening.
#include "RstReadJBIG.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "InputStorage.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstOwnerPtr.h"
#include "RstStatus.h"
#include "jbig_channels.h"

namespace {

// A decoder that failed while reading: the data ended early or was damaged.
constexpr int kWarningDamaged = 11;

bool storage_usable(InputStorage* storage) { return storage && !storage->is_closed(); }

template <class Header>
Header* make_private_header(InputStorage* storage, const char* text) {
    if (!storage_usable(storage)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstOwnerPtr<Header> header(new (std::nothrow) Header(storage));
    if (!header) {
        rst_report(RST_ERROR_MEMORY, text);
        return nullptr;
    }
    const int status = header->status;
    if (status == 1) return header.transfer();
    if (status == RST_ERROR_UNSUPPORTED_VARIANT) {
        const std::string why = std::string(text) +
                                " - the stream is coded in resolution layers (DL or D above 0): only a single-layer JBIG image is read.";
        rst_report(status, why.c_str());
        return nullptr;
    }
    if (status == RST_ERROR_TOO_LARGE) {
        const std::string why = std::string(text) +
                                " - the lines to decode before the first one (a stripe of every plane, the whole image "
                                "without stripe interleaving) pass the largest page the device scans, A3 at 600 dpi: "
                                "the image is refused before decoding.";
        rst_report(status, why.c_str());
        return nullptr;
    }
    if (status != RST_ERROR_NOT_FORMAT) rst_report(status, text);
    return status > 1 ? header.transfer() : nullptr;
}

template <class Reader, class Header, class Make>
Reader* make_reader(InputStorage* storage, Header* header, const char* text, Make make) {
    if (!storage_usable(storage)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (!header) {
        RstOwnerPtr<Header> own(Reader::private_header(storage));
        if (!own) {
            rst_report(RST_ERROR_NOT_FORMAT, text);
            return nullptr;
        }
        return make_reader<Reader>(storage, own.get(), text, make);
    }
    CodecStream* channel = header->take_channel();
    if (!channel) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstOwnerPtr<Reader> reader(make(storage, header->header, channel));
    if (!reader) {
        channel->close(channel);
        rst_report(RST_ERROR_MEMORY, text);
        return nullptr;
    }
    return rst_create_end(reader);
}

}  // namespace

RstReadJBIG::RstReadJBIG(InputStorage* storage, const RstHeader& header, CodecStream* channel, const char* read_text,
                         const char* reset_text)
    : storage_(storage),
      line_size_(header.line_size()),
      header_(header),
      channel_(channel),
      read_text_(read_text),
      reset_text_(reset_text) {}

RstReadJBIG::~RstReadJBIG() {
    if (channel_) channel_->close(channel_);
}

int RstReadJBIG::read(unsigned char* line) {
    if (lines_ >= header_.height) return 0;
    if (!damaged_) {
        const int result = channel_ ? channel_->row(channel_, line) : 0;
        if (result > 0) {
            ++lines_;
            return line_size_;
        }
        if (result == 0) return 0;
        damaged_ = true;
        // An image of unknown height has no height to fill up to, and a few bytes may declare
        // thousands of millions of lines: white lines go only as far as the caller can use them.
        filled_to_ = header_.height == 0x7FFFFFFFu ? lines_ : std::min(header_.height, std::max(lines_, line_bound_));
        char text[224];
        std::snprintf(text, sizeof text,
                      "%s - the data ends or is damaged in line %u of the %u the header declares (status %d); white "
                      "lines follow up to line %u.",
                      read_text_, lines_, header_.height, result, filled_to_);
        rst_report(kWarningDamaged, text, this);
    }
    if (lines_ >= filled_to_) return 0;
    std::memset(line, 0, static_cast<size_t>(line_size_));
    ++lines_;
    return line_size_;
}

void RstReadJBIG::reset() {
    if (channel_) channel_->close(channel_);
    channel_ = nullptr;
    lines_ = 0;
    damaged_ = false;
    filled_to_ = 0;
    // A storage that cannot rewind fails the channel's header read, which is reported below.
    (void)storage_->rewind();
    channel_ = open_channel(storage_);
    if (!channel_) {
        lines_ = header_.height;
        rst_report(0, reset_text_, this);
    }
}

RstReadJBIGT85::RstReadJBIGT85(InputStorage* storage, const RstHeader& header, CodecStream* channel)
    : RstReadJBIG(storage, header, channel, "RstReadJBIGT85::read()", "RstReadJBIGT85::reset()") {}

CodecStream* RstReadJBIGT85::open_channel(InputStorage* storage) { return jbig_t85_open_decoder(storage); }

RstReadJBIGT85Header* RstReadJBIGT85::private_header(InputStorage* storage) {
    return make_private_header<RstReadJBIGT85Header>(storage, "RstReadJBIGT85::private_header()");
}

RstReadJBIGT85* RstReadJBIGT85::create(InputStorage* storage, RstReadJBIGT85Header* header) {
    return make_reader<RstReadJBIGT85>(storage, header, "RstReadJBIGT85::create()",
                                       [](InputStorage* s, const RstHeader& h, CodecStream* c) {
                                           return new (std::nothrow) RstReadJBIGT85(s, h, c);
                                       });
}

RstReadJBIGT43::RstReadJBIGT43(InputStorage* storage, const RstHeader& header, CodecStream* channel)
    : RstReadJBIG(storage, header, channel, "RstReadJBIGT43::read()", "RstReadJBIGT43::reset()") {}

CodecStream* RstReadJBIGT43::open_channel(InputStorage* storage) { return jbig_t43_open_decoder(storage); }

RstReadJBIGT43Header* RstReadJBIGT43::private_header(InputStorage* storage) {
    return make_private_header<RstReadJBIGT43Header>(storage, "RstReadJBIGT43");
}

RstReadJBIGT43* RstReadJBIGT43::create(InputStorage* storage, RstReadJBIGT43Header* header) {
    return make_reader<RstReadJBIGT43>(storage, header, "RstReadJBIGT43::create()",
                                       [](InputStorage* s, const RstHeader& h, CodecStream* c) {
                                           return new (std::nothrow) RstReadJBIGT43(s, h, c);
                                       });
}

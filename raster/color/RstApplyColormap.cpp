// RstApplyColormap and RstConvertBits1To8: checks, unpacked tables and the per-line loops.
#include "RstApplyColormap.h"

#include <cstring>
#include <new>

#include "RstColormap.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

bool indexed_raw(const RstHeader& h) {
    return h.colormap && h.samples_per_pixel == 1 && h.component_kind == RST_COMPONENT_UINT &&
           h.encode_type == RST_ENCODE_RAW;
}

// Value i of a packed array of `bits`-bit values.
inline uint32_t packed_value(const unsigned char* data, int bits, size_t i) {
    if (bits == 1) return (data[i >> 3] >> (7 - (i & 7))) & 1u;
    if (bits == 8) return data[i];
    uint16_t w;
    std::memcpy(&w, data + 2 * i, 2);
    return w;
}

template <int In>
RstRead* make(RstRead* source, int out) {
    switch (out) {
    case 1: return RstApplyColormapNBit<In, 1>::create(source);
    case 8: return RstApplyColormapNBit<In, 8>::create(source);
    default: return RstApplyColormapNBit<In, 16>::create(source);
    }
}

}  // namespace

RstRead* RstApplyColormap::create(RstRead* source) {
    static const char kText[] = "RstApplyColormap::create()";
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.colormap) return source;
    if (!indexed_raw(h)) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const int in = h.bits_per_sample, out = static_cast<int>(h.colormap->bits);
    if ((in != 1 && in != 8 && in != 16) || (out != 1 && out != 8 && out != 16)) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    if (in == 1) return make<1>(source, out);
    if (in == 8) return make<8>(source, out);
    return make<16>(source, out);
}

template <int In, int Out>
RstRead* RstApplyColormapNBit<In, Out>::create(RstRead* source) {
    static const char kText[] = "RstApplyColormapNBit::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.colormap) {
        guard.disarm();
        return source;
    }
    if (!indexed_raw(h) || h.bits_per_sample != In || h.colormap->bits != static_cast<uint32_t>(Out)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstApplyColormapNBit(source), guard);
}

template <int In, int Out>
void RstApplyColormapNBit<In, Out>::header(RstHeader& out) {
    source_header(out);
    if (out.colormap) {
        out.bits_per_sample = static_cast<int32_t>(out.colormap->bits);
        out.samples_per_pixel = static_cast<int32_t>(out.colormap->components);
    }
    out.colormap.release();
}

template <int In, int Out>
bool RstApplyColormapNBit<In, Out>::initiate() {
    source_size_ = first_input()->read_size();
    line_.reset(new (std::nothrow) unsigned char[source_size_ > 0 ? source_size_ : 1]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, "RstApplyColormap::initiate()");
        return false;
    }
    const RstHeader h(first_input());
    if (!h.colormap) {
        rst_report(RST_ERROR_MEMORY, "RstApplyColormapNBit::initiate()");
        return false;
    }
    width_ = h.width;
    // The indexes are read by the header's width, so the source's lines must hold them all.
    if (static_cast<int64_t>(source_size_) < (static_cast<int64_t>(width_) * In + 7) / 8) {
        rst_report(RST_ERROR_MEMORY, "RstApplyColormapNBit::initiate ()");
        return false;
    }
    components_ = h.colormap->components;
    entries_ = h.colormap->entries;
    const uint64_t size = (static_cast<uint64_t>(entries_) + 1) * components_;
    // A read line must fit an int, so larger outputs are refused as sizes that cannot be.
    const uint64_t out_bytes = (static_cast<uint64_t>(width_) * components_ * Out + 7) / 8;
    if (out_bytes > 0x7FFFFFFF || size > (uint64_t{1} << 32)) {
        rst_report(RST_ERROR_MEMORY, "RstApplyColormapNBit::initiate ()");
        return false;
    }
    table_.assign(static_cast<size_t>(size), 0u);
    const unsigned char* data = h.colormap->data;
    for (size_t i = 0; i < static_cast<size_t>(entries_) * components_; ++i) table_[i] = packed_value(data, Out, i);
    return true;
}

template <int In, int Out>
int RstApplyColormapNBit<In, Out>::read_size() {
    return static_cast<int>((static_cast<uint64_t>(width_) * components_ * Out + 7) / 8);
}

template <int In, int Out>
int RstApplyColormapNBit<In, Out>::read(unsigned char* out) {
    if (first_input()->read(line_.get()) != source_size_) return 0;
    const uint32_t c = components_;
    const uint32_t last = entries_;  // the all-zero entry
    size_t o = 0;
    for (uint32_t p = 0; p < width_; ++p) {
        uint32_t v = packed_value(line_.get(), In, p);
        if (v > last) v = last;
        const uint32_t* entry = table_.data() + static_cast<size_t>(v) * c;
        for (uint32_t j = 0; j < c; ++j, ++o) {
            if constexpr (Out == 8) {
                out[o] = static_cast<unsigned char>(entry[j]);
            } else if constexpr (Out == 16) {
                const uint16_t w = static_cast<uint16_t>(entry[j]);
                std::memcpy(out + 2 * o, &w, 2);
            } else {
                const unsigned char m = static_cast<unsigned char>(0x80u >> (o & 7));
                unsigned char& b = out[o >> 3];
                b = entry[j] & 1u ? static_cast<unsigned char>(b | m) : static_cast<unsigned char>(b & ~m);
            }
        }
    }
    return read_size();
}

template class RstApplyColormapNBit<1, 1>;
template class RstApplyColormapNBit<1, 8>;
template class RstApplyColormapNBit<1, 16>;
template class RstApplyColormapNBit<8, 1>;
template class RstApplyColormapNBit<8, 8>;
template class RstApplyColormapNBit<8, 16>;
template class RstApplyColormapNBit<16, 1>;
template class RstApplyColormapNBit<16, 8>;
template class RstApplyColormapNBit<16, 16>;

RstRead* RstConvertBits1To8::create(RstRead* source, uint8_t zero_value, uint8_t one_value) {
    static const char kText[] = "RstConvertBits1To8::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample == 8) {
        guard.disarm();
        return source;
    }
    if (h.colormap && (zero_value > 1 || one_value > 1)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (h.bits_per_sample != 1 || h.component_kind != RST_COMPONENT_UINT || h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstConvertBits1To8(source, zero_value, one_value), guard);
}

void RstConvertBits1To8::header(RstHeader& out) {
    source_header(out);
    out.bits_per_sample = 8;
}

bool RstConvertBits1To8::initiate() {
    const RstHeader h(first_input());
    const uint64_t samples = static_cast<uint64_t>(h.samples_per_pixel > 0 ? h.samples_per_pixel : 0) * h.width;
    if (samples > 0x7FFFFFFF) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits1To8::initiate()");
        return false;
    }
    line_samples_ = static_cast<uint32_t>(samples);
    whole_bytes_ = line_samples_ / 8;
    rest_bits_ = line_samples_ % 8;
    source_size_ = first_input()->read_size();
    line_.reset(new (std::nothrow) unsigned char[source_size_ > 0 ? source_size_ : 1]);
    expansion_.reset(new (std::nothrow) unsigned char[2048]);
    if (!line_ || !expansion_ || source_size_ < static_cast<int>(whole_bytes_ + (rest_bits_ ? 1 : 0))) {
        rst_report(RST_ERROR_MEMORY, "RstConvertBits1To8::initiate()");
        return false;
    }
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k) expansion_[b * 8 + k] = (b >> (7 - k)) & 1 ? one_value_ : zero_value_;
    return true;
}

int RstConvertBits1To8::read(unsigned char* out) {
    if (first_input()->read(line_.get()) != source_size_) return 0;
    for (uint32_t i = 0; i < whole_bytes_; ++i) std::memcpy(out + 8 * i, expansion_.get() + 8 * line_[i], 8);
    if (rest_bits_) std::memcpy(out + 8 * whole_bytes_, expansion_.get() + 8 * line_[whole_bytes_], rest_bits_);
    return static_cast<int>(line_samples_);
}

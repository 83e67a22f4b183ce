// The Sun raster header checks, the colour map planes and the row and chunk readers.
#include "RstReadSunras.h"

#include <climits>
#include <new>
#include <vector>

#include "DataInput.h"
#include "RstByteDecode.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstReverseChannel.h"
#include "RstStatus.h"

RstSunrasHeader::RstSunrasHeader(InputStorage* storage) { status = parse(storage); }

int32_t RstSunrasHeader::parse(InputStorage* storage) {
    DataInput<InputStorage> in(storage, 0);
    int32_t f[8] = {};
    for (int32_t& v : f) in.read_value(&v, 4);
    const uint32_t magic = static_cast<uint32_t>(f[0]);
    const int32_t w = f[1], h = f[2], d = f[3], file_length = f[4], file_type = f[5], map_type = f[6], map_bytes = f[7];
    if (magic != kMagic) return RST_ERROR_NOT_FORMAT;
    if (w <= 0) return RST_ERROR_WIDTH;
    if (h <= 0) return RST_ERROR_HEIGHT;
    if (d != 1 && d != 8 && d != 24 && d != 32) return RST_ERROR_BIT_DEPTH;
    if (map_type == 1) {
        if (map_bytes != 0 && d != 8) return RST_ERROR_INCONSISTENT;
    } else if (map_bytes != 0) {
        return RST_ERROR_INCONSISTENT;
    }
    // The map is read into memory: no more than an 8-bit index can use.
    if (map_bytes % 3 != 0 || map_bytes < 0 || map_bytes > kMaxMapLength) return RST_ERROR_INCONSISTENT;
    if (file_type != kTypeOld && file_type != kTypeStandard && file_type != kTypeByteEncoded && file_type != kTypeRgb)
        return RST_ERROR_UNSUPPORTED_VARIANT;
    // Sizes in 64 bits: the row becomes a line buffer and the data a window whose end must
    // stay a valid position after the header and the map.
    const int64_t row = (static_cast<int64_t>(w) * d + 7) / 8;
    if (row > kMaxRowBytes) return RST_ERROR_UNSUPPORTED_VARIANT;
    const int64_t data = file_type == kTypeOld ? (row + (row & 1)) * h : file_length;
    if (data < 0 || data > INT32_MAX - 32 - map_bytes) return RST_ERROR_INCONSISTENT;
    type = file_type;
    width = w;
    height = h;
    depth = d;
    length = static_cast<int32_t>(data);
    map_length = map_bytes;
    return 1;
}

RstSunrasHeader* RstReadSunras::private_header(InputStorage* storage) {
    static const char kText[] = "RstReadSunras::private_header()";
    RstOwnerPtr<RstSunrasHeader> header(new (std::nothrow) RstSunrasHeader(storage));
    if (!header) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    if (header->status == 1) return header.transfer();
    if (header->status != RST_ERROR_NOT_FORMAT) rst_report(header->status, kText);
    return nullptr;
}

RstRead* RstReadSunras::create(InputStorage* storage, const RstSunrasHeader* header) {
    static const char kText[] = "RstReadSunras::create()";
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstOwnerPtr<RstSunrasHeader> read_here;
    if (!header) {
        read_here.reset(private_header(storage));
        if (!read_here) {
            rst_report(RST_ERROR_NOT_FORMAT, kText);
            return nullptr;
        }
        header = read_here.get();
    }
    // The chain's last stage holds the ones before it; a failure on the way releases what
    // stands so far (a thrown report included).
    RstOwnerPtr<RstRead> chain;
    auto extend = [&chain](RstRead* next) {
        if (!next) return false;
        chain.transfer();
        chain.reset(next);
        return true;
    };
    switch (header->type) {
    case RstSunrasHeader::kTypeByteEncoded:
        if (!extend(RstReadSunrasEncode::create(storage, header)) || !extend(RstByteDecode::create(chain.get())))
            return nullptr;
        break;
    case RstSunrasHeader::kTypeOld:
    case RstSunrasHeader::kTypeStandard:
        if (!extend(RstReadSunrasRaw::create(storage, header))) return nullptr;
        break;
    case RstSunrasHeader::kTypeRgb: return RstReadSunrasRaw::create(storage, header);
    default: rst_report(RST_ERROR_ARGUMENT, kText); return nullptr;
    }
    if (!extend(RstReverseChannel::create(chain.get(), nullptr))) return nullptr;
    return chain.transfer();
}

RstReadSunras::RstReadSunras(InputStorage* storage, const RstSunrasHeader& header)
    : storage_(storage), header_(header) {}

void RstReadSunras::header(RstHeader& out) {
    out = RstHeader();
    out.width = static_cast<uint32_t>(header_.width);
    out.height = static_cast<uint32_t>(header_.height);
    out.component_kind = RST_COMPONENT_UINT;
    out.encode_type = header_.type == RstSunrasHeader::kTypeByteEncoded ? RST_ENCODE_SUN_RASTER : RST_ENCODE_RAW;
    out.colormap = colormap_;
    switch (header_.depth) {
    case 1:
        out.bits_per_sample = 1;
        out.samples_per_pixel = 1;
        out.color_type = RstColorType::gray_reverse();
        break;
    case 8:
        out.bits_per_sample = 8;
        out.samples_per_pixel = 1;
        out.color_type = colormap_ ? RstColorType::rgb() : RstColorType::gray();
        break;
    default:
        out.bits_per_sample = 8;
        out.samples_per_pixel = header_.depth / 8;
        out.color_type = RstColorType::rgb();
        break;
    }
}

bool RstReadSunras::initiate() {
    static const char kText[] = "RstReadSunras::initiate()";
    const int map_length = header_.map_length;
    if (map_length > 0 && header_.depth == 8) {
        std::vector<unsigned char> planes;
        const int entries = map_length / 3;
        RstColormap* map = nullptr;
        try {
            planes.resize(static_cast<size_t>(map_length));
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, kText);
            return false;
        }
        for (unsigned char& b : planes) b = static_cast<unsigned char>(storage_->get());
        map = new (std::nothrow) RstColormap(8, 3, static_cast<uint32_t>(entries));
        if (!map || !map->data) {
            delete map;
            rst_report(RST_ERROR_MEMORY, kText);
            return false;
        }
        RstCountedPtr<RstColormap> shared(map);
        for (int e = 0; e < entries; ++e)
            for (int c = 0; c < 3; ++c) map->data[3 * e + c] = planes[static_cast<size_t>(c * entries + e)];
        colormap_ = shared;
    } else if (map_length > 0) {
        storage_->move(map_length);
    }
    // A storage that holds the file further in may not have room for the whole length after
    // it: the window then ends where positions end.
    const int start = storage_->tell();
    const int length = static_cast<int64_t>(start) + header_.length > INT32_MAX ? INT32_MAX - start : header_.length;
    window_.reset(new (std::nothrow) MovableInputStreamBound<>(storage_, length));
    if (!window_) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    return true;
}

bool RstReadSunras::at_window_end() const { return window_->tell() == window_->size(); }

int RstReadSunras::skip(int count) {
    if (count <= 0) return 0;
    int64_t step = read_size();
    if ((step & 1) && header_.type != RstSunrasHeader::kTypeByteEncoded) ++step;
    const int64_t wanted = step * count;
    const int skipped = window_->skip(wanted > INT32_MAX ? INT32_MAX : static_cast<int>(wanted));
    if (skipped < wanted && !at_window_end()) {
        rst_report(RST_ERROR_IO, "RstReadSunras::skip()", this);
        return 0;
    }
    return static_cast<int>((skipped + step - 1) / step);
}

void RstReadSunras::reset() {
    if (!window_->rewind()) rst_report(RST_ERROR_IO, "RstReadSunras::reset()", this);
}

namespace {

template <class Reader, class Make>
Reader* create_reader(InputStorage* storage, const RstSunrasHeader* header, bool encoded, const char* text, Make make) {
    const bool right_type = header && ((header->type == RstSunrasHeader::kTypeByteEncoded) == encoded) &&
                            header->type >= RstSunrasHeader::kTypeOld && header->type <= RstSunrasHeader::kTypeRgb;
    if (!storage || storage->is_closed() || !right_type) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstOwnerPtr<Reader> reader(make());
    return rst_create_end(reader);
}

}  // namespace

RstReadSunrasRaw::RstReadSunrasRaw(InputStorage* storage, const RstSunrasHeader& header)
    : RstReadSunras(storage, header), line_size_(header.row_bytes()) {}

RstReadSunrasRaw* RstReadSunrasRaw::create(InputStorage* storage, const RstSunrasHeader* header) {
    return create_reader<RstReadSunrasRaw>(storage, header, false, "RstReadSunrasRaw::create()",
                                           [&] { return new (std::nothrow) RstReadSunrasRaw(storage, *header); });
}

int RstReadSunrasRaw::read(unsigned char* line) {
    const int n = window()->read(line, line_size_);
    // Rows are stored with an even byte count.
    if (n & 1) window()->get();
    if (n == line_size_ || at_window_end()) return n;
    rst_report(RST_ERROR_IO, "RstReadSunrasRaw::read()", this);
    return 0;
}

RstReadSunrasEncode* RstReadSunrasEncode::create(InputStorage* storage, const RstSunrasHeader* header) {
    return create_reader<RstReadSunrasEncode>(storage, header, true, "RstReadSunrasEncode::create()",
                                              [&] { return new (std::nothrow) RstReadSunrasEncode(storage, *header); });
}

int RstReadSunrasEncode::read(unsigned char* chunk) {
    const int n = window()->read(chunk, kChunk);
    if (n == kChunk || at_window_end()) return n;
    rst_report(RST_ERROR_IO, "RstReadSunrasEncode::read()", this);
    return 0;
}

// The JPEG reading front and the JFIF and JPEG-fax headers.
#include "RstReadJPEG.h"

#include <cstring>
#include <new>
#include <string>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstReadExif.h"
#include "RstReadRasterKestrin.h"
#include "RstStatus.h"

namespace {

constexpr int kBigEndian = 0;

// The payload after its first `skip` bytes in a one-chunk block, read through a memory storage.
struct PayloadReader {
    RstCountedPtr<RstByteBuffer> block;
    std::unique_ptr<MemoryInputStorage> storage;
    std::unique_ptr<RstJPEGDataInput> in;
    bool made = false;

    PayloadReader(const std::vector<uint8_t>& payload, size_t skip) {
        if (payload.size() <= skip) return;  // no fields at all
        try {
            const int n = int(payload.size() - skip);
            block = RstCountedPtr<RstByteBuffer>(new RstByteBuffer(n, payload.data() + skip));
            if (block->chunk_count() == 0) return;
            storage.reset(new MemoryInputStorage(block));
            in.reset(new RstJPEGDataInput(storage.get(), kBigEndian));
            made = true;
        } catch (const std::bad_alloc&) {
        }
    }
    int left() { return storage->size() - storage->tell(); }
};

bool u8(RstJPEGDataInput& in, uint8_t& v) { return in.read_value(&v, 1); }
bool u16(RstJPEGDataInput& in, uint16_t& v) { return in.read_value(&v, 2); }

bool starts_with(const std::vector<uint8_t>& payload, const char* id, size_t n) {
    return payload.size() >= n && std::memcmp(payload.data(), id, n) == 0;
}

int32_t jfif_dpi(int units, uint16_t density) {
    if (units == 1) return density;
    if (units == 2) return int32_t(density * 2.54 + 0.5);
    return 0;
}

}  // namespace

void RstReadJFIFAppMarker::keep_thumbnail(RstJPEGDataInput& in, int rest, int expected, const char* text, bool& ok) {
    thumbnail_data.reset();
    if (expected >= 0 && rest != expected) {
        // A size the segment does not hold is no thumbnail, whatever the fields claim.
        thumbnail_format = kThumbnailNone;
        return;
    }
    try {
        std::vector<uint8_t> bytes(size_t(rest > 0 ? rest : 0));
        if (rest > 0 && in.read(bytes.data(), rest) != rest) {
            ok = false;
            return;
        }
        thumbnail.assign(bytes.begin(), bytes.end());
        RstCountedPtr<RstByteBuffer> block(new RstByteBuffer(rest > 0 ? rest : 1, rest > 0 ? bytes.data() : nullptr));
        if (rest > 0 && block->chunk_count() == 0) throw std::bad_alloc();
        thumbnail_data.reset(new MemoryInputStorage(block));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, text);
        ok = false;
    }
}

bool RstReadJFIFAppMarker::read_JFIF_segment(const RstJPEGMarkerApplication& segment) {
    static const char kText[] = "RstReadJFIFAppMarker::read_JFIF_segment()";
    PayloadReader r(segment.payload, 5);
    if (!r.made) {
        if (segment.payload.size() > 5) rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    RstJPEGDataInput& in = *r.in;
    if (!u8(in, version_major) || version_major != kMajorVersion) return false;
    if (!u8(in, version_minor) || !u8(in, units)) return false;
    if (units == 0) {
        rst_report(100, kText);
    } else if (units != 1 && units != 2) {
        return false;
    }
    if (!u16(in, x_density) || !u16(in, y_density) || !u8(in, thumbnail_width) || !u8(in, thumbnail_height)) return false;
    bool ok = true;
    if (thumbnail_width != 0 && thumbnail_height != 0) {
        thumbnail_format = kThumbnailRGB;
        keep_thumbnail(in, r.left(), 3 * thumbnail_width * thumbnail_height, kText, ok);
    } else {
        thumbnail_format = kThumbnailNone;
        thumbnail_data.reset();
        thumbnail.clear();
    }
    return ok;
}

bool RstReadJFIFAppMarker::read_JFXX_segment(const RstJPEGMarkerApplication& segment) {
    static const char kText[] = "RstReadJFIFAppMarker::read_JFXX_segment()";
    PayloadReader r(segment.payload, 5);
    if (!r.made) {
        if (segment.payload.size() > 5) rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    RstJPEGDataInput& in = *r.in;
    uint8_t code = 0;
    if (!u8(in, code)) return false;
    int expected = -1;
    if (code == kThumbnailJPEG) {
        // The JPEG thumbnail's size is that of its own frame; the fields stay as they were.
    } else if (code == kThumbnailPalette || code == kThumbnailRGB) {
        if (!u8(in, thumbnail_width) || !u8(in, thumbnail_height)) return false;
        const int pixels = thumbnail_width * thumbnail_height;
        if (code == kThumbnailPalette) {
            uint8_t entries[768];
            if (in.read(entries, 768) != 768) return false;
            try {
                palette = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 256, entries));
            } catch (const std::bad_alloc&) {
                rst_report(RST_ERROR_MEMORY, kText);
                return false;
            }
            expected = pixels;
        } else {
            expected = 3 * pixels;
        }
        if (pixels == 0) expected = 0;
    } else {
        return false;
    }
    thumbnail_format = code;
    bool ok = true;
    keep_thumbnail(in, r.left(), expected, kText, ok);
    if (ok && expected == 0) {
        thumbnail_format = kThumbnailNone;
        thumbnail_data.reset();
    }
    return ok;
}

RstReadJFIFHeader::RstReadJFIFHeader(InputStorage* storage) : RstReadJPEGHeader(storage, true) {
    bool matched = false;
    bool last_ok = false;
    for (const RstJPEGMarkerApplication& segment : applications.segments) {
        if (starts_with(segment.payload, "JFIF", 4)) {
            matched = true;
            last_ok = jfif.read_JFIF_segment(segment);
        } else if (starts_with(segment.payload, "JFXX", 4)) {
            matched = true;
            last_ok = jfif.read_JFXX_segment(segment);
        }
    }
    if (!matched || !last_ok) set_status(RST_ERROR_NOT_FORMAT);
}

int32_t RstReadJFIFHeader::x_resolution() const { return jfif_dpi(jfif.units, jfif.x_density); }
int32_t RstReadJFIFHeader::y_resolution() const { return jfif_dpi(jfif.units, jfif.y_density); }

const RstColorType* RstReadJFIFHeader::color_type() const {
    return frame_header.nf == 1 ? RstColorType::gray() : RstColorType::ycbcr();
}

bool RstReadJPEGFAXAppMarker::set(const std::vector<RstJPEGMarkerApplication>& segments) {
    if (segments.empty()) return false;
    const RstJPEGMarkerApplication& first = segments.front();
    if (!starts_with(first.payload, "G3FAX", 5)) return false;
    marker = first.marker;
    length = first.length;
    PayloadReader r(first.payload, 6);
    if (!r.made) {
        if (first.payload.size() > 6) rst_report(RST_ERROR_MEMORY, "RstReadJPEGFAXAppMarker::set()");
        return false;
    }
    if (!u16(*r.in, version) || version != 1994) return false;
    return u16(*r.in, resolution);
}

RstReadJPEGFaxHeader::RstReadJPEGFaxHeader(InputStorage* storage) : RstReadJPEGHeader(storage, true) {
    if (!fax.set(applications.segments)) set_status(RST_ERROR_NOT_FORMAT);
}

const RstColorType* RstReadJPEGFaxHeader::color_type() const {
    if (frame_header.lf == 0) return nullptr;
    if (frame_header.nf == 1) return RstLstarColorType::instance();
    return RstLABColorType::itu_instance();
}

RstReadJPEGHeader* RstReadJPEG::check_header(RstReadJPEGHeader* header) {
    static const char kText[] = "RstReadJPEG::check_header()";
    if (!header) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    const int s = header->status();
    if (s == 1) return header;
    if (s > 1) {
        rst_report(s, kText);
        return header;
    }
    const std::string text = header->refusal() ? std::string(kText) + " - " + header->refusal() : std::string(kText);
    delete header;
    if (s != RST_ERROR_NOT_FORMAT) rst_report(s, text.c_str());
    return nullptr;
}

RstReadJFIFHeader* RstReadJFIF::private_header(InputStorage* storage) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadJFIF::private_header()");
        return nullptr;
    }
    return static_cast<RstReadJFIFHeader*>(RstReadJPEG::check_header(new (std::nothrow) RstReadJFIFHeader(storage)));
}

RstReadJPEGFaxHeader* RstReadJPEGFax::private_header(InputStorage* storage) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadJPEGFax::private_header()");
        return nullptr;
    }
    return static_cast<RstReadJPEGFaxHeader*>(
        RstReadJPEG::check_header(new (std::nothrow) RstReadJPEGFaxHeader(storage)));
}

RstReadJPEGHeader* RstReadJPEG::private_header(InputStorage* storage) {
    if (!storage) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadJPEG::private_header()");
        return nullptr;
    }
    const int p0 = storage->tell();
    if (RstReadJPEGHeader* h = RstReadJFIF::private_header(storage)) return h;
    storage->seek(p0);
    if (RstReadJPEGHeader* h = RstReadJPEGFax::private_header(storage)) return h;
    storage->seek(p0);
    // The JPEG form of Exif answers with its JPEG part, which owns the whole header.
    if (RstReadExifHeader* exif = RstReadExifJPEG::private_header(storage)) return exif->jpeg_header();
    storage->seek(p0);
    RstReadJPEGHeader* plain = check_header(new (std::nothrow) RstReadJPEGHeader(storage, true));
    if (!plain) storage->seek(p0);
    return plain;
}

RstRead* RstReadJPEG::create(InputStorage* storage, const RstReadJPEGHeader*, const RstJPEGOption* option) {
    if (!storage) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadJPEG::create()");
        return nullptr;
    }
    RstReadJPEG23Option read_option;
    if (option) {
        read_option.tables = option->tables;
        read_option.color_type = option->color_type;
        read_option.restart_rows = option->restart_rows;
        read_option.coefficient_bound = option->coefficient_bound;
    }
    return RstReadJPEG23::create(storage, &read_option);
}

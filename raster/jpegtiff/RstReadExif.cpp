// The Exif headers of both forms, their IFD reader and the probes.
#include "RstReadExif.h"

#include <cstring>
#include <new>
#include <string>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstOwnerPtr.h"
#include "RstReadJPEG.h"
#include "RstReadTIFF.h"
#include "RstStatus.h"

namespace {

constexpr uint32_t kExifIFDPointer = 34665;
constexpr uint32_t kGPSInfoIFDPointer = 34853;
// "Exif" and two bytes (not tested) before the TIFF structure.
constexpr size_t kIdentifierBytes = 6;

bool is_exif_payload(const std::vector<uint8_t>& payload) {
    return payload.size() >= 4 && std::memcmp(payload.data(), "Exif", 4) == 0;
}

// The one- and three-component frames are the ones the Exif format and the decoder know.
bool supported_components(uint32_t components) { return components == 1 || components == 3; }

// The shared ending of both form probes.
RstReadExifHeader* checked(RstReadExifHeader* header, const char* text) {
    const int s = header->status();
    if (s == 1) return header;
    if (s > 1) {
        rst_report(s, text);
        return header;
    }
    const RstReadJPEGHeader* jpeg = header->jpeg_header();
    const std::string said = jpeg && jpeg->refusal() ? std::string(text) + " - " + jpeg->refusal() : std::string(text);
    header->dispose();
    if (s != RST_ERROR_NOT_FORMAT) rst_report(s, said.c_str());
    return nullptr;
}

}  // namespace

// --- IFD reader ---

RstExifTIFFIFDReader::RstExifTIFFIFDReader(RstReadTIFFImageFileDirectory& directory, RstReadExifTIFFHeader& header)
    : RstTIFF6IFDReader(directory, header), exif_(header) {}

bool RstExifTIFFIFDReader::read_tag(const RstReadTIFFIFDEntry& e, RstTIFFDataInput& in) {
    if (RstTIFF6IFDReader::read_tag(e, in)) return true;
    if (e.tag != kExifIFDPointer && e.tag != kGPSInfoIFDPointer) return false;
    const uint32_t accepted = type_bit(RstTIFF6Types::kLong), tolerated = type_bit(RstTIFF6Types::kShort);
    if (check_tag_type(accepted, tolerated, e)) {
        const auto offset = static_cast<uint32_t>(e.single_value());
        (e.tag == kExifIFDPointer ? exif_.exif_ifd_offset : exif_.gps_info_ifd_offset) = offset;
    }
    return true;
}

bool RstExifTIFFIFDReader::validate_consistency(int8_t level, RstTIFFDataInput& in) {
    if (level == kTIFFValidateNone) return true;
    RstTIFF6Header& h = header_;
    if (h.jpeg_interchange_format == 0) return true;
    if (!create_nested_info(level, in)) return false;
    const NestedInfo* n = nested_info();
    if (!n || !supported_components(n->samples_per_pixel)) return false;
    // The thumbnail is what its JPEG stream says, whatever the directory claimed.
    try {
        h.image_width = n->width;
        h.image_length = n->height;
        h.bits_per_sample.assign(1, 8);
        h.set_compression(RstTIFF6Types::kCompressionOldJPEG);
        h.samples_per_pixel = n->samples_per_pixel;
        h.strip_offsets.assign(1, h.jpeg_interchange_format);
        h.photometric_interpretation =
            n->samples_per_pixel == 1 ? RstTIFF6Types::kPhotometricBlackIsZero : RstTIFF6Types::kPhotometricYCbCr;
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstExifTIFFIFDReader::validate_consistency()");
        return false;
    }
    return true;
}

// --- The TIFF structure ---

RstReadExifTIFFHeader::RstReadExifTIFFHeader(InputStorage* storage, int8_t level) {
    if (read_structure(storage, level) == 0 && RstTIFF6Header::status > 0) RstTIFF6Header::status = 0;
}

int RstReadExifTIFFHeader::read_structure(InputStorage* storage, int8_t level) {
    storage_ = storage;
    if (!storage) return 0;
    const int p0 = storage->tell();
    if (read_pages(storage, level) == 0) return 0;
    if (exif_ifd_offset == 0) {
        RstTIFF6Header::status = RST_ERROR_NOT_FORMAT;
        return storage->tell() - p0;
    }
    if (!private_tags.read(storage, byte_order, exif_ifd_offset, level)) return 0;
    if (gps_info_ifd_offset != 0) (void)gps_info.read_raw(storage, byte_order, gps_info_ifd_offset);
    const int consumed = storage->tell() - p0;
    // Directories may lie before the structure's start; reading that succeeded still counts.
    return consumed > 0 ? consumed : 1;
}

RstTIFFIFDReader* RstReadExifTIFFHeader::reader() {
    if (!reader_) {
        reader_.reset(new (std::nothrow) RstExifTIFFIFDReader(directory_, *this));
        if (!reader_) rst_report(RST_ERROR_MEMORY, "RstReadExifTIFFHeader::reader()");
    }
    return reader_.get();
}

RstReadTIFFHeaderBase* RstReadExifTIFFHeader::create_sibling() {
    return new (std::nothrow) RstReadExifThumbHeader(storage_);
}

RstRead* RstReadExifTIFFHeader::create_reader(InputStorage* storage) { return RstReadTIFF::create(storage, this); }

// --- The JPEG form ---

RstReadExifJPEGHeader::RstReadExifJPEGHeader(InputStorage* storage) : RstReadJPEGHeader(storage, true) {
    const RstJPEGMarkerApplication* found = nullptr;
    for (const RstJPEGMarkerApplication& segment : applications.segments) {
        if (is_exif_payload(segment.payload)) {
            found = &segment;
            break;
        }
    }
    if (!found || found->payload.size() <= kIdentifierBytes) {
        set_status(RST_ERROR_NOT_FORMAT);
        return;
    }
    exif.marker = found->marker;
    exif.length = found->length;
    exif.storage.reset(new (std::nothrow) ByteArrayInputStorage(found->payload.data() + kIdentifierBytes,
                                                                found->payload.data() + found->payload.size()));
    if (!exif.storage) {
        rst_report(RST_ERROR_MEMORY, "RstReadExifJPEGHeader::RstReadExifJPEGHeader()");
        set_status(RST_ERROR_MEMORY);
        return;
    }
    // Offsets in the structure count from the byte after the identifier. A structure that
    // cannot be read (a field of a type its tag never has, a directory out of bounds) is the
    // Exif block's own damage: the block is passed over with a warning and the image is read as
    // the plain JPEG it also is.
    int consumed = 0;
    try {
        consumed = exif.tiff.read_structure(exif.storage.get(), kTIFFValidateDefaults);
    } catch (const RstStatus& failure) {
        if (failure.status() == RST_ERROR_MEMORY) throw;
        const std::string cause = rst_context()->last_text();
        const std::string text = "RstReadExifJPEGHeader::RstReadExifJPEGHeader() - Exif block passed over, " + cause;
        set_status(RST_ERROR_NOT_FORMAT);
        rst_report(failure.status() < 0 ? -failure.status() : -RST_ERROR_INCONSISTENT, text.c_str());
        return;
    }
    if (consumed == 0 && exif.tiff.RstTIFF6Header::status > 0) exif.tiff.RstTIFF6Header::status = 0;
    if (exif.tiff.status() <= 0) {
        set_status(RST_ERROR_NOT_FORMAT);
        return;
    }
    // A frame the Exif format has no colour for (four components) is refused, not read as gray.
    if (frame_header.lf != 0 && !supported_components(frame_header.nf) && header_status() == 1)
        set_refusal(RST_ERROR_UNSUPPORTED_VARIANT, frame_header.nf == 4
                                                      ? "four-component (CMYK or YCCK) JPEG is not supported"
                                                      : "JPEG of neither one nor three components is not supported");
}

const RstColorType* RstReadExifJPEGHeader::color_type() const {
    if (frame_header.nf == 1) return RstColorType::gray();
    if (frame_header.nf == 3) return RstColorType::ycbcr();
    return nullptr;
}

RstRead* RstReadExifJPEGHeader::create_reader(InputStorage* storage) {
    return RstReadJPEG::create(storage, this, nullptr);
}

// --- Probes ---

RstReadExifHeader* RstReadExifJPEG::private_header(InputStorage* storage) {
    static const char kText[] = "RstReadExifJPEG::private_header()";
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const int p0 = storage->tell();
    RstReadExifJPEGHeader* made = nullptr;
    try {
        made = new (std::nothrow) RstReadExifJPEGHeader(storage);
    } catch (...) {
        storage->seek(p0);
        throw;
    }
    storage->seek(p0);
    if (!made) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    return checked(made, kText);
}

RstReadExifHeader* RstReadExifTIFF::private_header(InputStorage* storage) {
    static const char kText[] = "RstReadExifTIFF::private_header()";
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstReadExifTIFFHeader* made = new (std::nothrow) RstReadExifTIFFHeader(storage, kTIFFValidateNested);
    if (!made) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    return checked(made, kText);
}

RstReadExifHeader* RstReadExif::private_header(InputStorage* storage) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadExif::private_header");
        return nullptr;
    }
    const int p0 = storage->tell();
    if (RstReadExifHeader* h = RstReadExifJPEG::private_header(storage)) return h;
    storage->seek(p0);
    return RstReadExifTIFF::private_header(storage);
}

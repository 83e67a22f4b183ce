// The TIFF reader front: page headers, the acceptance of a header, and the choice of the strip
// reader and of the stages that follow it.
#include "RstReadTIFF.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <utility>

#include "InputStorage.h"
#include "MoveInMoveOutInputStorage.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDecodeRLE.h"
#include "RstInputOwningRead.h"
#include "RstJPEGOption.h"
#include "RstMerge8bitPlanes.h"
#include "RstOwnerPtr.h"
#include "RstPixelOperationRLE.h"
#include "RstReadCode.h"
#include "RstStatus.h"
#include "RstSwapSampleBytes.h"
#include "RstUndiffHorizontal.h"
#include "RstUpsampleChroma.h"

namespace {

// The context's format switches that concern TIFF.
constexpr int kSwitchTIFF = 0;
constexpr int kSwitchJBIGT43 = 1;
constexpr int kSwitchJBIGT85 = 2;
constexpr int kSwitchMRCLayer = 3;

bool switch_on(int index) {
    const RstContext* c = rst_context();
    return !c || c->format_switch(index);
}

// The stage made over source, which from then on holds it; a failed (or thrown) make leaves the
// source to the owner, which releases it.
RstRead* then(RstOwnerPtr<RstRead>& source, RstRead* made) {
    if (made) source.transfer();
    return made;
}

bool subsampled(const std::vector<uint16_t>& s) { return s.size() >= 2 && !(s[0] == 1 && s[1] == 1); }

// Why a page of separate planes cannot be read plane by plane, or empty when it can: samples of 8
// or of 16 bits, all of one depth, in strips of a lossless coding, each plane with the rows of the
// whole page.
std::string planes_refused(RstTIFF6Header& h) {
    bool depths = !h.bits_per_sample.empty();
    std::string bits;
    for (uint16_t b : h.bits_per_sample) {
        depths = depths && b == h.bits_per_sample[0] && (b == 8 || b == 16);
        bits += (bits.empty() ? "" : ", ") + std::to_string(b);
    }
    if (!depths)
        return "planar_configuration 2 (separate planes) with bits_per_sample " + (bits.empty() ? "none" : bits) +
               " is not supported: separate planes are read for samples of 8 or of 16 bits, all of one depth.";
    const uint32_t c = h.compression();
    if (c != RstTIFFTypes::kCompressionNone && c != RstTIFFTypes::kCompressionLZW &&
        c != RstTIFFTypes::kCompressionPackBits)
        return "planar_configuration 2 (separate planes) is read uncompressed, LZW or PackBits only.";
    if (subsampled(h.ycbcr_subsampling) && (h.photometric_interpretation == RstTIFFTypes::kPhotometricYCbCr ||
                                            h.photometric_interpretation == RstTIFFTypes::kPhotometricICCLab ||
                                            h.photometric_interpretation == RstTIFFTypes::kPhotometricITULab))
        return "planar_configuration 2 (separate planes) with subsampled chroma is not supported.";
    if (const auto* fx = dynamic_cast<const RstTIFFFXHeader*>(&h); fx && !fx->strip_row_counts.empty())
        return "planar_configuration 2 (separate planes) with strip_row_counts is not supported.";
    if (h.rst_header_cache.colormap || !h.color_map.empty())
        return "planar_configuration 2 (separate planes) with a colour map is not supported.";
    const uint64_t per_plane = h.strips_per_image(h.image_width, h.image_length);
    if (per_plane == 0 || h.strip_offsets.size() < per_plane * h.samples_per_pixel)
        return "planar_configuration 2 (separate planes) needs strip_offsets for every plane.";
    return {};
}

// The lines of a page of separate planes: one strip reader per plane, each with its own
// position on the storage, merged into pixels. -50 for a page whose planes cannot be read so
// (planes_refused).
RstRead* read_planes(InputStorage* storage, RstTIFF6Header& h) {
    static const char kText[] = "RstReadTIFFOneIFD::create()";
    if (const std::string why = planes_refused(h); !why.empty()) {
        rst_report(RST_ERROR_COMBINATION, (std::string(kText) + " - " + why).c_str(), &h);
        return nullptr;
    }
    const uint64_t per_plane = h.strips_per_image(h.image_width, h.image_length);
    const uint16_t bits = h.bits_per_sample[0];
    std::vector<RstRead*> planes;
    const auto release_all = [&] {
        for (RstRead* p : planes) p->release();
        planes.clear();
    };
    try {
        for (uint32_t p = 0; p < h.samples_per_pixel; ++p) {
            RstTIFF6Header plane(h);
            plane.samples_per_pixel = 1;
            plane.bits_per_sample.assign(1, bits);
            plane.photometric_interpretation = RstTIFFTypes::kPhotometricBlackIsZero;
            plane.planar_configuration = RstTIFFTypes::kPlanarContiguous;
            plane.ycbcr_subsampling.clear();
            plane.strip_layouts_cache = RstCountedPtr<RstStripLayoutArray>();
            const auto slice = [&](const std::vector<uint32_t>& all) {
                const size_t from = std::min(all.size(), static_cast<size_t>(p * per_plane));
                const size_t to = std::min(all.size(), static_cast<size_t>((p + 1) * per_plane));
                return std::vector<uint32_t>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                             all.begin() + static_cast<std::ptrdiff_t>(to));
            };
            plane.strip_offsets = slice(h.strip_offsets);
            plane.strip_byte_counts = slice(h.strip_byte_counts);
            // Each plane reads the shared storage at a position of its own.
            RstOwnerPtr<InputStorage> own(new MoveInMoveOutInputStorage(storage));
            RstOwnerPtr<RstRead> stage(RstReadTIFFOneIFD::create(own.get(), &plane));
            if (!stage) {
                release_all();
                return nullptr;
            }
            RstOwnerPtr<RstInputOwningRead<RstRead>> owning(new RstInputOwningRead<RstRead>(stage.get(), own.get()));
            stage.transfer();
            RstInputOwningRead<RstRead>* made = rst_create_end(owning);
            if (!made) {
                release_all();
                return nullptr;
            }
            own.transfer();
            planes.push_back(made);
            // The merge reads each plane's line into its own part of one buffer.
            if (made->read_size() != int64_t{h.image_width} * (bits / 8)) {
                release_all();
                rst_report(RST_ERROR_UNSUITABLE, kText, &h);
                return nullptr;
            }
        }
    } catch (const std::bad_alloc&) {
        release_all();
        rst_report(RST_ERROR_MEMORY, kText, &h);
        return nullptr;
    } catch (...) {
        release_all();
        throw;
    }
    RstRead* merged = nullptr;
    try {
        merged = RstMerge8bitPlanes::create(&planes, h.rst_color_type());
    } catch (...) {
        release_all();
        throw;
    }
    if (!merged) release_all();
    return merged;
}

// What a sample format other than unsigned integers is, for the refusal that names it.
const char* sample_format_name(uint16_t format) {
    switch (format) {
    case 2: return "signed integer";
    case 3: return "IEEE floating point";
    case 4: return "undefined";
    case 5: return "complex signed integer";
    case 6: return "complex IEEE floating point";
    default: return "unknown";
    }
}

// The first SampleFormat value other than unsigned integers (1), or 0 when every sample is one.
// The pipeline's readers deliver unsigned samples only, and other samples read as unsigned
// would be other pixels.
uint16_t other_sample_format(const RstTIFF6Header& h) {
    for (uint16_t f : h.sample_format)
        if (f != 1) return f;
    return 0;
}

// The codings of TIFF 6.0 and of TIFF's extensions, those the strip readers decode and those
// they have no decoder for.
const char* compression_name(uint32_t code) {
    switch (code) {
    case 1: return "none";
    case 2: return "CCITT modified Huffman";
    case 3: return "CCITT T.4";
    case 4: return "CCITT T.6";
    case 5: return "LZW";
    case 6: return "old-style JPEG";
    case 7: return "JPEG";
    case 9: return "JBIG T.85";
    case 10: return "JBIG T.43";
    case 32773: return "PackBits";
    case 8:
    case 32946: return "Deflate";
    case 32809: return "ThunderScan";
    case 32908: return "Pixar film";
    case 32909: return "Pixar log";
    case 34661: return "JBIG";
    case 34676: return "SGILog (LogLuv)";
    case 34677: return "SGILog24 (LogLuv)";
    case 34712: return "JPEG 2000";
    case 34887: return "LERC";
    case 34925: return "LZMA";
    case 50000: return "Zstandard";
    case 50001: return "WebP";
    case 50002: return "JPEG XL";
    default: return nullptr;
    }
}

std::string compression_text(uint32_t code) {
    const char* name = compression_name(code);
    return "compression " + std::to_string(code) + (name ? std::string(" (") + name + ")" : std::string());
}

// Why an old-style JPEG page (compression 6) cannot be read, with the status to refuse it with,
// or none: the reader takes its image from the one interchange stream at JPEGInterchangeFormat.
// Without one the data lies in the strips with its tables in JPEGQTables, JPEGDCTables and
// JPEGACTables, or is not there at all; a stream that leaves several strips outside it leaves
// their data to be joined to it, which the reader does not do: read alone, it is gray rows.
const char* old_jpeg_refused(InputStorage* storage, RstTIFF6Header& h, int& status) {
    bool soi = false;
    const int size = storage->size();
    if (h.jpeg_interchange_format != 0 && size > 1 && h.jpeg_interchange_format < static_cast<uint32_t>(size) - 1) {
        const int p0 = storage->tell();
        unsigned char marker[2] = {};
        soi = storage->seek(static_cast<int>(h.jpeg_interchange_format)) ==
                  static_cast<int>(h.jpeg_interchange_format) &&
              storage->read(marker, 2) == 2 && marker[0] == 0xFF && marker[1] == 0xD8;
        storage->seek(p0);
    }
    const bool table_tags = !h.jpeg_q_tables.empty() || !h.jpeg_dc_tables.empty() || !h.jpeg_ac_tables.empty();
    if (!soi && table_tags) {
        status = RST_ERROR_IO;
        return "old-style JPEG (compression 6) with its tables in JPEGQTables, JPEGDCTables and JPEGACTables is not "
               "supported.";
    }
    if (!soi) {
        status = RST_ERROR_NOT_FORMAT;
        return "old-style JPEG (compression 6) without a JPEGInterchangeFormat stream is not supported.";
    }
    // A stream of no stated length reaches the storage's end.
    const uint64_t end = h.jpeg_interchange_format_length
                             ? uint64_t{h.jpeg_interchange_format} + h.jpeg_interchange_format_length
                             : static_cast<uint64_t>(size);
    const auto outside = [&](uint32_t offset) { return offset < h.jpeg_interchange_format || offset >= end; };
    if (h.strip_offsets.size() > 1 && std::any_of(h.strip_offsets.begin(), h.strip_offsets.end(), outside)) {
        status = RST_ERROR_IO;
        return "old-style JPEG (compression 6) in several strips outside its JPEGInterchangeFormat stream is not "
               "supported.";
    }
    return nullptr;
}

}  // namespace

bool RstReadTIFFFXHeader::row_counts(std::vector<uint32_t>& out) {
    if (strip_row_counts.empty()) return RstTIFFFXHeader::row_counts(out);
    // Rows beyond the listed strips have no data to come from.
    const size_t n = std::min(strip_row_counts.size(), strip_offsets.size());
    try {
        out.assign(strip_row_counts.begin(), strip_row_counts.begin() + static_cast<std::ptrdiff_t>(n));
    } catch (const std::bad_alloc&) {
        out.clear();
        rst_report(RST_ERROR_MEMORY, "RstReadTIFFHeader::tile_specs()", this);
        return false;
    }
    return true;
}

RstTIFFIFDReader* RstReadTIFFFXHeader::reader() {
    if (!reader_) {
        reader_.reset(new (std::nothrow) RstTIFFFXIFDReader(directory_, *this));
        if (!reader_) rst_report(RST_ERROR_MEMORY, "RstReadTIFFFXHeader::RstReadTIFFFXHeader()", this);
    }
    return reader_.get();
}

RstReadTIFFHeaderBase* RstReadTIFFFXHeader::create_sibling() { return new (std::nothrow) RstReadTIFFFXHeader; }

RstReadTIFFHeader::RstReadTIFFHeader(InputStorage* storage, int8_t level) {
    if (read_pages(storage, level) == 0 && status > 0) status = 0;
}

RstReadTIFFHeader::RstReadTIFFHeader(InputStorage* storage, uint32_t page, bool with_children, int8_t level) {
    if (read_page(storage, page, with_children, level) == 0 && status > 0) status = 0;
}

RstReadTIFFHeader* RstReadTIFF::private_header(InputStorage* storage, uint32_t page, int8_t level) {
    static const char kText[] = "RstReadTIFF::private_header()";
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstOwnerPtr<RstReadTIFFHeader> header(page == 0 ? new (std::nothrow) RstReadTIFFHeader(storage, level)
                                                    : new (std::nothrow)
                                                          RstReadTIFFHeader(storage, page, true, level));
    if (!header) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    if (!check_header(header.get(), kText)) return nullptr;
    return header.transfer();
}

RstReadTIFFHeader* RstReadTIFF::private_header(InputStorage* storage, int8_t level) {
    return private_header(storage, 0, level);
}

bool RstReadTIFF::check_header(RstTIFF6Header* header, const char* message) {
    if (!header || !switch_on(kSwitchTIFF)) return false;
    if (const auto* fx = dynamic_cast<const RstTIFFFXHeader*>(header)) {
        if (fx->is_mrc_layer()) {
            if (!switch_on(kSwitchMRCLayer)) return false;
        } else if (fx->uses_jbig_t43()) {
            if (!switch_on(kSwitchJBIGT43)) return false;
        } else if (fx->uses_jbig_t85()) {
            if (!switch_on(kSwitchJBIGT85)) return false;
        }
    }
    const int status = header->status;
    if (status == 1) return true;
    if (status >= 2) {
        rst_report(status, message, header);
        return true;
    }
    if (status == RST_ERROR_NOT_FORMAT || status == kStatusNoSuchPage) return false;
    rst_report(status, message, header);
    return false;
}

RstRead* RstReadTIFF::create(InputStorage* storage, RstTIFF6Header* header) {
    if (!header) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadTIFF::create()");
        return nullptr;
    }
    RstOwnerPtr<RstRead> stage(RstReadTIFFOneIFD::create(storage, header));
    if (!stage) return nullptr;
    if (RstHeader(stage.get()).encode_type != RST_ENCODE_RUN_LIST) return stage.transfer();
    if (header->fax_bits_inverted) {
        RstOwnerPtr<RstRead> inverted(then(stage, RstPixelNotRLE::create(stage.get())));
        if (!inverted) return nullptr;
        stage = std::move(inverted);
    }
    return then(stage, RstDecodeRLE::create(stage.get()));
}

RstRead* RstReadTIFFOneIFD::create(InputStorage* storage, RstTIFF6Header* header) {
    if (!storage || !header) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadTIFFOneIFD::create()");
        return nullptr;
    }
    // The predictor's own refusal comes first, before anything is built for it; a page of
    // separate planes undoes it one sample at a time.
    if (header->predictor == 2) {
        const int bits = header->bits_per_sample.empty() ? 1 : header->bits_per_sample[0];
        const int samples = header->planar_configuration == kPlanarSeparate
                                ? 1
                                : static_cast<int>(std::min<uint32_t>(header->samples_per_pixel, INT32_MAX));
        if (!RstUndiffHorizontal::takes(bits, samples)) {
            rst_report(RST_ERROR_UNSUITABLE, RstUndiffHorizontal::refusal(bits, samples).c_str(), header);
            return nullptr;
        }
    }
    if (const uint16_t format = other_sample_format(*header)) {
        const std::string text = "RstReadTIFFOneIFD::create() - sample_format " + std::to_string(format) + " (" +
                                 sample_format_name(format) + ") is not supported.";
        rst_report(RST_ERROR_COMBINATION, text.c_str(), header);
        return nullptr;
    }
    if (header->samples_per_pixel > 1 && header->planar_configuration != kPlanarContiguous) {
        if (header->planar_configuration == kPlanarSeparate) return read_planes(storage, *header);
        rst_report(RST_ERROR_INCONSISTENT,
                   "RstReadTIFFOneIFD::create() - planar_configuration is neither 1 (contiguous) nor 2 (separate "
                   "planes).",
                   header);
        return nullptr;
    }
    RstRead* stage = nullptr;
    if (header->is_uncompressed() && !(header->ycbcr_subsampling.size() == 2 && subsampled(header->ycbcr_subsampling)))
        stage = RstReadTIFFRaw::create(storage, header);
    else
        stage = RstReadAndDecodeTIFFCode::create(storage, header);
    RstOwnerPtr<RstRead> owned(stage);
    if (!stage) return nullptr;
    // Samples of 16 bits and more come in the file's byte order from every lossless strip
    // coding; the predictor adds their values, so they are put in this host's order first.
    const RstHeader delivered(stage);
    if (delivered.encode_type == RST_ENCODE_RAW &&
        RstSwapSampleBytes::needed(header->byte_order, delivered.bits_per_sample)) {
        RstOwnerPtr<RstRead> swapped(then(owned, RstSwapSampleBytes::create(owned.get())));
        if (!swapped) return nullptr;
        owned = std::move(swapped);
    }
    if (header->predictor == 2) return then(owned, RstUndiffHorizontal::create(owned.get()));
    return owned.transfer();
}

RstRead* RstReadTIFFRaw::create(InputStorage* storage, RstTIFF6Header* header) {
    if (!storage || !header || !header->is_uncompressed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadTIFFRaw::create()");
        return nullptr;
    }
    return RstReadRawTiles::create(storage, header->header(), header->strip_layouts(), header->fill_order == 2);
}

RstRead* RstReadAndDecodeTIFFCode::create(InputStorage* storage, RstTIFF6Header* header) {
    static const char kText[] = "RstReadAndDecodeTIFFCode::create()";
    if (!storage || !header) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstColorType* t = header->rst_color_type();
    const uint32_t expected = header->photometric_interpretation == kPhotometricPalette
                                  ? 1
                                  : static_cast<uint32_t>(t ? t->channels() : 0);
    // Samples past the colour's (alpha or other, whether or not ExtraSamples names them) are read
    // with it, as libtiff reads them, where the strips hold the samples as they stand (no coding,
    // LZW, PackBits) and each sample is a pixel's own (no palette, no subsampled chroma); any
    // other count is no image of the photometric interpretation.
    const uint32_t compression = header->compression();
    const bool bytes_as_stored = compression == kCompressionNone || compression == kCompressionLZW ||
                                 compression == kCompressionPackBits;
    const bool extras_read = header->samples_per_pixel > expected && expected > 0 && bytes_as_stored &&
                             header->photometric_interpretation != kPhotometricPalette &&
                             !subsampled(header->ycbcr_subsampling);
    if (header->samples_per_pixel != expected && !extras_read) {
        std::string text = std::string(kText) + " - samples_per_pixel " + std::to_string(header->samples_per_pixel);
        if (header->samples_per_pixel > expected && expected > 0)
            text += " (" + std::to_string(header->samples_per_pixel - expected) + " past the " +
                    std::to_string(expected) + " of photometric_interpretation " +
                    std::to_string(header->photometric_interpretation) + ") under " + compression_text(compression) +
                    " is not supported.";
        else
            text += " does not fit photometric_interpretation " +
                    std::to_string(header->photometric_interpretation) + ", which has " + std::to_string(expected) +
                    ".";
        rst_report(-kTIFFRepairSamples, text.c_str(), header);
        return nullptr;
    }
    const RstHeader& page = header->header();
    if (page.encode_type < 0) {
        const std::string text = std::string(kText) + " - " + compression_text(header->compression()) +
                                 " is not supported.";
        rst_report(RST_ERROR_NO_DECODER, text.c_str(), header);
        return nullptr;
    }
    if (header->compression() == kCompressionOldJPEG) {
        int status = 0;
        if (const char* why = old_jpeg_refused(storage, *header, status)) {
            rst_report(status, (std::string(kText) + " - " + why).c_str(), header);
            return nullptr;
        }
    }
    RstCountedPtr<RstStripLayoutArray> layouts = header->strip_layouts();
    if (!layouts) return nullptr;
    RstTIFFJPEGSpan tables;
    if (header->compression() == kCompressionJPEG) {
        tables.tables_offset = header->jpeg_tables_offset;
        tables.tables_length = header->jpeg_tables_length;
        tables.untransformed = header->photometric_interpretation == kPhotometricRGB;
    }
    RstOwnerPtr<RstReadAndDecodeTIFFCode> stage;
    try {
        stage = RstOwnerPtr<RstReadAndDecodeTIFFCode>(
            new RstReadAndDecodeTIFFCode(storage, page, layouts, header->coding_option(), header->fill_order == 2,
                                         tables, header->ycbcr_subsampling));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText, header);
        return nullptr;
    }
    return rst_create_end(stage);
}

RstRead* RstReadAndDecodeTIFFCode::next_link() {
    static const char kText[] = "RstReadAndDecodeTIFFCode::next_link()";
    const RstStripLayout* t = next_tile();
    if (!t) return nullptr;
    const RstHeader strip = tile_header();
    const RstColorType* c = strip.color_type;
    if (strip.encode_type == RST_ENCODE_RAW && subsampled(subsampling_) && c && (c->is_ycbcr() || c->is_lab())) {
        uint32_t word = 0;
        if (subsampling_[0] == 2 && subsampling_[1] == 1)
            word = static_cast<uint32_t>(RstJPEGTypes::kSampling422);
        else if (subsampling_[0] == 2 && subsampling_[1] == 2)
            word = static_cast<uint32_t>(RstJPEGTypes::kSampling420);
        else if (subsampling_[0] == 4 && subsampling_[1] == 1)
            word = static_cast<uint32_t>(RstJPEGTypes::kSampling411);
        if (word == 0) {
            rst_report(RST_ERROR_COMBINATION, kText, this);
            return nullptr;
        }
        const int size = storage_->size();
        if (size < 0 || t->offset > static_cast<uint32_t>(size) ||
            storage_->seek(static_cast<int>(t->offset)) != static_cast<int>(t->offset)) {
            rst_report(RST_ERROR_IO, kText, this);
            return nullptr;
        }
        RstOwnerPtr<RstRead> code(code_reader(strip));
        // A refused upsampling (a YCbCr page of other than 8 bits, say) leaves the code reader here.
        return code ? then(code, RstUpsampleChroma::create(code.get(), word)) : nullptr;
    }
    // Every other strip is the decoding reader's: it takes the same strip again.
    --next_;
    return RstReadAndDecodeCodeTiles::next_link();
}

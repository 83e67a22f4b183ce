// The TIFF vocabulary shared by the tag model, the directory writer and the reader: field types
// and their sizes, tag numbers, compression and photometric codes, rationals, the IFD entry
// record and the ordered directory of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// TIFF 6.0 field types, with IFD (13) from the TIFF extensions.
class RstTIFF6Types {
public:
    enum FieldType : uint32_t {
        kByte = 1,
        kAscii = 2,
        kShort = 3,
        kLong = 4,
        kRational = 5,
        kSByte = 6,
        kUndefined = 7,
        kSShort = 8,
        kSLong = 9,
        kSRational = 10,
        kFloat = 11,
        kDouble = 12,
        kIfd = 13,
    };

    enum ByteOrder : uint32_t {
        kLittleEndian = 0x4949,  // "II"
        kBigEndian = 0x4D4D,     // "MM"
    };

    // The warning for a code the library does not know (a compression, a field type); reading
    // goes on.
    static constexpr int kWarningUnknownCode = 14;

    static constexpr uint32_t kMagic = 42;
    static constexpr uint32_t kFirstIfdOffset = 8;
    static constexpr uint32_t kEntryBytes = 12;

    // TIFF 6.0 tags the model holds.
    enum Tag : uint32_t {
        kNewSubfileType = 254,
        kSubfileType = 255,
        kImageWidth = 256,
        kImageLength = 257,
        kBitsPerSample = 258,
        kCompression = 259,
        kPhotometricInterpretation = 262,
        kThreshholding = 263,
        kCellWidth = 264,
        kCellLength = 265,
        kFillOrder = 266,
        kDocumentName = 269,
        kImageDescription = 270,
        kMake = 271,
        kModel = 272,
        kStripOffsets = 273,
        kOrientation = 274,
        kSamplesPerPixel = 277,
        kRowsPerStrip = 278,
        kStripByteCounts = 279,
        kMinSampleValue = 280,
        kMaxSampleValue = 281,
        kXResolution = 282,
        kYResolution = 283,
        kPlanarConfiguration = 284,
        kPageName = 285,
        kXPosition = 286,
        kYPosition = 287,
        kFreeOffsets = 288,
        kFreeByteCounts = 289,
        kGrayResponseUnit = 290,
        kGrayResponseCurve = 291,
        kT4Options = 292,
        kT6Options = 293,
        kResolutionUnit = 296,
        kPageNumber = 297,
        kTransferFunction = 301,
        kSoftware = 305,
        kDateTime = 306,
        kArtist = 315,
        kHostComputer = 316,
        kPredictor = 317,
        kWhitePoint = 318,
        kPrimaryChromaticities = 319,
        kColorMap = 320,
        kHalftoneHints = 321,
        kTileWidth = 322,
        kTileLength = 323,
        kTileOffsets = 324,
        kTileByteCounts = 325,
        kSubIFDs = 330,
        kInkSet = 332,
        kInkNames = 333,
        kNumberOfInks = 334,
        kDotRange = 336,
        kTargetPrinter = 337,
        kExtraSamples = 338,
        kSampleFormat = 339,
        kSMinSampleValue = 340,
        kSMaxSampleValue = 341,
        kTransferRange = 342,
        kJPEGTables = 347,
        kJPEGProc = 512,
        kJPEGInterchangeFormat = 513,
        kJPEGInterchangeFormatLength = 514,
        kJPEGRestartInterval = 515,
        kJPEGLosslessPredictors = 517,
        kJPEGPointTransforms = 518,
        kJPEGQTables = 519,
        kJPEGDCTables = 520,
        kJPEGACTables = 521,
        kYCbCrCoefficients = 529,
        kYCbCrSubSampling = 530,
        kYCbCrPositioning = 531,
        kReferenceBlackWhite = 532,
        kCopyright = 33432,
        kExifIFD = 34665,
        kInterColorProfile = 34675,
        kTag34694 = 34694,  // a further sub-IFD offset whose position the writer hands out
    };

    enum Compression : uint32_t {
        kCompressionNone = 1,
        kCompressionCCITTRLE = 2,
        kCompressionCCITTT4 = 3,
        kCompressionCCITTT6 = 4,
        kCompressionLZW = 5,
        kCompressionOldJPEG = 6,
        kCompressionJPEG = 7,
        kCompressionJBIGT85 = 9,
        kCompressionJBIGT43 = 10,
        kCompressionPackBits = 32773,
    };

    enum Photometric : uint32_t {
        kPhotometricWhiteIsZero = 0,
        kPhotometricBlackIsZero = 1,
        kPhotometricRGB = 2,
        kPhotometricPalette = 3,
        kPhotometricMask = 4,
        kPhotometricSeparated = 5,
        kPhotometricYCbCr = 6,
        kPhotometricCIELab = 8,
        kPhotometricICCLab = 9,
        kPhotometricITULab = 10,
    };

    enum PlanarConfiguration : uint32_t {
        kPlanarContiguous = 1,  // the samples of a pixel side by side
        kPlanarSeparate = 2,    // one plane of strips per sample
    };

    enum ResolutionUnit : uint32_t {
        kUnitNone = 1,
        kUnitInch = 2,
        kUnitCentimetre = 3,
    };

    // T4Options and T6Options bits.
    static constexpr uint32_t kT4TwoDimensional = 1u << 0;
    static constexpr uint32_t kT4Uncompressed = 1u << 1;
    static constexpr uint32_t kT4FillBits = 1u << 2;
    static constexpr uint32_t kT6Uncompressed = 1u << 1;

    // True unless the order word is "MM": the files written little-endian, as this host holds
    // its numbers, take their bytes unchanged.
    static constexpr bool tiff_needs_swap(uint32_t order) { return order != kBigEndian; }

    // Bytes per value of a field type; 0 for codes outside 1..13.
    static constexpr uint32_t type_size(uint32_t type) {
        switch (type) {
        case kByte: case kAscii: case kSByte: case kUndefined: return 1;
        case kShort: case kSShort: return 2;
        case kLong: case kSLong: case kFloat: case kIfd: return 4;
        case kRational: case kSRational: case kDouble: return 8;
        default: return 0;
        }
    }
};

// TIFF-FX (RFC 2301) tags and the layer numbers of ImageLayer.
class RstTIFFFXTypes {
public:
    enum Tag : uint32_t {
        kGlobalParametersIFD = 400,
        kProfileType = 401,
        kFaxProfile = 402,
        kCodingMethods = 403,
        kVersionYear = 404,
        kModeNumber = 405,
        kBadFaxLines = 326,
        kCleanFaxData = 327,
        kConsecutiveBadFaxLines = 328,
        kIndexed = 346,
        kDecode = 433,
        kDefaultImageColor = 434,
        kStripRowCounts = 559,
        kImageLayer = 34732,
    };

    enum Layer : uint32_t {
        kLayerBackground = 1,
        kLayerMask = 2,
        kLayerForeground = 3,
    };

    // NewSubfileType bit that marks a mixed-raster page.
    static constexpr uint32_t kSubfileMixedRaster = 0x10;
    // The fax-line fields' value for "not present".
    static constexpr uint32_t kAbsent = 0xFFFFFFFF;
};

class RstTIFFTypes : public RstTIFF6Types, public RstTIFFFXTypes {};

// RATIONAL: two unsigned 32-bit integers.
struct RstRational {
    uint32_t numerator = 0;
    uint32_t denominator = 1;

    bool operator==(const RstRational&) const = default;
    // Divides both by their greatest common divisor; 0/x becomes 0/1; nothing when either is 1.
    void reduce();
    // The nearest fraction of a 32-bit denominator scaled to the value's magnitude; integral
    // values give i/1.
    static RstRational from_real(double v);
};

// SRATIONAL: two signed 32-bit integers.
struct RstSRational {
    int32_t numerator = 0;
    int32_t denominator = 1;

    bool operator==(const RstSRational&) const = default;
    // The rule of RstRational::from_real with 31 bits in place of 32: integral values give
    // i/1, others the fraction of a power-of-two denominator scaled to the magnitude, reduced.
    static RstSRational from_real(double v);
};

// One IFD entry: 12 bytes in the file. The value field holds the values themselves when they
// take at most 4 bytes (as they lie in memory), else their file offset; `values` points at the
// values in memory (not owned), or is none when they are held in the value field.
struct RstTIFFIFDEntry {
    uint32_t tag = 0;
    uint32_t type = RstTIFF6Types::kLong;
    uint32_t count = 0;
    uint32_t value = 0;
    const void* values = nullptr;

    // Type size × count, in 64 bits: a count near 2^32 cannot wrap.
    uint64_t value_size() const { return uint64_t{RstTIFF6Types::type_size(type)} * count; }
    bool needs_offset() const { return value_size() > 4; }

    // The single value held in the value field, read by the field type (BYTE, ASCII, UNDEFINED
    // and SHORT zero-extended, SBYTE and SSHORT sign-extended, LONG, SLONG and IFD whole); for a
    // count above 1, a value that does not fit, or another type, the 32-bit field unchanged.
    int64_t single_value() const;
};

// An ordered list of entries (ascending tag order); the writer and the reader each use it with
// their own entry type.
template <class Entry>
class RstTIFFImageFileDirectory {
public:
    // Inserts a copy before the first entry with a greater tag, so a repeated tag goes behind
    // the one already there.
    void add_entry(const Entry& entry) {
        auto at = entries_.begin();
        while (at != entries_.end() && at->tag <= entry.tag) ++at;
        entries_.insert(at, entry);
    }
    void remove_all() { entries_.clear(); }
    size_t entry_count() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>& entries() { return entries_; }
    // The entry of a tag, or none.
    const Entry* find(uint32_t tag) const {
        for (const Entry& e : entries_)
            if (e.tag == tag) return &e;
        return nullptr;
    }

    uint32_t next_ifd_offset = 0;

protected:
    std::vector<Entry> entries_;
};

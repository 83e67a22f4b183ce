// The entry to TIFF reading. RstReadTIFF::private_header opens a TIFF storage and returns the
// header of one page (or of the first page with the chain of all pages), validated at the
// level the caller asks for; RstReadTIFF::create builds the pull stage that delivers one
// page's lines: the raw or the decoding strip reader, chroma upsampling for subsampled
// uncompressed YCbCr and CIELab data, the predictor undone, run lists turned into bit lines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstReadTIFFDirectory.h"
#include "RstReadTiles.h"
#include "RstTIFFHeader.h"
#include "RstTIFFIFDReader.h"

class InputStorage;

// A page header as read from a file, with its IFD reader.
class RstReadTIFFFXHeader : public RstTIFFFXHeader, public RstReadTIFFHeaderBase {
public:
    RstReadTIFFFXHeader() : RstTIFFFXHeader(kLittleEndian) {}

    // StripRowCounts when the page has them (at most one per strip), else the TIFF 6.0 rule.
    bool row_counts(std::vector<uint32_t>& out) override;
    RstCountedPtr<RstTIFFGlobalParameters> new_global_parameters() override { return {}; }

    // Made on first use; none after -1 "RstReadTIFFFXHeader::RstReadTIFFFXHeader()".
    RstTIFFIFDReader* reader() override;
    RstReadTIFFHeaderBase* create_sibling() override;
    RstTIFF6Header* tiff_header() override { return this; }

    // The following page of the chain (page 0 headers only), or none.
    RstReadTIFFFXHeader* next() const { return static_cast<RstReadTIFFFXHeader*>(next_page()); }
    // Sub-IFD i's header.
    RstReadTIFFFXHeader* child(size_t i) const { return static_cast<RstReadTIFFFXHeader*>(children()[i].get()); }

private:
    std::unique_ptr<RstTIFFFXIFDReader> reader_;
};

class RstReadTIFFHeader : public RstReadTIFFFXHeader {
public:
    // The first page with the chain of all following pages, from the storage's position.
    RstReadTIFFHeader(InputStorage* storage, int8_t level);
    // Page page (from 1), from the storage's position.
    RstReadTIFFHeader(InputStorage* storage, uint32_t page, bool with_children, int8_t level);
};

class RstReadTIFF : public RstTIFFTypes {
public:
    virtual ~RstReadTIFF() = default;

    // The header of page page (1 first; 0 the first page with every following page chained),
    // owned by the caller, or none: none without a report for data that is not TIFF (-12), a
    // page the file does not have (-206) or a format switch that is off; a failed page is
    // reported (thrown), a repaired page returned after its warning is reported once more.
    static RstReadTIFFHeader* private_header(InputStorage* storage, uint32_t page, int8_t level);
    static RstReadTIFFHeader* private_header(InputStorage* storage, int8_t level);
    // Whether a read header is to be handed out, by the context's format switches and its status.
    static bool check_header(RstTIFF6Header* header, const char* message);
    // The stage delivering the page's lines; the storage must be the one the header was read
    // from and outlive the stage. -2 "RstReadTIFF::create()" without a header.
    static RstRead* create(InputStorage* storage, RstTIFF6Header* header);
};

class RstReadTIFFOneIFD : public RstReadTIFF {
public:
    static RstRead* create(InputStorage* storage, RstTIFF6Header* header);
};

class RstReadTIFFRaw {
public:
    // -2 "RstReadTIFFRaw::create()" without a storage or a header, or for a coded page.
    static RstRead* create(InputStorage* storage, RstTIFF6Header* header);
};

class RstReadAndDecodeTIFFCode : public RstReadTIFFOneIFD, public RstReadAndDecodeCodeTiles {
public:
    // -203 when SamplesPerPixel does not fit the photometric interpretation.
    static RstRead* create(InputStorage* storage, RstTIFF6Header* header);

protected:
    // Subsampled uncompressed YCbCr or CIELab strips go through chroma upsampling (-50 for a
    // subsampling other than 2 × 1, 2 × 2 and 4 × 1); every other strip as the decoding reader
    // takes it.
    RstRead* next_link() override;

private:
    RstReadAndDecodeTIFFCode(InputStorage* storage, const RstHeader& header,
                             const RstCountedPtr<RstStripLayoutArray>& layouts,
                             const RstCountedPtr<RstCodingOption>& option, bool reverse_bits,
                             const RstTIFFJPEGSpan& jpeg_tables, const std::vector<uint16_t>& subsampling)
        : RstReadAndDecodeCodeTiles(storage, header, layouts, option, reverse_bits, jpeg_tables),
          subsampling_(subsampling) {}

    std::vector<uint16_t> subsampling_;
};

// The strip readers of a TIFF page: pull stages that take the page's strips in order, open a
// reader for each strip at its offset, join strips lying side by side into one band, and hand
// out the band's lines until it is exhausted. RstReadRawTiles reads uncompressed strips;
// RstReadAndDecodeCodeTiles chooses a decoder chain by the page's encode type and checks that
// each strip's decoder delivers what the page header promises.
#pragma once

#include <cstdint>
#include <memory>

#include "BitReverse.h"
#include "RstCodingOption.h"
#include "RstCountedPtr.h"
#include "RstHeader.h"
#include "RstRead.h"
#include "RstReadTIFFJPEGStrip.h"
#include "RstStripLayoutArray.h"

class InputStorage;

class RstReadTiles : public RstRead {
public:
    ~RstReadTiles() override;

    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* line) override;
    void reset() override { next_ = 0; }

protected:
    RstReadTiles(InputStorage* storage, const RstHeader& header, const RstCountedPtr<RstStripLayoutArray>& layouts);

    // The stage of the next strip, or none after the last one (or after a failure, reported).
    virtual RstRead* next_link() = 0;
    // The current band's stage, made when there is none.
    virtual RstRead* link() = 0;

    // The next strip holding rows, made current; none after the last.
    const RstStripLayout* next_tile();
    // The page header with the current strip's width and rows.
    RstHeader tile_header() const;
    void drop_link();

    uint32_t next_ = 0;
    RstCountedPtr<RstStripLayoutArray> layouts_;
    RstRead* link_ = nullptr;  // owned
    InputStorage* storage_;
    const RstStripLayout* current_ = nullptr;
    RstHeader header_;
};

class RstReadTilesAndAlignX : public RstReadTiles {
public:
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override;

protected:
    RstReadTilesAndAlignX(InputStorage* storage, const RstHeader& header,
                          const RstCountedPtr<RstStripLayoutArray>& layouts, bool reverse_bits);

    RstRead* link() override;
    // The stages of the strips that make up the next band, joined left to right; none after
    // the last band.
    RstRead* next_aligned_link();

    uint32_t rows_left_ = 0;
    bool reverse_bits_;

private:
    std::unique_ptr<BitReverseInput<InputStorage>> reversed_;
};

class RstReadRawTiles : public RstReadTilesAndAlignX {
public:
    // -2 "RstReadRawTiles::create()" without a storage, without strips or for a coded page.
    static RstReadRawTiles* create(InputStorage* storage, const RstHeader& header,
                                   const RstCountedPtr<RstStripLayoutArray>& layouts, bool reverse_bits);

protected:
    RstReadRawTiles(InputStorage* storage, const RstHeader& header, const RstCountedPtr<RstStripLayoutArray>& layouts,
                    bool reverse_bits)
        : RstReadTilesAndAlignX(storage, header, layouts, reverse_bits) {}
    RstRead* next_link() override;
};

class RstReadAndDecodeCodeTiles : public RstReadTilesAndAlignX {
public:
    // The page header with the encode type of what the decoders deliver: run lists (15) for the
    // CCITT codings, raw lines for the others; -305 for a coding without a decoder.
    void header(RstHeader& out) override;
    int read_size() override;

protected:
    RstReadAndDecodeCodeTiles(InputStorage* storage, const RstHeader& header,
                              const RstCountedPtr<RstStripLayoutArray>& layouts,
                              const RstCountedPtr<RstCodingOption>& option, bool reverse_bits,
                              const RstTIFFJPEGSpan& jpeg_tables);
    RstRead* next_link() override;
    // The coded data of the current strip as chunks, at the strip's offset.
    RstRead* code_reader(const RstHeader& strip);

    int line_size_ = 0;
    RstCountedPtr<RstCodingOption> option_;
    RstTIFFJPEGSpan jpeg_tables_;  // offset and length of the page's JPEGTables stream
};

// RstReadTIFFJPEGStrip: decodes the JPEG data of one TIFF strip with the library's JPEG
// decoder and delivers its lines, one per read. New-style pages keep their tables in one
// abbreviated JPEGTables stream; it is put in front of the strip's own stream, as a decoder of
// whole interchange streams expects. The strip's bytes are read into memory once (bounded by
// the storage), so strips sharing the storage never disturb each other's position.
#pragma once

#include <cstdint>
#include <memory>

#include "RstHeader.h"
#include "RstRead.h"

class InputStorage;
struct JpegCodecContext;
struct JpegDecoderInfo;

// Where a strip's JPEG data lies: byte_count 0 runs to the end of the storage; tables_length 0
// means the strip is a whole interchange stream.
struct RstTIFFJPEGSpan {
    uint32_t offset = 0;
    uint32_t byte_count = 0;
    uint32_t tables_offset = 0;
    uint32_t tables_length = 0;
    // The three components are stored as they are (new-style RGB pages): no colour transform.
    bool untransformed = false;
};

class RstReadTIFFJPEGStrip : public RstRead {
public:
    // strip: the header the page promises for the strip (its colour type chooses the output).
    // -2 "RstReadTIFFJPEGStrip::create()" without an open storage; the decoder's failure on the
    // stream's headers is reported with its status.
    static RstReadTIFFJPEGStrip* create(InputStorage* storage, const RstHeader& strip, const RstTIFFJPEGSpan& span);
    ~RstReadTIFFJPEGStrip() override;

    // The frame as the stream states it; a frame of height 0 takes the strip's rows.
    void header(RstHeader& out) override { out = header_; }
    bool initiate() override;
    int read(unsigned char* buffer) override;
    void reset() override;
    int read_size() override { return header_.line_size(); }

    // The frame header of the interchange stream at offset (to the end of the storage): 1 with
    // info filled, else the decoder's status. Leaves the storage where it was.
    static int frame_info(InputStorage* storage, uint32_t offset, JpegDecoderInfo& info);

private:
    RstReadTIFFJPEGStrip(InputStorage* storage, const RstHeader& strip, const RstTIFFJPEGSpan& span);
    int open();
    void close();

    InputStorage* storage_;
    RstHeader strip_;
    RstHeader header_;
    RstTIFFJPEGSpan span_;
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
    size_t at_ = 0;
    JpegCodecContext* decoder_ = nullptr;
    uint32_t lines_ = 0;
    bool loaded_ = false;
    int row_status_ = 1;

    friend struct RstTIFFJPEGStripInput;
};

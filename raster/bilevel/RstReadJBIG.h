// The JBIG readers: pull stages over an input storage holding a T.85 or T.43 stream, one plain
// line per read. A damaged or truncated stream is a warning (11) naming the line it ended in and
// the height the header declares, with the lines decoded so far and white lines after them up
// to that height, but never past the line bound; past the last line (or the end a NEWLEN set)
// reads give 0.
#pragma once

#include <cstdint>

#include "CodecStream.h"
#include "RstRead.h"
#include "RstReadJBIGHeader.h"
#include "jbig_channels.h"

class InputStorage;

class RstReadJBIG : public RstRead {
public:
    ~RstReadJBIG() override;
    void header(RstHeader& out) override { out = header_; }
    // The line size after one line, else 0.
    int read(unsigned char* line) override;
    // Rewinds the storage and opens a new channel there (the header is not read again); a failure is reported as status 0
    // and later reads give 0.
    void reset() override;
    int read_size() override { return line_size_; }

    // The longest page the device scans: A3's 420 mm at 600 dpi.
    static constexpr uint32_t kLineBoundDefault = kJbigAheadLineBound;
    // How far white lines stand in for data that ended early: up to this line at most, never
    // past the header's height, never before the line the data ended in. A caller that has the
    // image's size from elsewhere (a TIFF strip's rows) gives it; until then kLineBoundDefault.
    void set_line_bound(uint32_t lines) { line_bound_ = lines; }

protected:
    RstReadJBIG(InputStorage* storage, const RstHeader& header, CodecStream* channel, const char* read_text,
                const char* reset_text);
    virtual CodecStream* open_channel(InputStorage* storage) = 0;

private:
    InputStorage* storage_;
    int line_size_;
    RstHeader header_;
    CodecStream* channel_;
    uint32_t lines_ = 0;
    bool damaged_ = false;
    uint32_t line_bound_ = kLineBoundDefault;
    uint32_t filled_to_ = 0;  // once damaged: the line the white fill ends at
    const char* read_text_;
    const char* reset_text_;
};

class RstReadJBIGT85 : public RstReadJBIG {
public:
    // header: from private_header, or none to make one here (-12 "RstReadJBIGT85::create()"
    // when the storage holds no T.85 stream); the stage takes over its channel. -2 for a
    // missing or closed storage.
    static RstReadJBIGT85* create(InputStorage* storage, RstReadJBIGT85Header* header);
    // A new header owned by the caller, or none: -2 for a missing or closed storage, a failed
    // open reported under "RstReadJBIGT85::private_header()".
    static RstReadJBIGT85Header* private_header(InputStorage* storage);

protected:
    CodecStream* open_channel(InputStorage* storage) override;

private:
    RstReadJBIGT85(InputStorage* storage, const RstHeader& header, CodecStream* channel);
};

class RstReadJBIGT43 : public RstReadJBIG {
public:
    // As T.85, with "RstReadJBIGT43::create()".
    static RstReadJBIGT43* create(InputStorage* storage, RstReadJBIGT43Header* header);
    // As T.85; every report under "RstReadJBIGT43".
    static RstReadJBIGT43Header* private_header(InputStorage* storage);

protected:
    CodecStream* open_channel(InputStorage* storage) override;

private:
    RstReadJBIGT43(InputStorage* storage, const RstHeader& header, CodecStream* channel);
};

// PflImsParse: a streaming filter over an IMS page stream, fed in chunks of any size. It copies
// what a Pagefolio page keeps (header, images, colour masks, terminator with the objects left)
// to the page-data file, the rows of a 12.5-dpi thumbnail to the thumbnail file, and drops any
// other thumbnail; the page's values stay readable once the stream has ended.
#pragma once

#include <cstdint>

class PflDisk;

class PflImsParse {
public:
    virtual ~PflImsParse() = default;

    void reset();
    // reset, then writes to these (not owned).
    void set_outputs(PflDisk* page, PflDisk* thumbnail);
    // Bytes consumed: all of them unless the stream ended inside the chunk; 0 for an empty
    // chunk; -1 for a stream it cannot take, no outputs, a failed write or a negative length.
    [[nodiscard]] int parse(const unsigned char* data, int length);
    // A stream left part-way empties both files; the parse state is cleared either way.
    void end();

    bool finished() const { return state_ == kFinished; }
    int32_t x_dim() const { return x_dim_; }
    int32_t y_dim() const { return y_dim_; }
    int32_t x_res() const { return x_res_; }
    int32_t y_res() const { return y_res_; }
    bool colour() const { return colour_; }
    int thumbnail_count() const { return thumbnails_; }
    int32_t thumbnail_width() const { return thumb_w_; }
    int32_t thumbnail_height() const { return thumb_h_; }
    int32_t thumbnail_channels() const { return thumb_channels_; }
    int32_t thumbnail_bits() const { return thumb_bits_; }
    int32_t thumbnail_line_bytes() const { return thumb_line_bytes_; }
    bool thumbnail_three_channels() const { return three_channels_; }
    bool thumbnail_ycbcr() const { return ycbcr_; }
    bool thumbnail_raw() const { return raw_thumbnail_; }

private:
    enum Kind { kHeader = 0, kImage = 1, kColourMask = 2, kThumbnail = 3, kDropped = 4, kTerminator = 5 };
    enum : int { kObjectType = 28, kNumObjects = 4096, kFinished = 8192 };
    enum Pending { kNone = 0, kCopy = 0x10000, kThumbCopy = 0x20000, kSkip = 0x40000 };

    // The word at the current state; false to refuse the stream.
    bool take_word(uint32_t word);
    bool copy_word(uint32_t word);
    void pend(Pending what, int64_t bytes) {
        pending_ = what;
        missing_ = bytes;
    }

    int kind_ = kHeader;
    int state_ = 0;
    Pending pending_ = kNone;
    int thumbnails_ = 0;
    uint32_t word_ = 0;
    int word_bytes_ = 0;
    int64_t missing_ = 0;
    int32_t x_dim_ = 0, y_dim_ = 0, x_res_ = 0, y_res_ = 0;
    bool colour_ = false;
    int32_t thumb_w_ = 0, thumb_h_ = 0, thumb_channels_ = 0, thumb_bits_ = 0, thumb_line_bytes_ = 0;
    bool three_channels_ = false, ycbcr_ = false, raw_thumbnail_ = false;
    PflDisk* page_ = nullptr;
    PflDisk* thumb_ = nullptr;
};

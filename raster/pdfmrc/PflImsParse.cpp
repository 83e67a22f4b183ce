// PflImsParse: the word-by-word state machine over the IMS stream.
#include "PflImsParse.h"

#include <algorithm>
#include <cmath>

#include "PflDisk.h"

void PflImsParse::reset() { *this = PflImsParse(); }

void PflImsParse::set_outputs(PflDisk* page, PflDisk* thumbnail) {
    reset();
    page_ = page;
    thumb_ = thumbnail;
}

bool PflImsParse::copy_word(uint32_t word) {
    const unsigned char b[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    return page_->write(b, 4, -1) == 4;
}

bool PflImsParse::take_word(uint32_t word) {
    const auto value = static_cast<int32_t>(word);
    switch (state_) {
    case 0:
        if (word != 0x736D692E) return false;
        state_ = 4;
        return copy_word(word);
    case 4:
        if (value > 0x00010000) return false;
        state_ = 8;
        return copy_word(word);
    case 8: x_dim_ = value; state_ = 12; return copy_word(word);
    case 12: y_dim_ = value; state_ = 16; return copy_word(word);
    case 16: x_res_ = value; state_ = 20; return copy_word(word);
    case 20:
        y_res_ = value;
        pend(kCopy, 4);  // SubSampling, unread
        state_ = kObjectType;
        return copy_word(word);
    case kObjectType:
        if (word == 1 || word == 3) {
            kind_ = word == 1 ? kImage : kColourMask;
            pend(kCopy, 28);  // X_offset to LineBytes
            state_ = 60;
            return copy_word(word);
        }
        if (word == 6) {
            ++thumbnails_;
            kind_ = kThumbnail;
            pend(kSkip, 16);  // X_offset to Y_extent
            state_ = 48;
            return true;
        }
        if (word == 0xDEADFEED) {
            kind_ = kTerminator;
            state_ = kNumObjects;
            return copy_word(word);
        }
        return false;
    case 48: thumb_w_ = value; state_ = 52; return true;
    case 52: {
        thumb_h_ = value;
        // Kept only at 12.5 pixels per inch of the page.
        const auto expected = [](int32_t dim, int32_t res) {
            return res == 0 ? -1000.0 : std::trunc(static_cast<double>(dim) * 12.5 / res + 0.5);
        };
        const double ew = expected(x_dim_, x_res_), eh = expected(y_dim_, y_res_);
        const bool taken = thumb_w_ > 0 && thumb_h_ > 0 && std::fabs(thumb_w_ - ew) <= 2 && std::fabs(thumb_h_ - eh) <= 2;
        if (taken) {
            state_ = 56;
        } else {
            kind_ = kDropped;
            pend(kSkip, 36);  // LineBytes to the last Sep word
            state_ = 92;
        }
        return true;
    }
    case 56: thumb_line_bytes_ = value; state_ = 60; return true;
    case 60:
        if (kind_ == kImage || kind_ == kColourMask) {
            if (kind_ == kImage ? word != 32 : word != 16 && word != 17) return false;
            state_ = 64;
            return copy_word(word);
        }
        if (word == 1) {
            raw_thumbnail_ = true;
            state_ = 64;
        } else {
            kind_ = kDropped;
            pend(kSkip, 28);
            state_ = 92;
        }
        return true;
    case 64:
        if (kind_ == kImage || kind_ == kColourMask) {
            if (kind_ == kImage ? word != 18 && word != 39 : word != 18 && word != 33) return false;
            if (word == 39 || word == 33) colour_ = true;
            pend(kCopy, 24);  // Est_object_white_Sep, Sep
            state_ = 92;
            return copy_word(word);
        }
        if (word == 18 || word == 33 || word == 39) {
            thumb_channels_ = word == 18 ? 1 : 3;
            thumb_bits_ = 8;
            three_channels_ = word != 18;
            ycbcr_ = word == 39;
        } else {
            kind_ = kDropped;
        }
        pend(kSkip, 24);
        state_ = 92;
        return true;
    case 92: {
        const int64_t n = (static_cast<int64_t>(word) + 3) / 4 * 4;  // with the object's padding
        state_ = kObjectType;
        if (kind_ == kImage || kind_ == kColourMask) {
            pend(kCopy, n);
            return copy_word(word);
        }
        if (kind_ == kThumbnail) {
            // Only the last taken thumbnail stays.
            if (thumb_->reopen() != 0) return false;
            pend(kThumbCopy, n);
            return true;
        }
        pend(kSkip, n);
        return true;
    }
    case kNumObjects: {
        const int64_t left = static_cast<int64_t>(word) - thumbnails_;
        if (left == 1) return false;  // nothing but thumbnails
        state_ = kFinished;
        return copy_word(static_cast<uint32_t>(left));
    }
    default: return false;
    }
}

int PflImsParse::parse(const unsigned char* data, int length) {
    if (length < 0 || !page_ || !thumb_ || (length > 0 && !data)) return -1;
    int at = 0;
    while (at < length && state_ != kFinished) {
        if (pending_ != kNone) {
            const int n = static_cast<int>(std::min<int64_t>(missing_, length - at));
            if (pending_ == kCopy && page_->write(data + at, n, -1) != n) return -1;
            if (pending_ == kThumbCopy && thumb_->write(data + at, n, -1) != n) return -1;
            at += n;
            missing_ -= n;
            if (missing_ == 0) pending_ = kNone;
            continue;
        }
        word_ |= static_cast<uint32_t>(data[at++]) << (8 * word_bytes_);
        if (++word_bytes_ < 4) continue;
        const uint32_t word = word_;
        word_ = 0;
        word_bytes_ = 0;
        if (!take_word(word)) return -1;
    }
    return at;
}

void PflImsParse::end() {
    if (state_ != 0 && state_ != kFinished) {
        if (page_) (void)page_->reopen();   // emptied; a file that cannot be made stays closed
        if (thumb_) (void)thumb_->reopen();
    }
    kind_ = kHeader;
    state_ = 0;
    pending_ = kNone;
    thumbnails_ = 0;
    word_ = 0;
    word_bytes_ = 0;
    missing_ = 0;
}

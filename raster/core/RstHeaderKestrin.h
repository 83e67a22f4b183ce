// RstHeaderKestrin: a stage header that also keeps the codec header record of the same image,
// built from a record a codec stream handed out.
#pragma once

#include <cstdint>

#include "RstCodecStream.h"
#include "RstHeader.h"

class RstHeaderKestrin : public RstHeader {
public:
    // Width and height from the record; the colour type of its colour code (none for an
    // unknown code); one sample with a colour table (whose planes become a 256-entry map),
    // four for the four-channel layouts, else the type's channels; bits per sample from the
    // bits per pixel; component kind 0, encode type 0.
    explicit RstHeaderKestrin(const RstCodecHeaderRecord& record);

    uint16_t colour_code() const { return static_cast<uint16_t>(record_.pixel_format & 0xFFFF); }
    const RstCodecHeaderRecord& record() const { return record_; }

private:
    RstCodecHeaderRecord record_;
};

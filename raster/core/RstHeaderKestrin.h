// RstHeaderKestrin: a stage header kept together with the KestrinParams of the same image and
// the planar colour table the params point to; every constructor leaves the two consistent.
#pragma once

#include <cstdint>

#include "CodecStream.h"
#include "RstHeader.h"

class RstHeaderKestrin : public RstHeader {
public:
    RstHeaderKestrin();
    // Params to header: the colour type of the colour code (none for an unknown code); one
    // sample with a colour table (whose planes become a 256-entry map), four for the filler
    // layouts, else the type's channels; bits per sample from the bits per pixel; component
    // kind 0, encode type 0. The params are then rebuilt from the header.
    explicit RstHeaderKestrin(const KestrinParams& params);
    explicit RstHeaderKestrin(const RstHeader& header);
    template <class T>
    explicit RstHeaderKestrin(T* stage) : RstHeaderKestrin(RstHeader(stage)) {}
    RstHeaderKestrin(const RstHeaderKestrin& other);
    RstHeaderKestrin& operator=(const RstHeaderKestrin& other);

    KestrinParams params() const { return params_; }
    void set_params(const KestrinParams& params);
    uint16_t color_code() const { return static_cast<uint16_t>(params_.format & 0xFFFF); }
    void set_color_type(const RstColorType* type);

private:
    void params_from_header();

    KestrinParams params_{};
    unsigned char table_[3 * 256] = {};
};

// Header to params: layout kKestrinLayoutFromStage, bits per pixel and colour code, and the
// header's 8-bit, three-component colour map as a planar table written into table (3 × 256
// bytes, 0 past the map's entries), when table is given.
KestrinParams kestrin_params_of(const RstHeader& header, unsigned char* table);

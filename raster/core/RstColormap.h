// RstColormap: the palette of an indexed image, packed like one raw line of `entries` pixels;
// shared between headers through RstCountedPtr<RstColormap> and immutable once shared.
#pragma once

#include <cstdint>

class RstColormap {
public:
    // Reports -1 "RstColormap::init()" (thrown by the default observer) when the data cannot be
    // allocated; the contents are undefined.
    RstColormap(uint32_t bits, uint32_t components, uint32_t entries);
    // The same, then copies byte_size() bytes from source.
    RstColormap(uint32_t bits, uint32_t components, uint32_t entries, const unsigned char* source);
    virtual ~RstColormap();
    RstColormap(const RstColormap&) = delete;
    RstColormap& operator=(const RstColormap&) = delete;

    // Same object, or the same counts and the same packed bits (the unused low bits of a final
    // partial byte are not compared).
    bool operator==(const RstColormap& other) const;

    // ceil(bits × components × entries / 8).
    uint64_t byte_size() const;

    uint32_t bits = 0;        // bits per component of one entry
    uint32_t components = 0;  // components per entry, in the image's colour type
    uint32_t entries = 0;
    unsigned char* data = nullptr;  // owned

protected:
    void init(uint32_t bits, uint32_t components, uint32_t entries);
};

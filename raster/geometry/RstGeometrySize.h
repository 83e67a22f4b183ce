// The size rules of the geometry stages: buffers sized in 64 bits, and the largest extent the
// 12-fraction-bit positions of the scaling stages can address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// bytes (at least one) in one allocation, or none when they cannot be had, including sizes the
// address space cannot hold: a size is never wrapped into a smaller buffer.
inline std::unique_ptr<unsigned char[]> rst_geometry_alloc(uint64_t bytes, bool zeroed) {
    if (bytes == 0) bytes = 1;
    if (bytes > static_cast<uint64_t>(PTRDIFF_MAX)) return nullptr;
    std::unique_ptr<unsigned char[]> p(new (std::nothrow) unsigned char[static_cast<size_t>(bytes)]);
    if (p && zeroed) std::memset(p.get(), 0, static_cast<size_t>(bytes));
    return p;
}

// Positions are int32 with 12 fraction bits, so an extent of 2^19 pixels or lines reaches 2^31.
constexpr uint64_t kRstScaleExtentLimit = uint64_t(1) << 19;
inline bool rst_scale_extent_fits(uint64_t extent) { return extent < kRstScaleExtentLimit; }

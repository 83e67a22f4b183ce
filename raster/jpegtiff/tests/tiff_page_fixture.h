// A page for the file-structure tests: a tag model filled for a small uncompressed image, its
// entries made the way the TIFF writer makes them (the type, count and presence rules of the
// tag table), and the page laid out as a file holds it: IFD, global parameters, strips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OutputStorage.h"
#include "RstTIFFHeader.h"
#include "RstWriteTIFFGlobalParameters.h"
#include "RstWriteTIFFImageFileDirectory.h"

struct TestPage {
    // A width × height image of `bits` bits and `samples` samples, rows_per_strip rows a strip
    // (0: one strip), every pixel byte `fill`; the byte counts follow from the geometry.
    TestPage(uint32_t width, uint32_t height, uint32_t bits, uint32_t samples, uint32_t rows_per_strip,
             unsigned char fill);

    // Gives the page TIFF-FX global parameters of its own.
    RstWriteTIFFGlobalParameters& add_global_parameters();
    // Rebuilds `directory` from the header.
    void build_entries();
    // Lays the page out at the storage's (even) position in the header's byte order: offsets
    // assigned, IFD, global parameters, strip data. Returns the IFD's position.
    uint32_t write(OutputStorage* storage);

    RstTIFFFXHeader header;
    std::vector<unsigned char> data;
    RstWriteTIFFImageFileDirectory directory;
    RstWriteTIFFImageFileDirectory::Located located;
};

// Writes pages as one file: the image file header in the first page's byte order, each page at
// an even position, each IFD's next field patched to the following page's IFD.
std::vector<unsigned char> write_file(std::vector<TestPage*> pages);

// The bytes a storage holds.
std::vector<unsigned char> storage_bytes(OutputStorage* storage);

// 16- and 32-bit numbers at a file offset, in the file's byte order.
uint32_t file_u16(const std::vector<unsigned char>& f, size_t at);
uint32_t file_u32(const std::vector<unsigned char>& f, size_t at);

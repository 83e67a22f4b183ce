// RstJPEGTableSet: the quantisation and Huffman tables one JPEG stream uses, indexed by the
// stream's table identifier (0..3); the tables are shared by reference count among the sets,
// options and stages that hold them.
#pragma once

#include <cstddef>
#include <vector>

#include "RstCountedPtr.h"
#include "RstHuffmanTable.h"
#include "RstJPEGQTable.h"

struct RstJPEGQTableArray : std::vector<RstCountedPtr<RstJPEGQTable>> {
    RstJPEGQTableArray() = default;
    explicit RstJPEGQTableArray(size_t n) : std::vector<RstCountedPtr<RstJPEGQTable>>(n) {}
};

struct RstHuffmanTableArray : std::vector<RstCountedPtr<RstHuffmanTable>> {
    RstHuffmanTableArray() = default;
    explicit RstHuffmanTableArray(size_t n) : std::vector<RstCountedPtr<RstHuffmanTable>>(n) {}
};

class RstJPEGTableSet {
public:
    RstJPEGTableSet() = default;
    // Copies the arrays; their entries are shared.
    RstJPEGTableSet(const RstJPEGQTableArray& quantization, const RstHuffmanTableArray& ac,
                    const RstHuffmanTableArray& dc)
        : quantization_tables(quantization), ac_huffman_tables(ac), dc_huffman_tables(dc) {}
    virtual ~RstJPEGTableSet() = default;

    RstJPEGQTableArray quantization_tables;
    RstHuffmanTableArray ac_huffman_tables;
    RstHuffmanTableArray dc_huffman_tables;
};

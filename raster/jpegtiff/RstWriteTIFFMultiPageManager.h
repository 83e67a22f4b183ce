// RstWriteTIFFMultiPageManager: the bookkeeping of one TIFF file written page by page: whether
// the file header is still due, how many pages are complete, and where the IFD written last
// keeps its next-IFD offset, so the next page can be linked and the chain closed at the end.
// Pages are written one after another, never interleaved.
#pragma once

#include <cstdint>

#include "RstWriteMultiPageManager.h"

class RstWriteTIFFMultiPageManager : public RstWriteMultiPageManager {
public:
    static constexpr uint32_t kLittleEndian = 0x4949;
    static constexpr uint32_t kBigEndian = 0x4D4D;

    // None after -2 for a missing or closed storage. page_count: 1 for a single-page file,
    // else the pages or 0 when not known.
    static RstWriteTIFFMultiPageManager* create(OutputStorage* storage, uint32_t page_count, uint32_t byte_order);

    // From the destructor a link that cannot be closed is only recorded as -11.
    ~RstWriteTIFFMultiPageManager() override;
    // Closes the chain and deletes the manager; -11 (thrown) when a page linked to an IFD that
    // never followed and the link cannot be cleared. The manager is deleted either way.
    void dispose() override;

    // Before a page's IFD: an even position, linked from the previous page's IFD.
    void page_start();
    void page_written(uint32_t value, uint32_t position) {
        link_value = value;
        link_position = position;
    }
    void page_complete() { ++pages_completed; }

    uint8_t writes_file_header = 1;
    uint32_t pages_completed = 0;
    uint32_t page_count;
    uint32_t link_position = 0;
    uint32_t byte_order;
    uint32_t link_value = 0;

protected:
    RstWriteTIFFMultiPageManager(OutputStorage* storage, uint32_t page_count, uint32_t byte_order);
    // false when the link was due and could not be cleared.
    bool finish();

private:
    bool finished_ = false;
};

// The same chain without a file header, for the layer IFDs of a mixed-raster page; its first
// page starts where the storage stands.
class RstWriteTIFFChildMultiPageManager : public RstWriteTIFFMultiPageManager {
public:
    RstWriteTIFFChildMultiPageManager(OutputStorage* storage, uint32_t page_count, uint32_t byte_order)
        : RstWriteTIFFMultiPageManager(storage, page_count, byte_order) {
        writes_file_header = 0;
    }
};

// RstReadRaw: reads uncoded lines from an input storage, top-down or bottom-up, a fixed
// distance apart; pulled one line per `read`, each read repositioning first, so reads and
// skips mix freely.
#pragma once

#include <cstdint>

#include "RstInputOwningRead.h"
#include "RstReadData.h"

class RstReadRaw : public RstReadData {
public:
    // bytes_per_line: distance between line starts, at least the line size. The storage stays
    // the caller's. None after reporting -2 "RstReadRaw::create()".
    static RstReadRaw* create(InputStorage* storage, const RstHeader& header, int bytes_per_line,
                              bool bottom_up, bool bit_reverse);

    bool initiate() override;
    int read(unsigned char* buffer) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override { return line_size_; }
    // Reads read_size() bytes of the current line from the storage.
    virtual int read_line(unsigned char* buffer);

private:
    RstReadRaw(InputStorage* storage, const RstHeader& header, int bytes_per_line, bool bottom_up,
               bool bit_reverse);
    bool my_reset();
    // Index in the storage of the line to be read next.
    int storage_line() const;

    int line_size_;
    int bytes_per_line_;
    int line_gap_;
    uint32_t lines_remaining_ = 0;
    bool bottom_up_;
};

// Reads bytes_per_line × height bytes at data in place; the caller keeps them valid and
// unchanged until the stage is released. The stage owns the storage it makes over them.
class RstReadRawFromByteArray {
public:
    static RstInputOwningRead<RstReadRaw>* create(const void* data, const RstHeader& header, int bytes_per_line,
                                                  bool bottom_up, bool bit_reverse);
};

// A raw reader over a storage the caller gives away: the stage deletes it when freed, and a
// failed creation deletes it at once.
RstInputOwningRead<RstReadRaw>* rst_create_input_owning_raw_read(InputStorage* storage, const RstHeader& header,
                                                                 int bytes_per_line, bool bottom_up,
                                                                 bool bit_reverse);

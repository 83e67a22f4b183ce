// FmtLibPfl: the Pagefolio format library. It turns announced page images and thumbnails into
// the bytes of one document and hands them out through a 2048-byte ring; the caller pushes each
// object's data, asks for output until told what comes next, and writes it out itself. Every
// operation returns a status (below 0x10000000 success) and never throws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PflDisk.h"
#include "PflDoc.h"
#include "PflOutputRing.h"

enum : uint32_t {
    PFL_STATUS_STATE = 0x10001001,     // not allowed in this state, or not initialised
    PFL_STATUS_INFO = 0x10001002,      // a rejected information record
    PFL_STATUS_OPEN = 0x10001010,      // a work disk could not be opened
    PFL_STATUS_STORE = 0x10001020,     // data could not be stored
    PFL_STATUS_TOO_LARGE = 0x10001100, // the document (or a page image) is too large
    PFL_STATUS_MEMORY = 0x10002001,    // no memory, or no free page slot
};

// get_output's answers besides the error statuses.
enum : int {
    PFL_OUTPUT_NONE = 0,     // nothing pending
    PFL_OUTPUT_INPUT = 1,    // the announced object wants data
    PFL_OUTPUT_BYTES = 2,    // bytes handed out
    PFL_OUTPUT_PAGE = 16,    // the object's bytes are all out
};

// One object announcement, in put_info's order; paper, origin and margins in hundredths of a
// millimetre (paper 0: derived from the image), scales in percent, resolutions in dots per inch.
struct PflObjectInfo {
    int32_t kind = 0;  // 0 nothing, 1 page image, 2 thumbnail
    int32_t paper_width = 0, paper_height = 0;
    int32_t rotation = 0;
    int32_t origin_x = 0, origin_y = 0;
    int32_t margin_x = 0, margin_y = 0;
    float scale_x = 100, scale_y = 100;
    int32_t data_size = 0;
    int32_t width = 0, height = 0;
    int32_t samples = 0, bits = 0;
    int32_t colour = 0;       // 0 bilevel, 1 gray, 2 colour
    int32_t compression = 0;  // 0 none, 3 MH, 4 MMR, 7 JPEG
    float resolution_x = 0, resolution_y = 0;
};

class FmtLibPfl {
public:
    explicit FmtLibPfl(int number) : number_(number) {}
    virtual ~FmtLibPfl();
    FmtLibPfl(const FmtLibPfl&) = delete;
    FmtLibPfl& operator=(const FmtLibPfl&) = delete;

    virtual uint32_t init(int row_length, int page_capacity);
    virtual uint32_t terminate();
    // Work data in files of this directory, named for the document (see PflDisk).
    virtual uint32_t set_work_dir(const char* directory);
    virtual uint32_t reset();
    virtual uint32_t start_file(int version, int reverse, const char* creator, int flags);
    virtual uint32_t end_file();
    // 0, or -1 for a scale outside 8 to 400, a rotation off the quarter turns or no free slot.
    virtual int start_page(int32_t paper_width, int32_t paper_height, int32_t rotation, int32_t origin_x,
                           int32_t origin_y, int32_t margin_x, int32_t margin_y, float scale_x, float scale_y);
    virtual uint32_t end_page();
    // The record may be rewritten in place (normalised paper, origins and resolutions).
    virtual uint32_t put_info(PflObjectInfo& info);
    virtual uint32_t get_output(const unsigned char** data, int* length);
    virtual uint32_t put_data(const unsigned char* data, int length);
    virtual uint32_t end_data();

    // How many bytes a put_data should carry: one thumbnail row, else 2048.
    int input_chunk() const { return state_ == 7 ? row_length_ : 2048; }
    // Rewrites the record as the format takes it; false for a value it cannot take.
    static bool normalize_info(PflObjectInfo& info);

    int state() const { return state_; }
    int64_t output_total() const { return output_total_; }
    PflDoc* document() { return doc_.get(); }
    const PflDisk& image_disk() const { return image_disk_; }

private:
    void drop_disks();

    int state_ = 0;
    int number_;
    std::unique_ptr<PflDoc> doc_;
    PflPage* page_ = nullptr;
    PflOutputRing ring_;
    PflDisk image_disk_;
    PflDisk second_disk_;  // for kinds of input this writer never announces
    std::vector<unsigned char> line_;
    int line_fill_ = 0;
    int64_t output_total_ = 0;
    int row_length_ = 0;
    int initial_row_length_ = 0;
    bool tail_pending_ = false;
};

// RstWritePFLManager: one Pagefolio document on an output storage. It owns the format library,
// starts the document when made and finishes it (structure block and directory) when
// destroyed; each page's writer hands it the coded page image and the thumbnail, and every
// byte the library produces goes straight to the storage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "FmtLibPfl.h"
#include "RstWriteMultiPageManager.h"

class RstRead;

// The document's name record.
struct PflPageInfo {
    std::string title;           // joins the creator text
    std::string work_directory;  // used only with use_work_files 1
    int32_t reverse = 0;         // non-zero: pages described last first
    int32_t use_work_files = 0;  // 1: work data in files of the work directory, else in memory
};

// One page's geometry and coding; hundredths of a millimetre, percent, dots per inch.
struct PflPageSize {
    float resolution_x = 200, resolution_y = 200;
    int32_t paper_width = 0, paper_height = 0;  // 0: derived from the image
    uint32_t rotation = 0;                      // a quarter turn below 360
    int32_t origin_x = 0, origin_y = 0;         // at most 50000
    int32_t margin_x = 0, margin_y = 0;         // at most 50000
    float scale_x = 100, scale_y = 100;         // 8 to 400
    int32_t bilevel_coding = 3;                 // 3 MMR, 1 MH
    uint32_t quality = 75;                      // JPEG quality, 0 to 100

    // Every range holds and, both ways, resolution × 100 / scale is at least 12.5 (the
    // thumbnail's own resolution).
    bool valid() const;
};

class RstWritePFLManager : public RstWriteMultiPageManager {
public:
    // The manager with the document started (its header pending), or none after a report.
    static RstWritePFLManager* create(OutputStorage* storage, const PflPageInfo& info);
    // Finishes the document unless it ended; never throws: a failure is left as the error
    // context's last status.
    ~RstWritePFLManager() override;

    [[nodiscard]] bool start_page(const PflPageSize& size);
    [[nodiscard]] bool end_page();
    // The bytes read from the stage (the coded page image), or 0 after a report.
    [[nodiscard]] int64_t put_image(RstRead* stage);
    // The bytes read from the thumbnail stage, 1 without one, or 0 after a report.
    [[nodiscard]] int64_t put_thumbnail(RstRead* stage);

    bool dispose_with_page() const { return dispose_with_page_; }
    bool ended() const { return ended_; }
    FmtLibPfl* library() { return library_.get(); }

private:
    RstWritePFLManager(OutputStorage* storage, const PflPageInfo& info) : RstWriteMultiPageManager(storage), info_(info) {}
    [[nodiscard]] bool start_file();
    [[nodiscard]] bool end_file();
    [[nodiscard]] int64_t process_data(RstRead* stage);
    // The library's status after a drain: every answer 2 written out.
    [[nodiscard]] uint32_t drain();
    // A status below 0x10000000 passes; any other is mapped and reported (stored quietly
    // while the destructor ends the document) and fails.
    [[nodiscard]] bool check(uint32_t status, const char* text);
    [[nodiscard]] bool refuse_ended(const char* text);
    // Writes the whole piece; false for a short write.
    [[nodiscard]] bool put(const unsigned char* data, int length);

    PflPageInfo info_;
    std::unique_ptr<PflObjectInfo> object_;
    std::unique_ptr<FmtLibPfl> library_;
    bool dispose_with_page_ = false;  // never set here
    bool started_ = false;
    bool ended_ = false;
    bool quiet_ = false;
    int32_t version_ = 7;
};

// The format library's failing statuses as the raster library's.
int pfl_status_to_rst(uint32_t status);

// RstWritePDFFmtManager: a signed PDF file, written by the PDF maker. The manager checks the
// signer's certificate, runs one maker task for the file and copies every piece the maker hands
// out into the output storage; RstWritePDFFmt is the page stage that codes a page and pushes it
// into the task.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RstWrite.h"
#include "RstWritePDFManager.h"
#include "RstWritePDFOption.h"

class InputStorage;
struct FMTLIBPdfParam;
struct FmtLibPdfPageInParam;
struct FmtLibPdfSigAppeaImage;

// The signature stamp's picture record for the maker from the JPEG data of a caller's storage,
// read from its start: 1 with the record filled (its length the storage's), 0 for data the
// JPEG header reader does not take or a storage that cannot be read, -3 for a JPEG that is not
// 8 bits of one or three samples or has no width or height. Only the JPEG header reader's own reports are made.
int rst_pdf_stamp_image(InputStorage* stamp, FmtLibPdfSigAppeaImage& image);

class RstWritePDFFmtManager : public RstWritePDFManager {
public:
    // None after reporting: -2 "RstWritePDFFmtManager::create()" without an open storage or
    // information; the certificate check's or the task's status when either fails.
    static RstWritePDFFmtManager* create(OutputStorage* storage, const RstPDFInfo* info);
    // Cancels a page still open in the task, ends the file and the task.
    ~RstWritePDFFmtManager() override;
    void dispose() override { delete this; }

    bool verify_certificate();
    bool start_file();
    // The plain manager's page start stays unused on this path.
    using RstWritePDFManager::start_page;
    bool start_page(const RstWritePDFOptionCore& option);
    // All of the stage's data into the task as one page; its bytes, 0 after a report.
    int put_image(RstRead* stage);
    int put_ims(RstRead* stage);
    // Ends the page in the task.
    void end_page() override;
    // One write of a signed page's stage: in state 2 the input goes in as one page (an IMS
    // stream when ims), state 1 after, 3 when nothing went in; in state 1 the page ends, state 3.
    int page_step(int& state, RstRead* input, bool ims);
    bool end_file();

    int32_t task_number = 0;

private:
    RstWritePDFFmtManager(OutputStorage* storage, const RstPDFInfo& info);
    int process_data(RstRead* stage);
    // The maker's status as a raster status, reported with text unless quiet; false on failure.
    bool check(int32_t status, const char* text);
    // Writes what the maker hands out (code 2 with data and size) while it does; the last code.
    int32_t drain(int32_t code, const uint8_t*& data, int32_t& size);

    FMTLIBPdfParam* task_ = nullptr;
    FmtLibPdfPageInParam* page_params_ = nullptr;
    bool file_ended_ = false;
    // A page begun in the task and not ended; a page refused before its data never begins, so
    // it does not cost the file its other pages.
    bool page_open_ = false;
    int32_t pages_ = 0;
    bool quiet_ = false;
    int32_t task_state_ = 0;  // 0 none, 1 task, 2 file started, 9999 finished
    std::string issuer_, serial_;
    std::string stamp_path_;  // the stamp image's copy in the work directory, while the file is made
};

class RstWritePDFFmt : public RstWrite {
public:
    // The page's stage on the signed path, or none after a report: -2 "RstWritePDFFmt::create()"
    // without source or manager; -2 "RstWritePDFFmt::verify_condition()" for resolution 0, a
    // coding the page cannot take or a rotation off the quarter turns; -3 for a size or layout
    // the maker does not take (a page over 10,300 pixels wide among them).
    static RstWrite* create(RstRead* source, RstWritePDFFmtManager* manager, const RstWritePDFOption* option);
    bool initiate() override;
    int write() override;

private:
    RstWritePDFFmt(RstRead* source, RstWritePDFFmtManager* manager, const RstWritePDFOption& option)
        : RstWrite(source), manager_(manager), option_(option) {}
    int state_ = 0;  // 0 new, 2 page started, 1 image given, 3 done
    RstWritePDFFmtManager* manager_;
    RstWritePDFOption option_;
};

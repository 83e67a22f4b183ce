// RstWritePDFConvertLinearManager: the linearised file written from a first pass's records. It
// gives every object its final number (pages 2 to N from 1, the thumbnails after them, then the
// information, the page tree, the linearisation dictionary, the catalog, page 1 and the hint
// stream) and copies each page's and thumbnail's objects from the first pass's plain file under
// those numbers, its references renumbered and its data byte for byte, so that whatever the
// plain writer wrote (every coding, colour space and palette) comes out as it went in. Made first
// over a counting storage, it measures every object as copied; made then over the caller's
// storage with those lengths, it writes the front (linearisation dictionary, first-page
// cross-reference section and trailer, catalog, hint stream) at once, the pages and thumbnails
// as they are copied, and at finish the information, page tree, main section and trailer,
// filling in every placeholder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "InputStorage.h"
#include "RstPDFLinearRecords.h"
#include "RstWritePDFManager.h"

class RstWritePDFConvertLinearManager : public RstWritePDFManager {
public:
    // Object lengths by final number, as a counting run measured them.
    using Lengths = std::map<int32_t, uint32_t>;

    // The converter, or none after reporting "RstWritePDFConvertLinearManager::create()": -2 for
    // no or a closed storage, -3 without page records, -1 when it cannot be built. With no
    // lengths it is a counting run: it writes the pages only and measures them.
    static RstWritePDFConvertLinearManager* create(OutputStorage* storage, const std::vector<LinearPageRecord>& pages,
                                                   const std::vector<LinearThumbnailRecord>& thumbnails,
                                                   uint32_t longest_run_without_thumbnail, const RstPDFInfo& info,
                                                   const Lengths* lengths);

    // A converter never writes the plain file's closing objects, also when it is deleted
    // before its finish.
    ~RstWritePDFConvertLinearManager() override;
    bool initialize() override;
    void register_object(int32_t number, uint32_t position, int32_t generation) override;
    // Copies page `index` (from 0) or thumbnail `index` from the first pass's file, in order;
    // false after a report that names the page, its coding and the cause ("...::copy_page() -
    // page 2 (MR-coded 1-bit gray): ...").
    bool copy_page(size_t index, InputStorage& first_pass);
    bool copy_thumbnail(size_t index, InputStorage& first_pass);
    // Ends the file; 1, or -3 when the pages and thumbnails given do not match the records.
    int finish() override;

    // The measured lengths (after finish of a counting run).
    const Lengths& measured() const { return measured_; }

    // The numbering (after create): the records with their final numbers and totals.
    const std::vector<LinearPageRecord>& pages() const { return pages_; }
    const std::vector<LinearThumbnailRecord>& thumbnails() const { return thumbnails_; }
    int32_t S = 0, K = 0;
    int32_t info_final = 0, pages_final = 0, linearized_final = 0, catalog_final = 0, hint_final = 0, hint_length_final = 0;

    // A storage that keeps nothing but its length, for the counting run.
    static std::unique_ptr<OutputStorage> counting_storage();
    // bits(x): the bits needed to write x, 0 for 0.
    static int bits_for(uint32_t x);
    // Values of the given width packed from the most significant bit on, padded to a byte.
    static std::vector<unsigned char> pack(const std::vector<uint32_t>& values, int width);

private:
    RstWritePDFConvertLinearManager(OutputStorage* storage, const RstPDFInfo& info, const std::vector<LinearPageRecord>& pages,
                                    const std::vector<LinearThumbnailRecord>& thumbnails, uint32_t longest_run,
                                    const Lengths* lengths);
    void number_records();
    bool write(const std::string& text);
    // Writes text at a placeholder, then comes back to where it was.
    void fill(uint32_t at, const std::string& text);
    uint32_t here();
    void begin_own_object(int32_t number);
    // Copies one recorded object under its final number; false after a report of `what`.
    bool copy_object(InputStorage& in, const LinearObjectEntry& was, int32_t number, const std::string& what);
    // The object's text with every "n 0 R" renumbered; false (and `missing` set) for a
    // reference to an object the records do not hold.
    bool renumbered(const std::string& text, std::string& out, int32_t& missing) const;
    // The three tables; `at` receives where the shared table, the thumbnail table and that
    // table's items 2 and 10 stand in them.
    std::string hint_tables(uint32_t hint_offset, uint32_t linearized_offset, uint32_t* at);

    std::vector<LinearPageRecord> pages_;
    std::vector<LinearThumbnailRecord> thumbnails_;
    uint32_t longest_run_;
    bool counting_;
    Lengths lengths_;
    Lengths measured_;
    // Final numbers by the first pass's numbers, the page tree's among them.
    std::map<int32_t, int32_t> final_of_;
    std::vector<std::pair<int32_t, uint32_t>> order_;  // objects as written: number, offset
    pdf_xref_table first_;
    bool into_first_ = true;
    int page_index_ = -1;
    size_t thumbnail_index_ = 0;
    std::vector<int32_t> page_base_;
    uint32_t at_h_ = 0, at_l_ = 0, at_e_ = 0, at_t_ = 0, at_prev_ = 0, first_xref_ = 0, first_entries_ = 0;
    uint32_t hint_offset_ = 0, hint_joint_ = 0;
    uint32_t thumbnail_item2_ = 0, thumbnail_item10_ = 0;
    uint32_t end_of_first_page_ = 0;
    bool failed_ = false;
};

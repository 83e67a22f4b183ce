// RstWritePDFManager: one plain PDF file being written. It writes the file header when it is
// made, numbers every object, takes the page pieces from the page writers, and at the end
// writes the information dictionary, catalog, page tree, cross-reference table and trailer.
// The manager's owner disposes of it after the last page, which finishes the file; closing
// the storage stays the owner's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RstHeader.h"
#include "RstPDFObject.h"
#include "RstWriteMultiPageManager.h"
#include "RstWritePDFOption.h"

class RstMRCCanvas;
class RstRead;

// The cross-reference table: one entry per object, written sorted by number.
struct pdf_xref_table {
    struct Entry {
        int32_t generation;
        char type;  // 'n' in use, 'f' free
        uint32_t position;
        int32_t number;
    };
    // Twenty bytes per entry; a short write reports -11 "pdf_xref_table::output".
    bool output(OutputStream& out);
    std::vector<Entry> entries;
};

// The pages in order, written as "N G R " each.
struct pdf_kid_table {
    struct Entry {
        int32_t number;
        int32_t generation;
    };
    // A short write reports -11 "pdf_kid_table::output".
    bool output(OutputStream& out);
    std::vector<Entry> entries;
};

class RstWritePDFManager : public RstWriteMultiPageManager {
public:
    enum State : int32_t { kNew = 0, kPageStarted = 1, kImageOpen = 2, kPageComplete = 3, kAbandoned = 99, kFinished = 9999 };

    // The manager of a plain file, or none after reporting: -2 "RstWritePDFManager::create"
    // without an open storage; -1 "RstWritePDFManager::create()" when it cannot be built. A
    // signed file is the PDF maker's manager's, a linearised one the first pass's; a file asked
    // for as both is refused with -50 and its reason.
    static RstWriteMultiPageManager* create(OutputStorage* storage, const RstPDFInfo* info, bool linearize = false);
    // Finishes the file (whatever finish reports), then deletes the manager.
    ~RstWritePDFManager() override;
    void dispose() override;

    virtual bool put_thumbnail(RstRead* stage);
    // Writes the document objects and closing structure once a page is complete, leaving out
    // an abandoned page. Returns 1, or the status of the abandoned page's failure when one
    // was left out; a file without a complete page keeps only what was written.
    virtual int finish();
    virtual bool initialize();
    virtual void start_page(const RstHeader& header, RstRead* thumbnail, uint32_t resolution, uint32_t rotation);
    virtual void put_contents(const RstHeader& header);
    virtual bool put_mrc_contents(const RstHeader& header, const RstMRCCanvas& canvas);
    // False when the image object could not be begun: the page is then not complete.
    [[nodiscard]] virtual bool begin_image(const RstHeader& header);
    virtual void end_page();
    virtual void write_xref();
    virtual void write_startxref();
    virtual void put_unmasked_layer(RstRead* stage);
    virtual void put_masked_image(RstRead* mask, RstRead* image);
    virtual void put_masked_color(RstRead* stage);
    virtual void register_object(int32_t number, uint32_t position, int32_t generation);

    // The page's placement fields go to the page-object writer; called first on every page.
    void set_page_option(const RstWritePDFOptionCore& option);
    void set_page_complete() { state = kPageComplete; }
    // A page whose data could not be written: it is left out of the file at finish.
    void abandon_page(int status);

    const RstPDFInfo& document_info() const { return info; }
    int32_t page_count() const { return static_cast<int32_t>(kids.entries.size()); }

    int32_t last_number = 0;
    uint32_t xref_position = 0;
    const int32_t info_number = 1, catalog_number = 2, pages_number = 3;
    int32_t state = kNew;
    pdf_xref_table xref;
    RstPDFInfo info;
    pdf_kid_table kids;
    std::unique_ptr<RstPDFObject> page_writer;

protected:
    RstWritePDFManager(OutputStorage* storage, const RstPDFInfo& info);
    // Runs initialize on a manager just made: false, the manager finished and deleted, when it
    // fails; an exception from it passes on after the same.
    static bool initialized_or_deleted(RstWritePDFManager* manager);

private:
    void write_storage(const std::string& text, bool newline);
    void begin_object(int32_t number, int32_t generation);
    void register_start(const RstPDFObjectStart& s) { register_object(s.number, s.offset, 0); }
    void write_document_objects();
    void drop_abandoned_page();

    bool last_page_thumbnail_ = false;
    // The flag of the page before the current one, which stands again when the current one is
    // dropped.
    bool kept_page_thumbnail_ = false;
    int abandoned_status_ = 1;
    // Object numbers of pages left out, to be listed as free.
    std::vector<int32_t> freed_;
};

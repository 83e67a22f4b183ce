// The plain PDF file: header, object numbering, page pieces, document objects, cross-reference
// table and trailer.
#include "RstWritePDFManager.h"
#include "RstWritePDFFmtManager.h"
#include "RstWritePDFGetLinearInfoManager.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "RstContext.h"
#include "RstMRCCanvas.h"
#include "RstStatus.h"

namespace {

// The pattern with its one "%lld" filled and "%%" read as "%", without the C runtime's idea of
// which length modifiers exist.
std::string format_int(const char* pattern, long long a) {
    std::string out = pattern;
    const size_t at = out.find("%lld");
    if (at != std::string::npos) out.replace(at, 4, std::to_string(a));
    for (size_t p = out.find("%%"); p != std::string::npos; p = out.find("%%", p + 1)) out.erase(p, 1);
    return out;
}

bool write_all(OutputStream& out, const std::string& bytes) {
    return out.write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

}  // namespace

// --- Tables ---

bool pdf_xref_table::output(OutputStream& out) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
    for (const Entry& e : entries) {
        char line[32];
        std::snprintf(line, sizeof line, "%010u %05d %c \n", e.position, e.generation, e.type);
        if (out.write(line, 20) != 20) {
            rst_report(RST_ERROR_IO, "pdf_xref_table::output", this);
            return false;
        }
    }
    return true;
}

bool pdf_kid_table::output(OutputStream& out) {
    for (const Entry& e : entries) {
        char text[48];
        std::snprintf(text, sizeof text, "%d %d R ", e.number, e.generation);
        if (!write_all(out, text)) {
            rst_report(RST_ERROR_IO, "pdf_kid_table::output", this);
            return false;
        }
    }
    return true;
}

// --- Manager ---

RstWriteMultiPageManager* RstWritePDFManager::create(OutputStorage* storage, const RstPDFInfo* info, bool linearize) {
    const bool signing = info && info->signing.enabled;
    if (linearize && signing) {
        // The PDF maker writes and signs the whole file in its own order; rearranging it
        // afterwards would break the signature, so the caller is told rather than given one.
        rst_report(RST_ERROR_COMBINATION,
                   "RstWritePDFManager::create() - a signed file cannot also be linearised: the signature covers the "
                   "bytes in the order the PDF maker writes them");
        return nullptr;
    }
    // A linearised file's first pass checks the storage itself.
    if (linearize) return RstWritePDFGetLinearInfoManager::create(storage, info);
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstWritePDFManager::create");
        return nullptr;
    }
    // A signed file is written by the PDF maker.
    if (signing) return RstWritePDFFmtManager::create(storage, info);
    const RstPDFInfo defaults;
    RstWritePDFManager* manager = new (std::nothrow) RstWritePDFManager(storage, info ? *info : defaults);
    if (!manager) {
        rst_report(RST_ERROR_MEMORY, "RstWritePDFManager::create()");
        return nullptr;
    }
    if (!initialized_or_deleted(manager)) {
        rst_report(RST_ERROR_MEMORY, "RstWritePDFManager::create()");
        return nullptr;
    }
    return manager;
}

bool RstWritePDFManager::initialized_or_deleted(RstWritePDFManager* manager) {
    bool ok = false;
    try {
        ok = manager->initialize();
    } catch (...) {
        manager->state = kFinished;
        delete manager;
        throw;
    }
    if (!ok) {
        manager->state = kFinished;
        delete manager;
    }
    return ok;
}

RstWritePDFManager::RstWritePDFManager(OutputStorage* storage, const RstPDFInfo& info)
    : RstWriteMultiPageManager(storage), info(info) {}

RstWritePDFManager::~RstWritePDFManager() {
    // A destructor cannot pass a failure on: the owner who wants it calls finish first.
    try {
        finish();
    } catch (const RstStatus&) {
    }
}

void RstWritePDFManager::dispose() {
    try {
        finish();
    } catch (const RstStatus&) {
        delete this;
        throw;
    }
    delete this;
}

bool RstWritePDFManager::initialize() {
    page_writer.reset(new (std::nothrow) RstPDFObject(storage));
    if (!page_writer) {
        rst_report(RST_ERROR_MEMORY, "RstWritePDFManager::initialize()", this);
        return false;
    }
    write_storage(format_int("%%PDF-%lld", info.version / 100) + format_int(".%lld ", (info.version % 100) / 10), true);
    write_storage("%\xFF\xFE\xFD\xFC", true);
    register_object(0, 0, 65535);
    xref.entries.back().type = 'f';
    for (int32_t n : {info_number, catalog_number, pages_number}) register_object(n, 0, 0);
    last_number = pages_number;
    return true;
}

void RstWritePDFManager::write_storage(const std::string& text, bool newline) {
    std::string bytes = text;
    if (newline) bytes += '\n';
    if (!write_all(*storage, bytes)) rst_report(RST_ERROR_IO, "RstWritePDFManager::write_storage()", this);
}

void RstWritePDFManager::begin_object(int32_t number, int32_t generation) {
    const int64_t at = page_writer->position(
        "RstWritePDFManager::begin_object() - the file is too large for its cross-reference table", this);
    if (at < 0) return;
    for (auto& e : xref.entries)
        if (e.number == number) e.position = static_cast<uint32_t>(at);
    char text[48];
    std::snprintf(text, sizeof text, "%d %d obj", number, generation);
    write_storage(text, true);
}

void RstWritePDFManager::register_object(int32_t number, uint32_t position, int32_t generation) {
    xref.entries.push_back({generation, 'n', position, number});
}

void RstWritePDFManager::set_page_option(const RstWritePDFOptionCore& option) {
    page_writer->reset_page();
    page_writer->offset_x = option.offset_x;
    page_writer->offset_y = option.offset_y;
    page_writer->paper_width = option.paper_width;
    page_writer->paper_height = option.paper_height;
}

void RstWritePDFManager::abandon_page(int status) {
    if (state == kPageComplete || state == kFinished) return;
    state = kAbandoned;
    if (abandoned_status_ > 0) abandoned_status_ = status;
}

void RstWritePDFManager::drop_abandoned_page() {
    if (kids.entries.empty()) return;
    const int32_t first = kids.entries.back().number;
    kids.entries.pop_back();
    for (int32_t n = first; n <= last_number; ++n) freed_.push_back(n);
    xref.entries.erase(std::remove_if(xref.entries.begin(), xref.entries.end(),
                                      [first](const pdf_xref_table::Entry& e) { return e.number >= first; }),
                       xref.entries.end());
    if (abandoned_status_ > 0) abandoned_status_ = RST_ERROR_IO;
    // The catalog's page mode follows the last page the file keeps, not the one left out.
    last_page_thumbnail_ = kept_page_thumbnail_;
    state = kids.entries.empty() ? kNew : kPageComplete;
}

void RstWritePDFManager::start_page(const RstHeader& header, RstRead* thumbnail, uint32_t resolution,
                                    uint32_t rotation) {
    if (state == kPageStarted || state == kImageOpen || state == kAbandoned) drop_abandoned_page();
    RstPDFObject& w = *page_writer;
    w.resolution = resolution;
    const int32_t p = last_number + 1;
    kids.entries.push_back({p, 0});
    w.page_number = p;
    w.contents_number = p + 1;
    w.contents_length_number = p + 2;
    w.resources_number = p + 3;
    last_number = p + 3;
    if (header.colormap) w.colormap_number = ++last_number;
    if (thumbnail) {
        w.thumbnail_number = ++last_number;
        w.thumbnail_length_number = ++last_number;
    }
    w.image_number = ++last_number;
    w.image_length_number = ++last_number;
    kept_page_thumbnail_ = last_page_thumbnail_;
    last_page_thumbnail_ = thumbnail != nullptr;
    state = kPageStarted;
    register_start(w.write_page_object(pages_number, header.width, header.height, rotation));
}

bool RstWritePDFManager::put_thumbnail(RstRead* stage) {
    register_start(page_writer->write_thumbnail(stage));
    register_start(page_writer->write_thumbnail_length());
    return true;
}

void RstWritePDFManager::put_contents(const RstHeader& header) {
    register_start(page_writer->write_contents(header.width, header.height));
    register_start(page_writer->write_contents_length());
    register_start(page_writer->write_resources(header));
}

bool RstWritePDFManager::put_mrc_contents(const RstHeader& header, const RstMRCCanvas& canvas) {
    int32_t next = last_number + 1;
    RstPDFObjectStart contents;
    if (!page_writer->write_contents_object(canvas, next, contents)) return false;
    last_number = next - 1;
    register_start(contents);
    register_start(page_writer->write_contents_length());
    register_start(page_writer->write_mrc_resources(header));
    return true;
}

bool RstWritePDFManager::begin_image(const RstHeader& header) {
    if (header.colormap) register_start(page_writer->write_colormap(header));
    RstPDFObjectStart image;
    if (!page_writer->begin_image_object(header, page_writer->image_length_number, image)) return false;
    register_start(image);
    // Placed now so the table stays whole; end_page moves it to the length object itself.
    register_object(page_writer->image_length_number, image.offset, 0);
    state = kImageOpen;
    return true;
}

void RstWritePDFManager::end_page() {
    if (state == kPageComplete || state == kAbandoned || state == kFinished) return;
    state = kAbandoned;
    page_writer->end_stream_object();
    const RstPDFObjectStart length = page_writer->write_image_length();
    for (auto& e : xref.entries)
        if (e.number == length.number) e.position = length.offset;
    state = kPageComplete;
}

void RstWritePDFManager::put_unmasked_layer(RstRead* stage) {
    RstPDFObject& w = *page_writer;
    if (w.unmasked_next == 0 && w.colormap_number != 0 && RstHeader(stage).colormap)
        register_start(w.write_colormap(RstHeader(stage)));
    register_start(w.put_unmasked_image(stage));
    const RstPDFObjectStart length = w.put_unmasked_length();
    if (length.number) register_start(length);
}

void RstWritePDFManager::put_masked_image(RstRead* mask, RstRead* image) {
    RstPDFObject& w = *page_writer;
    for (RstRead* stage : {image, mask}) {
        register_start(w.put_masked_image(stage));
        const RstPDFObjectStart length = w.put_masked_image_length();
        if (length.number) register_start(length);
    }
}

void RstWritePDFManager::put_masked_color(RstRead* stage) {
    RstPDFObject& w = *page_writer;
    register_start(w.put_masked_color(stage));
    const RstPDFObjectStart length = w.put_masked_color_length();
    if (length.number) register_start(length);
}

void RstWritePDFManager::write_xref() {
    const int64_t at = page_writer->position(
        "RstWritePDFManager::write_xref() - the file is too large for its cross-reference table", this);
    if (at < 0) return;
    xref_position = static_cast<uint32_t>(at);
    // Numbers of pages left out are free, chained from entry 0 as readers expect.
    std::sort(freed_.begin(), freed_.end());
    for (size_t i = 0; i < freed_.size(); ++i)
        xref.entries.push_back({1, 'f', i + 1 < freed_.size() ? static_cast<uint32_t>(freed_[i + 1]) : 0u, freed_[i]});
    for (auto& e : xref.entries)
        if (e.number == 0 && !freed_.empty()) e.position = static_cast<uint32_t>(freed_.front());
    freed_.clear();
    write_storage("xref", true);
    write_storage(format_int("0 %lld", static_cast<long long>(xref.entries.size())), true);
    xref.output(*storage);
}

void RstWritePDFManager::write_startxref() {
    write_storage(format_int("startxref\n%lld\n%%%%EOF", xref_position), true);
}

void RstWritePDFManager::write_document_objects() {
    begin_object(info_number, 0);
    write_storage("<<", true);
    info.write_entries(*storage);
    write_storage(">>\nendobj", true);

    begin_object(catalog_number, 0);
    write_storage("<<\n/Type /Catalog", true);
    write_storage(format_int("/Pages %lld 0 R\n/ViewerPreferences", pages_number), true);
    write_storage("<<\n", true);
    if (info.fit_window) write_storage("/FitWindow true\n", false);
    write_storage(">>", true);
    if (last_page_thumbnail_) write_storage("/PageMode /UseThumbs", true);
    write_storage(">>\nendobj", true);

    begin_object(pages_number, 0);
    write_storage("<<\n/Type /Pages\n/Kids [", false);
    kids.output(*storage);
    write_storage(format_int("]\n/Count %lld\n>>\nendobj", static_cast<long long>(kids.entries.size())), true);
}

int RstWritePDFManager::finish() {
    if (state == kFinished) return abandoned_status_;
    if (state == kImageOpen) end_page();
    if (state == kPageStarted || state == kAbandoned) drop_abandoned_page();
    if (state != kPageComplete) {
        state = kFinished;
        return abandoned_status_;
    }
    state = kFinished;
    write_document_objects();
    write_xref();
    write_storage(format_int("trailer\n<<\n/Size %lld", static_cast<long long>(xref.entries.size())) +
                      format_int(" /Root %lld 0 R", catalog_number) + format_int(" /Info %lld 0 R\n>>", info_number),
                  true);
    write_startxref();
    return abandoned_status_;
}

// The first pass of a linearised PDF: the plain file in a temporary file, every object recorded.
#include "RstWritePDFGetLinearInfoManager.h"

#include <windows.h>

#include <cstdio>
#include <new>

#include "BufferedFileOutputStorage.h"
#include "FileInputStorage.h"
#include "FmtLibPdfDisk.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstPDFObject.h"
#include "RstWritePDFConvertLinearManager.h"
#include "RstStatus.h"

namespace {

constexpr const char* kCreate = "RstWritePDFGetLinearInfoManager::create()";
constexpr const char* kDestroy = "RstWritePDFGetLinearInfoManager::destroy()";
constexpr int kNameTries = 64;

// What a page's image is, in the words of a report: "MR-coded 1-bit gray".
std::string coding_of(const RstHeader& h) {
    std::string out;
    switch (h.encode_type) {
    case RST_ENCODE_RAW: out = "uncoded"; break;
    case RST_ENCODE_MH: out = "MH-coded"; break;
    case RST_ENCODE_MR: out = "MR-coded"; break;
    case RST_ENCODE_MMR: out = "MMR-coded"; break;
    case RST_ENCODE_JPEG: out = "JPEG-coded"; break;
    default: out = "coded (" + std::to_string(h.encode_type) + ")";
    }
    out += " " + std::to_string(h.bits_per_sample) + "-bit";
    const RstColorType* c = h.color_type;
    if (h.colormap) out += " palette";
    else if (!c) out += " " + std::to_string(h.samples_per_pixel) + "-sample";
    else if (c->is_gray() || c->is_gray_reverse()) out += " gray";
    else if (c->is_rgb()) out += " RGB";
    else if (c->is_cmyk()) out += " CMYK";
    else if (c->is_lab()) out += " L*a*b*";
    else if (c->is_ycbcr()) out += " YCbCr";
    else out += " " + std::to_string(h.samples_per_pixel) + "-sample";
    return out;
}

// A new file for its owner only in the platform's temporary folder, named "tmprstpdf" and a
// number the platform's unique-name service gives; its name and stream, or none.
FILE* create_temporary(std::string& name) {
    char folder[MAX_PATH + 1] = {};
    if (GetTempPathA(MAX_PATH, folder) == 0) return nullptr;
    for (int i = 0; i < kNameTries; ++i) {
        char unique[MAX_PATH + 1] = {};
        const UINT number = GetTempFileNameA(folder, "tmp", 0, unique);
        if (number == 0) return nullptr;
        DeleteFileA(unique);
        char tail[32];
        std::snprintf(tail, sizeof tail, "tmprstpdf%04X.tmp", number);
        name = std::string(folder) + tail;
        if (FILE* f = FmtLibPdfOpenFile(name.c_str(), "wb")) return f;
    }
    return nullptr;
}

}  // namespace

RstWritePDFGetLinearInfoManager* RstWritePDFGetLinearInfoManager::create(OutputStorage* storage, const RstPDFInfo* info) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstWritePDFGetLinearInfoManager::create");
        return nullptr;
    }
    std::string name;
    FILE* f = create_temporary(name);
    if (!f) {
        rst_report(RST_ERROR_MEMORY, "RstWritePDFGetLinearInfoManager::create() --- failed to generate temporary file !");
        return nullptr;
    }
    std::unique_ptr<BufferedFileOutputStorage> temporary(new (std::nothrow) BufferedFileOutputStorage(f));
    if (!temporary) {
        std::fclose(f);
        FmtLibPdfRemoveFile(name.c_str());
        rst_report(RST_ERROR_MEMORY, kCreate);
        return nullptr;
    }
    const RstPDFInfo defaults;
    auto* manager = new (std::nothrow)
        RstWritePDFGetLinearInfoManager(std::move(temporary), name, storage, info ? *info : defaults);
    if (!manager) {
        FmtLibPdfRemoveFile(name.c_str());
        rst_report(RST_ERROR_MEMORY, kCreate);
        return nullptr;
    }
    return initialized_or_deleted(manager) ? manager : nullptr;
}

RstWritePDFGetLinearInfoManager::RstWritePDFGetLinearInfoManager(std::unique_ptr<BufferedFileOutputStorage> temporary, std::string name,
                                                                 OutputStorage* final_storage, const RstPDFInfo& info)
    : RstWritePDFManager(temporary.get(), info),
      temporary_(std::move(temporary)),
      temporary_name_(std::move(name)),
      final_storage_(final_storage) {}

RstWritePDFGetLinearInfoManager::~RstWritePDFGetLinearInfoManager() {
    // The base destructor still finishes into the temporary storage: it is closed after that
    // by hand here, before the file goes.
    try {
        finish();
    } catch (const RstStatus&) {
    }
    state = kFinished;
    temporary_->close();
    FmtLibPdfRemoveFile(temporary_name_.c_str());
}

void RstWritePDFGetLinearInfoManager::dispose() {
    OutputStorage* final_storage = final_storage_;
    final_storage_ = nullptr;
    try {
        // Only a document with a completed page and not yet finished is converted; a failure
        // has been reported, and the caller's storage is the caller's to discard.
        if (final_storage && state == kPageComplete) {
            finish();
            temporary_->close();
            (void)convert(final_storage);
        }
    } catch (const RstStatus&) {
        delete this;
        throw;
    }
    RstWritePDFManager::dispose();
}

int RstWritePDFGetLinearInfoManager::finish() {
    const int status = RstWritePDFManager::finish();
    if (!temporary_->is_closed()) (void)temporary_->flush();
    return status;
}

void RstWritePDFGetLinearInfoManager::register_object(int32_t number, uint32_t position, int32_t generation) {
    RstWritePDFManager::register_object(number, position, generation);
    starts_.push_back({number, position});
}

std::vector<LinearObjectEntry> RstWritePDFGetLinearInfoManager::objects_since(size_t from) {
    std::vector<LinearObjectEntry> out;
    const uint32_t end = uint32_t(storage->tell());
    for (size_t i = from; i < starts_.size(); ++i) {
        const uint32_t next = i + 1 < starts_.size() ? starts_[i + 1].offset : end;
        LinearObjectEntry e;
        e.number = starts_[i].number;
        e.offset = starts_[i].offset;
        e.length = next - starts_[i].offset;
        out.push_back(e);
    }
    return out;
}

void RstWritePDFGetLinearInfoManager::start_page(const RstHeader& header, RstRead* thumbnail, uint32_t resolution,
                                                 uint32_t rotation) {
    const size_t from = starts_.size();
    RstWritePDFManager::start_page(header, thumbnail, resolution, rotation);
    if (thumbnail) {
        current_run_without_thumbnail = 0;
    } else if (++current_run_without_thumbnail > longest_run_without_thumbnail) {
        longest_run_without_thumbnail = current_run_without_thumbnail;
    }
    const RstPDFObject& w = *page_writer;
    LinearPageRecord record;
    record.coding = coding_of(header);
    record.recorded.has_thumbnail = thumbnail != nullptr;
    std::vector<LinearObjectEntry> page = objects_since(from);
    if (!page.empty()) {
        page[0].references = {pages_number, w.contents_number, w.resources_number};
        if (header.colormap) page[0].references.push_back(w.colormap_number);
        if (thumbnail) page[0].references.push_back(w.thumbnail_number);
        record.recorded.page_objects.push_back(page[0]);
    }
    page_records.push_back(std::move(record));
    page_placements.emplace_back(resolution, false, rotation, w.offset_x, w.offset_y, w.paper_width, w.paper_height);
    first_unmasked_ = true;
}

bool RstWritePDFGetLinearInfoManager::put_thumbnail(RstRead* stage) {
    const size_t from = starts_.size();
    const bool ok = RstWritePDFManager::put_thumbnail(stage);
    LinearThumbnailRecord record;
    record.recorded = objects_since(from);
    if (record.recorded.size() == 2) record.recorded[0].references = {record.recorded[1].number};
    thumbnail_records.push_back(std::move(record));
    return ok;
}

void RstWritePDFGetLinearInfoManager::put_contents(const RstHeader& header) {
    const size_t from = starts_.size();
    RstWritePDFManager::put_contents(header);
    std::vector<LinearObjectEntry> objects = objects_since(from);
    if (objects.size() == 3 && !page_records.empty()) {
        objects[0].references = {objects[1].number};
        objects[2].references = {page_writer->image_number};
        auto& list = page_records.back().recorded.page_objects;
        list.insert(list.end(), objects.begin(), objects.end());
    }
}

bool RstWritePDFGetLinearInfoManager::put_mrc_contents(const RstHeader& header, const RstMRCCanvas& canvas) {
    const size_t from = starts_.size();
    if (!RstWritePDFManager::put_mrc_contents(header, canvas)) return false;
    std::vector<LinearObjectEntry> objects = objects_since(from);
    if (objects.size() == 3 && !page_records.empty()) {
        objects[0].references = {objects[1].number};
        objects[2].references = page_writer->xobject_numbers;
        auto& list = page_records.back().recorded.page_objects;
        list.insert(list.end(), objects.begin(), objects.end());
    }
    return true;
}

bool RstWritePDFGetLinearInfoManager::begin_image(const RstHeader& header) {
    const size_t from = starts_.size();
    if (!RstWritePDFManager::begin_image(header)) return false;
    // The image and its length were entered at the image's start: the length moves at end_page.
    if (header.colormap && starts_.size() >= from + 3 && !page_records.empty()) {
        LinearObjectEntry table;
        table.number = starts_[from].number;
        table.offset = starts_[from].offset;
        table.length = starts_[from + 1].offset - starts_[from].offset;
        page_records.back().recorded.page_objects.push_back(table);
    }
    image_start_ = starts_.size() >= 2 ? starts_[starts_.size() - 2].offset : 0;
    return true;
}

void RstWritePDFGetLinearInfoManager::end_page() {
    if (state != kImageOpen) {
        RstWritePDFManager::end_page();
        return;
    }
    RstWritePDFManager::end_page();
    if (state != kPageComplete || page_records.empty()) return;
    uint32_t length_at = 0;
    for (const auto& e : xref.entries)
        if (e.number == page_writer->image_length_number) length_at = e.position;
    LinearObjectEntry image, length;
    image.number = page_writer->image_number;
    image.references = {page_writer->image_length_number};
    image.offset = image_start_;
    image.length = length_at - image_start_;
    length.number = page_writer->image_length_number;
    length.offset = length_at;
    length.length = uint32_t(storage->tell()) - length_at;
    auto& images = page_records.back().recorded.images;
    images.push_back(image);
    images.push_back(length);
}

void RstWritePDFGetLinearInfoManager::put_unmasked_layer(RstRead* stage) {
    const size_t from = starts_.size();
    const bool table = first_unmasked_ && page_writer->colormap_number != 0;
    RstWritePDFManager::put_unmasked_layer(stage);
    first_unmasked_ = false;
    std::vector<LinearObjectEntry> objects = objects_since(from);
    if (page_records.empty()) return;
    LinearObjectGroup& g = page_records.back().recorded;
    size_t at = 0;
    if (table && objects.size() == 3) g.page_objects.push_back(objects[at++]);
    if (objects.size() - at == 2) {
        objects[at].references = {objects[at + 1].number};
        g.images.push_back(objects[at]);
        g.images.push_back(objects[at + 1]);
    }
}

void RstWritePDFGetLinearInfoManager::put_masked_image(RstRead* mask, RstRead* image) {
    const size_t from = starts_.size();
    RstWritePDFManager::put_masked_image(mask, image);
    std::vector<LinearObjectEntry> objects = objects_since(from);
    if (objects.size() != 4 || page_records.empty()) return;
    objects[0].references = {objects[1].number, objects[1].number + 1};
    objects[2].references = {objects[3].number};
    auto& list = page_records.back().recorded.masked_images;
    list.insert(list.end(), objects.begin(), objects.end());
}

void RstWritePDFGetLinearInfoManager::put_masked_color(RstRead* stage) {
    const size_t from = starts_.size();
    RstWritePDFManager::put_masked_color(stage);
    std::vector<LinearObjectEntry> objects = objects_since(from);
    if (objects.size() != 2 || page_records.empty()) return;
    objects[0].references = {objects[1].number};
    auto& list = page_records.back().recorded.masked_colors;
    list.insert(list.end(), objects.begin(), objects.end());
}

namespace {

struct ConverterHold {
    void operator()(RstWritePDFConvertLinearManager* m) const { delete m; }
};

}  // namespace

bool RstWritePDFGetLinearInfoManager::convert(OutputStorage* final_storage) {
    FileInputStorage input;
    const std::unique_ptr<OutputStorage> counter = RstWritePDFConvertLinearManager::counting_storage();
    if (!counter || !input.open(temporary_name_)) {
        rst_report(RST_ERROR_MEMORY, kDestroy);
        return false;
    }
    // A counting run measures every object as it is copied, so that the hint tables at the
    // front hold the lengths the file has; whatever fails, fails there, before the caller's
    // storage has a byte.
    RstWritePDFConvertLinearManager::Lengths lengths;
    for (const bool counting : {true, false}) {
        std::unique_ptr<RstWritePDFConvertLinearManager, ConverterHold> converter(RstWritePDFConvertLinearManager::create(
            counting ? counter.get() : final_storage, page_records, thumbnail_records, longest_run_without_thumbnail, info,
            counting ? nullptr : &lengths));
        if (!converter) {
            rst_report(RST_ERROR_MEMORY, kDestroy);
            return false;
        }
        for (size_t p = 0; p < page_records.size(); ++p)
            if (!converter->copy_page(p, input)) return false;
        for (size_t t = 0; t < thumbnail_records.size(); ++t)
            if (!converter->copy_thumbnail(t, input)) return false;
        if (converter->finish() != 1) return false;
        if (counting) lengths = converter->measured();
    }
    return true;
}

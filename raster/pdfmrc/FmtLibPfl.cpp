// FmtLibPfl: states, object announcements and the output ring's hand-out.
#include "FmtLibPfl.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kRing = 2048;
constexpr int64_t kMaxDocument = 0x40000000;

// The derived or given paper length, clamped to 30 to 500 mm with the image kept centred.
void clamp_paper(int32_t& paper, int32_t& origin) {
    if (paper < 3000) {
        origin = static_cast<int32_t>(origin + (3000 - static_cast<int64_t>(paper)) / 2);
        paper = 3000;
    } else if (paper > 50000) {
        origin = static_cast<int32_t>(origin + (50000 - static_cast<int64_t>(paper)) / 2);
        paper = 50000;
    }
}

int32_t derived_paper(int32_t origin, int32_t margin, int32_t pixels, float scale, float resolution) {
    const double v = static_cast<double>(origin) + margin + std::trunc(static_cast<double>(pixels) * scale * 25.4 / resolution);
    // Far beyond any paper: clamped afterwards anyway.
    return v > 2147483647.0 ? INT32_MAX : v < -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

FmtLibPfl::~FmtLibPfl() { (void)terminate(); }  // terminate always succeeds

uint32_t FmtLibPfl::init(int row_length, int page_capacity) {
    (void)terminate();  // discards the previous working objects; cannot fail
    std::unique_ptr<PflDoc> doc(new (std::nothrow) PflDoc);
    if (!doc || doc->init(page_capacity) != 0 || ring_.init(kRing) != 0) return PFL_STATUS_MEMORY;
    try {
        line_.assign(static_cast<size_t>(row_length > 0 ? row_length : 1), 0);
    } catch (const std::bad_alloc&) {
        return PFL_STATUS_MEMORY;
    }
    if (image_disk_.set_name(nullptr) != 0 || second_disk_.set_name(nullptr) != 0) return PFL_STATUS_MEMORY;
    doc_ = std::move(doc);
    initial_row_length_ = row_length_ = row_length;
    line_fill_ = 0;
    output_total_ = 0;
    tail_pending_ = false;
    page_ = nullptr;
    state_ = 1;
    return 0;
}

void FmtLibPfl::drop_disks() {
    image_disk_.remove();
    second_disk_.remove();
}

uint32_t FmtLibPfl::terminate() {
    drop_disks();
    doc_.reset();  // the thumbnail builder's work file goes with it
    page_ = nullptr;
    line_.clear();
    tail_pending_ = false;
    state_ = 0;
    return 0;
}

uint32_t FmtLibPfl::set_work_dir(const char* directory) {
    if (state_ != 1 || !doc_ || !directory) return PFL_STATUS_STATE;
    if (image_disk_.set_work_name(directory, "data_w", number_) != 0 ||
        second_disk_.set_work_name(directory, "data_i", number_) != 0 ||
        doc_->set_thumbnail_work_file(directory, "data_t", number_) != 0)
        return PFL_STATUS_OPEN;
    return 0;
}

uint32_t FmtLibPfl::reset() {
    if (!doc_ || line_.empty()) return PFL_STATUS_STATE;
    doc_->reset_trailer();
    tail_pending_ = false;
    row_length_ = initial_row_length_;
    drop_disks();
    ring_.reset();
    page_ = nullptr;
    state_ = 1;
    return 0;
}

uint32_t FmtLibPfl::start_file(int version, int reverse, const char* creator, int flags) {
    if (state_ == 0 || !doc_) return PFL_STATUS_STATE;
    if (state_ != 1) (void)end_file();  // always succeeds with a document
    // The ring's count restarts: it is the file offset of the next byte.
    if (ring_.init(kRing) != 0) return PFL_STATUS_MEMORY;
    output_total_ = 0;
    doc_->reset_trailer();
    doc_->set_info(version, reverse != 0, creator, static_cast<uint32_t>(flags));
    tail_pending_ = false;
    if (doc_->write_header(ring_) < 0) return PFL_STATUS_MEMORY;
    page_ = nullptr;
    state_ = 2;
    return 0;
}

uint32_t FmtLibPfl::end_file() {
    if (!doc_) return PFL_STATUS_STATE;
    if (doc_->measure_structure() < 0) return PFL_STATUS_MEMORY;
    if (state_ == 2) doc_->reset_trailer();
    tail_pending_ = true;
    page_ = nullptr;
    state_ = 1;
    return 0;
}

int FmtLibPfl::start_page(int32_t paper_width, int32_t paper_height, int32_t rotation, int32_t origin_x,
                          int32_t origin_y, int32_t margin_x, int32_t margin_y, float scale_x, float scale_y) {
    if (!doc_ || state_ < 2) return -1;
    if (!(scale_x >= 8 && scale_x <= 400 && scale_y >= 8 && scale_y <= 400) || rotation % 90 != 0) return -1;
    PflPage* page =
        doc_->new_page(paper_width, paper_height, rotation, origin_x, origin_y, margin_x, margin_y, scale_x, scale_y);
    if (!page) return -1;
    page_ = page;
    state_ = 3;
    return 0;
}

uint32_t FmtLibPfl::end_page() {
    if (state_ != 3) return PFL_STATUS_STATE;
    image_disk_.close();
    second_disk_.close();
    page_ = nullptr;
    state_ = 2;
    return 0;
}

bool FmtLibPfl::normalize_info(PflObjectInfo& info) {
    if (info.colour == 0 || info.colour == 1) info.colour = 0;
    else if (info.colour == 2) info.colour = 1;
    else return false;
    switch (info.compression) {
    case 0: break;
    case 3: info.compression = PFL_KIND_MH; break;
    case 4: info.compression = PFL_KIND_MMR; break;
    case 7: info.compression = PFL_KIND_JPEG; break;
    default: return false;
    }
    if (!(info.resolution_x >= 7)) info.resolution_x = 200;
    if (!(info.resolution_y >= 7)) info.resolution_y = 200;
    if (info.paper_width == 0)
        info.paper_width = derived_paper(info.origin_x, info.margin_x, info.width, info.scale_x, info.resolution_x);
    if (info.paper_height == 0)
        info.paper_height = derived_paper(info.origin_y, info.margin_y, info.height, info.scale_y, info.resolution_y);
    clamp_paper(info.paper_width, info.origin_x);
    clamp_paper(info.paper_height, info.origin_y);
    return true;
}

uint32_t FmtLibPfl::put_info(PflObjectInfo& info) {
    if ((state_ != 2 && state_ != 3) || !doc_) return PFL_STATUS_STATE;
    if (info.kind == 0) return 0;
    if (info.kind != 1 && info.kind != 2) return PFL_STATUS_INFO;
    PflObjectInfo n = info;
    if (!normalize_info(n)) return PFL_STATUS_INFO;
    info = n;
    const int before = state_;
    if (state_ == 2 && start_page(n.paper_width, n.paper_height, n.rotation, n.origin_x, n.origin_y, n.margin_x,
                                  n.margin_y, n.scale_x, n.scale_y) != 0)
        return PFL_STATUS_MEMORY;
    // A refused record leaves the state as it was: a page opened for it goes again.
    const auto refuse = [&](uint32_t status) {
        if (before == 2) {
            doc_->drop_page();
            page_ = nullptr;
            state_ = 2;
        }
        return status;
    };
    if (n.kind == 1) {
        if (page_->set_image(n.data_size, n.width, n.height, n.samples, n.bits, n.colour, n.compression,
                             n.resolution_x, n.resolution_y) != 0)
            return refuse(PFL_STATUS_INFO);
        if (image_disk_.open() != 0) return refuse(PFL_STATUS_OPEN);
        state_ = 5;
        return 0;
    }
    if (page_->set_thumbnail_source(n.width, n.height, n.bits, n.samples, n.colour, n.compression, n.resolution_x,
                                    false) != 0 ||
        !page_->has_thumbnail_source())
        return refuse(PFL_STATUS_INFO);
    const int64_t row = (static_cast<int64_t>(n.width) * n.samples * n.bits + 7) / 8;
    try {
        line_.assign(static_cast<size_t>(row), 0);
    } catch (const std::bad_alloc&) {
        return refuse(PFL_STATUS_MEMORY);
    }
    row_length_ = static_cast<int>(row);
    line_fill_ = 0;
    state_ = 7;
    return 0;
}

uint32_t FmtLibPfl::put_data(const unsigned char* data, int length) {
    if (length < 0 || (length > 0 && !data)) return PFL_STATUS_STORE;
    if (state_ == 5) {
        return image_disk_.write(data, length, -1) == length ? 0u : PFL_STATUS_STORE;
    }
    if (state_ != 7) return PFL_STATUS_STATE;
    // Rows may come in pieces; each whole row goes to the thumbnail.
    while (length > 0) {
        const int n = std::min(length, row_length_ - line_fill_);
        std::memcpy(line_.data() + line_fill_, data, static_cast<size_t>(n));
        line_fill_ += n;
        data += n;
        length -= n;
        if (line_fill_ == row_length_) {
            line_fill_ = 0;
            if (page_->add_thumbnail_row(line_.data()) != 0) return PFL_STATUS_STORE;
        }
    }
    return 0;
}

uint32_t FmtLibPfl::end_data() {
    if (state_ == 5) {
        // The sizes go before the data: an image too large for the format is refused while it
        // is still only in the work disk, so the document stays whole without it.
        if (page_->set_image_size(image_disk_.size()) < 0) {
            image_disk_.close();
            doc_->drop_page();
            page_ = nullptr;
            state_ = 2;
            return PFL_STATUS_TOO_LARGE;
        }
        if (ring_.waiting() != 0) return PFL_STATUS_STATE;
        image_disk_.rewind();
        const int index = doc_->push_offset(ring_.total());
        if (index < 0) return PFL_STATUS_TOO_LARGE;
        page_->set_image_index(index);
        if (page_->write_image_record(ring_) < 0) return PFL_STATUS_STORE;
        state_ = 6;
        return PFL_OUTPUT_BYTES;
    }
    if (state_ == 7) {
        if (ring_.waiting() != 0) return PFL_STATUS_STATE;
        const int index = doc_->push_offset(ring_.total());
        if (index < 0) return PFL_STATUS_TOO_LARGE;
        page_->set_thumbnail_index(index);
        if (page_->write_thumbnail_record(ring_) < 0) return PFL_STATUS_STORE;
        state_ = 8;
        return PFL_OUTPUT_BYTES;
    }
    return PFL_STATUS_STATE;
}

uint32_t FmtLibPfl::get_output(const unsigned char** data, int* length) {
    *data = nullptr;
    *length = 0;
    if (!doc_) return PFL_STATUS_STATE;
    // Refills happen only into an empty ring: what the caller took must be gone first.
    if (ring_.waiting() == 0) {
        if (state_ == 1 && tail_pending_) {
            const int r = doc_->write_tail(ring_);
            if (r < 0) {
                tail_pending_ = false;
                return PFL_STATUS_STORE;
            }
            if (ring_.waiting() == 0) tail_pending_ = false;
        } else if (state_ == 6) {
            const int r = ring_.fill(image_disk_);
            if (r < 0) return PFL_STATUS_STORE;
            if (r == 0) state_ = 3;
        } else if (state_ == 8) {
            const int r = page_->output_thumbnail(ring_);
            if (r < 0) return PFL_STATUS_STORE;
            if (ring_.waiting() == 0) state_ = 3;
        }
    }
    if (ring_.waiting() > 0) {
        *length = ring_.take(data);
        output_total_ += *length;
        return output_total_ > kMaxDocument ? static_cast<uint32_t>(PFL_STATUS_TOO_LARGE) : static_cast<uint32_t>(PFL_OUTPUT_BYTES);
    }
    switch (state_) {
    case 1:
    case 2: drop_disks(); return PFL_OUTPUT_NONE;
    case 3:
    case 6:
    case 8: state_ = 3; return PFL_OUTPUT_PAGE;
    case 5:
    case 7: return PFL_OUTPUT_INPUT;
    default: return PFL_OUTPUT_NONE;
    }
}

// RstWritePFLManager: document start and finish, object announcements and the data pump.
#include "RstWritePFLManager.h"

#include <algorithm>
#include <new>
#include <vector>

#include "RstContext.h"
#include "RstHeader.h"
#include "RstRead.h"
#include "RstStatus.h"

namespace {

constexpr int kErrorFloor = 0x10000000;

bool in_margin(int32_t v) { return v <= 50000; }

}  // namespace

int pfl_status_to_rst(uint32_t status) {
    switch (status) {
    case PFL_STATUS_STATE: return RST_ERROR_NOT_POSSIBLE;
    case PFL_STATUS_INFO: return RST_ERROR_ARGUMENT;
    case PFL_STATUS_OPEN: return RST_ERROR_IO;
    case PFL_STATUS_STORE: return -15;
    case PFL_STATUS_TOO_LARGE: return -17;
    case PFL_STATUS_MEMORY: return RST_ERROR_MEMORY;
    default: return 0;
    }
}

bool PflPageSize::valid() const {
    const auto scale_ok = [](float s) { return s >= 8 && s <= 400; };
    if (!scale_ok(scale_x) || !scale_ok(scale_y)) return false;
    if (rotation >= 360 || rotation % 90 != 0) return false;
    if (!in_margin(origin_x) || !in_margin(origin_y) || !in_margin(margin_x) || !in_margin(margin_y)) return false;
    if (bilevel_coding != 3 && bilevel_coding != 1) return false;
    if (quality > 100) return false;
    return resolution_x * 100 / scale_x >= 12.5f && resolution_y * 100 / scale_y >= 12.5f;
}

RstWritePFLManager* RstWritePFLManager::create(OutputStorage* storage, const PflPageInfo& info) {
    std::unique_ptr<RstWritePFLManager> m(new (std::nothrow) RstWritePFLManager(storage, info));
    if (!m) {
        rst_report(RST_ERROR_MEMORY, "RstWritePFLManager::create()");
        return nullptr;
    }
    bool ok = false;
    try {
        ok = m->start_file();
    } catch (...) {
        m->started_ = false;  // nothing to finish
        throw;
    }
    if (!ok) {
        m->started_ = false;
        return nullptr;
    }
    return m.release();
}

RstWritePFLManager::~RstWritePFLManager() {
    if (started_ && !ended_) {
        ended_ = true;
        quiet_ = true;
        try {
            (void)end_file();  // a failure is left in the error context
        } catch (...) {
            // The quiet path reports nothing; an observer's throw still must not leave here.
        }
    }
}

bool RstWritePFLManager::check(uint32_t status, const char* text) {
    if (status < static_cast<uint32_t>(kErrorFloor)) return true;
    const int mapped = pfl_status_to_rst(status);
    if (quiet_) (void)rst_context()->exchange_status(mapped);  // the replaced status is of no use
    else (void)rst_report(mapped, text);                        // a returning report still fails the call
    return false;
}

bool RstWritePFLManager::refuse_ended(const char* text) {
    if (!ended_) return false;
    (void)rst_report(RST_ERROR_NOT_POSSIBLE, text);  // returns only for an observer that lets it
    return true;
}

bool RstWritePFLManager::put(const unsigned char* data, int length) {
    return storage && storage->write(data, length) == length;
}

bool RstWritePFLManager::start_file() {
    static const char kText[] = "RstWritePFLManager::start_file()";
    if (refuse_ended(kText)) return false;
    if (!storage) {
        (void)rst_report(RST_ERROR_ARGUMENT, kText);
        return false;
    }
    (void)storage->seek(0);  // a fresh storage is there already; writing shows any fault
    object_.reset(new (std::nothrow) PflObjectInfo);
    library_.reset(new (std::nothrow) FmtLibPfl(0));
    if (!object_ || !library_) {
        (void)rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    if (!check(library_->init(999, 10300), kText)) return false;
    if (info_.use_work_files == 1 && !check(library_->set_work_dir(info_.work_directory.c_str()), kText)) return false;
    const std::string creator = std::string("RST") + rst_version() + " - " + info_.title;
    if (!check(library_->start_file(version_, info_.reverse != 0, creator.c_str(), 0), kText)) return false;
    started_ = true;
    return true;
}

uint32_t RstWritePFLManager::drain() {
    for (;;) {
        const unsigned char* data = nullptr;
        int length = 0;
        const uint32_t r = library_->get_output(&data, &length);
        if (r != PFL_OUTPUT_BYTES) return r;
        if (!put(data, length)) return PFL_STATUS_OPEN;
    }
}

bool RstWritePFLManager::end_file() {
    static const char kText[] = "RstWritePFLManager::end_file()";
    if (!library_) return false;
    bool ok = check(library_->end_file(), kText) && check(drain(), kText);
    (void)library_->terminate();  // always 0
    return ok;
}

bool RstWritePFLManager::start_page(const PflPageSize& size) {
    static const char kText[] = "RstWritePFLManager::start_page()";
    if (refuse_ended(kText)) return false;
    if (!size.valid()) {
        (void)rst_report(RST_ERROR_ARGUMENT, kText);
        return false;
    }
    PflObjectInfo& o = *object_;
    o.resolution_x = size.resolution_x;
    o.resolution_y = size.resolution_y;
    o.paper_width = size.paper_width;
    o.paper_height = size.paper_height;
    o.rotation = static_cast<int32_t>(size.rotation);
    o.origin_x = size.origin_x;
    o.origin_y = size.origin_y;
    o.margin_x = size.margin_x;
    o.margin_y = size.margin_y;
    o.scale_x = size.scale_x;
    o.scale_y = size.scale_y;
    return true;
}

bool RstWritePFLManager::end_page() {
    static const char kText[] = "RstWritePFLManager::end_page()";
    if (refuse_ended(kText)) return false;
    return check(library_->end_page(), kText) && check(drain(), kText);
}

int64_t RstWritePFLManager::put_image(RstRead* stage) {
    static const char kText[] = "RstWritePFLManager::put_image()";
    if (refuse_ended(kText)) return 0;
    const RstHeader h(stage);
    PflObjectInfo o = *object_;
    o.kind = 1;
    o.data_size = 0;
    o.width = static_cast<int32_t>(h.width);
    o.height = static_cast<int32_t>(h.height);
    o.samples = h.samples_per_pixel;
    o.bits = h.bits_per_sample;
    if (h.bits_per_sample == 1) {
        o.colour = 0;
        o.compression = h.encode_type == RST_ENCODE_MH ? 3 : 4;
    } else {
        o.colour = h.samples_per_pixel == 1 ? 1 : 2;
        o.compression = 7;
    }
    if (!check(library_->put_info(o), kText)) return 0;
    return process_data(stage);
}

int64_t RstWritePFLManager::put_thumbnail(RstRead* stage) {
    static const char kText[] = "RstWritePFLManager::put_thumbnail()";
    if (refuse_ended(kText)) return 0;
    if (!stage) return 1;
    const RstHeader h(stage);
    PflObjectInfo o = *object_;
    o.kind = 2;
    const int64_t row = (static_cast<int64_t>(h.width) * h.samples_per_pixel * h.bits_per_sample + 7) / 8;
    o.data_size = static_cast<int32_t>(std::min<int64_t>(row * h.height, INT32_MAX));
    o.width = static_cast<int32_t>(h.width);
    o.height = static_cast<int32_t>(h.height);
    o.samples = h.samples_per_pixel;
    o.bits = h.bits_per_sample;
    o.colour = h.samples_per_pixel == 1 ? 1 : 2;
    o.compression = 0;
    o.resolution_x = o.resolution_y = 12.5f;
    if (!check(library_->put_info(o), kText)) return 0;
    return process_data(stage);
}

int64_t RstWritePFLManager::process_data(RstRead* stage) {
    static const char kText[] = "RstWritePFLManager::process_data()";
    const int block_size = stage->read_size();
    std::vector<unsigned char> block;
    try {
        block.resize(static_cast<size_t>(block_size > 0 ? block_size : 1));
    } catch (const std::bad_alloc&) {
        (void)rst_report(RST_ERROR_MEMORY, kText);
        return 0;
    }
    const int piece = library_->input_chunk();
    int64_t total = 0;
    int filled = 0, used = 0;
    for (;;) {
        const unsigned char* data = nullptr;
        int length = 0;
        const uint32_t r = library_->get_output(&data, &length);
        if (r == PFL_OUTPUT_BYTES) {
            if (!put(data, length)) {
                (void)rst_report(RST_ERROR_IO, kText);
                return 0;
            }
            continue;
        }
        if (!check(r, kText)) return 0;
        if (r != PFL_OUTPUT_INPUT) return 0;
        if (used == filled) {
            const int n = stage->read(block.data());
            if (n <= 0) break;
            total += n;
            filled = n;
            used = 0;
        }
        const int n = std::min(piece, filled - used);
        if (!check(library_->put_data(block.data() + used, n), kText)) return 0;
        used += n;
    }
    uint32_t r = library_->end_data();
    if (!check(r, kText)) return 0;
    for (;;) {
        const unsigned char* data = nullptr;
        int length = 0;
        r = library_->get_output(&data, &length);
        if (r != PFL_OUTPUT_BYTES) break;
        if (!put(data, length)) {
            (void)rst_report(RST_ERROR_IO, kText);
            return 0;
        }
    }
    if (!check(r, kText)) return 0;
    return total;
}

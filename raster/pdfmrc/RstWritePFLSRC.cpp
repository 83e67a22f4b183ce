// RstWritePFLSRC: page checks, the page-image and thumbnail branches, and the three steps.
#include "RstWritePFLSRC.h"

#include <cmath>
#include <memory>
#include <new>

#include "MemoryOutputStorage.h"
#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvolutionFilter.h"
#include "RstCreateGuard.h"
#include "RstDecodeCCITT.h"
#include "RstDecodeRLE.h"
#include "RstDivide.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstInputOwningRead.h"
#include "RstJPEGOption.h"
#include "RstKernel.h"
#include "RstOwnerPtr.h"
#include "RstReadJPEG.h"
#include "RstScalePP.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"

namespace {

constexpr char kCreate[] = "RstWritePFLSRC::create()";
constexpr int32_t kSampling422 = 0x12201110;
constexpr int64_t kMaxJPEG = 0x3200000;

bool is_gray(const RstColorType* c) { return c && c->is_gray(); }
bool is_reverse(const RstColorType* c) { return c && c->is_gray_reverse(); }

// Whether the document takes the page as it comes.
bool page_ok(const RstHeader& h) {
    const RstColorType* c = h.color_type;
    if (h.bits_per_sample == 1 && h.samples_per_pixel == 1) {
        const bool size_ok = h.width >= 9 && h.width <= 65535 && h.height >= 2 && h.height <= 65535 &&
                             (static_cast<uint64_t>(h.width) + 7) / 8 * h.height <= 262144000u;
        if (!size_ok) return false;
        if (h.encode_type == RST_ENCODE_RAW || h.encode_type == RST_ENCODE_RUN_LIST) return is_gray(c) || is_reverse(c);
        if (h.encode_type == RST_ENCODE_MH || h.encode_type == RST_ENCODE_MMR) return is_reverse(c);
        return false;
    }
    if (h.bits_per_sample != 8 || h.width < 1 || h.width > 65500 || h.height < 1 || h.height > 65500) return false;
    if (h.samples_per_pixel == 1) {
        if (h.colormap) return false;
        if (h.encode_type == RST_ENCODE_RAW) return is_gray(c) || is_reverse(c);
        return h.encode_type == RST_ENCODE_JPEG && is_gray(c);
    }
    if (h.samples_per_pixel == 3) {
        if (h.encode_type == RST_ENCODE_RAW) return c && (c->is_rgb() || c->is_ycbcr());
        return h.encode_type == RST_ENCODE_JPEG && c && c->is_ycbcr();
    }
    return false;
}

// The coded page image over branch; none after a report.
RstRead* image_stage(RstRead* branch, const RstHeader& h, const PflPageSize& size) {
    if (h.encode_type != RST_ENCODE_RAW && h.encode_type != RST_ENCODE_RUN_LIST) return branch;  // stored as coded
    if (h.bits_per_sample == 1) {
        RstRead* chain = branch;
        if (!is_reverse(h.color_type)) {
            // The CCITT coders take 1 = black.
            chain = RstTransformColorTo::create(chain, RstColorType::gray_reverse());
            if (!chain) return nullptr;
        }
        if (size.bilevel_coding == 3) return RstEncodeMMR::create(chain, nullptr);
        return RstEncodeMH::create(chain, nullptr);
    }
    RstRead* chain = RstTransformColorTo::create(branch, h.samples_per_pixel == 1 ? RstColorType::gray() : RstColorType::ycbcr());
    if (!chain) return nullptr;
    const RstEncodeJPEGOption option(static_cast<int>(size.quality), kSampling422);
    return RstEncodeJPEG::create(chain, &option);
}

// The decoded page of a JPEG-coded branch: the code gathered in memory and read back. The
// branch is consumed (released) whatever the outcome.
RstRead* decode_jpeg(RstRead* branch) {
    struct Consume {
        RstRead* branch;
        ~Consume() { branch->release(); }
    } consume{branch};
    std::unique_ptr<MemoryOutputStorage> code(new (std::nothrow) MemoryOutputStorage(8192));
    const int chunk = branch->read_size();
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[chunk > 0 ? chunk : 1]);
    if (!code || !block) {
        (void)rst_report(RST_ERROR_MEMORY, kCreate);
        return nullptr;
    }
    for (int n; (n = branch->read(block.get())) > 0;) {
        if (code->write(block.get(), n) != n) {
            (void)rst_report(RST_ERROR_IO, kCreate);
            return nullptr;
        }
    }
    std::unique_ptr<InputStorage> input(code->input_storage());
    if (!input) {
        (void)rst_report(RST_ERROR_MEMORY, kCreate);
        return nullptr;
    }
    RstOwnerPtr<RstInputOwningRead<RstRead>> wrapper;
    {
        RstOwnerPtr<RstRead> reader(RstReadJPEG::create(input.get(), nullptr, nullptr));
        if (!reader) return nullptr;
        wrapper.reset(new (std::nothrow) RstInputOwningRead<RstRead>(reader.get(), input.get()));
        if (wrapper) (void)reader.transfer();  // the wrapper holds it now
    }
    RstRead* stage = rst_create_end(wrapper);
    if (stage) (void)input.release();  // the stage owns it now
    return stage;
}

// The thumbnail of tw × th over branch; none (the branch and all built on it released) after a
// report.
RstRead* thumbnail_stage(RstRead* branch, const RstHeader& h, int32_t tw, int32_t th) {
    RstRead* chain = branch;
    // Each step over the chain so far; a failed step leaves the chain to be released.
    const auto step = [&chain](RstRead* next) {
        if (!next) {
            chain->release();
            chain = nullptr;
            return false;
        }
        chain = next;
        return true;
    };
    static const int32_t kWeights[9] = {-256, -512, -256, -512, 7168, -512, -256, -512, -256};
    try {
        if (h.bits_per_sample == 1) {
            if (h.encode_type == RST_ENCODE_MH && !step(RstDecodeMH::create(chain, nullptr))) return nullptr;
            if (h.encode_type == RST_ENCODE_MMR && !step(RstDecodeMMR::create(chain, nullptr))) return nullptr;
            if (RstHeader(chain).encode_type == RST_ENCODE_RUN_LIST && !step(RstDecodeRLE::create(chain))) return nullptr;
            const bool gray = is_gray(h.color_type);
            if (!step(RstConvertBits1To8::create(chain, gray ? 0 : 255, gray ? 255 : 0))) return nullptr;
            if (!step(RstScalePP::create(chain, tw, static_cast<uint32_t>(th)))) return nullptr;
            return chain;
        }
        if (h.encode_type == RST_ENCODE_JPEG) {
            RstRead* coded = chain;
            chain = nullptr;  // consumed by the decoding
            chain = decode_jpeg(coded);
            if (!chain) return nullptr;
        }
        if (!step(RstScalePP::create(chain, tw, static_cast<uint32_t>(th)))) return nullptr;
        if (h.samples_per_pixel == 1) {
            if (!step(RstTransformColorTo::create(chain, RstColorType::gray()))) return nullptr;
            return chain;
        }
        if (!step(RstTransformColorTo::create(chain, RstColorType::rgb()))) return nullptr;
        // A little sharpening keeps text legible at 12.5 dpi.
        RstKernel kernel;
        kernel.set(3, 3, 1, 1, kWeights);
        if (!step(RstConvolutionFilterN<3>::create(chain, kernel, false))) return nullptr;
        return chain;
    } catch (...) {
        if (chain) chain->release();
        throw;
    }
}

}  // namespace

void RstWritePFLSRC::thumbnail_size(const RstHeader& page, const PflPageSize& size, int32_t& width, int32_t& height) {
    const double w = std::trunc(static_cast<double>(size.scale_x) * page.width * 12.5 / (static_cast<double>(size.resolution_x) * 100));
    const double h = std::trunc(static_cast<double>(size.scale_y) * page.height * 12.5 / (static_cast<double>(size.resolution_y) * 100));
    width = static_cast<int32_t>(std::min(w, 2147483647.0));
    height = static_cast<int32_t>(std::min(h, 2147483647.0));
    if (width <= 0 || height <= 0) width = height = 0;
}

RstWritePFLSRC* RstWritePFLSRC::create(RstRead* source, RstWritePFLManager* manager, const PflPageSize& size) {
    RstCreateGuard guard(source);
    if (!source || !manager || !manager->storage || manager->storage->is_closed() || !size.valid()) {
        (void)rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    const RstHeader h(source);
    if (!page_ok(h)) {
        (void)rst_report(RST_ERROR_UNSUITABLE, kCreate);
        return nullptr;
    }
    int32_t tw = 0, th = 0;
    thumbnail_size(h, size, tw, th);
    RstRead* image_input = source;
    RstRead* thumbnail = nullptr;
    if (tw > 0) {
        RstDivideFullBuffer* divider = RstDivideFullBuffer::create(source);
        if (!divider) return nullptr;
        RstDivideReader* first = divider->new_reader();
        RstDivideReader* second = first ? divider->new_reader() : nullptr;
        divider->release();  // the readers keep it
        if (!first || !second) return nullptr;
        image_input = first;
        try {
            thumbnail = thumbnail_stage(second, h, tw, th);
        } catch (const RstStatus&) {
            // The thumbnail is an extra: a page whose thumbnail cannot be made goes without it.
            thumbnail = nullptr;
        }
    }
    RstRead* image = nullptr;
    try {
        image = image_stage(image_input, h, size);
    } catch (...) {
        if (thumbnail) thumbnail->release();
        throw;
    }
    if (!image) {
        if (thumbnail) thumbnail->release();
        return nullptr;
    }
    auto* writer = new (std::nothrow) RstWritePFLSRC(image, thumbnail, manager, size, h);
    if (!writer && thumbnail) thumbnail->release();
    return rst_create_end(writer, guard);
}

RstWritePFLSRC::~RstWritePFLSRC() {
    if (thumbnail_) thumbnail_->release();
    if (manager_ && manager_->dispose_with_page()) manager_->dispose();
}

bool RstWritePFLSRC::initiate() {
    if (state_ != 0) {
        state_ = 4;
        return false;
    }
    if (!manager_->start_page(size_)) {
        state_ = 4;
        return false;
    }
    state_ = 2;
    return true;
}

int RstWritePFLSRC::write() {
    switch (state_) {
    case 2: {
        state_ = 4;  // also when the manager's report throws
        const int64_t n = manager_->put_image(source());
        if (n == 0) return 0;
        if (page_header_.bits_per_sample == 8 && n > kMaxJPEG) {
            (void)report_write_status(-17, "RstWritePFLSRC::write()");
            return 0;
        }
        state_ = 3;
        return static_cast<int>(std::min<int64_t>(n, INT32_MAX));
    }
    case 3: {
        state_ = 1;
        const int64_t n = manager_->put_thumbnail(thumbnail_);
        return n == 0 ? 1 : static_cast<int>(std::min<int64_t>(n, INT32_MAX));
    }
    case 1:
        state_ = 4;
        (void)manager_->end_page();  // a failure has been reported
        return 0;
    default: return 0;
    }
}

RstWritePFLSRC* rst_create_pfl_src(RstRead* source, RstWritePFLManager* manager, const PflPageSize& size) {
    return RstWritePFLSRC::create(source, manager, size);
}

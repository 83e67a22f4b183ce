// RSTWrapper: the reader, the adding calls, the run and the release.
#include "RSTWrapper.h"

#include <cstring>
#include <new>
#include <vector>

#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstConvertBits8To1ED.h"
#include "RstConvertBits8To1Threshold.h"
#include "RstConvolutionFilter.h"
#include "RstHeader.h"
#include "RstKernel.h"
#include "RstReadRaw.h"
#include "RstReverseChannel.h"
#include "RstScale.h"
#include "RstSmoothLUT.h"
#include "RstStatus.h"
#include "RstTransformColorLUT.h"
#include "RstTransformColorTo.h"
#include "RstWriteRaw.h"

namespace {

constexpr BYTE kClear = 0;
constexpr BYTE kSet = 255;
constexpr int kDone = 1;

// Exhausted memory inside a pipeline is raster status 0. Installed for one run or convolution,
// the caller's handler put back afterwards, so the host's own allocations fail as it expects.
[[noreturn]] void out_of_memory() { throw RstStatus(0); }

class NewHandlerScope {
public:
    NewHandlerScope() : previous_(std::set_new_handler(out_of_memory)) {}
    ~NewHandlerScope() { std::set_new_handler(previous_); }

private:
    std::new_handler previous_;
};

}  // namespace

RSTWrapper::RSTWrapper(const BYTE* source, DWORD lines, DWORD width, DWORD bits, DWORD channels)
    : source_(source), lines_(lines), width_(width), bits_(bits), channels_(channels) {}

RSTWrapper::~RSTWrapper() {
    buffer_.reset();
    source_ = nullptr;
    releaseChain();
    // The next call starts from a clean error context: no status or text of this one is left.
    if (RstContext* context = rst_context()) context->exchange_status(RST_NO_REPORT);
}

void RSTWrapper::releaseChain() {
    // After a run the writer holds the chain; before one, the last stage does.
    if (writer_)
        writer_->release();
    else if (stage_)
        stage_->release();
    writer_ = nullptr;
    stage_ = nullptr;
}

int RSTWrapper::ensureReader() {
    if (stage_) return kDone;
    RstHeader h;
    h.width = width_;
    h.height = lines_;
    h.bits_per_sample = int32_t(bits_);
    h.samples_per_pixel = int32_t(channels_);
    // RGB whatever the channel count: the stages above read only the layout.
    h.color_type = RstColorType::rgb();
    const uint64_t lineBytes = (uint64_t(width_) * channels_ * bits_ + 7) / 8;
    try {
        if (lineBytes > 0x7FFFFFFF || bits_ > 32 || channels_ > 4) {
            rst_report(RST_ERROR_ARGUMENT, "RSTWrapper::RSTWrapper()");
            return RST_ERROR_ARGUMENT;
        }
        stage_ = RstReadRawFromByteArray::create(source_, h, int(lineBytes), false, false);
    } catch (const RstStatus& s) {
        stage_ = nullptr;
        return s.status();
    }
    return stage_ ? kDone : RST_ERROR_MEMORY;
}

template <class Make>
int RSTWrapper::add(Make make) {
    const int reader = ensureReader();
    if (reader != kDone) return reader;
    try {
        RstRead* next = make(stage_);
        if (!next) {
            // No report was thrown (nobody listens): the source is left to release.
            releaseChain();
            return RST_ERROR_MEMORY;
        }
        stage_ = next;
        return kDone;
    } catch (const RstStatus& s) {
        releaseChain();
        return s.status();
    }
}

int RSTWrapper::toGray() {
    // The reader labels the band RGB for the stages that read only its layout; the data
    // source's pixels are blue, green, red, so their order is turned before the gray row
    // weighs them.
    if (channels_ == 3 && bits_ == 8) {
        const int turned = add([](RstRead* s) -> RstRead* { return RstReverseChannel3UInt8::create(s); });
        if (turned != kDone) return turned;
    }
    return add([](RstRead* s) { return RstTransformColorTo::create(s, RstColorType::gray()); });
}

int RSTWrapper::applySmoothTable(const BYTE* table) {
    return add([table](RstRead* s) -> RstRead* { return RstSmoothLUT::create(s, table); });
}

int RSTWrapper::applyColorTable(const BYTE* table) {
    return add([table](RstRead* s) -> RstRead* { return RstTransformColorLUT::create(s, table, nullptr); });
}

int RSTWrapper::diffuseToBilevel() {
    const int diffused = add([](RstRead* s) { return RstConvertBits8To1EDType2::create(s); });
    if (diffused != kDone) return diffused;
    return add([](RstRead* s) { return RstConvertBits1To8::create(s, kClear, kSet); });
}

int RSTWrapper::thresholdToBilevel(int threshold) {
    // Bit 1 above t - 1 is "t or more".
    const int bits = add([threshold](RstRead* s) { return RstConvertBits8To1Threshold::create(s, uint32_t(threshold - 1)); });
    if (bits != kDone) return bits;
    return add([](RstRead* s) { return RstConvertBits1To8::create(s, kClear, kSet); });
}

int RSTWrapper::scale(int32_t width, uint32_t lines, int32_t method) {
    std::unique_ptr<RstScale::ScaleCommand> command = RstScale::command(method);
    if (!command) return RST_ERROR_MEMORY;
    return add([&](RstRead* s) { return RstScale::create(s, width, lines, *command); });
}

int RSTWrapper::toBits(uint32_t threshold) {
    return add([threshold](RstRead* s) { return RstConvertBits8To1Threshold::create(s, threshold); });
}

int RSTWrapper::convolve(const double* kernel, int n) {
    NewHandlerScope handler;
    const int reader = ensureReader();
    if (reader != kDone) return reader;
    try {
        std::vector<int32_t> weights(size_t(n > 0 ? n : 0) * size_t(n > 0 ? n : 0));
        for (size_t i = 0; i < weights.size(); ++i) weights[i] = static_cast<int32_t>(kernel[i] * 4096);
        RstKernel k;
        const uint32_t side = uint32_t(n > 0 ? n : 0);
        k.set(side, side, (side - 1) / 2, (side - 1) / 2, weights.data());
        weights = {};
        RstRead* next = RstConvolutionFilter::create(stage_, k);
        if (!next) {
            releaseChain();
            return RST_ERROR_MEMORY;
        }
        stage_ = next;
        return kDone;
    } catch (const RstStatus& s) {
        releaseChain();
        return s.status();
    }
}

int RSTWrapper::samplesPerPixel() {
    if (!stage_) return int(channels_);
    return RstHeader(stage_).samples_per_pixel;
}

uint64_t RSTWrapper::outputSize() {
    if (!stage_) return 0;
    const RstHeader h(stage_);
    return uint64_t(h.height) * uint64_t(stage_->read_size() > 0 ? stage_->read_size() : 0);
}

int64_t RSTWrapper::runTo(BYTE* destination) {
    NewHandlerScope handler;
    if (!stage_) return 0;
    try {
        const RstHeader h(stage_);
        const uint64_t size = outputSize();
        if (size == 0 || size > 0x7FFFFFFF) {
            rst_report(RST_ERROR_ARGUMENT, "RSTWrapper::runTo()");
            return RST_ERROR_ARGUMENT;
        }
        buffer_.reset();
        buffer_.reset(new BYTE[size]);
        const int lineBytes = h.line_size();
        writer_ = RstWriteMemory::create(stage_, buffer_.get(), lineBytes, int(size));
        if (!writer_) {
            releaseChain();
            buffer_.reset();
            return RST_ERROR_MEMORY;
        }
        while (writer_->write() > 0) {
        }
        std::memcpy(destination, buffer_.get(), size_t(size));
        return int64_t(size);
    } catch (const RstStatus& s) {
        releaseChain();
        buffer_.reset();
        return s.status();
    }
}

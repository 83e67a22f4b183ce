// The chain builder and the ProcessClarix pipeline.
#include "RstBrivoForExifPrint.h"

#include <cstdint>
#include <cstring>

#include "RstBrivoCore.h"
#include "RstBrivoSharpness.h"
#include "RstBrivoSky.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstReadRaw.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWriteRaw.h"

namespace {

constexpr char kText[] = "RstBrivoForExifPrint::create()";
constexpr int32_t kBypass = 1;

// Reads every line of input into buffer, releases input's chain and gives a reader over the
// buffer with the same header.
RstRead* materialise(RstRead* input, unsigned char* buffer) {
    if (!input) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(input);
    const size_t line = size_t(h.width) * 3;
    for (uint32_t y = 0; y < h.height; ++y)
        if (input->read(buffer + y * line) != int(line)) {
            rst_report(RST_ERROR_IO, kText);
            return nullptr;
        }
    input->release();
    return RstReadRawFromByteArray::create(buffer, h, int(line), false, false);
}

}  // namespace

RstRead* RstBrivoForExifPrint::create(RstRead* source, unsigned char* buffer, const BrivoExifInfo* exif,
                                      const BrivoStageSwitches* switches, const BrivoCoreTuning* core_tuning,
                                      const BrivoSkyTuning* sky_tuning, const BrivoSharpnessTuning* sharpness_tuning) {
    if (exif && exif->bypass == kBypass) return source;
    RstCreateGuard guard(source);
    if (!exif) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!brivo_check_source(source, kText, false)) return nullptr;
    const BrivoStageSwitches on = switches ? *switches : BrivoStageSwitches{};
    // Without a buffer of the caller's the measuring stages keep a page of their own; over the
    // caller's buffer they read it again instead.
    const bool page_buffer = buffer == nullptr;
    RstRead* stage = source;
    if (on.noise) stage = RstBrivoNoiseSuppression::create(stage, *exif);
    if (stage && buffer) stage = materialise(stage, buffer);
    if (stage) stage = RstBrivoCoreForExifPrint::create(stage, *exif, core_tuning, page_buffer);
    if (stage && on.memorizedColor) {
        if (buffer) stage = materialise(stage, buffer);
        if (stage) stage = RstBrivoAdjustMemorizedColorForExifPrint::create(stage, *exif, sky_tuning, page_buffer);
    }
    if (stage && on.sharpness) {
        if (buffer) stage = materialise(stage, buffer);
        if (stage) stage = RstBrivoSharpnessForExifPrint::create(stage, *exif, sharpness_tuning, page_buffer);
    }
    return stage ? rst_create_end(stage, guard) : nullptr;
}

int process_clarix(const unsigned char* source, unsigned char* destination, uint32_t width, uint32_t lines,
                   uint32_t bits_per_sample, uint32_t samples_per_pixel) {
    constexpr uint32_t kBits = 8, kSamples = 3;
    if (bits_per_sample != kBits || samples_per_pixel != kSamples || !source || !destination || width == 0 || lines == 0)
        return 0;
    const uint64_t line_size = (uint64_t(width) * samples_per_pixel * bits_per_sample + 7) / 8;
    if (line_size * lines > uint64_t(INT32_MAX)) return 0;
    RstHeader h;
    h.width = width;
    h.height = lines;
    h.bits_per_sample = int32_t(bits_per_sample);
    h.samples_per_pixel = int32_t(samples_per_pixel);
    h.color_type = RstRGBColorType::instance();
    // The last stage made owns everything before it: it is what goes on a failure.
    RstRoot* last = nullptr;
    auto fail = [&last] {
        if (last) last->release();
        return 0;
    };
    try {
        RstRead* stage = RstReadRawFromByteArray::create(source, h, int(line_size), false, false);
        if (!stage) return fail();
        last = stage;
        const BrivoExifInfo exif;
        for (int step = 0; step < 3; ++step) {
            RstRead* next = step == 0   ? RstTransformColorTo::create(stage, RstYCbCrColorType::instance())
                            : step == 1 ? RstBrivoForExifPrint::create(stage, nullptr, &exif, nullptr, nullptr, nullptr, nullptr)
                                        : RstTransformColorTo::create(stage, RstRGBColorType::instance());
            if (!next) return fail();
            last = stage = next;
        }
        RstWriteMemory* writer = RstWriteMemory::create(stage, destination, int(line_size), int(line_size * lines));
        if (!writer) return fail();
        last = writer;
        uint32_t written = 0;
        while (writer->write() != 0) ++written;
        writer->release();
        // A line that came short ends the image early: that image was not processed whole.
        return written == lines ? 1 : 0;
    } catch (const RstStatus&) {
        return fail();
    }
}

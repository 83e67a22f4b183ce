// The JBIG writer stages and push writers.
#include "RstWriteJBIG.h"

#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstPushPullWriteBridge.h"
#include "RstReadCode.h"
#include "RstStatus.h"
#include "jbig_channels.h"

namespace {

RstHeader coded_copy(const RstHeader& header, int encode_type) {
    RstHeader h(header);
    h.encode_type = encode_type;
    return h;
}

bool storage_usable(OutputStorage* storage) { return storage && !storage->is_closed(); }

bool t43_layout(const RstHeader& h) {
    if (h.encode_type != RST_ENCODE_RAW || !h.color_type) return false;
    const int32_t bits = h.bits_per_sample * h.samples_per_pixel;
    if (h.color_type == RstColorType::rgb()) return bits == 3;
    if (h.color_type == RstColorType::cmyk()) return bits == 3 || bits == 4;
    if (h.color_type == RstLABColorType::itu_instance()) return bits == 8 || bits == 24;
    return h.color_type->is_gray() && bits == 8;
}

template <class Push, class Option>
RstWrite* create_writer(RstRead* source, OutputStorage* storage, const Option* option, int reverse_bits, const char* text) {
    if (dynamic_cast<RstReadCode*>(source)) {
        rst_report(RST_ERROR_NOT_POSSIBLE, text);
        return nullptr;
    }
    if (!source || !storage_usable(storage)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstCreateGuard guard(source);
    const RstHeader header(source);
    Push* push = Push::create(storage, header, option, reverse_bits);
    if (!push) return nullptr;
    RstPushPullWriteBridge* bridge = RstPushPullWriteBridge::create(source, push, storage);
    if (!bridge) {
        push->release();
        return nullptr;
    }
    return rst_create_end(bridge, guard);
}

}  // namespace

RstPushWriteT85::RstPushWriteT85(OutputStorage* storage, const RstHeader& header, const RstEncodeJBIGT85Option& option,
                                 int reverse_bits)
    : RstPushWriteKestrin(storage, coded_copy(header, RST_ENCODE_JBIG_T85), reverse_bits),
      option_(option),
      record_(coded_copy(header, RST_ENCODE_JBIG_T85), 0) {}

RstPushWriteT85* RstPushWriteT85::create(OutputStorage* storage, const RstHeader& header, const RstEncodeJBIGT85Option* option,
                                         int reverse_bits) {
    static const char kText[] = "RstPushWriteT85:create()";
    if (!storage_usable(storage)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (header.bits_per_sample * header.samples_per_pixel != 1 || header.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const RstEncodeJBIGT85Option defaults(128, 0, 0);
    RstOwnerPtr<RstPushWriteT85> writer(
        new (std::nothrow) RstPushWriteT85(storage, header, option ? *option : defaults, reverse_bits));
    return rst_create_end(writer);
}

CodecStream* RstPushWriteT85::open_codec_stream() {
    return jbig_t85_open_encoder(output_stream(), option_.l0, option_.mx, option_.options);
}

int RstPushWriteT85::describe(CodecStream* stream) { return stream->describe(stream, &record_.data()); }

RstPushWriteT43::RstPushWriteT43(OutputStorage* storage, const RstHeader& header, const RstEncodeJBIGT43Option& option,
                                 int reverse_bits)
    : RstPushWriteKestrin(storage, coded_copy(header, RST_ENCODE_JBIG_T43), reverse_bits),
      option_(option),
      record_(coded_copy(header, RST_ENCODE_JBIG_T43), option.resolution) {}

RstPushWriteT43* RstPushWriteT43::create(OutputStorage* storage, const RstHeader& header, const RstEncodeJBIGT43Option* option,
                                         int reverse_bits) {
    static const char kText[] = "RstPushWriteT43::create()";
    if (!storage_usable(storage)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!t43_layout(header)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const RstEncodeJBIGT43Option defaults(128, 0, 200, 0);
    RstOwnerPtr<RstPushWriteT43> writer(
        new (std::nothrow) RstPushWriteT43(storage, header, option ? *option : defaults, reverse_bits));
    return rst_create_end(writer);
}

CodecStream* RstPushWriteT43::open_codec_stream() {
    return jbig_t43_open_encoder(output_stream(), option_.l0, option_.mx, option_.options);
}

int RstPushWriteT43::describe(CodecStream* stream) { return stream->describe(stream, &record_.data()); }

RstWrite* RstWriteJBIGT85::create(RstRead* source, OutputStorage* storage, const RstEncodeJBIGT85Option* option,
                                  int reverse_bits) {
    return create_writer<RstPushWriteT85>(source, storage, option, reverse_bits, "RstWriteJBIGT85::create()");
}

RstWrite* RstWriteJBIGT43::create(RstRead* source, OutputStorage* storage, const RstEncodeJBIGT43Option* option,
                                  int reverse_bits) {
    return create_writer<RstPushWriteT43>(source, storage, option, reverse_bits, "RstWriteJBIGT43::create()");
}

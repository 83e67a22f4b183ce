// The JPEG push writer: checks, option copy, and the marker mode the colour type asks for.
#include "RstPushWriteJPEG.h"

#include <new>

#include "JpegEncodeStream.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

RstPushWriteJPEG* RstPushWriteJPEG::create(OutputStorage* storage, const RstHeader& header,
                                           const RstWriteJPEGOption* option, int bit_reverse) {
    static const char kText[] = "RstPushWriteJPEG::create()";
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (header.colormap || header.encode_type != RST_ENCODE_RAW || header.bits_per_sample != 8 ||
        (header.samples_per_pixel != 1 && header.samples_per_pixel != 3)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstWriteJPEGOption copy(200, 200, 75, RstJPEGTypes::kSampling444);
    if (option) copy = *option;
    RstOwnerPtr<RstPushWriteJPEG> writer(new (std::nothrow) RstPushWriteJPEG(storage, header, copy, bit_reverse));
    return rst_create_end(writer);
}

CodecStream* RstPushWriteJPEG::open_codec_stream() {
    int mode = JpegEncodeStream::kModeNone;
    int convert = 0;
    const RstColorType* type = source_header().color_type;
    if (option().write_marker && type) {
        if (type->is_lab() || type->is_lstar())
            mode = JpegEncodeStream::kModeG3Fax;
        else if (type->is_gray() || type->is_ycbcr())
            mode = JpegEncodeStream::kModeJFIF;
        else if (type->is_rgb() && option().target_color_type && option().target_color_type->is_ycbcr()) {
            mode = JpegEncodeStream::kModeJFIF;
            convert = 1;
        } else if (type->is_rgb() && source_header().samples_per_pixel == 3) {
            // RGB kept as it is goes to readers that take unmarked components as YCbCr.
            mode = JpegEncodeStream::kModeAdobeRGB;
        }
    }
    return JpegEncodeStream::create(output_stream(), nullptr, nullptr, mode, convert, &jpeg_header().base_tables(),
                                    option().one_table_set && !convert);
}

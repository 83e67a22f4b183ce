// The error stream record and the colour codes of the codec records.
#include "CodecStream.h"

#include <new>

#include "RstColorType.h"

namespace {

struct ErrorStream {
    CodecStream base;
};

int error_answer(CodecStream* self, void*) { return self ? self->status : -2; }
int error_read(CodecStream* self, unsigned char*) { return self ? self->status : -2; }
int error_release(CodecStream* self) {
    if (!self) return -2;
    delete reinterpret_cast<ErrorStream*>(self);
    return 1;
}

}  // namespace

CodecStream* JpegCodec_ErrorStream(int status) {
    auto* e = new (std::nothrow) ErrorStream{{status, error_answer, error_read, error_release}};
    return e ? &e->base : nullptr;
}

uint16_t kestrin_color_code(const RstColorType* t) {
    if (t == RstColorType::rgb()) return 8;
    if (t == RstColorType::gray()) return 0x48;
    if (t == RstColorType::gray_reverse()) return 0x49;
    if (t == RstColorType::ycbcr()) return 0x28;
    if (t == RstLABColorType::instance()) return 0x25;
    if (t == RstLABColorType::itu_instance()) return 0x27;
    if (t == RstColorType::cmyk()) return 0x60;
    if (t == RstColorType::lstar()) return 0x47;
    return 0xFFFF;
}

const RstColorType* kestrin_color_type(uint16_t code) {
    switch (code) {
    case 8: return RstColorType::rgb();
    case 0x48: return RstColorType::gray();
    case 0x49: return RstColorType::gray_reverse();
    case 0x28: return RstColorType::ycbcr();
    case 0x25: return RstLABColorType::instance();
    case 0x27: return RstLABColorType::itu_instance();
    case 0x60: return RstColorType::cmyk();
    case 0x47: return RstColorType::lstar();
    default: return RstColorType::none();
    }
}

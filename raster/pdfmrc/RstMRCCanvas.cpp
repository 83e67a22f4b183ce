// The mixed-raster canvas, its layer objects and their source links.
#include "RstMRCCanvas.h"

#include <new>
#include <utility>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

bool bilevel(RstRead* mask) {
    if (!mask) return false;
    const RstHeader h(mask);
    return h.bits_per_sample == 1 && h.samples_per_pixel == 1;
}

}  // namespace

// --- ConstantColor ---

RstMRCCanvas::ConstantColor::ConstantColor(std::vector<unsigned char> values, const RstColorType* color_type,
                                           int32_t bits)
    : values(std::move(values)), color_type(color_type), bits(bits) {
    if (!valid()) rst_report(RST_ERROR_ARGUMENT, "RstMRCCanvas::ConstantColor::ConstantColor()", this);
}

bool RstMRCCanvas::ConstantColor::valid() const {
    return color_type && values.size() >= static_cast<size_t>(color_type->channels()) && bits != 0;
}

// --- RstLink ---

bool RstMRCCanvas::RstLink::make(RstRead* source, RstDivide*& divider, RstRead*& reader) {
    divider = RstDivideNoBuffer::create(source);
    if (!divider) return false;
    reader = divider->new_reader();
    if (!reader) {
        divider->release();
        divider = nullptr;
        return false;
    }
    return true;
}

RstMRCCanvas::RstLink::RstLink(RstRead* source) {
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstMRCCanvas::RstLink::RstLink()", this);
        return;
    }
    make(source, divider_, own_);
}

RstMRCCanvas::RstLink::RstLink(const RstLink& other) : divider_(other.divider_) {
    if (divider_) own_ = divider_->new_reader();
    if (!own_) divider_ = nullptr;
}

RstMRCCanvas::RstLink::~RstLink() {
    if (own_) own_->release();
}

bool RstMRCCanvas::RstLink::link(RstRead* source) {
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstMRCCanvas::RstLink::link()", this);
        return false;
    }
    RstDivide* divider = nullptr;
    RstRead* reader = nullptr;
    if (!make(source, divider, reader)) return false;
    if (own_) own_->release();
    divider_ = divider;
    own_ = reader;
    return true;
}

RstRead* RstMRCCanvas::RstLink::reader() const { return divider_ ? divider_->new_reader() : nullptr; }

// --- Objects ---

RstMRCCanvas::UnmaskedImage* RstMRCCanvas::UnmaskedImage::create(RstRead* image, int32_t left, int32_t right,
                                                                 int32_t top, int32_t bottom) {
    return new (std::nothrow) UnmaskedImage(image, left, right, top, bottom);
}

RstMRCCanvas::UnmaskedImage* RstMRCCanvas::UnmaskedImage::clone() const {
    return new (std::nothrow) UnmaskedImage(*this);
}

int RstMRCCanvas::UnmaskedImage::accept(ObjectVisitor& visitor) {
    int result = 0;
    return visitor.visit(result, *this);
}

int RstMRCCanvas::UnmaskedImage::accept(ConstObjectVisitor& visitor) const {
    int result = 0;
    return visitor.visit(result, *this);
}

RstMRCCanvas::MaskedImage* RstMRCCanvas::MaskedImage::create(RstRead* image, RstRead* mask, int32_t left,
                                                             int32_t right, int32_t top, int32_t bottom) {
    RstCreateGuard guard(image, mask);
    if (!bilevel(mask)) {
        rst_report(RST_ERROR_UNSUITABLE, "RstMRCCanvas::MaskedImage::create()");
        return nullptr;
    }
    MaskedImage* object = new (std::nothrow) MaskedImage(image, mask, left, right, top, bottom);
    if (!object) return nullptr;
    guard.disarm();
    if (image && !rst_initiate_once(image)) {
        delete object;
        return nullptr;
    }
    return object;
}

RstMRCCanvas::MaskedImage* RstMRCCanvas::MaskedImage::clone() const { return new (std::nothrow) MaskedImage(*this); }

int RstMRCCanvas::MaskedImage::accept(ObjectVisitor& visitor) {
    int result = 0;
    return visitor.visit(result, *this);
}

int RstMRCCanvas::MaskedImage::accept(ConstObjectVisitor& visitor) const {
    int result = 0;
    return visitor.visit(result, *this);
}

RstMRCCanvas::MaskedColor* RstMRCCanvas::MaskedColor::create(const ConstantColor& color, RstRead* mask, int32_t left,
                                                             int32_t right, int32_t top, int32_t bottom) {
    RstCreateGuard guard(mask);
    if (!bilevel(mask)) {
        rst_report(RST_ERROR_UNSUITABLE, "RstMRCCanvas::MaskedColor::create()");
        return nullptr;
    }
    MaskedColor* object = new (std::nothrow) MaskedColor(color, mask, left, right, top, bottom);
    if (object) guard.disarm();
    return object;
}

RstMRCCanvas::MaskedColor* RstMRCCanvas::MaskedColor::clone() const { return new (std::nothrow) MaskedColor(*this); }

int RstMRCCanvas::MaskedColor::accept(ObjectVisitor& visitor) {
    int result = 0;
    return visitor.visit(result, *this);
}

int RstMRCCanvas::MaskedColor::accept(ConstObjectVisitor& visitor) const {
    int result = 0;
    return visitor.visit(result, *this);
}

// --- Counter ---

void RstMRCCanvas::ObjectCounter::count(const RstMRCCanvas& canvas) {
    unmasked_images = masked_images = masked_colors = 0;
    for (const MRCObject* o : canvas.objects()) o->accept(*this);
}

int& RstMRCCanvas::ObjectCounter::visit(int& result, const UnmaskedImage&) {
    ++unmasked_images;
    return result = 1;
}

int& RstMRCCanvas::ObjectCounter::visit(int& result, const MaskedImage&) {
    ++masked_images;
    return result = 1;
}

int& RstMRCCanvas::ObjectCounter::visit(int& result, const MaskedColor&) {
    ++masked_colors;
    return result = 1;
}

// --- Canvas ---

RstMRCCanvas* RstMRCCanvas::create(int32_t width, int32_t height, const ConstantColor& background) {
    RstMRCCanvas* canvas = new (std::nothrow) RstMRCCanvas(width, height, background);
    if (!canvas) rst_report(RST_ERROR_MEMORY, "RstMRCCanvas::create()");
    return canvas;
}

RstMRCCanvas* RstMRCCanvas::clone() const {
    RstMRCCanvas* copy = new (std::nothrow) RstMRCCanvas(width, height, background_);
    if (!copy) {
        rst_report(RST_ERROR_MEMORY, "RstMRCCanvas::clone()");
        return nullptr;
    }
    for (const MRCObject* o : objects_) {
        MRCObject* c = o->clone();
        if (!c) {
            for (MRCObject* made : copy->objects_) made->dispose();
            copy->objects_.clear();
            try {
                rst_report(RST_ERROR_MEMORY, "RstMRCCanvas::RstMRCCanvas()");
            } catch (...) {
                delete copy;
                throw;
            }
            break;
        }
        copy->objects_.push_back(c);
    }
    return copy;
}

RstMRCCanvas::~RstMRCCanvas() {
    for (MRCObject* o : objects_) o->dispose();
}

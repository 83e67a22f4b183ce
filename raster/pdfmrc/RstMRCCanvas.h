// RstMRCCanvas: one mixed-raster page held as a size, a background colour and an ordered list
// of layer objects (an image, an image through a bilevel mask, a colour through a bilevel mask),
// each on an inclusive rectangle of the page. The canvas holds no pixels: every image and mask
// is a pipeline stage, read when a writer walks the objects with a visitor.
#pragma once

#include <cstdint>
#include <vector>

#include "ColorTransformer.h"
#include "RstRead.h"

class RstColorType;
class RstDivide;

class RstMRCCanvas : public Cloneable<RstMRCCanvas> {
public:
    class ConstantColor {
    public:
        ConstantColor() = default;
        // An invalid triple (no colour type, fewer values than its channels, 0 bits) is kept
        // but reported: -2 "RstMRCCanvas::ConstantColor::ConstantColor()".
        ConstantColor(std::vector<unsigned char> values, const RstColorType* color_type, int32_t bits);
        bool valid() const;

        std::vector<unsigned char> values;
        const RstColorType* color_type = nullptr;  // not owned
        int32_t bits = 0;
    };

    // A handle on one source: a divider without buffer over it and one reader of its own;
    // every request hands the caller a further reader of the same source.
    class RstLink {
    public:
        RstLink() = default;
        // -2 "RstMRCCanvas::RstLink::RstLink()" for no source; the link stays empty.
        explicit RstLink(RstRead* source);
        RstLink(const RstLink& other);
        RstLink& operator=(const RstLink&) = delete;
        ~RstLink();

        // Replaces the source; false (the old one kept) after -2 "RstMRCCanvas::RstLink::link()"
        // for no source, or when the divider or reader cannot be made.
        bool link(RstRead* source);
        // A new reader of the source, released by the caller; none for an empty link.
        RstRead* reader() const;
        bool empty() const { return own_ == nullptr; }

    private:
        static bool make(RstRead* source, RstDivide*& divider, RstRead*& reader);
        RstDivide* divider_ = nullptr;
        RstRead* own_ = nullptr;
    };

    class UnmaskedImage;
    class MaskedImage;
    class MaskedColor;

    class ObjectVisitor {
    public:
        virtual ~ObjectVisitor() = default;
        virtual int& visit(int& result, UnmaskedImage& object) = 0;
        virtual int& visit(int& result, MaskedImage& object) = 0;
        virtual int& visit(int& result, MaskedColor& object) = 0;
    };
    class ConstObjectVisitor {
    public:
        virtual ~ConstObjectVisitor() = default;
        virtual int& visit(int& result, const UnmaskedImage& object) = 0;
        virtual int& visit(int& result, const MaskedImage& object) = 0;
        virtual int& visit(int& result, const MaskedColor& object) = 0;
    };

    class MRCObject : public Cloneable<MRCObject> {
    public:
        MRCObject(int32_t left, int32_t right, int32_t top, int32_t bottom)
            : left(left), right(right), top(top), bottom(bottom) {}
        ~MRCObject() override = default;
        virtual void dispose() { delete this; }
        virtual int accept(ObjectVisitor& visitor) = 0;
        virtual int accept(ConstObjectVisitor& visitor) const = 0;

        int32_t width() const { return right - left + 1; }
        int32_t height() const { return bottom - top + 1; }

        // Inclusive, in canvas pixels, top row 0.
        int32_t left, right, top, bottom;
    };

    class UnmaskedImage : public MRCObject {
    public:
        // None when memory runs out (no report).
        static UnmaskedImage* create(RstRead* image, int32_t left, int32_t right, int32_t top, int32_t bottom);
        UnmaskedImage* clone() const override;
        int accept(ObjectVisitor& visitor) override;
        int accept(ConstObjectVisitor& visitor) const override;
        RstRead* image() const { return image_.reader(); }
        bool link_image(RstRead* source) { return image_.link(source); }

    private:
        UnmaskedImage(RstRead* image, int32_t left, int32_t right, int32_t top, int32_t bottom)
            : MRCObject(left, right, top, bottom), image_(image) {}
        UnmaskedImage(const UnmaskedImage&) = default;
        RstLink image_;
    };

    class MaskedImage : public MRCObject {
    public:
        // -3 "RstMRCCanvas::MaskedImage::create()" for a mask that is not 1 bit, 1 sample.
        static MaskedImage* create(RstRead* image, RstRead* mask, int32_t left, int32_t right, int32_t top,
                                   int32_t bottom);
        MaskedImage* clone() const override;
        int accept(ObjectVisitor& visitor) override;
        int accept(ConstObjectVisitor& visitor) const override;
        RstRead* image() const { return image_.reader(); }
        RstRead* mask() const { return mask_.reader(); }
        bool link_image(RstRead* source) { return image_.link(source); }
        bool link_mask(RstRead* source) { return mask_.link(source); }

    private:
        MaskedImage(RstRead* image, RstRead* mask, int32_t left, int32_t right, int32_t top, int32_t bottom)
            : MRCObject(left, right, top, bottom), image_(image), mask_(mask) {}
        MaskedImage(const MaskedImage&) = default;
        RstLink image_;
        RstLink mask_;
    };

    class MaskedColor : public MRCObject {
    public:
        // -3 "RstMRCCanvas::MaskedColor::create()" for a mask that is not 1 bit, 1 sample.
        static MaskedColor* create(const ConstantColor& color, RstRead* mask, int32_t left, int32_t right,
                                   int32_t top, int32_t bottom);
        MaskedColor* clone() const override;
        int accept(ObjectVisitor& visitor) override;
        int accept(ConstObjectVisitor& visitor) const override;
        const ConstantColor& colour() const { return color_; }
        void set_colour(const ConstantColor& color) { color_ = color; }
        RstRead* mask() const { return mask_.reader(); }
        bool link_mask(RstRead* source) { return mask_.link(source); }

    private:
        MaskedColor(const ConstantColor& color, RstRead* mask, int32_t left, int32_t right, int32_t top,
                    int32_t bottom)
            : MRCObject(left, right, top, bottom), color_(color), mask_(mask) {}
        MaskedColor(const MaskedColor&) = default;
        ConstantColor color_;
        RstLink mask_;
    };

    class ObjectCounter : public ConstObjectVisitor {
    public:
        void count(const RstMRCCanvas& canvas);
        int& visit(int& result, const UnmaskedImage& object) override;
        int& visit(int& result, const MaskedImage& object) override;
        int& visit(int& result, const MaskedColor& object) override;

        int unmasked_images = 0;
        int masked_images = 0;
        int masked_colors = 0;
    };

    // None after -1 "RstMRCCanvas::create()".
    static RstMRCCanvas* create(int32_t width, int32_t height, const ConstantColor& background);
    // A deep copy: every object cloned in order. None after -1 "RstMRCCanvas::clone()"; a
    // failed object clone reports -1 "RstMRCCanvas::RstMRCCanvas()" and leaves the copy empty.
    RstMRCCanvas* clone() const override;
    ~RstMRCCanvas() override;
    RstMRCCanvas(const RstMRCCanvas&) = delete;
    RstMRCCanvas& operator=(const RstMRCCanvas&) = delete;

    const ConstantColor& background() const { return background_; }
    void set_background(const ConstantColor& color) { background_ = color; }
    // The canvas owns what is appended.
    void append(MRCObject* object) { objects_.push_back(object); }
    const std::vector<MRCObject*>& objects() const { return objects_; }

    int32_t width;
    int32_t height;

private:
    RstMRCCanvas(int32_t width, int32_t height, const ConstantColor& background)
        : width(width), height(height), background_(background) {}

    ConstantColor background_;
    std::vector<MRCObject*> objects_;
};

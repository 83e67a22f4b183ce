// RstColorType: what the channels of an image mean; one shared, immutable instance per kind,
// compared by identity (L*a*b* and ITU L*a*b* share a class but are different types).
#pragma once

class RstColorType {
public:
    virtual ~RstColorType() = default;
    virtual bool is_gray() const { return false; }
    virtual bool is_gray_reverse() const { return false; }
    virtual bool is_rgb() const { return false; }
    virtual bool is_cmy() const { return false; }
    virtual bool is_cmyk() const { return false; }
    virtual bool is_lab() const { return false; }
    virtual bool is_ycbcr() const { return false; }
    virtual bool is_hsl() const { return false; }
    virtual bool is_lstar() const { return false; }
    virtual int channels() const { return 0; }

    // The base instance: no kind, 0 channels.
    static const RstColorType* none();
    // Aliases of the class accessors below; they return the same objects.
    static const RstColorType* rgb();
    static const RstColorType* gray();
    static const RstColorType* gray_reverse();
    static const RstColorType* ycbcr();
    static const RstColorType* cmy();
    static const RstColorType* cmyk();
    static const RstColorType* lstar();

protected:
    RstColorType() = default;
    RstColorType(const RstColorType&) = delete;
    RstColorType& operator=(const RstColorType&) = delete;

    friend struct RstColorTypeFactory;
};

class RstRGBColorType : public RstColorType {
public:
    bool is_rgb() const override { return true; }
    int channels() const override { return 3; }  // red, green, blue
    static const RstRGBColorType* instance();

protected:
    RstRGBColorType() = default;
    friend struct RstColorTypeFactory;
};

class RstGrayColorType : public RstColorType {
public:
    bool is_gray() const override { return true; }
    int channels() const override { return 1; }  // 0 = black
    static const RstGrayColorType* instance();

protected:
    RstGrayColorType() = default;
    friend struct RstColorTypeFactory;
};

class RstGrayReverseColorType : public RstColorType {
public:
    bool is_gray_reverse() const override { return true; }
    int channels() const override { return 1; }  // 0 = white
    static const RstGrayReverseColorType* instance();

protected:
    RstGrayReverseColorType() = default;
    friend struct RstColorTypeFactory;
};

class RstYCbCrColorType : public RstColorType {
public:
    bool is_ycbcr() const override { return true; }
    int channels() const override { return 3; }
    static const RstYCbCrColorType* instance();

protected:
    RstYCbCrColorType() = default;
    friend struct RstColorTypeFactory;
};

class RstHSLColorType : public RstColorType {
public:
    bool is_hsl() const override { return true; }
    int channels() const override { return 3; }
    static const RstHSLColorType* instance();

protected:
    RstHSLColorType() = default;
    friend struct RstColorTypeFactory;
};

class RstCMYColorType : public RstColorType {
public:
    bool is_cmy() const override { return true; }
    int channels() const override { return 3; }
    static const RstCMYColorType* instance();

protected:
    RstCMYColorType() = default;
    friend struct RstColorTypeFactory;
};

class RstCMYKColorType : public RstColorType {
public:
    bool is_cmyk() const override { return true; }
    int channels() const override { return 4; }
    static const RstCMYKColorType* instance();

protected:
    RstCMYKColorType() = default;
    friend struct RstColorTypeFactory;
};

class RstLABColorType : public RstColorType {
public:
    bool is_lab() const override { return true; }
    int channels() const override { return 3; }
    // Plain 8-bit L*a*b* (a* and b* offset by 128).
    static const RstLABColorType* instance();
    // ITU-encoded L*a*b*, whose ranges come with the conversion that uses it.
    static const RstLABColorType* itu_instance();

protected:
    RstLABColorType() = default;
    friend struct RstColorTypeFactory;
};

// L* is a kind of gray: code that asks only is_gray treats it as gray.
class RstLstarColorType : public RstGrayColorType {
public:
    bool is_lstar() const override { return true; }
    static const RstLstarColorType* instance();

protected:
    RstLstarColorType() = default;
    friend struct RstColorTypeFactory;
};

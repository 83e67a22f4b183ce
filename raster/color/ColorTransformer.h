// ColorTransformer: the interface of objects that convert a run of pixels between colour
// representations, the typed bases every concrete transformer derives from, and the component
// types (UIntNBit<1|8|16>, FixedReal<LONG,12>, float, double) with their clamping and rounding.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

class RstRead;

// Component kinds as headers carry them.
enum : int32_t { kCtKindUInt = 0, kCtKindFixed = 2, kCtKindFloat = 3 };

// Unsigned components of N bits; a tag type, the values live in `storage`.
template <int N>
struct UIntNBit;

// A signed value scaled by 2^F. The integer type is Windows' 32-bit LONG: the arithmetic below
// is defined by its wrap-around at 32 bits, not by the host's `long`.
template <class I, int F>
class FixedReal {
public:
    static constexpr I kOne = I(1) << F;
    constexpr FixedReal() = default;
    static constexpr FixedReal from_raw(I raw) {
        FixedReal r;
        r.raw = raw;
        return r;
    }
    // Truncates toward zero.
    static FixedReal from_double(double x) { return from_raw(static_cast<I>(x * kOne)); }
    static constexpr FixedReal from_int(I n) {
        return from_raw(static_cast<I>(static_cast<uint32_t>(n) << F));
    }
    double to_double() const { return static_cast<double>(raw) / kOne; }

    // floor(a × b / 2^F) built from 16-bit halves so that no intermediate value is wider than
    // 32 bits; the sum wraps modulo 2^32.
    friend FixedReal operator*(FixedReal a, FixedReal b) {
        static_assert(sizeof(I) == 4, "the product is defined for 32-bit values");
        const uint32_t ua = static_cast<uint32_t>(a.raw), ub = static_cast<uint32_t>(b.raw);
        const uint32_t a_hi = static_cast<uint32_t>(a.raw >> 16), b_hi = static_cast<uint32_t>(b.raw >> 16);
        const uint32_t a_lo = ua & 0xFFFFu, b_lo = ub & 0xFFFFu;
        const uint32_t cross = ua * b_hi + a_hi * b_lo;
        const uint32_t sum = cross * (1u << (16 - F)) + (a_lo * b_lo) / (1u << F);
        return from_raw(static_cast<I>(sum));
    }
    FixedReal& operator*=(FixedReal b) { return *this = *this * b; }
    friend FixedReal operator+(FixedReal a, FixedReal b) {
        return from_raw(static_cast<I>(static_cast<uint32_t>(a.raw) + static_cast<uint32_t>(b.raw)));
    }
    FixedReal& operator+=(FixedReal b) { return *this = *this + b; }
    FixedReal operator-() const { return from_raw(static_cast<I>(0u - static_cast<uint32_t>(raw))); }
    friend FixedReal abs(FixedReal a) { return a.raw < 0 ? -a : a; }
    friend bool operator==(FixedReal a, FixedReal b) { return a.raw == b.raw; }
    friend bool operator<(FixedReal a, FixedReal b) { return a.raw < b.raw; }
    friend bool operator>(FixedReal a, FixedReal b) { return a.raw > b.raw; }

    I raw = 0;
};
using Fixed12 = FixedReal<LONG, 12>;
static_assert(sizeof(Fixed12) == 4);

// A bit position in a packed line, most significant bit first. Writing changes only that bit.
struct CtBitPtr {
    unsigned char* base;
    size_t bit;
    int get(size_t i) const { return (base[(bit + i) >> 3] >> (7 - ((bit + i) & 7))) & 1; }
    void set(size_t i, int v) const {
        unsigned char& b = base[(bit + i) >> 3];
        const unsigned char m = static_cast<unsigned char>(0x80u >> ((bit + i) & 7));
        b = v ? static_cast<unsigned char>(b | m) : static_cast<unsigned char>(b & ~m);
    }
};
struct CtConstBitPtr {
    const unsigned char* base;
    size_t bit;
    int get(size_t i) const { return (base[(bit + i) >> 3] >> (7 - ((bit + i) & 7))) & 1; }
};

// What a component type is in a line buffer.
template <class T>
struct CtTraits;
template <>
struct CtTraits<UIntNBit<1>> {
    using storage = unsigned char;
    using in_ptr = CtConstBitPtr;
    using out_ptr = CtBitPtr;
    static constexpr int32_t bits = 1, kind = kCtKindUInt;
    static constexpr uint32_t max = 1;
};
template <>
struct CtTraits<UIntNBit<8>> {
    using storage = uint8_t;
    using in_ptr = const uint8_t*;
    using out_ptr = uint8_t*;
    static constexpr int32_t bits = 8, kind = kCtKindUInt;
    static constexpr uint32_t max = 255;
};
template <>
struct CtTraits<UIntNBit<16>> {
    using storage = uint16_t;
    using in_ptr = const uint16_t*;
    using out_ptr = uint16_t*;
    static constexpr int32_t bits = 16, kind = kCtKindUInt;
    static constexpr uint32_t max = 65535;
};
template <>
struct CtTraits<Fixed12> {
    using storage = Fixed12;
    using in_ptr = const Fixed12*;
    using out_ptr = Fixed12*;
    static constexpr int32_t bits = 32, kind = kCtKindFixed;
};
template <>
struct CtTraits<float> {
    using storage = float;
    using in_ptr = const float*;
    using out_ptr = float*;
    static constexpr int32_t bits = 32, kind = kCtKindFloat;
};
template <>
struct CtTraits<double> {
    using storage = double;
    using in_ptr = const double*;
    using out_ptr = double*;
    static constexpr int32_t bits = 64, kind = kCtKindFloat;
};

// Clamps a wide value to the range of To expressed in From.
template <class From, class To>
struct Clipper;
template <class To>
struct Clipper<Fixed12, To> {
    static constexpr LONG kHigh = static_cast<LONG>(CtTraits<To>::max) << 12;
    static LONG apply(LONG v) { return v < 0 ? 0 : (v > kHigh ? kHigh : v); }
};
template <class To>
struct Clipper<double, To> {
    static double apply(double v) {
        constexpr double high = CtTraits<To>::max;
        return v < 0.0 ? 0.0 : (v > high ? high : v);
    }
};
// Rounds half up: adds one half, then truncates.
template <class From, class To>
struct NearestRounder;
template <class To>
struct NearestRounder<Fixed12, To> {
    static typename CtTraits<To>::storage apply(LONG v) {
        return static_cast<typename CtTraits<To>::storage>((v + 2048) >> 12);
    }
};
template <class To>
struct NearestRounder<double, To> {
    static typename CtTraits<To>::storage apply(double v) {
        return static_cast<typename CtTraits<To>::storage>(v + 0.5);
    }
};
// F, then G: the matrix transformers clamp before they round.
template <class F, class G>
struct UnaryFunctionComposer2 {
    template <class V>
    static auto apply(V v) {
        return G::apply(F::apply(v));
    }
};

class ColorOutputAttributes {
public:
    virtual ~ColorOutputAttributes() = default;
    virtual int32_t output_bits() const = 0;
    virtual int32_t output_channels() const = 0;
    virtual int32_t output_kind() const = 0;
};

template <class T>
class Cloneable {
public:
    virtual ~Cloneable() = default;
    // A new object equal in class and content; the caller owns it.
    virtual T* clone() const = 0;
};

class ColorTransformer;

// reason: 0 built (or no memory for it), 2 the mapping has no inverse, 3 a bare table.
struct ColorTransformerInverse {
    ColorTransformer* transformer = nullptr;
    int32_t reason = 0;
};
enum : int32_t { kCtInverseBuilt = 0, kCtInverseNone = 2, kCtInverseBareTable = 3 };

class ColorTransformer : public ColorOutputAttributes, public Cloneable<ColorTransformer> {
public:
    virtual int32_t input_bits() const = 0;
    virtual int32_t input_channels() const = 0;
    virtual int32_t input_kind() const = 0;
    // A new transformer that undoes this one, or none with the reason.
    virtual ColorTransformerInverse inverse() const = 0;
    // Converts count pixels from the raw line bytes in to out.
    virtual void transform_buffers(const void* in, void* out, uint32_t count) const = 0;
    virtual bool is_valid() const = 0;
};

template <class In, class Out>
class CtColorTransformer : public ColorTransformer {
public:
    using InPtr = typename CtTraits<In>::in_ptr;
    using OutPtr = typename CtTraits<Out>::out_ptr;
    int32_t output_bits() const override { return CtTraits<Out>::bits; }
    int32_t output_kind() const override { return CtTraits<Out>::kind; }
    int32_t input_bits() const override { return CtTraits<In>::bits; }
    int32_t input_kind() const override { return CtTraits<In>::kind; }
    bool is_valid() const override { return true; }
    void transform_buffers(const void* in, void* out, uint32_t count) const override {
        if constexpr (std::is_same_v<InPtr, CtConstBitPtr>)
            transform(InPtr{static_cast<const unsigned char*>(in), 0},
                      OutPtr{static_cast<unsigned char*>(out), 0}, count);
        else
            transform(static_cast<InPtr>(in), static_cast<OutPtr>(out), count);
    }
    virtual void transform(InPtr in, OutPtr out, uint32_t count) const = 0;
};

// Transformers whose outputs depend on all input channels together.
template <class In, class Out>
class CtColorTransformerMToN : public CtColorTransformer<In, Out> {
public:
    CtColorTransformerMToN(uint32_t m, uint32_t n) : input_channels_(m), output_channels_(n) {}
    int32_t input_channels() const override { return static_cast<int32_t>(input_channels_); }
    int32_t output_channels() const override { return static_cast<int32_t>(output_channels_); }

protected:
    uint32_t input_channels_;
    uint32_t output_channels_;
};

// Transformers that map every component by itself, channel c to channel c.
template <class In, class Out>
class CtColorTransformer1To1xM : public CtColorTransformer<In, Out> {
public:
    explicit CtColorTransformer1To1xM(uint32_t channels) : channels_(channels) {}
    int32_t input_channels() const override { return static_cast<int32_t>(channels_); }
    int32_t output_channels() const override { return static_cast<int32_t>(channels_); }

protected:
    uint32_t channels_;
};

// A stage's output described as the input of a transformer: bits per sample, samples per
// pixel and component kind of its header, read once.
class RstColorAttributes : public ColorOutputAttributes {
public:
    explicit RstColorAttributes(RstRead* stage);
    RstColorAttributes(int32_t bits, int32_t channels, int32_t kind)
        : bits_(bits), channels_(channels), kind_(kind) {}
    int32_t output_bits() const override { return bits_; }
    int32_t output_channels() const override { return channels_; }
    int32_t output_kind() const override { return kind_; }

private:
    int32_t bits_;
    int32_t channels_;
    int32_t kind_;
};

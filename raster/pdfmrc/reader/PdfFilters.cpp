// The PDF parser's stream filters (ASCIIHex, ASCII85, RunLength, Flate, LZW, PNG and TIFF
// predictors), its colour-space resolution and the painting of image XObjects and thumbnails,
// which describe the still-coded image data by its byte range instead of decoding it.
#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

#include "PdfImage.h"
#include "PdfParser.h"

namespace rst_pdf {

PendingCoding g_pending;
ImageState g_image;

namespace {

// A filter's output, however the stream's data claims otherwise, stops at the arena's size:
// nothing the parser decodes can need more.
constexpr int64_t kMaxDecoded = int64_t(kArenaBytes);

bool is_pdf_white(int c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

int hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

class SourceStage final : public Stage {
public:
    explicit SourceStage(Window* w) : window_(w) {}
    int next() override { return window_->next(); }

private:
    Window* window_;
};

class HexStage final : public Stage {
public:
    explicit HexStage(Stage* s) : source_(s) {}
    int next() override {
        if (end_) return -1;
        int high = digit();
        if (high < 0) return -1;
        int low = digit();
        if (low < 0) {
            end_ = true;
            low = 0;
        }
        return high * 16 + low;
    }
    void close() override { source_->close(); }

private:
    int digit() {
        for (;;) {
            int c = source_->next();
            if (c < 0 || c == '>') {
                end_ = true;
                return -1;
            }
            if (is_pdf_white(c)) continue;
            int v = hex_digit(c);
            if (v < 0) {
                end_ = true;
                fail(kSyntax);
            }
            return v;
        }
    }
    Stage* source_;
    bool end_ = false;
};

class Base85Stage final : public Stage {
public:
    explicit Base85Stage(Stage* s) : source_(s) {}
    int next() override {
        if (left_ == 0 && !refill()) return -1;
        --left_;
        return int((group_ >> (8 * (3 - taken_++))) & 0xFF);
    }
    void close() override { source_->close(); }

private:
    bool refill() {
        if (end_) return false;
        uint32_t value = 0;
        int k = 0;
        for (;;) {
            int c = source_->next();
            // The end of the source without "~>" ends the data as "~>" would.
            if (c < 0 || c == '~') {
                if (c == '~') (void)source_->next();
                end_ = true;
                if (k < 2) return false;
                for (int i = k; i < 5; ++i) value = value * 85 + 84;
                start(value, k - 1);
                return true;
            }
            if (is_pdf_white(c)) continue;
            if (c == 'z') {
                if (k != 0) {
                    end_ = true;
                    fail(kSyntax);
                }
                start(0, 4);
                return true;
            }
            if (c < '!' || c > 'u') {
                end_ = true;
                fail(kSyntax);
            }
            value = value * 85 + uint32_t(c - '!');
            if (++k == 5) {
                start(value, 4);
                return true;
            }
        }
    }
    void start(uint32_t value, int bytes) {
        group_ = value;
        left_ = bytes;
        taken_ = 0;
    }
    Stage* source_;
    uint32_t group_ = 0;
    int left_ = 0, taken_ = 0;
    bool end_ = false;
};

class RunLengthStage final : public Stage {
public:
    explicit RunLengthStage(Stage* s) : source_(s) {}
    int next() override {
        while (left_ == 0) {
            if (end_) return -1;
            int length = source_->next();
            if (length < 0) {
                end_ = true;
                return -1;
            }
            if (length < 128) {
                mode_ = 1;
                left_ = length + 1;
            } else {
                repeat_ = source_->next();
                if (repeat_ < 0) {
                    end_ = true;
                    return -1;
                }
                mode_ = 2;
                left_ = 257 - length;
            }
        }
        --left_;
        if (mode_ == 2) return repeat_;
        int c = source_->next();
        if (c < 0) {
            end_ = true;
            left_ = 0;
        }
        return c;
    }
    void close() override { source_->close(); }

private:
    Stage* source_;
    int mode_ = 0, left_ = 0, repeat_ = 0;
    bool end_ = false;
};

voidpf zone_alloc(voidpf opaque, uInt items, uInt size) {
    try {
        return region_alloc(static_cast<Region*>(opaque), size_t(items) * size);
    } catch (const Failure&) {
        return Z_NULL;
    }
}
void zone_free(voidpf, voidpf) {}

class FlateStage final : public Stage {
public:
    explicit FlateStage(Stage* s) : source_(s) {
        std::memset(&z_, 0, sizeof z_);
        z_.zalloc = zone_alloc;
        z_.zfree = zone_free;
        z_.opaque = current_region();
        if (inflateInit(&z_) != Z_OK) fail(kMemory);
        live_ = true;
        out_ = static_cast<unsigned char*>(alloc(kBuffer));
        in_ = static_cast<unsigned char*>(alloc(kInput));
    }
    int next() override {
        if (position_ < fill_) return out_[position_++];
        if (end_) {
            if (cut_) {
                cut_ = false;
                fail(kInflate);
            }
            return -1;
        }
        refill();
        if (position_ < fill_) return out_[position_++];
        return next();
    }
    void close() override {
        if (live_) inflateEnd(&z_);
        live_ = false;
        source_->close();
    }

private:
    static constexpr int kBuffer = 4096;
    static constexpr int kInput = 256;

    void refill() {
        position_ = fill_ = 0;
        z_.next_out = out_;
        z_.avail_out = kBuffer;
        while (z_.avail_out > 0 && !end_) {
            if (z_.avail_in == 0 && !source_end_) {
                int n = 0;
                while (n < kInput) {
                    int c = source_->next();
                    if (c < 0) {
                        source_end_ = true;
                        break;
                    }
                    in_[n++] = static_cast<unsigned char>(c);
                }
                z_.next_in = in_;
                z_.avail_in = uInt(n);
            }
            int r = inflate(&z_, source_end_ && z_.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                end_ = true;
            } else if (r == Z_MEM_ERROR) {
                end_ = true;
                fill_ = 0;
                fail(kMemory);
            } else if (r < 0 && r != Z_BUF_ERROR) {
                end_ = true;
                fill_ = int(kBuffer - z_.avail_out);
                cut_ = true;  // delivered first, then code 14
            } else if (source_end_ && z_.avail_in == 0 && z_.avail_out > 0) {
                // The source ended before the stream did: a cut stream.
                end_ = true;
                cut_ = true;
            }
        }
        fill_ = int(kBuffer - z_.avail_out);
        total_ += fill_;
        if (total_ > kMaxDecoded) {
            end_ = true;
            fill_ = 0;
            fail(kMemory);
        }
    }

    Stage* source_;
    z_stream z_;
    bool live_ = false;
    unsigned char* out_;
    unsigned char* in_;
    int position_ = 0, fill_ = 0;
    bool end_ = false, source_end_ = false, cut_ = false;
    int64_t total_ = 0;
};

class LzwStage final : public Stage {
public:
    explicit LzwStage(Stage* s) : source_(s) {
        prefix_ = static_cast<int16_t*>(alloc(sizeof(int16_t) * kEntries));
        last_ = static_cast<unsigned char*>(alloc(kEntries));
        stack_ = static_cast<unsigned char*>(alloc(kEntries + 1));
        for (int i = 0; i < 256; ++i) {
            prefix_[i] = -1;
            last_[i] = static_cast<unsigned char>(i);
        }
        reset();
    }
    int next() override {
        if (depth_ > 0) return stack_[--depth_];
        if (end_) return -1;
        for (;;) {
            int code = read_code();
            if (code < 0 || code == kEnd) {
                if (code == kEnd)
                    while (source_->next() >= 0) {
                    }
                end_ = true;
                return -1;
            }
            if (code == kClear) {
                reset();
                continue;
            }
            if (previous_ < 0) {
                if (code > 255) {
                    end_ = true;
                    fail(kSyntax);
                }
                previous_ = code;
                first_ = code;
                count(1);
                return code;
            }
            int string_code = code;
            bool fresh = code >= next_code_;
            if (code > next_code_) {
                end_ = true;
                fail(kSyntax);
            }
            if (fresh) {
                stack_[depth_++] = static_cast<unsigned char>(first_);
                string_code = previous_;
            }
            int c = string_code;
            while (c >= 256) {
                stack_[depth_++] = last_[c];
                c = prefix_[c];
            }
            stack_[depth_++] = static_cast<unsigned char>(c);
            first_ = c;
            if (next_code_ < kEntries) {
                prefix_[next_code_] = int16_t(previous_);
                last_[next_code_] = static_cast<unsigned char>(first_);
                ++next_code_;
                if (next_code_ >= limit_ - 1 && width_ < 12) {
                    ++width_;
                    limit_ *= 2;
                }
            }
            previous_ = code;
            count(depth_);
            return stack_[--depth_];
        }
    }
    void close() override { source_->close(); }

private:
    static constexpr int kEntries = 4096;
    static constexpr int kClear = 256;
    static constexpr int kEnd = 257;

    void reset() {
        width_ = 9;
        limit_ = 512;
        next_code_ = 258;
        previous_ = -1;
    }
    int read_code() {
        while (bits_ < width_) {
            int c = source_->next();
            if (c < 0) return -1;
            buffer_ = (buffer_ << 8) | uint32_t(c);
            bits_ += 8;
        }
        bits_ -= width_;
        return int((buffer_ >> bits_) & ((1u << width_) - 1));
    }
    void count(int n) {
        total_ += n;
        if (total_ > kMaxDecoded) {
            end_ = true;
            depth_ = 0;
            fail(kMemory);
        }
    }

    Stage* source_;
    int16_t* prefix_;
    unsigned char* last_;
    unsigned char* stack_;
    int depth_ = 0;
    uint32_t buffer_ = 0;
    int bits_ = 0, width_ = 9, limit_ = 512, next_code_ = 258, previous_ = -1, first_ = 0;
    bool end_ = false;
    int64_t total_ = 0;
};

class PredictorStage final : public Stage {
public:
    PredictorStage(Stage* s, int predictor, int colors, int bits, int columns)
        : source_(s), predictor_(predictor) {
        int64_t row = (int64_t(bits) * columns * colors + 7) / 8;
        if (row <= 0 || row > kMaxDecoded / 4) fail(kMemory);
        row_ = int(row);
        bpp_ = (colors * bits + 7) / 8;
        if (bpp_ < 1) bpp_ = 1;
        current_ = static_cast<unsigned char*>(alloc(size_t(row_)));
        previous_ = static_cast<unsigned char*>(alloc(size_t(row_)));
        // The rows trade places before each row is read, so the first row's prior row is the
        // one made as current here: both start as zeros, whatever the arena held before.
        std::memset(current_, 0, size_t(row_));
        std::memset(previous_, 0, size_t(row_));
    }
    int next() override {
        if (position_ < fill_) return current_[position_++];
        if (end_ || !read_row()) return -1;
        return position_ < fill_ ? current_[position_++] : -1;
    }
    void close() override { source_->close(); }

private:
    bool read_row() {
        int tag = 1;
        if (predictor_ >= 10) {
            tag = source_->next();
            if (tag < 0) {
                end_ = true;
                return false;
            }
            if (tag > 4) {
                end_ = true;
                fail(kUnsupported);
            }
        }
        std::swap(current_, previous_);
        position_ = fill_ = 0;
        for (int i = 0; i < row_; ++i) {
            int c = source_->next();
            if (c < 0) {
                // A short row is delivered as far as it goes.
                end_ = true;
                break;
            }
            int left = i >= bpp_ ? current_[i - bpp_] : 0;
            int up = previous_[i];
            int up_left = i >= bpp_ ? previous_[i - bpp_] : 0;
            int v = c;
            switch (tag) {
            case 1: v = c + left; break;
            case 2: v = c + up; break;
            case 3: v = c + (left + up) / 2; break;
            case 4: {
                int p = left + up - up_left;
                int pa = p > left ? p - left : left - p;
                int pb = p > up ? p - up : up - p;
                int pc = p > up_left ? p - up_left : up_left - p;
                v = c + (pa <= pb && pa <= pc ? left : (pb <= pc ? up : up_left));
                break;
            }
            default: break;
            }
            current_[i] = static_cast<unsigned char>(v & 0xFF);
            ++fill_;
        }
        total_ += fill_;
        if (total_ > kMaxDecoded) {
            end_ = true;
            fill_ = 0;
            fail(kMemory);
        }
        return fill_ > 0;
    }

    Stage* source_;
    int predictor_;
    int row_ = 0, bpp_ = 1;
    unsigned char* current_;
    unsigned char* previous_;
    int position_ = 0, fill_ = 0;
    bool end_ = false;
    int64_t total_ = 0;
};

int integer_parameter(const Object* parms, const char* key, int otherwise) {
    Object* o = dict_get(parms, key);
    if (!o) return otherwise;
    if (o->type != kInteger) fail(kType);
    return o->v.i;
}

Stage* with_predictor(Stage* decoder, const Object* parms) {
    if (!parms) return decoder;
    if (parms->type != kDictionary) fail(kType);
    int predictor = integer_parameter(parms, "Predictor", 1);
    if (predictor == 1) return decoder;
    int colors = integer_parameter(parms, "Colors", 1);
    int bits = integer_parameter(parms, "BitsPerComponent", 8);
    int columns = integer_parameter(parms, "Columns", 1);
    // Predictors without a defined decoding here, and data they would decode wrongly (16-bit
    // components; the TIFF predictor on components smaller than a byte), are refused.
    bool png = predictor >= 10 && predictor <= 15;
    if (!(png || predictor == 2)) fail(kUnsupported);
    if (bits == 16 || (predictor == 2 && bits != 8)) fail(kUnsupported);
    if (colors < 1 || columns < 1 || !(bits == 1 || bits == 2 || bits == 4 || bits == 8)) fail(kUnsupported);
    return new (alloc(sizeof(PredictorStage))) PredictorStage(decoder, predictor, colors, bits, columns);
}

void need_dimensions(const Object* d, bool height) {
    Object* w = dict_get(d, "Width");
    if (!w) fail(kMissing);
    if (w->type != kInteger) fail(kType);
    if (!height) return;
    Object* h = dict_get(d, "Height");
    if (!h) fail(kMissing);
    if (h->type != kInteger) fail(kType);
}

}  // namespace

void reset_pending_coding() { g_pending = PendingCoding(); }

void install_filter(StreamContext* sc, const Object* d) {
    Object* filter = dict_get(d, "Filter");
    if (!filter) return;
    Object* parms = dict_get(d, "DecodeParms");
    if (filter->type == kArray) {
        if (filter->length != 1) fail_because(kUnsupported, "a stream of %d filters is not read", filter->length);
        Object* only = array_get(filter, 0);
        if (!only || only->type != kName) return;
        filter = only;
        if (parms && parms->type == kArray) parms = array_get(parms, 0);
    } else if (filter->type != kName) {
        fail(kUnsupported);
    } else if (parms && parms->type == kArray) {
        parms = array_get(parms, 0);
    }
    if (parms && parms->type == kNull) parms = nullptr;
    Stage* base = new (alloc(sizeof(SourceStage))) SourceStage(sc->window);
    Stage* stage = nullptr;
    if (filter->is_name("ASCIIHexDecode")) {
        stage = new (alloc(sizeof(HexStage))) HexStage(base);
    } else if (filter->is_name("ASCII85Decode")) {
        stage = new (alloc(sizeof(Base85Stage))) Base85Stage(base);
    } else if (filter->is_name("RunLengthDecode")) {
        stage = new (alloc(sizeof(RunLengthStage))) RunLengthStage(base);
    } else if (filter->is_name("FlateDecode")) {
        stage = with_predictor(new (alloc(sizeof(FlateStage))) FlateStage(base), parms);
    } else if (filter->is_name("LZWDecode")) {
        stage = with_predictor(new (alloc(sizeof(LzwStage))) LzwStage(base), parms);
    } else if (filter->is_name("DCTDecode")) {
        need_dimensions(d, false);
        g_pending = PendingCoding();
        g_pending.coding = kCodingDCT;
    } else if (filter->is_name("CCITTFaxDecode")) {
        need_dimensions(d, true);
        int k = 0, black = -1, columns = 1728, rows = 0;
        if (parms && parms->type == kDictionary) {
            Object* ko = dict_get(parms, "K");
            if (ko && ko->type == kInteger) k = ko->v.i;
            Object* bo = dict_get(parms, "BlackIs1");
            if (bo && bo->type == kBoolean) black = bo->v.i;
            Object* co = dict_get(parms, "Columns");
            if (co && co->type == kInteger) columns = co->v.i;
            Object* ro = dict_get(parms, "Rows");
            if (ro && ro->type == kInteger) rows = ro->v.i;
        }
        if (k > 0) fail_because(kUnsupported, "MR-coded (CCITT /K %d) images are not read", k);
        g_pending.coding = k < 0 ? kCodingG4 : kCodingG3;
        g_pending.black_is_1 = black;
        g_pending.columns = columns;
        g_pending.rows = rows;
    } else if (filter->is_name("JBIG2Decode") || filter->is_name("JPXDecode")) {
        need_dimensions(d, true);
        fail_because(kUnsupported, "/%s images are not read", filter->is_name("JPXDecode") ? "JPXDecode" : "JBIG2Decode");
    }
    if (stage) sc->stage = stage;
}

// --- Colour spaces ---

namespace {

int family_of(const Object* name) {
    static const struct {
        const char* name;
        int code;
    } families[] = {{"DeviceGray", kFamilyGray}, {"G", kFamilyGray},         {"DeviceRGB", kFamilyRGB},
                    {"RGB", kFamilyRGB},         {"DeviceCMYK", kFamilyCMYK}, {"CMYK", kFamilyCMYK},
                    {"CalGray", kFamilyCalGray}, {"CalRGB", kFamilyCalRGB},   {"Lab", kFamilyLab},
                    {"ICCBased", kFamilyICC},    {"Separation", 256},         {"DeviceN", 512},
                    {"Indexed", kFamilyIndexed}, {"I", kFamilyIndexed},       {"Pattern", 2048}};
    for (const auto& f : families)
        if (name->is_name(f.name)) return f.code;
    return -1;
}

// The name's text for a report.
std::string_view name_text(const Object* name) {
    return name && name->type == kName ? std::string_view(name->bytes(), size_t(name->length)) : std::string_view("?");
}

bool number_of(const Object* o, float* v) {
    if (!o) return false;
    if (o->type == kInteger) {
        *v = float(o->v.i);
        return true;
    }
    if (o->type == kReal) {
        *v = o->v.r;
        return true;
    }
    return false;
}

// Exactly n numbers, else code 1.
void numbers(const Object* a, int n, float* out) {
    if (!a || a->type != kArray || a->length != n) fail(kSyntax);
    for (int i = 0; i < n; ++i)
        if (!number_of(array_get(a, i), &out[i])) fail(kSyntax);
}

bool gamma_in_range(float g) { return g >= 2.222f - 0.005f && g < 2.222f + 0.005f; }

void check_white_black(const Object* d) {
    Object* white = dict_get(d, "WhitePoint");
    if (!white) fail(kMissing);
    float w[3], b[3] = {0, 0, 0};
    numbers(white, 3, w);
    Object* black = dict_get(d, "BlackPoint");
    if (black) numbers(black, 3, b);
    if (!(w[0] == 0.9505f && w[1] == 1.0f && w[2] == 1.089f) || b[0] != 0 || b[1] != 0 || b[2] != 0)
        fail(kUnsupported);
}

Object* family_parameters(const Object* a, bool allow_stream) {
    Object* d = array_get(a, 1);
    if (a->length != 2 || !d || !(d->type == kDictionary || (allow_stream && d->type == kStream))) fail(kSyntax);
    return d;
}

int resolve_array(const Object* a, int allowed) {
    Object* head = array_get(a, 0);
    if (!head || head->type != kName) fail(kType);
    int family = family_of(head);
    if ((family & allowed) == 0) return -1;
    switch (family) {
    case kFamilyGray: set_color_space(kSpaceGray); return 0;
    case kFamilyRGB: set_color_space(kSpaceRGB); return 0;
    case kFamilyCalGray: {
        Object* d = family_parameters(a, false);
        check_white_black(d);
        Object* g = dict_get(d, "Gamma");
        float gamma = 0;
        if (g && !number_of(g, &gamma)) fail(kSyntax);
        if (!g || !gamma_in_range(gamma)) fail(kUnsupported);
        set_color_space(kSpaceCalGray);
        return 0;
    }
    case kFamilyCalRGB: {
        static const float kMatrix[9] = {0.4124f, 0.2126f, 0.0193f, 0.3576f, 0.71519f,
                                         0.1192f, 0.1805f, 0.0722f, 0.9505f};
        Object* d = family_parameters(a, false);
        check_white_black(d);
        Object* g = dict_get(d, "Gamma");
        Object* m = dict_get(d, "Matrix");
        float gamma[3], matrix[9];
        if (g) numbers(g, 3, gamma);
        if (m) numbers(m, 9, matrix);
        if (!g || !m) fail(kUnsupported);
        for (float v : gamma)
            if (!gamma_in_range(v)) fail(kUnsupported);
        for (int i = 0; i < 9; ++i)
            if (matrix[i] < kMatrix[i] - 0.00005f || matrix[i] > kMatrix[i] + 0.00005f) fail(kUnsupported);
        set_color_space(kSpaceCalRGB);
        return 0;
    }
    case kFamilyLab: {
        Object* d = family_parameters(a, false);
        Object* white = dict_get(d, "WhitePoint");
        if (!white) fail(kMissing);
        float v[4];
        numbers(white, 3, v);
        Object* black = dict_get(d, "BlackPoint");
        if (black) numbers(black, 3, v);
        Object* range = dict_get(d, "Range");
        if (range) numbers(range, 4, v);
        set_color_space(kSpaceLab);
        return 0;
    }
    case kFamilyICC: {
        Object* d = family_parameters(a, true);
        Object* n = dict_get(d, "N");
        if (!n || n->type != kInteger) fail(kSyntax);
        Object* alternate = dict_get(d, "Alternate");
        if (d->stream) d->stream->close();
        if (alternate &&
            resolve_color_space(alternate, kFamilyGray | kFamilyRGB | kFamilyCMYK | kFamilyCalGray |
                                               kFamilyCalRGB | kFamilyLab) == 0)
            return 0;
        if (n->v.i == 1) {
            set_color_space(kSpaceGray);
            return 0;
        }
        if (n->v.i == 3) {
            set_color_space(kSpaceRGB);
            return 0;
        }
        if (n->v.i == 4) fail_because(kUnsupported, "four-component (CMYK) ICC colour spaces are not read");
        fail_because(kSyntax, "an ICC colour space of %d components", n->v.i);
    }
    default: {
        const std::string_view name = name_text(head);
        fail_because(kUnsupported, "the /%.*s colour space is not read", int(name.size()), name.data());
    }
    }
}

Object* top_resources() { return reinterpret_cast<Object*>(parser().resources.peek()); }

}  // namespace

int resolve_color_space(const Object* space, int allowed) {
    if (!space) fail(kMissing);
    if (space->type == kName) {
        int family = family_of(space);
        if (family == kFamilyGray || family == kFamilyRGB) {
            set_color_space(family == kFamilyGray ? kSpaceGray : kSpaceRGB);
            return 0;
        }
        const std::string_view name = name_text(space);
        // A device colour space's name always stands for that space, never for a resource.
        if (family == kFamilyCMYK) fail_because(kUnsupported, "/DeviceCMYK images are not read");
        Object* spaces = dict_get(top_resources(), "ColorSpace");
        if (!spaces)
            fail_because(kMissing, "the colour space /%.*s is not among the page's resources", int(name.size()), name.data());
        if (spaces->type != kDictionary) fail(kType);
        Object* named = dict_get(spaces, name);
        if (!named)
            fail_because(kMissing, "the colour space /%.*s is not among the page's resources", int(name.size()), name.data());
        if (named->type == kName) {
            int f = family_of(named);
            if (f != kFamilyGray && f != kFamilyRGB) fail(kType);
            set_color_space(f == kFamilyGray ? kSpaceGray : kSpaceRGB);
            return 0;
        }
        if (named->type != kArray) fail(kType);
        return resolve_array(named, allowed);
    }
    if (space->type != kArray) fail(kType);
    return resolve_array(space, allowed);
}

void components_to_color(int count, const float* v) {
    auto unit = [](float x) { return to_int32(double(x) * 255 + 0.5); };
    int space = current_color_space();
    if (count == 1) {
        if (space != kSpaceGray && space != kSpaceCalGray) set_color_space(kSpaceGray);
        int g = unit(v[0]);
        set_fill(g, g, g);
    } else if (count == 3) {
        if (space == kSpaceLab) {
            set_fill(to_int32(double(v[0]) * 2.55), to_int32(double(v[1]) + 128), to_int32(double(v[2]) + 128));
        } else {
            if (space != kSpaceRGB && space != kSpaceCalRGB) set_color_space(kSpaceRGB);
            set_fill(unit(v[0]), unit(v[1]), unit(v[2]));
        }
    } else {
        fail(kSyntax);
    }
}

// --- Images and thumbnails ---

namespace {

constexpr int kImageFamilies = kFamilyGray | kFamilyRGB | kFamilyCMYK | kFamilyCalGray | kFamilyCalRGB |
                               kFamilyLab | kFamilyICC;

// The largest side the raster library's coders and readers take (a JPEG frame's, a line's).
constexpr int kMaxSide = 65535;
// Marker segments looked at before a JPEG frame header; an image whose frame lies further in is
// not one this reader takes.
constexpr int kMaxMarkers = 64;

int32_t required_int(const Object* d, const char* key) {
    Object* o = dict_get(d, key);
    if (!o) fail_because(kMissing, "it has no /%s", key);
    if (o->type != kInteger) fail_because(kType, "its /%s is no integer", key);
    return o->v.i;
}

struct Frame {
    int precision = 0, height = 0, width = 0, components = 0;
};

// The frame header of the JPEG data at (start, length) of the file, found by its markers; code
// 3 with the cause when there is none.
Frame jpeg_frame(int64_t start, int64_t length) {
    const int64_t end = start + length;
    unsigned char b[8];
    auto read_at = [&](int64_t at, int n) {
        if (at + n > end) fail_because(kValue, "its JPEG data ends before its frame header");
        file_read(at, b, n);
    };
    read_at(start, 2);
    if (b[0] != 0xFF || b[1] != 0xD8) fail_because(kValue, "its /DCTDecode data does not begin as JPEG data");
    int64_t at = start + 2;
    for (int markers = 0; markers < kMaxMarkers; ++markers) {
        read_at(at, 2);
        if (b[0] != 0xFF) fail_because(kValue, "its JPEG data has no marker at %ld", (long)at);
        if (b[1] == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        const int marker = b[1];
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA) break;
        read_at(at, 2);
        const int segment = (b[0] << 8) | b[1];
        if (segment < 2) fail_because(kValue, "its JPEG data has a marker segment of %d bytes", segment);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            read_at(at + 2, 6);
            return Frame{b[0], (b[1] << 8) | b[2], (b[3] << 8) | b[4], b[5]};
        }
        at += segment;
    }
    fail_because(kValue, "its JPEG data has no frame header");
}

// The image's /Width, /Height and /BitsPerComponent against its data, where the data says them
// (a JPEG frame header, a CCITT stream's /Columns and /Rows), and against the library's sides;
// `components` is what its colour space takes (1 for a mask). Code 3 or 20 with the cause.
void check_size(int width, int height, int bits, int components, const PendingCoding& coding, int64_t position,
                int64_t length) {
    if (width < 1 || height < 1) fail_because(kValue, "its /Width and /Height are %d x %d", width, height);
    if (coding.coding == kCodingDCT) {
        const Frame f = jpeg_frame(position, length);
        if (f.width != width || (f.height != 0 && f.height != height))
            fail_because(kValue, "its /Width and /Height are %d x %d, its JPEG frame %d x %d", width, height, f.width, f.height);
        if (f.precision != bits)
            fail_because(kValue, "its /BitsPerComponent is %d, its JPEG frame's precision %d bits", bits, f.precision);
        if (f.components != components)
            fail_because(kValue, "its colour space has %d components, its JPEG frame %d", components, f.components);
    } else if (coding.coding == kCodingG3 || coding.coding == kCodingG4) {
        if (coding.columns != width || (coding.rows > 0 && coding.rows != height))
            fail_because(kValue, "its /Width and /Height are %d x %d, its CCITT data's /Columns and /Rows %d x %d", width,
                         height, coding.columns, coding.rows > 0 ? coding.rows : height);
        if (bits != 1) fail_because(kValue, "its /BitsPerComponent is %d, CCITT data has 1", bits);
    }
    if (width > kMaxSide || height > kMaxSide)
        fail_because(kUnsupported, "it is %d x %d pixels, and the reader takes at most %d a side", width, height, kMaxSide);
}

// The components of the current colour space for an image in it.
int space_components() {
    const int s = current_color_space();
    return s == kSpaceGray || s == kSpaceCalGray ? 1 : 3;
}

// An image drawn through a Mask stream: the stream's stencil first, as the image's mask record.
// A stencil paints where its sample is 0 unless its Decode is [1 0]; decoded CCITT data has 1
// for black, which is sample 0 unless BlackIs1 says otherwise.
void paint_stencil_of(Object* stencil, const PendingCoding& coding) {
    int width = required_int(stencil, "Width");
    int height = required_int(stencil, "Height");
    const Where place("its /Mask");
    if (required_int(stencil, "BitsPerComponent") != 1) fail_because(kType, "a mask of other than 1 bit per component");
    if (coding.coding == kCodingDCT) fail_because(kUnsupported, "a mask coded as JPEG is not read");
    check_size(width, height, 1, 1, coding, stencil->stream->data_start, stencil->stream->data_length);
    bool invert = false;
    if (Object* decode = dict_get(stencil, "Decode")) {
        float d[2];
        if (decode->type != kArray || decode->length != 2 || !number_of(array_get(decode, 0), &d[0]) ||
            !number_of(array_get(decode, 1), &d[1]))
            fail(kType);
        if (d[0] == 1 && d[1] == 0)
            invert = true;
        else if (!(d[0] == 0 && d[1] == 1))
            fail(kType);
    }
    const bool coded = coding.coding != kCodingNone;
    const bool zero_paints = !invert;
    const bool one_paints = coded ? (zero_paints != (coding.black_is_1 == 1)) : !zero_paints;
    emit_image_mask(width, height, coding.coding, stencil->stream->data_start, stencil->stream->data_length, one_paints);
    stencil->stream->close();
}

void paint_image(const Object* x) {
    // Looking up a Mask stream opens it, and with it its own coding: the image's is kept.
    const PendingCoding own = g_pending;
    int width = required_int(x, "Width");
    int height = required_int(x, "Height");
    int bits = required_int(x, "BitsPerComponent");
    if (bits != 1 && bits != 8) fail_because(kUnsupported, "images of %d bits per component are not read", bits);
    Object* image_mask = dict_get(x, "ImageMask");
    bool mask = image_mask && image_mask->type == kBoolean && image_mask->v.i;
    Object* space = dict_get(x, "ColorSpace");
    reset_pending_coding();
    Object* key_mask = dict_get(x, "Mask");
    const PendingCoding stencil = g_pending;
    Object* soft = dict_get(x, "SMask");
    g_pending = own;
    Object* decode = dict_get(x, "Decode");
    (void)dict_get(x, "DecodeParms");
    g_image = ImageState();
    g_image.bits = bits;
    if (!mask) {
        if (!space) fail_because(kMissing, "it has no /ColorSpace");
        if (resolve_color_space(space, kImageFamilies) != 0) {
            const std::string_view name = name_text(space->type == kArray ? array_get(space, 0) : space);
            fail_because(kUnsupported, "images in the /%.*s colour space are not read", int(name.size()), name.data());
        }
    } else if (bits != 1 || space || key_mask) {
        fail_because(kType, "an image mask has more than 1 bit per component, a colour space or a mask");
    }
    if (decode) {
        if (decode->type != kArray) fail(kType);
        // The image state holds eight values; a longer array describes no image read here.
        if (decode->length > 8) fail(kSyntax);
        g_image.decode_present = true;
        for (int i = 0; i < decode->length; ++i)
            if (!number_of(array_get(decode, i), &g_image.decode[i])) fail(kType);
        if (mask || bits == 1) {
            if (decode->length != 2) fail(kType);
            if (g_image.decode[0] == 1 && g_image.decode[1] == 0)
                g_image.invert = true;
            else if (!(g_image.decode[0] == 0 && g_image.decode[1] == 1))
                fail(kType);
        }
    }
    if (key_mask) {
        if (key_mask->type == kArray) {
            if (key_mask->length > 8) fail(kSyntax);
            g_image.mask_mode = 1;
            for (int i = 0; i < key_mask->length; ++i) {
                Object* k = array_get(key_mask, i);
                if (k && k->type == kInteger) g_image.keys[i] = uint8_t(k->v.i & 0xFF);
            }
        } else {
            g_image.mask_mode = 2;
        }
    }
    if (soft) g_image.mask_mode = 3;
    check_size(width, height, bits, mask ? 1 : space_components(), g_pending, x->stream->data_start, x->stream->data_length);
    int64_t position = x->stream->data_start;
    int64_t length = x->stream->data_length;
    if (mask) {
        emit_object(-1, width, height, 1, g_pending.coding, position, length, g_image.invert);
        return;
    }
    switch (g_image.mask_mode) {
    case 0: {
        if (current_color_space() == kSpaceGray && bits == 1) {
            int flag = g_image.invert ? 1 : 0;
            if (g_pending.black_is_1 == 1) flag ^= 1;
            emit_object(kSpaceGray, width, height, 1, g_pending.coding, position, length, flag);
        } else {
            emit_object(-1, width, height, 24, g_pending.coding, position, length, 0);
        }
        return;
    }
    case 2:
        // The project's mixed-raster writer draws an image through its mask this way; any other
        // object than a stream paints nothing.
        if (key_mask->type != kStream) return;
        paint_stencil_of(key_mask, stencil);
        g_pending = own;
        emit_object(-1, width, height, 24, g_pending.coding, position, length, 0);
        return;
    case 3: fail_because(kUnsupported, "images with a soft mask (/SMask) are not read");
    default: return;  // colour-key masks paint nothing
    }
}

}  // namespace

void paint_xobject(const Object* name) {
    const std::string_view text = name_text(name);
    const Where place("image /", Where::Named{text});
    Object* xobjects = dict_get(top_resources(), "XObject");
    if (!xobjects) fail_because(kMissing, "the page's resources have no /XObject");
    if (xobjects->type != kDictionary) fail(kType);
    Object* x = dict_get(xobjects, std::string_view(name->bytes(), size_t(name->length)));
    if (!x) fail_because(kMissing, "the page's resources have no XObject of that name");
    if (x->type != kStream) fail(kType);
    Object* type = dict_get(x, "Type");
    if (type && !type->is_name("XObject")) fail(kType);
    Object* subtype = dict_get(x, "Subtype");
    if (!subtype) fail(kMissing);
    if (subtype->type != kName) fail(kType);
    if (subtype->is_name("Image"))
        paint_image(x);
    else if (subtype->is_name("Form"))
        fail_because(kUnsupported, "form XObjects are not read");
    x->stream->close();
}

void paint_thumbnail(const Page& page) {
    if (!page.thumb) return;
    const Where place("its thumbnail");
    if (page.thumb->type != kReference) fail(kType);
    Object* t = resolve(page.thumb);
    if (t->type != kStream) fail(kType);
    int width = required_int(t, "Width");
    int height = required_int(t, "Height");
    int bits = required_int(t, "BitsPerComponent");
    if (bits != 1 && bits != 8) return;
    Object* space = dict_get(t, "ColorSpace");
    if (!space) fail(kMissing);
    if (resolve_color_space(space, kImageFamilies) != 0) fail(kSyntax);
    int cs = current_color_space();
    if (cs == kSpaceGray || cs == kSpaceRGB)
        check_size(width, height, bits, cs == kSpaceGray ? 1 : 3, g_pending, t->stream->data_start, t->stream->data_length);
    if (cs == kSpaceGray || cs == kSpaceRGB)
        emit_object(cs, width, height, bits == 8 ? 0 : -1, g_pending.coding, t->stream->data_start,
                    t->stream->data_length, 0);
    t->stream->close();
}

}  // namespace rst_pdf

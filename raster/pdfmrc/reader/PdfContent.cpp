// The PDF parser's page procedure and content-stream interpreter: the content form of the
// object parser, the operand stack, the graphics state, the operator table and the page's
// record chain (on the heap, since it outlives the page's region).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "PdfImage.h"
#include "PdfParser.h"

namespace rst_pdf {

namespace {

constexpr float kScale = 8.333333f;  // 600 / 72
constexpr int kStates = 20;
// The chain's records are the parser's one heap use; a page may not make more.
constexpr int kMaxRecords = 4096;

struct GState {
    uint8_t fill[3];
    float ctm[6];
    int space;
};

struct Content {
    GState states[kStates];
    int depth = 0;
    bool text = false;
    bool compat = false;
    int open = 0;
    int objects = 0;
    int records = 0;
    rst_pdf_record* tail = nullptr;
    bool region_open = false;
    Region* page_region = nullptr;
} g;

GState& gs() { return g.states[g.depth]; }

rst_pdf_record* append_record(uint32_t count) {
    if (++g.records > kMaxRecords) fail_because(kMemory, "the page places more than %d objects", kMaxRecords);
    rst_pdf_record* r = static_cast<rst_pdf_record*>(std::calloc(1, sizeof(rst_pdf_record)));
    if (!r) fail(kMemory);
    r->count = count;
    if (g.tail)
        g.tail->next = r;
    else
        parser().chain = r;
    g.tail = r;
    return r;
}

uint32_t float_word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

}  // namespace

void free_chain(rst_pdf_record* r) {
    while (r) {
        rst_pdf_record* next = r->next;
        std::free(r);
        r = next;
    }
}

int current_color_space() { return gs().space; }
void set_color_space(int code) { gs().space = code; }
void set_fill(int r, int gr, int b) {
    gs().fill[0] = uint8_t(r & 0xFF);
    gs().fill[1] = uint8_t(gr & 0xFF);
    gs().fill[2] = uint8_t(b & 0xFF);
}

int emit_object(int color_space, int width, int height, int bits, int encoding, int64_t position, int64_t length,
                int decode_flag) {
    uint32_t type;
    if (bits > 1)
        type = 1;
    else if (bits == 1)
        type = color_space == -1 ? 3 : (decode_flag ? 9 : 7);
    else
        type = bits == 0 ? 6 : 8;
    uint32_t compression;
    switch (encoding) {
    case kCodingNone: compression = 1; break;
    case kCodingDCT: compression = 32; break;
    case kCodingG3: compression = 16; break;
    case kCodingG4: compression = 17; break;
    default: fail(kUnsupported);
    }
    int space = color_space == -1 ? current_color_space() : color_space;
    uint32_t code = 32;
    switch (space) {
    case kSpaceGray: code = 16; break;
    case kSpaceRGB: code = 32; break;
    case kSpaceCalGray: code = 18; break;
    case kSpaceCalRGB: code = 33; break;
    case kSpaceLab: code = 36; break;
    default: break;
    }
    rst_pdf_record* r = append_record(24);
    uint32_t* w = r->words;
    w[0] = type;
    w[5] = uint32_t(width);
    w[6] = uint32_t(height);
    w[7] = uint32_t((int64_t(width) + 7) / 8);
    w[8] = compression;
    w[9] = code;
    const GState& s = gs();
    w[13] = s.fill[0];
    w[14] = s.fill[1];
    w[15] = s.fill[2];
    w[16] = uint32_t(length);
    w[17] = uint32_t(position);
    if (bits >= 1) {
        for (int i = 0; i < 4; ++i) w[18 + i] = float_word(s.ctm[i]);
        w[22] = uint32_t(to_int32(s.ctm[4]));
        w[23] = uint32_t(to_int32(s.ctm[5]));
    }
    reset_pending_coding();
    return ++g.objects;
}

int emit_image_mask(int width, int height, int encoding, int64_t position, int64_t length, bool paint_is_1) {
    // The canvas reads a mask's bits through the colour type of its record: reversed gray for a
    // 1 that paints, gray for a 0 that does.
    constexpr uint32_t kMaskType = 2, kGrayReverse1 = 1, kGray1 = 2;
    const int count = emit_object(kSpaceGray, width, height, 1, encoding, position, length, 0);
    g.tail->words[0] = kMaskType;
    g.tail->words[9] = paint_is_1 ? kGrayReverse1 : kGray1;
    return count;
}

// --- Operands ---

namespace {

BlockStack* operands() { return parser().operands; }

Object* pop_object() {
    Object* o = reinterpret_cast<Object*>(stack_pop(operands()));
    if (!o) fail(kUnderflow);
    return o;
}

void clear_operands() {
    while (stack_pop(operands())) {
    }
}

float clamp_unit(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

void push_state() {
    if (g.depth >= kStates - 1) fail(kOverflow);
    g.states[g.depth + 1] = g.states[g.depth];
    ++g.depth;
}

void concatenate(const float* m) {
    float* t = gs().ctm;
    float A = t[0], B = t[1], C = t[2], D = t[3], E = t[4], F = t[5];
    t[0] = m[0] * A + m[1] * C;
    t[1] = m[0] * B + m[1] * D;
    t[2] = m[2] * A + m[3] * C;
    t[3] = m[2] * B + m[3] * D;
    t[4] = m[4] * A + m[5] * C + E;
    t[5] = m[4] * B + m[5] * D + F;
}

enum Action {
    kNothing,
    kUnsupportedOp,
    kPush,
    kPop,
    kConcat,
    kGray,
    kGrayStroke,
    kRGB,
    kRGBStroke,
    kSpace,
    kColor,
    kColorStroke,
    kColorN,
    kColorNStroke,
    kDo,
    kBeginText,
    kEndText,
    kBeginCompat,
    kEndCompat,
};

}  // namespace

// Operands in PDF order: n number, i integer, m name, s string, a array, d dictionary, x a
// dictionary or a name.
struct OperatorEntry {
    const char* name;
    const char* operands;
    int action;
};

namespace {

const OperatorEntry kOperators[] = {
    {"q", "", kPush},           {"Q", "", kPop},           {"cm", "nnnnnn", kConcat},
    {"g", "n", kGray},          {"G", "n", kGrayStroke},    {"rg", "nnn", kRGB},
    {"RG", "nnn", kRGBStroke},  {"k", "nnnn", kUnsupportedOp}, {"K", "nnnn", kUnsupportedOp},
    {"cs", "", kSpace},         {"CS", "", kSpace},         {"sc", "", kColor},
    {"SC", "", kColorStroke},   {"scn", "", kColorN},       {"SCN", "", kColorNStroke},
    {"Do", "m", kDo},           {"BT", "", kBeginText},     {"ET", "", kEndText},
    {"BX", "", kBeginCompat},   {"EX", "", kEndCompat},     {"BMC", "m", kNothing},
    {"MP", "m", kNothing},      {"BDC", "mx", kNothing},    {"DP", "md", kNothing},
    {"EMC", "", kNothing},      {"ID", "", kNothing},       {"EI", "", kNothing},
    {"Tm", "nnnnnn", kNothing}, {"BI", "", kUnsupportedOp}, {"gs", "m", kUnsupportedOp},
    {"ri", "m", kUnsupportedOp}, {"sh", "m", kUnsupportedOp}, {"w", "n", kUnsupportedOp},
    {"M", "n", kUnsupportedOp}, {"i", "n", kUnsupportedOp}, {"J", "i", kUnsupportedOp},
    {"j", "i", kUnsupportedOp}, {"d", "an", kUnsupportedOp}, {"m", "nn", kUnsupportedOp},
    {"l", "nn", kUnsupportedOp}, {"c", "nnnnnn", kUnsupportedOp}, {"v", "nnnn", kUnsupportedOp},
    {"y", "nnnn", kUnsupportedOp}, {"re", "nnnn", kUnsupportedOp}, {"h", "", kUnsupportedOp},
    {"S", "", kUnsupportedOp},  {"f", "", kUnsupportedOp},  {"F", "", kUnsupportedOp},
    {"f*", "", kUnsupportedOp}, {"B", "", kUnsupportedOp},  {"B*", "", kUnsupportedOp},
    {"n", "", kUnsupportedOp},  {"W", "", kUnsupportedOp},  {"W*", "", kUnsupportedOp},
    {"s", "", kUnsupportedOp},  {"b", "", kUnsupportedOp},  {"b*", "", kUnsupportedOp},
    {"Tc", "n", kUnsupportedOp}, {"Tw", "n", kUnsupportedOp}, {"Tz", "n", kUnsupportedOp},
    {"TL", "n", kUnsupportedOp}, {"Tf", "mn", kUnsupportedOp}, {"Tr", "i", kUnsupportedOp},
    {"Ts", "i", kUnsupportedOp}, {"Td", "nn", kUnsupportedOp}, {"TD", "nn", kUnsupportedOp},
    {"T*", "", kUnsupportedOp}, {"Tj", "s", kUnsupportedOp}, {"'", "s", kUnsupportedOp},
    {"\"", "nns", kUnsupportedOp}, {"TJ", "a", kUnsupportedOp}, {"d0", "nn", kUnsupportedOp},
    {"d1", "nnnnnn", kUnsupportedOp},
};
static_assert(sizeof kOperators / sizeof kOperators[0] == 73, "the operator table has 73 entries");

void pop_operands(const char* pattern, float* numbers, Object** objects) {
    int n = int(std::strlen(pattern));
    for (int i = n - 1; i >= 0; --i) {
        Object* o = pop_object();
        objects[i] = o;
        switch (pattern[i]) {
        case 'n':
            if (o->type == kInteger)
                numbers[i] = float(o->v.i);
            else if (o->type == kReal)
                numbers[i] = o->v.r;
            else
                fail(kType);
            break;
        case 'i':
            if (o->type != kInteger) fail(kType);
            break;
        case 'm':
            if (o->type != kName) fail(kType);
            break;
        case 's':
            if (o->type != kString) fail(kType);
            break;
        case 'a':
            if (o->type != kArray) fail(kType);
            break;
        case 'd':
            if (o->type != kDictionary) fail(kType);
            break;
        case 'x':
            if (o->type != kDictionary && o->type != kName) fail(kType);
            break;
        default: break;
        }
    }
}

// All operands on the stack as numbers (the top one last); a name among them for scn.
int pop_components(float* values, bool allow_name, bool* named) {
    size_t count = stack_count(operands());
    *named = false;
    int n = 0;
    Object* items[64];
    // More components than any colour space has cannot be a colour; code 1 as for 2 or 4.
    if (count > 64) {
        clear_operands();
        fail(kSyntax);
    }
    for (size_t i = 0; i < count; ++i) items[count - 1 - i] = pop_object();
    for (size_t i = 0; i < count; ++i) {
        Object* o = items[i];
        if (o->type == kInteger)
            values[n++] = float(o->v.i);
        else if (o->type == kReal)
            values[n++] = o->v.r;
        else if (allow_name && o->type == kName)
            *named = true;
        else
            fail(kType);
    }
    return n;
}

void components(bool set_fill_colour) {
    // sc without clamping: each component keeps its low 8 bits.
    float v[64];
    bool named;
    int n = pop_components(v, false, &named);
    if (!set_fill_colour) {
        uint8_t keep[3];
        std::memcpy(keep, gs().fill, 3);
        components_to_color(n, v);
        std::memcpy(gs().fill, keep, 3);
    } else {
        components_to_color(n, v);
    }
}

void run(const OperatorEntry& op) {
    float num[6] = {};
    Object* obj[6] = {};
    pop_operands(op.operands, num, obj);
    switch (op.action) {
    case kNothing: return;
    case kUnsupportedOp:
        fail_because(kUnsupported, "the operator %s draws what the reader does not take (it reads pages of placed images)",
                     op.name);
    case kPush: push_state(); return;
    case kPop:
        if (g.depth > 0) --g.depth;
        return;
    case kConcat: concatenate(num); return;
    case kGray:
    case kGrayStroke: {
        set_color_space(kSpaceGray);
        if (op.action == kGrayStroke) fail_because(kUnsupported, "stroking colours (%s) are not read", op.name);
        float v = clamp_unit(num[0]);
        components_to_color(1, &v);
        return;
    }
    case kRGB:
    case kRGBStroke: {
        set_color_space(kSpaceRGB);
        if (op.action == kRGBStroke) fail_because(kUnsupported, "stroking colours (%s) are not read", op.name);
        float v[3] = {clamp_unit(num[0]), clamp_unit(num[1]), clamp_unit(num[2])};
        components_to_color(3, v);
        return;
    }
    case kSpace: {
        Object* o = pop_object();
        if (o->type != kName && o->type != kArray) fail(kType);
        (void)resolve_color_space(o, kFamilyGray | kFamilyRGB | kFamilyCMYK | kFamilyCalGray | kFamilyCalRGB |
                                         kFamilyLab | kFamilyICC);
        return;
    }
    case kColor: components(true); return;
    case kColorStroke:
        components(false);
        fail_because(kUnsupported, "stroking colours (%s) are not read", op.name);
    case kColorN:
    case kColorNStroke: {
        float v[64];
        bool named;
        int n = pop_components(v, true, &named);
        if (named) fail_because(kUnsupported, "pattern colours (%s with a name) are not read", op.name);
        uint8_t keep[3];
        std::memcpy(keep, gs().fill, 3);
        components_to_color(n, v);
        if (op.action == kColorNStroke) std::memcpy(gs().fill, keep, 3);
        return;
    }
    case kDo: paint_xobject(obj[0]); return;
    case kBeginText: g.text = true; return;
    case kEndText: g.text = false; return;
    case kBeginCompat: g.compat = true; return;
    case kEndCompat: g.compat = false; return;
    default: return;
    }
}

// The content form: marks for [ and <<, containers built from the operand stack.
Object* content_object(StreamContext& s) {
    int kind = next_token(s);
    TokenBuffer& t = parser().token;
    switch (kind) {
    case kTokenKeyword: {
        // A keyword holds no NUL (NUL is white space): its length and bytes say which it is.
        const auto is = [&t](std::string_view k) {
            return size_t(t.length) == k.size() && std::memcmp(t.bytes, k.data(), k.size()) == 0;
        };
        if (is("null")) return new_object(kNull);
        if (is("true") || is("false")) {
            Object* o = new_object(kBoolean);
            o->v.i = t.bytes[0] == 't';
            return o;
        }
        if (is("R")) return new_object(kReference);
        if (is("stream")) return new_object(kStream);
        const OperatorEntry* op = find_operator(t.bytes);
        if (op) {
            Object* o = new_object(kOperator);
            o->v.p = op;
            return o;
        }
        if (g.compat) return new_object(kNull);
        fail(kSyntax);
    }
    case kTokenInteger: return make_integer(integer_of_token());
    case kTokenReal: return make_real(real_of_token());
    case kTokenString: return make_string_from_token(false);
    case kTokenHexString: return make_string_from_token(true);
    case kTokenName: return make_name_from_token();
    case kTokenArrayOpen:
    case kTokenDictOpen: {
        Object* m = new_object(kMark);
        m->length = kind == kTokenArrayOpen ? 1 : 2;
        return m;
    }
    case kTokenArrayClose:
    case kTokenDictClose: {
        // Objects down to the nearest mark, in the order they were read.
        size_t available = stack_count(operands());
        size_t n = 0;
        Object** items = static_cast<Object**>(alloc(sizeof(Object*) * (available ? available : 1)));
        for (;;) {
            Object* o = reinterpret_cast<Object*>(stack_pop(operands()));
            if (!o) fail(kUnderflow);
            if (o->type == kMark) break;
            items[n++] = o;
        }
        for (size_t i = 0; i < n / 2; ++i) std::swap(items[i], items[n - 1 - i]);
        --g.open;
        Object* c = make_container(items, int(n), kind == kTokenDictClose);
        c->type = kind == kTokenDictClose ? kDictionary : kArray;
        return c;
    }
    case kTokenEnd: return new_object(kEnd);
    default: fail(kSyntax);  // { and } are not content syntax
    }
}

void new_unit() {
    clear_operands();
    if (g.region_open) region_release();
    region_push();
    g.region_open = true;
}

void interpret_stream(StreamContext& s) {
    if (!g.region_open) {
        region_push();
        g.region_open = true;
    }
    bool last_operator = false;
    for (;;) {
        try {
            Object* o = content_object(s);
            if (o->type == kEnd) break;
            if (o->type == kOperator) {
                last_operator = true;
                run(*static_cast<const OperatorEntry*>(o->v.p));
                if (g.open == 0) new_unit();
            } else {
                last_operator = false;
                if (o->type == kMark) ++g.open;
                stack_push(operands(), reinterpret_cast<uintptr_t>(o));
            }
        } catch (const Failure&) {
            // Inside a text object a failure abandons only what was in progress.
            if (!g.text) throw;
            g.open = 0;
            new_unit();
            last_operator = true;
        }
    }
    if (last_operator && g.region_open) {
        region_release();
        g.region_open = false;
    }
}

void interpret_contents(Object* contents) {
    if (!contents) return;
    g.open = 0;
    g.compat = false;
    g.region_open = false;
    Region* saved = swap_current(g.page_region);
    Object* c = resolve(contents);
    swap_current(saved);
    if (c->type == kStream) {
        interpret_stream(*c->stream);
        c->stream->close();
    } else if (c->type == kArray) {
        int i = 0;
        for (Node* e = c->list(); e; e = e->next, ++i) {
            saved = swap_current(g.page_region);
            Object* part = array_get(c, i);
            swap_current(saved);
            if (part && part->type == kStream) {
                interpret_stream(*part->stream);
                part->stream->close();
            }
        }
    } else if (c->type != kNull) {
        fail(kType);
    }
    if (g.region_open) {
        clear_operands();
        region_release();
        g.region_open = false;
    }
}

}  // namespace

const OperatorEntry* find_operator(const char* name) {
    for (const OperatorEntry& op : kOperators)
        if (op.name[0] == name[0] && !std::strcmp(op.name, name)) return &op;
    return nullptr;
}

void interpret_page(int n, rst_pdf_record** chain) {
    Parser& p = parser();
    region_push();
    g = Content();
    g.page_region = current_region();
    *chain = nullptr;
    const Page& page = *p.pages[n - 1];
    if (!page.has_media) fail_because(kMissing, "it has no /MediaBox");
    float box[4];
    std::memcpy(box, page.media, sizeof box);
    if (page.has_crop) {
        for (int i = 0; i < 2; ++i) box[i] = std::fmax(box[i], page.crop[i]);
        for (int i = 2; i < 4; ++i) box[i] = std::fmin(box[i], page.crop[i]);
    }
    if (!(box[0] < box[2] && box[1] < box[3])) fail_because(kValue, "its visible box is empty");
    int rotation = page.rotation == -1 ? 0 : page.rotation;
    int reduced = ((rotation % 360) + 360) % 360;
    if (reduced % 90) fail_because(kRotate, "its /Rotate %d is no quarter turn", rotation);
    float w = box[2] - box[0], h = box[3] - box[1];
    GState& s = g.states[0];
    s.fill[0] = s.fill[1] = s.fill[2] = 0;
    s.space = kSpaceRGB;
    float t = to_float(double(h * 600) * (1.0 / 72));
    float f0 = t + kScale * box[1];
    float init[6] = {kScale, 0, 0, -kScale, -kScale * box[0], f0};
    std::memcpy(s.ctm, init, sizeof init);
    rst_pdf_record* head = append_record(8);
    head->words[0] = 0x746D692E;
    head->words[1] = 0x00010000;
    head->words[2] = uint32_t(to_int32(double(w) * kScale));
    head->words[3] = uint32_t(to_int32(double(h) * kScale));
    head->words[4] = 600;
    head->words[5] = 600;
    head->words[6] = 1;
    head->words[7] = uint32_t(page.rotation);
    reset_pending_coding();
    if (page.annots) push_state();
    if (!page.resources) fail_because(kMissing, "it has no /Resources");
    paint_thumbnail(page);
    p.resources.push(reinterpret_cast<uintptr_t>(page.resources));
    interpret_contents(page.contents);
    (void)p.resources.pop();
    rst_pdf_record* end = append_record(2);
    end->words[0] = 0xDEADFEED;
    end->words[1] = uint32_t(g.objects + 1);
    g.text = false;
    region_release();
    *chain = p.chain;
}

}  // namespace rst_pdf

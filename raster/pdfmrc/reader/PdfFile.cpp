// The PDF parser's file side: the window reader, the lexer, the file form of the object
// parser, the cross-reference sections, object streams, the page tree, the document
// information and the four entry operations.
#include <windows.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "PdfParser.h"
#include "wtext.h"

namespace rst_pdf {

namespace {

Parser g_parser;

// Limits on what the file can make the parser walk: a chain of cross-reference sections, the
// depth of the page tree, nested references (a stream Length that is itself a stream...) and
// nested containers.
constexpr int kMaxSections = 64;
constexpr int kMaxTreeDepth = 64;
constexpr int kMaxResolveDepth = 32;
constexpr int kMaxNesting = 256;

bool is_white(int c) { return c >= 0 && c <= 32; }
constexpr bool delimiter(int c) {
    return c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' ||
           c == '{' || c == '}';
}
// Whether each byte is regular (neither white space, 127 nor a delimiter), looked up a byte at a
// time by the lexer.
struct RegularBytes {
    bool of[256];
    constexpr RegularBytes() : of() {
        for (int c = 0; c < 256; ++c) of[c] = c > 32 && c != 127 && !delimiter(c);
    }
};
constexpr RegularBytes kRegular;
bool is_regular(int c) { return c >= 0 && kRegular.of[c]; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Parser& parser() { return g_parser; }

bool Object::is_name(const char* name) const {
    return type == kName && size_t(length) == std::strlen(name) && std::memcmp(v.p, name, size_t(length)) == 0;
}

int32_t to_int32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

float to_float(double v) {
    if (std::isnan(v)) return 0;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return float(v);
}

// --- File access and the window reader ---

namespace {

// n bytes at offset into the buffer; false when the file does not give them.
bool read_at(int64_t offset, void* buffer, int64_t n) {
    Parser& p = g_parser;
    FileCache& c = p.cache;
    if (c.position != offset && std::fseek(p.file, long(offset), SEEK_SET) != 0) {
        c.position = -1;
        return false;
    }
    const bool whole = n <= 0 || std::fread(buffer, 1, size_t(n), p.file) == size_t(n);
    c.position = whole ? offset + n : -1;
    return whole;
}

void read_direct(int64_t offset, void* buffer, int64_t length) {
    if (!read_at(offset, buffer, length)) fail(kIO);
}

unsigned char* cache_block(int slot) {
    FileCache& c = g_parser.cache;
    return c.data + c.place[slot] * FileCache::kBlockBytes;
}

// The cache's slot holding the block at `block`, read into its set's oldest slot when none does;
// -1 when the block cannot be read whole (the caller then reads what it asked for directly).
int cached_block(int64_t block) {
    Parser& p = g_parser;
    FileCache& c = p.cache;
    const int first = int((block / FileCache::kBlockBytes) % FileCache::kSets) * FileCache::kWays;
    int slot = first;
    for (int i = first; i < first + FileCache::kWays; ++i) {
        if (c.offset[i] == block) {
            c.used[i] = ++c.clock;
            return i;
        }
        if (c.used[i] < c.used[slot]) slot = i;
    }
    const int64_t n = std::min(FileCache::kBlockBytes, p.file_size - block);
    c.offset[slot] = -1;
    if (c.place[slot] < 0) c.place[slot] = int16_t(c.places++);
    if (!read_at(block, cache_block(slot), n)) return -1;
    c.offset[slot] = block;
    c.length[slot] = n;
    c.used[slot] = ++c.clock;
    return slot;
}

// The cache's blocks forgotten; its memory is kept for the next document, as the arena's is.
void cache_forget() {
    FileCache& c = g_parser.cache;
    for (int i = 0; i < FileCache::kBlocks; ++i) c.offset[i] = -1, c.used[i] = 0, c.place[i] = -1;
    c.places = 0;
    c.clock = 0;
}

// The cache's memory is made with the first open and kept; its blocks last while the document
// does, also while a suspended document's file is closed: the file's stamp tells that they hold.
void cache_open() {
    FileCache& c = g_parser.cache;
    c.position = -1;
    if (!c.data) {
        c.data = static_cast<unsigned char*>(std::malloc(size_t(FileCache::kBlocks * FileCache::kBlockBytes)));
        cache_forget();
    }
    c.active = c.data != nullptr;
}


}  // namespace

void file_read(int64_t offset, void* buffer, int64_t length) {
    Parser& p = g_parser;
    if (offset < 0 || offset > p.file_size) fail(kIO);
    if (length > p.file_size - offset) length = p.file_size - offset;
    if (length <= 0) return;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    // Without the cache's memory the file is read as asked.
    if (!p.cache.active) return read_direct(offset, out, length);
    while (length > 0) {
        const int64_t block = offset / FileCache::kBlockBytes * FileCache::kBlockBytes;
        const int slot = cached_block(block);
        if (slot < 0) return read_direct(offset, out, length);
        const int64_t n = std::min(length, block + p.cache.length[slot] - offset);
        std::memcpy(out, cache_block(slot) + (offset - block), size_t(n));
        out += n, offset += n, length -= n;
    }
}

void Window::open(int64_t start, int64_t length) {
    if (!buffer_) buffer_ = static_cast<unsigned char*>(alloc(kTokenBytes));
    int64_t size = g_parser.file_size;
    start_ = start < 0 ? 0 : (start > size ? size : start);
    end_ = length < 0 ? size : start_ + length;
    if (end_ > size) end_ = size;
    buffered_start_ = buffered_end_ = start_;
    seek(start_);
}

void Window::fill(int64_t at, int64_t limit, bool whole) {
    int64_t n = limit - at;
    if (n > kTokenBytes) n = kTokenBytes;
    // Reading on, a window takes what the cache's block at `at` holds, and the next block when
    // it gets there, rather than reading ahead into a block it may never need.
    if (!whole && g_parser.cache.active) n = std::min(n, FileCache::kBlockBytes - at % FileCache::kBlockBytes);
    if (n < 0) n = 0;
    try {
        file_read(at, buffer_, n);
    } catch (const Failure&) {
        // A file that failed once is not read again: its window ends here.
        end_ = at;
        buffered_start_ = buffered_end_ = at;
        throw;
    }
    buffered_start_ = at;
    buffered_end_ = at + n;
}

void Window::seek(int64_t offset) {
    if (offset < start_) offset = start_;
    if (offset > end_) offset = end_;
    current_ = offset;
    // A place the window holds already is read from it.
    if (current_ >= buffered_start_ && current_ < buffered_end_) return;
    fill(current_, end_);
}

int Window::refill() {
    fill(current_, end_);
    if (buffered_end_ <= buffered_start_) return -1;
    return buffer_[current_++ - buffered_start_];
}

int StreamContext::next() {
    if (pushed) {
        pushed = false;
        return pushed_byte;
    }
    int c = stage ? stage->next() : window->next();
    if (c >= 0 && g_parser.counting) ++g_parser.counted;
    return c;
}

int Window::previous() {
    if (current_ <= start_) return -1;
    if (current_ <= buffered_start_ || current_ > buffered_end_) {
        int64_t from = current_ - 1024;
        if (from < start_) from = start_;
        fill(from, current_, true);
    }
    return buffer_[--current_ - buffered_start_];
}

// --- The lexer ---

namespace {

// The token being read: its bytes go to the parser's token buffer through a local count, which
// the buffer's own writes cannot disturb, and the count is the buffer's once the token is whole.
struct TokenWriter {
    char* bytes = g_parser.token.bytes;
    int length = 0;
    void put(int c) {
        if (length >= kTokenBytes - 1) fail(kSyntax);
        bytes[length++] = char(c);
    }
    void drop() {
        if (length > 0) --length;
    }
};

}  // namespace

// The lexer's view of its source. A window is read straight from its buffer through a cursor,
// given back to the window whenever the window itself must act (a refill, a step back before
// the buffer) and when the token ends, also by a failure; runs of bytes of one class are taken
// in a loop of its own over the buffer.
class WindowSource {
public:
    explicit WindowSource(Window& w) : w_(w) { take(); }
    ~WindowSource() { give(); }
    WindowSource(const WindowSource&) = delete;
    WindowSource& operator=(const WindowSource&) = delete;
    int next() {
        if (p_ < e_) return *p_++;
        give();
        const int c = w_.next();
        take();
        return c;
    }
    void pushback(int c) {
        if (c < 0) return;
        if (p_ > w_.buffer_) {
            --p_;
            return;
        }
        give();
        w_.pushback(c);
        take();
    }
    // From c on, the bytes `in` takes, stored into t when given; the first byte it does not take.
    template <class In>
    int take_while(int c, In in, TokenWriter* t) {
        const unsigned char* p = p_;
        const unsigned char* e = e_;
        char* out = t ? t->bytes : nullptr;
        int n = t ? t->length : 0;
        while (in(c)) {
            if (out) {
                if (n >= kTokenBytes - 1) {
                    p_ = p, t->length = n;
                    fail(kSyntax);
                }
                out[n++] = char(c);
            }
            if (p < e) {
                c = *p++;
                continue;
            }
            p_ = p;
            if (t) t->length = n;
            c = next();
            p = p_, e = e_;
        }
        p_ = p;
        if (t) t->length = n;
        return c;
    }

private:
    void take() {
        if (w_.current_ >= w_.buffered_start_ && w_.current_ < w_.buffered_end_ && w_.current_ < w_.end_) {
            p_ = w_.buffer_ + (w_.current_ - w_.buffered_start_);
            e_ = w_.buffer_ + (std::min(w_.buffered_end_, w_.end_) - w_.buffered_start_);
        } else {
            p_ = e_ = nullptr;
        }
    }
    void give() {
        if (p_) w_.current_ = w_.buffered_start_ + (p_ - w_.buffer_);
        p_ = e_ = nullptr;
    }
    Window& w_;
    const unsigned char* p_ = nullptr;
    const unsigned char* e_ = nullptr;
};

namespace {

// Any other source, a byte at a time through its own calls.
template <class Src>
struct ByteSource {
    Src& s;
    int next() { return s.next(); }
    void pushback(int c) { s.pushback(c); }
    template <class In>
    int take_while(int c, In in, TokenWriter* t) {
        while (in(c)) {
            if (t) t->put(c);
            c = s.next();
        }
        return c;
    }
};

constexpr auto kIsWhite = [](int c) { return is_white(c); };
constexpr auto kInComment = [](int c) { return c >= 0 && c != '\n' && c != '\r'; };
constexpr auto kIsRegular = [](int c) { return is_regular(c); };
constexpr auto kInName = [](int c) { return c != '#' && is_regular(c); };
constexpr auto kIsDigit = [](int c) { return is_digit(c); };

// The helpers below are inlined into each source's lexer, so that a source's cursor and the
// token's count stay in registers.
template <class S>
[[gnu::always_inline]] inline void skip_white(S& s, int& c) {
    for (;;) {
        c = s.take_while(c, kIsWhite, nullptr);
        if (c != '%') return;
        c = s.take_while(c, kInComment, nullptr);
    }
}

template <class S>
[[gnu::always_inline]] inline int literal_string(S& s, TokenWriter& t) {
    int depth = 0;
    for (;;) {
        int c = s.next();
        if (c < 0) fail(kSyntax);
        if (c == ')') {
            if (depth == 0) return kTokenString;
            --depth;
            t.put(c);
            continue;
        }
        if (c == '(') {
            ++depth;
            t.put(c);
            continue;
        }
        if (c != '\\') {
            t.put(c);
            continue;
        }
        c = s.next();
        switch (c) {
        case -1: fail(kSyntax);
        case 'n': t.put('\n'); break;
        case 'r': t.put('\r'); break;
        case 't': t.put('\t'); break;
        case 'b': t.put(8); break;
        case 'f': t.put(12); break;
        case '\r': break;  // a line continuation; a following LF stays
        case 8: t.drop(); break;
        default:
            if (c >= '0' && c <= '7') {
                int more = c <= '3' ? 2 : 1;
                int v = c - '0';
                for (int k = 0; k < more; ++k) {
                    int d = s.next();
                    if (d < '0' || d > '7') fail(kSyntax);
                    v = v * 8 + (d - '0');
                }
                t.put(v & 0xFF);
            } else {
                t.put(c);
            }
        }
    }
}

template <class S>
[[gnu::always_inline]] inline int name_token(S& s, TokenWriter& t) {
    int c = s.next();
    for (;;) {
        c = s.take_while(c, kInName, &t);
        if (c != '#') {
            s.pushback(c);
            return kTokenName;
        }
        int h = hex_value(s.next());
        int l = h < 0 ? -1 : hex_value(s.next());
        if (h < 0 || l < 0) fail(kSyntax);
        t.put(h * 16 + l);
        c = s.next();
    }
}

template <class S>
[[gnu::always_inline]] inline int hex_string(S& s, int c, TokenWriter& t) {
    for (;;) {
        skip_white(s, c);
        if (c == '>') return kTokenHexString;
        int v = hex_value(c);
        if (v < 0) fail(kSyntax);
        t.put(c >= 'a' ? c - 32 : c);
        c = s.next();
    }
}

template <class S>
[[gnu::always_inline]] inline int lex(S& s) {
    TokenWriter t;
    g_parser.token.length = 0;
    int c = s.next();
    skip_white(s, c);
    int kind;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        c = s.take_while(c, kIsRegular, &t);
        s.pushback(c);
        kind = kTokenKeyword;
    } else if (c == '\'' || c == '"') {
        t.put(c);
        kind = kTokenKeyword;
    } else if (c == '+' || c == '-' || is_digit(c) || c == '.') {
        kind = kTokenInteger;
        if (c != '.') {
            t.put(c);
            c = s.take_while(s.next(), kIsDigit, &t);
        }
        if (c == '.') {
            kind = kTokenReal;
            t.put(c);
            c = s.next();
            // In the fraction a minus sign is skipped.
            for (;;) {
                c = s.take_while(c, kIsDigit, &t);
                if (c != '-') break;
                c = s.next();
            }
        }
        s.pushback(c);
    } else {
        switch (c) {
        case -1: kind = kTokenEnd; break;
        case '(': kind = literal_string(s, t); break;
        case '/': kind = name_token(s, t); break;
        case '<':
            c = s.next();
            skip_white(s, c);
            kind = c == '<' ? kTokenDictOpen : hex_string(s, c, t);
            break;
        case '>':
            if (s.next() != '>') fail(kSyntax);
            kind = kTokenDictClose;
            break;
        case '[': kind = kTokenArrayOpen; break;
        case ']': kind = kTokenArrayClose; break;
        case '{': kind = kTokenBraceOpen; break;
        case '}': kind = kTokenBraceClose; break;
        default: fail(kSyntax);
        }
    }
    g_parser.token.length = t.length;
    t.bytes[t.length] = 0;
    return kind;
}

}  // namespace

int next_token(Source& s) {
    switch (s.kind()) {
    case Source::kWindow: {
        WindowSource w(static_cast<Window&>(s));
        return lex(w);
    }
    case Source::kStream: {
        ByteSource<StreamContext> stream{static_cast<StreamContext&>(s)};
        return lex(stream);
    }
    default: {
        ByteSource<Source> any{s};
        return lex(any);
    }
    }
}

// --- Objects ---

Object* new_object(int32_t type) {
    Object* o = static_cast<Object*>(alloc(sizeof(Object)));
    o->type = type;
    o->length = 0;
    o->v.p = nullptr;
    o->stream = nullptr;
    return o;
}

Object* make_integer(int32_t v) {
    Object* o = new_object(kInteger);
    o->v.i = v;
    return o;
}

Object* make_real(float v) {
    Object* o = new_object(kReal);
    o->v.r = v;
    return o;
}

int32_t integer_of_token() {
    // atoi's reading, with numbers beyond 32 bits held at the nearest end instead of wrapping.
    const char* b = g_parser.token.bytes;
    bool negative = *b == '-';
    if (*b == '+' || *b == '-') ++b;
    int64_t v = 0;
    while (is_digit(*b)) {
        v = v * 10 + (*b++ - '0');
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

float real_of_token() {
    // A real of at most 15 significant digits is its digits as a whole number, exact in a
    // double, over a power of ten that is exact too: the one division rounds it as strtod does.
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* b = g_parser.token.bytes;
    const bool negative = *b == '-';
    if (*b == '+' || *b == '-') ++b;
    int64_t whole = 0;
    int significant = 0, fraction = 0;
    bool any = false, point = false;
    for (const char* c = b; *c; ++c) {
        if (*c == '.') {
            point = true;
            continue;
        }
        any = true;
        if (significant || *c != '0') ++significant;
        // Past 15 digits the whole number would no longer be exact (and would overflow).
        if (significant > 15) return to_float(std::strtod(g_parser.token.bytes, nullptr));
        whole = whole * 10 + (*c - '0');
        if (point) ++fraction;
    }
    if (fraction > 22) return to_float(std::strtod(g_parser.token.bytes, nullptr));
    if (!any) return 0;  // "." or "-.": nothing strtod converts
    const double v = double(whole) / kTens[fraction];
    return to_float(negative ? -v : v);
}

Object* make_string_from_token(bool hex) {
    TokenBuffer& t = g_parser.token;
    Object* o = new_object(kString);
    int n = hex ? (t.length + 1) / 2 : t.length;
    char* bytes = static_cast<char*>(alloc(size_t(n) + 2));
    if (hex) {
        for (int i = 0; i < n; ++i) {
            int h = hex_value(t.bytes[2 * i]);
            int l = 2 * i + 1 < t.length ? hex_value(t.bytes[2 * i + 1]) : 0;
            bytes[i] = char(h * 16 + l);
        }
    } else {
        std::memcpy(bytes, t.bytes, size_t(n));
    }
    bytes[n] = bytes[n + 1] = 0;
    o->length = n;
    o->v.p = bytes;
    return o;
}

Object* make_name_from_token() {
    TokenBuffer& t = g_parser.token;
    // The name and its bytes in one piece of the arena: the same memory as two, one call less.
    static_assert(sizeof(Object) % 8 == 0, "the bytes follow the object on the arena's alignment");
    Object* o = static_cast<Object*>(alloc(sizeof(Object) + size_t(t.length) + 1));
    o->type = kName;
    o->stream = nullptr;
    char* bytes = reinterpret_cast<char*>(o + 1);
    std::memcpy(bytes, t.bytes, size_t(t.length));
    bytes[t.length] = 0;
    o->length = t.length;
    o->v.p = bytes;
    return o;
}

Object* make_container(Object** items, int count, bool dictionary) {
    // Fold integer, integer, R into references.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        Object* o = items[i];
        if (o->type == kReference && !o->v.p) {
            if (n < 2 || items[n - 1]->type != kInteger || items[n - 2]->type != kInteger) fail(kType);
            Reference* r = static_cast<Reference*>(alloc(sizeof(Reference)));
            r->number = items[n - 2]->v.i;
            r->generation = items[n - 1]->v.i;
            o->v.p = r;
            n -= 2;
        }
        items[n++] = o;
    }
    Object* c = new_object(dictionary ? kDictionary : kArray);
    Node* head = nullptr;
    Node** tail = &head;
    if (dictionary) {
        if (n % 2) fail(kSyntax);
        for (int i = 0; i < n; i += 2) {
            if (items[i]->type != kName) fail(kType);
            Node* e = static_cast<Node*>(alloc(sizeof(Node)));
            *e = Node{items[i + 1], items[i], nullptr};
            *tail = e;
            tail = &e->next;
        }
        c->length = n / 2;
    } else {
        for (int i = 0; i < n; ++i) {
            Node* e = static_cast<Node*>(alloc(sizeof(Node)));
            *e = Node{items[i], nullptr, nullptr};
            *tail = e;
            tail = &e->next;
        }
        c->length = n;
    }
    c->v.p = head;
    return c;
}

namespace {

// A keyword token holds no NUL (NUL is white space), so its length and bytes say it.
template <size_t N>
bool keyword_is(const char (&k)[N]) {
    return g_parser.token.length == int(N - 1) && std::memcmp(g_parser.token.bytes, k, N - 1) == 0;
}

Object* parse_at_depth(Source& s, int depth);

// The objects of the containers being collected, nested ones after their parent's, each
// container's taken off when it closes: scratch that is not kept in the arena. The objects
// themselves, and the lists made of them, are the arena's and bound what a container can hold.
std::vector<Object*>& collected() {
    static std::vector<Object*> items;
    return items;
}

// Takes a container's objects off the scratch however its collection ends.
struct CollectedFrom {
    size_t base = collected().size();
    ~CollectedFrom() { collected().resize(base); }
};

// The closing tokens of containers (length 1 ']' or 2 '>>'), which collect only compares.
Object g_close_array{kMark, 1, {0}, nullptr};
Object g_close_dict{kMark, 2, {0}, nullptr};

Object* collect(Source& s, int depth, bool dictionary) {
    if (depth >= kMaxNesting) fail(kSyntax);
    const CollectedFrom from;
    std::vector<Object*>& items = collected();
    for (;;) {
        Object* o = parse_at_depth(s, depth + 1);
        if (o->type == kMark) {
            if ((o->length == 2) != dictionary) fail(kSyntax);
            return make_container(items.data() + from.base, int(items.size() - from.base), dictionary);
        }
        if (o->type == kEnd) fail(kSyntax);
        try {
            items.push_back(o);
        } catch (const std::bad_alloc&) {
            fail(kMemory);
        }
    }
}

Object* parse_at_depth(Source& s, int depth) {
    int kind = next_token(s);
    switch (kind) {
    case kTokenKeyword: {
        if (keyword_is("null")) return new_object(kNull);
        if (keyword_is("true") || keyword_is("false")) {
            Object* o = new_object(kBoolean);
            o->v.i = keyword_is("true");
            return o;
        }
        if (keyword_is("R")) return new_object(kReference);
        if (keyword_is("stream")) return new_object(kStream);
        const OperatorEntry* op = find_operator(g_parser.token.bytes);
        if (!op) fail(kSyntax);
        Object* o = new_object(kOperator);
        o->v.p = op;
        return o;
    }
    case kTokenInteger: return make_integer(integer_of_token());
    case kTokenReal: return make_real(real_of_token());
    case kTokenString: return make_string_from_token(false);
    case kTokenHexString: return make_string_from_token(true);
    case kTokenName: return make_name_from_token();
    case kTokenArrayOpen: return collect(s, depth, false);
    case kTokenDictOpen: return collect(s, depth, true);
    case kTokenArrayClose:
    case kTokenDictClose:
        if (depth == 0) fail(kSyntax);
        return kind == kTokenArrayClose ? &g_close_array : &g_close_dict;
    case kTokenEnd: return new_object(kEnd);
    default: fail(kSyntax);  // { and } have no object in the file form
    }
}

}  // namespace

Object* parse_object(Source& s) { return parse_at_depth(s, 0); }

Object* parse_file_object(Window& w) {
    Object* o = parse_at_depth(w, 0);
    if (o->type != kDictionary) return o;
    int64_t back = w.tell();
    if (next_token(w) != kTokenKeyword || !keyword_is("stream")) {
        w.seek(back);
        return o;
    }
    int c = w.next();
    while (c >= 0 && c != '\n' && c != '\r') c = w.next();
    if (c == '\r') {
        int d = w.next();
        if (d != '\n') w.pushback(d);
    }
    int64_t start = w.tell();
    Object* length = dict_get(o, "Length");
    if (!length) fail_because(kMissing, "a stream at %ld has no /Length", (long)start);
    if (length->type != kInteger) fail_because(kType, "the /Length of the stream at %ld is no integer", (long)start);
    if (length->v.i < 0 || length->v.i > g_parser.file_size - start)
        fail_because(kSyntax, "the stream at %ld is %d bytes long by its /Length, and the file ends %ld bytes after it begins",
                     (long)start, length->v.i, (long)(g_parser.file_size - start));
    StreamContext* sc = open_stream(start, length->v.i);
    Object* stream = new_object(kStream);
    stream->v.p = o->v.p;
    stream->length = o->length;
    stream->stream = sc;
    install_filter(sc, stream);
    return stream;
}

void StreamContext::close() {
    if (stage) stage->close();
    stage = nullptr;
    pushed = false;
}

StreamContext* open_stream(int64_t start, int64_t length) {
    Window* w = new (alloc(sizeof(Window))) Window();
    w->open(start, length);
    StreamContext* sc = new (alloc(sizeof(StreamContext))) StreamContext();
    sc->window = w;
    sc->data_start = start;
    sc->data_length = length;
    return sc;
}

// --- Lookup and resolution ---

Object* dict_get_raw(const Object* d, std::string_view key) {
    if (!d || (d->type != kDictionary && d->type != kStream)) return nullptr;
    size_t n = key.size();
    for (Node* e = d->list(); e; e = e->next)
        if (size_t(e->key->length) == n && (n == 0 || (e->key->bytes()[0] == key[0] &&
                                                    std::memcmp(e->key->v.p, key.data(), n) == 0)))
            return e->value;
    return nullptr;
}

Object* dict_get(const Object* d, std::string_view key) {
    Object* v = dict_get_raw(d, key);
    return v && v->type == kReference ? resolve(v) : v;
}

Object* array_get(const Object* a, int index) {
    if (!a || a->type != kArray || index < 0) return nullptr;
    Node* e = a->list();
    while (e && index-- > 0) e = e->next;
    if (!e) return nullptr;
    return e->value->type == kReference ? resolve(e->value) : e->value;
}

namespace {

XrefEntry* find_entry(int32_t number) {
    for (XrefSection* s = g_parser.xref_first; s; s = s->next)
        if (number >= s->first && int64_t(number) < int64_t(s->first) + s->count) return &s->entries[number - s->first];
    return nullptr;
}

// "n g obj" as it usually stands, in the window's buffer: digits, white space, digits, white
// space, "obj" and a byte that ends it, read without the lexer (what the lexer would leave: the
// cursor on that byte, "obj" the token). Anything else is left to the lexer.
bool object_header_in_view(Window& w) {
    constexpr int64_t kLook = 40;
    int64_t n = kLook;
    const int64_t left = w.end() - w.tell();
    if (left < n) n = left;
    const unsigned char* b = n > 0 ? w.view(n) : nullptr;
    if (!b) return false;
    int64_t i = 0;
    for (int number = 0; number < 2; ++number) {
        const int64_t from = i;
        while (i < n && is_digit(b[i])) ++i;
        if (i == from || i >= n || !is_white(b[i])) return false;
        while (i < n && is_white(b[i])) ++i;
    }
    if (i + 3 >= n || b[i] != 'o' || b[i + 1] != 'b' || b[i + 2] != 'j' || is_regular(b[i + 3])) return false;
    w.skip(i + 3);
    TokenBuffer& t = g_parser.token;
    std::memcpy(t.bytes, "obj", 4);
    t.length = 3;
    return true;
}

void expect_object_header(Source& s) {
    if (s.kind() == Source::kWindow && object_header_in_view(static_cast<Window&>(s))) return;
    if (next_token(s) != kTokenInteger || next_token(s) != kTokenInteger || next_token(s) != kTokenKeyword ||
        !keyword_is("obj"))
        fail_because(kSyntax, "no \"n g obj\" stands there");
}

struct DepthGuard {
    DepthGuard() {
        if (++g_parser.resolve_depth > kMaxResolveDepth) {
            --g_parser.resolve_depth;
            fail(kSyntax);
        }
    }
    ~DepthGuard() { --g_parser.resolve_depth; }
};

Object* from_object_stream(const XrefEntry& entry) {
    Parser& p = g_parser;
    Object* objstm = parse_file_object(*p.main);
    if (objstm->type != kStream) fail(kType);
    Object* type = dict_get(objstm, "Type");
    if (!type) fail(kMissing);
    if (!type->is_name("ObjStm")) fail(kType);
    Object* n = dict_get(objstm, "N");
    Object* first = dict_get(objstm, "First");
    if (!n || !first) fail(kMissing);
    if (n->type != kInteger || first->type != kInteger) fail(kType);
    (void)dict_get(objstm, "Extends");
    if (first->v.i < 0 || n->v.i < 0) fail(kSyntax);
    if (int64_t(entry.word2) >= n->v.i) fail(kMissing);
    StreamContext* sc = objstm->stream;
    p.counting = true;
    p.counted = 0;
    struct CountingOff {
        ~CountingOff() { g_parser.counting = false; }
    } off;
    for (uint32_t i = 0; i < 2 * entry.word2; ++i) {
        Object* o = parse_object(*sc);
        if (o->type == kEnd) fail(kSyntax);
    }
    Object* number = parse_object(*sc);
    Object* offset = parse_object(*sc);
    if (number->type != kInteger || offset->type != kInteger) fail(kType);
    int64_t target = int64_t(first->v.i) + offset->v.i;
    // The counter includes a byte the lexer pushed back; the next byte to read is at `at`.
    int64_t at = p.counted - (sc->pushed ? 1 : 0);
    if (offset->v.i < 0 || target < at) fail(kSyntax);
    if (sc->pushed && target > at) sc->pushed = false;
    while (p.counted < target)
        if (sc->next() < 0) fail(kSyntax);
    Object* o = parse_object(*sc);
    if (o->type == kEnd) fail(kSyntax);
    sc->close();
    return o;
}

}  // namespace

Object* resolve(const Object* ref) {
    if (!ref || ref->type != kReference || !ref->v.p) return const_cast<Object*>(ref);
    DepthGuard guard;
    Parser& p = g_parser;
    const Reference* r = static_cast<const Reference*>(ref->v.p);
    XrefEntry* e = find_entry(r->number);
    if (!e) fail_because(kMissing, "object %d is not in the cross-reference table", r->number);
    XrefEntry entry = *e;
    // A free or unlisted object is no object, whatever its offset word holds.
    if (entry.type != 'n' && entry.type != 'i')
        fail_because(kMissing, "object %d is %s in the cross-reference table", r->number, entry.type == 'f' ? "free" : "not listed");
    int64_t at = entry.word1;
    if (entry.type == 'i') {
        XrefEntry* container = find_entry(int32_t(entry.word1));
        if (!container) fail_because(kMissing, "object stream %u of object %d is not in the cross-reference table", entry.word1, r->number);
        at = container->word1;
    }
    if (at >= p.file_size)
        fail_because(kSyntax, "object %d is at %ld by the cross-reference table, past the file's end (%ld bytes)", r->number,
                     (long)at, (long)p.file_size);
    const Where place(r->number, long(at));
    p.main->seek(at);
    expect_object_header(*p.main);
    Object* o = entry.type == 'i' ? from_object_stream(entry) : parse_file_object(*p.main);
    if (o->type == kEnd) fail(kSyntax);
    return o;
}

// --- Cross-reference sections ---

namespace {

void add_subsection(int32_t first, int32_t count) {
    if (first < 0 || count < 0 || int64_t(first) + count > INT32_MAX) fail(kSyntax);
    XrefSection* s = static_cast<XrefSection*>(alloc(sizeof(XrefSection)));
    s->first = first;
    s->count = count;
    s->entries = static_cast<XrefEntry*>(alloc(sizeof(XrefEntry) * size_t(count)));
    std::memset(s->entries, 0, sizeof(XrefEntry) * size_t(count));
    s->next = nullptr;
    Parser& p = g_parser;
    if (p.xref_last)
        p.xref_last->next = s;
    else
        p.xref_first = s;
    p.xref_last = s;
}

void enter(int64_t number, uint32_t w1, uint32_t w2, uint32_t type) {
    if (number > INT32_MAX) return;
    XrefEntry* e = find_entry(int32_t(number));
    if (e && e->word1 == 0) *e = XrefEntry{w1, w2, type};
}

bool read_trailer(Object* trailer, bool from_xrefstm, int64_t* prev);

uint32_t field(StreamContext* sc, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) {
        int c = sc->next();
        if (c < 0) fail(kSyntax);
        v = (v << 8) | uint32_t(c);
    }
    return v;
}

int32_t required_integer(Object* d, const char* key) {
    Object* o = dict_get(d, key);
    if (!o) fail(kMissing);
    if (o->type != kInteger) fail(kType);
    return o->v.i;
}

// A cross-reference stream at the main window's position (after "n g obj").
bool read_xref_stream(bool from_xrefstm, int64_t* prev) {
    Object* s = parse_file_object(*g_parser.main);
    if (s->type != kStream) fail(kSyntax);
    Object* type = dict_get(s, "Type");
    if (!type) fail(kMissing);
    if (!type->is_name("XRef")) fail(kType);
    int32_t size = required_integer(s, "Size");
    if (size < 0) fail(kSyntax);
    Object* w = dict_get(s, "W");
    if (!w) fail(kMissing);
    if (w->type != kArray || w->length != 3) fail(kType);
    int widths[3];
    for (int i = 0; i < 3; ++i) {
        Object* o = array_get(w, i);
        if (!o || o->type != kInteger) fail(kType);
        // Wider fields would not fit the 32-bit words of an entry.
        if (o->v.i < 0 || o->v.i > 4) fail(kSyntax);
        widths[i] = o->v.i;
    }
    int row = widths[0] + widths[1] + widths[2];
    Object* index = dict_get(s, "Index");
    int pairs = 1;
    if (index) {
        if (index->type != kArray || index->length % 2) fail(kType);
        pairs = index->length / 2;
    }
    // The subsection list, checked before any entry is read.
    int32_t* firsts = static_cast<int32_t*>(alloc(sizeof(int32_t) * 2 * size_t(pairs ? pairs : 1)));
    int64_t total = 0;
    for (int i = 0; i < pairs; ++i) {
        int32_t first = 0, count = size;
        if (index) {
            Object* a = array_get(index, 2 * i);
            Object* b = array_get(index, 2 * i + 1);
            if (!a || !b || a->type != kInteger || b->type != kInteger) fail(kType);
            first = a->v.i;
            count = b->v.i;
        }
        if (first < 0 || count < 0) fail(kSyntax);
        total += int64_t(count) * row;
        if (total > int64_t(kArenaBytes)) fail(kSyntax);
        firsts[2 * i] = first;
        firsts[2 * i + 1] = count;
    }
    StreamContext* sc = s->stream;
    for (int i = 0; i < pairs; ++i) {
        add_subsection(firsts[2 * i], firsts[2 * i + 1]);
        for (int32_t k = 0; k < firsts[2 * i + 1]; ++k) {
            uint32_t f1 = field(sc, widths[0]);
            uint32_t f2 = field(sc, widths[1]);
            uint32_t f3 = field(sc, widths[2]);
            uint32_t t = widths[0] == 0 ? 'n' : (f1 == 0 ? 'f' : (f1 == 1 ? 'n' : 'i'));
            enter(int64_t(firsts[2 * i]) + k, f2, f3, t);
        }
    }
    sc->close();
    if (from_xrefstm) return false;
    return read_trailer(s, false, prev);
}

bool read_trailer(Object* t, bool from_xrefstm, int64_t* prev) {
    Parser& p = g_parser;
    if (t->type != kDictionary && t->type != kStream) fail(kSyntax);
    bool has_prev = false;
    Object* pv = dict_get(t, "Prev");
    if (pv) {
        if (pv->type != kInteger) fail(kType);
        has_prev = true;
        *prev = pv->v.i;
    }
    if (!p.root && !from_xrefstm) {
        Object* root = dict_get_raw(t, "Root");
        if (!root) fail_because(kMissing, "the trailer has no /Root");
        if (root->type != kReference) fail_because(kType, "the trailer's /Root is no reference");
        p.root = root;
        Object* id = dict_get(t, "ID");
        if (id) {
            Object* first = array_get(id, 0);
            if (id->type != kArray || !first || first->type != kString) fail(kType);
            p.id = id;
        }
        p.encrypt = dict_get_raw(t, "Encrypt");
        p.info = dict_get_raw(t, "Info");
        Object* xs = dict_get(t, "XRefStm");
        if (xs) {
            if (xs->type != kInteger) fail(kType);
            if (xs->v.i < 0 || xs->v.i >= p.file_size) fail(kSyntax);
            p.main->seek(xs->v.i);
            expect_object_header(*p.main);
            int64_t ignored;
            read_xref_stream(true, &ignored);
        }
    }
    return has_prev;
}

// A classic table's entry in its usual form (white space, then ten digits, a space, five
// digits, a space, f or n, and white space), read straight from the window's buffer: the three
// tokens the lexer would read there, their values as it gives them. False, the window where it
// was, for anything else, which the lexer then reads.
bool table_entry(Window& w, uint32_t* w1, uint32_t* w2, uint32_t* type) {
    constexpr int kEntry = 19, kLead = 8;
    const unsigned char* b = w.view(kEntry + kLead);
    if (!b) return false;
    int lead = 0;
    while (lead < kLead && b[lead] <= 32) ++lead;
    const unsigned char* e = b + lead;
    auto digits = [&](int from, int n, int64_t* v) {
        *v = 0;
        for (int i = from; i < from + n; ++i) {
            if (e[i] < '0' || e[i] > '9') return false;
            *v = *v * 10 + (e[i] - '0');
        }
        return true;
    };
    int64_t offset, generation;
    if (lead == kLead || !digits(0, 10, &offset) || e[10] != ' ' || !digits(11, 5, &generation) || e[16] != ' ' ||
        (e[17] != 'f' && e[17] != 'n') || e[18] > 32)
        return false;
    // As integer_of_token reads them: held at the 32-bit maximum.
    *w1 = uint32_t(int32_t(std::min<int64_t>(offset, INT32_MAX)));
    *w2 = uint32_t(int32_t(generation));
    *type = e[17];
    w.skip(lead + 18);
    return true;
}

// One section at offset; true with *prev set when it names an older one.
bool read_section(int64_t offset, int64_t* prev) {
    Parser& p = g_parser;
    const Where place("the cross-reference section at %ld", (long)offset);
    if (offset >= p.file_size) fail_because(kSyntax, "it lies past the file's end (%ld bytes)", (long)p.file_size);
    p.main->seek(offset);
    int kind = next_token(*p.main);
    if (kind == kTokenKeyword && keyword_is("xref")) {
        for (;;) {
            kind = next_token(*p.main);
            if (kind != kTokenInteger) break;
            int32_t first = integer_of_token();
            if (next_token(*p.main) != kTokenInteger) fail_because(kSyntax, "a subsection from %d has no count", first);
            int32_t count = integer_of_token();
            // An entry takes at least six bytes of the file.
            if (count < 0 || int64_t(count) * 6 > p.file_size)
                fail_because(kSyntax, "a subsection of %d entries cannot be in a file of %ld bytes", count, (long)p.file_size);
            add_subsection(first, count);
            for (int32_t i = 0; i < count; ++i) {
                uint32_t fast_w1, fast_w2, fast_type;
                if (table_entry(*p.main, &fast_w1, &fast_w2, &fast_type)) {
                    enter(int64_t(first) + i, fast_w1, fast_w2, fast_type);
                    continue;
                }
                const auto bad_entry = [&] {
                    fail_because(kSyntax, "the entry of object %ld is not an offset, a generation and f or n",
                                 (long)first + i);
                };
                if (next_token(*p.main) != kTokenInteger) bad_entry();
                int32_t w1 = integer_of_token();
                if (next_token(*p.main) != kTokenInteger) bad_entry();
                int32_t w2 = integer_of_token();
                if (next_token(*p.main) != kTokenKeyword || (!keyword_is("f") && !keyword_is("n"))) bad_entry();
                enter(int64_t(first) + i, uint32_t(w1), uint32_t(w2), uint32_t(p.token.bytes[0]));
            }
        }
        if (kind != kTokenKeyword || keyword_is("xref") || keyword_is("startxref") || keyword_is("obj"))
            fail_because(kSyntax, "no trailer follows its table");
        char word[24];
        std::snprintf(word, sizeof word, "%.20s", p.token.bytes);
        Object* t = parse_object(*p.main);
        if (t->type != kDictionary) {
            if (std::strcmp(word, "trailer") != 0)
                fail_because(kSyntax, "\"%s\" stands where a subsection or \"trailer\" belongs", word);
            fail_because(kSyntax, "its trailer is not a dictionary");
        }
        return read_trailer(t, false, prev);
    }
    if (kind == kTokenInteger) {
        if (next_token(*p.main) != kTokenInteger || next_token(*p.main) != kTokenKeyword || !keyword_is("obj"))
            fail(kSyntax);
        return read_xref_stream(false, prev);
    }
    fail_because(kSyntax, "neither a table (\"xref\") nor a cross-reference stream stands there");
}

// Searches backwards from the main window's position for the pattern.
void search_back(const char* pattern) {
    Window& w = *g_parser.main;
    int n = int(std::strlen(pattern));
    int matched = 0;
    while (matched < n) {
        int c = w.previous();
        if (c < 0) fail_because(kSyntax, "no \"%s\" near the file's end", pattern);
        if (c == pattern[n - 1 - matched])
            ++matched;
        else
            matched = c == pattern[n - 1] ? 1 : 0;
    }
}

void read_header() {
    Parser& p = g_parser;
    char line[80];
    int n = 0;
    for (;;) {
        int c = p.main->next();
        if (c == '\n' || c == '\r') break;
        if (c < 0) fail(kSyntax);
        if (n >= 78) fail(kLine);
        line[n++] = char(c);
    }
    if (n < 8 || std::memcmp(line, "%PDF-", 5) != 0 || !is_digit(line[5]) || line[6] != '.' || !is_digit(line[7]))
        fail_because(kSyntax, "the file does not begin with a \"%%PDF-n.m\" line");
    p.version = (line[5] - '0') * 10 + (line[7] - '0');
}

float box_number(Object* o) {
    if (!o || (o->type != kInteger && o->type != kReal)) fail(kType);
    return o->type == kInteger ? float(o->v.i) : o->v.r;
}

struct Attributes {
    Object* resources = nullptr;
    Object* annots = nullptr;
    bool has_media = false, has_crop = false;
    float media[4]{}, crop[4]{};
    int32_t rotation = -1;
};

void read_box(Object* node, const char* key, bool* has, float* box) {
    Object* b = dict_get(node, key);
    if (!b) return;
    if (b->type != kArray || b->length != 4) fail(kType);
    for (int i = 0; i < 4; ++i) box[i] = box_number(array_get(b, i));
    *has = true;
}

void read_attributes(Object* node, Attributes& a) {
    Object* r = dict_get(node, "Resources");
    if (r) {
        if (r->type != kDictionary) fail(kType);
        a.resources = r;
    }
    read_box(node, "MediaBox", &a.has_media, a.media);
    read_box(node, "CropBox", &a.has_crop, a.crop);
    Object* rot = dict_get(node, "Rotate");
    if (rot) {
        if (rot->type != kInteger) fail(kType);
        a.rotation = rot->v.i;
    }
    Object* an = dict_get(node, "Annots");
    if (an) {
        if (an->type != kArray) fail(kType);
        a.annots = an;
    }
}

// The object numbers of the tree's nodes, in an open-addressed table at most half full, so that
// a tree of many pages is walked in time linear in its nodes.
struct Visited {
    int32_t* numbers = nullptr;
    bool* used = nullptr;
    uint32_t count = 0, capacity = 0;
    // False when the number was seen before.
    bool add(int32_t n) {
        if (2 * (count + 1) > capacity) grow();
        for (uint32_t i = slot(n);; i = (i + 1) & (capacity - 1)) {
            if (!used[i]) {
                used[i] = true;
                numbers[i] = n;
                ++count;
                return true;
            }
            if (numbers[i] == n) return false;
        }
    }
    uint32_t slot(int32_t n) const { return (uint32_t(n) * 2654435761u) & (capacity - 1); }
    void grow() {
        const uint32_t old_capacity = capacity;
        int32_t* old_numbers = numbers;
        bool* old_used = used;
        capacity = capacity ? capacity * 2 : 128;
        numbers = static_cast<int32_t*>(alloc(sizeof(int32_t) * capacity));
        used = static_cast<bool*>(alloc(capacity));
        std::memset(used, 0, capacity);
        count = 0;
        for (uint32_t i = 0; i < old_capacity; ++i)
            if (old_used[i]) (void)add(old_numbers[i]);
    }
};

void add_page(Object* node, const Attributes& a) {
    Parser& p = g_parser;
    if (p.page_count == p.page_capacity) {
        int more = p.page_capacity ? p.page_capacity * 2 : 16;
        Page** bigger = static_cast<Page**>(alloc(sizeof(Page*) * size_t(more)));
        if (p.page_count) std::memcpy(bigger, p.pages, sizeof(Page*) * size_t(p.page_count));
        p.pages = bigger;
        p.page_capacity = more;
    }
    Page* page = static_cast<Page*>(alloc(sizeof(Page)));
    page->contents = dict_get_raw(node, "Contents");
    page->thumb = dict_get_raw(node, "Thumb");
    page->resources = a.resources;
    page->annots = a.annots;
    page->has_media = a.has_media;
    page->has_crop = a.has_crop;
    std::memcpy(page->media, a.media, sizeof a.media);
    std::memcpy(page->crop, a.crop, sizeof a.crop);
    page->rotation = a.rotation;
    p.pages[p.page_count++] = page;
}

void visit_kids(Object* kids, const Attributes& inherited, int depth, Visited& visited);

void visit(Object* node, Attributes a, int depth, Visited& visited) {
    read_attributes(node, a);
    Object* kids = dict_get(node, "Kids");
    if (!kids) {
        add_page(node, a);
        return;
    }
    if (kids->type == kArray) visit_kids(kids, a, depth + 1, visited);
}

void visit_kids(Object* kids, const Attributes& a, int depth, Visited& visited) {
    // A tree deeper than this, or one that reaches a node twice, has no pages worth reading.
    if (depth > kMaxTreeDepth) fail_because(kSyntax, "it is more than %d levels deep", kMaxTreeDepth);
    for (Node* e = kids->list(); e; e = e->next) {
        if (e->value->type == kReference && !visited.add(static_cast<const Reference*>(e->value->v.p)->number))
            fail_because(kSyntax, "it reaches object %d twice", static_cast<const Reference*>(e->value->v.p)->number);
        // The entry itself: array_get would walk the list again from its head for every kid.
        Object* kid = e->value->type == kReference ? resolve(e->value) : e->value;
        if (!kid || kid->type != kDictionary) fail(kType);
        visit(kid, a, depth, visited);
    }
}

void read_page_tree() {
    Parser& p = g_parser;
    Object* root = resolve(p.root);
    if (root->type != kDictionary) fail(kType);
    Visited visited;
    visited.add(static_cast<const Reference*>(p.root->v.p)->number);
    Object* pages_ref = dict_get_raw(root, "Pages");
    if (pages_ref && pages_ref->type == kReference) visited.add(static_cast<const Reference*>(pages_ref->v.p)->number);
    Object* pages = dict_get(root, "Pages");
    if (!pages) fail_because(kMissing, "the catalog has no /Pages");
    if (pages->type != kDictionary) fail_because(kType, "the catalog's /Pages is no dictionary");
    Attributes a;
    read_attributes(pages, a);
    Object* kids = dict_get(pages, "Kids");
    if (!kids) fail_because(kMissing, "the page tree's root has no /Kids");
    if (kids->type == kArray) visit_kids(kids, a, 1, visited);
}

void read_information(rst_pdf_doc_info* out) {
    static const char* const keys[8] = {"Title",    "Author",   "Subject",      "Keywords",
                                        "Creator",  "Producer", "CreationDate", "ModDate"};
    Parser& p = g_parser;
    Object* info = p.info ? resolve(p.info) : nullptr;
    for (int i = 0; i < 8; ++i) {
        out->text[i] = nullptr;
        out->text_length[i] = 0;
    }
    // An Info that is not a dictionary gives no information.
    if (!info || info->type != kDictionary) return;
    for (int i = 0; i < 8; ++i) {
        Object* v = dict_get(info, keys[i]);
        if (!v) continue;
        if (v->type != kString) fail(kType);
        out->text[i] = v->bytes();  // strings carry two zero bytes after their last
        out->text_length[i] = v->length;
    }
}

void read_document(rst_pdf_doc_info* out) {
    Parser& p = g_parser;
    p.root = p.id = p.encrypt = p.info = nullptr;
    p.xref_first = p.xref_last = nullptr;
    p.page_count = p.page_capacity = 0;
    p.pages = nullptr;
    p.main = new (alloc(sizeof(Window))) Window();
    p.main->open(0, -1);
    read_header();
    p.main->seek(p.file_size);
    search_back("%%EOF");
    search_back("startxref");
    if (next_token(*p.main) != kTokenKeyword || !keyword_is("startxref") || next_token(*p.main) != kTokenInteger)
        fail_because(kSyntax, "\"startxref\" at the file's end names no offset");
    int64_t offset = integer_of_token();
    if (offset < 0) fail_because(kValue, "\"startxref\" names the offset %ld", (long)offset);
    int64_t seen[kMaxSections];
    int sections = 0;
    for (;;) {
        // A Prev chain that comes back to a section, or runs past this many, is broken.
        for (int i = 0; i < sections; ++i)
            if (seen[i] == offset)
                fail_because(kSyntax, "the cross-reference sections' /Prev chain comes back to %ld", (long)offset);
        if (sections == kMaxSections) fail_because(kSyntax, "more than %d cross-reference sections", kMaxSections);
        seen[sections++] = offset;
        int64_t prev = -1;
        if (!read_section(offset, &prev)) break;
        if (prev < 0) fail_because(kSyntax, "the cross-reference section at %ld names /Prev %ld", (long)offset, (long)prev);
        offset = prev;
    }
    if (p.encrypt) fail_because(kUnsupported, "the file is encrypted, which the reader does not take");
    {
        const Where place("the page tree");
        read_page_tree();
    }
    const Where place("the document information");
    read_information(out);
    out->page_count = p.page_count;
    out->version = p.version;
}

void release_all() {
    Parser& p = g_parser;
    regions_close();
    p.operands = nullptr;
    p.resources.top = 0;
    p.resolve_depth = 0;
    p.counting = false;
}

void start_parser() {
    Parser& p = g_parser;
    regions_open();
    p.operands = stack_create();
    p.resources.top = 0;
}

}  // namespace

}  // namespace rst_pdf

using namespace rst_pdf;

namespace {

// The file the parser opened: its name, and its size and last write as they were then, which a
// suspended document's file must still show to be read on.
struct OpenedFile {
    std::basic_string<WCHAR> name;
    int64_t size = -1;
    FILETIME written{};
};
OpenedFile g_opened;

// Names are in the ANSI code page, as the raster storages name their files; the file is opened
// through the runtime's wide-name call, so that any name the platform knows is found.
std::basic_string<WCHAR> wide_name(const char* path) {
    // Every ANSI code page keeps ASCII as it is: a plain name needs no conversion, which would
    // build the code page's whole table first (a tenth of a 200-page probe's instructions).
    std::basic_string<WCHAR> plain;
    for (const char* c = path; *c; ++c) {
        if (static_cast<unsigned char>(*c) >= 0x80) {
            plain.clear();
            break;
        }
        plain.push_back(WCHAR(*c));
    }
    if (!plain.empty()) return plain;
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 0) return {};
    std::basic_string<WCHAR> wide(size_t(n), WCHAR(0));
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n);
    wide.resize(size_t(n) - 1);
    return wide;
}

// The file's size and last write, from its name; false when they cannot be had.
bool file_stamp(const std::basic_string<WCHAR>& name, int64_t* size, FILETIME* written) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return false;
    *size = (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    *written = data.ftLastWriteTime;
    return true;
}

void close_file() {
    Parser& p = g_parser;
    if (p.file) std::fclose(p.file);
    p.file = nullptr;
    p.cache.position = -1;
    p.cache.active = false;
}

}  // namespace

int rst_pdf_reader_open(const char* path) {
    Parser& p = g_parser;
    forget_failure();
    if (p.state != State::kClosed) {
        note_reason("the reader has a file open already");
        return kSyntax;
    }
    g_opened = OpenedFile();
    if (path) g_opened.name = wide_name(path);
    FILE* f = g_opened.name.empty() ? nullptr : _wfopen(g_opened.name.c_str(), WTEXT("rb"));
    if (!f) {
        note_reason("the file cannot be opened");
        return -1;
    }
    if (std::fseek(f, 0, SEEK_END) != 0) {
        std::fclose(f);
        note_reason("the file's size cannot be had");
        return kIO;
    }
    const long size = std::ftell(f);
    // Positions are 32-bit: a file of 2 GiB or more is not read (where long is wider).
    bool too_big = false;
    if constexpr (sizeof(long) > 4) too_big = size > long(INT32_MAX);
    if (size < 0 || too_big) {
        std::fclose(f);
        note_reason(size < 0 ? "the file's size cannot be had" : "the file is 2 GiB or larger, more than the reader takes");
        return kIO;
    }
    if (!arena_create()) {
        std::fclose(f);
        note_reason("the reader's 32 MiB of working memory cannot be had");
        return kMemory;
    }
    p.file = f;
    p.file_size = size;
    p.chain = nullptr;
    // Without its stamp a suspended document is never taken up again: its file is read anew.
    if (!file_stamp(g_opened.name, &g_opened.size, &g_opened.written)) g_opened.size = -1;
    cache_open();
    try {
        start_parser();
    } catch (const Failure& e) {
        release_all();
        arena_close();
        close_file();
        cache_forget();
        return e.code;
    }
    p.state = State::kOpen;
    return 0;
}

int rst_pdf_reader_info(rst_pdf_doc_info* info) {
    Parser& p = g_parser;
    forget_failure();
    if (p.state != State::kOpen || !info) {
        note_reason("the document is read once, after open");
        return kSyntax;
    }
    try {
        read_document(&p.doc_info);
    } catch (const Failure& e) {
        release_all();
        p.state = State::kFailed;
        return e.code;
    }
    *info = p.doc_info;
    p.state = State::kRead;
    return 0;
}

int rst_pdf_reader_page(int n, rst_pdf_record** chain) {
    Parser& p = g_parser;
    forget_failure();
    if (p.state != State::kRead || !chain) {
        note_reason("a page is read after the document, and not after a failure");
        return kSyntax;
    }
    free_chain(p.chain);
    p.chain = nullptr;
    *chain = nullptr;
    if (n < 1 || n > p.page_count) {
        char why[64];
        std::snprintf(why, sizeof why, "the document has no page %d", n);
        note_reason(why);
        return kMissing;
    }
    try {
        const Where page("page", Where::Numbered{n});
        interpret_page(n, &p.chain);
    } catch (const Failure& e) {
        release_all();
        free_chain(p.chain);
        p.chain = nullptr;
        p.state = State::kFailed;
        return e.code;
    }
    *chain = p.chain;
    return 0;
}

const char* rst_pdf_reader_reason() { return failure_reason(); }

int rst_pdf_reader_close() {
    Parser& p = g_parser;
    if (p.state == State::kClosed) return 0;
    free_chain(p.chain);
    p.chain = nullptr;
    if (p.state != State::kFailed) release_all();
    close_file();
    cache_forget();
    arena_close();
    p.state = State::kClosed;
    return 0;
}

int rst_pdf_reader_suspend() {
    Parser& p = g_parser;
    if (p.state != State::kRead) return rst_pdf_reader_close();
    free_chain(p.chain);
    p.chain = nullptr;
    close_file();  // the cache stays with the document
    p.state = State::kSuspended;
    return 0;
}

int rst_pdf_reader_resume() {
    Parser& p = g_parser;
    forget_failure();
    if (p.state != State::kSuspended) {
        note_reason("no document is suspended");
        return kSyntax;
    }
    int64_t size = -1;
    FILETIME written{};
    const bool same = g_opened.size >= 0 && file_stamp(g_opened.name, &size, &written) && size == g_opened.size &&
                      written.dwLowDateTime == g_opened.written.dwLowDateTime &&
                      written.dwHighDateTime == g_opened.written.dwHighDateTime;
    FILE* f = same ? _wfopen(g_opened.name.c_str(), WTEXT("rb")) : nullptr;
    if (!f) {
        (void)rst_pdf_reader_close();
        note_reason(same ? "the file cannot be opened" : "the file changed since it was read");
        return same ? -1 : kIO;
    }
    p.file = f;
    cache_open();
    p.state = State::kRead;
    return 0;
}

// The PDF parser's file side: the window reader, the lexer, the file form of the object
// parser, the cross-reference sections, object streams, the page tree, the document
// information and the four entry operations.
#include <windows.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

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
bool is_delimiter(int c) {
    return c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' ||
           c == '{' || c == '}';
}
bool is_regular(int c) { return c > 32 && c != 127 && !is_delimiter(c); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void store(int c) {
    TokenBuffer& t = g_parser.token;
    if (t.length >= kTokenBytes - 1) fail(kSyntax);
    t.bytes[t.length++] = char(c);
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

void file_read(int64_t offset, void* buffer, int64_t length) {
    Parser& p = g_parser;
    if (offset < 0 || offset > p.file_size || std::fseek(p.file, long(offset), SEEK_SET) != 0) fail(kIO);
    if (length > p.file_size - offset) length = p.file_size - offset;
    if (length > 0 && std::fread(buffer, 1, size_t(length), p.file) != size_t(length)) fail(kIO);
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

void Window::fill(int64_t at, int64_t limit) {
    int64_t n = limit - at;
    if (n > kTokenBytes) n = kTokenBytes;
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
    fill(current_, end_);
}

int Window::next() {
    if (current_ >= end_) return -1;
    if (current_ < buffered_start_ || current_ >= buffered_end_) {
        fill(current_, end_);
        if (buffered_end_ <= buffered_start_) return -1;
    }
    return buffer_[current_++ - buffered_start_];
}

int Window::previous() {
    if (current_ <= start_) return -1;
    if (current_ <= buffered_start_ || current_ > buffered_end_) {
        int64_t from = current_ - 1024;
        if (from < start_) from = start_;
        fill(from, current_);
    }
    return buffer_[--current_ - buffered_start_];
}

// --- The lexer ---

namespace {

void skip_white(Source& s, int& c) {
    for (;;) {
        while (is_white(c)) c = s.next();
        if (c != '%') return;
        while (c >= 0 && c != '\n' && c != '\r') c = s.next();
    }
}

int literal_string(Source& s) {
    int depth = 0;
    for (;;) {
        int c = s.next();
        if (c < 0) fail(kSyntax);
        if (c == ')') {
            if (depth == 0) return kTokenString;
            --depth;
            store(c);
            continue;
        }
        if (c == '(') {
            ++depth;
            store(c);
            continue;
        }
        if (c != '\\') {
            store(c);
            continue;
        }
        c = s.next();
        switch (c) {
        case -1: fail(kSyntax);
        case 'n': store('\n'); break;
        case 'r': store('\r'); break;
        case 't': store('\t'); break;
        case 'b': store(8); break;
        case 'f': store(12); break;
        case '\r': break;  // a line continuation; a following LF stays
        case 8:
            if (g_parser.token.length > 0) --g_parser.token.length;
            break;
        default:
            if (c >= '0' && c <= '7') {
                int more = c <= '3' ? 2 : 1;
                int v = c - '0';
                for (int k = 0; k < more; ++k) {
                    int d = s.next();
                    if (d < '0' || d > '7') fail(kSyntax);
                    v = v * 8 + (d - '0');
                }
                store(v & 0xFF);
            } else {
                store(c);
            }
        }
    }
}

int name_token(Source& s) {
    for (;;) {
        int c = s.next();
        if (!is_regular(c)) {
            s.pushback(c);
            return kTokenName;
        }
        if (c == '#') {
            int h = hex_value(s.next());
            int l = h < 0 ? -1 : hex_value(s.next());
            if (h < 0 || l < 0) fail(kSyntax);
            c = h * 16 + l;
        }
        store(c);
    }
}

int hex_string(Source& s, int c) {
    for (;;) {
        skip_white(s, c);
        if (c == '>') return kTokenHexString;
        int v = hex_value(c);
        if (v < 0) fail(kSyntax);
        store(c >= 'a' ? c - 32 : c);
        c = s.next();
    }
}

}  // namespace

int next_token(Source& s) {
    TokenBuffer& t = g_parser.token;
    t.length = 0;
    int c = s.next();
    skip_white(s, c);
    int kind;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        while (is_regular(c)) {
            store(c);
            c = s.next();
        }
        s.pushback(c);
        kind = kTokenKeyword;
    } else if (c == '\'' || c == '"') {
        store(c);
        kind = kTokenKeyword;
    } else if (c == '+' || c == '-' || is_digit(c) || c == '.') {
        kind = kTokenInteger;
        if (c != '.') {
            store(c);
            c = s.next();
            while (is_digit(c)) {
                store(c);
                c = s.next();
            }
        }
        if (c == '.') {
            kind = kTokenReal;
            store(c);
            c = s.next();
            while (is_digit(c) || c == '-') {
                if (c != '-') store(c);
                c = s.next();
            }
        }
        s.pushback(c);
    } else {
        switch (c) {
        case -1: kind = kTokenEnd; break;
        case '(': kind = literal_string(s); break;
        case '/': kind = name_token(s); break;
        case '<':
            c = s.next();
            skip_white(s, c);
            kind = c == '<' ? kTokenDictOpen : hex_string(s, c);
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
    t.bytes[t.length] = 0;
    return kind;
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

float real_of_token() { return to_float(std::strtod(g_parser.token.bytes, nullptr)); }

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
    Object* o = new_object(kName);
    char* bytes = static_cast<char*>(alloc(size_t(t.length) + 1));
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

bool keyword_is(const char* k) { return std::strcmp(g_parser.token.bytes, k) == 0; }

Object* parse_at_depth(Source& s, int depth);

Object* collect(Source& s, int depth, bool dictionary) {
    if (depth >= kMaxNesting) fail(kSyntax);
    int capacity = 16, count = 0;
    Object** items = static_cast<Object**>(alloc(sizeof(Object*) * size_t(capacity)));
    for (;;) {
        Object* o = parse_at_depth(s, depth + 1);
        if (o->type == kMark) {
            // The closing token of this container (length 1 ']' or 2 '>>').
            if ((o->length == 2) != dictionary) fail(kSyntax);
            return make_container(items, count, dictionary);
        }
        if (o->type == kEnd) fail(kSyntax);
        if (count == capacity) {
            Object** more = static_cast<Object**>(alloc(sizeof(Object*) * size_t(capacity) * 2));
            std::memcpy(more, items, sizeof(Object*) * size_t(capacity));
            items = more;
            capacity *= 2;
        }
        items[count++] = o;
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
    case kTokenDictClose: {
        if (depth == 0) fail(kSyntax);
        Object* o = new_object(kMark);
        o->length = kind == kTokenArrayClose ? 1 : 2;
        return o;
    }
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

int StreamContext::next() {
    if (pushed) {
        pushed = false;
        return pushed_byte;
    }
    int c = stage ? stage->next() : window->next();
    if (c >= 0 && g_parser.counting) ++g_parser.counted;
    return c;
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
        if (size_t(e->key->length) == n && std::memcmp(e->key->v.p, key.data(), n) == 0) return e->value;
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

void expect_object_header(Source& s) {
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
    const Where place("object %d at %ld", r->number, (long)at);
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

struct Visited {
    int32_t* numbers = nullptr;
    int count = 0, capacity = 0;
    // False when the number was seen before.
    bool add(int32_t n) {
        for (int i = 0; i < count; ++i)
            if (numbers[i] == n) return false;
        if (count == capacity) {
            int more = capacity ? capacity * 2 : 64;
            int32_t* bigger = static_cast<int32_t*>(alloc(sizeof(int32_t) * size_t(more)));
            if (count) std::memcpy(bigger, numbers, sizeof(int32_t) * size_t(count));
            numbers = bigger;
            capacity = more;
        }
        numbers[count++] = n;
        return true;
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
    int i = 0;
    for (Node* e = kids->list(); e; e = e->next, ++i) {
        if (e->value->type == kReference && !visited.add(static_cast<const Reference*>(e->value->v.p)->number))
            fail_because(kSyntax, "it reaches object %d twice", static_cast<const Reference*>(e->value->v.p)->number);
        Object* kid = array_get(kids, i);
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

// Names are in the ANSI code page, as the raster storages name their files; the file is opened
// through the runtime's wide-name call, so that any name the platform knows is found.
FILE* open_named(const char* path) {
    const int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    std::basic_string<WCHAR> wide(size_t(n), WCHAR(0));
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), n);
    return _wfopen(wide.c_str(), WTEXT("rb"));
}

}  // namespace

int rst_pdf_reader_open(const char* path) {
    Parser& p = g_parser;
    forget_failure();
    if (p.state != State::kClosed) {
        note_reason("the reader has a file open already");
        return kSyntax;
    }
    FILE* f = path ? open_named(path) : nullptr;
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
    try {
        start_parser();
    } catch (const Failure& e) {
        release_all();
        arena_free();
        std::fclose(f);
        p.file = nullptr;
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
        const Where page("page %d", n);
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
    if (p.file) std::fclose(p.file);
    p.file = nullptr;
    arena_free();
    p.state = State::kClosed;
    return 0;
}

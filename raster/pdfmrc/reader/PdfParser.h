// The PDF parser's inside: the object model, byte sources (the window reader over the file and
// the stream contexts with their filters), the lexer and the two object parsers, and the
// document state the three parser parts share. One global instance; see RstPdfReader.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "PdfArena.h"
#include "PdfFailure.h"
#include "RstPdfReader.h"

namespace rst_pdf {

enum ObjectType : int32_t {
    kOperator = 0,
    kBoolean = 1,
    kInteger = 2,
    kReal = 3,
    kString = 4,
    kName = 5,
    kArray = 6,
    kDictionary = 7,
    kStream = 8,
    kNull = 9,
    kReference = 10,
    kMark = 11,
    kEnd = 12,
};

struct Node;
struct StreamContext;
struct OperatorEntry;

struct Object {
    int32_t type;
    int32_t length;  // bytes of a string or name; elements of an array
    union {
        int32_t i;
        float r;
        const void* p;
    } v;
    StreamContext* stream;

    const char* bytes() const { return static_cast<const char*>(v.p); }
    Node* list() const { return static_cast<Node*>(const_cast<void*>(v.p)); }
    bool is_name(const char* name) const;
};

// Array elements and dictionary entries alike, in file order; key is null in arrays.
struct Node {
    Object* value;
    Object* key;
    Node* next;
};

struct Reference {
    int32_t number;
    int32_t generation;
};

// A forward byte source with one byte of pushback, read by the lexer. The lexer reads the two
// sources of the file (windows and stream contexts) through their own inline calls, told by
// their kind, and any other through the virtual ones.
class Source {
public:
    enum Kind { kOther, kWindow, kStream };
    // 0..255, or -1 at the end.
    virtual int next() = 0;
    virtual void pushback(int c) = 0;
    Kind kind() const { return kind_; }

protected:
    explicit Source(Kind kind = kOther) : kind_(kind) {}
    ~Source() = default;

private:
    Kind kind_;
};

// A 4096-byte window over a byte range of the file.
class Window final : public Source {
public:
    Window() : Source(kWindow) {}
    // length -1: to the end of the file.
    void open(int64_t start, int64_t length);
    int next() override {
        if (current_ >= end_) return -1;
        if (current_ < buffered_start_ || current_ >= buffered_end_) return refill();
        return buffer_[current_++ - buffered_start_];
    }
    void pushback(int c) override {
        if (c >= 0 && current_ > start_) --current_;
    }
    int previous();
    int64_t tell() const { return current_; }
    // The n bytes at the current offset when the buffer holds them all, else none; moving on
    // past bytes looked at this way is `skip`.
    const unsigned char* view(int64_t n) const {
        return current_ >= buffered_start_ && current_ + n <= buffered_end_ && current_ + n <= end_
                   ? buffer_ + (current_ - buffered_start_)
                   : nullptr;
    }
    void skip(int64_t n) { current_ += n; }
    void seek(int64_t offset);
    int64_t start() const { return start_; }
    int64_t end() const { return end_; }

private:
    friend class WindowSource;  // the lexer's cursor over the buffer
    int refill();
    // Up to 4096 bytes from `at`, not past `limit`; `whole` for all of them (a backward step's),
    // else up to the end of the cache's block at `at`.
    void fill(int64_t at, int64_t limit, bool whole = false);

    unsigned char* buffer_ = nullptr;
    int64_t start_ = 0, end_ = 0, buffered_start_ = 0, buffered_end_ = 0, current_ = 0;
};

// A filter stage over a source stage.
class Stage {
public:
    virtual int next() = 0;
    virtual void close() {}
};

struct StreamContext final : Source {
    StreamContext() : Source(kStream) {}
    Window* window = nullptr;
    Stage* stage = nullptr;  // none while unfiltered: the window is read directly
    bool pushed = false;
    int pushed_byte = 0;
    int64_t data_start = 0, data_length = 0;

    int next() override;
    void pushback(int c) override {
        if (c >= 0) {
            pushed = true;
            pushed_byte = c;
        }
    }
    void close();
};

// Lexer token kinds.
enum Token : int {
    kTokenEnd = -1,
    kTokenKeyword = 1,
    kTokenInteger = 2,
    kTokenReal = 3,
    kTokenString = 4,
    kTokenHexString = 5,
    kTokenName = 6,
    kTokenArrayOpen = 7,
    kTokenArrayClose = 8,
    kTokenDictOpen = 9,
    kTokenDictClose = 10,
    kTokenBraceOpen = 11,
    kTokenBraceClose = 12,
};

constexpr int kTokenBytes = 4096;

struct TokenBuffer {
    char bytes[kTokenBytes + 2];
    int length = 0;
};

struct XrefEntry {
    uint32_t word1;
    uint32_t word2;
    uint32_t type;  // 'n', 'f', 'i', or 0 while unset
};

struct XrefSection {
    int32_t first;
    int32_t count;
    XrefEntry* entries;
    XrefSection* next;
};

struct Page {
    Object* contents;
    Object* thumb;
    Object* resources;
    Object* annots;
    bool has_media, has_crop;
    float media[4];
    float crop[4];
    int32_t rotation;  // -1 when absent
};

enum class State { kClosed, kOpen, kRead, kSuspended, kFailed };

// Aligned blocks of the file as read, so that what lies near each other (a page's objects, a
// stream's dictionary and its data) and what the page tree's walk read of a page before its page
// is read reaches the file once: 4-way sets of blocks, the least used of a set replaced.
struct FileCache {
    static constexpr int kSets = 128;
    static constexpr int kWays = 4;
    static constexpr int kBlocks = kSets * kWays;
    static constexpr int64_t kBlockBytes = 1024;
    unsigned char* data = nullptr;  // kBlocks blocks, kept from one document to the next
    bool active = false;            // serving the open file's reads; when not, each reads the file
    int64_t offset[kBlocks];        // the block's file offset, -1 when empty
    int64_t length[kBlocks];        // bytes of the block within the file
    uint32_t used[kBlocks];         // when the block last served, for replacing a set's oldest
    // Each entry's place in the memory, handed out in order as entries are first filled, so
    // that a document that reads few blocks touches few pages of it.
    int16_t place[kBlocks];
    int places = 0;
    uint32_t clock = 0;
    int64_t position = -1;          // where the file stands, -1 when not known
};

struct Parser {
    State state = State::kClosed;
    FILE* file = nullptr;
    int64_t file_size = 0;
    FileCache cache;
    Window* main = nullptr;
    XrefSection* xref_first = nullptr;
    XrefSection* xref_last = nullptr;
    Object* root = nullptr;
    Object* id = nullptr;
    Object* encrypt = nullptr;
    Object* info = nullptr;
    int version = 0;
    Page** pages = nullptr;
    int page_count = 0;
    int page_capacity = 0;
    BlockStack* operands = nullptr;
    FixedStack resources;
    TokenBuffer token;
    int resolve_depth = 0;
    rst_pdf_record* chain = nullptr;
    rst_pdf_doc_info doc_info{};
    // Object-stream counting of decoded bytes.
    bool counting = false;
    int64_t counted = 0;
};

Parser& parser();

// File access for the windows: reads length bytes at offset; code 11 when the file fails.
void file_read(int64_t offset, void* buffer, int64_t length);

// The lexer: the next token's kind, its bytes in parser().token.
int next_token(Source& source);

// The file form of the object parser: one object from the source, in the current region.
Object* parse_object(Source& source);
// The file form at a window: a dictionary followed by the keyword `stream` becomes a stream
// object over the data after it.
Object* parse_file_object(Window& window);

Object* new_object(int32_t type);
Object* make_integer(int32_t v);
Object* make_real(float v);
// The token's bytes as a string object (hexadecimal digits decoded when hex).
Object* make_string_from_token(bool hex);
Object* make_name_from_token();
int32_t integer_of_token();
float real_of_token();
// Turns collected objects (count of them) into an array or dictionary list, folding each
// integer, integer, R triple into a reference. Code 2 when the numbers are not integers or a
// key is not a name.
Object* make_container(Object** items, int count, bool dictionary);

// Dictionary and array access: references resolved; null when absent.
Object* dict_get(const Object* dictionary, std::string_view key);
// The value as found, references unresolved.
Object* dict_get_raw(const Object* dictionary, std::string_view key);
Object* array_get(const Object* array, int index);
Object* resolve(const Object* value);
// Whole-number conversions with defined results for every input.
int32_t to_int32(double v);
float to_float(double v);

// The stream context's filter from its dictionary (PdfFilters.cpp).
void install_filter(StreamContext* stream, const Object* dictionary);
// A stream context over (start, length) of the file, unfiltered.
StreamContext* open_stream(int64_t start, int64_t length);

// Page procedure and content interpreter (PdfContent.cpp).
const OperatorEntry* find_operator(const char* name);
void interpret_page(int n, rst_pdf_record** chain);
void free_chain(rst_pdf_record* chain);
// Emits an object record; returns the object count.
int emit_object(int color_space, int width, int height, int bits, int encoding, int64_t position, int64_t length,
                int decode_flag);
// Emits the mask record of an image drawn through a Mask stream (the image's record follows it);
// `paint_is_1` says whether a 1 in the decoded mask marks a painted pixel. Returns the object count.
int emit_image_mask(int width, int height, int encoding, int64_t position, int64_t length, bool paint_is_1);

// Images, colour spaces, thumbnails (PdfFilters.cpp).
int resolve_color_space(const Object* space, int allowed);
void components_to_color(int count, const float* values);
void paint_xobject(const Object* name);
void paint_thumbnail(const Page& page);
void reset_pending_coding();

// Graphics state access shared by the content and image parts.
int current_color_space();
void set_color_space(int code);
void set_fill(int r, int g, int b);

}  // namespace rst_pdf

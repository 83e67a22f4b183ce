// The PDF parser over hand-written files: header, cross-reference sections and updates,
// object streams, the lexer and objects, the page tree, filters, colour spaces, images and the
// content interpreter's records.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "PdfImage.h"
#include "PdfParser.h"
#include "pdf_build.h"

using namespace rst_pdf;

namespace {

// --- Objects read by the lexer and the file form of the parser, from memory ---

class MemorySource final : public Source {
public:
    explicit MemorySource(std::string s) : s_(std::move(s)) {}
    int next() override { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_++]) : -1; }
    void pushback(int c) override {
        if (c >= 0 && i_ > 0) --i_;
    }

private:
    std::string s_;
    size_t i_ = 0;
};

struct Parsed {
    int code = 0;
    int type = -1;
    std::string bytes;  // a string's or name's bytes
    float real = 0;
    std::string first_value;  // of a dictionary: the first entry's value as a string
};

Parsed parse_text(const std::string& text) {
    Parsed out;
    EXPECT_TRUE(arena_create());
    regions_open();
    try {
        MemorySource src(text);
        Object* o = parse_object(src);
        out.type = o->type;
        if (o->type == kString || o->type == kName) out.bytes.assign(o->bytes(), size_t(o->length));
        if (o->type == kReal) out.real = o->v.r;
        if (o->type == kInteger) out.real = float(o->v.i);
        if (o->type == kDictionary && o->list() && o->list()->value->type == kString)
            out.first_value.assign(o->list()->value->bytes(), size_t(o->list()->value->length));
    } catch (const Failure& f) {
        out.code = f.code;
    }
    regions_close();
    arena_free();
    return out;
}

TEST(PdfObjectsTest, TokensAndObjects) {
    struct Case {
        const char* text;
        int code;
        int type;
        std::string bytes;
        float real;
    } cases[] = {
        {"/A#20B", 0, kName, std::string("A B"), 0},
        {"/A#2", kSyntax, -1, "", 0},
        {"/A#2G", kSyntax, -1, "", 0},
        {"0.-5", 0, kReal, "", 0.5f},
        {"-.5", 0, kReal, "", -0.5f},
        {"99999999999", 0, kInteger, "", 2147483647.0f},
        {"(a\\101\\75b)", 0, kString, "aA=b", 0},
        {"(\\q)", 0, kString, "q", 0},
        {"(x\\1)", kSyntax, -1, "", 0},
        {"(\\7b)", kSyntax, -1, "", 0},
        {"(a(b)c)", 0, kString, "a(b)c", 0},
        {"(a\\\r\nb)", 0, kString, "a\nb", 0},
        {"<4 1 6>", 0, kString, std::string("\x41\x60", 2), 0},
        {"<4G>", kSyntax, -1, "", 0},
        {"<41", kSyntax, -1, "", 0},
        {"< < /K (v) >>", 0, kDictionary, "", 0},  // white space may part the two <
        {"{", kSyntax, -1, "", 0},
        {"}", kSyntax, -1, "", 0},
        {"]", kSyntax, -1, "", 0},
        {"> ", kSyntax, -1, "", 0},
        {"[1 0 R 2]", 0, kArray, "", 0},
        {"[1 /x R]", kType, -1, "", 0},
        {"<< 1 2 >>", kType, -1, "", 0},
        {"foo", kSyntax, -1, "", 0},
        {"[[[[", kSyntax, -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p = parse_text(c.text);
        EXPECT_EQ(p.code, c.code);
        if (c.code) continue;
        EXPECT_EQ(p.type, c.type);
        if (c.type == kString || c.type == kName) {
            EXPECT_EQ(p.bytes, c.bytes);
        }
        if (c.type == kReal || c.type == kInteger) {
            EXPECT_FLOAT_EQ(p.real, c.real);
        }
    }
}

TEST(PdfObjectsTest, RealsAreTheRuntimesConversion) {
    // Bit for bit what atof's conversion to a 32-bit float gives, short and long, at the edges
    // of what a double holds exactly, and with no digits at all.
    for (const char* text : {"595.20", "841.92", "0.00", "-.5", "+.5", ".", "-.", "-0.0", "3.14159265358979",
                             "123456789012345.", "1234567890123456.7", "0.0000000000000000000001",
                             "0.00000000000000000000001", "340282356779733661637539395458142568447.", "16777217.",
                             "0.1", "0.30000000000000004", "9007199254740993."}) {
        SCOPED_TRACE(text);
        const Parsed p = parse_text(text);
        ASSERT_EQ(p.code, 0);
        ASSERT_EQ(p.type, kReal);
        const float expected = to_float(std::strtod(text, nullptr));
        EXPECT_EQ(std::memcmp(&p.real, &expected, sizeof expected), 0) << p.real << " " << expected;
    }
}

TEST(PdfObjectsTest, LongStringsAndDuplicateKeys) {
    EXPECT_EQ(parse_text("(" + std::string(4095, 'a') + ")").code, 0);
    EXPECT_EQ(parse_text("(" + std::string(4096, 'a') + ")").code, kSyntax);
    EXPECT_EQ(parse_text("<< /K (first) /K (second) >>").first_value, "first");
    EXPECT_EQ(parse_text(std::string(300, '[')).code, kSyntax) << "nesting is bounded, not a stack overflow";
}

// --- Whole files ---

PdfBuild with_info(const std::string& title) {
    PdfBuild b = PdfBuild::page("");
    b.objects[5] = "<< /Title (" + title + ") >>";
    b.trailer += " /Info 5 0 R";
    return b;
}

// An update appended to base: the objects given, a table of their entries, a trailer naming
// the previous table.
std::string append_update(const std::string& base, const std::map<int, std::string>& objects,
                          const std::map<int, std::string>& free_entries, const std::string& trailer_extra) {
    std::string out = base;
    long prev = long(base.rfind("\nxref\n")) + 1;
    std::map<int, std::string> lines;
    for (const auto& [n, body] : objects) {
        char line[32];
        std::snprintf(line, sizeof line, "%010ld 00000 n\r\n", long(out.size()));
        lines[n] = line;
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    for (const auto& [n, line] : free_entries) lines[n] = line;
    long xref = long(out.size());
    out += "xref\n";
    for (const auto& [n, line] : lines) out += std::to_string(n) + " 1\n" + line;
    out += "trailer\n<< /Size 9 /Root 1 0 R /Info 5 0 R /Prev " + std::to_string(prev) + " " + trailer_extra +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

TEST(PdfFileTest, HeaderAndTrailerCases) {
    struct Case {
        const char* name;
        std::string header;
        std::string tail;
        int code;
        int version;
    } cases[] = {
        {"v17", "%PDF-1.7\n", "", 0, 17},
        {"v20", "%PDF-2.0\n", "", 0, 20},
        {"letters", "%PDF-x.y\n", "", kSyntax, 0},
        {"wrong_magic", "%PDX-1.4\n", "", kSyntax, 0},
        {"line_78", "%PDF-1.4 " + std::string(69, 'x') + "\n", "", 0, 14},
        {"line_79", "%PDF-1.4 " + std::string(70, 'x') + "\n", "", kLine, 0},
        {"cr_line_end", "%PDF-1.5\r", "", 0, 15},
        {"after_eof", "%PDF-1.4\n", std::string(20000, 'z') + "\n", 0, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuild b = PdfBuild::page("");
        b.header = c.header;
        ParserRun r(PdfBuild::save(c.name, b.bytes() + c.tail));
        EXPECT_EQ(r.code(), c.code);
        if (!c.code) {
            EXPECT_EQ(r.doc.version, c.version);
            EXPECT_EQ(r.doc.page_count, 1);
        }
    }
    std::string good = PdfBuild::page("").bytes();
    std::string no_eof = good.substr(0, good.rfind("%%EOF"));
    EXPECT_EQ(ParserRun(PdfBuild::save("no_eof", no_eof)).code(), kSyntax);
    std::string no_startxref = good;
    no_startxref.replace(no_startxref.rfind("startxref"), 9, "startxrex");
    EXPECT_EQ(ParserRun(PdfBuild::save("no_startxref", no_startxref)).code(), kSyntax);
}

TEST(PdfFileTest, TableEntriesInAnyLayoutOfTokens) {
    // The page's entry (object 3) written in other ways than the usual 20 bytes: read alike as
    // tokens, and refused alike when its keyword is not f or n.
    PdfBuild b = PdfBuild::page("");
    std::vector<long> at;
    const std::string usual = b.bytes(&at);
    char line[32];
    std::snprintf(line, sizeof line, "%010ld 00000 n\r\n", at[3]);
    const size_t entry = usual.find(line);
    ASSERT_NE(entry, std::string::npos);
    const std::string offset = std::to_string(at[3]), padded = std::string(line).substr(0, 10);
    const struct {
        const char* name;
        std::string entry;
        int code;
    } cases[] = {
        {"usual", line, 0},
        {"lf_only", padded + " 00000 n\n", 0},
        {"free_form", "  " + offset + " 0 n\n", 0},
        {"comment", padded + " 00000 n % the page\r\n", 0},
        {"keyword_run_on", padded + " 00000 nx\r\n", kSyntax},
        {"no_white_after", padded + " 00000 n", kSyntax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = usual;
        bytes.replace(entry, std::strlen(line), c.entry);
        // The table moved by the difference: startxref names it where it is.
        const size_t table = bytes.rfind("xref\n0 ");
        const size_t start = bytes.rfind("startxref\n") + 10;
        bytes.replace(start, bytes.find('\n', start) - start, std::to_string(table));
        ParserRun r(PdfBuild::save("entry", bytes), 1);
        EXPECT_EQ(r.code(), c.code);
        if (!c.code) {
            EXPECT_EQ(r.doc.page_count, 1);
        }
    }
}

TEST(PdfFileTest, InformationTextsAndAbsentInfo) {
    ParserRun r(with_info("Scan").write("info"));
    ASSERT_EQ(r.code(), 0);
    EXPECT_EQ(r.texts[RST_PDF_TITLE], "Scan");
    EXPECT_EQ(r.raw[RST_PDF_TITLE], std::string("Scan\0\0", 6)) << "two zero bytes follow the text";
    EXPECT_EQ(r.texts[RST_PDF_AUTHOR], "<none>");
    ParserRun none(PdfBuild::page("").write("no_info"));
    ASSERT_EQ(none.code(), 0);
    for (const std::string& t : none.texts) EXPECT_EQ(t, "<none>");
    PdfBuild not_dict = PdfBuild::page("");
    not_dict.objects[5] = "42";
    not_dict.trailer += " /Info 5 0 R";
    ParserRun nd(not_dict.write("info_not_dict"));
    ASSERT_EQ(nd.code(), 0) << "an Info that is not a dictionary gives no information";
    EXPECT_EQ(nd.texts[RST_PDF_TITLE], "<none>");
    PdfBuild bad_title = with_info("x");
    bad_title.objects[5] = "<< /Title 7 >>";
    EXPECT_EQ(ParserRun(bad_title.write("title_not_string")).code(), kType);
}

TEST(PdfFileTest, IncrementalUpdatesAndFreedObjects) {
    std::string base = with_info("old").bytes();
    std::string updated = append_update(base, {{5, "<< /Title (new) >>"}}, {}, "");
    ParserRun u(PdfBuild::save("update", updated));
    EXPECT_EQ(u.code(), 0);
    EXPECT_EQ(u.texts[RST_PDF_TITLE], "new");
    std::string freed = append_update(base, {}, {{5, "0000000000 00001 f\r\n"}}, "");
    EXPECT_EQ(ParserRun(PdfBuild::save("freed", freed)).texts[RST_PDF_TITLE], "old")
        << "a free entry with offset 0 is filled from the older section";
    PdfBuild gap = with_info("x");
    gap.objects[7] = "null";
    gap.trailer = "/Root 1 0 R /Info 6 0 R";
    EXPECT_EQ(ParserRun(gap.write("free_reference")).code(), kMissing)
        << "a reference to a free entry is to no object, not to what lies at its offset 0";
    std::string looped = updated;
    long last_xref = long(updated.rfind("\nxref\n")) + 1;
    size_t prev = looped.rfind("/Prev ");
    size_t end = looped.find(' ', prev + 6);
    looped.replace(prev + 6, end - prev - 6, std::to_string(last_xref));
    EXPECT_EQ(ParserRun(PdfBuild::save("prev_loop", looped)).code(), kSyntax) << "a Prev chain back to itself";
}

std::string deflate(const std::string& data) {
    uLongf n = compressBound(uLong(data.size()));
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()));
    out.resize(n);
    return out;
}

// Objects 10..14 in one object stream (object 8), object 12 the information dictionary.
std::string object_stream_body(int index_of_info) {
    std::string pairs, objects;
    for (int i = 0; i < 5; ++i) {
        std::string body = i == index_of_info ? "<< /Title (packed) >>" : "<< /N " + std::to_string(i) + " >>";
        pairs += std::to_string(10 + i) + " " + std::to_string(objects.size()) + " ";
        objects += body + " ";
    }
    std::string data = pairs + objects;
    return PdfBuild::stream("/Type /ObjStm /N 5 /First " + std::to_string(pairs.size()) + " /Filter /FlateDecode",
                            deflate(data));
}

std::string xref_stream_body(const std::vector<std::array<uint32_t, 3>>& rows, const std::string& dict) {
    std::string data;
    for (const auto& r : rows) {
        data += char(r[0]);
        data += char((r[1] >> 24) & 0xFF);
        data += char((r[1] >> 16) & 0xFF);
        data += char((r[1] >> 8) & 0xFF);
        data += char(r[1] & 0xFF);
        data += char(r[2]);
    }
    return PdfBuild::stream("/Type /XRef /W [1 4 1] " + dict + " /Filter /FlateDecode", deflate(data));
}

TEST(PdfFileTest, ObjectStreamsThroughCrossReferenceStreams) {
    // Objects 1..4 plainly, the object stream 8, and a cross-reference stream 9 for all.
    PdfBuild b = PdfBuild::page("");
    b.objects[8] = object_stream_body(3);
    std::vector<long> at;
    std::string body = b.bytes(&at);
    body = body.substr(0, body.find("xref\n"));
    std::vector<std::array<uint32_t, 3>> rows = {{0, 0, 255}};
    for (int i = 1; i <= 4; ++i) rows.push_back({1, uint32_t(at[size_t(i)]), 0});
    for (int i = 5; i <= 7; ++i) rows.push_back({0, 0, 0});
    rows.push_back({1, uint32_t(at[8]), 0});
    rows.push_back({1, uint32_t(body.size()), 0});
    for (int i = 0; i < 5; ++i) rows.push_back({2, 8, uint32_t(i)});
    long xref = long(body.size());
    body += "9 0 obj\n" + xref_stream_body(rows, "/Size 15 /Root 1 0 R /Info 13 0 R") + "\nendobj\n";
    body += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    ParserRun r(PdfBuild::save("objstm", body));
    ASSERT_EQ(r.code(), 0);
    EXPECT_EQ(r.texts[RST_PDF_TITLE], "packed") << "object 13 is at index 3 of the object stream";
    EXPECT_EQ(r.doc.page_count, 1);
}

TEST(PdfFileTest, HybridFileReadsXRefStmOfTheNewestTrailerOnly) {
    PdfBuild b = PdfBuild::page("");
    b.objects[8] = object_stream_body(2);
    std::vector<long> at;
    std::string all = b.bytes(&at);
    std::string body = all.substr(0, all.find("xref\n"));
    long stm = long(body.size());
    std::vector<std::array<uint32_t, 3>> rows;
    for (int i = 0; i < 5; ++i) rows.push_back({2, 8, uint32_t(i)});
    body += "9 0 obj\n" + xref_stream_body(rows, "/Size 15 /Index [10 5]") + "\nendobj\n";
    long xref = long(body.size());
    body += "xref\n0 10\n0000000000 65535 f\r\n";
    char line[32];
    for (int i = 1; i <= 9; ++i) {
        bool used = i <= 4 || i == 8;
        std::snprintf(line, sizeof line, "%010ld 00000 %c\r\n", used ? at[size_t(i)] : 0L, used ? 'n' : 'f');
        body += line;
    }
    body += "trailer\n<< /Size 15 /Root 1 0 R /Info 12 0 R /XRefStm " + std::to_string(stm) +
            " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    ParserRun r(PdfBuild::save("hybrid", body));
    ASSERT_EQ(r.code(), 0);
    EXPECT_EQ(r.texts[RST_PDF_TITLE], "packed");
    // An update on top whose own trailer has no XRefStm: the older trailer's is not read, so
    // object 12 is missing.
    std::string update = body + "xref\n0 1\n0000000000 65535 f\r\ntrailer\n<< /Size 15 /Root 1 0 R /Info 12 0 R /Prev " +
                         std::to_string(xref) + " >>\nstartxref\n";
    long update_at = long(body.size());
    update += std::to_string(update_at) + "\n%%EOF\n";
    EXPECT_EQ(ParserRun(PdfBuild::save("hybrid_update", update)).code(), kMissing);
}

TEST(PdfFileTest, TrailerAndTreeFaults) {
    struct Case {
        const char* name;
        std::function<void(PdfBuild&)> change;
        int code;
        int pages;
    } cases[] = {
        {"encrypt", [](PdfBuild& b) { b.trailer += " /Encrypt << /Filter /Standard >>"; }, kUnsupported, 0},
        {"root_not_ref", [](PdfBuild& b) { b.trailer = "/Root << >>"; }, kType, 0},
        {"no_root", [](PdfBuild& b) { b.trailer = ""; }, kMissing, 0},
        {"root_pages_without_kids", [](PdfBuild& b) { b.objects[2] = "<< /Type /Pages >>"; }, kMissing, 0},
        {"kids_not_array", [](PdfBuild& b) { b.objects[2] = "<< /Type /Pages /Kids 5 >>"; }, 0, 0},
        {"pages_node_without_kids_is_a_page",
         [](PdfBuild& b) {
             b.objects[2] = "<< /Type /Pages /Kids [3 0 R 5 0 R] /MediaBox [0 0 10 10] >>";
             b.objects[5] = "<< /Type /Pages >>";
         },
         0, 2},
        {"kids_loop",
         [](PdfBuild& b) {
             b.objects[2] = "<< /Type /Pages /Kids [5 0 R] >>";
             b.objects[5] = "<< /Type /Pages /Kids [5 0 R] >>";
         },
         kSyntax, 0},
        {"kid_loops_to_root",
         [](PdfBuild& b) { b.objects[2] = "<< /Type /Pages /Kids [3 0 R 2 0 R] >>"; }, kSyntax, 0},
        {"media_box_name",
         [](PdfBuild& b) { b.objects[2] = "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 /a 5] >>"; }, kType, 0},
        {"media_box_three",
         [](PdfBuild& b) { b.objects[2] = "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 5] >>"; }, kType, 0},
        {"missing_object", [](PdfBuild& b) { b.objects[2] = "<< /Type /Pages /Kids [7 0 R] >>"; }, kMissing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuild b = PdfBuild::page("");
        c.change(b);
        ParserRun r(b.write(c.name));
        EXPECT_EQ(r.code(), c.code);
        if (!c.code) {
            EXPECT_EQ(r.doc.page_count, c.pages);
        }
    }
}

TEST(PdfFileTest, SelfReferringStreamLengthEndsInBoundedTime) {
    PdfBuild b = PdfBuild::page("");
    b.objects[4] = "<< /Length 4 0 R >>\nstream\nq Q\nendstream";
    ParserRun r(b.write("self_length"), 1);
    EXPECT_EQ(r.code(), kSyntax) << "nested resolution stops at 32 levels";
    b.objects[4] = "<< /Length 6 0 R >>\nstream\nq Q\nendstream";
    b.objects[6] = "3";
    EXPECT_EQ(ParserRun(b.write("indirect_length"), 1).code(), 0);
}

TEST(PdfFileTest, DeepPageTreeEndsInBoundedTime) {
    PdfBuild b = PdfBuild::page("");
    // Ninety nested Pages nodes, each the only kid of the one before.
    b.objects[2] = "<< /Type /Pages /Kids [10 0 R] >>";
    for (int i = 10; i < 100; ++i) b.objects[i] = "<< /Type /Pages /Kids [" + std::to_string(i + 1) + " 0 R] >>";
    b.objects[100] = "<< /Type /Pages /Kids [3 0 R] >>";
    EXPECT_EQ(ParserRun(b.write("deep")).code(), kSyntax);
}

// --- Filters, through a stream object of a file read with the parser's inside ---

struct Decoded {
    int code = 0;
    std::string bytes;
};

Decoded decode(const std::string& dict, const std::string& data) {
    std::string path = PdfBuild::save("stream", "1 0 obj\n" + PdfBuild::stream(dict, data) + "\nendobj\n");
    Decoded out;
    Parser& p = parser();
    p.file = std::fopen(path.c_str(), "rb");
    std::fseek(p.file, 0, SEEK_END);
    p.file_size = std::ftell(p.file);
    EXPECT_TRUE(arena_create());
    // The blocks as a document read before may leave them: a filter takes nothing from them.
    for (int i = 0; i < 16; ++i) std::memset(arena_block(i).data, 0xA5, arena_block(i).size);
    regions_open();
    try {
        p.main = new (alloc(sizeof(Window))) Window();
        p.main->open(0, -1);
        for (int i = 0; i < 3; ++i) (void)next_token(*p.main);
        Object* o = parse_file_object(*p.main);
        EXPECT_EQ(o->type, kStream);
        for (int c; (c = o->stream->next()) >= 0;) out.bytes += char(c);
        o->stream->close();
    } catch (const Failure& f) {
        out.code = f.code;
    }
    regions_close();
    arena_free();
    std::fclose(p.file);
    p.file = nullptr;
    return out;
}

std::string png_rows(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& r : rows) out += r;
    return out;
}

TEST(PdfFilterTest, DecodedBytes) {
    std::string up = png_rows({std::string("\x02\x01\x02\x03\x04", 5), std::string("\x02\x01\x01\x01\x01", 5)});
    std::string bad_tag = std::string("\x05\x01\x02\x03\x04", 5);
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        int code;
        std::string bytes;
    } cases[] = {
        {"hex", "/Filter /ASCIIHexDecode", "48656C6C6F>", 0, "Hello"},
        {"hex_odd", "/Filter /ASCIIHexDecode", "414>", 0, std::string("\x41\x40", 2)},
        {"hex_bad", "/Filter /ASCIIHexDecode", "4G>", kSyntax, ""},
        {"a85", "/Filter /ASCII85Decode", "87cURD]j7BEbo80~>", 0, "Hello world!"},
        {"a85_z", "/Filter /ASCII85Decode", "z~>", 0, std::string(4, '\0')},
        {"a85_one", "/Filter /ASCII85Decode", "!!~>", 0, std::string(1, '\0')},
        {"a85_no_end", "/Filter /ASCII85Decode", "87cUR", 0, "Hell"},
        {"a85_z_in_group", "/Filter /ASCII85Decode", "87z~>", kSyntax, ""},
        {"rle", "/Filter /RunLengthDecode", std::string("\x02\x41\x42\x43\xFE\x44\x80", 7), 0, "ABCDDD"},
        {"one_filter_array", "/Filter [/ASCIIHexDecode]", "41>", 0, "A"},
        {"two_filters", "/Filter [/ASCIIHexDecode /ASCIIHexDecode]", "41>", kUnsupported, ""},
        {"flate", "/Filter /FlateDecode", deflate("plain text"), 0, "plain text"},
        {"flate_cut", "/Filter /FlateDecode", deflate(std::string(3000, 'q')).substr(0, 8), kInflate, ""},
        {"predictor_12",
         "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>", deflate(up), 0,
         std::string("\x01\x02\x03\x04\x02\x03\x04\x05", 8)},
        {"predictor_short_row",
         "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>", deflate(up.substr(0, 8)), 0,
         std::string("\x01\x02\x03\x04\x02\x03", 6)},
        {"predictor_3", "/Filter /FlateDecode /DecodeParms << /Predictor 3 >>", deflate("x"), kUnsupported, ""},
        {"predictor_16", "/Filter /FlateDecode /DecodeParms << /Predictor 16 >>", deflate("x"), kUnsupported, ""},
        {"predictor_16_bits", "/Filter /FlateDecode /DecodeParms << /Predictor 12 /BitsPerComponent 16 >>",
         deflate("x"), kUnsupported, ""},
        {"row_tag_5", "/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 4 >>", deflate(bad_tag),
         kUnsupported, ""},
        {"unknown_filter", "/Filter /Nothing", "raw", 0, "raw"},
        {"jbig2", "/Filter /JBIG2Decode /Width 1 /Height 1", "x", kUnsupported, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(c.dict, c.data);
        EXPECT_EQ(d.code, c.code);
        if (!c.code) {
            EXPECT_EQ(d.bytes, c.bytes);
        }
    }
}

TEST(PdfFilterTest, LzwAgainstAHandMadeCode) {
    // 9-bit codes for "ABABABA": A B 258(AB) 260(ABA) then end 257.
    std::vector<int> codes = {256, 65, 66, 258, 260, 257};
    std::string bits;
    for (int c : codes)
        for (int b = 8; b >= 0; --b) bits += ((c >> b) & 1) ? '1' : '0';
    while (bits.size() % 8) bits += '0';
    std::string data;
    for (size_t i = 0; i < bits.size(); i += 8) data += char(std::stoi(bits.substr(i, 8), nullptr, 2));
    Decoded d = decode("/Filter /LZWDecode", data);
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.bytes, "ABABABA");
}

// --- Pages: images, colour spaces and the content interpreter ---

constexpr const char* kJpegImage = "/Type /XObject /Subtype /Image /Width 2550 /Height 3300 /BitsPerComponent 8 "
                                   "/ColorSpace /DeviceRGB /Filter /DCTDecode";

struct PageCase {
    PageCase(std::string c, std::string r = "<< /XObject << /Im0 5 0 R >> >>", std::string i = kJpegImage,
             std::string e = "")
        : content(std::move(c)), resources(std::move(r)), image(std::move(i)), page_extra(std::move(e)) {}
    std::string content;
    std::string resources;
    std::string image;
    std::string page_extra;
};

ParserRun run_page(const PageCase& c, const std::map<int, std::string>& more = {}) {
    PdfBuild b = PdfBuild::page(c.content, c.resources, c.page_extra);
    b.objects[5] = PdfBuild::image(c.image);
    for (const auto& [n, body] : more) b.objects[n] = body;
    return ParserRun(b.write("page"), 1);
}

float word_float(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

TEST(PdfContentTest, FullPageImageRecord) {
    ParserRun r = run_page({"q 612 0 0 792 0 0 cm /Im0 Do Q"});
    ASSERT_EQ(r.code(), 0);
    ASSERT_EQ(r.records.size(), 3u);
    const auto& h = r.records[0];
    EXPECT_EQ(h[0], 0x746D692Eu);
    EXPECT_EQ(h[2], 5099u);
    EXPECT_EQ(h[3], 6599u);
    EXPECT_EQ(h[4], 600u);
    EXPECT_EQ(h[7], uint32_t(-1)) << "no Rotate";
    const auto& o = r.records[1];
    EXPECT_EQ(o[0], 1u);
    EXPECT_EQ(o[5], 2550u);
    EXPECT_EQ(o[8], 32u) << "DCT";
    EXPECT_EQ(o[9], 32u) << "DeviceRGB";
    EXPECT_EQ(o[16], uint32_t(PdfBuild::image(kJpegImage).find("\nendstream") - PdfBuild::image(kJpegImage).find("stream\n") - 7))
        << "the data's length";
    EXPECT_EQ(word_float(o[18]), 5100.0f);
    EXPECT_EQ(word_float(o[19]), 0.0f);
    EXPECT_EQ(word_float(o[20]), 0.0f);
    EXPECT_NEAR(word_float(o[21]), -6599.9995f, 0.0002f);
    EXPECT_EQ(int32_t(o[22]), 0);
    EXPECT_EQ(int32_t(o[23]), 6600);
    EXPECT_EQ(r.records[2][0], 0xDEADFEEDu);
    EXPECT_EQ(r.records[2][1], 2u);
}

std::string nested_q(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "q ";
    return s;
}

TEST(PdfContentTest, OperatorCases) {
    struct Case {
        const char* name;
        PageCase page;
        int code;
        int records;  // object records, or -1 not checked
        int sep[3];
    } cases[] = {
        {"nineteen_q", {nested_q(19)}, 0, 0, {0, 0, 0}},
        {"twenty_q", {nested_q(20)}, kOverflow, -1, {0, 0, 0}},
        {"nineteen_q_with_annots", {nested_q(19), "<< >>", kJpegImage, "/Annots []"}, kOverflow, -1, {0, 0, 0}},
        {"eighteen_q_with_annots", {nested_q(18), "<< >>", kJpegImage, "/Annots []"}, 0, 0, {0, 0, 0}},
        {"unmatched_Q", {"Q Q /Im0 Do"}, 0, 1, {0, 0, 0}},
        {"rg_in_text", {"BT 0 0 1 rg ET /Im0 Do"}, 0, 1, {0, 0, 255}},
        {"text_shown_in_text", {"BT /F1 12 Tf (abc) Tj ET"}, 0, 0, {0, 0, 0}},
        {"text_outside", {"(abc) Tj"}, kUnsupported, -1, {0, 0, 0}},
        {"compat_unknown", {"BX /X 1 foo EX"}, 0, 0, {0, 0, 0}},
        {"unknown", {"foo"}, kSyntax, -1, {0, 0, 0}},
        {"gray_clamp", {"1.2 g /Im0 Do"}, 0, 1, {255, 255, 255}},
        {"rgb_clamp", {"-1 0.5 2 rg /Im0 Do"}, 0, 1, {0, 128, 255}},
        {"sc_four", {"5 6 7 8 sc"}, kSyntax, -1, {0, 0, 0}},
        {"path", {"0 0 m 1 1 l S"}, kUnsupported, -1, {0, 0, 0}},
        {"open_array", {"[1 2 3"}, 0, 0, {0, 0, 0}},
        {"brace", {"{"}, kSyntax, -1, {0, 0, 0}},
        {"underflow", {"cm"}, kUnderflow, -1, {0, 0, 0}},
        {"operand_type", {"/a /b /c /d /e /f cm"}, kType, -1, {0, 0, 0}},
        {"form", {"/Im0 Do"}, kUnsupported, -1, {0, 0, 0}},
        {"smask", {"/Im0 Do"}, kUnsupported, -1, {0, 0, 0}},
        {"postscript_xobject", {"/Im0 Do"}, 0, 0, {0, 0, 0}},
        {"inline_image", {"BI"}, kUnsupported, -1, {0, 0, 0}},
        {"cmyk", {"0 0 0 1 k"}, kUnsupported, -1, {0, 0, 0}},
    };
    cases[18].page.image = "/Type /XObject /Subtype /Form /BBox [0 0 1 1]";
    cases[19].page.image = std::string(kJpegImage) + " /SMask 5 0 R";
    cases[20].page.image = "/Type /XObject /Subtype /PS";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParserRun r = run_page(c.page);
        EXPECT_EQ(r.code(), c.code);
        if (c.code || c.records < 0) continue;
        ASSERT_EQ(int(r.records.size()), c.records + 2);
        for (int i = 0; c.records && i < 3; ++i) EXPECT_EQ(int(r.records[1][13 + i]), c.sep[i]);
    }
}

TEST(PdfContentTest, RecordChainIsBoundedPerPage) {
    // The header and the terminator count: 4,094 images fill the 4,096 records, one more fails.
    std::string content;
    for (int i = 0; i < 4094; ++i) content += "/Im0 Do ";
    ParserRun full = run_page({content});
    EXPECT_EQ(full.code(), 0);
    EXPECT_EQ(full.records.size(), 4096u);
    EXPECT_EQ(run_page({content + "/Im0 Do"}).code(), kMemory);
}

TEST(PdfContentTest, MatrixSplitOverTwoContentStreams) {
    PdfBuild b = PdfBuild::page("", "<< /XObject << /Im0 5 0 R >> >>");
    b.objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 5 0 R "
                   ">> >> /Contents [4 0 R 6 0 R] >>";
    b.objects[4] = PdfBuild::stream("", "1 0 0 1");
    b.objects[5] = PdfBuild::image(kJpegImage);
    b.objects[6] = PdfBuild::stream("", "50 50 cm 612 0 0 792 0 0 cm /Im0 Do");
    ParserRun r(b.write("split"), 1);
    ASSERT_EQ(r.code(), 0);
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(int32_t(r.records[1][22]), 416) << "50 points right, at 600 dpi";
}

TEST(PdfImageTest, CodingsColourSpacesAndDecode) {
    // CCITT data of the default 1,728 columns.
    const std::string gray1 = "/Type /XObject /Subtype /Image /Width 1728 /Height 8 /BitsPerComponent 1 /ColorSpace "
                              "/DeviceGray /Filter /CCITTFaxDecode ";
    const std::string rgb8 = "/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 ";
    const std::string calrgb = "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.22 2.22 2.22] /Matrix [0.4124 "
                               "0.2126 0.0193 0.3576 0.71519 0.1192 0.1805 0.0722 0.9505] >>]";
    std::string calrgb18 = calrgb;
    calrgb18.replace(calrgb18.find("2.22 2.22 2.22"), 14, "1.8 1.8 1.8");
    struct Case {
        const char* name;
        std::string image;
        int code;
        uint32_t type, compression, space;
    } cases[] = {
        {"dct", rgb8 + "/ColorSpace /DeviceRGB /Filter /DCTDecode", 0, 1, 32, 32},
        {"g4", gray1 + "/DecodeParms << /K -1 >>", 0, 7, 17, 16},
        {"g3", gray1 + "/DecodeParms << /K 0 >>", 0, 7, 16, 16},
        {"g3_2d", gray1 + "/DecodeParms << /K 4 >>", kUnsupported, 0, 0, 0},
        {"jbig2", rgb8 + "/ColorSpace /DeviceGray /Filter /JBIG2Decode", kUnsupported, 0, 0, 0},
        {"decode_inverted", gray1 + "/Decode [1 0]", 0, 9, 16, 16},
        {"black_is_1", gray1 + "/DecodeParms << /BlackIs1 true >>", 0, 9, 16, 16},
        {"both_cancel", gray1 + "/Decode [1 0] /DecodeParms << /BlackIs1 true >>", 0, 7, 16, 16},
        {"decode_other", gray1 + "/Decode [0 0.5]", kType, 0, 0, 0},
        {"decode_nine", rgb8 + "/ColorSpace /DeviceRGB /Decode [0 1 0 1 0 1 0 1 0]", kSyntax, 0, 0, 0},
        {"mask_nine", rgb8 + "/ColorSpace /DeviceRGB /Mask [1 2 3 4 5 6 7 8 9]", kSyntax, 0, 0, 0},
        {"key_mask_paints_nothing", rgb8 + "/ColorSpace /DeviceRGB /Mask [1 2 3 4 5 6]", 0, 0, 0, 0},
        {"calrgb", rgb8 + "/ColorSpace " + calrgb, 0, 1, 1, 33},
        {"calrgb_gamma_18", rgb8 + "/ColorSpace " + calrgb18, kUnsupported, 0, 0, 0},
        {"icc_3", rgb8 + "/ColorSpace [/ICCBased 6 0 R]", 0, 1, 1, 32},
        {"icc_4", rgb8 + "/ColorSpace [/ICCBased 7 0 R]", kUnsupported, 0, 0, 0},
        {"indexed", rgb8 + "/ColorSpace [/Indexed /DeviceRGB 1 <000000FFFFFF>]", kUnsupported, 0, 0, 0},
        {"lab", rgb8 + "/ColorSpace [/Lab << /WhitePoint [0.9505 1 1.089] >>]", 0, 1, 1, 36},
        {"bits_4", "/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 4 /ColorSpace /DeviceGray",
         kUnsupported, 0, 0, 0},
        {"image_mask", "/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1 /ImageMask true", 0, 3, 1, 32},
    };
    std::map<int, std::string> icc = {{6, PdfBuild::stream("/N 3", "profile")}, {7, PdfBuild::stream("/N 4", "p")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageCase pc{"/Im0 Do"};
        pc.image = c.image;
        ParserRun r = run_page(pc, icc);
        EXPECT_EQ(r.code(), c.code);
        if (c.code) continue;
        if (!c.type) {
            EXPECT_EQ(r.records.size(), 2u);
            continue;
        }
        ASSERT_EQ(r.records.size(), 3u);
        EXPECT_EQ(r.records[1][0], c.type);
        EXPECT_EQ(r.records[1][8], c.compression);
        EXPECT_EQ(r.records[1][9], c.space);
    }
}

TEST(PdfImageTest, IndexedImagesAreRefused) {
    // A page reader's record holds no lookup, so no Indexed image is read, well formed or not.
    const std::string rgb8 = "/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace ";
    const std::string nine = "\x01\x02\x03\x04\x05\x06\x07\x08\x09";
    const struct {
        const char* name;
        std::string image;
        int code;
    } cases[] = {
        {"hex string", rgb8 + "[/Indexed /DeviceRGB 1 <000000FFFFFF>]", kUnsupported},
        {"stream", rgb8 + "[/I /RGB 2 6 0 R]", kUnsupported},
        {"other spaces as before", rgb8 + "/DeviceRGB", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageCase pc{"/Im0 Do"};
        pc.image = c.image;
        EXPECT_EQ(run_page(pc, {{6, PdfBuild::stream("", nine)}}).code(), c.code);
    }
}

TEST(PdfImageTest, SizesAreCheckedAgainstTheData) {
    // What /Width, /Height and /BitsPerComponent say against the JPEG frame and the CCITT
    // parameters, and the sides the library takes; each refusal names the image and the cause.
    const std::string image = "/Type /XObject /Subtype /Image ";
    const std::string rgb = " /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode";
    const std::string g4 = " /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K -1 ";
    const struct {
        const char* name;
        std::string dict;
        std::string data;
        int code;
        const char* reason;
    } cases[] = {
        {"a frame as said", image + "/Width 620 /Height 877" + rgb, PdfBuild::jpeg_frame(620, 877, 3), 0, ""},
        {"2e9 x 2e9 over a 620 x 877 frame", image + "/Width 2000000000 /Height 2000000000" + rgb,
         PdfBuild::jpeg_frame(620, 877, 3), kValue,
         "page 1: image /Im0: its /Width and /Height are 2000000000 x 2000000000, its JPEG frame 620 x 877"},
        {"a gray frame in RGB", image + "/Width 8 /Height 8" + rgb, PdfBuild::jpeg_frame(8, 8, 1), kValue,
         "page 1: image /Im0: its colour space has 3 components, its JPEG frame 1"},
        {"1 bit over an 8-bit frame", image + "/Width 8 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /DCTDecode",
         PdfBuild::jpeg_frame(8, 8, 1), kValue, "page 1: image /Im0: its /BitsPerComponent is 1, its JPEG frame's precision 8 bits"},
        {"no JPEG data", image + "/Width 8 /Height 8" + rgb, "JPEGDATA", kValue,
         "page 1: image /Im0: its /DCTDecode data does not begin as JPEG data"},
        {"CCITT columns as said", image + "/Width 100 /Height 50" + g4 + "/Columns 100 /Rows 50 >>", "G4", 0, ""},
        {"CCITT of the default columns", image + "/Width 100 /Height 50" + g4 + ">>", "G4", kValue,
         "page 1: image /Im0: its /Width and /Height are 100 x 50, its CCITT data's /Columns and /Rows 1728 x 50"},
        {"CCITT rows", image + "/Width 100 /Height 50" + g4 + "/Columns 100 /Rows 60 >>", "G4", kValue,
         "page 1: image /Im0: its /Width and /Height are 100 x 50, its CCITT data's /Columns and /Rows 100 x 60"},
        {"wider than the library takes", image + "/Width 70000 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
         std::string(70000, 'x'), kUnsupported, "page 1: image /Im0: it is 70000 x 1 pixels, and the reader takes at most 65535 a side"},
        {"no height", image + "/Width 8 /Height 0 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x", kValue,
         "page 1: image /Im0: its /Width and /Height are 8 x 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuild b = PdfBuild::page("/Im0 Do", "<< /XObject << /Im0 5 0 R >> >>");
        b.objects[5] = PdfBuild::stream(c.dict, c.data);
        ParserRun r(b.write("page"), 1);
        EXPECT_EQ(r.code(), c.code);
        EXPECT_EQ(r.reason, c.reason);
    }
}

TEST(PdfImageTest, ALongImageNameIsCutWhereItsPlaceEnds) {
    // The place a failure names holds 63 bytes: "image /" and the name's first 56.
    const std::string name(70, 'N');
    PdfBuild b = PdfBuild::page("/" + name + " Do", "<< /XObject << /" + name + " 5 0 R >> >>");
    b.objects[5] = PdfBuild::stream("/Type /XObject /Subtype /Image /Width 8 /Height 0 /BitsPerComponent 8 /ColorSpace /DeviceGray", "x");
    ParserRun r(b.write("page"), 1);
    EXPECT_EQ(r.code(), kValue);
    EXPECT_EQ(r.reason, "page 1: image /" + std::string(56, 'N') + ": its /Width and /Height are 8 x 0");
}

TEST(PdfFileTest, FailuresSayWhereAndWhy) {
    const std::string jpeg = "/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
                             "/Filter /DCTDecode";
    PdfBuild good = PdfBuild::page("/Im0 Do", "<< /XObject << /Im0 5 0 R >> >>");
    good.objects[5] = PdfBuild::image(jpeg);
    const std::string whole = good.bytes();
    struct Case {
        const char* name;
        std::string bytes;
        int code;
        std::string reason;
    };
    std::vector<Case> cases;
    {
        PdfBuild b = good;
        b.objects.erase(5);
        cases.push_back({"a missing object", b.bytes(), kMissing, "page 1: image /Im0: object 5 is not in the cross-reference table"});
    }
    {
        std::string bytes = whole;
        const size_t at = bytes.find("xref\n0 ");
        bytes.replace(at + 5, 1, "x");
        cases.push_back({"a broken cross-reference section", bytes, kSyntax,
                         "the cross-reference section at " + std::to_string(at) +
                             ": \"x\" stands where a subsection or \"trailer\" belongs"});
    }
    {
        PdfBuild b = good;
        b.objects[5] = PdfBuild::stream("/Type /XObject /Subtype /Image /Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace "
                                        "/DeviceCMYK",
                                        std::string(256, 'c'));
        cases.push_back({"a CMYK image", b.bytes(), kUnsupported, "page 1: image /Im0: /DeviceCMYK images are not read"});
    }
    {
        PdfBuild b = good;
        b.objects[5] = "<< " + jpeg + " /Length 999999 >>\nstream\n" + PdfBuild::jpeg_frame(8, 8, 3) + "\nendstream";
        const std::string bytes = b.bytes();
        const size_t data = bytes.find("stream\n", bytes.find("\n5 0 obj")) + 7;
        cases.push_back({"a stream longer than the file", bytes, kSyntax,
                         "page 1: image /Im0: object 5 at " + std::to_string(bytes.find("\n5 0 obj") + 1) + ": the stream at " +
                             std::to_string(data) + " is 999999 bytes long by its /Length, and the file ends " +
                             std::to_string(bytes.size() - data) + " bytes after it begins"});
    }
    {
        std::string bytes = whole;
        bytes.replace(bytes.find("/Root"), 5, "/Roof");
        cases.push_back({"no root", bytes, kMissing, "the cross-reference section at " + std::to_string(whole.find("xref\n0 ")) +
                                                         ": the trailer has no /Root"});
    }
    {
        PdfBuild b = good;
        b.objects[4] = PdfBuild::stream("", "0 0 m 1 1 l S");
        cases.push_back({"a path", b.bytes(), kUnsupported,
                         "page 1: the operator m draws what the reader does not take (it reads pages of placed images)"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParserRun r(PdfBuild::save("damaged", c.bytes), 1);
        EXPECT_EQ(r.code(), c.code);
        EXPECT_EQ(r.reason, c.reason);
    }
}

TEST(PdfImageTest, ImageThroughAMaskStream) {
    // The image's mask record first, its own record after it with the image's coding; the mask's
    // colour space says which bit paints (2: a 0 bit, 1: a 1 bit).
    const std::string stencil = "/Subtype /Image /Width 16 /Height 8 /BitsPerComponent 1 /ImageMask true ";
    const std::string g4 = stencil + "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 16 >> ";
    struct Case {
        const char* name;
        std::string mask;
        int code;
        uint32_t compression, space;
    } cases[] = {
        {"raw", stencil, 0, 1, 2},
        {"raw_inverted", stencil + "/Decode [1 0]", 0, 1, 1},
        {"g4", g4, 0, 17, 1},
        {"g4_inverted", g4 + "/Decode [1 0]", 0, 17, 2},
        {"g4_black_is_1", stencil + "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 16 /BlackIs1 true >>", 0, 17, 2},
        {"g3", stencil + "/Filter /CCITTFaxDecode /DecodeParms << /K 0 /Columns 16 >>", 0, 16, 1},
        {"dct", stencil + "/Filter /DCTDecode", kUnsupported, 0, 0},
        {"eight_bits", "/Subtype /Image /Width 16 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceGray", kType, 0, 0},
        {"decode_other", stencil + "/Decode [0 0.5]", kType, 0, 0},
        {"no_width", "/Subtype /Image /Height 8 /BitsPerComponent 1 /ImageMask true", kMissing, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageCase pc{"q 612 0 0 792 0 0 cm /Im0 Do Q"};
        pc.image = std::string(kJpegImage) + " /Mask 6 0 R";
        ParserRun r = run_page(pc, {{6, PdfBuild::stream(c.mask, std::string(16, '\0'))}});
        EXPECT_EQ(r.code(), c.code);
        if (c.code) continue;
        ASSERT_EQ(r.records.size(), 4u);
        EXPECT_EQ(r.records[1][0], 2u);
        EXPECT_EQ(r.records[1][5], 16u);
        EXPECT_EQ(r.records[1][8], c.compression);
        EXPECT_EQ(r.records[1][9], c.space);
        EXPECT_EQ(r.records[1][22], r.records[2][22]) << "placed where the image is";
        EXPECT_EQ(r.records[1][23], r.records[2][23]);
        EXPECT_EQ(r.records[2][0], 1u);
        EXPECT_EQ(r.records[2][5], 2550u);
        EXPECT_EQ(r.records[2][8], 32u) << "the image's own coding";
    }
    PageCase other{"q 612 0 0 792 0 0 cm /Im0 Do Q"};
    other.image = std::string(kJpegImage) + " /Mask 7";
    ParserRun r = run_page(other);
    EXPECT_EQ(r.code(), 0);
    EXPECT_EQ(r.records.size(), 2u) << "a Mask that is neither array nor stream paints nothing";
}

TEST(PdfImageTest, ColourOperatorsOverNamedSpaces) {
    const std::string calrgb = "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.22 2.22 2.22] /Matrix [0.4124 "
                               "0.2126 0.0193 0.3576 0.71519 0.1192 0.1805 0.0722 0.9505] >>]";
    struct Case {
        const char* name;
        std::string content;
        int code;
        int sep[3];
    } cases[] = {
        {"cs_calrgb_sc_gray", "/CS0 cs 0.5 sc /Im0 Do", 0, {128, 128, 128}},
        {"indexed_unchanged", "/CS1 cs 0 0 1 sc /Im0 Do", 0, {0, 0, 255}},
        {"cs_missing", "/CS9 cs", kMissing, {0, 0, 0}},
        {"scn_pattern", "/P0 scn", kUnsupported, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageCase pc{c.content, "<< /XObject << /Im0 5 0 R >> /ColorSpace << /CS0 " + calrgb +
                                   " /CS1 [/Indexed /DeviceRGB 255 <00>] >> >>"};
        pc.image = "/Subtype /Image /Width 8 /Height 8 /BitsPerComponent 1 /ImageMask true";
        ParserRun r = run_page(pc);
        EXPECT_EQ(r.code(), c.code);
        if (c.code) continue;
        ASSERT_EQ(r.records.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(int(r.records[1][13 + i]), c.sep[i]);
    }
}

TEST(PdfPageTest, BoxRotationAndThumbnail) {
    PdfBuild b = PdfBuild::page("/Im0 Do", "<< /XObject << /Im0 5 0 R >> >>", "/Thumb 6 0 R /Rotate 450");
    b.objects[5] = PdfBuild::image(kJpegImage);
    b.objects[6] = PdfBuild::stream("/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceGray", "0123456789abcdef");
    ParserRun r(b.write("thumb"), 1);
    ASSERT_EQ(r.code(), 0);
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_EQ(r.records[0][7], 450u) << "Rotate as found";
    EXPECT_EQ(r.records[1][0], 6u) << "the thumbnail comes first";
    EXPECT_EQ(r.records[1][16], 16u);
    EXPECT_EQ(r.records[1][18], 0u) << "no placement";
    PdfBuild skew = PdfBuild::page("", "<< >>", "/Rotate 45");
    EXPECT_EQ(ParserRun(skew.write("rot45"), 1).code(), kRotate);
    PdfBuild empty = PdfBuild::page("");
    empty.objects[3] = "<< /Type /Page /MediaBox [10 10 10 20] /Resources << >> >>";
    EXPECT_EQ(ParserRun(empty.write("empty_box"), 1).code(), kValue);
    PdfBuild no_res = PdfBuild::page("");
    no_res.objects[3] = "<< /Type /Page /MediaBox [0 0 10 20] >>";
    EXPECT_EQ(ParserRun(no_res.write("no_resources"), 1).code(), kMissing);
}

TEST(PdfFileTest, ASuspendedDocumentIsTakenUpUntilItsFileChanges) {
    // Contents longer than the blocks the file is read in, so that the page's objects lie across them.
    PdfBuild b = PdfBuild::page(std::string(20000, ' ') + "q 612 0 0 792 0 0 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>");
    b.objects[5] = PdfBuild::image(kJpegImage);
    const std::string path = b.write("suspended");
    const ParserRun fresh(path, 1);
    ASSERT_EQ(fresh.code(), 0);
    ASSERT_EQ(fresh.records.size(), 3u);
    ASSERT_EQ(rst_pdf_reader_open(path.c_str()), 0);
    rst_pdf_doc_info doc{};
    ASSERT_EQ(rst_pdf_reader_info(&doc), 0);
    EXPECT_EQ(rst_pdf_reader_suspend(), 0);
    EXPECT_EQ(rst_pdf_reader_resume(), 0);
    rst_pdf_record* chain = nullptr;
    ASSERT_EQ(rst_pdf_reader_page(1, &chain), 0);
    std::vector<std::vector<uint32_t>> records;
    for (rst_pdf_record* r = chain; r; r = r->next) records.emplace_back(r->words, r->words + r->count);
    EXPECT_EQ(records, fresh.records);
    EXPECT_EQ(rst_pdf_reader_suspend(), 0);
    // Other bytes under the name: the parser closes, and the document is read anew from open.
    (void)PdfBuild::save("suspended", b.bytes() + "\n");
    EXPECT_EQ(rst_pdf_reader_resume(), kIO);
    EXPECT_STREQ(rst_pdf_reader_reason(), "the file changed since it was read");
    EXPECT_EQ(rst_pdf_reader_resume(), kSyntax) << "nothing is suspended";
    // A document not read is not kept: suspending it closes the parser.
    ASSERT_EQ(rst_pdf_reader_open(path.c_str()), 0);
    EXPECT_EQ(rst_pdf_reader_suspend(), 0);
    EXPECT_EQ(rst_pdf_reader_resume(), kSyntax);
    EXPECT_EQ(ParserRun(path, 1).records, fresh.records);
}

TEST(PdfFileTest, EveryCutOfASmallFileEndsWithACode) {
    PdfBuild b = PdfBuild::page("q 612 0 0 792 0 0 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>");
    b.objects[5] = PdfBuild::image(kJpegImage);
    std::string whole = b.bytes();
    // Every cut short of the last line end, which the file can do without.
    for (size_t n = 0; n + 1 < whole.size(); ++n) {
        ParserRun r(PdfBuild::save("cut", whole.substr(0, n)), 1);
        ASSERT_NE(r.code(), 0) << "cut at " << n;
    }
    std::string wrong_length = whole;
    const size_t key = whole.rfind("/Length ", whole.find("\xFF\xD8"));
    wrong_length.replace(key, whole.find(" >>", key) - key, "/Length 999999");
    EXPECT_EQ(ParserRun(PdfBuild::save("wrong_length", wrong_length), 1).code(), kSyntax);
    std::string broken_xref = whole;
    broken_xref.replace(broken_xref.find("xref\n0 ") + 5, 1, "x");
    EXPECT_EQ(ParserRun(PdfBuild::save("broken_xref", broken_xref), 1).code(), kSyntax);
}

}  // namespace

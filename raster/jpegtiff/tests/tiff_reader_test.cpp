// The TIFF reader over small files built byte by byte: directory and entry reading, value
// conversion, the page walk and its guards, tag interpretation, the checks and repairs of each
// validation level, the reader front and the strip readers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "ByteArrayInputStorage.h"
#include "RstContext.h"
#include "RstOwnerPtr.h"
#include "RstReadTIFF.h"
#include "message_capture.h"
#include "test_python.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;
using T = RstTIFFTypes;

// One entry: values as numbers (written in the entry's type and the file's byte order), or a
// raw value field when raw is set.
struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint32_t> values;
    bool raw = false;
    uint32_t field = 0;
};

Entry e(uint16_t tag, uint16_t type, std::vector<uint32_t> v) {
    const uint32_t n = type == T::kRational || type == T::kSRational ? static_cast<uint32_t>(v.size() / 2)
                                                                     : static_cast<uint32_t>(v.size());
    return {tag, type, n, std::move(v)};
}
Entry raw_entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) { return {tag, type, count, {}, true, field}; }
Entry text(uint16_t tag, const std::string& s) {
    std::vector<uint32_t> v(s.begin(), s.end());
    return {tag, T::kAscii, static_cast<uint32_t>(v.size()), v};
}

// A file under construction: header, then data blocks and directories as they are added.
struct File {
    Bytes b;
    bool big;
    explicit File(bool big_endian = false, uint16_t version = 42) : big(big_endian) {
        b = big ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
        put(version, 2);
        put(0, 4);
    }
    void put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(big ? v >> (8 * (n - 1 - i)) : v >> (8 * i)));
    }
    void patch(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(big ? v >> (8 * (3 - i)) : v >> (8 * i));
    }
    uint32_t data(const Bytes& d) {
        if (b.size() & 1) b.push_back(0);
        const uint32_t at = static_cast<uint32_t>(b.size());
        b.insert(b.end(), d.begin(), d.end());
        return at;
    }
    Bytes encode(const Entry& x) {
        File tmp(big);
        tmp.b.clear();
        const int w = static_cast<int>(RstTIFF6Types::type_size(x.type));
        for (uint32_t v : x.values) tmp.put(v, w == 8 ? 4 : w);
        return tmp.b;
    }
    // The directory of entries (as given, in that order); returns its offset. The first one
    // becomes the file's first page; next is the next-IFD field.
    uint32_t ifd(const std::vector<Entry>& entries, uint32_t next = 0) {
        std::vector<Bytes> values;
        for (const Entry& x : entries) values.push_back(encode(x));
        if (b.size() & 1) b.push_back(0);
        const uint32_t at = static_cast<uint32_t>(b.size());
        put(static_cast<uint32_t>(entries.size()), 2);
        std::vector<size_t> fields;
        for (const Entry& x : entries) {
            put(x.tag, 2);
            put(x.type, 2);
            put(x.count, 4);
            fields.push_back(b.size());
            put(0, 4);
        }
        next_field = b.size();
        put(next, 4);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& x = entries[i];
            if (x.raw) {
                patch(fields[i], x.field);
            } else if (values[i].size() > 4) {
                patch(fields[i], data(values[i]));
            } else {
                // Inline: each value in its own width, left-justified.
                std::memcpy(&b[fields[i]], values[i].data(), values[i].size());
            }
        }
        if (first) patch(4, at);
        first = false;
        return at;
    }
    size_t next_field = 0;
    bool first = true;
};

// The entries of a W × H 8-bit gray page with one strip at offset strip (or several).
std::vector<Entry> gray_page(uint32_t w, uint32_t h, std::vector<uint32_t> offsets, std::vector<uint32_t> counts,
                             uint32_t rows_per_strip) {
    return {e(256, T::kShort, {w}),
            e(257, T::kShort, {h}),
            e(258, T::kShort, {8}),
            e(259, T::kShort, {1}),
            e(262, T::kShort, {1}),
            e(273, T::kLong, offsets),
            e(277, T::kShort, {1}),
            e(278, T::kLong, {rows_per_strip}),
            e(279, T::kLong, counts),
            e(282, T::kRational, {300, 1}),
            e(283, T::kRational, {300, 1}),
            e(296, T::kShort, {2})};
}

std::vector<Entry> without(std::vector<Entry> v, uint16_t tag) {
    std::erase_if(v, [&](const Entry& x) { return x.tag == tag; });
    return v;
}
std::vector<Entry> with(std::vector<Entry> v, const Entry& x) {
    v = without(v, x.tag);
    auto at = v.begin();
    while (at != v.end() && at->tag < x.tag) ++at;
    v.insert(at, x);
    return v;
}

Bytes pattern(size_t n) {
    Bytes d(n);
    for (size_t i = 0; i < n; ++i) d[i] = static_cast<unsigned char>(i * 7 + 3);
    return d;
}

// A one-page file of the gray page with its pixels, entries changed by edit.
Bytes gray_file(uint32_t w, uint32_t h, const std::function<std::vector<Entry>(std::vector<Entry>)>& edit = nullptr) {
    File f;
    const uint32_t strip = f.data(pattern(size_t{w} * h));
    std::vector<Entry> entries = gray_page(w, h, {strip}, {w * h}, h);
    if (edit) entries = edit(entries);
    f.ifd(entries);
    return f.b;
}

struct Opened {
    std::shared_ptr<Bytes> file;
    std::unique_ptr<ByteArrayInputStorage> storage;
    std::unique_ptr<RstReadTIFFHeader> header;
};

Opened open(const Bytes& file, uint32_t page = 1, int8_t level = kTIFFValidateTolerant) {
    Opened o;
    o.file = std::make_shared<Bytes>(file);
    o.storage = std::make_unique<ByteArrayInputStorage>(o.file->data(), static_cast<int>(o.file->size()));
    o.header.reset(RstReadTIFF::private_header(o.storage.get(), page, level));
    return o;
}

// Every line the page's stage delivers, back to back.
Bytes read_all(Opened& o, int* lines = nullptr) {
    RstOwnerPtr<RstRead> stage(RstReadTIFF::create(o.storage.get(), o.header.get()));
    EXPECT_TRUE(stage);
    if (!stage) return {};
    Bytes out;
    std::vector<unsigned char> line(static_cast<size_t>(stage->read_size()) + 16);
    int n = 0, count = 0;
    while ((n = stage->read(line.data())) > 0) {
        out.insert(out.end(), line.begin(), line.begin() + n);
        ++count;
    }
    if (lines) *lines = count;
    return out;
}

bool has_line(const MessageCapture& c, const std::string& s) {
    for (const std::string& l : c.lines())
        if (l == s) return true;
    return false;
}

using Report = std::pair<int, std::string>;
std::vector<Report> reports(const MessageCapture& c) {
    std::vector<Report> out;
    const std::vector<std::string> texts = c.lines();
    const std::vector<int> codes = c.statuses();
    for (size_t i = 0; i < texts.size(); ++i) out.emplace_back(codes[i], texts[i]);
    return out;
}

// The status the page reading leaves in its header, before the front decides on it.
int page_status(const Bytes& file, uint32_t page) {
    ByteArrayInputStorage s(file.data(), static_cast<int>(file.size()));
    if (page == 0) return RstReadTIFFHeader(&s, kTIFFValidateTolerant).status;
    return RstReadTIFFHeader(&s, page, true, kTIFFValidateTolerant).status;
}

// --- Directories and entries ---

// Any version but BigTIFF's 43 (refused by name, below) is read as the classic structure.
TEST(TIFFFileHeader, VersionIsNotCheckedAndAnUnknownOrderIsNotTIFF) {
    File f(false, 44);
    const uint32_t strip = f.data(pattern(4));
    f.ifd(gray_page(2, 2, {strip}, {4}, 2));
    Opened o = open(f.b);
    ASSERT_TRUE(o.header);
    EXPECT_EQ(o.header->image_width, 2u);

    Bytes im = f.b;
    im[1] = 'M';
    MessageCapture capture;
    EXPECT_FALSE(open(im).header);
    EXPECT_EQ(page_status(im, 1), -12);
    EXPECT_EQ(page_status(im, 0), -12);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(TIFFDirectory, EntryCountLimitAndValuesOutsideTheStorage) {
    for (uint32_t n : {1024u, 1025u, 0u}) {
        File f;
        std::vector<Entry> entries(n, e(700, T::kShort, {1}));
        f.ifd(entries);
        ByteArrayInputStorage s(f.b.data(), static_cast<int>(f.b.size()));
        s.seek(8);
        RstTIFFDataInput in(&s, 1);
        RstReadTIFFImageFileDirectory d;
        EXPECT_EQ(d.read(in, false), n == 1024 ? 1024u : 0u) << n;
        EXPECT_EQ(d.state, n == 1024 ? 0u : 3u) << n;
    }
    // Values ending past the end, and an offset itself beyond it: state 4, the rest still read.
    File f;
    f.ifd({raw_entry(256, T::kLong, 1000, 10), raw_entry(257, T::kLong, 2, 0xFFFFFFF0), e(258, T::kShort, {8})});
    ByteArrayInputStorage s(f.b.data(), static_cast<int>(f.b.size()));
    s.seek(8);
    RstTIFFDataInput in(&s, 1);
    RstReadTIFFImageFileDirectory d;
    EXPECT_EQ(d.read(in, false), 3u);
    EXPECT_EQ(d.state, 4u);
    EXPECT_EQ(d.entries()[0].state, 4u);
    EXPECT_EQ(d.entries()[1].state, 4u);
    EXPECT_EQ(d.entries()[2].state, 0u);
    EXPECT_EQ(d.entries()[2].single_value(), 8);
}

TEST(TIFFDirectory, ValueConversion) {
    File f(true);  // big-endian, so inline SHORTs must be converted one by one
    f.ifd({e(258, T::kShort, {8, 16}), e(259, T::kShort, {1, 2, 3}), text(270, std::string("abc\0", 4)),
           text(271, "abcd"), text(272, std::string("ab\0\0", 4)), e(273, T::kLong, {0x1234}),
           e(274, T::kSShort, {0xFFFE})});
    ByteArrayInputStorage s(f.b.data(), static_cast<int>(f.b.size()));
    s.seek(8);
    RstTIFFDataInput in(&s, 0);
    RstReadTIFFImageFileDirectory d;
    ASSERT_EQ(d.read(in, false), 7u);
    const auto& x = d.entries();
    std::vector<uint16_t> shorts;
    EXPECT_FALSE(x[0].needs_offset());
    ASSERT_TRUE(x[0].read_values(in, shorts));
    EXPECT_EQ(shorts, (std::vector<uint16_t>{8, 16}));
    EXPECT_TRUE(x[1].needs_offset());
    ASSERT_TRUE(x[1].read_values(in, shorts));
    EXPECT_EQ(shorts, (std::vector<uint16_t>{1, 2, 3}));
    std::string t;
    ASSERT_TRUE(x[2].read_values(in, t));
    EXPECT_EQ(t, "abc");
    ASSERT_TRUE(x[3].read_values(in, t));
    EXPECT_EQ(t, "abcd");
    ASSERT_TRUE(x[4].read_values(in, t));
    EXPECT_EQ(t, std::string("ab\0", 3));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(x[5].read_values(in, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x34}));
    std::vector<uint32_t> longs;
    ASSERT_TRUE(x[6].read_values(in, longs));
    EXPECT_EQ(longs, (std::vector<uint32_t>{4294967294u}));
}

TEST(TIFFPages, PageSelectionChainAndSubIFDs) {
    File f;
    const uint32_t strip = f.data(pattern(4));
    const uint32_t grandchild = f.ifd(gray_page(1, 1, {strip}, {1}, 1));
    f.first = false;
    const uint32_t c1 = f.ifd(with(gray_page(2, 1, {strip}, {2}, 1), e(330, T::kLong, {grandchild})));
    const uint32_t c2 = f.ifd(gray_page(1, 2, {strip}, {2}, 2));
    const uint32_t c3 = f.ifd(gray_page(2, 2, {strip}, {4}, 2));
    f.first = true;
    const uint32_t p1 = f.ifd(with(gray_page(2, 2, {strip}, {4}, 2), e(330, T::kLong, {c1, c2, c3})));
    const size_t p1_next = f.next_field;
    const uint32_t p2 = f.ifd(gray_page(1, 4, {strip}, {4}, 4));
    f.patch(4, p1);
    f.patch(p1_next, p2);

    {
        Opened second = open(f.b, 2);
        ASSERT_TRUE(second.header);
        EXPECT_EQ(second.header->image_length, 4u);
    }
    MessageCapture capture;
    EXPECT_FALSE(open(f.b, 3).header);
    EXPECT_EQ(page_status(f.b, 3), -206);
    EXPECT_EQ(page_status(f.b, 2), 1);
    EXPECT_TRUE(capture.lines().empty());

    Opened all = open(f.b, 0);
    ASSERT_TRUE(all.header);
    ASSERT_NE(all.header->next(), nullptr);
    EXPECT_EQ(all.header->next()->image_length, 4u);
    EXPECT_EQ(all.header->next()->next(), nullptr);
    ASSERT_EQ(all.header->children().size(), 3u);
    EXPECT_EQ(all.header->child(0)->image_width, 2u);
    EXPECT_EQ(all.header->child(1)->image_length, 2u);
    ASSERT_EQ(all.header->child(0)->children().size(), 1u);
    EXPECT_EQ(all.header->child(0)->child(0)->image_width, 1u);
}

// A sub-IFD that cannot be read (a thumbnail without strips) is the child's failure: the page
// reads with a warning naming the child, and only a strict reading fails on it.
TEST(TIFFPages, AnUnreadableSubIFDLeavesThePageReadable) {
    File f;
    const uint32_t strip = f.data(pattern(4));
    f.first = false;
    const uint32_t thumbnail = f.ifd(without(without(gray_page(1, 1, {strip}, {1}, 1), 273), 279));
    f.first = true;
    f.ifd(with(gray_page(2, 2, {strip}, {4}, 2), e(330, T::kLong, {thumbnail})));
    const std::string warning = "RstReadTIFFHeaderBase::read() - sub-IFD 1 at offset " + std::to_string(thumbnail) +
                                " is not read (-13: RstTIFF6IFDReader::check_and_modify() - strip_offsets doesn't exist.).";
    for (uint32_t page : {0u, 1u}) {
        for (int8_t level : {kTIFFValidateTolerant, kTIFFValidateNested}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " level " << int{level});
            MessageCapture capture;
            Opened o = open(f.b, page, level);
            ASSERT_TRUE(o.header);
            EXPECT_TRUE(has_line(capture, warning));
            EXPECT_EQ(o.header->status, 13);
            ASSERT_EQ(o.header->children().size(), 1u);
            EXPECT_LE(o.header->child(0)->status, 0);
            EXPECT_EQ(read_all(o), pattern(4));
        }
    }
    EXPECT_EQ(thrown_status([&] { (void)open(f.b, 1, kTIFFValidateStrict); }), -13);
}

// Damaged and hostile structures end cleanly at every level: no endless walk, no huge
// allocation, no read outside the storage.
TEST(TIFFPages, HostileStructuresFailCleanly) {
    struct Case {
        const char* name;
        std::function<Bytes()> make;
    };
    const Case cases[] = {
        {"chain points to itself",
         [] {
             File f;
             const uint32_t s = f.data(pattern(4));
             const uint32_t at = f.ifd(gray_page(2, 2, {s}, {4}, 2));
             f.patch(f.next_field, at);
             return f.b;
         }},
        {"sub-IFD cycle",
         [] {
             File f;
             const uint32_t s = f.data(pattern(4));
             const uint32_t at = static_cast<uint32_t>(f.b.size() + (f.b.size() & 1));
             f.ifd(with(gray_page(2, 2, {s}, {4}, 2), e(330, T::kLong, {at})));
             return f.b;
         }},
        {"offset plus size wraps", [] { return gray_file(2, 2, [](auto v) { return with(v, raw_entry(273, T::kLong, 2, 0xFFFFFFFC)); }); }},
        {"count near 2^32", [] { return gray_file(2, 2, [](auto v) { return with(v, raw_entry(273, T::kLong, 0xFFFFFFFF, 8)); }); }},
        {"more strips than rows",
         [] { return gray_file(2, 2, [](auto v) { return with(with(v, e(273, T::kLong, {8, 8, 8, 8, 8})), e(279, T::kLong, {4, 4, 4, 4, 4})); }); }},
        {"height 0", [] { return gray_file(2, 2, [](auto v) { return with(v, e(257, T::kShort, {0})); }); }},
        {"strip past the end", [] { return gray_file(2, 2, [](auto v) { return with(v, e(273, T::kLong, {100000})); }); }},
        {"1025 entries",
         [] {
             File f;
             f.ifd(std::vector<Entry>(1025, e(700, T::kShort, {1})));
             return f.b;
         }},
    };
    for (const Case& c : cases) {
        const Bytes file = c.make();
        for (int8_t level : {int8_t{-1}, int8_t{0}, int8_t{1}, int8_t{2}, int8_t{3}}) {
            // Whatever is thrown or returned, reading every line afterwards must stay in bounds.
            (void)thrown_status([&] {
                Opened o = open(file, 0, level);
                if (o.header) (void)read_all(o);
            });
        }
        SUCCEED() << c.name;
    }
    // A BitsPerSample list of 2^30 values is never made: the page fails as if it could not be.
    EXPECT_EQ(thrown_status([] {
                  (void)open(gray_file(2, 2, [](auto v) { return with(v, e(277, T::kLong, {0x40000000})); }));
              }),
              -1);
    // The self-pointing chain reads its page once, with the loop reported as a warning.
    File f;
    const uint32_t s = f.data(pattern(4));
    const uint32_t at = f.ifd(gray_page(2, 2, {s}, {4}, 2));
    f.patch(f.next_field, at);
    Opened o = open(f.b, 0);
    ASSERT_TRUE(o.header);
    EXPECT_EQ(o.header->next(), nullptr);
    EXPECT_EQ(o.header->status, 13);
    EXPECT_EQ(thrown_status([&] { (void)open(f.b, 0, kTIFFValidateStrict); }), -13);
    // More StripOffsets than rows: the extra strips hold no rows, the page reads its 2 lines.
    Opened extra = open(gray_file(2, 2, [](auto v) {
        return with(with(with(v, e(273, T::kLong, {8, 10, 8, 8})), e(279, T::kLong, {2, 2, 2, 2})),
                    e(278, T::kLong, {1}));
    }));
    ASSERT_TRUE(extra.header);
    EXPECT_EQ(extra.header->status, 13);
    int lines = 0;
    EXPECT_EQ(read_all(extra, &lines).size(), 4u);
    EXPECT_EQ(lines, 2);
}

// A chain whose last directory points back to one already read ends there, page by page as in
// one walk, with as many pages as libtiff's tiffinfo lists.
TEST(TIFFPages, AChainThatComesBackEndsAtTheDirectoryAlreadyRead) {
    struct Case {
        const char* name;
        int pages;         // directories in the chain
        int back_to;       // the directory the last one points to, -1: none
        size_t expected;   // pages read
    };
    const Case cases[] = {
        {"self", 1, 0, 1},
        {"last to first", 2, 0, 2},
        {"last to second", 3, 1, 3},
        {"no cycle", 2, -1, 2},
    };
    const std::filesystem::path dir = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "tiff-chain";
    std::filesystem::create_directories(dir);
    std::vector<Bytes> files;
    std::string command = "tiffinfo";
    for (const Case& c : cases) {
        File f;
        const uint32_t s = f.data(pattern(4));
        std::vector<uint32_t> at;
        std::vector<size_t> next;
        for (int p = 0; p < c.pages; ++p) {
            // Each page its own height, so a page read twice would show.
            at.push_back(f.ifd(gray_page(2, 1 + uint32_t(p), {s}, {2 + 2 * uint32_t(p)}, 1 + uint32_t(p))));
            next.push_back(f.next_field);
        }
        for (int p = 0; p + 1 < c.pages; ++p) f.patch(next[size_t(p)], at[size_t(p) + 1]);
        if (c.back_to >= 0) f.patch(next.back(), at[size_t(c.back_to)]);
        files.push_back(f.b);
        const std::filesystem::path path = dir / (std::string(c.name) + ".tif");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.b.data()), std::streamsize(f.b.size()));
        command += " '" + path.string() + "'";
    }
    // tiffinfo once over every file: "File <path>:" opens each, "=== TIFF directory" each page.
    std::map<std::string, size_t> libtiff;
    if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        std::string current;
        char line[512];
        while (std::fgets(line, sizeof line, p)) {
            const std::string l(line);
            if (l.rfind("File ", 0) == 0) current = std::filesystem::path(l.substr(5, l.find(':', 5) - 5)).stem().string();
            if (l.rfind("=== TIFF directory", 0) == 0) ++libtiff[current];
        }
        EXPECT_EQ(::pclose(p), 0);
    }
    std::filesystem::remove_all(dir);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(libtiff[c.name], c.expected) << c.name << ": libtiff";
        for (int8_t level : {kTIFFValidateDefaults, kTIFFValidateTolerant}) {
            std::vector<uint32_t> by_number;
            for (uint32_t page = 1; page <= 8; ++page) {
                Opened o = open(files[i], page, level);
                if (!o.header) break;
                by_number.push_back(o.header->image_length);
            }
            std::vector<uint32_t> walked;
            Opened all = open(files[i], 0, level);
            for (const RstReadTIFFFXHeader* h = all.header.get(); h; h = h->next()) walked.push_back(h->image_length);
            std::vector<uint32_t> heights(c.expected);
            for (size_t p = 0; p < c.expected; ++p) heights[p] = 1 + uint32_t(p);
            EXPECT_EQ(by_number, heights) << c.name << " page by page, level " << int(level);
            EXPECT_EQ(walked, heights) << c.name << " in one walk, level " << int(level);
        }
        EXPECT_EQ(page_status(files[i], uint32_t(c.expected) + 1), -206) << c.name << ": the page after the last";
    }
}

// --- Interpretation ---

TEST(TIFFInterpretation, FieldTypeRules) {
    MessageCapture capture;
    Opened o = open(gray_file(2, 2, [](auto v) { return with(with(v, e(256, T::kLong, {2})), e(259, T::kLong, {1})); }));
    ASSERT_TRUE(o.header);
    EXPECT_EQ(o.header->image_width, 2u);
    EXPECT_EQ(o.header->compression(), 1u);
    int warnings = 0;
    for (const std::string& l : capture.lines()) warnings += l == "RstTIFFIFDReader::check_tag_type()";
    EXPECT_EQ(warnings, 1);
    // A type its tag does not take: a tag the decoding needs refuses the page; any other is left
    // aside with a warning that names it, the page read as if the field were not there.
    struct Refused {
        uint16_t tag;
        bool needed;
    };
    for (const Refused r : {Refused{259, true}, Refused{256, true}, Refused{338, true}, Refused{530, true},
                            Refused{282, false}, Refused{297, false}, Refused{296, false}, Refused{334, false}}) {
        SCOPED_TRACE(r.tag);
        const Bytes file = gray_file(2, 2, [&](auto v) { return with(v, text(r.tag, "a")); });
        if (r.needed) {
            EXPECT_EQ(thrown_status([&] { (void)open(file); }), -13);
            continue;
        }
        MessageCapture aside;
        Opened page = open(file);
        ASSERT_TRUE(page.header);
        EXPECT_EQ(page.header->image_width, 2u);
        const std::vector<std::string> said = aside.lines();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& l) {
            return l.find("tag " + std::to_string(r.tag)) != std::string::npos &&
                   l.find("of field type 2 (ASCII) is left aside") != std::string::npos;
        }));
    }
}

TEST(TIFFInterpretation, UnknownTagsDoNotDropTheRestOfThePage) {
    File f;
    const uint32_t s = f.data(pattern(4));
    const uint32_t child = f.ifd(gray_page(1, 1, {s}, {1}, 1));
    f.first = true;
    f.patch(4, 0);
    f.ifd(with(with(gray_page(2, 2, {s}, {4}, 2), e(330, T::kLong, {child})), e(700, T::kByte, {1, 2, 3, 4, 5})));
    MessageCapture capture;
    Opened o = open(f.b, 0);
    ASSERT_TRUE(o.header);
    EXPECT_EQ(o.header->children().size(), 1u);
    EXPECT_TRUE(capture.lines().empty());

    // Beside GlobalParametersIFD: the global-parameters directory is still read.
    File g;
    const uint32_t gs = g.data(pattern(4));
    const uint32_t gp = g.ifd({e(401, T::kLong, {5}), e(403, T::kLong, {6})});
    g.first = true;
    g.patch(4, 0);
    g.ifd(with(with(gray_page(2, 2, {gs}, {4}, 2), e(400, T::kLong, {gp})), e(700, T::kByte, {1, 2, 3, 4, 5})));
    Opened fx = open(g.b);
    ASSERT_TRUE(fx.header);
    ASSERT_TRUE(fx.header->global_parameters);
    EXPECT_EQ(fx.header->global_parameters->profile_type, 5u);
    EXPECT_EQ(fx.header->global_parameters->coding_methods, 6u);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(TIFFInterpretation, ReferenceBlackWhiteDecodeAndGlobalParameterOrder) {
    Opened r = open(gray_file(2, 2, [](auto v) {
        return with(v, e(532, T::kRational, {0, 1, 255, 1, 128, 1, 255, 1, 128, 1, 255, 1}));
    }));
    EXPECT_EQ(r.header->reference_black_white_values, (std::vector<uint32_t>{0, 255, 128, 255, 128, 255}));
    Opened l = open(gray_file(2, 2, [](auto v) { return with(v, e(532, T::kLong, {0, 255, 128, 255, 128, 255})); }));
    ASSERT_EQ(l.header->reference_black_white.size(), 6u);
    EXPECT_EQ(l.header->reference_black_white[1], (RstRational{255, 1}));

    Opened d = open(gray_file(2, 2, [](auto v) { return with(v, e(433, T::kSRational, {0, 1, 1, 1, 2, 1})); }));
    EXPECT_EQ(d.header->decode.size(), 2u);

    // ProfileType (401) before GlobalParametersIFD (400) is not a global parameter of the page.
    File f;
    const uint32_t s = f.data(pattern(4));
    const uint32_t gp = f.ifd({e(401, T::kLong, {5})});
    f.first = true;
    f.patch(4, 0);
    std::vector<Entry> page = gray_page(2, 2, {s}, {4}, 2);
    page.push_back(e(401, T::kLong, {7}));
    page.push_back(e(400, T::kLong, {gp}));
    f.ifd(page);
    Opened g = open(f.b);
    ASSERT_TRUE(g.header && g.header->global_parameters);
    EXPECT_EQ(g.header->global_parameters->profile_type, 5u);
}

// --- Checks and repairs by level ---

TEST(TIFFRepairs, ByLevel) {
    struct Case {
        const char* name;
        std::function<std::vector<Entry>(std::vector<Entry>)> edit;
        int tolerant;  // status at level 2 (1: none)
        int strict;    // thrown at level 1 (1: none)
        std::function<void(RstReadTIFFHeader&)> check;
    };
    const auto bilevel = [](std::vector<Entry> v) {
        return with(with(with(v, e(258, T::kShort, {1})), e(259, T::kShort, {4})), e(262, T::kShort, {1}));
    };
    const Case cases[] = {
        // A black-is-zero fax page is read as white-is-zero with its decoded bits inverted;
        // another marking has no meaning for a fax page and is only replaced.
        {"CCITT photometric", bilevel, 204, -204,
         [](RstReadTIFFHeader& h) {
             EXPECT_EQ(h.photometric_interpretation, 0u);
             EXPECT_EQ(h.fax_bits_inverted, 1);
         }},
        {"CCITT marked RGB", [&](auto v) { return with(bilevel(v), e(262, T::kShort, {2})); }, 204, -204,
         [](RstReadTIFFHeader& h) {
             EXPECT_EQ(h.photometric_interpretation, 0u);
             EXPECT_EQ(h.fax_bits_inverted, 0);
         }},
        {"no x resolution", [](auto v) { return without(v, 282); }, 100, -100,
         [](RstReadTIFFHeader& h) { EXPECT_EQ(h.x_resolution(), 0u); }},
        {"RGB with one sample",
         [](auto v) { return with(v, e(262, T::kShort, {2})); }, 203, -203,
         [](RstReadTIFFHeader& h) {
             EXPECT_EQ(h.samples_per_pixel, 3u);
             EXPECT_EQ(h.bits_per_sample, (std::vector<uint16_t>{8, 8, 8}));
         }},
        {"RGB with four samples",
         [](auto v) { return with(with(with(v, e(262, T::kShort, {2})), e(277, T::kShort, {4})), e(258, T::kShort, {8, 8, 8, 8})); },
         1, 1, [](RstReadTIFFHeader& h) { EXPECT_EQ(h.samples_per_pixel, 4u); }},
        {"rows per strip unknown, one strip", [](auto v) { return with(v, e(278, T::kLong, {0xFFFFFFFF})); }, 1, 1,
         [](RstReadTIFFHeader& h) { EXPECT_EQ(h.stored_rows_per_strip(), 4u); }},
        {"rows per strip unknown, two strips",
         [](auto v) {
             return with(with(with(v, e(278, T::kLong, {0xFFFFFFFF})), e(273, T::kLong, {8, 16})), e(279, T::kLong, {8, 8}));
         },
         13, -13, [](RstReadTIFFHeader& h) { EXPECT_EQ(h.stored_rows_per_strip(), 4u); }},
        {"four offsets, two counts",
         [](auto v) {
             return with(with(with(v, e(278, T::kLong, {1})), e(273, T::kLong, {8, 12, 16, 20})), e(279, T::kLong, {4, 4}));
         },
         13, 13, [](RstReadTIFFHeader& h) { EXPECT_EQ(h.strip_byte_counts, (std::vector<uint32_t>{4, 4, 0, 0})); }},
        {"YCbCr whole strip", [](auto v) {
             return with(with(with(with(v, e(262, T::kShort, {6})), e(277, T::kShort, {3})), e(258, T::kShort, {8, 8, 8})), e(279, T::kLong, {48}));
         }, 1, 1, [](RstReadTIFFHeader& h) { EXPECT_EQ(h.ycbcr_subsampling, (std::vector<uint16_t>{1, 1})); }},
        {"YCbCr short strip", [](auto v) {
             return with(with(with(v, e(262, T::kShort, {6})), e(277, T::kShort, {3})), e(258, T::kShort, {8, 8, 8}));
         }, 1, 1, [](RstReadTIFFHeader& h) { EXPECT_EQ(h.ycbcr_subsampling, (std::vector<uint16_t>{2, 2})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = gray_file(4, 4, c.edit);
        Opened o;
        EXPECT_EQ(thrown_status([&] { o = open(file, 1, kTIFFValidateTolerant); }), c.tolerant < 0 ? c.tolerant : 1);
        ASSERT_TRUE(o.header);
        EXPECT_EQ(o.header->status, c.tolerant);
        c.check(*o.header);
        if (c.strict != 1 && c.strict != c.tolerant) {
            EXPECT_EQ(thrown_status([&] { (void)open(file, 1, kTIFFValidateStrict); }), c.strict);
        }
    }
    // Level 0 fills RowsPerStrip and an empty BitsPerSample, and never reports.
    MessageCapture capture;
    Opened zero = open(gray_file(4, 4, [&](auto v) { return without(bilevel(with(v, e(278, T::kLong, {0xFFFFFFFF}))), 282); }),
                       1, kTIFFValidateDefaults);
    ASSERT_TRUE(zero.header);
    EXPECT_EQ(zero.header->status, 1);
    EXPECT_EQ(zero.header->photometric_interpretation, 1u);
    EXPECT_EQ(zero.header->stored_rows_per_strip(), 4u);
    Opened no_bits = open(gray_file(4, 4, [](auto v) { return without(v, 258); }), 1, kTIFFValidateDefaults);
    ASSERT_TRUE(no_bits.header);
    EXPECT_EQ(no_bits.header->status, 1);
    EXPECT_EQ(no_bits.header->bits_per_sample, (std::vector<uint16_t>{1}));
    EXPECT_TRUE(capture.lines().empty());
}

// The texts and codes of the repairs, each step its own report, the page's last one repeated by
// the front.
TEST(TIFFRepairs, ReportsOfEachStep) {
    const std::string no_x = "RstTIFF6IFDReader::check_and_modify() - no x_resolution.";
    {
        MessageCapture capture;
        Opened o = open(gray_file(4, 4, [](auto v) { return without(v, 282); }));
        ASSERT_TRUE(o.header);
        EXPECT_EQ(reports(capture), (std::vector<Report>{{100, no_x}, {100, "RstReadTIFF::private_header()"}}));
    }
    {
        MessageCapture capture;
        EXPECT_EQ(thrown_status([] {
                      (void)open(gray_file(4, 4, [](auto v) { return without(v, 282); }), 1, kTIFFValidateStrict);
                  }),
                  -100);
        EXPECT_EQ(reports(capture), (std::vector<Report>{{-100, no_x}}));
    }
    MessageCapture capture;
    Opened rgb = open(gray_file(4, 4, [](auto v) { return with(v, e(262, T::kShort, {2})); }));
    ASSERT_TRUE(rgb.header);
    EXPECT_EQ(reports(capture),
              (std::vector<Report>{
                  {203, "RstTIFF6IFDReader::check_and_modify() - samples_per_pixel doesn't exist or conflicts with "
                        "photometric_interpretation."},
                  {203, "RstTIFF6IFDReader::check_and_modify() - bits_per_sample doesn't exist or conflicts with "
                        "samples_per_pixel."},
                  {203, "RstReadTIFF::private_header()"}}));
}

// A tiled page is refused as tiled at every level that checks the page, and by the strip list
// where none does; a page of separate planes that cannot be read plane by plane says why.
TEST(TIFFRepairs, TiledAndPlanarPagesAreRefusedForWhatTheyAre) {
    const auto tiled = [](auto v) {
        return with(with(with(with(without(without(v, 273), 279), e(322, T::kShort, {16})), e(323, T::kShort, {16})),
                         e(324, T::kLong, {8})),
                    e(325, T::kLong, {256}));
    };
    const std::string text = "RstTIFF6IFDReader::check_and_modify() - the page is tiled: tiling is not supported.";
    for (int8_t level : {kTIFFValidateStrict, kTIFFValidateTolerant, kTIFFValidateNested}) {
        SCOPED_TRACE(int{level});
        MessageCapture capture;
        EXPECT_EQ(thrown_status([&] { (void)open(gray_file(4, 4, tiled), 1, level); }), -50);
        EXPECT_EQ(reports(capture), (std::vector<Report>{{-50, text}}));
    }
    Opened unchecked = open(gray_file(4, 4, tiled), 1, kTIFFValidateDefaults);
    ASSERT_TRUE(unchecked.header);
    MessageCapture capture;
    EXPECT_EQ(thrown_status([&] { (void)RstReadTIFF::create(unchecked.storage.get(), unchecked.header.get()); }), -50);
    EXPECT_EQ(reports(capture), (std::vector<Report>{{-50, "RstTIFF6Header::tile_specs() - tiling is not supported"}}));

    // Three 4-bit planes, and a PlanarConfiguration TIFF does not define.
    const auto planes = [](uint32_t planar, uint32_t bits) {
        return gray_file(4, 4, [=](auto v) {
            return with(with(with(with(v, e(262, T::kShort, {2})), e(277, T::kShort, {3})),
                             e(258, T::kShort, {bits, bits, bits})),
                        e(284, T::kShort, {planar}));
        });
    };
    struct Refusal {
        uint32_t planar, bits;
        int status;
        const char* text;
    };
    const Refusal refusals[] = {
        {2, 4, -50, "RstReadTIFFOneIFD::create() - planar_configuration 2 (separate planes) with bits_per_sample 4, 4, 4 is "
                    "not supported: separate planes are read for samples of 8 or of 16 bits, all of one depth."},
        {2, 8, -50, "RstReadTIFFOneIFD::create() - planar_configuration 2 (separate planes) needs strip_offsets for every plane."},
        {3, 8, -13, "RstReadTIFFOneIFD::create() - planar_configuration is neither 1 (contiguous) nor 2 (separate planes)."},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        Opened o = open(planes(r.planar, r.bits));
        ASSERT_TRUE(o.header);
        MessageCapture refused;
        EXPECT_EQ(thrown_status([&] { (void)RstReadTIFF::create(o.storage.get(), o.header.get()); }), r.status);
        ASSERT_FALSE(refused.lines().empty());
        EXPECT_EQ(refused.lines().back(), r.text);
    }
}

TEST(TIFFRepairs, OldJPEGInterchangeLengthGrowsByTheStrip) {
    File f;
    (void)f.data(pattern(16));
    const uint32_t strip = f.data(pattern(20));
    f.ifd(with(with(with(gray_page(4, 4, {strip}, {16}, 4), e(259, T::kShort, {6})),
                    e(513, T::kLong, {strip - 10})),
               e(514, T::kLong, {10})));
    Opened o = open(f.b);
    ASSERT_TRUE(o.header);
    EXPECT_EQ(o.header->jpeg_interchange_format_length, 26u);
    EXPECT_EQ(o.header->status, 13);
}

// --- The front ---

TEST(TIFFFront, RepairedPageIsReportedOnceMoreAndSwitchesGate) {
    MessageCapture capture;
    Opened o = open(gray_file(4, 4, [](auto v) { return without(v, 282); }));
    ASSERT_TRUE(o.header);
    EXPECT_TRUE(has_line(capture, "RstReadTIFF::private_header()"));
    EXPECT_FALSE(open(gray_file(4, 4), 2).header);

    rst_context()->set_format_switch(0, false);
    EXPECT_FALSE(open(gray_file(4, 4)).header);
    rst_context()->set_format_switch(0, true);
}

TEST(TIFFFront, NoSuchPageAndOtherFormatsGiveNoneWithoutAReport) {
    MessageCapture capture;
    const Bytes one = gray_file(4, 4);
    EXPECT_FALSE(open(one, 2).header);
    EXPECT_EQ(page_status(one, 2), -206);
    // The opening of a JFIF file: SOI, then APP0 "JFIF".
    const Bytes jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0,
                        0xFF, 0xD9};
    for (uint32_t page : {0u, 1u}) {
        EXPECT_FALSE(open(jfif, page).header);
        EXPECT_EQ(page_status(jfif, page), -12);
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST(TIFFFront, SamplesCheckOfCodedPages) {
    // A palette PackBits page of one sample reads; three samples are refused.
    const auto palette = [](uint32_t samples) {
        return gray_file(4, 4, [samples](auto v) {
            std::vector<uint32_t> map(3 * 256, 0);
            auto p = with(with(with(v, e(262, T::kShort, {3})), e(259, T::kShort, {32773})), e(320, T::kShort, map));
            if (samples == 3) p = with(with(p, e(277, T::kShort, {3})), e(258, T::kShort, {8, 8, 8}));
            return p;
        });
    };
    Opened one = open(palette(1));
    ASSERT_TRUE(one.header);
    RstRead* stage = RstReadTIFF::create(one.storage.get(), one.header.get());
    ASSERT_NE(stage, nullptr);
    stage->release();
    Opened three = open(palette(3));
    ASSERT_TRUE(three.header);
    EXPECT_EQ(thrown_status([&] { (void)RstReadTIFF::create(three.storage.get(), three.header.get()); }), -203);
}

TEST(TIFFFront, UncompressedYCbCrChoosesItsReader) {
    // 4 × 2 YCbCr (2, 2): two units of Y00 Y01 Y10 Y11 Cb Cr.
    const auto ycbcr = [](std::vector<uint32_t> sub, uint32_t bytes) {
        return gray_file(4, 2, [=](auto v) {
            auto p = with(with(with(v, e(262, T::kShort, {6})), e(277, T::kShort, {3})), e(258, T::kShort, {8, 8, 8}));
            p = with(p, e(279, T::kLong, {bytes}));
            return sub.empty() ? p : with(p, e(530, T::kShort, sub));
        });
    };
    Opened sub = open(ycbcr({2, 2}, 12));
    ASSERT_TRUE(sub.header);
    int lines = 0;
    EXPECT_EQ(read_all(sub, &lines).size(), 2u * 12);
    EXPECT_EQ(lines, 2);
    Opened whole = open(ycbcr({1, 1}, 24));
    ASSERT_TRUE(whole.header);
    EXPECT_EQ(read_all(whole).size(), 24u);
    Opened odd = open(ycbcr({1, 2}, 24));
    ASSERT_TRUE(odd.header);
    RstRead* stage = RstReadTIFF::create(odd.storage.get(), odd.header.get());
    ASSERT_NE(stage, nullptr);
    unsigned char line[64];
    EXPECT_EQ(thrown_status([&] { (void)stage->read(line); }), -50);
    stage->release();
}

// Subsampled pixels arrive as full-resolution YCbCr lines, each chroma pair over its unit; a page
// stored 1 × 1, or one without the tag that no repair has touched, is read as it stands.
TEST(TIFFFront, UncompressedYCbCrPixels) {
    // 4 × 2 at (2, 2): two units, Y00 Y01 Y10 Y11 Cb Cr.
    const Bytes units = {10, 11, 20, 21, 100, 200, 12, 13, 22, 23, 110, 210};
    const Bytes full = {10, 100, 200, 11, 100, 200, 12, 110, 210, 13, 110, 210,
                        20, 100, 200, 21, 100, 200, 22, 110, 210, 23, 110, 210};
    const auto page = [](const Bytes& data, std::vector<uint32_t> sub) {
        File f;
        const uint32_t at = f.data(data);
        auto p = with(with(with(gray_page(4, 2, {at}, {static_cast<uint32_t>(data.size())}, 2), e(262, T::kShort, {6})),
                           e(277, T::kShort, {3})),
                      e(258, T::kShort, {8, 8, 8}));
        f.ifd(sub.empty() ? p : with(p, e(530, T::kShort, sub)));
        return f.b;
    };
    const auto chosen = [](Opened& o, bool decoding) {
        RstOwnerPtr<RstRead> stage(RstReadTIFF::create(o.storage.get(), o.header.get()));
        ASSERT_TRUE(stage);
        EXPECT_EQ(dynamic_cast<RstReadAndDecodeTIFFCode*>(stage.get()) != nullptr, decoding);
        EXPECT_EQ(dynamic_cast<RstReadRawTiles*>(stage.get()) != nullptr, !decoding);
    };
    Opened sub = open(page(units, {2, 2}));
    ASSERT_TRUE(sub.header);
    chosen(sub, true);
    EXPECT_EQ(read_all(sub), full);

    // Without the tag: a strip shorter than 4 × 3 × 2 bytes is taken as (2, 2) at level 2.
    Opened repaired = open(page(units, {}));
    ASSERT_TRUE(repaired.header);
    EXPECT_EQ(repaired.header->ycbcr_subsampling, (std::vector<uint16_t>{2, 2}));
    chosen(repaired, true);
    EXPECT_EQ(read_all(repaired), full);

    Opened whole = open(page(full, {1, 1}));
    ASSERT_TRUE(whole.header);
    chosen(whole, false);
    EXPECT_EQ(read_all(whole), full);
    for (int8_t level : {kTIFFValidateNone, kTIFFValidateDefaults}) {
        Opened untouched = open(page(full, {}), 1, level);
        ASSERT_TRUE(untouched.header);
        EXPECT_TRUE(untouched.header->ycbcr_subsampling.empty());
        chosen(untouched, false);
        EXPECT_EQ(read_all(untouched), full);
    }

    // Upsampling takes 8-bit samples: 16-bit units are refused at the first strip, whose code
    // reader goes with the refusal.
    File wide;
    const uint32_t at = wide.data(Bytes(24, 0x40));
    wide.ifd(with(with(with(with(gray_page(4, 2, {at}, {24}, 2), e(262, T::kShort, {6})), e(277, T::kShort, {3})),
                       e(258, T::kShort, {16, 16, 16})),
                  e(530, T::kShort, {2, 2})));
    Opened sixteen = open(wide.b);
    ASSERT_TRUE(sixteen.header);
    RstOwnerPtr<RstRead> stage(RstReadTIFF::create(sixteen.storage.get(), sixteen.header.get()));
    ASSERT_TRUE(stage);
    unsigned char line[64];
    EXPECT_LT(thrown_status([&] { (void)stage->read(line); }), 0);
}

// --- Strips ---

TEST(TIFFStrips, BandsFillOrderAndReset) {
    // 3 strips of 16, 16 and 8 rows.
    File f;
    const Bytes px = pattern(2 * 40);
    const uint32_t a = f.data(Bytes(px.begin(), px.begin() + 32));
    const uint32_t b = f.data(Bytes(px.begin() + 32, px.begin() + 64));
    const uint32_t c = f.data(Bytes(px.begin() + 64, px.end()));
    f.ifd(gray_page(2, 40, {a, b, c}, {32, 32, 16}, 16));
    Opened o = open(f.b);
    ASSERT_TRUE(o.header);
    RstRead* stage = RstReadTIFF::create(o.storage.get(), o.header.get());
    ASSERT_NE(stage, nullptr);
    unsigned char line[8];
    Bytes got;
    int n;
    while ((n = stage->read(line)) > 0) got.insert(got.end(), line, line + n);
    EXPECT_EQ(got, px);
    EXPECT_EQ(stage->read(line), 0);
    stage->reset();
    ASSERT_EQ(stage->read(line), 2);
    EXPECT_EQ(line[0], px[0]);
    EXPECT_EQ(line[1], px[1]);
    stage->release();

    // Fill order 2 with reversed bytes reads the same lines.
    File r;
    Bytes flipped = px;
    for (unsigned char& v : flipped) {
        unsigned char x = 0;
        for (int k = 0; k < 8; ++k) x = static_cast<unsigned char>(x | (((v >> k) & 1) << (7 - k)));
        v = x;
    }
    const uint32_t at = r.data(flipped);
    r.ifd(with(gray_page(2, 40, {at}, {80}, 40), e(266, T::kShort, {2})));
    Opened fill = open(r.b);
    ASSERT_TRUE(fill.header);
    EXPECT_EQ(read_all(fill), px);
}

TEST(TIFFStrips, DecoderWidthMismatchIsInvalid) {
    // A PackBits strip whose rows are wider than the page cannot be told from the page; a
    // JBIG strip states its own width: a different width is -3.
    Opened o = open(gray_file(4, 4, [](auto v) {
        return with(with(with(v, e(259, T::kShort, {9})), e(258, T::kShort, {1})), e(262, T::kShort, {0}));
    }));
    ASSERT_TRUE(o.header);
    EXPECT_LT(thrown_status([&] { (void)read_all(o); }), 0);
}

// --- Refusals that name what they refuse ---

// Files python3-pil and tiffcp write for the refusals, made in one shell run (one interpreter)
// for the program and kept by name.
const std::map<std::string, Bytes>& tool_files() {
    static const std::map<std::string, Bytes> files = [] {
        std::map<std::string, Bytes> made;
        const std::string dir = fixture_path("tiff_refusals");
        std::filesystem::create_directories(dir);
        const std::string program = dir + "/make.py";
        std::ofstream(program) << "import sys\nimport numpy as np\nfrom PIL import Image\nd = sys.argv[1]\n"
                                  "y, x = np.mgrid[0:5, 0:7]\n"
                                  "Image.fromarray((x * 0.25 - y).astype(np.float32)).save(d + '/float32.tif')\n"
                                  "Image.fromarray((x * 1000 - y * 70000).astype(np.int32)).save(d + '/signed32.tif')\n"
                                  "Image.new('RGB', (7, 5), (10, 20, 30)).save(d + '/rgb.tif')\n";
        std::string script = "/usr/bin/python3 '" + program + "' '" + dir + "' || exit 1\n";
        for (const char* c : {"zip", "lzma", "webp"})
            script += std::string("tiffcp -c ") + c + " '" + dir + "/rgb.tif' '" + dir + "/" + c + ".tif' || exit 1\n";
        if (m714e::test::shell(script) != 0) return made;
        for (const char* name : {"float32", "signed32", "zip", "lzma", "webp"}) {
            std::ifstream in(dir + "/" + name + ".tif", std::ios::binary);
            made[name] = Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return made;
    }();
    return files;
}

Bytes tool_file(const char* name) {
    const auto it = tool_files().find(name);
    return it == tool_files().end() ? Bytes{} : it->second;
}

// The status and text with which reading a page's lines ends: 1 and no text when they read.
Report refusal_of(const Bytes& file) {
    MessageCapture capture;
    const int status = thrown_status([&] {
        Opened o = open(file);
        if (!o.header) return;
        RstOwnerPtr<RstRead> stage(RstReadTIFF::create(o.storage.get(), o.header.get()));
        if (!stage) return;
        std::vector<unsigned char> line(static_cast<size_t>(stage->read_size()) + 16);
        while (stage->read(line.data()) > 0) {
        }
    });
    return {status, status == 1 || capture.lines().empty() ? std::string() : capture.lines().back()};
}

// An LZW strip of the old bit order: 9-bit codes least significant bit first, a clear code,
// the bytes as literals (too few for the codes to widen) and the end code.
Bytes old_order_lzw(const Bytes& bytes) {
    std::vector<uint32_t> codes{256};
    codes.insert(codes.end(), bytes.begin(), bytes.end());
    codes.push_back(257);
    Bytes out;
    uint32_t acc = 0, bits = 0;
    for (uint32_t c : codes) {
        acc |= c << bits;
        for (bits += 9; bits >= 8; bits -= 8, acc >>= 8) out.push_back(static_cast<unsigned char>(acc));
    }
    if (bits) out.push_back(static_cast<unsigned char>(acc));
    return out;
}

// A 4 × 4 old-style JPEG page of two strips after an interchange stream at F that holds no more
// than its markers.
Bytes old_jpeg_strips_outside_the_stream() {
    File f;
    const uint32_t stream = f.data({0xFF, 0xD8, 0xFF, 0xD9});
    const uint32_t s1 = f.data(pattern(8)), s2 = f.data(pattern(8));
    f.ifd(with(with(with(gray_page(4, 4, {s1, s2}, {8, 8}, 2), e(259, T::kShort, {6})), e(513, T::kLong, {stream})),
               e(514, T::kLong, {4})));
    return f.b;
}

TEST(TIFFRefusals, StatusAndATextThatNamesTheFeature) {
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        int status;
        const char* names;  // what the text says
    };
    const Case cases[] = {
        // Samples that are not unsigned integers are never delivered as such.
        {"float32 (python3-pil)", [] { return tool_file("float32"); }, -50,
         "RstReadTIFFOneIFD::create() - sample_format 3 (IEEE floating point) is not supported."},
        {"signed32 (python3-pil)", [] { return tool_file("signed32"); }, -50,
         "RstReadTIFFOneIFD::create() - sample_format 2 (signed integer) is not supported."},
        {"signed in the second sample", [] {
             return gray_file(2, 2, [](auto v) {
                 return with(with(with(with(v, e(262, T::kShort, {2})), e(277, T::kShort, {3})),
                                  e(258, T::kShort, {8, 8, 8})),
                             e(339, T::kShort, {1, 2, 1}));
             });
         }, -50, "RstReadTIFFOneIFD::create() - sample_format 2 (signed integer) is not supported."},
        {"float64 under predictor 2", [] {
             return gray_file(2, 2, [](auto v) {
                 return with(with(with(with(v, e(258, T::kShort, {64})), e(259, T::kShort, {5})),
                                  e(317, T::kShort, {2})),
                             e(339, T::kShort, {3}));
             });
         }, -3, "RstUndiffHorizontal::create() - predictor 2 (horizontal differencing) on 1 sample(s) of 64 bits is not supported."},
        // The file's structure.
        {"BigTIFF", [] {
             File f(false, 43);
             const uint32_t strip = f.data(pattern(4));
             f.ifd(gray_page(2, 2, {strip}, {4}, 2));
             return f.b;
         }, -13, "RstReadTIFFHeaderBase::read_page() - BigTIFF (version 43) is not supported."},
        {"a tag of a type it does not take", [] { return gray_file(2, 2, [](auto v) { return with(v, text(259, "a")); }); },
         -13, "RstTIFFIFDReader::check_tag_type() - tag 259 (Compression) of field type 2 (ASCII) is not accepted."},
        // Codings.
        {"Deflate (tiffcp)", [] { return tool_file("zip"); }, -305,
         "RstReadAndDecodeTIFFCode::create() - compression 8 (Deflate) is not supported."},
        {"LZMA (tiffcp)", [] { return tool_file("lzma"); }, -305,
         "RstReadAndDecodeTIFFCode::create() - compression 34925 (LZMA) is not supported."},
        {"WebP (tiffcp)", [] { return tool_file("webp"); }, -305,
         "RstReadAndDecodeTIFFCode::create() - compression 50001 (WebP) is not supported."},
        {"LZW in the old bit order", [] {
             File f;
             const uint32_t strip = f.data(old_order_lzw(pattern(16)));
             f.ifd(with(gray_page(4, 4, {strip}, {static_cast<uint32_t>(old_order_lzw(pattern(16)).size())}, 4),
                        e(259, T::kShort, {5})));
             return f.b;
         }, -3, "RstReadLZW23::initiate() - LZW codes in the old bit order (least significant bit first) are not supported."},
        {"old-style JPEG, tables in JPEGQTables, JPEGDCTables, JPEGACTables", [] {
             return gray_file(4, 4, [](auto v) {
                 return with(with(with(with(v, e(259, T::kShort, {6})), e(519, T::kLong, {8})), e(520, T::kLong, {8})),
                             e(521, T::kLong, {8}));
             });
         }, -11, "RstReadAndDecodeTIFFCode::create() - old-style JPEG (compression 6) with its tables in JPEGQTables, "
                 "JPEGDCTables and JPEGACTables is not supported."},
        {"old-style JPEG without JPEGInterchangeFormat",
         [] { return gray_file(4, 4, [](auto v) { return with(v, e(259, T::kShort, {6})); }); }, -12,
         "RstReadAndDecodeTIFFCode::create() - old-style JPEG (compression 6) without a JPEGInterchangeFormat stream "
         "is not supported."},
        {"old-style JPEG in several strips outside its stream", old_jpeg_strips_outside_the_stream, -11,
         "RstReadAndDecodeTIFFCode::create() - old-style JPEG (compression 6) in several strips outside its "
         "JPEGInterchangeFormat stream is not supported."},
        // Samples and colours.
        {"a palette's index with a second sample, under LZW", [] {
             return gray_file(4, 4, [](auto v) {
                 return with(with(with(with(with(v, e(259, T::kShort, {5})), e(262, T::kShort, {3})),
                                       e(277, T::kShort, {2})),
                                  e(258, T::kShort, {8, 8})),
                             e(320, T::kShort, std::vector<uint32_t>(768, 0x8080)));
             });
         }, -203, "RstReadAndDecodeTIFFCode::create() - samples_per_pixel 2 (1 past the 1 of "
                  "photometric_interpretation 3) under compression 5 (LZW) is not supported."},
        {"LogLuv", [] {
             return gray_file(2, 2, [](auto v) {
                 return with(with(with(with(v, e(259, T::kShort, {34676})), e(262, T::kShort, {32845})),
                                  e(277, T::kShort, {3})),
                             e(258, T::kShort, {16, 16, 16}));
             });
         }, -304, "RstReadTIFFHeader::rst_header() - photometric_interpretation 32845 (LogLuv) is not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.make();
        ASSERT_FALSE(file.empty());
        const Report got = refusal_of(file);
        EXPECT_EQ(got.first, c.status);
        EXPECT_EQ(got.second, c.names);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The fuzz target's body over its seeds and every input it found, at each validation level.
TEST(TIFFFuzzCorpus, Regression) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(M714E_TIFF_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ++files;
        for (unsigned char level = 0; level < 5; ++level) {
            data.push_back(level);
            LLVMFuzzerTestOneInput(data.data(), data.size());
            data.pop_back();
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace

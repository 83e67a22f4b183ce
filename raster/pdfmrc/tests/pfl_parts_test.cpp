// The Pagefolio writer's parts: element encoder bytes, the output ring, data files (exclusive,
// owner-only, unique work names) and thumbnail bitmaps, which python3-pil opens and whose
// compressed form lhasa decodes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "PflCompressor.h"
#include "PflDisk.h"
#include "PflEncoder.h"
#include "PflOutputRing.h"
#include "PflThumb.h"
#include "pfl_fixtures.h"
#include "tool_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

struct EncoderCase {
    const char* what;
    std::function<int(PflEncoder&)> write;
    Bytes bytes;
};

TEST(PflEncoder, ElementBytes) {
    const std::vector<EncoderCase> cases = {
        {"L(0)", [](PflEncoder& e) { return e.L(0); }, {0x00}},
        {"L(127)", [](PflEncoder& e) { return e.L(127); }, {0x7F}},
        {"L(128)", [](PflEncoder& e) { return e.L(128); }, {0x81, 0x80}},
        {"L(254)", [](PflEncoder& e) { return e.L(254); }, {0x81, 0xFE}},
        {"L(255)", [](PflEncoder& e) { return e.L(255); }, {0x82, 0x00, 0xFF}},
        {"L(65534)", [](PflEncoder& e) { return e.L(65534); }, {0x82, 0xFF, 0xFE}},
        {"L(65535)", [](PflEncoder& e) { return e.L(65535); }, {0x83, 0x00, 0xFF, 0xFF}},
        {"L(16777215)", [](PflEncoder& e) { return e.L(16777215); }, {0x84, 0x00, 0xFF, 0xFF, 0xFF}},
        {"I(0)", [](PflEncoder& e) { return e.I(0); }, {0x01, 0x00}},
        {"I(-1)", [](PflEncoder& e) { return e.I(-1); }, {0x01, 0xFF}},
        {"I(127)", [](PflEncoder& e) { return e.I(127); }, {0x01, 0x7F}},
        {"I(-127)", [](PflEncoder& e) { return e.I(-127); }, {0x01, 0x81}},
        {"I(-128)", [](PflEncoder& e) { return e.I(-128); }, {0x02, 0xFF, 0x80}},
        {"I(128)", [](PflEncoder& e) { return e.I(128); }, {0x02, 0x00, 0x80}},
        {"I(-129)", [](PflEncoder& e) { return e.I(-129); }, {0x02, 0xFF, 0x7F}},
        {"I(49171)", [](PflEncoder& e) { return e.I(49171); }, {0x03, 0x00, 0xC0, 0x13}},
        {"I(8388607)", [](PflEncoder& e) { return e.I(8388607); }, {0x03, 0x7F, 0xFF, 0xFF}},
        {"I(8388608)", [](PflEncoder& e) { return e.I(8388608); }, {0x04, 0x00, 0x80, 0x00, 0x00}},
        {"I(INT32_MIN)", [](PflEncoder& e) { return e.I(INT32_MIN); }, {0x04, 0x80, 0x00, 0x00, 0x00}},
        {"ID(0)", [](PflEncoder& e) { return e.ID(0); }, {0x80}},
        {"ID(30)", [](PflEncoder& e) { return e.ID(30); }, {0x9E}},
        {"ID(31)", [](PflEncoder& e) { return e.ID(31); }, {0x9F, 0x1F}},
        {"ID(51)", [](PflEncoder& e) { return e.ID(51); }, {0x9F, 0x33}},
        {"ID(2001)", [](PflEncoder& e) { return e.ID(2001); }, {0x9F, 0x8F, 0x51}},
        {"ID(2006)", [](PflEncoder& e) { return e.ID(2006); }, {0x9F, 0x8F, 0x56}},
        {"ID(0x2000)", [](PflEncoder& e) { return e.ID(0x2000); }, {0x9F, 0x80, 0xC0, 0x00}},
        {"ID(0x100000)", [](PflEncoder& e) { return e.ID(0x100000); }, {0x9F, 0x80, 0xC0, 0x80, 0x00}},
        {"IDP(7)", [](PflEncoder& e) { return e.IDP(7); }, {0xC7}},
        {"IDP(58)", [](PflEncoder& e) { return e.IDP(58); }, {0xDF, 0x3A}},
        {"U32", [](PflEncoder& e) { return e.U32(0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
        {"TI", [](PflEncoder& e) { return e.TI(0x82, 7); }, {0x82, 0x01, 0x07}},
        {"TL", [](PflEncoder& e) { return e.TL(0x60, 14); }, {0x60, 0x0E}},
        {"E", [](PflEncoder& e) { return e.E(9, 300); }, {0x89, 0x02, 0x01, 0x2C}},
        {"EV", [](PflEncoder& e) { return e.EV(2001, 1); }, {0x9F, 0x8F, 0x51, 0x02, 0x01, 0x01}},
        {"EV2", [](PflEncoder& e) { return e.EV2(5, 21590, 27940); }, {0x85, 0x06, 0x02, 0x54, 0x56, 0x02, 0x6D, 0x24}},
        {"ES", [](PflEncoder& e) { return e.ES(2005, "Other"); }, {0x9F, 0x8F, 0x55, 0x06, 'O', 't', 'h', 'e', 'r', 0}},
        {"EL", [](PflEncoder& e) { return e.EL(6, 300); }, {0x86, 0x82, 0x01, 0x2C}},
        {"EP2", [](PflEncoder& e) { return e.EP2(58, 1, 200); }, {0xDF, 0x3A, 0x07, 0x81, 0x01, 0x01, 0x82, 0x02, 0x00, 0xC8}},
        {"DECL", [](PflEncoder& e) { return e.DECL(2001, 2, "lastmid"); },
         {0x02, 0x07, 0xD1, 0x01, 0x02, 0x01, 0xFF, 0x01, 0x08, 0x08, 'l', 'a', 's', 't', 'm', 'i', 'd', 0}},
        {"SCOPE", [](PflEncoder& e) { return e.SCOPE(18); }, {0x9F, 0x33, 0x12}},
        {"BLOCK(0,0,0xC013)", [](PflEncoder& e) { return e.BLOCK(0, 0, 0xC013); },
         {0x62, 0x08, 0x80, 0x01, 0x00, 0x62, 0x03, 0x00, 0xC0, 0x13}},
        {"BLOCK(27,1,0x1303)", [](PflEncoder& e) { return e.BLOCK(27, 1, 0x1303); },
         {0x62, 0x22, 0x80, 0x01, 0x01, 0x62, 0x02, 0x13, 0x03}},
    };
    for (const EncoderCase& c : cases) {
        unsigned char buffer[64] = {};
        PflEncoder e(buffer, sizeof buffer);
        const int n = c.write(e);
        EXPECT_EQ(n, static_cast<int>(c.bytes.size())) << c.what;
        EXPECT_EQ(e.length(), n) << c.what;
        EXPECT_EQ(Bytes(buffer, buffer + e.length()), c.bytes) << c.what;
        // A counting encoder measures the same.
        PflEncoder counting;
        EXPECT_EQ(c.write(counting), n) << c.what;
        EXPECT_EQ(counting.length(), n) << c.what;
    }
}

TEST(PflEncoder, PastTheCapacityOnlyTheLengthGrows) {
    unsigned char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), 0xEE);
    PflEncoder e(buffer, 4);
    EXPECT_EQ(e.Z("abcdefg"), 8);
    EXPECT_EQ(e.length(), 8);
    EXPECT_EQ(Bytes(buffer, buffer + 8), (Bytes{'a', 'b', 'c', 'd', 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST(PflOutputRing, PutsWhatFitsWrapsAndTakesUnbrokenRuns) {
    PflOutputRing ring;
    unsigned char b[10] = {};
    EXPECT_EQ(ring.put(b, 1), -1) << "no buffer yet";
    ASSERT_EQ(ring.init(8), 0);
    Bytes in = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.put(in.data(), 6), 6);
    const unsigned char* out = nullptr;
    // Taking part: read four by hand through two takes is not possible, so drain and refill.
    EXPECT_EQ(ring.take(&out), 6);
    EXPECT_EQ(Bytes(out, out + 6), in);
    EXPECT_EQ(ring.waiting(), 0);
    EXPECT_EQ(ring.total(), 6);
    // Emptied, the ring starts again at 0: the next put does not wrap.
    EXPECT_EQ(ring.put(in.data(), 6), 6);
    EXPECT_EQ(ring.put(in.data(), 6), 2) << "only the room left";
    EXPECT_EQ(ring.total(), 14);
    EXPECT_EQ(ring.take(&out), 8);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{1, 2, 3, 4, 5, 6, 1, 2}));

    // A wrapped fill comes out as two runs.
    PflDisk disk;
    ASSERT_EQ(disk.set_name(nullptr), 0);
    ASSERT_EQ(disk.open(), 0);
    Bytes data = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11};
    ASSERT_EQ(disk.write(data.data(), 12, 0), 12);
    disk.rewind();
    EXPECT_EQ(ring.fill(disk), 8);
    EXPECT_EQ(ring.take(&out), 8);
    EXPECT_EQ(Bytes(out, out + 8), Bytes(data.begin(), data.begin() + 8));
    EXPECT_EQ(ring.fill(disk), 4);
    EXPECT_EQ(ring.fill(disk), 0) << "the disk is used up";
    EXPECT_EQ(ring.take(&out), 4);
    EXPECT_EQ(ring.total(), 26);
    EXPECT_EQ(ring.take(&out), 0);
}

TEST(PflOutputRing, ARunStopsAtTheEndOfTheBuffer) {
    PflOutputRing ring;
    ASSERT_EQ(ring.init(8), 0);
    Bytes a = {1, 2, 3, 4, 5};
    ASSERT_EQ(ring.put(a.data(), 5), 5);
    // Nothing taken: a second put wraps into the start of the buffer.
    Bytes b = {6, 7, 8};
    ASSERT_EQ(ring.put(b.data(), 3), 3);
    const unsigned char* out = nullptr;
    ASSERT_EQ(ring.take(&out), 8);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

std::string dir() { return fixture_path("work"); }

TEST(PflDisk, MemoryAndNamedFilesReadWriteAndSeek) {
    for (bool memory : {true, false}) {
        fs::create_directories(dir());
        PflDisk disk;
        const std::string name = dir() + "/plain.tmp";
        ASSERT_EQ(disk.set_name(memory ? nullptr : name.c_str()), 0);
        unsigned char b[16] = {};
        EXPECT_EQ(disk.read(b, 4, -1), -1) << "closed";
        EXPECT_EQ(disk.write(b, 4, -1), -1) << "closed";
        ASSERT_EQ(disk.open(), 0);
        EXPECT_EQ(disk.is_memory(), memory);
        Bytes one = {1, 2, 3, 4, 5};
        EXPECT_EQ(disk.write(one.data(), 5, -1), 5);
        EXPECT_EQ(disk.write(one.data(), 2, 10), 2) << "past the end";
        EXPECT_EQ(disk.size(), 12);
        EXPECT_EQ(disk.read(b, 16, 0), 12);
        EXPECT_EQ(Bytes(b, b + 12), (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 1, 2}));
        EXPECT_EQ(disk.read(b, 16, -1), 0) << "at the end";
        EXPECT_EQ(disk.read(b, 3, 3), 3);
        EXPECT_EQ(disk.read(b + 3, 3, -1), 3) << "continues";
        EXPECT_EQ(Bytes(b, b + 6), (Bytes{4, 5, 0, 0, 0, 0}));
        // A write elsewhere leaves the read position alone.
        EXPECT_EQ(disk.write(one.data(), 1, 0), 1);
        EXPECT_EQ(disk.read(b, 2, -1), 2);
        EXPECT_EQ(Bytes(b, b + 2), (Bytes{0, 1})) << "bytes 9 and 10";
        EXPECT_EQ(disk.read(b, -1, 0), -1);
        ASSERT_EQ(disk.seek(20), 0);
        if (memory) {
            EXPECT_EQ(disk.size(), 20) << "memory seek extends with zeros";
        }
        // Reopening empties it.
        ASSERT_EQ(disk.reopen(), 0);
        EXPECT_EQ(disk.size(), 0);
        EXPECT_EQ(disk.read(b, 4, 0), 0);
        if (!memory) {
            EXPECT_TRUE(fs::exists(name));
            disk.remove();
            EXPECT_FALSE(fs::exists(name));
        }
    }
    PflDisk disk;
    const std::string long_name(1025, 'a');
    EXPECT_EQ(disk.set_name(long_name.c_str()), -2);
    EXPECT_EQ(disk.set_name(std::string(1024, 'a').c_str()), 0);
}

TEST(PflDisk, WorkFilesAreOwnerOnlyExclusiveAndUniquePerDocument) {
    fs::create_directories(dir());
    const mode_t old = umask(0);
    PflDisk a, b;
    ASSERT_EQ(a.set_work_name(dir().c_str(), "data_w", 0), 0);
    ASSERT_EQ(b.set_work_name(dir().c_str(), "data_w", 0), 0);
    ASSERT_EQ(a.open(), 0);
    ASSERT_EQ(b.open(), 0);
    umask(old);
    EXPECT_EQ(a.name(), dir() + "/data_w0.tmp");
    EXPECT_EQ(b.name(), dir() + "/data_w1.tmp") << "a second document in the folder takes the next name";
    for (const PflDisk* d : {&a, &b}) {
        struct stat st{};
        ASSERT_EQ(::stat(d->name().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << d->name();
    }
    Bytes x = {1, 2, 3};
    Bytes y = {7, 7};
    ASSERT_EQ(a.write(x.data(), 3, 0), 3);
    ASSERT_EQ(b.write(y.data(), 2, 0), 2);
    unsigned char got[4] = {};
    EXPECT_EQ(a.read(got, 4, 0), 3);
    EXPECT_EQ(Bytes(got, got + 3), x) << "the documents' data stay apart";
    // Reopened, a disk makes its own file again; the other is untouched.
    ASSERT_EQ(a.reopen(), 0);
    EXPECT_EQ(a.name(), dir() + "/data_w0.tmp");
    EXPECT_EQ(fs::file_size(b.name()), 2u);
    a.remove();
    b.remove();
    EXPECT_FALSE(fs::exists(dir() + "/data_w0.tmp"));
    EXPECT_FALSE(fs::exists(dir() + "/data_w1.tmp"));
}

TEST(PflDisk, AnExistingFileOrLinkIsNeverOpened) {
    fs::create_directories(dir());
    const std::string target = dir() + "/precious.txt";
    std::ofstream(target) << "keep me";
    const std::string link = dir() + "/data_t0.tmp";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string dangling = dir() + "/data_t1.tmp";
    ASSERT_EQ(::symlink((dir() + "/nowhere").c_str(), dangling.c_str()), 0);
    const std::string plain = dir() + "/data_t2.tmp";
    std::ofstream(plain) << "someone else's";

    // The exact name is refused; nothing behind it changes.
    for (const std::string& name : {link, dangling, plain}) {
        PflDisk disk;
        ASSERT_EQ(disk.set_name(name.c_str()), 0);
        EXPECT_EQ(disk.open(), -1) << name;
        EXPECT_FALSE(disk.is_open());
        disk.remove();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_FALSE(fs::exists(dir() + "/nowhere"));
    std::string text;
    std::getline(std::ifstream(target), text);
    EXPECT_EQ(text, "keep me");
    std::getline(std::ifstream(plain), text);
    EXPECT_EQ(text, "someone else's");

    // A work name passes them by.
    PflDisk work;
    ASSERT_EQ(work.set_work_name(dir().c_str(), "data_t", 0), 0);
    ASSERT_EQ(work.open(), 0);
    EXPECT_EQ(work.name(), dir() + "/data_t3.tmp");
    work.remove();
    EXPECT_TRUE(fs::exists(plain));
    // A folder that does not exist fails the open.
    PflDisk missing;
    ASSERT_EQ(missing.set_work_name((dir() + "/absent").c_str(), "data_t", 0), 0);
    EXPECT_EQ(missing.open(), -1);
}

// Thumbnails.

Bytes pattern_row(int width, int bytes_per_pixel, int y) {
    Bytes row(static_cast<size_t>(width * bytes_per_pixel));
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<unsigned char>((i * 7 + static_cast<size_t>(y) * 13) & 0xFF);
    return row;
}

Bytes drain(PflThumb& thumb, PflOutputRing& ring) {
    Bytes out;
    for (int guard = 0; guard < 100000; ++guard) {
        const int r = thumb.output(ring);
        EXPECT_GE(r, 0);
        const unsigned char* p = nullptr;
        int n;
        bool any = false;
        while ((n = ring.take(&p)) > 0) {
            out.insert(out.end(), p, p + n);
            any = true;
        }
        if (r <= 0 && !any) break;
    }
    return out;
}

struct ThumbCase {
    const char* name;
    int width, height, bits, samples;
    bool inverted;
};

TEST(PflThumb, BitmapsOpenInPilWithTheirPixels) {
    PflCompressor compressor;
    ASSERT_EQ(compressor.create(), 0);
    const ThumbCase cases[] = {
        {"rgb103", 103, 146, 8, 3, false}, {"rgb1", 1, 1, 8, 3, false},   {"gray103", 103, 20, 8, 1, false},
        {"gray5", 5, 7, 8, 1, false},      {"bits1", 37, 9, 1, 1, false}, {"bits1inv", 37, 9, 1, 1, true},
        {"bits4", 13, 5, 4, 1, false},
    };
    std::vector<std::string> streams;
    for (const ThumbCase& c : cases) {
        PflThumb thumb(&compressor, 256, 256);
        ASSERT_EQ(thumb.setup(c.width, c.height, c.bits, c.samples, c.samples == 3, 0, 12.5f, 12.5f, c.inverted), 0) << c.name;
        const int depth = c.bits * c.samples;
        const int stride = ((depth * c.width + 7) / 8 + 3) / 4 * 4;
        EXPECT_EQ(thumb.stride(), stride) << c.name;
        const int header = depth == 24 ? 54 : 54 + 4 * (1 << depth);
        EXPECT_EQ(thumb.header_size(), header) << c.name;
        if (c.width == 103 && depth == 24) {
            EXPECT_EQ(stride, 312);
        }
        if (depth == 8) {
            EXPECT_EQ(header, 1078);
        }
        const int row_bytes = (depth * c.width + 7) / 8;
        std::vector<Bytes> rows;
        for (int y = 0; y < c.height; ++y) {
            rows.push_back(pattern_row(row_bytes, 1, y));
            ASSERT_EQ(thumb.add_row(rows.back().data()), 0) << c.name;
        }
        EXPECT_EQ(thumb.add_row(rows[0].data()), -1) << "no row past the height";
        const int64_t compressed = thumb.measure();
        ASSERT_GT(compressed, 0) << c.name;
        EXPECT_EQ(thumb.bitmap_size(), header + stride * c.height) << c.name;

        PflOutputRing ring;
        ASSERT_EQ(ring.init(2048), 0);
        const Bytes stored = drain(thumb, ring);
        EXPECT_EQ(static_cast<int64_t>(stored.size()), thumb.stored_size()) << c.name;
        if (compressed < thumb.bitmap_size()) {
            // The stored form is the compressed bitmap: lhasa gives the bitmap back.
            EXPECT_EQ(static_cast<int64_t>(stored.size()), compressed) << c.name;
            write_file(fixture_path(std::string(c.name) + ".lh4"), stored);
            streams.push_back(c.name);
        }
        // The bitmap itself, read back from a second, raw build.
        PflThumb raw(&compressor, 256, 256);
        ASSERT_EQ(raw.setup(c.width, c.height, c.bits, c.samples, c.samples == 3, 0, 12.5f, 12.5f, c.inverted), 0);
        for (const Bytes& r : rows) ASSERT_EQ(raw.add_row(r.data()), 0);
        Bytes bitmap(static_cast<size_t>(raw.bitmap_size()));
        PflDisk& disk = const_cast<PflDisk&>(raw.disk());
        ASSERT_EQ(disk.read(bitmap.data(), static_cast<int>(bitmap.size()), 0), raw.bitmap_size());
        write_file(fixture_path(std::string(c.name) + ".raw"), bitmap);
        const auto le32 = [&](size_t at) {
            return static_cast<uint32_t>(bitmap[at] | bitmap[at + 1] << 8 | bitmap[at + 2] << 16 | bitmap[at + 3] << 24);
        };
        EXPECT_EQ(bitmap[0], 'B');
        EXPECT_EQ(bitmap[1], 'M');
        EXPECT_EQ(le32(2), static_cast<uint32_t>(header + stride * c.height)) << c.name;
        EXPECT_EQ(le32(10), static_cast<uint32_t>(header)) << c.name;
        EXPECT_EQ(le32(34), static_cast<uint32_t>(stride * c.height)) << c.name;
        EXPECT_EQ(le32(46), depth == 24 ? 0u : 1u << depth) << c.name;
        if (depth == 8) {
            for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(le32(54 + 4 * i), i * 0x010101u) << c.name << " palette " << i;
        }

        const std::string bmp = fixture_path(std::string(c.name) + ".bmp");
        write_file(bmp, bitmap);
        const PilView view = pil_view(bmp);
        EXPECT_EQ(view.width, c.width) << c.name;
        EXPECT_EQ(view.height, c.height) << c.name;
        if (depth == 24) {
            EXPECT_EQ(view.mode, "RGB") << c.name;
            Bytes want;
            for (const Bytes& r : rows) want.insert(want.end(), r.begin(), r.end());
            EXPECT_EQ(view.pixels, want) << c.name;
        } else if (depth == 8) {
            // PIL takes a palette of 256 grays, entry i = i, for a plain gray image.
            EXPECT_EQ(view.mode, "L") << c.name;
            Bytes want;
            for (const Bytes& r : rows) want.insert(want.end(), r.begin(), r.end());
            EXPECT_EQ(view.pixels, want) << c.name;
        } else {
            // One index per pixel, from the packed rows, most significant bits first; PIL gives a
            // black-and-white bitmap as packed rows of mode 1 (bit set: white), others as indices.
            const bool packed = view.mode == "1";
            EXPECT_EQ(packed, depth == 1 && !c.inverted) << c.name << " " << view.mode;
            const int row_out = packed ? (c.width + 7) / 8 : c.width;
            ASSERT_EQ(view.pixels.size(), static_cast<size_t>(row_out * c.height)) << c.name;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const int bit = x * depth;
                    const int index = (rows[static_cast<size_t>(y)][static_cast<size_t>(bit / 8)] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
                    const int got = packed ? (view.pixels[static_cast<size_t>(y * row_out + x / 8)] >> (7 - x % 8)) & 1
                                           : view.pixels[static_cast<size_t>(y * c.width + x)];
                    ASSERT_EQ(got, index) << c.name << " " << x << "," << y;
                }
            if (packed) continue;
            const size_t entries = view.palette.size() / 3;
            ASSERT_GE(entries, 2u);
            if (depth == 1) {
                const unsigned first = c.inverted ? 255u : 0u;
                EXPECT_EQ(view.palette[0], first) << c.name;
                EXPECT_EQ(view.palette[3], 255u - first) << c.name;
            } else {
                for (size_t i = 0; i < 16; ++i) EXPECT_EQ(view.palette[3 * i], i * 0x11) << c.name;
            }
        }
    }
    EXPECT_FALSE(streams.empty());
    EXPECT_EQ(run_pfl_check("lzh", streams), "ok\n");
}

TEST(PflThumb, NoiseIsStoredRawAndTheWorkFileGoesAway) {
    PflCompressor compressor;
    ASSERT_EQ(compressor.create(), 0);
    fs::create_directories(dir());
    PflThumb thumb(&compressor, 256, 256);
    ASSERT_EQ(thumb.set_work_file(dir().c_str(), "data_t", 0), 0);
    ASSERT_EQ(thumb.setup(40, 30, 8, 3, 1, 0, 12.5f, 12.5f, false), 0);
    std::mt19937 rng(11);
    std::vector<Bytes> rows;
    for (int y = 0; y < 30; ++y) {
        Bytes r(120);
        for (auto& b : r) b = static_cast<unsigned char>(rng());
        rows.push_back(r);
        ASSERT_EQ(thumb.add_row(r.data()), 0);
    }
    const std::string name = thumb.disk().name();
    EXPECT_EQ(name, dir() + "/data_t0.tmp");
    EXPECT_TRUE(fs::exists(name));
    EXPECT_GE(thumb.measure(), thumb.bitmap_size()) << "noise does not compress";
    PflOutputRing ring;
    ASSERT_EQ(ring.init(2048), 0);
    const Bytes stored = drain(thumb, ring);
    ASSERT_EQ(stored.size(), static_cast<size_t>(54 + 120 * 30));
    EXPECT_EQ(thumb.stored_size(), thumb.bitmap_size());
    // Bottom row first, BGR.
    EXPECT_EQ(stored[54], rows[29][2]);
    EXPECT_EQ(stored[56], rows[29][0]);
    EXPECT_EQ(stored[54 + 120 * 29 + 1], rows[0][1]);
    EXPECT_FALSE(fs::exists(name)) << "removed once handed out";
}

TEST(PflThumb, RefusedFormats) {
    PflCompressor compressor;
    ASSERT_EQ(compressor.create(), 0);
    PflThumb thumb(&compressor, 256, 256);
    struct Case {
        const char* what;
        int width, height, bits, samples, colour, kind;
        float rx, ry;
    } cases[] = {
        {"resolution 12", 10, 10, 8, 1, 0, 0, 12.0f, 12.5f},
        {"resolution y 13", 10, 10, 8, 1, 0, 0, 12.5f, 13.0f},
        {"16 bits", 10, 10, 16, 1, 0, 0, 12.5f, 12.5f},
        {"2 bits", 10, 10, 2, 1, 0, 0, 12.5f, 12.5f},
        {"colour 2", 10, 10, 8, 1, 2, 0, 12.5f, 12.5f},
        {"kind 1", 10, 10, 8, 1, 0, 1, 12.5f, 12.5f},
        {"width 0", 0, 10, 8, 1, 0, 0, 12.5f, 12.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thumb.setup(c.width, c.height, c.bits, c.samples, c.colour, c.kind, c.rx, c.ry, false), -1) << c.what;
    EXPECT_EQ(thumb.setup(10, 10, 8, 1, 0, 0, 12.5f, 12.5f, false), 0);
}

}  // namespace

// The TIFF writer stages, the writer option and the multi-page manager, read back from the
// bytes written.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "ByteArrayInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstJPEGOption.h"
#include "RstReadCode.h"
#include "RstWriteTIFF.h"
#include "line_sources.h"
#include "message_capture.h"
#include "thrown_status.h"
#include "tiff_page_fixture.h"

namespace {

using T = RstTIFFTypes;
using Bytes = std::vector<unsigned char>;

struct Entry {
    uint32_t type = 0, count = 0, value = 0, at = 0;  // at: the value field's file offset
};
struct Ifd {
    uint32_t offset = 0;
    std::map<uint32_t, Entry> entries;
    uint32_t next = 0;
};

std::vector<Ifd> read_ifds(const Bytes& f) {
    std::vector<Ifd> out;
    for (uint32_t at = file_u32(f, 4); at != 0 && out.size() < 16;) {
        Ifd d;
        d.offset = at;
        const uint32_t n = file_u16(f, at);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t e = at + 2 + 12 * i;
            Entry x{file_u16(f, e + 2), file_u32(f, e + 4), 0, e + 8};
            x.value = x.type == T::kShort && x.count == 1 ? file_u16(f, e + 8) : file_u32(f, e + 8);
            d.entries[file_u16(f, e)] = x;
        }
        d.next = file_u32(f, at + 2 + 12 * n);
        out.push_back(d);
        at = d.next;
    }
    return out;
}

// Value k of a LONG entry.
uint32_t long_at(const Bytes& f, const Entry& e, uint32_t k) {
    return e.count == 1 ? e.value : file_u32(f, e.value + 4 * k);
}

// Writes each source as a page over one manager and returns the file.
Bytes write_pages(const std::vector<RstRead*>& sources, const RstWriteTIFFOption* option, uint32_t pages = 0,
                  uint32_t order = T::kLittleEndian) {
    MemoryOutputStorage storage(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, pages, order);
    for (RstRead* s : sources) {
        RstWrite* w = RstWriteTIFF::create(s, m, option);
        while (w->write() != 0) {
        }
        w->release();
    }
    m->dispose();
    return storage_bytes(&storage);
}

RstHeader gray(uint32_t w, uint32_t h, int bits = 8, int samples = 1) {
    RstHeader r = make_header(w, h, bits, samples);
    r.color_type = samples == 3 ? RstColorType::rgb() : RstColorType::gray();
    return r;
}

std::string captured_text(const MessageCapture& c, const std::string& prefix) {
    for (const std::string& l : c.lines())
        if (l.rfind(prefix, 0) == 0) return l;
    return {};
}

// A coded source that learns its height only once its data has ended.
class LateHeightSource : public RstRead {
public:
    static LateHeightSource* create(Bytes data, uint32_t height) {
        RstOwnerPtr<LateHeightSource> s(new LateHeightSource(std::move(data), height));
        return rst_create_end(s);
    }
    void header(RstHeader& out) override {
        out = make_header(8, done_ ? height_ : 0, 8, 1, RST_ENCODE_PACKBITS);
        out.color_type = RstColorType::gray();
    }
    int read(unsigned char* buffer) override {
        if (done_) return 0;
        std::copy(data_.begin(), data_.end(), buffer);
        done_ = true;
        return static_cast<int>(data_.size());
    }
    void reset() override { done_ = false; }

private:
    LateHeightSource(Bytes data, uint32_t height) : data_(std::move(data)), height_(height) {}
    Bytes data_;
    uint32_t height_;
    bool done_ = false;
};

}  // namespace

TEST(TiffWriterOption, ResolutionsKindsAndSubsampling) {
    const struct {
        double v;
        RstRational r;
    } rationals[] = {{150.5, {301, 2}}, {72, {72, 1}}, {0.25, {1, 4}}, {300, {300, 1}}};
    for (const auto& c : rationals) EXPECT_EQ(RstRational::from_real(c.v), c.r) << c.v;

    EXPECT_EQ(thrown_status([] { RstWriteTIFFOption(300, 300, 5, 0, nullptr); }), -2);
    EXPECT_EQ(thrown_status([] { RstWriteTIFFOption(0, 300, 0, 0, nullptr); }), -2);
    const RstEncodeJPEGOption jpeg(75, 0x14401110);
    EXPECT_EQ(thrown_status([&] { RstWriteTIFFOption(300, 300, RST_ENCODE_MMR, 0, &jpeg); }), -2);
    EXPECT_EQ(RstWriteTIFFOption(300, 300, RST_ENCODE_PACKBITS, 0, nullptr).compression(), T::kCompressionPackBits);
    EXPECT_EQ(RstWriteTIFFOption(300, 300, RST_ENCODE_JPEG, 0, &jpeg).ycbcr_subsampling, (std::vector<uint16_t>{4, 1}));

    RstHeader ycc = gray(32, 32, 8, 3);
    ycc.color_type = RstColorType::ycbcr();
    RstWriteTIFFOption o(300, 300, RST_ENCODE_JPEG, 0, nullptr);
    o.ycbcr_subsampling = {2, 2};
    o.rst_header(ycc, false);
    int status = 0;
    std::string message;
    EXPECT_TRUE(RstWriteTIFF::valid_option(o, status, &message));
    EXPECT_EQ(status, 1);
    o.set_compression(T::kCompressionCCITTT6);
    EXPECT_FALSE(RstWriteTIFF::valid_option(o, status, &message));
    EXPECT_EQ(status, -50);
    EXPECT_EQ(message, "RstWriteTIFF::valid_option() - not supported sub-sampling for non-jpeg.");
}

TEST(TiffWriter, TheScanProgramsPageHasStripsOfItsResolution) {
    for (uint32_t rows : {3300u, 3310u}) {
        SCOPED_TRACE(rows);
        const RstWriteTIFFOption scan(300, 300, RST_ENCODE_RAW, 300, nullptr);
        const Bytes f = write_pages({PatternSource::create(gray(24, rows, 1))}, &scan);
        const std::vector<Ifd> ifds = read_ifds(f);
        ASSERT_EQ(ifds.size(), 1u);
        const auto& e = ifds[0].entries;
        const uint32_t strips = rows == 3300 ? 11 : 12;
        EXPECT_EQ(e.at(T::kStripOffsets).count, strips);
        EXPECT_EQ(e.at(T::kRowsPerStrip).value, 300u);
        EXPECT_EQ(e.at(T::kCompression).value, 1u);
        EXPECT_EQ(file_u32(f, e.at(T::kXResolution).value), 300u);
        EXPECT_EQ(file_u32(f, e.at(T::kXResolution).value + 4), 1u);
        EXPECT_EQ(long_at(f, e.at(T::kStripByteCounts), strips - 1), (rows == 3300 ? 300u : 10u) * 3);
        const uint32_t last = long_at(f, e.at(T::kStripOffsets), strips - 1);
        EXPECT_EQ(last + long_at(f, e.at(T::kStripByteCounts), strips - 1), f.size());
        // The last strip's first row is the pattern's row there.
        EXPECT_EQ(f[last], pattern_byte(static_cast<int>((strips - 1) * 300), 0));
    }
}

TEST(TiffWriter, RefusalsOfTheStageChoice) {
    MemoryOutputStorage storage(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, 0, T::kLittleEndian);
    MessageCapture capture;
    const RstWriteTIFFOption none(200, 200, RST_ENCODE_RAW, 0, nullptr);
    // A refused create leaves the source with the caller, who releases it.
    PatternSource* runs = PatternSource::create(make_header(8, 8, 1, 1, RST_ENCODE_RUN_LIST));
    EXPECT_EQ(thrown_status([&] { RstWriteTIFF::create(runs, m, &none); }), -3);
    runs->release();
    EXPECT_EQ(captured_text(capture, "RstWriteTIFF::create()"), "RstWriteTIFF::create() - link's encode type is invalid.");
    // LZW is read only: the page is refused when its first strip opens.
    RstWriteTIFFOption lzw(200, 200, RST_ENCODE_RAW, 0, nullptr);
    lzw.set_compression(T::kCompressionLZW);
    EXPECT_EQ(thrown_status([&] {
                  RstWrite* w = RstWriteTIFF::create(PatternSource::create(gray(8, 8)), m, &lzw);
                  ASSERT_NE(w, nullptr);
                  struct Release {
                      RstWrite* w;
                      ~Release() { w->release(); }
                  } r{w};
                  (void)w->write();  // throws
              }),
              -50);
    EXPECT_FALSE(captured_text(capture, "RstEncodeAndWriteTIFF::create_encoder()").empty());
    EXPECT_EQ(thrown_status([&] { RstWriteTIFF::create(nullptr, m, &none); }), -2);
    m->dispose();
}

TEST(TiffWriter, AWhiteGrayPageIsInvertedForTheCcittCoder) {
    const RstWriteTIFFOption g4(200, 200, RST_ENCODE_MMR, 0, nullptr);
    const Bytes f = write_pages({PatternSource::create(gray(64, 4, 1), std::vector<Line>(4, Line(8, 0xFF)))}, &g4);
    const Ifd d = read_ifds(f).at(0);
    EXPECT_EQ(d.entries.at(T::kPhotometricInterpretation).value, T::kPhotometricWhiteIsZero);
    // All-white rows code as vertical-0 modes after the first pass run: no black run codes.
    const uint32_t at = d.entries.at(T::kStripOffsets).value;
    const uint32_t n = d.entries.at(T::kStripByteCounts).value;
    ASSERT_GT(n, 0u);
    // Four all-white rows in T.6 are four V0 codes (bit 1 each) and EOFB.
    EXPECT_EQ(f[at] & 0xF0, 0xF0);
}

TEST(TiffWriter, FillOrderTwoReversesCodedBitsButNotCopiedCode) {
    std::vector<Line> rows(6, Line(4, 0xFF));
    rows[2] = Line{0x0F, 0x00, 0xF0, 0x3C};
    RstWriteTIFFOption g4(200, 200, RST_ENCODE_MMR, 0, nullptr);
    const Bytes plain = write_pages({PatternSource::create(gray(32, 6, 1), rows)}, &g4);
    g4.fill_order = 2;
    const Bytes reversed = write_pages({PatternSource::create(gray(32, 6, 1), rows)}, &g4);
    const Entry off = read_ifds(plain)[0].entries.at(T::kStripOffsets);
    const Entry cnt = read_ifds(plain)[0].entries.at(T::kStripByteCounts);
    ASSERT_EQ(plain.size(), reversed.size());
    for (uint32_t i = 0; i < cnt.value; ++i) {
        unsigned char b = plain[off.value + i], r = 0;
        for (int k = 0; k < 8; ++k) r |= static_cast<unsigned char>(((b >> k) & 1) << (7 - k));
        EXPECT_EQ(reversed[off.value + i], r) << i;
    }

    // A reader of stored bytes is copied as it is, fill order or not.
    const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8};
    ByteArrayInputStorage in(stored.data(), static_cast<int>(stored.size()));
    RstWriteTIFFOption copy(200, 200, RST_ENCODE_RAW, 0, nullptr);
    copy.fill_order = 2;
    const Bytes f = write_pages({RstReadCode::create(&in, gray(4, 2), false)}, &copy);
    const Ifd d = read_ifds(f)[0];
    EXPECT_EQ(d.entries.at(T::kStripByteCounts).value, 8u);
    EXPECT_EQ(Bytes(f.begin() + d.entries.at(T::kStripOffsets).value, f.begin() + d.entries.at(T::kStripOffsets).value + 8),
              stored);
}

TEST(TiffWriter, CentimetreResolutionReachesTheCoderInDotsPerInch) {
    RstWriteTIFFOption jpeg(118, 118, RST_ENCODE_JPEG, 0, nullptr);
    jpeg.resolution_unit = T::kUnitCentimetre;
    const Bytes f = write_pages({PatternSource::create(gray(16, 16))}, &jpeg);
    const Ifd d = read_ifds(f)[0];
    const uint32_t at = d.entries.at(T::kStripOffsets).value;
    // The JFIF segment of the strip: density unit 1 and 300 × 300.
    ASSERT_EQ(std::string(f.begin() + at + 6, f.begin() + at + 10), "JFIF");
    EXPECT_EQ(f[at + 13], 1);
    EXPECT_EQ((f[at + 14] << 8) | f[at + 15], 300);
    EXPECT_EQ((f[at + 16] << 8) | f[at + 17], 300);
}

TEST(TiffManager, PagesChainAtEvenOffsets) {
    // 3 × 3 one-byte pixels: 9 bytes, an odd end.
    const RstWriteTIFFOption none(200, 200, RST_ENCODE_RAW, 0, nullptr);
    const Bytes f = write_pages({PatternSource::create(gray(3, 3)), PatternSource::create(gray(3, 3))}, &none);
    const std::vector<Ifd> ifds = read_ifds(f);
    ASSERT_EQ(ifds.size(), 2u);
    EXPECT_EQ(ifds[0].offset, 8u);
    const uint32_t end1 = ifds[0].entries.at(T::kStripOffsets).value + 9;
    EXPECT_EQ(end1 % 2, 1u);
    EXPECT_EQ(ifds[1].offset, end1 + 1);
    EXPECT_EQ(f[end1], 0);
    EXPECT_EQ(ifds[0].next, ifds[1].offset);
    EXPECT_EQ(ifds[1].next, 0u);

    for (const auto& [count, expected] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 0x5}, {0, 0x2}, {3, 0x2}}) {
        RstWriteTIFFOption o = none;
        o.new_subfile_type = 0x7;
        const Bytes g = write_pages({PatternSource::create(gray(3, 3))}, &o, count);
        EXPECT_EQ(read_ifds(g)[0].entries.at(T::kNewSubfileType).value, expected) << count;
    }
}

TEST(TiffManager, ChildManagerAndEarlyDisposal) {
    MemoryOutputStorage storage(8192);
    RstWriteTIFFMultiPageManager::create(&storage, 0, T::kLittleEndian)->dispose();
    EXPECT_EQ(storage.size(), 0);

    storage.write("abc", 3);
    auto* child = new RstWriteTIFFChildMultiPageManager(&storage, 0, T::kBigEndian);
    const RstWriteTIFFOption none(200, 200, RST_ENCODE_RAW, 0, nullptr);
    RstWrite* w = RstWriteTIFF::create(PatternSource::create(gray(2, 2)), child, &none);
    while (w->write() != 0) {
    }
    w->release();
    child->dispose();
    const Bytes f = storage_bytes(&storage);
    // No file header: the directory starts at 3, its count big-endian.
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 3), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(f[3], 0);
    EXPECT_GT(f[4], 10);
}

TEST(TiffManager, AFailedSecondPageLeavesTheChainClosed) {
    MemoryOutputStorage storage(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, 0, T::kLittleEndian);
    const RstWriteTIFFOption none(200, 200, RST_ENCODE_RAW, 0, nullptr);
    RstWrite* w = RstWriteTIFF::create(PatternSource::create(gray(4, 4)), m, &none);
    while (w->write() != 0) {
    }
    w->release();
    // The second page links, then its directory cannot be built (a zero width).
    RstWriteTIFFOption bad = none;
    PatternSource* empty = PatternSource::create(gray(0, 4));
    EXPECT_LE(thrown_status([&] { RstWriteTIFF::create(empty, m, &bad); }), 0);
    empty->release();
    // A page that linked itself and then never wrote its directory.
    storage.put(0);
    m->page_start();
    const Bytes linked = storage_bytes(&storage);
    EXPECT_EQ(file_u32(linked, 10 + 12 * file_u16(linked, 8)), linked.size());
    m->dispose();
    const Bytes f = storage_bytes(&storage);
    EXPECT_EQ(read_ifds(f).size(), 1u);
    EXPECT_EQ(read_ifds(f)[0].next, 0u);
}

TEST(TiffManager, AnUnknownHeightIsPatchedAtPageEnd) {
    const Bytes code = {0xF9, 0x10, 0xF9, 0x20, 0xF9, 0x30};  // three PackBits rows of 8
    RstWriteTIFFOption packbits(200, 200, RST_ENCODE_PACKBITS, 0, nullptr);
    const Bytes f = write_pages({LateHeightSource::create(code, 3)}, &packbits);
    const Ifd d = read_ifds(f)[0];
    EXPECT_EQ(d.entries.at(T::kImageLength).value, 3u);
    EXPECT_EQ(d.entries.at(T::kRowsPerStrip).value, 3u);
    EXPECT_EQ(d.entries.at(T::kStripByteCounts).value, 6u);
}

// The TIFF-MRC writer: files of one to three pages written and read back by libtiff's tiffinfo
// (every strip decoded) and tiffdump (every directory's tags and offsets), the layer images
// extracted with tiffcp and read by python3-pil; the option's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstColorType.h"
#include "RstJPEGOption.h"
#include "RstMakeMRCLayers.h"
#include "RstTransformColorTo.h"
#include "RstStatus.h"
#include "RstWriteTIFFMRC.h"
#include "line_sources.h"
#include "message_capture.h"
#include "test_python.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// An RGB page: a light paper with dark text bars and a colour block.
std::vector<Line> page_rows(uint32_t w, uint32_t h) {
    std::vector<Line> rows(h, Line(size_t(w) * 3, 235));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            unsigned char* p = rows[y].data() + x * 3;
            if (y % 40 < 16 && x % 14 < 2 && x > 20 && x < w - 20) p[0] = p[1] = p[2] = 20;
            else if (x > w / 2 && y > h / 2) p[0] = 200, p[1] = 120, p[2] = 60;
        }
    return rows;
}

RstRead* rgb_page(uint32_t w, uint32_t h) { return PatternSource::create(make_header(w, h, 8, 3), page_rows(w, h)); }

Bytes stored(MemoryOutputStorage& storage) {
    Bytes out(size_t(storage.size()));
    MemoryInputStorage in(storage);
    if (!out.empty()) {
        EXPECT_EQ(in.read(out.data(), int(out.size())), int(out.size()));
    }
    return out;
}

std::string write_mrc(const std::string& name, uint32_t w, uint32_t h, const RstWriteTIFFMRCOption& option,
                      int pages = 1) {
    MemoryOutputStorage storage(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, uint32_t(pages), RstWriteTIFFMultiPageManager::kLittleEndian);
    for (int p = 0; p < pages; ++p) {
        RstWrite* writer = RstWriteTIFFMRC::create(rgb_page(w, h), m, &option);
        EXPECT_TRUE(writer);
        if (!writer) break;
        while (writer->write() != 0) {
        }
        writer->release();
    }
    m->dispose();
    const Bytes bytes = stored(storage);
    const std::string path = fixture_path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

struct ToolResult {
    int code;
    std::string out;
};
ToolResult run(const std::string& command) {
    const m714e::test::Captured c = m714e::test::capture(command + " 2>&1");
    return {c.status, c.out};
}

// One directory as tiffdump reads it at an offset: its tag values by number (rationals as
// numerator/denominator pairs written "n/d" by tiffdump are kept as text) and its next offset.
struct Ifd {
    std::map<int, std::vector<double>> tags;
    uint64_t offset = 0, next = 0;
    std::vector<double> at(int tag) const {
        auto it = tags.find(tag);
        return it == tags.end() ? std::vector<double>{} : it->second;
    }
};

Ifd dump(const std::string& path, uint64_t offset) {
    const ToolResult r = run("tiffdump -o " + std::to_string(offset) + " '" + path + "'");
    Ifd ifd;
    std::istringstream in(r.out);
    const std::regex head(R"(Directory \d+: offset (\d+) \(0x[0-9a-f]+\) next (\d+))");
    // Known tags print their name and number, unknown ones their number and its hex form.
    const std::regex tag(R"(^.*\((\d+)\) [A-Z]+ \(\d+\) \d+<(.*)>$)");
    const std::regex unnamed(R"(^(\d+) \(0x[0-9a-f]+\) [A-Z]+ \(\d+\) \d+<(.*)>$)");
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, head)) {
            if (inside) break;  // the chain's next directory
            inside = true;
            ifd.offset = std::stoull(m[1]);
            ifd.next = std::stoull(m[2]);
        } else if (inside && (std::regex_match(line, m, unnamed) || std::regex_match(line, m, tag))) {
            std::vector<double> values;
            std::istringstream v(m[2].str());
            for (double d; v >> d;) values.push_back(d);
            ifd.tags[std::stoi(m[1])] = values;
        }
    }
    return ifd;
}

enum Tag : int {
    kSubfileType = 254, kWidth = 256, kLength = 257, kStripOffsets = 273, kStripByteCounts = 279, kXResolution = 282,
    kYResolution = 283, kYPosition = 287, kSubIFDs = 330, kImageLayer = 34732,
};

std::vector<double> vals(std::initializer_list<double> v) { return v; }

// The layers the makers give for the page: what the file must hold, uncompressed.
std::vector<std::vector<Line>> made_layers(uint32_t w, uint32_t h, uint32_t rows) {
    RstRead* lab = RstTransformColorTo::create(rgb_page(w, h), RstLABColorType::itu_instance());
    std::vector<RstRead*> layers;
    rst_make_mrc3_layers_white(layers, lab, int32_t(rows));
    std::vector<std::vector<Line>> out;
    for (RstRead* l : layers) {
        out.push_back(read_lines(l));
        l->release();
    }
    return out;
}

Bytes file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes joined(const std::vector<Line>& rows, size_t from, size_t count) {
    Bytes b;
    for (size_t y = from; y < from + count && y < rows.size(); ++y) b.insert(b.end(), rows[y].begin(), rows[y].end());
    return b;
}

TEST(WriteTIFFMRC, ThreeLayerPagesInStripsWithTheirLayerChains) {
    const RstWriteTIFFMRCOption option(0, 300, 300, 400, nullptr, nullptr, nullptr, 1, 1);
    const std::string path = write_mrc("three.tif", 600, 800, option, 3);
    const ToolResult info = run("tiffinfo -D '" + path + "'");
    EXPECT_EQ(info.code, 0) << info.out;
    EXPECT_EQ(info.out.find("rror"), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("arning"), std::string::npos) << info.out;
    const Bytes file = file_bytes(path);
    const std::vector<std::vector<Line>> layers = made_layers(600, 800, 400);
    ASSERT_EQ(layers.size(), 3u);
    uint64_t page_at = 8;
    for (int page = 1; page <= 3; ++page) {
        const Ifd mask = dump(path, page_at);
        EXPECT_EQ(mask.at(kSubfileType), vals({18})) << page;
        EXPECT_EQ(mask.at(kImageLayer), vals({2, double(page)})) << page;
        const std::vector<double> subs = mask.at(kSubIFDs);
        ASSERT_EQ(subs.size(), 2u) << page;
        const Ifd b1 = dump(path, uint64_t(subs[0])), f1 = dump(path, uint64_t(subs[1]));
        const Ifd b2 = dump(path, b1.next), f2 = dump(path, f1.next);
        EXPECT_EQ(b2.next, 0u);
        EXPECT_EQ(f2.next, 0u);
        EXPECT_EQ(b1.at(kImageLayer), vals({1, 1}));
        EXPECT_EQ(f1.at(kImageLayer), vals({3, 1}));
        EXPECT_EQ(b2.at(kImageLayer), vals({1, 2}));
        EXPECT_EQ(f2.at(kImageLayer), vals({3, 2}));
        // In the file: B1, F1, mask strip 1, background 1, foreground 1, B2, F2, mask strip 2, …
        const std::vector<double> mask_strips = mask.at(kStripOffsets);
        ASSERT_EQ(mask_strips.size(), 2u);
        const std::vector<double> order = {double(b1.offset), double(f1.offset), mask_strips[0],
                                           b1.at(kStripOffsets).at(0), f1.at(kStripOffsets).at(0), double(b2.offset),
                                           double(f2.offset), mask_strips[1], b2.at(kStripOffsets).at(0),
                                           f2.at(kStripOffsets).at(0)};
        for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << "page " << page << " part " << i;
        // Every layer image is the makers' layer, byte for byte (nothing is coded).
        const struct {
            const Ifd& ifd;
            const std::vector<Line>& rows;
            size_t from;
        } parts[] = {{b1, layers[1], 0}, {b2, layers[1], 400}, {f1, layers[2], 0}, {f2, layers[2], 400}};
        for (const auto& part : parts) {
            const size_t at = size_t(part.ifd.at(kStripOffsets).at(0)), n = size_t(part.ifd.at(kStripByteCounts).at(0));
            ASSERT_LE(at + n, file.size());
            EXPECT_EQ(Bytes(file.begin() + long(at), file.begin() + long(at + n)), joined(part.rows, part.from, 400))
                << "page " << page;
        }
        for (int strip = 0; strip < 2; ++strip) {
            const size_t at = size_t(mask_strips[size_t(strip)]), n = size_t(mask.at(kStripByteCounts).at(size_t(strip)));
            EXPECT_EQ(Bytes(file.begin() + long(at), file.begin() + long(at + n)), joined(layers[0], size_t(strip) * 400, 400))
                << "the mask is the segmentation's";
        }
        page_at = mask.next;
    }
    EXPECT_EQ(page_at, 0u) << "three pages in the chain";
}

TEST(WriteTIFFMRC, TheMaskAsLibtiffAndPILReadIt) {
    const RstWriteTIFFMRCOption option(0, 300, 300, 400, nullptr, nullptr, nullptr, 1, 1);
    const std::string path = write_mrc("mask.tif", 600, 800, option);
    const std::string mask_path = fixture_path("mask0.tif");
    ASSERT_EQ(run("tiffcp '" + path + ",0' '" + mask_path + "'").code, 0);
    const PilView view = pil_view(mask_path);
    EXPECT_EQ(view.width, 600);
    EXPECT_EQ(view.height, 800);
    // PIL gives the bilevel page packed in its own terms, 1 white; the mask's 1 (foreground) is
    // black under min-is-white, so PIL's bytes are the mask's inverted.
    EXPECT_EQ(view.mode, "1");
    const std::vector<std::vector<Line>> layers = made_layers(600, 800, 400);
    ASSERT_EQ(view.pixels.size(), size_t(75) * 800);
    Bytes expected;
    for (const Line& row : layers[0])
        for (unsigned char b : row) expected.push_back(static_cast<unsigned char>(~b));
    EXPECT_EQ(view.pixels, expected);
}

// A JPEG strip of the file as python3-pil decodes it, its components as they were coded (the
// layers are ITU L*a*b*, which the decoder must not take for YCbCr and convert).
Bytes pil_jpeg_components(const std::string& path, size_t at, size_t n) {
    std::ostringstream p;
    p << "import sys, io\nfrom PIL import Image\n"
      << "d = open(sys.argv[1], 'rb').read()[" << at << ":" << at + n << "]\n"
      << "im = Image.open(io.BytesIO(d))\nim.draft('YCbCr', im.size)\nim.load()\n"
      << "sys.stdout.write(im.mode + ' ' + im.tobytes().hex())\n";
    const std::string out = run_python(p.str(), path);
    Bytes b;
    const size_t space = out.find(' ');
    if (space == std::string::npos) return b;
    for (size_t i = space + 1; i + 1 < out.size(); i += 2) b.push_back(uint8_t(std::stoi(out.substr(i, 2), nullptr, 16)));
    return b;
}

TEST(WriteTIFFMRC, JPEGCodedLayersAreTheMakersWithinTheJPEGLoss) {
    const RstEncodeJPEGOption jpeg(90, RstJPEGTypes::kSampling444);
    const RstWriteTIFFMRCOption option(0, 300, 300, 400, nullptr, &jpeg, &jpeg, 1, 1);
    const std::string path = write_mrc("jpeg.tif", 600, 800, option);
    const ToolResult info = run("tiffinfo -D '" + path + "'");
    EXPECT_EQ(info.code, 0) << info.out;
    EXPECT_EQ(info.out.find("rror"), std::string::npos) << info.out;
    const std::vector<std::vector<Line>> layers = made_layers(600, 800, 400);
    const Ifd mask = dump(path, 8);
    for (size_t l = 0; l < 2; ++l) {
        Ifd ifd = dump(path, uint64_t(mask.at(kSubIFDs).at(l)));
        for (size_t strip = 0; strip < 2; ++strip) {
            EXPECT_EQ(ifd.at(259), vals({7})) << "new-style JPEG";
            const Bytes decoded = pil_jpeg_components(path, size_t(ifd.at(kStripOffsets).at(0)),
                                                      size_t(ifd.at(kStripByteCounts).at(0)));
            const Bytes made = joined(layers[1 + l], strip * 400, 400);
            ASSERT_EQ(decoded.size(), made.size()) << "layer " << l << " strip " << strip;
            // Quality 90 without subsampling: the mean error stays within 2 levels; the
            // largest at the sharp edges of the flat foreground blocks within 40.
            uint64_t total = 0;
            int worst = 0;
            for (size_t i = 0; i < made.size(); ++i) {
                const int d = std::abs(int(decoded[i]) - int(made[i]));
                total += uint64_t(d);
                worst = std::max(worst, d);
            }
            EXPECT_LE(double(total) / double(made.size()), 2.0) << "layer " << l << " strip " << strip;
            EXPECT_LE(worst, 40) << "layer " << l << " strip " << strip;
            if (ifd.next) ifd = dump(path, ifd.next);
        }
    }
}

TEST(WriteTIFFMRC, ReducedBackgroundAndTheScalingWarning) {
    const RstWriteTIFFMRCOption option(0, 300, 300, 400, nullptr, nullptr, nullptr, 2, 1);
    const std::string path = write_mrc("reduced.tif", 600, 800, option);
    const Ifd mask = dump(path, 8);
    const Ifd b1 = dump(path, uint64_t(mask.at(kSubIFDs).at(0))), b2 = dump(path, b1.next);
    EXPECT_EQ(b1.at(kWidth), vals({300}));
    EXPECT_EQ(b1.at(kLength), vals({200}));
    EXPECT_EQ(b1.at(kXResolution), vals({150}));
    EXPECT_EQ(b1.at(kYResolution), vals({150}));
    ASSERT_EQ(b2.at(kYPosition).size(), 1u);
    EXPECT_NEAR(b2.at(kYPosition)[0], 400.0 / 300.0, 1e-5) << "tiffdump prints six digits";
    const Ifd f1 = dump(path, uint64_t(mask.at(kSubIFDs).at(1)));
    EXPECT_EQ(f1.at(kWidth), vals({600})) << "the foreground keeps its size";
    EXPECT_EQ(run("tiffinfo -D '" + path + "'").code, 0);
    // 801 rows: the last stripe of one row scales to one row, two at full scale.
    MessageCapture messages;
    (void)write_mrc("odd.tif", 600, 801, option);
    const std::vector<int> statuses = messages.statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), 202), statuses.end());
}

TEST(WriteTIFFMRC, TwoLayerModes) {
    const struct {
        int32_t mode;
        uint32_t layer;
    } cases[] = {{1, 3}, {2, 1}};
    for (const auto& c : cases) {
        const RstWriteTIFFMRCOption option(c.mode, 200, 200, 0, nullptr, nullptr, nullptr, 1, 1);
        const std::string path = write_mrc("two.tif", 200, 120, option);
        const Ifd mask = dump(path, 8);
        ASSERT_EQ(mask.at(kSubIFDs).size(), 1u) << c.mode;
        const Ifd layer = dump(path, uint64_t(mask.at(kSubIFDs)[0]));
        EXPECT_EQ(layer.at(kImageLayer), vals({double(c.layer), 1}));
        EXPECT_EQ(layer.at(kSubfileType), vals({16})) << "a layer of one stripe";
        EXPECT_EQ(layer.next, 0u);
        EXPECT_EQ(run("tiffinfo -D '" + path + "'").code, 0);
    }
}

TEST(WriteTIFFMRC, TheTIFFWriterHandsMarkedPagesOn) {
    // A plain page option marked as TIFF-MRC: mask and foreground, as the full option's mode 1.
    const RstWriteTIFFOption plain(200, 200, RST_ENCODE_MMR, 64, nullptr);
    const RstWriteTIFFMRCOption marked(plain);
    MemoryOutputStorage storage(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, 1, RstWriteTIFFMultiPageManager::kLittleEndian);
    RstWrite* w = RstWriteTIFF::create(rgb_page(200, 128), m, &marked);
    ASSERT_TRUE(w);
    while (w->write() != 0) {
    }
    w->release();
    m->dispose();
    const Bytes bytes = stored(storage);
    const std::string path = fixture_path("marked.tif");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const Ifd mask = dump(path, 8);
    EXPECT_EQ(mask.at(kSubfileType), vals({18}));
    EXPECT_EQ(mask.at(259), vals({4})) << "the page's own G4 mask";
    ASSERT_EQ(mask.at(kSubIFDs).size(), 1u);
    EXPECT_EQ(dump(path, uint64_t(mask.at(kSubIFDs)[0])).at(kImageLayer), vals({3, 1}));
    EXPECT_EQ(run("tiffinfo -D '" + path + "'").code, 0);
}

TEST(WriteTIFFMRC, Refusals) {
    MessageCapture messages;
    MemoryOutputStorage storage(8192);
    RstWriteTIFFMultiPageManager* m = RstWriteTIFFMultiPageManager::create(&storage, 1, RstWriteTIFFMultiPageManager::kLittleEndian);
    const RstWriteTIFFMRCOption good(0, 300, 300, 400, nullptr, nullptr, nullptr, 1, 1);
    {
        RstRead* gray = PatternSource::create(make_header(64, 64, 8, 1), std::vector<Line>(64, Line(64, 200)));
        EXPECT_EQ(thrown_status([&] { (void)RstWriteTIFFMRC::create(gray, m, &good); }), RST_ERROR_UNSUITABLE);
        EXPECT_EQ(messages.lines().back(), "RstWriteTIFFMRC::create().");
        gray->release();
    }
    {
        RstWriteTIFFMRCOption uneven = good;
        uneven.x_resolution_rational = RstRational{300, 1};
        uneven.y_resolution_rational = RstRational{600, 2};
        RstRead* page = rgb_page(64, 64);
        EXPECT_EQ(thrown_status([&] { (void)RstWriteTIFFMRC::create(page, m, &uneven); }), RST_ERROR_ARGUMENT);
        EXPECT_EQ(messages.lines().back(), "RstEncodeAndWriteTIFFMRC::create() - X resolution != Y resolution.");
        page->release();
    }
    {
        const RstEncodeJPEGOption jpeg(75, RstJPEGTypes::kSampling444);
        struct Jbig : RstCodingOption {
            int encode_type() const override { return RST_ENCODE_JBIG_T85; }
            RstCodingOption* clone() const override { return new Jbig; }
        } jbig;
        EXPECT_EQ(thrown_status([&] { RstWriteTIFFMRCOption o(0, 300, 300, 400, nullptr, &jbig, nullptr, 1, 1); }),
                  RST_ERROR_ARGUMENT);
        EXPECT_EQ(messages.lines().back(), "RstWriteTIFFMRCOption::RstWriteTIFFMRCOption()");
        EXPECT_EQ(thrown_status([&] { RstWriteTIFFMRCOption o(0, 300, 300, 400, nullptr, nullptr, &jpeg, 3, 1); }),
                  RST_ERROR_ARGUMENT) << "reduction 3";
        EXPECT_EQ(thrown_status([&] { RstWriteTIFFMRCOption o(3, 300, 300, 400, nullptr, nullptr, nullptr, 1, 1); }),
                  RST_ERROR_ARGUMENT) << "layer mode 3";
        EXPECT_EQ(thrown_status([&] { RstWriteTIFFMRCOption o(0, 300, 300, 400, nullptr, &jpeg, &jpeg, 8, 4); }), 1);
    }
    {
        // A mask compressed as PackBits (32773): the first strip cannot be made.
        const RstWriteTIFFOption packbits(300, 300, RST_ENCODE_PACKBITS, 32, nullptr);
        const RstWriteTIFFMRCOption marked(packbits);
        RstWrite* w = RstWriteTIFFMRC::create(rgb_page(64, 64), m, &marked);
        ASSERT_TRUE(w);
        EXPECT_EQ(thrown_status([&] {
                      while (w->write() != 0) {
                      }
                  }),
                  0);
        EXPECT_EQ(messages.lines().back(), "RstEncodeAndWriteTIFFMRC::create_encoder() - invalid compression is specified");
        w->release();
    }
    m->dispose();
}

}  // namespace

// The PDF readers: the probe, the page as a canvas and the thumbnail, on hand-written files,
// on the project's own writer's files and on files other programs write, against poppler's
// pdfinfo and pdfimages.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "FileInputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstDecodeCCITT.h"
#include "RstDecodeRLE.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstIMSObject.h"
#include "RstMRCCanvas.h"
#include "RstOwnerPtr.h"
#include "RstRead.h"
#include "RstReadIMT.h"
#include "RstReadPDF.h"
#include "RstReadPDFToMRCCanvasImpl.h"
#include "RstWritePDFMRC.h"
#include "RstWritePDFOption.h"
#include "pdf_build.h"
#include "pdf_fixtures.h"
#include "thrown_status.h"
#include "tool_fixtures.h"

namespace {

struct ChainDeleter {
    void operator()(RstReadPDFHeader* h) const { RstPrivateHeader::dispose(h); }
};
using Chain = std::unique_ptr<RstReadPDFHeader, ChainDeleter>;

void keep_seed(const std::string& path);

struct File {
    explicit File(const std::string& path) {
        EXPECT_TRUE(storage.open(path)) << path;
        keep_seed(path);
    }
    FileInputStorage storage;
};

// With M714E_PDF_SEEDS_OUT set, the files the tests read are copied there as fuzz seeds.
void keep_seed(const std::string& path) {
    const char* out = std::getenv("M714E_PDF_SEEDS_OUT");
    if (!out) return;
    std::filesystem::copy_file(path, std::filesystem::path(out) / std::filesystem::path(path).filename(),
                               std::filesystem::copy_options::overwrite_existing);
}

Chain probe(File& f, uint32_t page) { return Chain(RstReadPDF::private_header(&f.storage, page)); }

struct CanvasDeleter {
    void operator()(RstMRCCanvas* c) const { delete c; }
};
using Canvas = std::unique_ptr<RstMRCCanvas, CanvasDeleter>;

// The IMT records the page reader made for a page.
std::vector<RstIMSObject> records_of(File& f, uint32_t page, RstHeader* raster = nullptr, uint32_t* res = nullptr) {
    std::vector<RstIMSObject> out;
    RstReadPDFToMRCCanvasImpl* r = RstReadPDFToMRCCanvasImpl::create(&f.storage, page);
    if (!r) return out;
    InputStorage* imt = r->imt_storage();
    EXPECT_TRUE(imt->rewind());
    RstReadIMTHeader* h = RstReadIMTToMRCCanvas::private_header(imt);
    if (h) {
        out = h->objects;
        if (!out.empty()) out.pop_back();
        if (raster) {
            raster->width = h->x_dim;
            raster->height = h->y_dim;
        }
        if (res) res[0] = h->x_res, res[1] = h->y_res;
        RstPrivateHeader::dispose(h);
    }
    r->release();
    return out;
}

std::string read_bytes_text(const std::string& path) {
    Bytes b = read_bytes(path);
    return std::string(b.begin(), b.end());
}

const char* const kJpeg = "/Type /XObject /Subtype /Image /Width 2550 /Height 3300 /BitsPerComponent 8 "
                          "/ColorSpace /DeviceRGB /Filter /DCTDecode";

std::string jpeg_page_file(const std::string& name) {
    PdfBuild b = PdfBuild::page("q 612 0 0 792 0 0 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>");
    b.objects[5] = PdfBuild::image(kJpeg);
    return b.write(name);
}

TEST(PdfReader, FullPageJpegAt300Dpi) {
    File f(jpeg_page_file("jpeg.pdf"));
    RstReadPDFToMRCCanvasImpl* r = RstReadPDFToMRCCanvasImpl::create(&f.storage, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->page_width(), 2550);
    EXPECT_EQ(r->page_height(), 3300);
    EXPECT_EQ(r->box_left(), 0);
    EXPECT_EQ(r->box_top(), 0);
    EXPECT_EQ(r->rotation(), 0);
    r->release();
    RstHeader raster;
    uint32_t res[2] = {};
    std::vector<RstIMSObject> recs = records_of(f, 1, &raster, res);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(raster.width, 2550u);
    EXPECT_EQ(raster.height, 3300u);
    EXPECT_EQ(res[0], 300u);
    EXPECT_EQ(res[1], 300u);
    EXPECT_EQ(recs[0].color_space, uint32_t(RstIMS::kYCbCrRead));
    EXPECT_EQ(recs[0].ctm_a, 2550.0f);
    EXPECT_NEAR(recs[0].ctm_d, -3300.0f, 0.001f);
    EXPECT_EQ(recs[0].ctm_e, 0);
    EXPECT_EQ(recs[0].ctm_f, 3300);
    Canvas c(RstReadPDFToMRCCanvas::create(&f.storage, 1));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->objects().size(), 1u);
    EXPECT_EQ(c->objects()[0]->left, 0);
    EXPECT_EQ(c->objects()[0]->width(), 2550);
    EXPECT_EQ(c->objects()[0]->height(), 3300);
}

// A gray JPEG background over the page and a CCITT G4 mask over its upper half.
std::string mask_page_file(const std::string& name, bool mask_first) {
    std::string bg = "q 612 0 0 792 0 0 cm /Bg Do Q ";
    std::string fg = "q 0 g 612 0 0 396 0 396 cm /Fg Do Q ";
    PdfBuild b = PdfBuild::page(mask_first ? fg + bg : bg + fg, "<< /XObject << /Bg 5 0 R /Fg 6 0 R >> >>");
    b.objects[5] = PdfBuild::image("/Subtype /Image /Width 1275 /Height 1650 /BitsPerComponent 8 /ColorSpace "
                                   "/DeviceGray /Filter /DCTDecode");
    b.objects[6] = PdfBuild::stream("/Subtype /Image /Width 2550 /Height 1650 /BitsPerComponent 1 /ImageMask true "
                                    "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 2550 >>",
                                    "G4DATA");
    return b.write(name);
}

TEST(PdfReader, MaskOverBackgroundIsTheReference) {
    for (bool mask_first : {false, true}) {
        SCOPED_TRACE(mask_first);
        File f(mask_page_file("mask.pdf", mask_first));
        RstHeader raster;
        uint32_t res[2] = {};
        std::vector<RstIMSObject> recs = records_of(f, 1, &raster, res);
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(res[0], 300u) << "the mask's resolution, not the background's 150";
        EXPECT_EQ(raster.width, 2550u);
        Chain h = probe(f, 1);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->state(), 1);
        EXPECT_EQ(h->image_count, 2);
        EXPECT_EQ(h->header().bits_per_sample, 8);
        EXPECT_EQ(h->header().samples_per_pixel, 1);
        EXPECT_EQ(h->header().encode_type, kRstEncodeIMS);
    }
}

TEST(PdfReader, RefusalsAndTheirStatuses) {
    File two(PdfBuild::page("").write("two.pdf"));
    EXPECT_EQ(thrown_status([&] { (void)RstReadPDFToMRCCanvas::create(&two.storage, 0); }), -2);
    {
        PdfBuild b = PdfBuild::page("");
        b.objects[2] = "<< /Type /Pages /Kids [3 0 R 9 0 R] >>";
        b.objects[9] = b.objects[3];
        File f(b.write("pages2.pdf"));
        EXPECT_EQ(thrown_status([&] { (void)RstReadPDFToMRCCanvas::create(&f.storage, 3); }), -206);
        EXPECT_EQ(thrown_status([&] { (void)RstReadPDF::private_header(&f.storage, 5); }), -206);
    }
    struct Case {
        const char* name;
        std::string content;
        std::string image;
        std::string extra;
        int status;
    } cases[] = {
        {"rotated", "q 0 792 -612 0 612 0 cm /Im0 Do Q", kJpeg, "", -3},
        {"scaled", "q 306 0 0 396 0 0 cm /Im0 Do Q", kJpeg, "", 1},
        {"flate_rgb", "q 612 0 0 792 0 0 cm /Im0 Do Q",
         "/Subtype /Image /Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /FlateDecode", "",
         -50},
        {"raw_exact", "q 612 0 0 792 0 0 cm /Im0 Do Q",
         "/Subtype /Image /Width 612 /Height 792 /BitsPerComponent 8 /ColorSpace /DeviceGray", "", 1},
        {"text_only", "BT /F1 12 Tf (a) Tj ET", kJpeg, "", -105},
        {"thumbnail_only", "", kJpeg, "/Thumb 6 0 R", -3},
        {"path", "0 0 m S", kJpeg, "", -50},
        {"syntax", "foo", kJpeg, "", -13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuild b = PdfBuild::page(c.content, "<< /XObject << /Im0 5 0 R >> >>", c.extra);
        b.objects[5] = std::string(c.name) == "raw_exact" ? PdfBuild::stream(c.image, std::string(612 * 792, 'x')) : PdfBuild::image(c.image);
        b.objects[6] = PdfBuild::stream("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", "abcd");
        File f(b.write(std::string(c.name) + ".pdf"));
        EXPECT_EQ(thrown_status([&] { Canvas canvas(RstReadPDFToMRCCanvas::create(&f.storage, 1)); }), c.status);
        ASSERT_TRUE(f.storage.rewind());
        Chain h = probe(f, 0);
        ASSERT_TRUE(h) << "the probe succeeds with the page's state";
        EXPECT_EQ(h->state(), c.status);
    }
}

TEST(PdfReader, BadFilesFailWithTheReadersText) {
    const std::string whole = read_bytes_text(jpeg_page_file("whole.pdf"));
    std::vector<std::pair<std::string, std::string>> files;
    for (size_t n = 0; n + 1 < whole.size(); n += 7) files.push_back({"cut", whole.substr(0, n)});
    std::string length = whole;
    const size_t key = whole.rfind("/Length ", whole.find("\xFF\xD8"));
    length.replace(key, whole.find(" >>", key) - key, "/Length 999999");
    files.push_back({"length", length});
    std::string xref = whole;
    xref.replace(xref.find("xref\n0 ") + 5, 1, "x");
    files.push_back({"xref", xref});
    for (const auto& [kind, bytes] : files) {
        SCOPED_TRACE(kind + " " + std::to_string(bytes.size()));
        File f(PdfBuild::save("bad.pdf", bytes));
        const int status = thrown_status([&] { Canvas c(RstReadPDFToMRCCanvas::create(&f.storage, 1)); });
        EXPECT_LT(status, 0) << "a failure, and never the status 0 that says nothing";
        EXPECT_EQ(rst_context()->last_text().rfind("RstReadPDFToMRCCanvasImpl::initiate() - ", 0), 0u) << rst_context()->last_text();
        EXPECT_GT(rst_context()->last_text().size(), std::string("RstReadPDFToMRCCanvasImpl::initiate() - ").size()) << "a reason";
        if (kind != "cut") {
            EXPECT_EQ(status, -13);
        }
    }
}

TEST(PdfReader, SizesTheDataContradictsAreRefusedWithTheirReason) {
    // A JPEG of 620 x 877 pixels in a dictionary that calls it 2,000,000,000 pixels a side.
    const RstEncodeJPEGOption option(75, RstJPEGTypes::kSampling422);
    const Bytes jpeg = drained(RstEncodeJPEG::create(page_source(make_page(620, 877, 8, 3, RstColorType::ycbcr())), &option));
    PdfBuild b = PdfBuild::page("q 612 0 0 792 0 0 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>");
    b.objects[5] = PdfBuild::stream("/Type /XObject /Subtype /Image /Width 2000000000 /Height 2000000000 /BitsPerComponent 8 "
                                    "/ColorSpace /DeviceRGB /Filter /DCTDecode",
                                    std::string(jpeg.begin(), jpeg.end()));
    File f(b.write("giant.pdf"));
    const std::string reason = "page 1: image /Im0: its /Width and /Height are 2000000000 x 2000000000, its JPEG frame 620 x 877";
    EXPECT_EQ(thrown_status([&] { Canvas c(RstReadPDFToMRCCanvas::create(&f.storage, 1)); }), -13);
    EXPECT_EQ(rst_context()->last_text(), "RstReadPDFToMRCCanvasImpl::initiate() - " + reason);
    ASSERT_TRUE(f.storage.rewind());
    Chain h = probe(f, 0);
    ASSERT_TRUE(h) << "the probe answers with the page's state";
    EXPECT_EQ(h->state(), -13);
    EXPECT_EQ(h->reason(), reason);
}

TEST(PdfReader, DamagedFilesAreRefusedWithTheirReason) {
    // Each file as the canvas reader refuses it (a status, never 0, and the text) and as the
    // probe answers it: "not a PDF this reader takes" with the reason, or the page's header
    // with its state and reason, and no exception either way.
    const TestPage gray = make_page(170, 220, 8, 1, RstColorType::gray());
    const RstWritePDFOption jpeg(RST_ENCODE_JPEG, 100, false, 75, 3, 0), raw(RST_ENCODE_RAW, 100, false, 75, 3, 0);
    const std::string cmyk = read_bytes_text(write_pdf(
        "cmyk.pdf", {{gray, jpeg}, {make_page(170, 220, 8, 4, RstColorType::cmyk()), raw}, {gray, jpeg}}));
    PdfBuild good = PdfBuild::page("q 612 0 0 792 0 0 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>");
    good.objects[5] = PdfBuild::image(kJpeg);
    PdfBuild missing = good;
    missing.objects.erase(5);
    PdfBuild catalog = good;
    catalog.objects.erase(1);
    std::string xref = good.bytes();
    const size_t table = xref.find("xref\n0 ");
    xref.replace(table + 5, 1, "x");
    PdfBuild truncated = good;
    truncated.objects[5] = "<< " + std::string(kJpeg) + " /Length 999999 >>\nstream\n" + PdfBuild::jpeg_frame(2550, 3300, 3) +
                           "\nendstream";
    const std::string cut = truncated.bytes();
    const size_t data = cut.find("stream\n", cut.find("\n5 0 obj")) + 7;
    const struct {
        const char* what;
        std::string bytes;
        uint32_t page;
        int status;        // of the canvas reader
        int probe_state;   // 0: the probe answers none
        std::string reason;
    } cases[] = {
        {"a missing image object", missing.bytes(), 1, -13, -13, "page 1: image /Im0: object 5 is not in the cross-reference table"},
        {"a missing catalog", catalog.bytes(), 1, -13, 0, "the page tree: object 1 is free in the cross-reference table"},
        {"a bad cross-reference section", xref, 1, -13, 0,
         "the cross-reference section at " + std::to_string(table) + ": \"x\" stands where a subsection or \"trailer\" belongs"},
        {"a CMYK page among others", cmyk, 2, -50, -50, "page 2: image /Imb: /DeviceCMYK images are not read"},
        {"a truncated stream", cut, 1, -13, -13,
         "page 1: image /Im0: object 5 at " + std::to_string(cut.find("\n5 0 obj") + 1) + ": the stream at " + std::to_string(data) +
             " is 999999 bytes long by its /Length, and the file ends " + std::to_string(cut.size() - data) +
             " bytes after it begins"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        File f(PdfBuild::save("damaged.pdf", c.bytes));
        EXPECT_EQ(thrown_status([&] { Canvas canvas(RstReadPDFToMRCCanvas::create(&f.storage, c.page)); }), c.status);
        EXPECT_EQ(rst_context()->last_text(), "RstReadPDFToMRCCanvasImpl::initiate() - " + c.reason);
        ASSERT_TRUE(f.storage.rewind());
        RstReadPDFHeader* made = nullptr;
        EXPECT_EQ(thrown_status([&] { made = RstReadPDF::private_header(&f.storage, 0); }), 1) << "no exception";
        Chain h(made);
        if (c.probe_state == 0) {
            EXPECT_FALSE(h);
            EXPECT_EQ(rst_context()->last_status(), RST_ERROR_NOT_FORMAT);
            EXPECT_EQ(rst_context()->last_text(), "RstReadPDFHeader::initialize() - not a PDF this reader takes: " + c.reason);
            continue;
        }
        ASSERT_TRUE(h);
        const RstReadPDFHeader* page = h.get();
        for (uint32_t p = 1; p < c.page && page; ++p) page = const_cast<RstReadPDFHeader*>(page)->next();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->state(), c.probe_state);
        EXPECT_EQ(page->reason(), c.reason);
    }
}

// The black pixels of a PGM that pdftoppm rendered, row by row.
std::vector<std::vector<bool>> rendered_black(const std::string& pdf, int* width, int* height) {
    const std::string base = fixture_path("render");
    run_tool("pdftoppm -r 72 -gray -aa no -aaVector no -singlefile " + pdf + " " + base);
    Bytes pgm = read_bytes(base + ".pgm");
    std::string text(pgm.begin(), pgm.end());
    std::istringstream in(text);
    std::string magic;
    int max = 0;
    in >> magic >> *width >> *height >> max;
    size_t at = size_t(in.tellg()) + 1;
    std::vector<std::vector<bool>> rows(size_t(*height), std::vector<bool>(size_t(*width), false));
    for (int y = 0; y < *height; ++y)
        for (int x = 0; x < *width; ++x) rows[size_t(y)][size_t(x)] = pgm[at + size_t(y * *width + x)] < 128;
    return rows;
}

TEST(PdfReaderOutside, BilevelPolarityIsPopplers) {
    // A 64 x 16 1-bit image on a page of 64 x 16 points, so that 72 dpi is one pixel a sample.
    std::string data;
    for (int y = 0; y < 16; ++y)
        for (int b = 0; b < 8; ++b) data += char(y < 8 ? (b % 2 ? 0xF0 : 0x0F) : (b < 4 ? 0x00 : 0xFF));
    for (const char* decode : {"", "/Decode [1 0]"}) {
        SCOPED_TRACE(decode);
        PdfBuild b = PdfBuild::page("q 64 0 0 16 0 0 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>");
        b.objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 64 16] /Resources << /XObject << /Im0 5 0 R >> "
                       ">> /Contents 4 0 R >>";
        b.objects[5] = PdfBuild::stream(std::string("/Subtype /Image /Width 64 /Height 16 /BitsPerComponent 1 "
                                                    "/ColorSpace /DeviceGray ") + decode,
                                        data);
        const std::string pdf = b.write("bilevel.pdf");
        int w = 0, h = 0;
        std::vector<std::vector<bool>> poppler = rendered_black(pdf, &w, &h);
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 16);
        File f(pdf);
        Canvas c(RstReadPDFToMRCCanvas::create(&f.storage, 1));
        ASSERT_TRUE(c);
        ASSERT_EQ(c->objects().size(), 1u);
        auto* image = dynamic_cast<RstMRCCanvas::UnmaskedImage*>(c->objects()[0]);
        ASSERT_NE(image, nullptr);
        RstRead* reader = image->image();
        RstHeader header;
        reader->header(header);
        const bool one_is_black = header.color_type->is_gray_reverse();
        std::vector<unsigned char> line(size_t(reader->read_size()));
        // pdftoppm places some sample edges a pixel off even at the image's own resolution; the
        // polarity shows in how many pixels agree (all but a few, or next to none).
        int agree = 0;
        for (int y = 0; y < 16; ++y) {
            ASSERT_GT(reader->read(line.data()), 0);
            for (int x = 0; x < 64; ++x) {
                const bool bit = (line[size_t(x / 8)] >> (7 - x % 8)) & 1;
                agree += (bit == one_is_black) == bool(poppler[size_t(y)][size_t(x)]);
            }
        }
        EXPECT_GE(agree, 64 * 16 * 9 / 10);
        reader->release();
    }
}

TEST(PdfReader, SecondMakeAndThumbnails) {
    PdfBuild b = PdfBuild::page("q 612 0 0 792 0 0 cm /Im0 Do Q", "<< /XObject << /Im0 5 0 R >> >>", "/Thumb 6 0 R");
    b.objects[5] = PdfBuild::image(kJpeg);
    b.objects[6] = PdfBuild::stream("/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", "abcd");
    File f(b.write("thumb.pdf"));
    RstReadPDFToMRCCanvasImpl* r = RstReadPDFToMRCCanvasImpl::create(&f.storage, 1);
    ASSERT_NE(r, nullptr);
    Canvas first(r->make());
    EXPECT_TRUE(first);
    EXPECT_EQ(thrown_status([&] { (void)r->make(); }), 0);
    r->release();
    Chain h = probe(f, 1);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->has_thumbnail);
    EXPECT_EQ(h->image_count, 1);
    ASSERT_NE(h->thumbnail_header(), nullptr);
    EXPECT_EQ(h->thumbnail_header()->width, 2u);
    RstRead* thumb = RstReadPDFThumbnailCode::create(&f.storage, 1);
    ASSERT_NE(thumb, nullptr);
    std::vector<unsigned char> line(size_t(thumb->read_size()));
    std::string rows;
    for (int n; (n = thumb->read(line.data())) > 0;) rows.append(reinterpret_cast<char*>(line.data()), size_t(n));
    EXPECT_EQ(rows, "abcd");
    thumb->release();
    File plain(jpeg_page_file("plain.pdf"));
    EXPECT_EQ(RstReadPDFThumbnailCode::create(&plain.storage, 1), nullptr);
}

TEST(PdfReader, AProbeChainsEveryPageOnceWhateverItsFirstPage) {
    // A first page the reader refuses (a clipping path) or that places nothing, a JPEG page after it.
    for (const char* first : {"0 0 10 10 re W n q 612 0 0 792 0 0 cm /Im0 Do Q", "BT ET"}) {
        SCOPED_TRACE(first);
        PdfBuild b;
        b.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
        b.objects[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>";
        b.objects[3] = "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im0 7 0 R >> >> /Contents 5 0 R >>";
        b.objects[4] = "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im0 7 0 R >> >> /Contents 6 0 R >>";
        b.objects[5] = PdfBuild::stream("", first);
        b.objects[6] = PdfBuild::stream("", "q 612 0 0 792 0 0 cm /Im0 Do Q");
        b.objects[7] = PdfBuild::image(kJpeg);
        File f(b.write("first-refused.pdf"));
        Chain h = probe(f, 0);
        ASSERT_TRUE(h);
        std::vector<RstReadPDFHeader*> chain;
        for (RstReadPDFHeader* p = h.get(); p; p = p->next()) chain.push_back(p);
        ASSERT_EQ(chain.size(), 2u);
        EXPECT_EQ(chain[0]->page, 1u);
        EXPECT_NE(chain[0]->state(), 1);
        EXPECT_EQ(chain[1]->page, 2u);
        EXPECT_EQ(chain[1]->state(), 1);
    }
}

// A document of pages each placing one JPEG image of its own width (2550 pixels when 0), or
// drawing a path, which the reader refuses, when the width is negative.
std::string pages_file(const std::string& name, const std::vector<int>& widths) {
    PdfBuild b;
    b.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    std::string kids;
    for (size_t i = 0; i < widths.size(); ++i) {
        const int page = 10 + 3 * int(i);
        kids += std::to_string(page) + " 0 R ";
        const std::string w = std::to_string(widths[i] > 0 ? widths[i] : 2550);
        b.objects[page] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im0 " +
                          std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>";
        b.objects[page + 1] = PdfBuild::stream("", widths[i] < 0 ? "0 0 m 10 10 l S" : "q 612 0 0 792 0 0 cm /Im0 Do Q");
        b.objects[page + 2] = PdfBuild::image("/Type /XObject /Subtype /Image /Width " + w +
                                              " /Height 3300 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode");
    }
    b.objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(widths.size()) + " >>";
    return b.write(name);
}

TEST(PdfReader, PagesReadWhileTheDocumentIsHeldAreItsPagesAsItIsNow) {
    // The probe's chain holds the document read once; the page readers of its input take it up,
    // also after a page that fails, beside another document's, and anew once the file changed.
    const std::string a_path = pages_file("held-a.pdf", {1200, -1, 1300});
    File a(a_path);
    File b(pages_file("held-b.pdf", {1400}));
    Chain held_a = probe(a, 0);
    ASSERT_TRUE(held_a);
    EXPECT_EQ(held_a->next()->state(), -50);
    EXPECT_EQ(held_a->next()->next()->header().width, 1300u);
    Chain held_b = probe(b, 0);
    ASSERT_TRUE(held_b);
    const auto width_of = [](File& f, uint32_t page) {
        std::vector<RstIMSObject> r = records_of(f, page);
        return r.size() == 1 ? int(r[0].w) : -1;
    };
    EXPECT_EQ(width_of(a, 1), 1200);
    EXPECT_EQ(width_of(b, 1), 1400);
    EXPECT_EQ(thrown_status([&] { (void)records_of(a, 2); }), -50);
    EXPECT_EQ(rst_context()->last_text(), "RstReadPDFToMRCCanvasImpl::initiate() - page 2: the operator m draws what the reader does not take (it reads pages of placed images)");
    EXPECT_EQ(width_of(b, 1), 1400);
    EXPECT_EQ(width_of(a, 3), 1300);
    // The same name, other bytes: read as they are now, not as the held document knew them.
    (void)pages_file("held-a.pdf", {1500, 1600});
    EXPECT_EQ(width_of(a, 2), 1600);
    EXPECT_EQ(thrown_status([&] { (void)records_of(a, 3); }), -206);
}

TEST(PdfReader, ProbeChainInformationAndSwitch) {
    PdfBuild b;
    b.header = "%PDF-1.4\n";
    b.objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    b.objects[2] = "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 612 792] >>";
    for (int p = 3; p <= 5; ++p)
        b.objects[p] = "<< /Type /Page /Resources << /XObject << /Im0 7 0 R >> >> /Contents 6 0 R >>";
    b.objects[6] = PdfBuild::stream("", "q 612 0 0 792 0 0 cm /Im0 Do Q");
    b.objects[7] = PdfBuild::image(kJpeg);
    // "テスト" in UTF-16BE, and a plain Author.
    b.objects[8] = "<< /Title <FEFF30C630B930C8> /Author (Plain \\351) >>";
    b.trailer += " /Info 8 0 R";
    File f(b.write("three.pdf"));
    Chain h = probe(f, 0);
    ASSERT_TRUE(h);
    std::vector<RstReadPDFHeader*> chain;
    for (RstReadPDFHeader* p = h.get(); p; p = p->next()) chain.push_back(p);
    ASSERT_EQ(chain.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chain[i]->page, i + 1);
        EXPECT_EQ(chain[i]->image_count, 1);
        EXPECT_EQ(chain[i]->document_info(), h->document_info()) << "one shared record";
        EXPECT_EQ(chain[i]->header().encode_type, RST_ENCODE_JPEG);
        EXPECT_EQ(chain[i]->header().samples_per_pixel, 3);
    }
    const RstPDFDocumentInfo* info = h->document_info();
    EXPECT_EQ(info->page_count, 3);
    EXPECT_EQ(info->version, 140);
    EXPECT_EQ(info->title, "\x83\x65\x83\x58\x83\x67") << "code page 932";
    EXPECT_EQ(info->author, "Plain \xE9") << "byte for byte";
    EXPECT_EQ(chain[2]->next(), nullptr);
    rst_context()->set_format_switch(12, false);
    EXPECT_EQ(RstReadPDF::private_header(&f.storage, 1), nullptr);
    rst_context()->set_format_switch(12, true);
    File not_pdf(PdfBuild::save("x.pdf", "%PD"));
    EXPECT_EQ(RstReadPDF::private_header(&not_pdf.storage, 1), nullptr);
    PdfBuild enc = PdfBuild::page("");
    enc.trailer += " /Encrypt << >>";
    File e(enc.write("enc.pdf"));
    Chain he = probe(e, 0);
    ASSERT_TRUE(he);
    EXPECT_EQ(he->state(), -50);
    EXPECT_EQ(he->document_info(), nullptr);
    EXPECT_EQ(he->next(), nullptr);
}

TEST(PdfReader, InformationTextsAreCutOnACharacterBoundary) {
    std::string utf16 = "\xFE\xFF";
    for (int i = 0; i < 600; ++i) utf16 += std::string("\x30\xC6", 2);  // two bytes each in 932
    utf16 += std::string("\0\0", 2);
    std::string out = rst_pdf_info_text(utf16.data(), int(utf16.size()) - 2);
    EXPECT_EQ(out.size(), 1022u) << "511 whole characters";
    std::string plain(2000, 'a');
    EXPECT_EQ(rst_pdf_info_text(plain.data(), int(plain.size())).size(), 1023u);
    std::string little = std::string("\xFF\xFE\x41\x00\x42\x00", 6);
    EXPECT_EQ(rst_pdf_info_text(little.data(), 6), "AB");
    // Every unit below 0x80, the yen and overline places of other Shift-JIS tables among them,
    // as code page 932's own conversion gives it.
    std::string ascii = "\xFE\xFF";
    std::basic_string<WCHAR> units;
    for (int c = 1; c < 0x80; ++c) ascii += char(0), ascii += char(c), units += WCHAR(c);
    char expected[256];
    const int n = WideCharToMultiByte(932, 0, units.data(), int(units.size()), expected, sizeof expected, nullptr, nullptr);
    EXPECT_EQ(rst_pdf_info_text(ascii.data(), int(ascii.size())), std::string(expected, size_t(n > 0 ? n : 0)));
}

// --- Files from the project's writer and from other programs, against poppler ---

struct ImageRow {
    int page, width, height, xppi, yppi;
    std::string enc;
};

std::vector<ImageRow> pdfimages_list(const std::string& pdf) {
    std::vector<ImageRow> rows;
    std::istringstream in(run_tool("pdfimages -list " + pdf).out);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (n++ < 2) continue;
        std::istringstream l(line);
        ImageRow r;
        std::string num, type, color, comp, bpc, interp, object, id, size, ratio;
        l >> r.page >> num >> type >> r.width >> r.height >> color >> comp >> bpc >> r.enc >> interp >> object >> id >>
            r.xppi >> r.yppi;
        if (type == "image") rows.push_back(r);
    }
    return rows;
}

// Each page's size in points as pdfinfo gives it, page 1 first.
std::vector<std::pair<double, double>> pdfinfo_sizes(const std::string& pdf, int pages) {
    std::vector<std::pair<double, double>> sizes;
    std::istringstream in(run_tool("pdfinfo -f 1 -l " + std::to_string(pages) + " " + pdf).out);
    std::string line;
    while (std::getline(in, line)) {
        double w = 0, h = 0;
        int n = 0;
        if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &n, &w, &h) == 3) sizes.push_back({w, h});
    }
    return sizes;
}

int pdfinfo_pages(const std::string& pdf) {
    std::string out = run_tool("pdfinfo " + pdf).out;
    size_t at = out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

Bytes file_bytes(const std::string& path) { return read_bytes(path); }

// Every page with one image: the probe's page count, size and resolution are poppler's, and the
// record's coded bytes are what pdfimages -all extracts for JPEG and CCITT images.
void check_against_poppler(const std::string& pdf, const std::string& tag) {
    SCOPED_TRACE(tag);
    File f(pdf);
    Chain h = probe(f, 0);
    ASSERT_TRUE(h);
    const int pages = pdfinfo_pages(pdf);
    ASSERT_NE(h->document_info(), nullptr);
    EXPECT_EQ(h->document_info()->page_count, pages);
    std::vector<ImageRow> rows = pdfimages_list(pdf);
    const std::vector<std::pair<double, double>> sizes = pdfinfo_sizes(pdf, pages);
    ASSERT_EQ(int(sizes.size()), pages);
    std::string dir = fixture_path(tag + "_img");
    std::filesystem::create_directories(dir);
    run_tool("pdfimages -all " + pdf + " " + dir + "/i");
    std::vector<std::string> extracted;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() != ".params") extracted.push_back(e.path().string());
    std::sort(extracted.begin(), extracted.end());
    Bytes file = file_bytes(pdf);
    int page = 0;
    size_t image = 0;
    for (RstReadPDFHeader* p = h.get(); p; p = p->next()) {
        ++page;
        SCOPED_TRACE(page);
        ASSERT_LT(image, rows.size());
        const ImageRow& r = rows[image];
        if (p->state() != 1) {
            // Only data the canvas cannot read in place (an image re-coded with Flate) is refused.
            EXPECT_EQ(p->state(), -50);
            EXPECT_EQ(r.enc, "image");
            ++image;
            continue;
        }
        EXPECT_EQ(r.page, page);
        EXPECT_EQ(int(p->header().width), r.width);
        EXPECT_EQ(int(p->header().height), r.height);
        EXPECT_EQ(p->x_resolution, r.xppi);
        EXPECT_EQ(p->y_resolution, r.yppi);
        // The page box in the image's pixels, back in points: pdfinfo's size within a pixel.
        const auto [w_pt, h_pt] = sizes[size_t(page - 1)];
        EXPECT_NEAR(p->page_width * 72.0 / p->x_resolution, w_pt, 72.0 / p->x_resolution + 0.01);
        EXPECT_NEAR(p->page_height * 72.0 / p->y_resolution, h_pt, 72.0 / p->y_resolution + 0.01);
        std::vector<RstIMSObject> recs = records_of(f, uint32_t(page));
        for (const RstIMSObject& o : recs) {
            if (o.object_type == RstIMS::kThumbnail) continue;
            ASSERT_LT(image, extracted.size());
            if (r.enc == "jpeg" || r.enc == "ccitt") {
                Bytes mine(file.begin() + o.position, file.begin() + o.position + o.num_bytes);
                EXPECT_EQ(mine, file_bytes(extracted[image])) << extracted[image];
            }
            EXPECT_EQ(o.w, uint32_t(r.width));
        }
        ++image;
    }
    EXPECT_EQ(page, pages);
}

// Our writer's file of one image per page in every coding it writes, with thumbnails.
std::string writer_file(const std::string& name) {
    struct Shape {
        uint32_t w, h;
        int bits, samples, coding;
        uint32_t res;
        bool thumb;
    } shapes[] = {
        {203, 97, 1, 1, RST_ENCODE_MH, 200, false}, {130, 61, 1, 1, RST_ENCODE_MMR, 300, true},
        {77, 45, 8, 1, RST_ENCODE_RAW, 150, false}, {160, 120, 8, 1, RST_ENCODE_JPEG, 200, true},
        {161, 119, 8, 3, RST_ENCODE_JPEG, 150, true},
    };
    std::vector<PdfPage> pages;
    for (const Shape& s : shapes)
        pages.push_back({make_page(s.w, s.h, s.bits, s.samples, s.samples == 3 ? RstColorType::rgb() : RstColorType::gray()),
                         RstWritePDFOption(s.coding, s.res, s.thumb, 75, 3, 0)});
    return write_pdf(name, pages);
}

TEST(PdfReaderOutside, WriterFilesAndTheirRewrites) {
    const std::string pdf = writer_file("writer.pdf");
    check_against_poppler(pdf, "writer");
    {
        // The writer's thumbnails (pages 2, 4 and 5) read in their stored form, JPEG code.
        File f(pdf);
        for (uint32_t page = 1; page <= 5; ++page) {
            SCOPED_TRACE(page);
            RstRead* thumb = RstReadPDFThumbnailCode::create(&f.storage, page);
            const bool expected = page == 2 || page == 4 || page == 5;
            ASSERT_EQ(thumb != nullptr, expected);
            if (!thumb) continue;
            std::vector<unsigned char> line(size_t(thumb->read_size()));
            std::string code;
            for (int n; (n = thumb->read(line.data())) > 0;) code.append(reinterpret_cast<char*>(line.data()), size_t(n));
            thumb->release();
            ASSERT_GE(code.size(), 4u);
            EXPECT_EQ(code.substr(0, 2), "\xFF\xD8");
            EXPECT_EQ(code.substr(code.size() - 2), "\xFF\xD9");
        }
    }
    const std::string objstm = fixture_path("objstm.pdf");
    ASSERT_EQ(run_tool("qpdf --object-streams=generate " + pdf + " " + objstm).code, 0);
    check_against_poppler(objstm, "objstm");
    const std::string linear = fixture_path("linear.pdf");
    ASSERT_EQ(run_tool("qpdf --linearize " + pdf + " " + linear).code, 0);
    check_against_poppler(linear, "linear");
    const std::string qdf = fixture_path("qdf.pdf");
    ASSERT_EQ(run_tool("qpdf --qdf --object-streams=disable " + pdf + " " + qdf).code, 0);
    check_against_poppler(qdf, "qdf");
    const std::string one = fixture_path("sep-%d.pdf");
    ASSERT_EQ(run_tool("pdfseparate -f 2 -l 2 " + pdf + " " + one).code, 0);
    check_against_poppler(fixture_path("sep-2.pdf"), "separate");
    const std::string united = fixture_path("united.pdf");
    ASSERT_EQ(run_tool("pdfunite " + pdf + " " + fixture_path("sep-2.pdf") + " " + united).code, 0);
    check_against_poppler(united, "unite");
    // cairo's rewrite (pdftocairo -pdf, the cairo writer installed here) places every image
    // under an extended graphics state and a clipping path, which the interpreter ends with
    // code 20: each page is refused with -50, one chain entry a page, poppler's count.
    const std::string cairo = fixture_path("cairo.pdf");
    ASSERT_EQ(run_tool("pdftocairo -pdf " + pdf + " " + cairo).code, 0);
    File drawn(cairo);
    Chain h = probe(drawn, 0);
    ASSERT_TRUE(h);
    ASSERT_NE(h->document_info(), nullptr);
    EXPECT_EQ(h->document_info()->page_count, pdfinfo_pages(cairo));
    int pages = 0;
    for (RstReadPDFHeader* p = h.get(); p; p = p->next(), ++pages) EXPECT_EQ(p->state(), -50) << pages;
    EXPECT_EQ(pages, 5);
}

// --- Mixed-raster pages of the project's writer, read back ---

// A 1-bit stage's black pixels, row by row, whichever value its colour type makes black.
std::vector<std::vector<bool>> black_pixels(RstRead* stage) {
    RstHeader h;
    stage->header(h);
    const bool one_is_black = h.color_type->is_gray_reverse();
    std::vector<unsigned char> line(size_t(stage->read_size()));
    std::vector<std::vector<bool>> rows;
    while (stage->read(line.data()) > 0) {
        std::vector<bool> row(h.width);
        for (uint32_t x = 0; x < h.width; ++x) row[x] = bool((line[x / 8] >> (7 - x % 8)) & 1) == one_is_black;
        rows.push_back(std::move(row));
    }
    stage->release();
    return rows;
}

// A mask layer of the reader holds its MMR code as written; decoded, its black pixels.
std::vector<std::vector<bool>> mask_pixels(RstRead* coded) {
    RstHeader h;
    coded->header(h);
    EXPECT_EQ(h.encode_type, RST_ENCODE_MMR);
    return black_pixels(RstDecodeRLE::create(RstDecodeMMR::create(coded, nullptr)));
}

struct Rect {
    int32_t left, right, top, bottom;
    bool operator==(const Rect&) const = default;
};
Rect rect_of(const RstMRCCanvas::MRCObject& o) { return {o.left, o.right, o.top, o.bottom}; }

TEST(PdfReaderOutside, MixedRasterPagesReadBackAsWritten) {
    // A coded background over the page, an image through a mask and a colour through a mask,
    // on a gray and an RGB page: the reader gives the same objects in the same order on the
    // same rectangles, the coded background byte for byte, each mask pixel for pixel, and the
    // colour; every layer's code is the stream pdfimages extracts.
    const int32_t W = 640, H = 480;
    const Rect imageAt{40, 239, 60, 159}, colourAt{300, 599, 300, 399};
    const RstEncodeJPEGOption jpeg(60, RstJPEGTypes::kSampling444);
    const RstWritePDFHiCOption option(300, false, 0);
    for (const RstColorType* type : {RstColorType::gray(), RstColorType::rgb()}) {
        const bool gray = type->is_gray();
        SCOPED_TRACE(gray ? "gray" : "rgb");
        const int samples = gray ? 1 : 3;
        const TestPage background = make_page(320, 240, 8, samples, type);
        const TestPage image = make_page(200, 100, 8, samples, type);
        const TestPage imageMask = make_page(200, 100, 1, 1, RstColorType::gray_reverse());
        const TestPage colourMask = make_page(300, 100, 1, 1, RstColorType::gray());
        const std::vector<unsigned char> colour = gray ? std::vector<unsigned char>{70} : std::vector<unsigned char>{200, 30, 90};
        const Bytes backgroundCode = drained(RstEncodeJPEG::create(page_source(background), &jpeg));
        RstMRCCanvas* canvas = RstMRCCanvas::create(
            W, H, RstMRCCanvas::ConstantColor(std::vector<unsigned char>(size_t(samples), 255), type, 8));
        canvas->append(RstMRCCanvas::UnmaskedImage::create(RstEncodeJPEG::create(page_source(background), &jpeg), 0, W - 1, 0, H - 1));
        canvas->append(RstMRCCanvas::MaskedImage::create(page_source(image), page_source(imageMask), imageAt.left, imageAt.right,
                                                         imageAt.top, imageAt.bottom));
        canvas->append(RstMRCCanvas::MaskedColor::create(RstMRCCanvas::ConstantColor(colour, type, 8), page_source(colourMask),
                                                         colourAt.left, colourAt.right, colourAt.top, colourAt.bottom));
        const std::string tag = gray ? "mrc-gray" : "mrc-rgb";
        const std::string pdf = write_mrc_pdf(tag + ".pdf", {canvas}, option);
        ASSERT_EQ(qpdf_findings(pdf), "");
        const std::string dir = fixture_path(tag + "_img");
        std::filesystem::create_directories(dir);
        ASSERT_EQ(run_tool("pdfimages -all " + pdf + " " + dir + "/i").code, 0);
        std::vector<Bytes> extracted;
        for (const auto& e : std::filesystem::directory_iterator(dir)) extracted.push_back(read_bytes(e.path().string()));
        auto extracted_once = [&](const Bytes& code) { return std::count(extracted.begin(), extracted.end(), code) == 1; };

        File f(pdf);
        Canvas c(RstReadPDFToMRCCanvas::create(&f.storage, 1));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->width, W);
        EXPECT_EQ(c->height, H);
        ASSERT_EQ(c->objects().size(), 3u);
        auto* back = dynamic_cast<RstMRCCanvas::UnmaskedImage*>(c->objects()[0]);
        auto* masked = dynamic_cast<RstMRCCanvas::MaskedImage*>(c->objects()[1]);
        auto* painted = dynamic_cast<RstMRCCanvas::MaskedColor*>(c->objects()[2]);
        ASSERT_TRUE(back && masked && painted) << "the written order: background, masked image, masked colour";
        EXPECT_EQ(rect_of(*back), (Rect{0, W - 1, 0, H - 1}));
        EXPECT_EQ(rect_of(*masked), imageAt);
        EXPECT_EQ(rect_of(*painted), colourAt);

        const Bytes backCode = drained(back->image());
        EXPECT_EQ(backCode, backgroundCode) << "the coded background as it came";
        EXPECT_TRUE(extracted_once(backCode));
        RstHeader imageHeader;
        RstRead* imageCode = masked->image();
        imageCode->header(imageHeader);
        EXPECT_EQ(imageHeader.encode_type, RST_ENCODE_JPEG);
        EXPECT_EQ(std::make_pair(imageHeader.width, imageHeader.height), std::make_pair(100u, 50u)) << "the image at half size";
        EXPECT_EQ(imageHeader.samples_per_pixel, samples);
        EXPECT_TRUE(extracted_once(drained(imageCode)));
        EXPECT_TRUE(extracted_once(drained(masked->mask())));
        EXPECT_EQ(mask_pixels(masked->mask()), black_pixels(page_source(imageMask)));
        EXPECT_TRUE(extracted_once(drained(painted->mask())));
        EXPECT_EQ(mask_pixels(painted->mask()), black_pixels(page_source(colourMask)));
        // The writer gives a colour's components to two decimals, so each comes back within a level.
        ASSERT_EQ(painted->colour().values.size(), colour.size());
        for (size_t i = 0; i < colour.size(); ++i) EXPECT_NEAR(painted->colour().values[i], colour[i], 1) << i;
        EXPECT_EQ(painted->colour().color_type->is_gray(), gray);
    }
}

TEST(PdfReaderOutside, Img2pdfFilesFromJpegAndG4Tiff) {
    const std::string jpg = fixture_path("in.jpg"), tif = fixture_path("in.tif");
    ASSERT_EQ(run_tool("/usr/bin/python3 -c \"from PIL import Image; im=Image.new('RGB',(320,200),(10,200,30)); "
                       "im.save('" + jpg + "', dpi=(200,200)); Image.new('1',(640,480),1).save('" + tif +
                       "', compression='group4', dpi=(300,300))\"")
                  .code,
              0);
    const std::string pdf = fixture_path("img2pdf.pdf");
    ASSERT_EQ(run_tool("img2pdf " + jpg + " " + tif + " -o " + pdf).code, 0);
    check_against_poppler(pdf, "img2pdf");
    // Ghostscript's rewrite of the same file: its own structure and placements, the same images.
    const std::string gs = fixture_path("gs.pdf");
    ASSERT_EQ(run_tool("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=" + gs + " " + pdf).code, 0);
    check_against_poppler(gs, "gs");
}

TEST(PdfReaderOutside, PalettePagesAreRefusedWithAReason) {
    TestPage p = make_page(50, 40, 8, 1, RstColorType::rgb());
    std::vector<unsigned char> map(768);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<unsigned char>(i);
    p.header.colormap = RstCountedPtr<RstColormap>(new RstColormap(8, 3, 256, map.data()));
    const std::string pdf = write_pdf("palette.pdf", {{p, RstWritePDFOption(RST_ENCODE_RAW, 100, false, 75, 3, 0)}});
    File f(pdf);
    Chain h = probe(f, 1);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->state(), -50) << "an Indexed image has no record the canvas can read";
    EXPECT_EQ(h->reason(), "page 1: image /Imb: images in the /Indexed colour space are not read");
}

}  // namespace

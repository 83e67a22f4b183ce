// The mixed-raster PDF writer and the PDF maker, each row beside a peer doing the same work where
// there is one, in one run. The mixed-raster page is the A4 300 dpi text-on-photo page split into
// its three layers and written as one PDF page; it is timed whole (the split, the layers to RGB,
// their codings and the file, the target of the page's own time, printed with the file's size
// and hash), and in its parts: the split alone (no peer does it), and the codings alone, from the
// layers made once and halved ahead: our writer (two JPEG images, quality 75, 4:2:2, from RGB,
// and the MMR mask, into one PDF page) beside libjpeg-turbo coding the same two images and
// libtiff coding the same mask as G4, in this process. The maker row turns the page, coded once
// as one JPEG (quality 75), into a PDF through the task's public calls, beside img2pdf wrapping
// that JPEG, timed by its runner in its own interpreter; the signed row writes that JPEG page
// through RstWritePDFManager with signing options, so the PDF maker signs it with the PKI
// tests' signer (imported into a host root of the benchmark's own). Ratios (peer time / ours;
// unsigned / signed for the signing overhead) and the files' sizes are printed at the end. The
// fixtures and the peer's runner are found by their full paths: the program runs from any folder.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
// libjpeg's own INT32 would meet the platform's: the platform's (a 32-bit int) stands.
#define XMD_H
#include <jpeglib.h>
#undef XMD_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FmtLibPdfTask.h"
#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstReadCode.h"
#include "RstScaleIAR.h"
#include "RstWritePDF.h"
#include "pki_fixtures.h"
#include "RstColorType.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstMRCCanvas.h"
#include "RstMakeMRCLayers.h"
#include "RstTestSources.h"
#include "RstTransformColorTo.h"
#include "RstWritePDFMRC.h"
#include "../memory_tiff.h"
#include "bench_ratio.h"
#include "text_photo_page.h"

namespace {

using text_photo_page::kHeight;
using text_photo_page::kWidth;
using text_photo_page::page;

std::filesystem::path work_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("pdfmaker_bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

RstRead* page_source() {
    return RstTestRowSource::create(rst_test_header(kWidth, kHeight, 8, 3), page().data(), size_t(kWidth) * 3);
}

// The page as one JPEG file, made once; its bytes.
const std::vector<unsigned char>& page_jpeg() {
    static const std::vector<unsigned char> bytes = [] {
        const RstEncodeJPEGOption option(75, RstJPEGTypes::kSampling422);
        RstRead* coded = RstEncodeJPEG::create(RstTransformColorTo::create(page_source(), RstColorType::ycbcr()), &option);
        std::vector<unsigned char> out, buf(size_t(coded->read_size()));
        for (int n; (n = coded->read(buf.data())) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + n);
        coded->release();
        std::ofstream((work_dir() / "page.jpg").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        return out;
    }();
    return bytes;
}

long g_mrc_bytes = 0, g_maker_bytes = 0, g_peer_bytes = 0, g_signed_bytes = 0;
uint32_t g_mrc_hash = 0;

// FNV-1a over a file's bytes, its creation date's digits taken as zeros, so that a change meant
// to keep the output shows that it did.
uint32_t fnv1a(MemoryOutputStorage& storage) {
    MemoryInputStorage in(storage);
    std::string bytes;
    for (int c; (c = in.get()) >= 0;) bytes += char(c);
    const std::string date = "/CreationDate (D:";
    for (size_t at = bytes.find(date); at != std::string::npos; at = bytes.find(date, at + 1))
        for (size_t i = at + date.size(); i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i])); ++i) bytes[i] = '0';
    uint32_t h = 2166136261u;
    for (char c : bytes) h = (h ^ uint32_t(static_cast<unsigned char>(c))) * 16777619u;
    return h;
}

long drain(RstRead* stage) {
    if (!stage) return 0;
    std::vector<unsigned char> line(size_t(stage->read_size()));
    long total = 0;
    for (int n; (n = stage->read(line.data())) > 0;) total += n;
    stage->release();
    return total;
}

// The page's three layers: the mask, the background and the foreground, in L*a*b*.
std::vector<RstRead*> split() {
    std::vector<RstRead*> layers;
    rst_make_mrc3_layers_white(layers, RstTransformColorTo::create(page_source(), RstLABColorType::itu_instance()), 512);
    return layers;
}

long g_split_bytes = 0;

void BM_OurMrcSplit(benchmark::State& state) {
    (void)page();
    for (auto _ : state) {
        std::vector<RstRead*> layers = split();
        // In the order the page writer reads them: the background, then the mask and the foreground.
        g_split_bytes = drain(layers[1]) + drain(layers[0]) + drain(layers[2]);
    }
    state.counters["layer_bytes"] = double(g_split_bytes);
}

// A layer as the codings take it, made once: rows in memory under their header.
struct Layer {
    RstHeader header;
    size_t stride = 0;
    std::vector<unsigned char> rows;
    RstRead* source() const { return RstTestRowSource::create(header, rows.data(), stride); }
};

Layer hold(RstRead* stage) {
    Layer l;
    l.header = RstHeader(stage);
    l.stride = size_t(stage->read_size());
    std::vector<unsigned char> line(l.stride);
    for (int n; (n = stage->read(line.data())) > 0;) l.rows.insert(l.rows.end(), line.begin(), line.begin() + n);
    stage->release();
    return l;
}

// The background and foreground in RGB and halved, as the page writer codes them, and the mask.
struct Layers {
    Layer back, fore, mask;
};
const Layers& layers() {
    static const Layers held = [] {
        std::vector<RstRead*> l = split();
        Layers h;
        h.back = hold(RstScaleIAR::create(RstTransformColorTo::create(l[1], RstColorType::rgb()), 2, 2));
        h.mask = hold(l[0]);
        h.fore = hold(RstScaleIAR::create(RstTransformColorTo::create(l[2], RstColorType::rgb()), 2, 2));
        return h;
    }();
    return held;
}

long g_code_bytes = 0, g_peer_code_bytes = 0;

// The layers coded by our page writer: halved already, so written at factor 1.
void BM_OurMrcCode(benchmark::State& state) {
    const Layers& l = layers();
    for (auto _ : state) {
        MemoryOutputStorage storage(8192);
        auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&storage, nullptr));
        auto* canvas = RstMRCCanvas::create(int32_t(kWidth), int32_t(kHeight),
                                            RstMRCCanvas::ConstantColor({255, 255, 255}, RstColorType::rgb(), 8));
        canvas->append(RstMRCCanvas::UnmaskedImage::create(l.back.source(), 0, int32_t(kWidth) - 1, 0, int32_t(kHeight) - 1));
        canvas->append(RstMRCCanvas::MaskedImage::create(l.fore.source(), l.mask.source(), 0, int32_t(kWidth) - 1, 0,
                                                         int32_t(kHeight) - 1));
        RstWritePDFHiCOption option(300, false, 0);
        option.jpeg.reduction_factor = 1;
        auto* w = static_cast<RstWritePDFMRC*>(RstWritePDFMRC::create(canvas, manager, nullptr, &option));
        while (w->write() > 0) {
        }
        w->release();
        manager->dispose();
        g_code_bytes = storage.size();
    }
    state.counters["file_bytes"] = double(g_code_bytes);
}

// libjpeg-turbo: one RGB layer at quality 75, 4:2:2, into memory; its size.
size_t turbo_jpeg(const Layer& l, std::vector<unsigned char>& out) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = out.data();
    unsigned long size = out.size();
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = l.header.width;
    info.image_height = l.header.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(l.rows.data() + size_t(info.next_scanline) * l.stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const size_t n = size;
    if (buffer != out.data()) free(buffer);
    return n;
}

// libtiff: the mask as one G4 strip into a memory TIFF; its size.
size_t tiff_g4(const Layer& l, bench_tiff::MemFile& file) {
    TIFF* t = bench_tiff::mem_open(file, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, l.header.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, l.header.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, l.header.height);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    for (uint32_t y = 0; y < l.header.height; ++y)
        TIFFWriteScanline(t, const_cast<unsigned char*>(l.rows.data() + size_t(y) * l.stride), y);
    TIFFClose(t);
    return file.data.size();
}

void BM_TurboTiffMrcCode(benchmark::State& state) {
    const Layers& l = layers();
    std::vector<unsigned char> back(l.back.rows.size()), fore(l.fore.rows.size());
    bench_tiff::MemFile mask;
    mask.data.reserve(l.mask.rows.size());
    for (auto _ : state) g_peer_code_bytes = long(turbo_jpeg(l.back, back) + turbo_jpeg(l.fore, fore) + tiff_g4(l.mask, mask));
    state.counters["coded_bytes"] = double(g_peer_code_bytes);
}

void BM_OurMrcPdf(benchmark::State& state) {
    (void)page();
    for (auto _ : state) {
        MemoryOutputStorage storage(8192);
        auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&storage, nullptr));
        std::vector<RstRead*> layers = split();
        auto* canvas = RstMRCCanvas::create(int32_t(kWidth), int32_t(kHeight),
                                            RstMRCCanvas::ConstantColor({255, 255, 255}, RstColorType::rgb(), 8));
        const RstHeader bg(layers[1]);
        canvas->append(RstMRCCanvas::UnmaskedImage::create(RstTransformColorTo::create(layers[1], RstColorType::rgb()), 0,
                                                           int32_t(bg.width) - 1, 0, int32_t(bg.height) - 1));
        canvas->append(RstMRCCanvas::MaskedImage::create(RstTransformColorTo::create(layers[2], RstColorType::rgb()),
                                                         layers[0], 0, int32_t(kWidth) - 1, 0, int32_t(kHeight) - 1));
        const RstWritePDFHiCOption option(300, false, 0);
        auto* w = static_cast<RstWritePDFMRC*>(RstWritePDFMRC::create(canvas, manager, nullptr, &option));
        while (w->write() > 0) {
        }
        w->release();
        manager->dispose();
        g_mrc_bytes = storage.size();
        g_mrc_hash = fnv1a(storage);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page().size()));
    state.counters["file_bytes"] = double(g_mrc_bytes);
}

// One file of the JPEG page through the maker's task; its size.
long maker_file(FMTLIBPdfParam* task, const std::vector<unsigned char>& jpeg) {
    static const FmtLibPdfSecParam none{};
    static const FmtLibPdfSigParam unsigned_{};
    const FmtLibPdfFileParam file{"bench", nullptr, 0, &none, &unsigned_};
    FmtLibPdfPageInParam record{};
    record.image_size = int32_t(jpeg.size());
    record.width = int32_t(kWidth);
    record.height = int32_t(kHeight);
    record.ComponentsPerPixel = 3;
    record.BitsPerComponent = 8;
    record.ColorSpace = 2;
    record.compression = 7;
    record.resx = record.resy = 300;
    const uint8_t* data = nullptr;
    int32_t size = 0, aux = 0;
    const uint8_t check = 0;
    long total = 0;
    if (FmtLibPdfFileInit(0, task, &file) != 0 || FmtLibPdfPageInit(0, task, &record, &aux, &data, &size) != 0) return -1;
    int32_t rc = FmtLibPdfGetProcessData(0, task, &data, &size, &aux);
    size_t at = 0;
    for (bool page_done = false; !page_done;) {
        switch (rc) {
        case FMTL_PDF_ACCEPTED: rc = FmtLibPdfConvertData(0, task, &check, &data, &size); break;
        case FMTL_PDF_OUTPUT:
            total += size;
            rc = FmtLibPdfGetProcessData(0, task, &data, &size, &aux);
            break;
        case FMTL_PDF_NEED_INPUT: {
            const size_t n = std::min<size_t>(30900, jpeg.size() - at);
            rc = n > 0 ? FmtLibPdfPutOriginalData(0, task, jpeg.data() + at, int32_t(n), &data, &size)
                       : FmtLibPdfBufferEnd(0, task, &data, &size);
            at += n;
            break;
        }
        case FMTL_PDF_PAGE_DONE: page_done = FmtLibPdfPageEnd(0, task, &data, &size, &aux) == 0; break;
        default: return -1;
        }
    }
    for (rc = FmtLibPdfFileEnd(0, task, &data, &size); rc == FMTL_PDF_ACCEPTED || rc == FMTL_PDF_OUTPUT;) {
        if (rc == FMTL_PDF_OUTPUT) {
            total += size;
            rc = FmtLibPdfGetProcessData(0, task, &data, &size, &aux);
        } else {
            rc = FmtLibPdfConvertData(0, task, &check, &data, &size);
        }
    }
    return rc == FMTL_PDF_DONE ? total : -1;
}

void BM_OurMakerJpeg(benchmark::State& state) {
    const std::vector<unsigned char>& jpeg = page_jpeg();
    FMTLIBPdfParam* task = nullptr;
    const FmtLibPdfTaskInitParam init{&task, 1};
    const char* none = "";
    if (FmtLibPdfTaskInit(0, &init) != 0 || FmtLibPdfTaskInit2(0, task, &none) != 0) {
        state.SkipWithError("no task");
        return;
    }
    for (auto _ : state) g_maker_bytes = maker_file(task, jpeg);
    FmtLibPdfTaskEnd(0, task);
    if (g_maker_bytes < 0) state.SkipWithError("the maker failed");
    state.counters["file_bytes"] = double(g_maker_bytes);
}

// The test signer in the "MY" store of the benchmark's host root, once.
bool signer_ready() {
    static const bool ready = [] {
        pki_test::importWithKey("signer");
        pki_test::trustTestCAs();
        return true;
    }();
    return ready;
}

void BM_OurSignedJpeg(benchmark::State& state) {
    const std::vector<unsigned char>& jpeg = page_jpeg();
    if (!signer_ready()) {
        state.SkipWithError("no signer");
        return;
    }
    const pki_test::Bytes der = pki_test::fixture("signer.der");
    for (auto _ : state) {
        MemoryOutputStorage certificate(4096), coded(65536), out(65536);
        (void)certificate.write(der.data(), int(der.size()));
        (void)coded.write(jpeg.data(), int(jpeg.size()));
        MemoryInputStorage certificate_in(certificate), coded_in(coded);
        RstWritePDFSigOption sig;
        sig.enabled = true;
        sig.certificate = &certificate_in;
        sig.work_directory = work_dir().string();
        RstPDFInfo info(&sig);
        auto* manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info));
        RstHeader h;
        h.width = kWidth;
        h.height = kHeight;
        h.bits_per_sample = 8;
        h.samples_per_pixel = 3;
        h.color_type = RstColorType::ycbcr();
        h.encode_type = RST_ENCODE_JPEG;
        const RstWritePDFOption option(RST_ENCODE_JPEG, 300, false, 75, 0, 0);
        RstWrite* w = manager ? RstWritePDF::create(RstReadCode::create(&coded_in, h, false), manager, &option) : nullptr;
        if (!w) {
            if (manager) manager->dispose();
            state.SkipWithError("the signed path refused the page");
            return;
        }
        while (w->write() > 0) {
        }
        w->release();
        manager->dispose();
        g_signed_bytes = out.size();
    }
    state.counters["file_bytes"] = double(g_signed_bytes);
}

void BM_Img2pdfJpeg(benchmark::State& state) {
    (void)page_jpeg();
    for (auto _ : state) {
        const std::string cmd = std::string("/usr/bin/python3 ") + PDFMAKER_PEERS_SCRIPT + " " + (work_dir() / "page.jpg").string() +
                                " " + (work_dir() / "peer.pdf").string() + " 3";
        double seconds = 0;
        if (FILE* f = popen(cmd.c_str(), "r")) {
            if (std::fscanf(f, "%lf %ld", &seconds, &g_peer_bytes) != 2) seconds = 0;
            pclose(f);
        }
        if (seconds <= 0) {
            state.SkipWithError("img2pdf did not run");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["file_bytes"] = double(g_peer_bytes);
}

BENCHMARK(BM_OurMrcPdf)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OurMrcSplit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OurMrcCode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TurboTiffMrcCode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurMakerJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OurSignedJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Img2pdfJpeg)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The PKI fixtures' maker is named from the source root, as the tests run: the benchmark
    // goes there, wherever it was started.
    std::error_code moved;
    std::filesystem::current_path(PDFMAKER_SOURCE_ROOT, moved);
    if (moved) {
        std::fprintf(stderr, "cannot enter the source root %s: %s\n", PDFMAKER_SOURCE_ROOT, moved.message().c_str());
        return 1;
    }
    // The platform's registry and certificate stores of a host root of this run's own.
    const std::filesystem::path root = work_dir() / "host";
    std::filesystem::create_directories(root);
    setenv("M714E_HOST_ROOT", root.c_str(), 1);
    static char kRepetitions[] = "--benchmark_repetitions=3";
    std::vector<char*> args = bench_ratio::interleaved_rounds(argc, argv, kRepetitions);
    int count = int(args.size());
    const char* peer = "BM_Img2pdfJpeg/iterations:1/manual_time";
    const int status = bench_ratio::main(count, args.data(),
                                         {{"MRC layers coded (2 JPEG + MMR) vs libjpeg-turbo + libtiff G4", "BM_OurMrcCode/iterations:3",
                                           "BM_TurboTiffMrcCode/iterations:3"},
                                          {"PDF maker, one JPEG page vs img2pdf of it", "BM_OurMakerJpeg/iterations:3", peer},
                                          {"signed JPEG page vs img2pdf of it", "BM_OurSignedJpeg/iterations:3", peer},
                                          {"signing overhead (unsigned maker / signed)", "BM_OurSignedJpeg/iterations:3",
                                           "BM_OurMakerJpeg/iterations:3"}});
    std::printf("%-56s %10s %10s %10s\n", "size (bytes)", "ours", "peer", "ratio");
    std::printf("%-56s %10ld %10ld %10.3f\n", "MRC layers coded (peer: libjpeg-turbo + libtiff)", g_code_bytes,
                g_peer_code_bytes, g_code_bytes > 0 ? double(g_peer_code_bytes) / double(g_code_bytes) : 0.0);
    std::printf("MRC PDF page: %ld bytes, FNV-1a %08x (its creation date's digits as zeros)\n", g_mrc_bytes,
                unsigned(g_mrc_hash));
    std::printf("%-56s %10ld %10ld %10.3f\n", "PDF maker, one JPEG page (peer: img2pdf)", g_maker_bytes, g_peer_bytes,
                g_maker_bytes > 0 ? double(g_peer_bytes) / double(g_maker_bytes) : 0.0);
    std::printf("%-56s %10ld %10ld %10.3f\n", "signed JPEG page (peer: img2pdf)", g_signed_bytes, g_peer_bytes,
                g_signed_bytes > 0 ? double(g_peer_bytes) / double(g_signed_bytes) : 0.0);
    std::filesystem::remove_all(work_dir());
    return status;
}

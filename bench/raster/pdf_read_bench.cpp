// The PDF readers on a 50-page JPEG PDF (img2pdf of one A4 300 dpi photo-like JPEG, 50 times):
// the probe of every page, then every page read into a canvas and each layer's coded data
// drained, beside poppler's `pdfimages -all` extracting the same JPEG streams to files. The
// peer is a whole process timed from outside (wall time), ours runs in this process (wall time
// too); run with --benchmark_enable_random_interleaving=true so the rounds interleave. The
// ratio row at the end: peer time / ours.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FileInputStorage.h"
#include "RstMRCCanvas.h"
#include "RstRead.h"
#include "RstReadPDF.h"
#include "bench_ratio.h"

namespace {

constexpr int kPages = 50;

std::filesystem::path work_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / ("pdf_read_bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The 50-page file, made once per run.
const std::string& pdf_file() {
    static const std::string path = [] {
        const std::string jpg = (work_dir() / "page.jpg").string(), pdf = (work_dir() / "pages.pdf").string();
        const std::string make = "/usr/bin/python3 -c \"import random; from PIL import Image, ImageFilter; "
                                 "random.seed(7); im=Image.effect_noise((2480,3508),60).convert('RGB')"
                                 ".filter(ImageFilter.GaussianBlur(3)); im.save('" + jpg + "', quality=75, dpi=(300,300))\"";
        std::string unite = "img2pdf";
        for (int i = 0; i < kPages; ++i) unite += " " + jpg;
        unite += " -o " + pdf;
        if (std::system(make.c_str()) != 0 || std::system(unite.c_str()) != 0) return std::string();
        return pdf;
    }();
    return path;
}

long drain(RstRead* stage) {
    if (!stage) return 0;
    std::vector<unsigned char> buffer(size_t(stage->read_size()));
    long total = 0;
    for (int n; (n = stage->read(buffer.data())) > 0;) total += n;
    stage->release();
    return total;
}

struct Drain : RstMRCCanvas::ObjectVisitor {
    long bytes = 0;
    int& visit(int& r, RstMRCCanvas::UnmaskedImage& o) override {
        bytes += drain(o.image());
        return r = 1;
    }
    int& visit(int& r, RstMRCCanvas::MaskedImage& o) override {
        bytes += drain(o.mask()) + drain(o.image());
        return r = 1;
    }
    int& visit(int& r, RstMRCCanvas::MaskedColor& o) override {
        bytes += drain(o.mask());
        return r = 1;
    }
};

void BM_OurPdfRead(benchmark::State& state) {
    const std::string& pdf = pdf_file();
    if (pdf.empty()) {
        state.SkipWithError("the 50-page file could not be made");
        return;
    }
    long bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FileInputStorage in;
        in.open(pdf);
        RstReadPDFHeader* h = RstReadPDF::private_header(&in, 0);
        const int pages = h && h->document_info() ? h->document_info()->page_count : 0;
        RstPrivateHeader::dispose(h);
        Drain d;
        for (int p = 1; p <= pages; ++p) {
            RstMRCCanvas* c = RstReadPDFToMRCCanvas::create(&in, uint32_t(p));
            for (RstMRCCanvas::MRCObject* o : c->objects()) (void)o->accept(d);
            delete c;
        }
        bytes = d.bytes;
        if (pages != kPages) state.SkipWithError("not every page was read");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["coded_bytes"] = double(bytes);
}

void BM_PdfimagesAll(benchmark::State& state) {
    const std::string& pdf = pdf_file();
    if (pdf.empty()) {
        state.SkipWithError("the 50-page file could not be made");
        return;
    }
    const std::string out = (work_dir() / "peer").string();
    std::filesystem::create_directories(out);
    const std::string cmd = "pdfimages -all " + pdf + " " + out + "/i";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("pdfimages failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(BM_OurPdfRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PdfimagesAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    const int code = bench_ratio::main(
        argc, argv,
        {{"probe and read 50 JPEG pages vs pdfimages -all", "BM_OurPdfRead/iterations:5/manual_time",
          "BM_PdfimagesAll/iterations:5/manual_time"}});
    std::error_code ignored;
    std::filesystem::remove_all(work_dir(), ignored);
    return code;
}

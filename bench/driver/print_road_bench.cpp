// The whole print road, as an application prints: CreateDC, StartDoc, pages drawn on the
// printer's DC, EndDoc and the job file the spooler writes, for three pages: the main job's
// vector sample page (rules, rectangles, ellipses, a curve, a hatched and a pattern fill, a clip
// and three text lines), in colour and in the driver's greyscale mode, a page of text in the
// printer's Courier, and an A4 600 dpi photograph (by the image compression setting: none,
// lossless, JPEG). Beside each, the same page written as PostScript that draws what the
// application draws (the hatch as its lines, the pattern brush as an image mask of its bits)
// and printed to PCL XL by Ghostscript's pxlcolor device at 600 dpi (what a person printing from
// Linux to a PCL XL printer gets; the grey vector page and the text page by pxlmono too, the
// peer's black-and-white road). Before anything is timed, one job of each page of both sides
// is read by the independent PCL XL reader of the renderer's tests: a stream it refuses stops
// the benchmark. Both sides are timed alike, the marginal time a page: a job of
// several pages less a job of one, so that neither the program's nor the job's start counts
// (ours is shown as the counter "job start ms"). Milliseconds and job bytes a page for each;
// the ratio lines are the peer's time over ours (above 1: ours is faster), by wall time and then
// by processor time (user and system: this process's for ours, the ended children's for the
// peer), which a loaded machine's preemption leaves alone.
//
//     taskset -c 14 build/bin/driver_print_road_bench
//
// Five repetitions (unless --benchmark_repetitions says otherwise) are interleaved at random
// across the rows, so that the machine's load falls on both sides alike; pinned to one core,
// the peer's program runs on that core too.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench_job.h"
#include "bench_printer.h"
#include "bench_ratio.h"
#include "drvdma.h"
#include "drvpdev.h"
#include "module_paths.h"
#include "rd_settings.h"
#include "sample_page.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr SHORT kDpi = 600;
// The marginal page is the difference of a long job and a one-page job, on both sides alike. The
// peer's is two runs of its whole program, whose start-up alone swings by tens of milliseconds
// on a loaded machine: over a thousand pages that is a few hundredths of a page's time, where
// over 32 pages it was more than the pages themselves.
constexpr int kMarginalPages = 1024;
constexpr int kVectorPages = kMarginalPages, kTextPages = kMarginalPages, kPhotoPages = 3;
constexpr int kPeerPages = kMarginalPages;
// Each row's rounds: iterations a repetition; the repetitions are interleaved at random across
// the rows and the best one counts (bench_ratio.h).
constexpr int kRounds = 3;

// --- our side: the printer with its driver, a job device mode at 600 dpi ---

struct Machine {
    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    DrvSpooledDevmode spooled{};
    int width = 0, height = 0, offsetX = 0, offsetY = 0, paperHeight = 0;
    Machine() {
        benchjob::installDejaVu();
        printer = benchprinter::add(true);
        module = benchjob::loadRenderer();
        spooled = benchjob::spooledDevmode(printer);
        set(kSetResolution, kDpi);
        set(kSetResolutionY, kDpi);
        HDC dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(&spooled));
        if (!dc) std::abort();
        width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
        offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
        paperHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
        DeleteDC(dc);
    }
    void set(WORD id, SHORT value) {
        for (WORD kind : {WORD(2), WORD(3), WORD(8)})
            for (INT32 size : {2, 1})
                if (DrvDmaSetValue(id, &spooled.dm, nullptr, kind, size, &value) == 0) return;
        std::abort();
    }
};

Machine& machine() {
    static Machine m;
    return m;
}

// One job of `pages` pages, each drawn by `draw`, from CreateDC to the job file; the file's name.
template <class Draw>
fs::path printJob(Machine& m, int pages, Draw draw) {
    HDC dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(&m.spooled));
    if (!dc) std::abort();
    DOCINFOW doc{sizeof doc, u"print road", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    if (job <= 0) std::abort();
    for (int p = 0; p < pages; ++p) {
        if (StartPage(dc) <= 0) std::abort();
        draw(dc);
        if (EndPage(dc) <= 0) std::abort();
    }
    if (EndDoc(dc) <= 0) std::abort();
    DeleteDC(dc);
    char name[64];
    std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
    return plat::hostPath(plat::fromUtf8(name));
}

// A job file's bytes; the file goes, outside the timing, as the peer's output does.
size_t takeJob(const fs::path& file) {
    std::error_code ec;
    const size_t bytes = size_t(fs::file_size(file, ec));
    if (ec || !bytes) std::abort();
    fs::remove(file, ec);
    return bytes;
}

// --- the pages, drawn on a DC ---

// The main job's sample page: a bar and a frame, three lines of text (the printer's Courier,
// DejaVu Sans as outlines and its vertical face as bitmaps), rules, a dashed frame, shapes
// stroked and filled, a curve, a hatched and a pattern fill, and two ellipses under one clip.
void drawVector(HDC dc) {
    (void)Rectangle(dc, 600, 600, 4060, 900);
    const POINT frame[] = {{4800, 300}, {4800, 6300}, {300, 6300}, {300, 300}};
    (void)Polyline(dc, frame, 4);
    m714e::hosts::drawSampleText(dc);
    m714e::hosts::drawSampleShapes(dc);
}

// A page of text: 60 lines of 80 characters of 10-point Courier.
constexpr int kTextLines = 60, kTextColumns = 80, kTextTop = 300, kTextStep = 100, kTextLeft = 300;
const char kWords[] = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. ";
std::u16string textLine(int n) {
    std::u16string s;
    for (int i = 0; i < kTextColumns; ++i) s += char16_t(kWords[(n * 7 + i) % (sizeof kWords - 1)]);
    return s;
}
void drawText(HDC dc) {
    LOGFONTW lf{};
    lf.lfHeight = -83;
    std::memcpy(lf.lfFaceName, u"Courier", sizeof(u"Courier"));
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    for (int n = 0; n < kTextLines; ++n) {
        const std::u16string line = textLine(n);
        (void)TextOutW(dc, kTextLeft, kTextTop + kTextStep * n, line.c_str(), int(line.size()));
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
    DeleteObject(font);
}

// An A4 photograph filling the printable area at one dot a pixel: soft colour fields with fine
// grain, top row first, red first.
const std::vector<BYTE>& photo(int w, int h) {
    static std::vector<BYTE> pixels;
    if (pixels.empty()) {
        pixels.resize(size_t(w) * size_t(h) * 3);
        std::uint32_t seed = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 29) - 4;
                BYTE* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 3];
                p[0] = BYTE(std::clamp(x * 255 / w + grain, 0, 255));
                p[1] = BYTE(std::clamp(y * 255 / h + grain, 0, 255));
                p[2] = BYTE(std::clamp(((x / 300 + y / 300) % 2 ? 200 : 60) + grain, 0, 255));
            }
    }
    return pixels;
}
// The same photograph as a bottom-up 24-bit DIB, made once before any timing.
const std::vector<BYTE>& photoDib(int w, int h) {
    static std::vector<BYTE> dib;
    const LONG stride = (w * 3 + 3) / 4 * 4;
    if (dib.empty()) {
        const std::vector<BYTE>& rgb = photo(w, h);
        dib.resize(size_t(stride) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE* s = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                BYTE* d = &dib[size_t(h - 1 - y) * size_t(stride) + size_t(x) * 3];
                d[0] = s[2], d[1] = s[1], d[2] = s[0];
            }
    }
    return dib;
}
void drawPhoto(HDC dc, int w, int h) {
    const std::vector<BYTE>& dib = photoDib(w, h);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    if (StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, dib.data(), &info, DIB_RGB_COLORS, SRCCOPY) != h) std::abort();
}

// --- the peer's side: the same pages in PostScript, in the printer's dots ---

// A page's drawing in device dots of the printable area, top-down as on the DC.
std::string psBegin(const Machine& m) {
    char b[200];
    std::snprintf(b, sizeof b, "gsave 72 600 div dup scale 0 %d translate 1 -1 scale %d %d translate\n", m.paperHeight,
                  m.offsetX, m.offsetY);
    return b;
}
const char kPsEnd[] = "grestore showpage\n";

// Procedures the vector page uses: a box path, an ellipse path, text upright in the flipped
// space, and the two pattern fills.
const char kPsProlog[] =
    "%!PS-Adobe-3.0\n"
    "<< /PageSize [595.276 841.89] >> setpagedevice\n"
    "/boxp { /b exch def /r exch def /t exch def /l exch def l t moveto r t lineto r b lineto l b lineto "
    "closepath } def\n"
    "/box { newpath boxp } def\n"
    "/oval { /b exch def /r exch def /t exch def /l exch def matrix currentmatrix l r add 2 div t b add 2 div "
    "translate r l sub 2 div b t sub 2 div scale newpath 0 0 1 0 360 arc closepath setmatrix } def\n"
    "/say { /s exch def /y exch def /x exch def gsave x y moveto 1 -1 scale s show grestore } def\n"
    // The application's hatch is the engine's diagonal cross, lines a dot wide eight dots apart
    // from the page's origin: those lines, clipped to its box.
    "/hatch { /b exch def /r exch def /t exch def /l exch def gsave l t r b box clip newpath 1 setlinewidth "
    "l t add 8 idiv 8 mul 7 add 8 r b add { /k exch def k t sub t moveto k b sub b lineto } for "
    "l b sub 8 idiv 8 mul 8 sub 8 r t sub 8 add { /k exch def l l k sub moveto r r k sub lineto } for "
    "stroke grestore } def\n"
    // The application's checker pattern brush is a one-bit pattern, black where its bit is 0, laid
    // from the page's origin: an image mask of its rows over the box.
    "/ckA 100 string def 0 1 99 { ckA exch 16#AA put } for /ckB 100 string def 0 1 99 { ckB exch 16#55 put } for\n"
    "/checker { /b exch def /r exch def /t exch def /l exch def /ckRow t def gsave l t translate r l sub b t sub "
    "false [1 0 0 1 0 0] { /ckRow ckRow 1 add def ckRow 2 mod 1 eq { ckA } { ckB } ifelse } imagemask grestore } "
    "def\n";

std::string psVector(const Machine& m) {
    std::string s = psBegin(m);
    s += "0 setgray 1 setlinewidth 600 600 4060 900 box stroke\n";
    s += "newpath 4800 300 moveto 4800 6300 lineto 300 6300 lineto 300 300 lineto stroke\n";
    s += "/Courier findfont 80 scalefont setfont 600 1020 (M714e sample page: resident font) say\n";
    s += "/Helvetica findfont 80 scalefont setfont 600 1200 (M714e sample page: TrueType outlines) say\n";
    s += "600 1380 (M714e sample page: glyph bitmaps) say\n";
    s += "newpath 600 1500 moveto 4000 1500 lineto stroke\n";
    s += "12 setlinewidth newpath 600 1700 moveto 4000 1700 lineto stroke\n";
    s += "1 setlinewidth [144 48] 0 setdash 500 1900 4200 5600 box stroke [] 0 setdash\n";
    s += "700 2100 1500 2700 box stroke 1800 2100 2600 2700 oval stroke\n";
    s += "0.5 setgray 700 2900 1500 3500 box fill 1800 2900 2600 3500 oval fill 0 setgray\n";
    s += "12 setlinewidth newpath 2900 2400 moveto 3300 2000 3500 3200 3900 2800 curveto stroke\n";
    s += "700 3700 1500 4300 hatch 1800 3700 2600 4300 checker\n";
    s += "gsave newpath 2900 3700 3300 4100 boxp 3500 4500 3900 4900 boxp clip 2800 3600 4000 5000 oval fill "
         "3000 3800 3800 4800 oval fill grestore\n";
    return s + kPsEnd;
}

std::string psText(const Machine& m) {
    std::string s = psBegin(m) + "0 setgray /Courier findfont 83 scalefont setfont\n";
    for (int n = 0; n < kTextLines; ++n) {
        const std::u16string line = textLine(n);
        std::string ascii(line.begin(), line.end());
        s += std::to_string(kTextLeft) + " " + std::to_string(kTextTop + kTextStep * n + 70) + " (" + ascii + ") say\n";
    }
    return s + kPsEnd;
}

// The photograph as a 24-bit image of the same pixels, read in binary from the file.
void writePsPhoto(std::ofstream& out, const Machine& m) {
    const int w = m.width, h = m.height;
    out << psBegin(m);
    out << w << " " << h << " scale\n";
    out << w << " " << h << " 8 [" << w << " 0 0 " << h << " 0 0] currentfile false 3 colorimage\n";
    const std::vector<BYTE>& rgb = photo(w, h);
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    out << "\n" << kPsEnd;
}

// The page's PostScript file of `pages` pages.
template <class Page>
fs::path psFile(const std::string& name, int pages, Page page) {
    const fs::path file = fs::path(std::getenv("M714E_HOST_ROOT")) / (name + "-" + std::to_string(pages) + ".ps");
    if (fs::exists(file)) return file;
    std::ofstream out(file, std::ios::binary);
    out << kPsProlog;
    for (int p = 0; p < pages; ++p) page(out);
    out << "%%EOF\n";
    return file;
}

// Processor seconds, user and system, of this process or of its ended children.
double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Each row's best marginal processor time a page over its rounds: on a machine whose other
// work takes the pinned core now and then, wall time swings with it on both sides, processor
// time hardly. Printed after the ratios as a second set of them.
std::map<std::string, double>& cpuBest() {
    static std::map<std::string, double> best;
    return best;
}
void keepCpu(const std::string& row, double perPage) {
    auto [it, fresh] = cpuBest().emplace(row, perPage);
    if (!fresh && perPage < it->second) it->second = perPage;
}

// Ghostscript's seconds for a file, and the bytes of the PCL XL job it writes; its processor
// seconds in `cpu`.
double gsSeconds(const fs::path& ps, const char* device, size_t* bytes, double* cpu = nullptr) {
    const fs::path out = ps.string() + ".pxl";
    const std::string cmd = std::string("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=") + device + " -r600 -sOutputFile='" +
                            out.string() + "' '" + ps.string() + "'";
    const double c0 = cpuSeconds(RUSAGE_CHILDREN);
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) std::abort();
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (cpu) *cpu = cpuSeconds(RUSAGE_CHILDREN) - c0;
    std::error_code ec;
    if (bytes) *bytes = size_t(fs::file_size(out, ec));
    fs::remove(out, ec);
    return s;
}

// The peer's marginal time a page: a job of `pages` pages less a job of one.
template <class Page>
void peer(benchmark::State& state, const std::string& name, int pages, Page page, const char* device = "pxlcolor") {
    const fs::path one = psFile(name, 1, page), many = psFile(name, pages, page);
    size_t bytesOne = 0, bytesMany = 0;
    double cpu = 0;
    for (auto _ : state) {
        double c1 = 0, cn = 0;
        const double t1 = gsSeconds(one, device, &bytesOne, &c1), tn = gsSeconds(many, device, &bytesMany, &cn);
        state.SetIterationTime(std::max(tn - t1, 1e-6) / (pages - 1));
        cpu += std::max(cn - c1, 1e-6) / (pages - 1);
    }
    keepCpu("peer " + name + " " + device, cpu / double(state.iterations()));
    state.counters["bytes/page"] = double(bytesMany - bytesOne) / (pages - 1);
}

// Our marginal time a page, as the peer's: a job of `pages` pages less a job of one, so that the
// job's start (CreateDC, StartDoc, the job's header) counts on neither side; the counter
// "job start" is what a one-page job takes beyond its page.
template <class Draw>
void ours(benchmark::State& state, const char* row, int pages, Draw draw) {
    Machine& m = machine();
    size_t bytesOne = 0, bytesMany = 0;
    double start = 0, cpu = 0;
    for (auto _ : state) {
        const double c0 = cpuSeconds(RUSAGE_SELF);
        const auto t0 = Clock::now();
        const fs::path fileOne = printJob(m, 1, draw);
        const auto t1 = Clock::now();
        const double c1 = cpuSeconds(RUSAGE_SELF);
        bytesOne = takeJob(fileOne);
        const double c2 = cpuSeconds(RUSAGE_SELF);
        const auto t2 = Clock::now();
        const fs::path fileMany = printJob(m, pages, draw);
        const auto t3 = Clock::now();
        const double c3 = cpuSeconds(RUSAGE_SELF);
        bytesMany = takeJob(fileMany);
        cpu += std::max((c3 - c2) - (c1 - c0), 1e-6) / (pages - 1);
        const double one = std::chrono::duration<double>(t1 - t0).count();
        const double page = std::max(std::chrono::duration<double>(t3 - t2).count() - one, 1e-6) / (pages - 1);
        start = std::max(one - page, 0.0) * 1e3;
        state.SetIterationTime(page);
    }
    state.counters["bytes/page"] = double(bytesMany - bytesOne) / (pages - 1);
    state.counters["job start ms"] = start;
    keepCpu(row, cpu / double(state.iterations()));
}

void BM_OursVectorPage(benchmark::State& state) { ours(state, "ours vector", kVectorPages, drawVector); }
// The colour mode's greyscale (setting 270 = 1), the driver's own black-and-white road.
constexpr SHORT kColourAutomatic = 0, kColourGrey = 1;
void BM_OursGreyPage(benchmark::State& state) {
    Machine& m = machine();
    m.set(kSetColourSelect, kColourGrey);
    ours(state, "ours grey", kVectorPages, drawVector);
    m.set(kSetColourSelect, kColourAutomatic);
}
void BM_OursTextPage(benchmark::State& state) { ours(state, "ours text", kTextPages, drawText); }
void photoOurs(benchmark::State& state, SHORT compression) {
    Machine& m = machine();
    m.set(kSetRasterTemp, compression);
    (void)photoDib(m.width, m.height);
    ours(state, "ours photo", kPhotoPages, [&](HDC dc) { drawPhoto(dc, m.width, m.height); });
}
void BM_OursPhotoNone(benchmark::State& state) { photoOurs(state, 0); }
void BM_OursPhotoLossless(benchmark::State& state) { photoOurs(state, 1); }
void BM_OursPhotoJpeg(benchmark::State& state) { photoOurs(state, 2); }

void BM_PeerVectorPage(benchmark::State& state) {
    const Machine& m = machine();
    peer(state, "vector", kPeerPages, [&](std::ofstream& o) { o << psVector(m); });
}
void BM_PeerTextPage(benchmark::State& state) {
    const Machine& m = machine();
    peer(state, "text", kPeerPages, [&](std::ofstream& o) { o << psText(m); });
}
void BM_PeerVectorPageMono(benchmark::State& state) {
    const Machine& m = machine();
    peer(state, "vector", kPeerPages, [&](std::ofstream& o) { o << psVector(m); }, "pxlmono");
}
void BM_PeerTextPageMono(benchmark::State& state) {
    const Machine& m = machine();
    peer(state, "text", kPeerPages, [&](std::ofstream& o) { o << psText(m); }, "pxlmono");
}
void BM_PeerPhoto(benchmark::State& state) {
    const Machine& m = machine();
    peer(state, "photo", kPhotoPages, [&](std::ofstream& o) { writePsPhoto(o, m); });
}

BENCHMARK(BM_OursVectorPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_OursGreyPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_PeerVectorPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_OursTextPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_PeerTextPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_PeerVectorPageMono)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_PeerTextPageMono)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
BENCHMARK(BM_OursPhotoNone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_OursPhotoLossless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_OursPhotoJpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_PeerPhoto)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The independent reader's verdict on a PCL XL job file: true when it reads it whole.
bool readsClean(const fs::path& file) {
    const std::string cmd = std::string("/usr/bin/python3 " BENCH_PCLXL_READER " '") + file.string() + "' >/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// One job of each page, ours and the peer's, read by the reader before anything is timed.
bool streamsReadClean() {
    Machine& m = machine();
    bool clean = true;
    const auto check = [&](const char* what, const fs::path& job) {
        if (readsClean(job)) return;
        std::fprintf(stderr, "the PCL XL reader refuses %s: %s\n", what, job.string().c_str());
        clean = false;
    };
    const auto ourPage = [&](const char* what, auto draw) {
        const fs::path job = printJob(m, 1, draw);
        check(what, job);
        (void)takeJob(job);
    };
    ourPage("our vector page", drawVector);
    m.set(kSetColourSelect, kColourGrey);
    ourPage("our grey page", drawVector);
    m.set(kSetColourSelect, kColourAutomatic);
    ourPage("our text page", drawText);
    const struct {
        const char* what;
        fs::path ps;
        const char* device;
    } peers[] = {{"the peer's vector page", psFile("vector", 1, [&](std::ofstream& o) { o << psVector(m); }), "pxlcolor"},
                 {"the peer's grey page", psFile("vector", 1, [&](std::ofstream& o) { o << psVector(m); }), "pxlmono"},
                 {"the peer's text page", psFile("text", 1, [&](std::ofstream& o) { o << psText(m); }), "pxlmono"}};
    for (const auto& p : peers) {
        const fs::path out = p.ps.string() + "." + p.device + ".pxl";
        const std::string cmd = std::string("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=") + p.device +
                                " -r600 -sOutputFile='" + out.string() + "' '" + p.ps.string() + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
        check(p.what, out);
        std::error_code ec;
        fs::remove(out, ec);
    }
    return clean;
}

// The same pairs by processor time a page, each row's best round.
void printCpuRatios() {
    const struct {
        const char *label, *ours, *peer;
    } pairs[] = {{"vector sample page", "ours vector", "peer vector pxlcolor"},
                 {"text page", "ours text", "peer text pxlcolor"},
                 {"grey sample page, peer pxlmono", "ours grey", "peer vector pxlmono"},
                 {"text page, peer pxlmono", "ours text", "peer text pxlmono"}};
    std::printf("\n%-56s %10s\n", "processor-time ratio (peer / ours)", "ratio");
    for (const auto& p : pairs) {
        const auto o = cpuBest().find(p.ours), q = cpuBest().find(p.peer);
        if (o != cpuBest().end() && q != cpuBest().end() && o->second > 0)
            std::printf("%-56s %10.3f   (%.3f / %.3f ms)\n", p.label, q->second / o->second, q->second * 1e3,
                        o->second * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("M714E_HOST_ROOT")) {
        static std::string root = (fs::temp_directory_path() / "m714e-print-road-bench").string();
        fs::remove_all(root);
        fs::create_directories(root);
        setenv("M714E_HOST_ROOT", root.c_str(), 1);
    }
    // Font lookups (ours and Ghostscript's) keep their cache in the bench's folder.
    if (!std::getenv("XDG_CACHE_HOME")) {
        static std::string cache = std::string(std::getenv("M714E_HOST_ROOT")) + "/cache";
        fs::create_directories(cache);
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    // Five interleaved repetitions unless asked otherwise.
    static char repetitions[] = "--benchmark_repetitions=5";
    std::vector<char*> args = bench_ratio::interleaved_rounds(argc, argv, repetitions);
    int n = int(args.size());
    if (!streamsReadClean()) return 1;
    return bench_ratio::main(n, args.data(),
                             {{"vector sample page", "BM_OursVectorPage/iterations:3/manual_time", "BM_PeerVectorPage/iterations:3/manual_time"},
                              {"text page", "BM_OursTextPage/iterations:3/manual_time", "BM_PeerTextPage/iterations:3/manual_time"},
                              {"grey sample page, peer pxlmono", "BM_OursGreyPage/iterations:3/manual_time",
                               "BM_PeerVectorPageMono/iterations:3/manual_time"},
                              {"text page, peer pxlmono", "BM_OursTextPage/iterations:3/manual_time",
                               "BM_PeerTextPageMono/iterations:3/manual_time"},
                              {"A4 photo, no compression", "BM_OursPhotoNone/iterations:2/manual_time",
                               "BM_PeerPhoto/iterations:1/manual_time"},
                              {"A4 photo, lossless (the model's default)", "BM_OursPhotoLossless/iterations:2/manual_time",
                               "BM_PeerPhoto/iterations:1/manual_time"},
                              {"A4 photo, JPEG", "BM_OursPhotoJpeg/iterations:2/manual_time",
                               "BM_PeerPhoto/iterations:1/manual_time"}},
                             printCpuRatios);
}

// The scan sample: the scan road of the raster family on a built-in sample page, as the scan
// program will walk it. The page's bilevel, gray and colour forms are written to BMP and JFIF
// files, all three to one TIFF, one PDF and one Pagefolio file in the folder given, and the image
// format probe reads each back; or a scanned page, a JFIF file of the scan road, is written
// once more as a linearised PDF. Each step is reported on standard output; the exit status is 1
// when a step failed, 2 when the arguments were not understood.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BufferedFileInputStorage.h"
#include "BufferedFileOutputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeader.h"
#include "RstImageInfo.h"
#include "RstOwnerPtr.h"
#include "RstRead.h"
#include "RstReadJPEG.h"
#include "RstReadRaw.h"
#include "RstReadTIFF.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWrite.h"
#include "RstWriteBMP.h"
#include "RstWriteJPEG.h"
#include "RstWritePDF.h"
#include "RstWritePFLSRC.h"
#include "RstWriteTIFF.h"
#include "wtext.h"

namespace {

int failures = 0;

void report(bool ok, const char* step, const std::string& detail) {
    std::printf("  [%s] %s%s%s\n", ok ? " ok " : "FAIL", step, detail.empty() ? "" : ": ", detail.c_str());
    if (!ok) ++failures;
}

// File names are ANSI strings, as the raster library's storages take them.
WString widen(const std::string& name) {
    const int n = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    WString wide(static_cast<size_t>(n), WTEXT('\0'));
    MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, wide.data(), n);
    wide.resize(static_cast<size_t>(n - 1));
    return wide;
}

// A new file for a scan, its owner's alone; never one already there.
FILE* createOwnerFile(const std::string& name) { return _wfopen(widen(name).c_str(), WTEXT("wbx")); }

void removeFile(const std::string& name) { (void)DeleteFileW(widen(name).c_str()); }

std::string fileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Why the raster library refused: its status by name and number with what it means.
std::string rasterStatus(int status) {
    static constexpr struct {
        int status;
        const char* text;
    } kStatuses[] = {
        {RST_WARNING_SHORT_DATA, "RST_WARNING_SHORT_DATA (3): the data ended before the header's height"},
        {RST_ERROR_MEMORY, "RST_ERROR_MEMORY (-1): memory exhausted"},
        {RST_ERROR_ARGUMENT, "RST_ERROR_ARGUMENT (-2): a missing stage or storage, or sizes that do not fit"},
        {RST_ERROR_UNSUITABLE, "RST_ERROR_UNSUITABLE (-3): the source does not suit the stage"},
        {RST_ERROR_NOT_POSSIBLE, "RST_ERROR_NOT_POSSIBLE (-5): not possible for this kind of stage"},
        {RST_ERROR_IO, "RST_ERROR_IO (-11): input or output failed"},
        {RST_ERROR_NOT_FORMAT, "RST_ERROR_NOT_FORMAT (-12): the data does not start with the format's signature"},
        {RST_ERROR_INCONSISTENT, "RST_ERROR_INCONSISTENT (-13): the header contradicts itself"},
        {RST_ERROR_UNSUPPORTED_VARIANT, "RST_ERROR_UNSUPPORTED_VARIANT (-14): a variant of the format not supported"},
        {RST_ERROR_REPOSITION, "RST_ERROR_REPOSITION (-16): repositioning the output failed"},
        {RST_ERROR_COMBINATION, "RST_ERROR_COMBINATION (-50): a parameter combination not supported"},
        {RST_ERROR_WIDTH, "RST_ERROR_WIDTH (-201): a width of 0 or less"},
        {RST_ERROR_HEIGHT, "RST_ERROR_HEIGHT (-202): a height of 0 or less"},
        {RST_ERROR_BIT_DEPTH, "RST_ERROR_BIT_DEPTH (-303): a bit depth not supported"},
        {RST_ERROR_NO_CONVERSION, "RST_ERROR_NO_CONVERSION (-304): no conversion between the colour types"},
    };
    for (const auto& k : kStatuses)
        if (k.status == status) return k.text;
    return "raster status " + std::to_string(status);
}

// A raster failure as the step tells it: the status in words, then the library's own message,
// which names the stage and method that failed and why. Call it where the failure is caught,
// before anything else reports.
std::string rasterFailure(const RstStatus& status) {
    std::string why = rasterStatus(status.status());
    const RstContext* context = rst_context();
    const std::string text = context ? context->last_text() : std::string();
    if (!text.empty()) why += ": " + text;
    return why;
}

// A write that failed leaves its writer holding the page's pipeline. The failure that stopped
// the write is the one the step tells, so a second one from the release is dropped.
void releaseAbandoned(RstWrite* writer) {
    if (!writer) return;
    try {
        writer->release();
    } catch (const RstStatus&) {
    }
}

struct SamplePage {
    const char* name;
    int bits, samples;
    const RstColorType *scanned, *target;
};
const SamplePage kSamplePages[] = {
    {"sample_bw", 1, 1, RstColorType::gray_reverse(), RstColorType::gray()},
    {"sample_gray", 8, 3, RstColorType::rgb(), RstColorType::gray()},
    {"sample_rgb", 8, 3, RstColorType::rgb(), RstColorType::rgb()},
};

// The sample page's rows (in page, which must outlive the reader) read raw and converted to
// the output colour type.
RstRead* samplePage(std::vector<unsigned char>& page, int bits, int samples, const RstColorType* scanned,
                    const RstColorType* target) {
    constexpr uint32_t width = 240, height = 120;
    const int line = ((static_cast<int>(width) * bits * samples + 7) / 8 + 3) & ~3;
    page.assign(static_cast<size_t>(line) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char* row = page.data() + static_cast<size_t>(y) * line;
        for (uint32_t x = 0; x < width; ++x) {
            if (bits == 1) {
                // A checkerboard of 20-pixel squares: 1 is black in a bilevel scan.
                if (((x / 20) + (y / 20)) % 2) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                continue;
            }
            for (int c = 0; c < samples; ++c)
                row[x * static_cast<uint32_t>(samples) + static_cast<uint32_t>(c)] =
                    static_cast<unsigned char>(c == 0 ? x * 255 / (width - 1) : c == 1 ? y * 255 / (height - 1) : 128);
        }
    }
    RstHeader header;
    header.width = width;
    header.height = height;
    header.bits_per_sample = bits;
    header.samples_per_pixel = samples;
    header.color_type = scanned;
    RstRead* reader = RstReadRawFromByteArray::create(page.data(), header, line, false, false);
    return RstTransformColorTo::create(reader, target);
}

// The scan road on a built-in sample page: the page's rows in memory (lines
// padded to 4 bytes as the scanner delivers them) are read raw, converted to the output colour
// type and written as a 300 dpi BMP file, or as a JFIF file at the scan program's quality 75 and
// 4:4:4, through a buffered file storage.
bool scanPage(const char* name, int bits, int samples, const RstColorType* scanned, const RstColorType* target,
              const std::string& folder, bool jfif) {
    std::vector<unsigned char> page;
    const std::string file = folder + "\\" + name;
    FILE* stream = createOwnerFile(file);
    bool ok = stream != nullptr;
    std::string why = ok ? std::string() : std::string("the file could not be made: ") + std::strerror(errno);
    if (ok) {
        BufferedFileOutputStorage out(stream);
        RstWrite* writer = nullptr;
        try {
            RstRead* converted = samplePage(page, bits, samples, scanned, target);
            const RstWriteJPEGOption option(300, 300, 75, RstJPEGTypes::kSampling444);
            writer = jfif ? RstWriteJFIF::create(converted, &out, &option, 0)
                          : RstWriteBMP::create(converted, &out, 300, 300, false);
            while (writer->write() > 0) {
            }
            std::exchange(writer, nullptr)->release();
        } catch (const RstStatus& status) {
            ok = false;
            why = rasterFailure(status);
        }
        releaseAbandoned(writer);
        out.close();
        if (!ok) removeFile(file);
    }
    report(ok, jfif ? "sample page scanned to JFIF" : "sample page scanned to BMP", file + (ok ? "" : ", " + why));
    return ok;
}

// Every line a stage delivers, back to back.
std::vector<unsigned char> allLines(RstRead* stage) {
    std::vector<unsigned char> out, line(static_cast<size_t>(stage->read_size()));
    int n;
    while ((n = stage->read(line.data())) > 0) out.insert(out.end(), line.begin(), line.begin() + n);
    return out;
}

// The TIFF file's pages found by the image format probe, as a reader of the file would, and
// read back to the lines the sample pages were written from.
void tiffReadBackStep(const std::string& file) {
    BufferedFileInputStorage in;
    bool ok = in.open(file);
    std::string detail = fileName(file);
    if (!ok) detail += ": the file could not be opened";
    uint32_t page = 0;
    for (const auto& p : kSamplePages) {
        if (!ok) break;
        ++page;
        RstRead* source = nullptr;
        RstRead* reader = nullptr;
        try {
            std::vector<unsigned char> pixels;
            source = samplePage(pixels, p.bits, p.samples, p.scanned, p.target);
            const std::vector<unsigned char> want = allLines(source);
            std::exchange(source, nullptr)->release();
            std::unique_ptr<RstImageInfo> info(RstImageInfo::create(&in, page));
            auto* tiff = info ? dynamic_cast<RstReadTIFFHeader*>(info->private_header.get()) : nullptr;
            ok = tiff && info->format.code == RstImageFormat::kTiff;
            if (!ok) {
                detail += ": page " + std::to_string(page) + " not found as TIFF";
                break;
            }
            reader = RstReadTIFF::create(&in, tiff);
            ok = reader && allLines(reader) == want;
            if (reader) std::exchange(reader, nullptr)->release();
            detail += (page == 1 ? ": " : ", ") + std::string("page ") + std::to_string(page) + " " +
                      std::to_string(info->width) + "x" + std::to_string(info->height) +
                      (ok ? " as written" : " differs from what was written");
        } catch (const RstStatus& status) {
            ok = false;
            detail += ": " + rasterFailure(status);
        }
        for (RstRead* stage : {source, reader})
            if (stage) stage->release();
    }
    in.close();
    report(ok, "TIFF sample pages read back through the probe", detail);
}

// One multi-page scan file, written whole or not at all: `write` puts the pages into the file's
// storage through a manager of the format and answers why the file could not be finished (empty
// when it was). What a failure leaves (the writer under way, then the manager) is released here,
// and the file is removed. The step's report; true when the file was written.
template <class Manager, class Write>
bool scanFile(const std::string& file, const char* step, Write write) {
    FILE* stream = createOwnerFile(file);
    bool ok = stream != nullptr;
    std::string why = ok ? std::string() : std::string("the file could not be made: ") + std::strerror(errno);
    if (ok) {
        BufferedFileOutputStorage out(stream);
        Manager* manager = nullptr;
        RstWrite* writer = nullptr;
        try {
            why = write(out, manager, writer);
            ok = why.empty();
        } catch (const RstStatus& status) {
            ok = false;
            why = rasterFailure(status);
        }
        releaseAbandoned(writer);
        delete manager;
        out.close();
        if (!ok) removeFile(file);
    }
    report(ok, step, file + (ok ? "" : ", " + why));
    return ok;
}

// Each sample page written to its end through the writer `create` makes for it.
template <class Create>
void writeSamplePages(RstWrite*& writer, Create create) {
    for (const auto& p : kSamplePages) {
        std::vector<unsigned char> page;
        writer = create(samplePage(page, p.bits, p.samples, p.scanned, p.target), p);
        while (writer->write() > 0) {
        }
        std::exchange(writer, nullptr)->release();
    }
}

// The three sample pages as one multi-page TIFF file, as the scan program writes its pages:
// uncompressed, strips of as many rows as the resolution.
void scanTiff(const std::string& folder, const std::string& run) {
    const std::string file = folder + "\\sample" + run + ".tif";
    const auto write = [](BufferedFileOutputStorage& out, RstWriteTIFFMultiPageManager*& manager, RstWrite*& writer) {
        manager = RstWriteTIFFMultiPageManager::create(&out, 0, 0x4949);
        const RstWriteTIFFOption option(300, 300, RST_ENCODE_RAW, 300, nullptr);
        writeSamplePages(writer, [&](RstRead* page, const auto&) { return RstWriteTIFF::create(page, manager, &option); });
        std::exchange(manager, nullptr)->dispose();
        return std::string();
    };
    if (scanFile<RstWriteTIFFMultiPageManager>(file, "sample pages scanned to one TIFF file", write))
        tiffReadBackStep(file);
}

// The three sample pages as one PDF file, as the scan program writes its pages: the bilevel
// page uncoded, the gray and colour pages JPEG-coded at quality 75, each with its thumbnail;
// once more linearised, for viewers that show a file page by page while it loads.
void scanPdf(const std::string& folder, const std::string& run, bool linearize) {
    const auto write = [linearize](BufferedFileOutputStorage& out, RstWritePDFManager*& manager, RstWrite*& writer) {
        RstPDFInfo info;
        info.application = "Corvane M714e Scanner";
        manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info, linearize));
        writeSamplePages(writer, [&](RstRead* page, const auto& p) {
            const RstWritePDFOption option(p.bits == 1 ? RST_ENCODE_RAW : RST_ENCODE_JPEG, 300, true, 75, 3, 0);
            return RstWritePDF::create(page, manager, &option);
        });
        RstWritePDFManager* done = std::exchange(manager, nullptr);
        // A linearised file is written at dispose, from the finished pages; a finish before it
        // would end the file first.
        const int finished = linearize ? 1 : done->finish();
        done->dispose();
        return finished <= 0 ? std::string("a page could not be written") : std::string();
    };
    (void)scanFile<RstWritePDFManager>(folder + "\\sample" + run + (linearize ? "-linear" : "") + ".pdf",
                                       linearize ? "sample pages scanned to one linearised PDF file"
                                                 : "sample pages scanned to one PDF file",
                                       write);
}

// The three sample pages as one Pagefolio document, as the scan program writes its pages: the
// bilevel page MMR-coded, the gray and colour pages JPEG-coded at quality 75 and 4:2:2, each
// with its thumbnail; the manager finishes the document when it goes.
void scanPfl(const std::string& folder, const std::string& run) {
    const auto write = [](BufferedFileOutputStorage& out, RstWritePFLManager*& manager, RstWrite*& writer) {
        PflPageInfo info;
        info.title = "Corvane M714e";
        info.work_directory = ".";
        manager = RstWritePFLManager::create(&out, info);
        PflPageSize size;
        size.resolution_x = size.resolution_y = 300;
        writeSamplePages(writer,
                         [&](RstRead* page, const auto&) { return rst_create_pfl_src(page, manager, size); });
        (void)rst_context()->exchange_status(1);
        delete std::exchange(manager, nullptr);
        // Finishing the document reports nothing; what failed is left as the last status.
        const int finished = rst_context()->last_status();
        return finished <= 0 ? "the document could not be finished: " + rasterStatus(finished) : std::string();
    };
    (void)scanFile<RstWritePFLManager>(folder + "\\sample" + run + ".pfl",
                                       "sample pages scanned to one Pagefolio document", write);
}

// Every line of a JFIF file through the JPEG reader: the count its header announced.
bool jpegLinesRead(InputStorage& in, const RstImageInfo& info) {
    RstOwnerPtr<RstRead> reader(RstReadJPEG::create(&in, nullptr, nullptr));
    std::vector<unsigned char> line(static_cast<size_t>(reader->read_size()));
    uint32_t lines = 0;
    while (reader->read(line.data()) > 0) ++lines;
    in.seek(0);
    return lines == info.height;
}

// The image format probe over each file the scan road wrote, as a reader of the files would
// find what they hold; the JFIF files are also read back line by line.
void probeStep(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        BufferedFileInputStorage in;
        std::string detail = fileName(file);
        const bool jfif = endsWith(file, ".jpg");
        bool ok = in.open(file);
        if (!ok) detail += ": the file could not be opened";
        try {
            std::unique_ptr<RstImageInfo> info(ok ? RstImageInfo::create(&in, 1) : nullptr);
            ok = info && info->format.code == (jfif ? RstImageFormat::kJpeg : RstImageFormat::kBmp) &&
                 info->x_resolution == 300;
            if (ok && jfif && !jpegLinesRead(in, *info)) {
                ok = false;
                detail += ": fewer lines than the header announced";
            }
            if (!info && !in.is_closed()) detail += ": no image format recognised";
            if (info)
                detail += ": format " + std::to_string(info->format.code) + (ok ? (jfif ? " (JFIF), " : " (BMP), ") : ", ") +
                          std::to_string(info->width) + "x" + std::to_string(info->height) + ", " +
                          std::to_string(info->bits_per_sample * info->samples_per_pixel) + " bits, " +
                          std::to_string(info->x_resolution) + " dpi";
        } catch (const RstStatus& status) {
            ok = false;
            detail += ": " + rasterFailure(status);
        }
        in.close();
        report(ok, "image format probe", detail);
    }
}

// A scanned page, the JFIF file the scan road wrote, once more as one linearised PDF file, as the
// scan program writes a colour or gray page: JPEG-coded at quality 75 with its thumbnail.
int linearPdf(const std::string& image, const std::string& pdf) {
    BufferedFileInputStorage in;
    std::string why;
    bool ok = in.open(image);
    if (!ok) why = "the scanned page could not be opened";
    int32_t resolution = 0;
    try {
        std::unique_ptr<RstImageInfo> info(ok ? RstImageInfo::create(&in, 1) : nullptr);
        ok = ok && info && info->format.code == RstImageFormat::kJpeg;
        if (!ok && why.empty()) why = "the scanned page is not a JFIF file";
        resolution = ok && info->x_resolution > 0 ? info->x_resolution : 300;
    } catch (const RstStatus& status) {
        ok = false;
        why = rasterFailure(status);
    }
    if (!ok) {
        in.close();
        report(false, "scanned page written as one linearised PDF file", pdf + ", " + why);
        return 1;
    }
    in.seek(0);
    const auto write = [&](BufferedFileOutputStorage& out, RstWritePDFManager*& manager, RstWrite*& writer) {
        RstPDFInfo info;
        info.application = "Corvane M714e Scanner";
        manager = static_cast<RstWritePDFManager*>(RstWritePDFManager::create(&out, &info, true));
        const RstWritePDFOption option(RST_ENCODE_JPEG, uint32_t(resolution), true, 75, 3, 0);
        writer = RstWritePDF::create(RstReadJPEG::create(&in, nullptr, nullptr), manager, &option);
        while (writer->write() > 0) {
        }
        std::exchange(writer, nullptr)->release();
        // The linearised file is written at dispose, from the finished page.
        std::exchange(manager, nullptr)->dispose();
        return std::string();
    };
    const bool written = scanFile<RstWritePDFManager>(pdf, "scanned page written as one linearised PDF file", write);
    in.close();
    return written ? 0 : 1;
}

constexpr const char kUsage[] =
    "usage: m714e-scan-sample <folder>\n"
    "       m714e-scan-sample --linear-pdf <JFIF file> <PDF file>\n"
    "       m714e-scan-sample --help\n"
    "Writes the built-in sample page, bilevel, gray and colour, to BMP and JFIF files and all three\n"
    "pages to one TIFF, one PDF and one Pagefolio file in <folder> (made when missing), each file\n"
    "named by this run's process id, and reads each back through the image format probe. With\n"
    "--linear-pdf it writes the scanned page of a JFIF file, as the scan road writes them, once\n"
    "more as one linearised PDF file (made new; an existing file is left alone). Each step is\n"
    "reported; the exit status is 1 when a step failed, 2 for arguments not understood.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::string arg = argc > 1 ? argv[1] : "";
    if (arg == "--linear-pdf") {
        if (argc != 4 || !argv[2][0] || !argv[3][0]) {
            std::fprintf(stderr, "m714e-scan-sample: --linear-pdf takes a JFIF file and a PDF file\n");
            std::fputs(kUsage, stderr);
            return 2;
        }
        const int status = linearPdf(argv[2], argv[3]);
        std::fflush(stdout);
        return status;
    }
    if (argc != 2 || arg.empty() || arg[0] == '-') {
        const bool help = argc == 2 && (arg == "--help" || arg == "-h");
        if (!help)
            std::fprintf(stderr, "m714e-scan-sample: %s\n",
                         argc < 2 ? "no folder given" : ("unknown argument \"" + std::string(argv[argc > 2 ? 2 : 1]) + "\"").c_str());
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    std::string folder = arg;
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    const bool made = CreateDirectoryW(widen(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    report(made, "scan folder", folder + (made ? "" : ", Windows error " + std::to_string(GetLastError())));
    if (!made) return 1;

    std::vector<std::string> written;
    // Each run names its files by its process, so that runs at the same time on one machine
    // never write over each other's.
    const std::string run = "-" + std::to_string(GetCurrentProcessId());
    for (const auto& p : kSamplePages) {
        const std::string name = p.name + run + ".bmp";
        if (scanPage(name.c_str(), p.bits, p.samples, p.scanned, p.target, folder, false))
            written.push_back(folder + "\\" + name);
    }
    // The gray and colour pages also as the scan program's JFIF files.
    for (const auto& p : kSamplePages) {
        const std::string name = p.name + run + ".jpg";
        if (p.bits == 8 && scanPage(name.c_str(), p.bits, p.samples, p.scanned, p.target, folder, true))
            written.push_back(folder + "\\" + name);
    }
    scanTiff(folder, run);
    scanPdf(folder, run, false);
    scanPdf(folder, run, true);
    scanPfl(folder, run);
    probeStep(written);
    std::fflush(stdout);
    return failures ? 1 : 0;
}

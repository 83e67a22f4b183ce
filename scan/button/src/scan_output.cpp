// The output files of a button event. A DIB is converted in place (red first, top row first)
// and read without a copy. Each file is written under a temporary name of the folder and only
// takes its own name when it is complete, never over a name already there, so a page that fails
// or a process that is killed leaves no part of a file under a scan's name.
#include "scan_output.h"

#include <share.h>
#include <shellapi.h>
#include <stdio.h>
#include <wingdi.h>
#include <winuser.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "BufferedFileOutputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstReadRaw.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWrite.h"
#include "RstWriteBMP.h"
#include "RstWriteJPEG.h"
#include "RstWritePDF.h"
#include "RstWritePDFManager.h"
#include "RstWritePFLSRC.h"
#include "held_temporaries.h"
#include "locale_strings.h"
#include "menu_settings.h"
#include "scandock_strings.h"

namespace scandock {

namespace {

constexpr char kTemporaryPrefix[] = "BTN";

// Pels per metre to dots per inch: the size in centimetres, in inches, then dots per inch
// rounded up, so the source's truncated values give back its resolution. A value the header
// leaves at 0 (or gives below it) means the Windows default of 72.
int dotsPerInch(LONG pixels, LONG pelsPerMetre) {
    if (pelsPerMetre <= 0) return 72;
    const double inches = (double(pixels) * 100.0 / double(pelsPerMetre)) * 0.39370078740157477;
    const double dpi = std::ceil(double(pixels) / inches);
    return dpi >= double(INT_MAX) ? INT_MAX : int(dpi);
}

// A second writer of the chain that failed is dropped: the first failure is the one that counts.
void releaseQuietly(RstWrite* writer) {
    if (!writer) return;
    try {
        writer->release();
    } catch (const RstStatus&) {
    }
}

void releaseQuietly(RstRead* stage) {
    if (!stage) return;
    try {
        stage->release();
    } catch (const RstStatus&) {
    }
}

// The writer's every line, then the writer and the chain under it released.
void writeWhole(RstWrite*& writer) {
    while (writer->write() != 0) {
    }
    std::exchange(writer, nullptr)->release();
}

}  // namespace

void AdvanceOneSecond(SYSTEMTIME& time) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(&time, &ft)) return;
    const uint64_t ticks = ((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) + 10000000ULL;
    ft.dwLowDateTime = DWORD(ticks);
    ft.dwHighDateTime = DWORD(ticks >> 32);
    SYSTEMTIME next{};
    if (FileTimeToSystemTime(&ft, &next)) time = next;
}

std::string OutputFileName(const SYSTEMTIME& time, int page, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d-%03d.%s", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute, time.wSecond, page, extension);
    return name + 2;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

ScanOutputFile::~ScanOutputFile() { releaseStage(); }

void ScanOutputFile::releaseStage() { releaseQuietly(std::exchange(stage_, nullptr)); }

bool ScanOutputFile::SetFolder(const char* path) {
    if (!path || !FolderExists(path)) return false;
    folder_ = std::string(path) + "\\";
    // What a killed scan left under its temporary name; a scan that runs still has its file open.
    (void)scancommon::SweepStaleTemporaries(folder_.c_str(), kTemporaryPrefix);
    return true;
}

bool ScanOutputFile::LoadDib(HGLOBAL dib) {
    if (!dib) return false;
    const SIZE_T size = GlobalSize(dib);
    auto* base = static_cast<BYTE*>(GlobalLock(dib));
    if (!base) return false;
    struct Unlock {
        HGLOBAL handle;
        ~Unlock() { GlobalUnlock(handle); }
    } unlock{dib};

    BITMAPINFOHEADER info{};
    if (size < sizeof info) return false;
    std::memcpy(&info, base, sizeof info);
    if (info.biSize < sizeof info || info.biSize > size || info.biPlanes != 1 || info.biCompression != BI_RGB ||
        info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == LONG(INT32_MIN))
        return false;
    int bits = 0, samples = 0;
    uint64_t paletteMax = 0;
    switch (info.biBitCount) {
    case 1: bits = 1, samples = 1, paletteMax = 2; break;
    case 8: bits = 8, samples = 1, paletteMax = 256; break;
    case 24: bits = 8, samples = 3, paletteMax = 256; break;
    default: return false;
    }
    const uint64_t palette = info.biClrUsed ? info.biClrUsed : (info.biBitCount == 24 ? 0 : paletteMax);
    if (palette > paletteMax) return false;
    const uint64_t width = uint64_t(info.biWidth);
    const bool topDown = info.biHeight < 0;
    const uint64_t height = topDown ? uint64_t(-int64_t(info.biHeight)) : uint64_t(info.biHeight);
    const uint64_t rowBytes = (width * uint64_t(bits) * uint64_t(samples) + 7) / 8;
    const uint64_t stride = (rowBytes + 3) & ~uint64_t(3);
    const uint64_t offset = uint64_t(info.biSize) + palette * sizeof(RGBQUAD);
    if (stride > uint64_t(INT32_MAX) || height > uint64_t(INT32_MAX) || offset > size ||
        height > (uint64_t(size) - offset) / stride)
        return false;
    BYTE* rows = base + offset;

    // A bilevel page whose first palette entry is the lighter has its set bits dark.
    const RstColorType* type = samples == 3 ? RstColorType::rgb() : RstColorType::gray();
    if (info.biBitCount == 1 && palette == 2) {
        RGBQUAD entry[2];
        std::memcpy(entry, base + info.biSize, sizeof entry);
        const auto light = [](const RGBQUAD& q) { return unsigned(q.rgbRed) + q.rgbGreen + q.rgbBlue; };
        if (light(entry[0]) > light(entry[1])) type = RstColorType::gray_reverse();
    }
    if (samples == 3)
        for (uint64_t y = 0; y < height; ++y) {
            BYTE* p = rows + y * stride;
            for (uint64_t x = 0; x < width; ++x, p += 3) std::swap(p[0], p[2]);
        }
    if (!topDown) {
        BYTE* spare = static_cast<BYTE*>(std::malloc(size_t(stride)));
        if (!spare) return false;
        for (uint64_t i = 0; i < height / 2; ++i) {
            BYTE* a = rows + i * stride;
            BYTE* b = rows + (height - 1 - i) * stride;
            std::memcpy(spare, a, size_t(stride));
            std::memcpy(a, b, size_t(stride));
            std::memcpy(b, spare, size_t(stride));
        }
        std::free(spare);
    }
    xResolution_ = dotsPerInch(info.biWidth, info.biXPelsPerMeter);
    yResolution_ = dotsPerInch(LONG(height), info.biYPelsPerMeter);

    releaseStage();
    header_ = RstHeader();
    header_.width = uint32_t(width);
    header_.height = uint32_t(height);
    header_.bits_per_sample = bits;
    header_.samples_per_pixel = samples;
    header_.color_type = type;
    try {
        stage_ = RstReadRawFromByteArray::create(rows, header_, int(stride), false, false);
        const RstHeader delivered(stage_);
        stage_ = RstTransformColorTo::create(
            stage_, delivered.samples_per_pixel == 1 && !delivered.colormap ? RstColorType::gray() : RstColorType::rgb());
    } catch (const RstStatus&) {
        releaseStage();
        return false;
    } catch (...) {
        stage_ = nullptr;
        return false;
    }
    return stage_ != nullptr;
}

std::string ScanOutputFile::freeName(const char* extension) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string name = OutputFileName(now, pageNumber_, extension);
    for (int tries = 0; FileExists(folder_ + name) && tries < 100000; ++tries) {
        AdvanceOneSecond(now);
        name = OutputFileName(now, pageNumber_, extension);
    }
    return name;
}

FILE* ScanOutputFile::openTemporary(std::string& temporary) {
    char path[MAX_PATH] = {};
    temporary.clear();
    if (!GetTempFileNameA(folder_.c_str(), kTemporaryPrefix, 0, path)) return nullptr;
    FILE* stream = _fsopen(path, "wb", _SH_DENYRW);
    if (!stream) {
        DeleteFileA(path);
        return nullptr;
    }
    temporary = path;
    return stream;
}

std::string ScanOutputFile::publish(const std::string& temporary, std::string name, const char* extension) {
    for (int tries = 0; tries < 100000; ++tries) {
        const std::string path = folder_ + name;
        if (MoveFileA(temporary.c_str(), path.c_str())) {
            fileName_ = name;
            return path;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
        // Taken since the name was chosen: the next free second.
        name = freeName(extension);
    }
    DeleteFileA(temporary.c_str());
    return {};
}

bool ScanOutputFile::Finish(HWND ownerWindow) {
    if (!openAfterScan_ || savedFiles_.empty()) return true;
    const std::string first = savedFiles_.front();
    if (first.empty()) return false;
    std::string parameters;
    for (size_t i = 1; i < savedFiles_.size(); ++i)
        if (_stricmp(savedFiles_[i].c_str(), first.c_str()) != 0) parameters += "\"" + savedFiles_[i] + "\" ";
    savedFiles_.clear();
    SHELLEXECUTEINFOA execute{};
    execute.cbSize = sizeof execute;
    execute.hwnd = ownerWindow;
    execute.lpVerb = "open";
    execute.lpFile = first.c_str();
    execute.lpParameters = parameters.c_str();
    execute.lpDirectory = folder_.c_str();
    execute.nShow = SW_SHOWNORMAL;
    return ShellExecuteExA(&execute) != FALSE;
}

bool SinglePageOutputFile::AddPage(HGLOBAL dib, const TW_IMAGEINFO&) {
    fileName_ = freeName(extension());
    if (folder_.empty() || fileName_.empty()) return ++pageNumber_, false;
    if (!LoadDib(dib)) return ++pageNumber_, false;
    std::string temporary;
    FILE* stream = openTemporary(temporary);
    if (!stream) return ++pageNumber_, false;
    bool written = false, rasterFailure = false;
    {
        BufferedFileOutputStorage storage(stream);
        RstWrite* writer = nullptr;
        RstRead* page = std::exchange(stage_, nullptr);
        try {
            // A writer that could not be made leaves the page's stage to its caller.
            writer = createWriter(page, &storage);
            if (writer) {
                writeWhole(writer);
                written = true;
            } else {
                releaseQuietly(page);
            }
        } catch (const RstStatus&) {
            rasterFailure = true;
            if (writer) releaseQuietly(writer);
            else releaseQuietly(page);
        }
        written = written && storage.flush();
        storage.close();
    }
    std::string path = written ? publish(temporary, fileName_, extension()) : std::string();
    if (!written) DeleteFileA(temporary.c_str());
    if (!path.empty()) savedFiles_.push_back(path);
    if (!rasterFailure) ++pageNumber_;
    return !path.empty();
}

RstWrite* JpegOutputFile::createWriter(RstRead* stage, BufferedFileOutputStorage* storage) {
    option_ = std::make_unique<RstWriteJPEGOption>(xResolution_, yResolution_, 75, RstJPEGTypes::kSampling444);
    return RstWriteJFIF::create(stage, storage, option_.get(), 0);
}

RstWrite* BmpOutputFile::createWriter(RstRead* stage, BufferedFileOutputStorage* storage) {
    return RstWriteBMP::create(stage, storage, uint32_t(xResolution_), uint32_t(yResolution_), false);
}

DocumentOutputFile::~DocumentOutputFile() { (void)completeDocument(); }

bool DocumentOutputFile::finishManager() {
    std::exchange(manager_, nullptr)->dispose();
    return true;
}

bool DocumentOutputFile::completeDocument(bool damaged) {
    bool complete = !damaged;
    if (manager_) {
        try {
            complete = finishManager() && complete;
        } catch (const RstStatus&) {
            complete = false;
        }
        manager_ = nullptr;
    }
    if (storage_) {
        complete = storage_->flush() && complete;
        storage_->close();
        delete std::exchange(storage_, nullptr);
        stream_ = nullptr;
    }
    if (temporary_.empty()) return complete;
    const std::string temporary = std::exchange(temporary_, std::string());
    if (!complete) {
        // A document that could not be completed is no document: its name is given up.
        DeleteFileA(temporary.c_str());
        if (!savedFiles_.empty()) savedFiles_.pop_back();
        return false;
    }
    const std::string path = publish(temporary, fileName_, extension());
    if (!savedFiles_.empty()) savedFiles_.back() = path;
    if (path.empty() && !savedFiles_.empty()) savedFiles_.pop_back();
    return !path.empty();
}

bool DocumentOutputFile::AddPage(HGLOBAL dib, const TW_IMAGEINFO& imageInfo) {
    if (pageNumber_ == 1 || fileName_.empty()) fileName_ = freeName(extension());
    if (folder_.empty() || fileName_.empty()) return ++pageNumber_, false;
    if (!LoadDib(dib)) return ++pageNumber_, false;
    if (pageNumber_ == 1 && !manager_) {
        stream_ = openTemporary(temporary_);
        if (!stream_) return false;
        storage_ = new BufferedFileOutputStorage(stream_);
        try {
            manager_ = createManager(storage_);
        } catch (const RstStatus&) {
            manager_ = nullptr;
        }
        if (!manager_) {
            (void)completeDocument();
            return false;
        }
        savedFiles_.push_back(folder_ + fileName_);
    }
    if (!manager_) return ++pageNumber_, false;
    RstWrite* writer = nullptr;
    RstRead* page = std::exchange(stage_, nullptr);
    try {
        writer = createWriter(page, imageInfo);
        if (!writer) {
            releaseQuietly(page);
            return ++pageNumber_, false;
        }
        writeWhole(writer);
    } catch (const RstStatus&) {
        if (writer) releaseQuietly(writer);
        else releaseQuietly(page);
        // Part of the page is in the document's stream already (a full disk stops it part way), so
        // the file holds no whole document and no file is made of it.
        (void)completeDocument(true);
        return false;
    }
    ++pageNumber_;
    return true;
}

bool DocumentOutputFile::Finish(HWND ownerWindow) {
    if (!completeDocument()) return false;
    return ScanOutputFile::Finish(ownerWindow);
}

RstWriteMultiPageManager* TiffOutputFile::createManager(BufferedFileOutputStorage* storage) {
    return RstWriteTIFFMultiPageManager::create(storage, 0, 0x4949);
}

RstWrite* TiffOutputFile::createWriter(RstRead* stage, const TW_IMAGEINFO&) {
    option_ = std::make_unique<RstWriteTIFFOption>(xResolution_, yResolution_, RST_ENCODE_RAW, uint32_t(xResolution_),
                                                    nullptr);
    return RstWriteTIFF::create(stage, static_cast<RstWriteTIFFMultiPageManager*>(manager_), option_.get());
}

RstWriteMultiPageManager* PdfOutputFile::createManager(BufferedFileOutputStorage* storage) {
    info_.application = LoadLocalString(instance_, IDS_TWAIN_PRODUCT);
    return RstWritePDFManager::create(storage, &info_, false);
}

RstWrite* PdfOutputFile::createWriter(RstRead* stage, const TW_IMAGEINFO& imageInfo) {
    const int coding = imageInfo.BitsPerPixel == 1 ? RST_ENCODE_RAW : RST_ENCODE_JPEG;
    option_ = std::make_unique<RstWritePDFOption>(coding, uint32_t(xResolution_), true, 75, 3, 0);
    return RstWritePDF::create(stage, static_cast<RstWritePDFManager*>(manager_), option_.get());
}

bool PdfOutputFile::finishManager() {
    auto* pdf = static_cast<RstWritePDFManager*>(std::exchange(manager_, nullptr));
    const int finished = pdf->finish();
    pdf->dispose();
    return finished > 0;
}

RstWriteMultiPageManager* PflOutputFile::createManager(BufferedFileOutputStorage* storage) {
    info_.title = LoadLocalString(instance_, IDS_TWAIN_PRODUCT);
    info_.work_directory = ".";
    return RstWritePFLManager::create(storage, info_);
}

RstWrite* PflOutputFile::createWriter(RstRead* stage, const TW_IMAGEINFO&) {
    size_ = PflPageSize();
    size_.resolution_x = float(xResolution_);
    size_.resolution_y = float(yResolution_);
    return rst_create_pfl_src(stage, static_cast<RstWritePFLManager*>(manager_), size_);
}

bool PflOutputFile::finishManager() {
    // Finishing the document reports nothing; what failed is left as the last status.
    (void)rst_context()->exchange_status(1);
    delete std::exchange(manager_, nullptr);
    return rst_context()->last_status() > 0;
}

}  // namespace scandock

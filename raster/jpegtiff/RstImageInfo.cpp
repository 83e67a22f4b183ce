// The format probe's table: one row per format the library reads, in the order they are
// tried. Readers of further formats add their rows where the order puts them.
#include "RstImageInfo.h"

#include <new>

#include "InputStorage.h"
#include "RstContext.h"
#include "RstHeaderProbe.h"
#include "RstReadExif.h"
#include "RstReadJPEG.h"
#include "RstReadSunras.h"
#include "RstReadTIFF.h"
#include "RstResolution.h"
#include "RstStatus.h"

namespace {

// What one format's try found.
struct Found {
    RstOwnerPtr<RstPrivateHeader> record;
    RstHeader header;
    int32_t x_resolution = 0;
    int32_t y_resolution = 0;
    int32_t pdf_value = 0;
};

struct FormatRow {
    int switch_index;  // of the context's format switches
    int32_t code;
    bool paged;  // has pages beyond 1
    bool (*probe)(InputStorage* storage, uint32_t page, Found& found);
};

bool probe_bmp(InputStorage* storage, uint32_t, Found& found) {
    RstReadBMPHeader* bmp = RstReadBMP::private_header(storage);
    if (!bmp) return false;
    found.record.reset(bmp);
    found.header = bmp->rst_header();
    found.x_resolution = rst_dpi_from_ppm(bmp->x_pixels_per_metre);
    found.y_resolution = rst_dpi_from_ppm(bmp->y_pixels_per_metre);
    return true;
}

bool probe_png(InputStorage* storage, uint32_t, Found& found) {
    RstReadPNGHeader* png = RstReadPNG::private_header(storage);
    if (!png) return false;
    found.record.reset(png);
    png->info->rst_header(found.header);
    found.x_resolution = png->info->x_resolution();
    found.y_resolution = png->info->y_resolution();
    return true;
}

// The stage header is that of the reading chain, which the probe builds and drops at once.
bool probe_sunras(InputStorage* storage, uint32_t, Found& found) {
    RstSunrasHeader* sun = RstReadSunras::private_header(storage);
    if (!sun) return false;
    found.record.reset(sun);
    RstOwnerPtr<RstRead> chain(RstReadSunras::create(storage, sun));
    if (!chain) return false;
    chain->header(found.header);
    if (sun->type == RstSunrasHeader::kTypeByteEncoded) found.header.encode_type = RST_ENCODE_SUN_RASTER;
    return true;
}

bool probe_edmics_mmr(InputStorage* storage, uint32_t, Found& found) {
    RstReadEdmicsMMRHeader* mmr = RstReadEdmicsMMR::create(storage);
    if (!mmr) return false;
    found.record.reset(mmr);
    mmr->make_header(found.header);
    found.x_resolution = found.y_resolution = mmr->resolution();
    return true;
}

bool probe_edmics_rlc(InputStorage* storage, uint32_t, Found& found) {
    RstReadEdmicsRLCHeader* rlc = RstReadEdmicsRLC::private_header(storage);
    if (!rlc) return false;
    found.record.reset(rlc);
    rlc->header(found.header);
    found.x_resolution = found.y_resolution = static_cast<int32_t>(rlc->resolution);
    return true;
}

bool probe_cals(InputStorage* storage, uint32_t, Found& found) {
    RstReadCALSRasterHeader* cals = RstReadCALSRaster::private_header(storage);
    if (!cals) return false;
    found.record.reset(cals);
    cals->header(found.header);
    found.x_resolution = found.y_resolution = cals->density;
    return true;
}

// TIFF at the probe's level (nested JPEG streams checked too); the page's own header and
// resolution. The TIFF form of Exif is a TIFF file to the probe.
bool probe_tiff(InputStorage* storage, uint32_t page, Found& found) {
    RstReadTIFFHeader* tiff = RstReadTIFF::private_header(storage, page, kTIFFValidateNested);
    if (!tiff) return false;
    found.record.reset(tiff);
    found.header = tiff->header();
    found.x_resolution = static_cast<int32_t>(tiff->x_resolution());
    found.y_resolution = static_cast<int32_t>(tiff->y_resolution());
    return true;
}

// The JPEG family: the header record's own view and resolution.
bool take_jpeg(RstReadJPEGHeader* jpeg, Found& found) {
    if (!jpeg) return false;
    found.record.reset(jpeg);
    found.header = jpeg->header();
    found.x_resolution = jpeg->x_resolution();
    found.y_resolution = jpeg->y_resolution();
    return true;
}

bool probe_jfif(InputStorage* storage, uint32_t, Found& found) {
    return take_jpeg(RstReadJFIF::private_header(storage), found);
}

bool probe_jpeg_fax(InputStorage* storage, uint32_t, Found& found) {
    RstReadJPEGFaxHeader* fax = RstReadJPEGFax::private_header(storage);
    if (!take_jpeg(fax, found)) return false;
    found.x_resolution = found.y_resolution = fax->fax.resolution;
    return true;
}

// Plain JPEG comes last and has no resolution of its own.
bool probe_jpeg(InputStorage* storage, uint32_t, Found& found) {
    if (!take_jpeg(RstReadJPEG::private_header(storage), found)) return false;
    found.x_resolution = found.y_resolution = 0;
    return true;
}

// Either form of Exif; the record's own view and the resolution of IFD0.
bool probe_exif(InputStorage* storage, uint32_t, Found& found) {
    RstReadExifHeader* exif = RstReadExif::private_header(storage);
    if (!exif) return false;
    found.record.reset(exif);
    found.header = exif->header();
    found.x_resolution = exif->x_resolution();
    found.y_resolution = exif->y_resolution();
    return true;
}

RstReadGIFHeader* probe_gif_entry(InputStorage* storage) { return RstReadGIF23::private_header(storage); }

bool probe_gif(InputStorage* storage, uint32_t, Found& found) {
    RstReadGIFHeader* gif = probe_gif_entry(storage);
    if (!gif) return false;
    found.record.reset(gif);
    found.header = gif->header;
    return true;
}

// Switch indices: 0 TIFF, 4 JPEG family, 5 Exif, 6 BMP, 7 PNG, 8 EDMICS MMR, 9 EDMICS
// run-length, 10 Sun raster, 11 CALS, 12 PDF, 13 GIF. Paged formats (TIFF, PDF) come first.
const FormatRow kFormats[] = {
    {0, RstImageFormat::kTiff, true, &probe_tiff},
    {4, RstImageFormat::kJpeg, false, &probe_jfif},
    {6, RstImageFormat::kBmp, false, &probe_bmp},
    {5, RstImageFormat::kExif, false, &probe_exif},
    {4, RstImageFormat::kJpegFax, false, &probe_jpeg_fax},
    {7, RstImageFormat::kPng, false, &probe_png},
    {10, RstImageFormat::kSunRaster, false, &probe_sunras},
    {8, RstImageFormat::kEdmicsMmr, false, &probe_edmics_mmr},
    {9, RstImageFormat::kEdmicsRunLength, false, &probe_edmics_rlc},
    {11, RstImageFormat::kCalsRaster, false, &probe_cals},
    {13, RstImageFormat::kGif, false, &probe_gif},
    {4, RstImageFormat::kJpeg, false, &probe_jpeg},
};

}  // namespace

RstImageInfo* RstImageInfo::create(InputStorage* storage, uint32_t page) {
    static const char kText[] = "RstImageInfo::create()";
    if (!storage || storage->is_closed() || page == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const int p0 = storage->tell();
    bool switches[RstContext::kFormatSwitches];
    const RstContext* context = rst_context();
    for (int i = 0; i < RstContext::kFormatSwitches; ++i) switches[i] = !context || context->format_switch(i);
    try {
        for (const FormatRow& row : kFormats) {
            if (page > 1 && !row.paged) break;
            if (!switches[row.switch_index]) continue;
            // A storage that cannot rewind fails the entry's own reads, and the entry answers none.
            (void)storage->rewind();
            Found found;
            if (!row.probe(storage, page, found)) continue;
            RstImageInfo* info = new (std::nothrow) RstImageInfo;
            if (!info) {
                storage->seek(p0);
                rst_report(RST_ERROR_MEMORY, kText);
                return nullptr;
            }
            static_cast<RstHeader&>(*info) = found.header;
            info->x_resolution = found.x_resolution;
            info->y_resolution = found.y_resolution;
            info->format.code = row.code;
            info->storage = storage;
            info->pdf_value = row.code == RstImageFormat::kPdf ? found.pdf_value : 0;
            info->private_header = std::move(found.record);
            storage->seek(p0);
            return info;
        }
    } catch (...) {
        storage->seek(p0);
        throw;
    }
    storage->seek(p0);
    if (rst_context()) rst_context()->exchange_status(RST_ERROR_NOT_FORMAT);
    return nullptr;
}

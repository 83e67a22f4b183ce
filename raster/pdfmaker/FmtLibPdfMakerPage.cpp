// The PDF maker's page contents: image XObjects with their filters, colour spaces, white points
// and masks, the content stream that places them, and the page object.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "FmtLibPdfDiag.h"
#include "FmtLibPdfMaker.h"
#include "FmtLibPdfMakerText.h"

namespace {

constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;
constexpr double kMinPoints = 3.0;
constexpr double kMaxPoints = 14400.0;

double clampPoints(double v) { return v < kMinPoints ? kMinPoints : v > kMaxPoints ? kMaxPoints : v; }

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The bytes an AES-encrypted stream of length bytes takes: the vector and the padded data;
// -1 beyond what a file can hold.
int32_t aesLength(int32_t length) {
    const int64_t n = int64_t(length / 16) * 16 + 32;
    return n > 0x7FFFFFFF ? -1 : int32_t(n);
}

bool placed(const FmtLibPdfMakerImageEntry& e) {
    return e.kind != FMTL_PDF_KIND_THUMBNAIL && e.kind != FMTL_PDF_KIND_MASK;
}

// The page's size in points: from its size in 0.01 mm, or from its pixels.
double pagePoints(int32_t hundredths, int32_t pixels, int32_t resolution) {
    return hundredths != 0 ? hundredths * kPointsPerHundredthMm : pixels * 72.0 / resolution;
}

}  // namespace

int32_t FmtLibPdfMakerPageParam(FmtLibPdfMakerParam* pparam) {
    if (pparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerPageParam", "pparam");
    pparam->page.rotate = 0;
    pparam->page.contentNo = 0;
    pparam->page.streamStart = 0;
    pparam->page.resources = 0;
    pparam->page.thumbNo = 0;
    pparam->page.wrapper = 0;
    pparam->image.status = 0;
    pparam->image.count = 0;
    pparam->image.declared = 0;
    pparam->image.start = 0;
    pparam->image.pendingMask = 0;
    pparam->image.thumbnail = 0;
    std::memset(pparam->image.paramTbl, 0, kFmtLibPdfMaxImages * sizeof(FmtLibPdfMakerImageEntry));
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerSetPageParam(FmtLibPdfMakerParam* pparam, const FmtLibPdfMakerPageIn* inparam) {
    if (pparam == nullptr || inparam == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetPageParam", "pparam, inparam");
    if (inparam->rotate % 90 != 0 || inparam->rotate > 270) {
        FmtLibPdfDiag("FmtLibPdfMakerSetPageParam() Rotate error(rotate = %d).\n", inparam->rotate);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    pparam->page.rotate = inparam->rotate;
    pparam->page.width = inparam->pageWidth;
    pparam->page.height = inparam->pageHeight;
    pparam->page.xOffset = inparam->xOffset;
    pparam->page.yOffset = inparam->yOffset;
    return FMTL_PDF_MAKER_OK;
}

void FmtLibPdfMakerYccToRgb(uint8_t* red, uint8_t* green, uint8_t* blue, const uint8_t* color) {
    const double y = color[0], cb = color[1] - 128.0, cr = color[2] - 128.0;
    auto byte = [](double v) {
        const int n = int(v + 0.5);
        return uint8_t(n < 0 ? 0 : n > 255 ? 255 : n);
    };
    *red = byte(y + 1.402 * cr);
    *green = byte(y - (0.34414 * cb + 0.71414 * cr));
    *blue = byte(y + 1.772 * cb);
}

void FmtLibPdfMakerAbcToDouble(double* out, const uint8_t* color, uint8_t colorSpace) {
    for (int i = 0; i < 3; ++i) out[i] = colorSpace == FMTL_PDF_CS_GRAY ? color[0] : color[i];
}

int32_t FmtLibPdfMakerAbcToDoubleRgb(double* red, double* green, double* blue, const uint8_t* color, uint8_t colorSpace) {
    if (colorSpace == FMTL_PDF_CS_RGB) {
        *red = color[0] / 255.0;
        *green = color[1] / 255.0;
        *blue = color[2] / 255.0;
    } else if (colorSpace == FMTL_PDF_CS_YCC) {
        const double y = color[0], cb = color[1] - 128.0, cr = color[2] - 128.0;
        *red = clamp01((y + 1.402 * cr) / 255);
        *green = clamp01((y - (0.34414 * cb + 0.71414 * cr)) / 255);
        *blue = clamp01((y + 1.772 * cb) / 255);
    } else {
        FmtLibPdfDiag("FmtLibPdfMakerAbcToDoubleRgb() Unknown Color Space(cs = %d).\n", colorSpace);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    return FMTL_PDF_MAKER_OK;
}

void FmtLibPdfMakerProcessWhitePoint(char* out, const uint8_t* white, uint8_t colorSpace) {
    out[0] = 0;
    double w[3];
    const char* name = nullptr;
    if (colorSpace == FMTL_PDF_CS_GRAY) {
        FmtLibPdfMakerAbcToDouble(w, white, colorSpace);
        name = "CalGray";
    } else if (colorSpace == FMTL_PDF_CS_RGB) {
        FmtLibPdfMakerAbcToDouble(w, white, colorSpace);
        name = "CalRGB";
    } else if (colorSpace == FMTL_PDF_CS_YCC) {
        uint8_t rgb[3];
        FmtLibPdfMakerYccToRgb(&rgb[0], &rgb[1], &rgb[2], white);
        FmtLibPdfMakerAbcToDouble(w, rgb, FMTL_PDF_CS_RGB);
        name = "CalRGB";
    } else {
        FmtLibPdfDiag("FmtLibPdfMakerProcessWhitePoint() Unknown Color Space(cs = %d).\n", colorSpace);
        return;
    }
    std::snprintf(out, kFmtLibPdfMakerLine, "/%s << /WhitePoint [ %.4f %.4f %.4f ] >>\n", name, w[0], w[1], w[2]);
}

int32_t FmtLibPdfMakerImageHeader(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const FmtLibPdfImageParam* image) {
    if (pparam == nullptr || pbuf == nullptr || image == nullptr)
        return FmtLibPdfMakerDataError("FmtLibPdfMakerImageHeader", "pparam, pbuf");
    auto& im = pparam->image;
    if (im.status != 0 && im.status != 3) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerImageHeader", pparam);
    // Thumbnails are not written and take no entry.
    im.thumbnail = image->kind == FMTL_PDF_KIND_THUMBNAIL;
    if (im.thumbnail) {
        im.status = 1;
        return FMTL_PDF_MAKER_OK;
    }
    if (im.count >= kFmtLibPdfMaxImages) {
        FmtLibPdfDiag("FmtLibPdfMakerImageHeader() Image num error(image_num = %d).\n", im.count + 1);
        FmtLibPdfDiag("FmtLibPdfMakerImageHeader() Image num error(max_num = %d).\n", kFmtLibPdfMaxImages);
        return FMTL_PDF_MAKER_ERR_OUTPUT;
    }
    if (image->kind == FMTL_PDF_KIND_MASK && im.pendingMask != 0) {
        FmtLibPdfDiag("FmtLibPdfMakerImageHeader() Image Mask Sequence Error.\n");
        return FMTL_PDF_MAKER_ERR_OUTPUT;
    }
    const bool mask = image->kind == FMTL_PDF_KIND_MASK || image->kind == FMTL_PDF_KIND_STENCIL;
    const char* space = nullptr;
    bool white = false;
    if (!mask) {
        switch (image->colorSpace) {
        case FMTL_PDF_CS_BILEVEL: space = "/DeviceGray"; break;
        case FMTL_PDF_CS_GRAY:
            space = "/DeviceGray";
            white = image->white[0] != 255;
            break;
        case FMTL_PDF_CS_RGB:
            space = "/DeviceRGB";
            white = image->white[0] != 255 && image->white[1] != 255 && image->white[2] != 255;
            break;
        case FMTL_PDF_CS_YCC:
            space = "/DeviceRGB";
            white = image->white[0] != 255 && image->white[1] != 128 && image->white[2] != 128;
            break;
        default:
            FmtLibPdfDiag("FmtLibPdfMakerImageHeader() Data error(color space = %d).\n", image->colorSpace);
            return FMTL_PDF_MAKER_ERR_DATA;
        }
    }
    char filter[96];
    switch (image->compression) {
    case FMTL_PDF_COMP_JPEG: std::snprintf(filter, sizeof filter, "/Filter /DCTDecode\n"); break;
    case FMTL_PDF_COMP_CCITT_1D:
        std::snprintf(filter, sizeof filter,
                      "/Filter /CCITTFaxDecode /DecodeParms << /K 0 /Columns %d /EndOfLine true >>\n", image->width);
        break;
    case FMTL_PDF_COMP_CCITT_2D:
        std::snprintf(filter, sizeof filter, "/Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns %d >>\n",
                      image->width);
        break;
    case FMTL_PDF_COMP_HEX: std::snprintf(filter, sizeof filter, "/Filter /ASCIIHexDecode\n"); break;
    default:
        FmtLibPdfDiag("FmtLibPdfMakerImageHeader() Data error(compression = %d).\n", image->compression);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    if (image->length < 0 || (pparam->enc.aes && aesLength(image->length) < 0))
        return FmtLibPdfMakerDataError("FmtLibPdfMakerImageHeader", "length");
    im.status = 1;
    FmtLibPdfMakerImageEntry& entry = im.paramTbl[im.count];
    int32_t number = 0;
    if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 1, &number)) return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf,
                                        "/Type /XObject\n/Subtype /Image\n/Width %d\n/Height %d\n/BitsPerComponent %d\n",
                                        image->width, image->height, image->bits))
        return rc;
    if (im.pendingMask != 0 && image->kind == FMTL_PDF_KIND_IMAGE) {
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Mask %d 0 R\n", im.pendingMask)) return rc;
        im.pendingMask = 0;
    } else if (image->kind == FMTL_PDF_KIND_MASK) {
        im.pendingMask = number;
    }
    if (mask) {
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/ImageMask true\n")) return rc;
    } else {
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/ColorSpace %s\n", space)) return rc;
        if (white) {
            char text[kFmtLibPdfMakerLine];
            FmtLibPdfMakerProcessWhitePoint(text, image->white, image->colorSpace);
            if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "%s", text)) return rc;
        }
    }
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "%s", filter)) return rc;
    const int32_t length = image->length;
    int32_t rc = length != 0 ? FmtLibPdfMakerEmit(pparam, pbuf, "/Length %d\n", pparam->enc.aes ? aesLength(length) : length)
                             : FmtLibPdfMakerEmit(pparam, pbuf, "/Length %d 0 R\n", number + 1);
    if (rc != 0) return rc;
    if (int32_t rc2 = FmtLibPdfMakerEmit(pparam, pbuf, ">>\nstream\n")) return rc2;
    entry.objno = number;
    entry.kind = uint8_t(image->kind);
    entry.width = image->width;
    entry.height = image->height;
    entry.colorSpace = image->colorSpace;
    std::memcpy(entry.color, image->color, 3);
    entry.x = image->x;
    entry.y = image->y;
    entry.w = image->w;
    entry.h = image->h;
    im.declared = length;
    im.start = pparam->object.fileSize;
    ++im.count;
    const bool colour = image->kind == FMTL_PDF_KIND_IMAGE &&
                        (image->colorSpace == FMTL_PDF_CS_RGB || image->colorSpace == FMTL_PDF_CS_YCC);
    pparam->page.resources |= colour ? 2 : 1;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerImageData(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const uint8_t* data, int32_t size) {
    if (pparam == nullptr || pbuf == nullptr || data == nullptr || size < 0)
        return FmtLibPdfMakerDataError("FmtLibPdfMakerImageData", "pparam, pbuf");
    if (!FmtLibPdfMakerImageOpen(pparam)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerImageData", pparam);
    pparam->image.status = 2;
    if (pparam->image.thumbnail || size == 0) return FMTL_PDF_MAKER_OK;
    return FmtLibPdfMakerPutDataMain(pparam, pbuf, data, size, pparam->image.paramTbl[pparam->image.count - 1].objno, FMTL_PDF_ENC_STREAM_IMAGE, 1, 1) == 0
               ? FMTL_PDF_MAKER_OK
               : FMTL_PDF_MAKER_ERR_OUTPUT;
}

int32_t FmtLibPdfMakerImageTrailer(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerImageTrailer", "pparam, pbuf");
    auto& im = pparam->image;
    if (im.status != 2) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerImageTrailer", pparam);
    im.status = 3;
    if (im.thumbnail) return FMTL_PDF_MAKER_OK;
    const int32_t objno = im.paramTbl[im.count - 1].objno;
    if (int32_t rc = FmtLibPdfMakerEndStream(pparam, pbuf, objno)) return rc;
    const int32_t counted = pparam->object.fileSize - im.start;
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "\nendstream\nendobj\n")) return rc;
    if (im.declared == 0) {
        im.declared = counted;
        int32_t number = 0;
        if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 0, &number)) return rc;
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "%d\nendobj\n", counted)) return rc;
        return FMTL_PDF_MAKER_OK;
    }
    const int32_t expected = pparam->enc.aes ? aesLength(im.declared) : im.declared;
    if (counted != expected) {
        FmtLibPdfDiag("FmtLibPdfMakerImageTrailer() Data error(Image length = %d).\n", im.declared);
        FmtLibPdfDiag("FmtLibPdfMakerImageTrailer() Data error(Count length = %d).\n", counted);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerPageContent(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, int32_t, int32_t H, int32_t rx,
                                  int32_t ry) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerPageContent", "pparam, pbuf");
    if (pparam->image.declared == 0) {
        FmtLibPdfDiag("FmtLibPdfMakerPageContent() Sequence(Need image data for ContentStreams).\n");
        return FMTL_PDF_MAKER_ERR_SEQUENCE;
    }
    if (FmtLibPdfMakerImageOpen(pparam)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerPageContent", pparam);
    if (rx <= 0 || ry <= 0) return FmtLibPdfMakerDataError("FmtLibPdfMakerPageContent", "resolution");
    auto& pg = pparam->page;
    int32_t first = 0;
    if (pparam->resume < 0) {
        int32_t number = 0;
        if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 1, &number)) return rc;
        pg.contentNo = number;
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Length %d 0 R\n>>\nstream\n", number + 1)) return rc;
        pg.streamStart = pparam->object.fileSize;
        const double tx = pg.xOffset * kPointsPerHundredthMm;
        double ty = 0, points = 0;
        if (pg.height != 0) {
            points = pg.height * kPointsPerHundredthMm;
            ty = ((double(pg.height) - pg.yOffset) / 2540.0 - double(H) / ry) * 72.0;
        } else {
            points = H * 72.0 / ry;
            ty = -(pg.yOffset * kPointsPerHundredthMm);
        }
        // The media box is clamped likewise, so the image stays at the page's top edge.
        if (points < kMinPoints) ty += kMinPoints - points;
        if (points > kMaxPoints) ty += kMaxPoints - points;
        if (tx != 0 || ty != 0) {
            if (int32_t rc = FmtLibPdfMakerEmitStream(pparam, pbuf, pg.contentNo, "q\n1.00 0 0 1.00 %.2f %.2f cm\n", tx, ty))
                return rc;
            pg.wrapper = 1;
        }
    } else {
        first = pparam->resume;
        pparam->resume = -1;
    }
    for (int32_t i = first; i < pparam->image.count; ++i) {
        const auto& e = pparam->image.paramTbl[i];
        if (!placed(e)) continue;
        if (pbuf->size - pbuf->fill < kFmtLibPdfMakerRoom) {
            pparam->resume = i;
            return FMTL_PDF_MAKER_AGAIN;
        }
        if (int32_t rc = FmtLibPdfMakerEmitStream(pparam, pbuf, pg.contentNo, "q\n")) return rc;
        if (e.kind == FMTL_PDF_KIND_STENCIL) {
            int32_t rc = 0;
            if (e.colorSpace == FMTL_PDF_CS_GRAY) {
                rc = FmtLibPdfMakerEmitStream(pparam, pbuf, pg.contentNo, "%.4f g\n", e.color[0] / 255.0);
            } else {
                double r = 0, g = 0, b = 0;
                if (FmtLibPdfMakerAbcToDoubleRgb(&r, &g, &b, e.color, e.colorSpace) != 0) return FMTL_PDF_MAKER_ERR_DATA;
                rc = FmtLibPdfMakerEmitStream(pparam, pbuf, pg.contentNo, "%.4f %.4f %.4f rg\n", r, g, b);
            }
            if (rc != 0) return rc;
        }
        if (int32_t rc = FmtLibPdfMakerEmitStream(pparam, pbuf, pg.contentNo, "%.2f 0 0 %.2f %.2f %.2f cm\n/Im%d Do\nQ\n",
                                                  e.w * 72.0 / rx, e.h * 72.0 / ry, e.x * 72.0 / rx,
                                                  (double(H) - e.y - e.h) * 72.0 / ry, e.objno))
            return rc;
    }
    if (pg.wrapper) {
        if (int32_t rc = FmtLibPdfMakerEmitStream(pparam, pbuf, pg.contentNo, "Q\n")) return rc;
        pg.wrapper = 0;
    }
    if (int32_t rc = FmtLibPdfMakerEndStream(pparam, pbuf, pg.contentNo)) return rc;
    const int32_t length = pparam->object.fileSize - pg.streamStart;
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "\nendstream\nendobj\n")) return rc;
    int32_t number = 0;
    if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 0, &number)) return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "%d\nendobj\n", length)) return rc;
    pparam->image.declared = 0;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerPagePage(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, int32_t W, int32_t H, int32_t rx,
                               int32_t ry) {
    if (pparam == nullptr || pbuf == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerPagePage", "pparam, pbuf");
    auto& pg = pparam->page;
    if (pg.contentNo == 0) {
        FmtLibPdfDiag("FmtLibPdfMakerPagePage() Sequence(Need ContentStreams for PageObject).\n");
        return FMTL_PDF_MAKER_ERR_SEQUENCE;
    }
    if (FmtLibPdfMakerImageOpen(pparam)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerPagePage", pparam);
    if (rx <= 0 || ry <= 0) return FmtLibPdfMakerDataError("FmtLibPdfMakerPagePage", "resolution");
    int32_t first = 0;
    if (pparam->resume < 0) {
        if (pg.num >= pg.maxPages) {
            FmtLibPdfDiag("FmtLibPdfMakerPagePage() Page error(page = %d).\n", pg.num + 1);
            FmtLibPdfDiag("FmtLibPdfMakerPagePage() Page error(max_page = %d).\n", pg.maxPages);
            return FMTL_PDF_MAKER_ERR_OUTPUT;
        }
        int32_t number = 0;
        if (int32_t rc = FmtLibPdfMakerObjectStart(pparam, pbuf, 1, &number)) return rc;
        pg.objnoTbl[pg.num] = number;
        const double width = clampPoints(pagePoints(pg.width, W, rx));
        const double height = clampPoints(pagePoints(pg.height, H, ry));
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Type /Page\n/MediaBox [ 0.00 0.00 %.2f %.2f ]\n", width, height))
            return rc;
        if (pparam->sig.on && pg.num == pparam->sig.page - 1) {
            if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Annots %d 0 R\n", 5)) return rc;
            pparam->sig.rotate = pg.rotate;
            pparam->sig.mediaWidth = width;
            pparam->sig.mediaHeight = height;
        }
        const char* procSet = pg.resources == 1   ? "/ProcSet [ /PDF /ImageB ]\n"
                              : pg.resources == 2 ? "/ProcSet [ /PDF /ImageC ]\n"
                                                  : "/ProcSet [ /PDF /ImageB /ImageC ]\n";
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Contents %d 0 R\n/Parent %d 0 R\n/Rotate %d\n/Resources <<\n%s/XObject <<\n",
                                            pg.contentNo, 3, pg.rotate, procSet))
            return rc;
    } else {
        first = pparam->resume;
        pparam->resume = -1;
    }
    for (int32_t i = first; i < pparam->image.count; ++i) {
        const auto& e = pparam->image.paramTbl[i];
        if (!placed(e)) continue;
        if (pbuf->size - pbuf->fill < kFmtLibPdfMakerRoom) {
            pparam->resume = i;
            return FMTL_PDF_MAKER_AGAIN;
        }
        if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, "/Im%d %d 0 R\n", e.objno, e.objno)) return rc;
    }
    if (int32_t rc = FmtLibPdfMakerEmit(pparam, pbuf, ">>\n>>\n")) return rc;
    if (int32_t rc = FmtLibPdfMakerObjectEnd(pparam, pbuf, 1)) return rc;
    ++pg.num;
    pg.contentNo = 0;
    return FMTL_PDF_MAKER_OK;
}

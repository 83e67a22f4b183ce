// The PDF maker's input parser: one coded image, or an IMS stream read as little-endian words
// from the caller's chunks in place; only a record or terminator cut by a chunk's end is
// gathered in a small buffer.
#include "FmtLibPdfParser.h"

#include <cstdlib>
#include <cstring>

#include "FmtLibPdfDiag.h"

namespace {

constexpr uint32_t kImsMagic = 0x736D692E;  // ".ims"
constexpr uint32_t kImsVersion = 0x10000;
constexpr uint32_t kTerminator = 0xDEADFEED;
constexpr int32_t kTerminatorBytes = 8;

enum : uint8_t {
    kIdle = 0,
    kWaitHeader = 1,
    kHeaderRead = 2,
    kDescribed = 3,
    kInData = 4,
    kBetween = 5,
    kDone = 6,
    kCut = 7,
};

int32_t dataError(const char* function, const char* what) {
    FmtLibPdfDiag("%s() Data error(%s).\n", function, what);
    return FMTL_PDF_PARSER_ERR_DATA;
}

int32_t statusError(const char* function, uint8_t status) {
    FmtLibPdfDiag("%s() Status error(status = %d).\n", function, status);
    return FMTL_PDF_PARSER_ERR_STATUS;
}

// Words from bytes in place: the chunk or the gathered record.
struct Words {
    const uint8_t* data;
    int32_t fill;
    int32_t offset;

    int32_t get(uint32_t* out) {
        if (fill - offset < 4) {
            FmtLibPdfDiag("FmtLibPdfParserImsGet4Byte() fill = %d.\n", fill);
            FmtLibPdfDiag("FmtLibPdfParserImsGet4Byte() offset = %d.\n", offset);
            return FMTL_PDF_PARSER_ERR_SHORT;
        }
        const uint8_t* p = data + offset;
        *out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        offset += 4;
        return 0;
    }
};

bool recordType(uint32_t type) {
    return type == FMTL_PDF_KIND_IMAGE || type == FMTL_PDF_KIND_MASK || type == FMTL_PDF_KIND_STENCIL ||
           type == FMTL_PDF_KIND_THUMBNAIL;
}

int32_t readHeader(Words& w, FmtLibPdfParserParam* p) {
    uint32_t v[7];
    for (uint32_t& x : v) {
        if (int32_t rc = w.get(&x)) return rc;
    }
    const int32_t xdim = int32_t(v[2]), ydim = int32_t(v[3]), xres = int32_t(v[4]), yres = int32_t(v[5]);
    const char* f = "FmtLibPdfParserImsGetHeader()";
    if (v[0] != kImsMagic) FmtLibPdfDiag("%s Magic_Number(0x%x).\n", f, v[0]);
    else if (v[1] > kImsVersion) FmtLibPdfDiag("%s Version_Number(0x%x).\n", f, v[1]);
    else if (xdim < 1 || xdim > kFmtLibPdfMaxWidth) FmtLibPdfDiag("%s X_dim = %d.\n", f, xdim);
    else if (ydim < 1) FmtLibPdfDiag("%s Y_dim = %d.\n", f, ydim);
    else if (xres < 0) FmtLibPdfDiag("%s X_res = %d.\n", f, xres);
    else if (yres < 0) FmtLibPdfDiag("%s Y_res = %d.\n", f, yres);
    else if (v[6] < 1 || v[6] > 4) FmtLibPdfDiag("%s SubSampling(%d).\n", f, int32_t(v[6]));
    else {
        p->width = xdim;
        p->height = ydim;
        p->resx = xres;
        p->resy = yres;
        return 0;
    }
    return FMTL_PDF_PARSER_ERR_HEADER;
}

// The 16 words after Object_type, checked before any is used.
int32_t readParameters(Words& w, FmtLibPdfParserParam* p) {
    uint32_t v[16];
    for (uint32_t& x : v) {
        if (int32_t rc = w.get(&x)) return rc;
    }
    const int32_t W = int32_t(v[4]), H = int32_t(v[5]), lineBytes = int32_t(v[6]), compression = int32_t(v[7]);
    const int32_t space = int32_t(v[8]), numBytes = int32_t(v[15]);
    const char* f = "FmtLibPdfParserImsGetParameters()";
    if (W < 1 || W > kFmtLibPdfMaxWidth) {
        FmtLibPdfDiag("%s W = %d.\n", f, W);
        return FMTL_PDF_PARSER_ERR_RECORD;
    }
    if (H < 1) {
        FmtLibPdfDiag("%s H = %d.\n", f, H);
        return FMTL_PDF_PARSER_ERR_RECORD;
    }
    if (!(compression == FMTL_PDF_COMP_CCITT_2D || compression == FMTL_PDF_COMP_JPEG ||
          (compression == FMTL_PDF_COMP_HEX && lineBytes >= W))) {
        FmtLibPdfDiag("%s Compression(%d).\n", f, compression);
        return FMTL_PDF_PARSER_ERR_RECORD;
    }
    if (space != FMTL_PDF_CS_GRAY && space != FMTL_PDF_CS_RGB && space != FMTL_PDF_CS_YCC) {
        FmtLibPdfDiag("%s Color_space(%d).\n", f, space);
        return FMTL_PDF_PARSER_ERR_RECORD;
    }
    for (int i = 0; i < 3; ++i) {
        if (int32_t(v[9 + i]) < 0 || int32_t(v[9 + i]) > 256) {
            FmtLibPdfDiag("%s Est_object_white_Sep[%d] = %d.\n", f, i, int32_t(v[9 + i]));
            return FMTL_PDF_PARSER_ERR_RECORD;
        }
        if (int32_t(v[12 + i]) < 0 || int32_t(v[12 + i]) > 256) {
            FmtLibPdfDiag("%s Sep[%d] = %d.\n", f, i, int32_t(v[12 + i]));
            return FMTL_PDF_PARSER_ERR_RECORD;
        }
    }
    if (numBytes < 0) {
        FmtLibPdfDiag("%s NumBytes = %d.\n", f, numBytes);
        return FMTL_PDF_PARSER_ERR_RECORD;
    }
    FmtLibPdfImageParam& im = p->image;
    im.x = int32_t(v[0]);
    im.y = int32_t(v[1]);
    im.w = int32_t(v[2]);
    im.h = int32_t(v[3]);
    im.width = W;
    im.height = H;
    im.lineBytes = lineBytes;
    im.compression = uint8_t(compression);
    im.colorSpace = uint8_t(space);
    for (int i = 0; i < 3; ++i) {
        im.white[i] = uint8_t(v[9 + i]);
        im.color[i] = uint8_t(v[12 + i]);
    }
    im.length = numBytes;
    im.bits = compression == FMTL_PDF_COMP_CCITT_2D ? 1 : 8;
    p->delivered = 0;
    return 0;
}

int32_t readTrailer(Words& w, FmtLibPdfParserParam* p) {
    uint32_t count = 0;
    if (int32_t rc = w.get(&count)) return rc;
    if (int64_t(int32_t(count)) != int64_t(p->objects) + 1) {
        FmtLibPdfDiag("FmtLibPdfParserImsGetTrailer() NumObjects = %d ImageCntNum = %d.\n", int32_t(count), p->objects);
        return FMTL_PDF_PARSER_ERR_TRAILER;
    }
    p->status = kDone;
    return 0;
}

Words chunk(FmtLibPdfParserParam* p) { return {p->inbuf.data, p->inbuf.fill, p->inbuf.offset}; }

// Keeps the rest of the chunk for the record it begins.
int32_t keepCut(FmtLibPdfParserParam* p) {
    const int32_t left = p->inbuf.fill - p->inbuf.offset;
    std::memcpy(p->tmp + p->tmpFill, p->inbuf.data + p->inbuf.offset, size_t(left));
    p->tmpFill += left;
    p->inbuf.offset = p->inbuf.fill;
    p->status = kCut;
    return FMTL_PDF_PARSER_NEED_DATA;
}

int32_t getParam(FmtLibPdfParserParam* p) {
    const int32_t left = p->inbuf.fill - p->inbuf.offset;
    // A record's type word may itself be cut when the chunks are not whole words.
    if (left < 4) return keepCut(p);
    Words w = chunk(p);
    uint32_t type = 0;
    w.get(&type);
    if (recordType(type)) {
        if (left < kFmtLibPdfImsRecord) return keepCut(p);
        p->image = {};
        p->image.kind = int32_t(type);
        if (int32_t rc = readParameters(w, p)) return rc;
        p->inbuf.offset = w.offset;
        p->status = kDescribed;
        ++p->objects;
        return FMTL_PDF_PARSER_IMAGE;
    }
    if (type == kTerminator) {
        if (left < kTerminatorBytes) return keepCut(p);
        if (int32_t rc = readTrailer(w, p)) return rc;
        p->inbuf.offset = w.offset;
        return FMTL_PDF_PARSER_NEED_DATA;
    }
    FmtLibPdfDiag("FmtLibPdfParserImsGetParam() Object_type = %d.\n", int32_t(type));
    return FMTL_PDF_PARSER_ERR_RECORD;
}

// A record or terminator begun in an earlier chunk, completed from this one.
int32_t getParamTmpbuf(FmtLibPdfParserParam* p) {
    auto take = [p](int32_t want) {
        const int32_t left = p->inbuf.fill - p->inbuf.offset;
        const int32_t n = want - p->tmpFill < left ? want - p->tmpFill : left;
        if (n > 0) {
            std::memcpy(p->tmp + p->tmpFill, p->inbuf.data + p->inbuf.offset, size_t(n));
            p->tmpFill += n;
            p->inbuf.offset += n;
        }
        return p->tmpFill >= want;
    };
    if (!take(4)) return FMTL_PDF_PARSER_NEED_DATA;
    Words w{p->tmp, p->tmpFill, 0};
    uint32_t type = 0;
    w.get(&type);
    if (recordType(type)) {
        if (!take(kFmtLibPdfImsRecord)) return FMTL_PDF_PARSER_NEED_DATA;
        w.fill = p->tmpFill;
        p->image = {};
        p->image.kind = int32_t(type);
        if (int32_t rc = readParameters(w, p)) return rc;
        p->tmpFill = 0;
        p->status = kDescribed;
        ++p->objects;
        return FMTL_PDF_PARSER_IMAGE;
    }
    if (type == kTerminator) {
        if (!take(kTerminatorBytes)) return FMTL_PDF_PARSER_NEED_DATA;
        w.fill = p->tmpFill;
        p->tmpFill = 0;
        return readTrailer(w, p) == 0 ? FMTL_PDF_PARSER_NEED_DATA : FMTL_PDF_PARSER_ERR_TRAILER;
    }
    FmtLibPdfDiag("FmtLibPdfParserImsGetParamTmpbuf() Object_type = %d.\n", int32_t(type));
    return FMTL_PDF_PARSER_ERR_RECORD;
}

int32_t getData(FmtLibPdfParserParam* p, const uint8_t** data, int32_t* size) {
    const int32_t left = p->inbuf.fill - p->inbuf.offset;
    const int32_t outstanding = p->image.length - p->delivered;
    *data = p->inbuf.data + p->inbuf.offset;
    if (outstanding > left) {
        *size = left;
        p->delivered += left;
        p->inbuf.offset = p->inbuf.fill;
        return FMTL_PDF_PARSER_DATA;
    }
    *size = outstanding;
    p->delivered += outstanding;
    p->inbuf.offset += outstanding;
    p->status = kBetween;
    p->padding = (4 - p->image.length % 4) % 4;
    return FMTL_PDF_PARSER_LAST_DATA;
}

}  // namespace

int32_t FmtLibPdfParserInit(FmtLibPdfParserParam* pparam) {
    if (pparam == nullptr) return dataError("FmtLibPdfParserInit", "pparam");
    std::memset(pparam, 0, sizeof *pparam);
    pparam->tmp = static_cast<uint8_t*>(std::calloc(1, kFmtLibPdfImsRecord));
    if (pparam->tmp == nullptr) {
        FmtLibPdfDiag("FmtLibPdfParserInit() malloc() error(tmpbuf.buf).\n");
        return FMTL_PDF_PARSER_ERR_MEMORY;
    }
    pparam->inbuf.size = kFmtLibPdfInbufSize;
    return 0;
}

int32_t FmtLibPdfParserEnd(FmtLibPdfParserParam* pparam) {
    if (pparam == nullptr) return dataError("FmtLibPdfParserEnd", "pparam");
    std::free(pparam->tmp);
    pparam->tmp = nullptr;
    return 0;
}

int32_t FmtLibPdfParserInitParam(FmtLibPdfParserParam* pparam) {
    if (pparam == nullptr) return dataError("FmtLibPdfParserInitParam", "pparam");
    uint8_t* tmp = pparam->tmp;
    std::memset(pparam, 0, sizeof *pparam);
    pparam->tmp = tmp;
    if (tmp != nullptr) std::memset(tmp, 0, kFmtLibPdfImsRecord);
    pparam->inbuf.size = kFmtLibPdfInbufSize;
    return 0;
}

int32_t FmtLibPdfParserGetInbufSize(FmtLibPdfParserParam* pparam, int32_t* size) {
    if (pparam == nullptr || size == nullptr) return dataError("FmtLibPdfParserGetInbufSize", "pparam, size");
    *size = kFmtLibPdfInbufSize;
    return 0;
}

namespace {

int32_t setOneImage(FmtLibPdfParserParam* p, const FmtLibPdfParserInParam& in) {
    p->status = kDescribed;
    const char* f = "FmtLibPdfParserSetParamOneLayer()";
    if (in.image_size < 0) {
        FmtLibPdfDiag("%s image_size = %d.\n", f, in.image_size);
        FmtLibPdfDiag("%s max_size = %d.\n", f, 2147483647);
        return FMTL_PDF_PARSER_ERR_DATA;
    }
    if (in.width < 1 || in.width > kFmtLibPdfMaxWidth) {
        FmtLibPdfDiag("%s width = %d.\n", f, in.width);
        return FMTL_PDF_PARSER_ERR_DATA;
    }
    if (in.height < 1) {
        FmtLibPdfDiag("%s height = %d.\n", f, in.height);
        return FMTL_PDF_PARSER_ERR_DATA;
    }
    FmtLibPdfImageParam im{};
    if (in.ColorSpace == 0 && in.ComponentsPerPixel == 1 && in.BitsPerComponent == 1) {
        im.kind = FMTL_PDF_KIND_BILEVEL;
        im.bits = 1;
        im.colorSpace = FMTL_PDF_CS_BILEVEL;
        if (in.compression == 3) im.compression = FMTL_PDF_COMP_CCITT_1D;
        else if (in.compression == 4) im.compression = FMTL_PDF_COMP_CCITT_2D;
        else {
            FmtLibPdfDiag("%s compression = JPEG.\n", f);
            return FMTL_PDF_PARSER_ERR_DATA;
        }
    } else {
        if (in.ColorSpace == 1 && in.ComponentsPerPixel == 1 && in.BitsPerComponent == 8) {
            im.colorSpace = FMTL_PDF_CS_GRAY;
        } else if (in.ColorSpace == 2 && in.ComponentsPerPixel == 3 && in.BitsPerComponent == 8) {
            im.colorSpace = FMTL_PDF_CS_YCC;
        } else {
            FmtLibPdfDiag("%s ColorSpace = %d.\n", f, in.ColorSpace);
            FmtLibPdfDiag("%s ComponentsPerPixel = %d.\n", f, in.ComponentsPerPixel);
            FmtLibPdfDiag("%s BitsPerComponent = %d.\n", f, in.BitsPerComponent);
            return FMTL_PDF_PARSER_ERR_DATA;
        }
        if (in.compression != 7) {
            FmtLibPdfDiag("%s compression = %d(MH, MMR).\n", f, in.compression);
            return FMTL_PDF_PARSER_ERR_DATA;
        }
        im.kind = FMTL_PDF_KIND_IMAGE;
        im.compression = FMTL_PDF_COMP_JPEG;
        im.bits = 8;
    }
    if (in.resx < 0 || in.resy < 0) {
        FmtLibPdfDiag("%s res.x = %d, res.y = %d.\n", f, in.resx, in.resy);
        return FMTL_PDF_PARSER_ERR_DATA;
    }
    p->width = in.width;
    p->height = in.height;
    p->resx = in.resx;
    p->resy = in.resy;
    im.width = im.w = in.width;
    im.height = im.h = in.height;
    im.white[0] = im.white[1] = im.white[2] = 255;
    im.length = in.image_size;
    p->image = im;
    p->delivered = 0;
    return 0;
}

}  // namespace

int32_t FmtLibPdfParserSetParam(FmtLibPdfParserParam* pparam, const FmtLibPdfParserInParam* inparam) {
    if (pparam == nullptr || inparam == nullptr) return dataError("FmtLibPdfParserSetParam", "pparam, inparam");
    if (pparam->status != kIdle) return statusError("FmtLibPdfParserSetParam", pparam->status);
    switch (inparam->type) {
    case FMTL_PDF_INPUT_ONE_IMAGE:
        pparam->type = inparam->type;
        return setOneImage(pparam, *inparam);
    case FMTL_PDF_INPUT_IMS:
        pparam->type = inparam->type;
        pparam->status = kWaitHeader;
        return 0;
    default:
        FmtLibPdfDiag("FmtLibPdfParserSetParam() Data type error(type = %d).\n", inparam->type);
        return FMTL_PDF_PARSER_ERR_DATA;
    }
}

int32_t FmtLibPdfParserSetData(FmtLibPdfParserParam* pparam, const uint8_t* data, int32_t size) {
    if (pparam == nullptr) return dataError("FmtLibPdfParserSetData", "pparam");
    if (pparam->status == kIdle) return statusError("FmtLibPdfParserSetData", pparam->status);
    if (data == nullptr || size < 1 || size > pparam->inbuf.size) {
        FmtLibPdfDiag("FmtLibPdfParserSetData() Data error(size = %d).\n", size);
        FmtLibPdfDiag("FmtLibPdfParserSetData() Data error(inbuf_size = %d).\n", pparam->inbuf.size);
        return FMTL_PDF_PARSER_ERR_DATA;
    }
    pparam->inbuf.data = data;
    pparam->inbuf.fill = size;
    pparam->inbuf.offset = 0;
    // The padding after an object's data may fall into this chunk.
    if (pparam->padding > 0) {
        const int32_t skip = pparam->padding < size ? pparam->padding : size;
        pparam->inbuf.offset = skip;
        pparam->padding -= skip;
    }
    if (pparam->status == kWaitHeader) {
        Words w = chunk(pparam);
        if (int32_t rc = readHeader(w, pparam)) return rc;
        pparam->inbuf.offset = w.offset;
        pparam->status = kHeaderRead;
    }
    return 0;
}

int32_t FmtLibPdfParserGetImage(FmtLibPdfParserParam* pparam, FmtLibPdfImageParam* pimage, const uint8_t** data,
                                int32_t* size) {
    if (pparam == nullptr || pimage == nullptr) return dataError("FmtLibPdfParserGetImage", "pparam, pimage");
    if (data == nullptr || size == nullptr) return dataError("FmtLibPdfParserGetImage", "data, size");
    if (pparam->status == kIdle || pparam->status == kDone) return statusError("FmtLibPdfParserGetImage", pparam->status);
    *data = nullptr;
    *size = 0;
    // An object without data ends at once, wherever the chunk stands.
    const bool emptyObject = pparam->type == FMTL_PDF_INPUT_IMS && pparam->status == kInData &&
                             pparam->image.length == pparam->delivered;
    if (pparam->inbuf.offset >= pparam->inbuf.fill && !emptyObject) return FMTL_PDF_PARSER_NEED_DATA;
    int32_t rc = 0;
    if (pparam->type == FMTL_PDF_INPUT_ONE_IMAGE) {
        if (pparam->status == kDescribed) {
            rc = FMTL_PDF_PARSER_IMAGE;
        } else if (pparam->status == kInData) {
            // The last piece is not marked: the caller ends the image when its input ends.
            const int32_t left = pparam->inbuf.fill - pparam->inbuf.offset;
            if (pparam->delivered > 0x7FFFFFFF - left) {
                FmtLibPdfDiag("FmtLibPdfParserGetImageOneLayer() image_size = %d + %d.\n", pparam->delivered, left);
                return FMTL_PDF_PARSER_ERR_DATA;
            }
            *data = pparam->inbuf.data + pparam->inbuf.offset;
            *size = left;
            pparam->inbuf.offset = pparam->inbuf.fill;
            pparam->delivered += left;
            return FMTL_PDF_PARSER_DATA;
        } else {
            return statusError("FmtLibPdfParserGetImageOneLayer", pparam->status);
        }
    } else {
        switch (pparam->status) {
        case kWaitHeader: return FMTL_PDF_PARSER_NEED_DATA;
        case kHeaderRead:
        case kBetween: rc = getParam(pparam); break;
        case kInData: rc = getData(pparam, data, size); break;
        case kCut: rc = getParamTmpbuf(pparam); break;
        default: return statusError("FmtLibPdfParserGetImageIms", pparam->status);
        }
        if (rc == FMTL_PDF_PARSER_LAST_DATA && pparam->padding > 0) {
            const int32_t left = pparam->inbuf.fill - pparam->inbuf.offset;
            const int32_t skip = pparam->padding < left ? pparam->padding : left;
            pparam->inbuf.offset += skip;
            pparam->padding -= skip;
        }
    }
    if (pparam->status == kDescribed) {
        *pimage = pparam->image;
        pparam->status = kInData;
    }
    return rc;
}

int32_t FmtLibPdfParserGetPageParam(FmtLibPdfParserParam* pparam, int32_t* media_size, int32_t* res) {
    if (pparam == nullptr || media_size == nullptr || res == nullptr)
        return dataError("FmtLibPdfParserGetPageParam", "pparam, media_size, rotate, res");
    if (pparam->status == kIdle) return statusError("FmtLibPdfParserGetPageParam", pparam->status);
    media_size[0] = pparam->width;
    media_size[1] = pparam->height;
    res[0] = pparam->resx;
    res[1] = pparam->resy;
    return 0;
}

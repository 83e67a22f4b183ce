// The signature's objects of a signed file: the form with its one field, the picture and forms
// of a visible signature, the widget annotation, and the signature dictionary, whose file tail
// (cross-reference table and trailer) is written ahead into the sign file so that the
// signature covers it.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "FmtLibPdfDiag.h"
#include "FmtLibPdfMaker.h"
#include "FmtLibPdfMakerText.h"

namespace {

constexpr int32_t kFieldArrayNo = 4, kAnnotArrayNo = 5, kSigDicNo = 6;
constexpr double kPi = 3.14159265358979323846;
constexpr char kTail[] = ">>\nendobj\n";
constexpr int32_t kTailSize = 10;
enum { kPicture = 0, kN0 = 1, kN2 = 2, kSecond = 3, kTop = 4 };

int32_t freeRoom(const FmtLibPdfOutBuf* b) { return b->size - b->fill; }

FMTLIBPdfEncHdl* encryptor(FmtLibPdfMakerParam* p) { return p->enc.on ? p->enc.hdl : nullptr; }

// One dictionary of the builder into an object this step has opened: 5 while its text goes on
// or the buffer lacks room for the object's end; 0 once the object is closed.
template <class Read>
int32_t builderDictionary(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, const char* function, const char* what, Read read) {
    if (p->sig.readState == 1) {
        uint8_t* at = b->pBuf + b->fill;
        FmtLibPdfSigBuf room{uint32_t(freeRoom(b)), at};
        uint32_t written = 0;
        const int32_t rc = read(&room, &written);
        if (rc < 0) {
            FmtLibPdfDiag("%s() %s err.\n", function, what);
            return rc;
        }
        b->fill += int32_t(written);
        if (int32_t out = FmtLibPdfMakerOutPutData(p, at, int32_t(written))) return out;
        if (rc == FMTL_PDF_SIG_MORE) return FMTL_PDF_MAKER_AGAIN;
        p->sig.readState = 2;
    }
    if (p->sig.readState != 2) {
        FmtLibPdfDiag("%s() Unknown Dic Read Status(status = %d).\n", function, p->sig.readState);
        return FMTL_PDF_MAKER_ERR_SEQUENCE;
    }
    if (freeRoom(b) < kFmtLibPdfMakerRoom) return FMTL_PDF_MAKER_AGAIN;
    if (int32_t rc = FmtLibPdfMakerObjectEnd(p, b, 1)) return rc;
    p->sig.readState = 0;
    return FMTL_PDF_MAKER_OK;
}

// A form XObject's stream of text and its length object; the dictionary is open up to
// "stream\n".
int32_t formStream(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, int32_t number, const char* text) {
    const int32_t start = p->object.fileSize;
    if (int32_t rc = FmtLibPdfMakerEmitStream(p, b, number, "%s", text)) return rc;
    if (int32_t rc = FmtLibPdfMakerEndStream(p, b, number)) return rc;
    const int32_t length = p->object.fileSize - start;
    if (int32_t rc = FmtLibPdfMakerEmit(p, b, "\nendstream\nendobj\n")) return rc;
    int32_t lengthNo = 0;
    if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 0, &lengthNo)) return rc;
    return FmtLibPdfMakerEmit(p, b, "%d\nendobj\n", length);
}

bool visible(const FmtLibPdfMakerParam* p) { return p->sig.on && p->sig.appearance; }

int32_t rectangle(FmtLibPdfMakerParam* p, double* r, const char* function) {
    const double media[2] = {p->sig.mediaWidth, p->sig.mediaHeight};
    if (FmtLibPdfMakerCnvRectangle(r, p->sig.rect, p->sig.rotate, media) != 0) {
        FmtLibPdfDiag("%s() FmtLibPdfMakerCnvRectangle() err.\n", function);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    return FMTL_PDF_MAKER_OK;
}

}  // namespace

int32_t FmtLibPdfMakerSetSigParam(FmtLibPdfMakerParam* pparam, const FmtLibPdfFileParam* fileparam) {
    if (pparam == nullptr || fileparam == nullptr || fileparam->sig_param == nullptr)
        return FmtLibPdfMakerDataError("FmtLibPdfMakerSetSigParam", "pparam, fileparam");
    const FmtLibPdfSigParam& s = *fileparam->sig_param;
    const char* f = "FmtLibPdfMakerSetSigParam()";
    if (int32_t rc = FmtLibPdfSigInitInfo(pparam->sig.hdl, &s, fileparam->tib, fileparam->time)) {
        FmtLibPdfDiag("%s FmtLibPdfSigInitInfo error.\n", f);
        return rc;
    }
    pparam->sig.on = 1;
    if (s.Page < 1 || s.Page > pparam->page.maxPages) {
        FmtLibPdfDiag("%s Page error(sig_param->Page = %d).\n", f, s.Page);
        FmtLibPdfDiag("%s Page error(max_pages = %d).\n", f, pparam->page.maxPages);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    pparam->sig.page = s.Page;
    pparam->sig.rect[0] = s.x;
    pparam->sig.rect[1] = s.y;
    pparam->sig.rect[2] = int32_t(s.width);
    pparam->sig.rect[3] = int32_t(s.height);
    if (s.Appea == nullptr) return FMTL_PDF_MAKER_OK;
    pparam->sig.appearance = 1;
    const FmtLibPdfSigAppea& a = *s.Appea;
    if (a.filename == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetSigParam", "fileparam->sig_param->Appea->filename");
    if (a.rotate != 0) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetSigParam", "fileparam->sig_param->Appea.rotate");
    if (a.image == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetSigParam", "fileparam->sig_param->Appea->image");
    const FmtLibPdfSigAppeaImage& im = *a.image;
    if (im.compression != 7) {
        FmtLibPdfDiag("%s compression = %d.\n", f, im.compression);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    if (im.BitsPerComponent != 8) {
        FmtLibPdfDiag("%s BitsPerComponent = %d.\n", f, im.BitsPerComponent);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    uint8_t space = 0;
    if (im.ColorSpace == 1 && im.ComponentsPerPixel == 1) space = FMTL_PDF_CS_GRAY;
    else if (im.ColorSpace == 2 && im.ComponentsPerPixel == 3) space = FMTL_PDF_CS_YCC;
    else {
        FmtLibPdfDiag("%s ColorSpace = %d.\n", f, im.ColorSpace);
        FmtLibPdfDiag("%s ComponentsPerPixel = %d.\n", f, im.ComponentsPerPixel);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    if (im.width < 1 || im.height < 1 || im.length < 1) return FmtLibPdfMakerDataError("FmtLibPdfMakerSetSigParam", "Appea->image");
    pparam->sig.appeaName = a.filename;
    FmtLibPdfImageParam& r = pparam->sig.appeaImage;
    r = {};
    r.kind = FMTL_PDF_KIND_IMAGE;
    r.width = r.w = im.width;
    r.height = r.h = im.height;
    r.bits = 8;
    r.compression = FMTL_PDF_COMP_JPEG;
    r.colorSpace = space;
    r.white[0] = r.white[1] = r.white[2] = 255;
    r.length = im.length;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerFileForm(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    if (p == nullptr || b == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileForm", "pparam, pbuf");
    if (!p->sig.on) return FMTL_PDF_MAKER_OK;
    if (FmtLibPdfMakerImageOpen(p)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFileForm", p);
    if (p->sig.readState == 0) {
        if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 1, &p->sig.acroFormNo)) return rc;
        p->sig.readState = 1;
    }
    const FmtLibPdfObjRef fields{kFieldArrayNo, 0}, form{p->sig.acroFormNo, 0};
    return builderDictionary(p, b, "FmtLibPdfMakerFileForm", "FmtLibPdfSigReadFieldDic", [&](FmtLibPdfSigBuf* room, uint32_t* n) {
        return FmtLibPdfSigReadFieldDic(p->sig.hdl, room, n, encryptor(p), &fields, &form);
    });
}

int32_t FmtLibPdfMakerFileAppeaData(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    if (p == nullptr || b == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileAppeaData", "pparam, pbuf");
    if (!visible(p)) return FMTL_PDF_MAKER_OK;
    if (p->image.status == 3) FmtLibPdfMakerPageParam(p);
    if (p->image.status == 0) {
        if (FmtLibPdfDiskOpen(p->sig.appeaFile, p->sig.appeaName) != 0) {
            FmtLibPdfDiag("FmtLibPdfMakerFileAppeaData() DiskOpen err\n");
            FmtLibPdfDiskClose(p->sig.appeaFile);
            return FMTL_PDF_DISK_ERR_FILE;
        }
        if (int32_t rc = FmtLibPdfMakerImageHeader(p, b, &p->sig.appeaImage)) return rc;
        p->sig.appeaNo[kPicture] = p->image.paramTbl[p->image.count - 1].objno;
        return FMTL_PDF_MAKER_AGAIN;
    }
    if (p->image.status != 1 && p->image.status != 2) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFileAppeaData", p);
    while (freeRoom(b) >= 1024 + 64) {
        const int32_t n = FmtLibPdfDiskRead(p->sig.appeaFile, p->line, 1024);
        if (n < 0) return n;
        if (n == 0) {
            if (p->image.status == 1) p->image.status = 2;  // an empty file still ends its image
            const int32_t rc = FmtLibPdfMakerImageTrailer(p, b);
            FmtLibPdfDiskClose(p->sig.appeaFile);
            return rc;
        }
        if (int32_t rc = FmtLibPdfMakerImageData(p, b, reinterpret_cast<const uint8_t*>(p->line), n)) return rc;
    }
    return FMTL_PDF_MAKER_AGAIN;
}

int32_t FmtLibPdfMakerFileN0(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    if (p == nullptr || b == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileN0", "pparam, pbuf");
    if (!visible(p)) return FMTL_PDF_MAKER_OK;
    FmtLibPdfMakerPageParam(p);
    int32_t& n0 = p->sig.appeaNo[kN0];
    if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 1, &n0)) return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(p, b,
                                        "/Type /XObject\n/Subtype /Form\n/Length %d 0 R\n/Resources <<\n/ProcSet [ /PDF ]\n>>\n"
                                        "/Matrix [ 1.00 0.00 0.00 1.00 0.00 0.00 ]\n/BBox [ 0.00 0.00 100.00 100.00 ]\n"
                                        "/FormType 1\n>>\nstream\n",
                                        n0 + 1))
        return rc;
    return formStream(p, b, n0, "% DSBlank\n");
}

void FmtLibPdfMakerN2Matrix(const double* r, int32_t w, int32_t h, int rotate, double* m) {
    const double theta = rotate * kPi / 180.0, c = std::cos(theta), s = std::sin(theta);
    const double RW = r[2] - r[0], RH = r[3] - r[1];
    const double Wr = std::fabs(c) * w + std::fabs(s) * h, Hr = std::fabs(s) * w + std::fabs(c) * h;
    double k = std::min(RW / Wr, RH / Hr);
    k = k < 0.0001 ? 0.0001 : k > 1000 ? 1000 : k;
    double e = (RW - k * Wr) / 2, f = (RH - k * Hr) / 2;
    const int q = ((rotate % 360) + 360) % 360;
    if (q < 90) {
        e += k * h * s;
    } else if (q < 180) {
        e += k * (h * s - w * c);
        f -= k * h * c;
    } else if (q < 270) {
        e -= k * w * c;
        f -= k * (w * s + h * c);
    } else {
        f -= k * w * s;
    }
    m[0] = k * c;
    m[1] = k * s;
    m[2] = -k * s;
    m[3] = k * c;
    m[4] = e;
    m[5] = f;
}

int32_t FmtLibPdfMakerFileN2(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    if (p == nullptr || b == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileN2", "pparam, pbuf");
    if (!visible(p)) return FMTL_PDF_MAKER_OK;
    FmtLibPdfMakerPageParam(p);
    double r[4];
    if (int32_t rc = rectangle(p, r, "FmtLibPdfMakerFileN2")) return rc;
    const FmtLibPdfImageParam& im = p->sig.appeaImage;
    double m[6];
    FmtLibPdfMakerN2Matrix(r, im.width, im.height, p->sig.rotate, m);
    int32_t& n2 = p->sig.appeaNo[kN2];
    if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 1, &n2)) return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(p, b,
                                        "/Type /XObject\n/Subtype /Form\n/Length %d 0 R\n/Name /FRM\n/Resources <<\n"
                                        "/XObject <<\n/Im0 %d 0 R\n>>\n%s>>\n",
                                        n2 + 1, p->sig.appeaNo[kPicture],
                                        im.colorSpace == FMTL_PDF_CS_YCC ? "/ProcSet [ /PDF /ImageC ]\n" : "/ProcSet [ /PDF /ImageB ]\n"))
        return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(p, b,
                                        "/Matrix [ %4.6f %4.6f %4.6f %4.6f %4.6f %4.6f ]\n/BBox [ 0.00 0.00 %d.00 %d.00 ]\n"
                                        "/FormType 1\n>>\nstream\n",
                                        m[0], m[1], m[2], m[3], m[4], m[5], im.width, im.height))
        return rc;
    char text[96];
    std::snprintf(text, sizeof text, "q\n%d.00 0 0 %d.00 0.00 0.00 cm\n/Im0 Do\nQ\n", im.width, im.height);
    return formStream(p, b, n2, text);
}

int32_t FmtLibPdfMakerFileSecondLv(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    if (p == nullptr || b == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileSecondLv", "pparam, pbuf");
    if (!visible(p)) return FMTL_PDF_MAKER_OK;
    FmtLibPdfMakerPageParam(p);
    double r[4];
    if (int32_t rc = rectangle(p, r, "FmtLibPdfMakerFileSecondLv")) return rc;
    int32_t& n = p->sig.appeaNo[kSecond];
    if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 1, &n)) return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(p, b,
                                        "/Type /XObject\n/Subtype /Form\n/Length %d 0 R\n/Resources <<\n/XObject <<\n"
                                        "/n0 %d 0 R\n/n2 %d 0 R\n>>\n/ProcSet [ /PDF ]\n>>\n"
                                        "/Matrix [ 1.00 0.00 0.00 1.00 0.00 0.00 ]\n/BBox [ 0.00 0.00 %.2f %.2f ]\n"
                                        "/FormType 1\n>>\nstream\n",
                                        n + 1, p->sig.appeaNo[kN0], p->sig.appeaNo[kN2], r[2] - r[0], r[3] - r[1]))
        return rc;
    return formStream(p, b, n, "q\n1.00 0 0 1.00 0.00 0.00 cm\n/n0 Do\nQ\nq\n1.00 0 0 1.00 0.00 0.00 cm\n/n2 Do\nQ\n");
}

int32_t FmtLibPdfMakerFileTopLv(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    if (p == nullptr || b == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileTopLv", "pparam, pbuf");
    if (!visible(p)) return FMTL_PDF_MAKER_OK;
    FmtLibPdfMakerPageParam(p);
    double r[4];
    if (int32_t rc = rectangle(p, r, "FmtLibPdfMakerFileTopLv")) return rc;
    int32_t& n = p->sig.appeaNo[kTop];
    if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 1, &n)) return rc;
    if (int32_t rc = FmtLibPdfMakerEmit(p, b,
                                        "/Type /XObject\n/Subtype /Form\n/Length %d 0 R\n/Resources <<\n/XObject <<\n"
                                        "/FRM %d 0 R\n>>\n/ProcSet [ /PDF ]\n>>\n"
                                        "/Matrix [ 1.00 0.00 0.00 1.00 0.00 0.00 ]\n/BBox [ 0.00 0.00 %.2f %.2f ]\n"
                                        "/FormType 1\n>>\nstream\n",
                                        n + 1, p->sig.appeaNo[kSecond], r[2] - r[0], r[3] - r[1]))
        return rc;
    return formStream(p, b, n, "q\n1.00 0 0 1.00 0.00 0.00 cm\n/FRM Do\nQ\n");
}

int32_t FmtLibPdfMakerFileAnnot(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    if (p == nullptr || b == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileAnnot", "pparam, pbuf");
    if (!p->sig.on) return FMTL_PDF_MAKER_OK;
    if (FmtLibPdfMakerImageOpen(p)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFileAnnot", p);
    int32_t& annotNo = p->sig.annotNo;
    if (p->sig.readState == 0) {
        // The page tree is written after this step: the pages done are those of the file.
        const int32_t pages = p->page.num;
        if (p->sig.page > pages) {
            FmtLibPdfDiag("FmtLibPdfMakerFileAnnot() Page error(sig.pageNum = %d).\n", p->sig.page);
            FmtLibPdfDiag("FmtLibPdfMakerFileAnnot() Page error(page.num = %d).\n", pages);
            return FMTL_PDF_MAKER_ERR_DATA;
        }
        const int32_t A = p->object.count + 1;
        for (int32_t array : {kFieldArrayNo, kAnnotArrayNo}) {
            if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 2, &array)) return rc;
            if (int32_t rc = FmtLibPdfMakerEmit(p, b, "[ %d 0 R ]\nendobj\n", A)) return rc;
        }
        if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 1, &annotNo)) return rc;
        p->sig.readState = 1;
    }
    double r[4];
    if (int32_t rc = rectangle(p, r, "FmtLibPdfMakerFileAnnot")) return rc;
    const FmtLibPdfSigRect rect{r[0], r[1], r[2], r[3]};
    const FmtLibPdfObjRef page{p->page.objnoTbl[p->sig.page - 1], 0}, value{kSigDicNo, 0},
        appearance{visible(p) ? p->sig.appeaNo[kTop] : 0, 0}, annot{annotNo, 0};
    return builderDictionary(p, b, "FmtLibPdfMakerFileAnnot", "FmtLibPdfSigReadAnnotDic", [&](FmtLibPdfSigBuf* room, uint32_t* n) {
        return FmtLibPdfSigReadAnnotDic(p->sig.hdl, room, n, encryptor(p), &page, &value, &appearance, &rect, &annot);
    });
}

int32_t FmtLibPdfMakerFileSignature(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    if (p == nullptr || b == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerFileSignature", "pparam, pbuf");
    if (!p->sig.on) return FMTL_PDF_MAKER_OK;
    if (FmtLibPdfMakerImageOpen(p)) return FmtLibPdfMakerImageOpenError("FmtLibPdfMakerFileSignature", p);
    auto& s = p->sig;
    const FmtLibPdfObjRef sigRef{kSigDicNo, 0};
    if (s.readState == 0) {
        int32_t number = kSigDicNo;
        if (int32_t rc = FmtLibPdfMakerObjectStart(p, b, 3, &number)) return rc;
        s.digestOn = 0;
        s.countOn = 0;
        if (int32_t rc = FmtLibPdfSigGetSigDicSize(s.hdl, &s.dicSize, encryptor(p), &sigRef)) {
            FmtLibPdfDiag("FmtLibPdfMakerFileSignature() FmtLibPdfSigGetSigDicSize err.\n");
            return rc;
        }
        // The file's tail, written ahead into the sign file through the free part of the
        // output, which serves as scratch.
        if (int32_t rc = FmtLibPdfDiskWrite(s.signFile, kTail, kTailSize)) return rc;
        s.tailSize = kTailSize;
        FmtLibPdfOutBuf scratch{freeRoom(b), 0, b->pBuf + b->fill};
        int size = 0;
        for (int part = 0; part < 2; ++part) {
            int32_t rc;
            do {
                rc = part == 0 ? FmtLibPdfMakerFileXref(p, &scratch) : FmtLibPdfMakerFileTrailer(p, &scratch);
                if (rc < 0) return rc;
                if (int32_t w = FmtLibPdfDiskWrite(s.signFile, scratch.pBuf, scratch.fill)) return w;
                scratch.fill = 0;
            } while (rc == FMTL_PDF_MAKER_AGAIN);
            const int before = size;
            FmtLibPdfDiskGetSize(s.signFile, &size);
            (part == 0 ? s.xrefSize : s.trailerSize) = size - before - (part == 0 ? kTailSize : 0);
        }
        s.xrefLeft = s.xrefSize;
        s.trailerLeft = s.trailerSize;
        if (int32_t rc = FmtLibPdfDiskClose(s.signFile)) return rc;
        if (FmtLibPdfDiskGetFilePath(s.signFile) == nullptr) {
            FmtLibPdfDiag("FmtLibPdfMakerFileSignature() HDD Error.\n");
            return FMTL_PDF_DISK_ERR_FILE;
        }
        s.countOn = 1;
        s.dicWritten = 0;
        s.readState = 1;
    }
    if (s.readState == 1) {
        uint8_t* at = b->pBuf + b->fill;
        FmtLibPdfSigBuf room{uint32_t(freeRoom(b)), at};
        uint32_t written = 0;
        const int32_t rc = FmtLibPdfSigReadSigDic(s.hdl, &room, &written, encryptor(p), FmtLibPdfDiskGetFilePath(s.signFile), &sigRef);
        if (rc < 0) {
            FmtLibPdfDiag("FmtLibPdfMakerFileSignature() FmtLibPdfSigReadSigDic err.\n");
            return rc;
        }
        b->fill += int32_t(written);
        s.dicWritten += written;
        if (int32_t out = FmtLibPdfMakerOutPutData(p, at, int32_t(written))) return out;
        if (rc == FMTL_PDF_SIG_MORE) return FMTL_PDF_MAKER_AGAIN;
        if (s.dicWritten != s.dicSize) {
            FmtLibPdfDiag("FmtLibPdfMakerFileSignature() Signature Dictionary size err.\n");
            FmtLibPdfDiag("GetSigDicSize() = %d, ReadSigDic() = %d\n", int32_t(s.dicSize), int32_t(s.dicWritten));
            return FMTL_PDF_MAKER_ERR_OUTPUT;
        }
        s.readState = 2;
    }
    if (s.readState != 2) {
        FmtLibPdfDiag("FmtLibPdfMakerFileSignature() Unknown Dic Read Status(status = %d).\n", s.readState);
        return FMTL_PDF_MAKER_ERR_SEQUENCE;
    }
    if (freeRoom(b) < kTailSize) return FMTL_PDF_MAKER_AGAIN;
    char path[kFmtLibPdfDiskMaxPath + 1];
    std::snprintf(path, sizeof path, "%s", FmtLibPdfDiskGetFilePath(s.signFile));
    if (FmtLibPdfDiskOpen(s.signFile, path) != 0) {
        FmtLibPdfDiag("FmtLibPdfMakerFileSignature() DiskOpen err\n");
        return FMTL_PDF_DISK_ERR_FILE;
    }
    uint8_t* at = b->pBuf + b->fill;
    const int32_t n = FmtLibPdfDiskRead(s.signFile, at, kTailSize);
    if (n != kTailSize) return n < 0 ? n : FMTL_PDF_DISK_ERR_FILE;
    b->fill += n;
    if (int32_t rc = FmtLibPdfMakerOutPutData(p, at, n)) return rc;
    s.readState = 0;
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerCopySigned(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b, int32_t& left, bool last) {
    while (left > 0) {
        const int32_t room = freeRoom(b);
        if (room <= 0) return FMTL_PDF_MAKER_AGAIN;
        uint8_t* at = b->pBuf + b->fill;
        const int32_t n = FmtLibPdfDiskRead(p->sig.signFile, at, left < room ? left : room);
        if (n <= 0) return n < 0 ? n : FMTL_PDF_DISK_ERR_FILE;
        b->fill += n;
        left -= n;
        if (int32_t rc = FmtLibPdfMakerOutPutData(p, at, n)) return rc;
    }
    if (last) return FmtLibPdfDiskDelete(p->sig.signFile);
    return FMTL_PDF_MAKER_OK;
}

int32_t FmtLibPdfMakerCnvRectangle(double* pdfRect, const int32_t* userRect, int rotate, const double* mediasize) {
    if (pdfRect == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerCnvRectangle", "pdfRect");
    if (userRect == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerCnvRectangle", "userRect");
    if (mediasize == nullptr) return FmtLibPdfMakerDataError("FmtLibPdfMakerCnvRectangle", "mediasize");
    if (rotate != 0 && rotate != 90 && rotate != 180 && rotate != 270) {
        FmtLibPdfDiag("FmtLibPdfMakerCnvRectangle() Rotate error(rotate = %d).\n", rotate);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    const double k = 72.0 / 2540.0;
    const double X = std::fabs(double(userRect[0])) * k, Y = std::fabs(double(userRect[1])) * k;
    const double W = double(userRect[2]) * k, H = double(userRect[3]) * k;
    const double M0 = mediasize[0], M1 = mediasize[1];
    const bool xs = userRect[0] >= 0, ys = userRect[1] >= 0;
    // One axis of the rectangle: from the low edge when `fromLow`, else from the high edge M.
    auto span = [](bool fromLow, double at, double extent, double M, double* lo, double* hi) {
        *lo = fromLow ? at : M - at - extent;
        *hi = *lo + extent;
    };
    double* r = pdfRect;
    switch (rotate) {
    case 0:
        span(xs, X, W, M0, &r[0], &r[2]);
        span(!ys, Y, H, M1, &r[1], &r[3]);
        break;
    case 90:
        span(ys, Y, H, M0, &r[0], &r[2]);
        span(xs, X, W, M1, &r[1], &r[3]);
        break;
    case 180:
        span(!xs, X, W, M0, &r[0], &r[2]);
        span(ys, Y, H, M1, &r[1], &r[3]);
        break;
    default:
        span(!ys, Y, H, M0, &r[0], &r[2]);
        span(!xs, X, W, M1, &r[1], &r[3]);
        break;
    }
    return FMTL_PDF_MAKER_OK;
}

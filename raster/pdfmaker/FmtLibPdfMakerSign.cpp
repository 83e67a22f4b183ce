// The file steps of a signature's objects. Signed files are refused when the file begins
// (FmtLibPdfMakerSetSigParam), so every file that reaches these steps has no signature.
#include "FmtLibPdfDiag.h"
#include "FmtLibPdfMaker.h"

namespace {

int32_t unsignedOnly(const char* function, FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf) {
    if (pparam == nullptr || pbuf == nullptr) {
        FmtLibPdfDiag("%s() Data error(pparam, pbuf).\n", function);
        return FMTL_PDF_MAKER_ERR_DATA;
    }
    if (!pparam->sig.on) return FMTL_PDF_MAKER_OK;
    FmtLibPdfDiag("%s() Signature objects not available.\n", function);
    return FMTL_PDF_MAKER_ERR_DATA;
}

}  // namespace

int32_t FmtLibPdfMakerFileForm(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    return unsignedOnly("FmtLibPdfMakerFileForm", p, b);
}
int32_t FmtLibPdfMakerFileAppeaData(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    return unsignedOnly("FmtLibPdfMakerFileAppeaData", p, b);
}
int32_t FmtLibPdfMakerFileN0(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    return unsignedOnly("FmtLibPdfMakerFileN0", p, b);
}
int32_t FmtLibPdfMakerFileN2(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    return unsignedOnly("FmtLibPdfMakerFileN2", p, b);
}
int32_t FmtLibPdfMakerFileSecondLv(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    return unsignedOnly("FmtLibPdfMakerFileSecondLv", p, b);
}
int32_t FmtLibPdfMakerFileTopLv(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    return unsignedOnly("FmtLibPdfMakerFileTopLv", p, b);
}
int32_t FmtLibPdfMakerFileAnnot(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    return unsignedOnly("FmtLibPdfMakerFileAnnot", p, b);
}
int32_t FmtLibPdfMakerFileSignature(FmtLibPdfMakerParam* p, FmtLibPdfOutBuf* b) {
    return unsignedOnly("FmtLibPdfMakerFileSignature", p, b);
}

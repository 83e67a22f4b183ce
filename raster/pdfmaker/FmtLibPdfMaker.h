// The PDF maker's document writer: the text of one PDF file, object by object, into the task's
// output buffer, with the offset of every object kept for the cross-reference table, and the
// page contents: image objects, the content stream that places them and the page object. Every
// byte goes through one output path that encrypts, digests and counts it.
#pragma once

#include <cstdint>

#include "FmtLibPdfDisk.h"
#include "FmtLibPdfEnc.h"
#include "FmtLibPdfSig.h"

constexpr int kFmtLibPdfMakerLine = 1152;     // the scratch line every text is formatted in
constexpr int kFmtLibPdfXrefBlock = 7680;     // offsets kept in memory; more spill to a file
constexpr int kFmtLibPdfMaxImages = 258;      // images of one page
constexpr int kFmtLibPdfMaxPages = 8191;
constexpr int kFmtLibPdfMakerRoom = 512;      // free bytes a looping step wants before each unit

enum : int32_t {
    FMTL_PDF_MAKER_OK = 0,
    FMTL_PDF_MAKER_AGAIN = 5,  // the output buffer lacks room: take the output, call again
    FMTL_PDF_MAKER_ERR_MEMORY = -1,
    FMTL_PDF_MAKER_ERR_SEQUENCE = -2,
    FMTL_PDF_MAKER_ERR_DATA = -3,
    FMTL_PDF_MAKER_ERR_OUTPUT = -4,
    FMTL_PDF_MAKER_ERR_ENCRYPT = -15,
};

enum : int32_t {  // kinds of an image record
    FMTL_PDF_KIND_IMAGE = 1,
    FMTL_PDF_KIND_MASK = 2,      // the mask of the next image
    FMTL_PDF_KIND_STENCIL = 3,   // a mask painted with a colour
    FMTL_PDF_KIND_THUMBNAIL = 6,
    FMTL_PDF_KIND_BILEVEL = 7,
};

enum : uint8_t {  // compressions of an image record
    FMTL_PDF_COMP_HEX = 1,
    FMTL_PDF_COMP_CCITT_1D = 16,
    FMTL_PDF_COMP_CCITT_2D = 17,
    FMTL_PDF_COMP_JPEG = 32,
};

enum : uint8_t {  // colour spaces of an image record
    FMTL_PDF_CS_BILEVEL = 1,
    FMTL_PDF_CS_GRAY = 18,
    FMTL_PDF_CS_RGB = 33,
    FMTL_PDF_CS_YCC = 39,
};

// One image as the input parser describes it to the writer.
struct FmtLibPdfImageParam {
    int32_t kind;
    int32_t width, height;   // pixels of the data
    int32_t lineBytes;
    uint8_t bits;            // per component: 1 or 8
    uint8_t compression;
    uint8_t colorSpace;
    uint8_t white[3];        // the paper white; 255 first means none
    uint8_t color[3];        // a stencil's paint
    int32_t x, y, w, h;      // place on the page in pixels from its left and top edges
    int32_t length;          // coded bytes, 0 when not known in advance
};

// The page parameters a caller gives for one page.
struct FmtLibPdfMakerPageIn {
    uint16_t rotate;         // 0, 90, 180 or 270
    int32_t pageWidth;       // 0.01 mm; 0 from the image
    int32_t pageHeight;
    int32_t xOffset, yOffset;  // 0.01 mm from the left and top edges
};

// A further entry of the information object: its key ("/Title") and the bytes of its string
// as the caller made them (a UTF-16 text with its byte-order mark, a date's ASCII text).
struct FmtLibPdfInfoEntry {
    const char* key;
    const uint8_t* value;
    int32_t length;
};

// What a file is made with; read during FileInit only.
struct FmtLibPdfFileParam {
    const char* creator;
    const FmtLibPdfSigTime* time;
    int32_t tib;
    const FmtLibPdfSecParam* sec_param;
    const FmtLibPdfSigParam* sig_param;  // its first byte 0: no signature
    // The caller's document information, written after the creator in this order.
    const FmtLibPdfInfoEntry* info = nullptr;
    int32_t info_count = 0;
};

struct FmtLibPdfMakerImageEntry {
    int32_t objno;
    uint8_t kind;
    int32_t width, height;
    uint8_t colorSpace;
    uint8_t color[3];
    int32_t x, y, w, h;
};

struct FmtLibPdfMakerParam {
    int32_t resume;  // -1, or where a step that returned 5 goes on
    char line[kFmtLibPdfMakerLine];
    uint8_t fileId[kFmtLibPdfFileIdSize];
    struct {
        int32_t count;       // highest object number used
        uint32_t* xrefTbl;   // kFmtLibPdfXrefBlock offsets, by object number minus 1
        int32_t fileSize;    // bytes emitted: the offset of the next byte
        int32_t startxref;
        int32_t infoOffset;  // object 1's, 0 while the table is not to be written
        FMTLIBPdfDiskParam* xrefFile;
    } object;
    struct {
        int32_t num;         // pages done
        uint16_t maxPages;
        uint16_t rotate;
        int32_t width, height, xOffset, yOffset;
        int32_t wrapper;     // 1 while the content's outer translation is open
        int32_t contentNo;   // the page's content stream, 0 when none pends
        int32_t streamStart;
        uint8_t resources;   // 1: gray, bi-level or mask images; 2: colour images
        int32_t thumbNo;
        int32_t* objnoTbl;   // maxPages page object numbers
    } page;
    struct {
        uint8_t status;      // 0 none yet, 1 header, 2 data, 3 done
        int32_t count;
        int32_t declared;    // the caller's length, or the counted one after the trailer
        int32_t start;       // the data's first offset
        FmtLibPdfMakerImageEntry* paramTbl;  // kFmtLibPdfMaxImages
        int32_t pendingMask;
        uint8_t thumbnail;   // 1 while the image being given is a thumbnail, which is not written
    } image;
    struct {
        uint8_t on;
        uint8_t aes;
        int32_t dicNo;       // -1 until written
        uint8_t state;       // 1 idle, 2 inside an encrypted string or stream
        FMTLIBPdfEncHdl* hdl;
    } enc;
    struct {
        uint8_t on;
        uint8_t appearance;
        uint8_t digestOn;
        uint8_t countOn;
        uint8_t readState;
        int32_t page;        // 1-based signature page, 0 none
        FMTLIBPdfDiskParam* signFile;
        FMTLIBPdfDiskParam* appeaFile;
        FMTLIBPdfSignerParam_t* hdl;
        int32_t acroFormNo;
        int32_t annotNo;
        uint16_t rotate;     // of the signature page
        double mediaWidth, mediaHeight;  // of the signature page, points
        int32_t rect[4];     // x, y, width, height in 0.01 mm
        uint32_t dicSize;    // what the builder announced
        uint32_t dicWritten;
        int32_t tailSize, xrefSize, trailerSize;  // waiting in the sign file
        int32_t xrefLeft, trailerLeft;
        int32_t appeaNo[5];  // picture, n0, n2, second level, top level
        const char* appeaName;
        FmtLibPdfImageParam appeaImage;
    } sig;
};

// --- The document (each returns 0, 5 where it loops, or a negative code) ---
int32_t FmtLibPdfMakerInit(FmtLibPdfMakerParam* pparam, uint16_t max_pages);
int32_t FmtLibPdfMakerInit2(FmtLibPdfMakerParam* pparam, int number, const char* directory);
int32_t FmtLibPdfMakerEnd(FmtLibPdfMakerParam* pparam);
int32_t FmtLibPdfMakerInitParam(FmtLibPdfMakerParam* pparam);
// version: two bytes, major and minor.
int32_t FmtLibPdfMakerSetParam(FmtLibPdfMakerParam* pparam, const FmtLibPdfFileParam* fileparam, uint8_t* version);
int32_t FmtLibPdfMakerSetSigParam(FmtLibPdfMakerParam* pparam, const FmtLibPdfFileParam* fileparam);
int32_t FmtLibPdfMakerFileHeader(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const uint8_t* version);
// Object 1: the creator as /Creator and /Producer, then the caller's further entries.
int32_t FmtLibPdfMakerFileInfo(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const char* creator,
                               const FmtLibPdfSigTime* time, const FmtLibPdfInfoEntry* info = nullptr, int32_t info_count = 0);
int32_t FmtLibPdfMakerFileCatalog(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFilePages(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileEncrypt(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileXref(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileTrailer(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
// flags: 1 opens a dictionary; 2 keeps the given number instead of a new one. Returns the
// object's number through `number` when a new one is taken.
int32_t FmtLibPdfMakerObjectStart(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, int flags, int32_t* number);
int32_t FmtLibPdfMakerObjectEnd(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, int flags);
int32_t FmtLibPdfMakerSetXref(FmtLibPdfMakerParam* pparam, int32_t number);
// "%010ld 00000 n\r\n", or f for an offset of 0; out holds 21 bytes.
void FmtLibPdfMakerXrefEntry(uint32_t offset, char* out);
// "/ID [<..><..>]\n"; out holds 76 bytes.
void FmtLibPdfMakerPutFileId(const uint8_t* id, char* out);
int32_t FmtLibPdfMakerPutWordMain(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const char* text, int32_t objno,
                                  int32_t dataType, int more, int encrypt);
int32_t FmtLibPdfMakerPutDataMain(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const uint8_t* data,
                                  int32_t length, int32_t objno, int32_t dataType, int more, int encrypt);
int32_t FmtLibPdfMakerEncryptData(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const uint8_t* data,
                                  int32_t length, int32_t objno, int32_t dataType, int more);
int32_t FmtLibPdfMakerOutPutData(FmtLibPdfMakerParam* pparam, const uint8_t* data, int32_t length);
int32_t FmtLibPdfMakerDigestData(FmtLibPdfMakerParam* pparam, const uint8_t* data, int32_t length);
int32_t FmtLibPdfMakerAddFileSize(FmtLibPdfMakerParam* pparam, int32_t length);
int32_t FmtLibPdfMakerCloseAppea(FmtLibPdfMakerParam* pparam);
int32_t FmtLibPdfMakerDeleteTmp(FmtLibPdfMakerParam* pparam);

// --- The signature's objects: form, appearance, annotation and signature dictionary. A file
// without a signature has none of them, and each step returns 0 at once. ---
int32_t FmtLibPdfMakerFileForm(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileAppeaData(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileN0(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileN2(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileSecondLv(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileTopLv(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileAnnot(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
int32_t FmtLibPdfMakerFileSignature(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
// The user's rectangle (x, y, width, height in 0.01 mm on the displayed page) as a PDF
// rectangle (left, bottom, right, top in points) of a page of mediasize points turned by rotate.
int32_t FmtLibPdfMakerCnvRectangle(double* pdfRect, const int32_t* userRect, int rotate, const double* mediasize);
// The n2 form's matrix: the picture upright on the turned page, as large as fits, centred.
void FmtLibPdfMakerN2Matrix(const double* pdfRect, int32_t width, int32_t height, int rotate, double* matrix);

// --- The page ---
int32_t FmtLibPdfMakerPageParam(FmtLibPdfMakerParam* pparam);
int32_t FmtLibPdfMakerSetPageParam(FmtLibPdfMakerParam* pparam, const FmtLibPdfMakerPageIn* inparam);
int32_t FmtLibPdfMakerImageHeader(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const FmtLibPdfImageParam* image);
int32_t FmtLibPdfMakerImageData(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, const uint8_t* data, int32_t size);
int32_t FmtLibPdfMakerImageTrailer(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf);
// W, H: the page in pixels; rx, ry: its resolution in dots per inch.
int32_t FmtLibPdfMakerPageContent(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, int32_t W, int32_t H, int32_t rx,
                                  int32_t ry);
int32_t FmtLibPdfMakerPagePage(FmtLibPdfMakerParam* pparam, FmtLibPdfOutBuf* pbuf, int32_t W, int32_t H, int32_t rx,
                               int32_t ry);
int32_t FmtLibPdfMakerAbcToDoubleRgb(double* red, double* green, double* blue, const uint8_t* color, uint8_t colorSpace);
void FmtLibPdfMakerYccToRgb(uint8_t* red, uint8_t* green, uint8_t* blue, const uint8_t* color);
// The calibrated white-point entry; out holds kFmtLibPdfMakerLine bytes. Empty for another space.
void FmtLibPdfMakerProcessWhitePoint(char* out, const uint8_t* white, uint8_t colorSpace);
void FmtLibPdfMakerAbcToDouble(double* out, const uint8_t* color, uint8_t colorSpace);

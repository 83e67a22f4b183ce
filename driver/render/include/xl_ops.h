// One writer per PCL XL operator the renderer uses: the attribute list in a fixed order with
// fixed data types, the operator byte, then any embedded data. The writers that set graphics
// state keep what they last sent in the PDEV's `XlGraphicsCache` and write nothing when asked
// for the value the device already holds. Every writer returns 0, or -1 at the first failed
// write.
#pragma once

#include <windows.h>

struct DrvPdev;

// Attribute identifiers of the PCL XL protocol class 2.0/2.1.
enum XlAttr : WORD {
    kAttrPaletteDepth = 0x02, kAttrColorSpace = 0x03, kAttrNullBrush = 0x04, kAttrNullPen = 0x05,
    kAttrPaletteData = 0x06, kAttrPatternSelectID = 0x08, kAttrGrayLevel = 0x09, kAttrRGBColor = 0x0B,
    kAttrPatternOrigin = 0x0C, kAttrNewDestinationSize = 0x0D,
    kAttrMediaDestination = 0x24, kAttrMediaSize = 0x25, kAttrMediaSource = 0x26, kAttrMediaType = 0x27,
    kAttrOrientation = 0x28, kAttrPageAngle = 0x29, kAttrPageOrigin = 0x2A, kAttrPageScale = 0x2B,
    kAttrROP3 = 0x2C, kAttrTxMode = 0x2D, kAttrCustomMediaSize = 0x2F, kAttrCustomMediaSizeUnits = 0x30,
    kAttrPageCopies = 0x31, kAttrSimplexPageMode = 0x34, kAttrDuplexPageMode = 0x35, kAttrDuplexPageSide = 0x36,
    kAttrBoundingBox = 0x42, kAttrDashOffset = 0x43, kAttrEndPoint = 0x45, kAttrFillMode = 0x46,
    kAttrLineCapStyle = 0x47, kAttrLineJoinStyle = 0x48, kAttrMiterLength = 0x49, kAttrLineDashStyle = 0x4A,
    kAttrPenWidth = 0x4B, kAttrPoint = 0x4C, kAttrNumberOfPoints = 0x4D, kAttrSolidLine = 0x4E,
    kAttrPointType = 0x50, kAttrClipRegion = 0x53, kAttrClipMode = 0x54,
    kAttrColorDepth = 0x62, kAttrBlockHeight = 0x63, kAttrColorMapping = 0x64, kAttrCompressMode = 0x65,
    kAttrDestinationSize = 0x67, kAttrPatternPersistence = 0x68, kAttrPatternDefineID = 0x69,
    kAttrSourceHeight = 0x6B, kAttrSourceWidth = 0x6C, kAttrStartLine = 0x6D, kAttrPadBytesMultiple = 0x6E,
    kAttrCommentData = 0x81, kAttrDataOrg = 0x82, kAttrMeasure = 0x86, kAttrSourceType = 0x88,
    kAttrUnitsPerMeasure = 0x89, kAttrStreamName = 0x8B, kAttrStreamDataLength = 0x8C, kAttrErrorReport = 0x8F,
    kAttrCharAngle = 0xA1, kAttrCharCode = 0xA2, kAttrCharDataSize = 0xA3, kAttrCharScale = 0xA4,
    kAttrCharShear = 0xA5, kAttrCharSize = 0xA6, kAttrFontHeaderLength = 0xA7, kAttrFontName = 0xA8,
    kAttrFontFormat = 0xA9, kAttrSymbolSet = 0xAA, kAttrTextData = 0xAB, kAttrCharSubModeArray = 0xAC,
    kAttrWritingMode = 0xAD, kAttrXSpacingData = 0xAF, kAttrYSpacingData = 0xB0, kAttrCharBoldValue = 0xB1,
};

// Operator codes.
enum XlOp : BYTE {
    kOpBeginSession = 0x41, kOpEndSession = 0x42, kOpBeginPage = 0x43, kOpEndPage = 0x44, kOpComment = 0x47,
    kOpOpenDataSource = 0x48, kOpCloseDataSource = 0x49, kOpBeginFontHeader = 0x4F, kOpReadFontHeader = 0x50,
    kOpEndFontHeader = 0x51, kOpBeginChar = 0x52, kOpReadChar = 0x53, kOpEndChar = 0x54, kOpRemoveFont = 0x55,
    kOpSetCharAttributes = 0x56, kOpBeginStream = 0x5B, kOpReadStream = 0x5C, kOpEndStream = 0x5D, kOpExecStream = 0x5E,
    kOpPopGS = 0x60, kOpPushGS = 0x61, kOpSetClipReplace = 0x62, kOpSetBrushSource = 0x63, kOpSetCharAngle = 0x64,
    kOpSetCharScale = 0x65, kOpSetCharShear = 0x66, kOpSetClipRectangle = 0x68, kOpSetClipToPage = 0x69,
    kOpSetColorSpace = 0x6A, kOpSetCursor = 0x6B, kOpSetFillMode = 0x6E, kOpSetFont = 0x6F, kOpSetLineDash = 0x70,
    kOpSetLineCap = 0x71, kOpSetLineJoin = 0x72, kOpSetMiterLimit = 0x73, kOpSetPageDefaultCTM = 0x74,
    kOpSetPageOrigin = 0x75, kOpSetPageRotation = 0x76, kOpSetPageScale = 0x77, kOpSetPaintTxMode = 0x78,
    kOpSetPenSource = 0x79, kOpSetPenWidth = 0x7A, kOpSetROP = 0x7B, kOpSetSourceTxMode = 0x7C,
    kOpSetCharBoldValue = 0x7D, kOpSetClipMode = 0x7F, kOpSetCharSubMode = 0x81, kOpCloseSubPath = 0x84,
    kOpNewPath = 0x85, kOpPaintPath = 0x86, kOpBezierPath = 0x93, kOpBezierRelPath = 0x95, kOpEllipse = 0x98,
    kOpLinePath = 0x9B, kOpLineRelPath = 0x9D, kOpRectangle = 0xA0, kOpText = 0xA8, kOpBeginImage = 0xB0,
    kOpReadImage = 0xB1, kOpEndImage = 0xB2, kOpBeginRastPattern = 0xB3, kOpReadRastPattern = 0xB4,
    kOpEndRastPattern = 0xB5,
};

inline constexpr BYTE kXlColorSpaceRGB = 2;
inline constexpr WORD kXlPaletteMax = 768;
inline constexpr WORD kXlPatternCacheMax = 192;
inline constexpr int kXlDashCacheMax = 20;
inline constexpr WORD kXlOmit = 0x8000;  // BeginPage: leave this attribute out

struct XlSourceCache {
    INT32 state;  // 0 null, 1 gray, 2 RGB, 3 raster pattern, 4 unknown
    BYTE gray;
    BYTE rgb[3];
    BYTE patternColorSpace;
    BYTE patternPaletteDepth;
    WORD patternPaletteLength;
    BYTE patternPalette[kXlPaletteMax];
    WORD patternDataLength;  // 0 when the pattern was longer than 192 bytes
    BYTE patternData[kXlPatternCacheMax];
};

struct XlTextState {
    INT32 invalid;
    SHORT charAngle;
    float charScale[2];
    float charShear[2];
    float charBold;
    BYTE charSubMode;
    BYTE writingMode;
    char fontName[98];
    float charSize;
    WORD symbolSet;
};

struct XlGraphicsCache {
    BYTE colorSpace;
    BYTE paletteDepth;
    WORD paletteLength;  // 0: the colour space was sent without a palette
    BYTE palette[kXlPaletteMax];
    XlSourceCache brush;
    XlSourceCache pen;
    struct {
        INT32 state;  // 0 page, 1 rectangle, 2 path, 4 unknown
        BYTE mode;
        BYTE region;
        INT32 rect[4];
    } clip;
    INT32 ctmIsDefault;
    BYTE fillMode, lineCap, lineJoin;
    INT32 miterWhole;
    float miterReal;
    INT32 dashCount;  // 0 solid; -1 unknown or too long to cache
    WORD dash[kXlDashCacheMax];
    WORD dashOffset;
    INT32 penWidth;
    BYTE paintTxMode, sourceTxMode;
    SHORT rop;
    XlTextState text;
};

// The geometry of the image or raster pattern the writer last began, which fixes the length of
// every uncompressed block and the row padding a reader applies.
struct XlRasterDeclared {
    INT32 open;        // 1 between BeginImage/BeginRastPattern and their first block's end
    WORD rowBytes;     // unpadded bytes per row; 0 when the colour space was not known
    WORD sourceHeight;
};

void Xl_ResetStateCache(DrvPdev* pdev);
void Xl_ResetTextState(DrvPdev* pdev);

// --- session, page and stream ---
[[nodiscard]] int Xl_BeginSession(DrvPdev* pdev, WORD unitsX, WORD unitsY, BYTE measure, BYTE errorReport);
[[nodiscard]] int Xl_EndSession(DrvPdev* pdev);
// Values with bit 0x8000 leave their attribute out; mediaSize with it selects the custom size.
[[nodiscard]] int Xl_BeginPage(DrvPdev* pdev, BYTE orientation, WORD mediaSource, WORD mediaSize, float customWidth,
                               float customHeight, BYTE customUnits, const char* mediaType, WORD mediaDestination,
                               WORD simplexMode, WORD duplexMode, WORD duplexSide);
[[nodiscard]] int Xl_EndPage(DrvPdev* pdev, WORD copies);
[[nodiscard]] int Xl_OpenDataSource(DrvPdev* pdev, BYTE sourceType, BYTE dataOrg);
[[nodiscard]] int Xl_CloseDataSource(DrvPdev* pdev);
[[nodiscard]] int Xl_WriteComment(DrvPdev* pdev, const char* text);
[[nodiscard]] int Xl_PushGS(DrvPdev* pdev);
[[nodiscard]] int Xl_PopGS(DrvPdev* pdev);
[[nodiscard]] int Xl_BeginStream(DrvPdev* pdev, const char* name);
[[nodiscard]] int Xl_ReadStream(DrvPdev* pdev, DWORD length);
[[nodiscard]] int Xl_EndStream(DrvPdev* pdev);
// A stream may set any state: afterwards the cache knows nothing.
[[nodiscard]] int Xl_ExecStream(DrvPdev* pdev, const char* name);
[[nodiscard]] int Xl_WriteVendorPc(DrvPdev* pdev, DWORD value);
[[nodiscard]] int Xl_WriteVendorSr(DrvPdev* pdev, BYTE a, BYTE b);
[[nodiscard]] int Xl_WriteVendorCc(DrvPdev* pdev);

// --- colour and sources ---
[[nodiscard]] int Xl_SetColorSpace(DrvPdev* pdev, BYTE colorSpace);
[[nodiscard]] int Xl_SetColorSpacePalette(DrvPdev* pdev, BYTE colorSpace, BYTE depth, WORD length, const BYTE* palette);
[[nodiscard]] int Xl_SetBrushNull(DrvPdev* pdev);
[[nodiscard]] int Xl_SetBrushGray(DrvPdev* pdev, BYTE gray);
[[nodiscard]] int Xl_SetBrushRgb(DrvPdev* pdev, BYTE r, BYTE g, BYTE b);
[[nodiscard]] int Xl_SetBrushPattern(DrvPdev* pdev, SHORT patternId, SHORT originX, SHORT originY, WORD destWidth,
                                     WORD destHeight);
[[nodiscard]] int Xl_SetPenNull(DrvPdev* pdev);
[[nodiscard]] int Xl_SetPenGray(DrvPdev* pdev, BYTE gray);
[[nodiscard]] int Xl_SetPenRgb(DrvPdev* pdev, BYTE r, BYTE g, BYTE b);
[[nodiscard]] int Xl_SetPenPattern(DrvPdev* pdev, SHORT patternId, SHORT originX, SHORT originY, WORD destWidth,
                                   WORD destHeight);

// --- line and fill ---
[[nodiscard]] int Xl_SetFillMode(DrvPdev* pdev, BYTE mode);
[[nodiscard]] int Xl_SetMiterLimit(DrvPdev* pdev, WORD value);
// MiterLength is a whole number in the format: a fraction goes out rounded, below 1 as 1.
[[nodiscard]] int Xl_SetMiterLimitReal(DrvPdev* pdev, float value);
[[nodiscard]] int Xl_SetLineCap(DrvPdev* pdev, BYTE cap);
[[nodiscard]] int Xl_SetLineJoin(DrvPdev* pdev, BYTE join);
[[nodiscard]] int Xl_SetSolidLine(DrvPdev* pdev);
// A dash holds at most 20 elements: a longer one that repeats a shorter period goes out as that
// period, any other as its first 20 elements; no elements is a solid line.
[[nodiscard]] int Xl_SetLineDash(DrvPdev* pdev, WORD count, const WORD* elements, WORD offset);
[[nodiscard]] int Xl_SetPenWidth(DrvPdev* pdev, WORD width);

// --- clip and transfer modes ---
[[nodiscard]] int Xl_SetClipReplace(DrvPdev* pdev, BYTE region);
[[nodiscard]] int Xl_SetClipRectangle(DrvPdev* pdev, BYTE region, LONG x1, LONG y1, LONG x2, LONG y2);
[[nodiscard]] int Xl_SetClipToPage(DrvPdev* pdev);
[[nodiscard]] int Xl_SetClipMode(DrvPdev* pdev, BYTE mode);
[[nodiscard]] int Xl_SetPaintTxMode(DrvPdev* pdev, BYTE mode);
[[nodiscard]] int Xl_SetSourceTxMode(DrvPdev* pdev, BYTE mode);
[[nodiscard]] int Xl_SetRop(DrvPdev* pdev, BYTE rop);

// --- page transform ---
[[nodiscard]] int Xl_SetPageDefaultCTM(DrvPdev* pdev);
[[nodiscard]] int Xl_SetPageOrigin(DrvPdev* pdev, SHORT x, SHORT y);
[[nodiscard]] int Xl_SetPageRotation(DrvPdev* pdev, SHORT angle);
[[nodiscard]] int Xl_SetPageScale(DrvPdev* pdev, float sx, float sy);

// --- paths and shapes (device coordinates through the point frame) ---
[[nodiscard]] int Xl_NewPath(DrvPdev* pdev);
[[nodiscard]] int Xl_CloseSubPath(DrvPdev* pdev);
[[nodiscard]] int Xl_PaintPath(DrvPdev* pdev);
[[nodiscard]] int Xl_SetCursor(DrvPdev* pdev, LONG x, LONG y);
[[nodiscard]] int Xl_LineTo(DrvPdev* pdev, LONG x, LONG y);
[[nodiscard]] int Xl_LinePoints(DrvPdev* pdev, WORD count, const BYTE* points, BYTE pointType, int relative);
[[nodiscard]] int Xl_BezierPoints(DrvPdev* pdev, WORD count, const BYTE* points, BYTE pointType, int relative);
[[nodiscard]] int Xl_Rectangle(DrvPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2);
[[nodiscard]] int Xl_Ellipse(DrvPdev* pdev, LONG x1, LONG y1, LONG x2, LONG y2);

// --- images and raster patterns ---
// A block of CompressMode 0 must be exactly the declared rows, each padded to padBytes (0: the
// format's default 4); a block that is not, or a padding outside 1..4, is refused with -1
// before a byte is written. Blocks of height 0 carry no data.
[[nodiscard]] int Xl_BeginImage(DrvPdev* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth, WORD sourceHeight,
                                WORD destWidth, WORD destHeight);
[[nodiscard]] int Xl_ReadImage(DrvPdev* pdev, WORD startLine, WORD blockHeight, BYTE compressMode, WORD padBytes,
                               DWORD dataLength);
[[nodiscard]] int Xl_ImageData(DrvPdev* pdev, DWORD length, const void* bytes);
[[nodiscard]] int Xl_EndImage(DrvPdev* pdev);
[[nodiscard]] int Xl_BeginRastPattern(DrvPdev* pdev, BYTE colorMapping, BYTE colorDepth, WORD sourceWidth,
                                      WORD sourceHeight, WORD destWidth, WORD destHeight, SHORT patternId,
                                      BYTE persistence);
[[nodiscard]] int Xl_ReadRastPattern(DrvPdev* pdev, WORD startLine, WORD blockHeight, BYTE compressMode, WORD padBytes,
                                     DWORD dataLength);
[[nodiscard]] int Xl_ReadRastPatternData(DrvPdev* pdev, WORD startLine, WORD blockHeight, BYTE compressMode,
                                         WORD padBytes, DWORD dataLength, const void* bytes);

struct XlPatternDefinition {
    BYTE colorSpace, paletteDepth;
    WORD paletteLength;
    const BYTE* palette;
    BYTE colorMapping, colorDepth;
    WORD sourceWidth, sourceHeight, destWidth, destHeight;
    SHORT patternId;
    BYTE persistence, compressMode;
    WORD padBytes;
    DWORD dataLength;
    const BYTE* data;
    SHORT originX, originY;
};
[[nodiscard]] int Xl_DefineBrushPattern(DrvPdev* pdev, const XlPatternDefinition& pattern);
[[nodiscard]] int Xl_DefinePenPattern(DrvPdev* pdev, const XlPatternDefinition& pattern);

// --- fonts and text ---
[[nodiscard]] int Xl_BeginFontHeader(DrvPdev* pdev, WORD nameLength, const BYTE* name);
[[nodiscard]] int Xl_ReadFontHeader(DrvPdev* pdev, WORD length, const BYTE* data);
[[nodiscard]] int Xl_EndFontHeader(DrvPdev* pdev);
[[nodiscard]] int Xl_BeginChar(DrvPdev* pdev, WORD nameLength, const BYTE* name);
[[nodiscard]] int Xl_ReadChar(DrvPdev* pdev, WORD charCode, DWORD length, const BYTE* data);
[[nodiscard]] int Xl_EndChar(DrvPdev* pdev);
[[nodiscard]] int Xl_RemoveFont(DrvPdev* pdev, WORD nameLength, const BYTE* name);
[[nodiscard]] int Xl_SetFont(DrvPdev* pdev, WORD nameLength, const BYTE* name, float charSize, WORD symbolSet);
[[nodiscard]] int Xl_SetCharAngle(DrvPdev* pdev, SHORT angle);
[[nodiscard]] int Xl_SetCharScale(DrvPdev* pdev, float sx, float sy);
[[nodiscard]] int Xl_SetCharShear(DrvPdev* pdev, float hx, float hy);
[[nodiscard]] int Xl_SetCharBoldValue(DrvPdev* pdev, float bold);
[[nodiscard]] int Xl_SetCharSubMode(DrvPdev* pdev, WORD length, const BYTE* array);
[[nodiscard]] int Xl_SetCharAttributes(DrvPdev* pdev, BYTE writingMode);
[[nodiscard]] int Xl_Text(DrvPdev* pdev, WORD count, const WORD* characters, int hasX, int hasY, const SHORT* xSpacing,
                          const SHORT* ySpacing);

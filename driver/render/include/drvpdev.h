// The renderer's per-device record `DrvPdev`: the signature at both ends, the device modes and
// printer data, the PDEV's heap and engine handles, the two page forms, the description, the
// spool writer, the job and held-page state, the page colour mode and census, the page rotation,
// the image colour-check holder and the PCL XL graphics cache.
#pragma once

#include <windows.h>

#include "colour_census.h"
#include "ddd_access.h"
#include "drvdevmode.h"
#include "text_run.h"
#include "xl_ops.h"

struct SpoolWriter;
struct DevFontRecord;
struct DeviceFace;
struct ClarixColor;

// "QPLD", the first character in the most significant byte.
inline constexpr DWORD kPdevSignature = DWORD('Q') << 24 | DWORD('P') << 16 | DWORD('L') << 8 | DWORD('D');

// jobFlags bits.
inline constexpr DWORD kJobSheetOpen = 0x0001;  // a document is started
inline constexpr DWORD kJobDocStarted = 0x0001;
inline constexpr DWORD kJobBegun = 0x0002;
inline constexpr DWORD kJobSideOpen = 0x0004;
inline constexpr DWORD kJobPageOpen = 0x0008;
inline constexpr DWORD kJobSetupPending = 0x0040;
inline constexpr DWORD kJobAborted = 0x8000;

// ddiFlags, the entry points' state bits.
inline constexpr DWORD kDdiDocStarted = 0x4;
inline constexpr DWORD kDdiJobFailed = 0x8;
inline constexpr DWORD kDdiJobBegun = 0x4000;
inline constexpr DWORD kDdiPageOpen = 0x8000;
inline constexpr DWORD kDdiContinuedAfterReset = 0x100000;

inline constexpr DWORD kDocNameMax = 260;

// Everything job-wide the page pipeline consults, read once when the job begins.
struct JobLayout {
    DWORD version;  // stream version, 0x2000000..0x2010000
    WORD osMajor, osMinor;
    DWORD colourState;  // 0 automatic, 1 monochrome, 2 colour
    DWORD grey;         // the job prints in grey: near-grey images count as grey
    DWORD colourCensus;
    WORD colourCensusMax;
    DWORD colourCensusMode;
    WORD duplex;  // 1 one-sided, 2 two-sided
    WORD pagesPerSheet;
    DWORD skipBlankBack;
    DWORD poster;
    WORD posterTiles[2];
    DWORD posterOverlap;
    DWORD booklet;
    DWORD bookletMode;
    WORD bookletValue;
    DWORD bookletSideOrder;
    DWORD coverAlone;
    DWORD bookletCountInHeader;
    DWORD stampOnBacks, stampOnPages, stampFirstPageOnly, stampExtra;
    DWORD outputFollowsDocument;
    DWORD sameSheet;
    INT32 bit1293, bit1294;
    DWORD formCreate, formOverlay;
    DWORD coverMode;
    DWORD jobDataWanted;
    SHORT jobDataValues[6];
    WORD setting326, setting344;
    DWORD fullPage, tailMargins;
    WORD copies;
    DWORD replayPages, collateCopies, reverseOrder;
    WORD coverTray, firstTray;
    DWORD informOrientation;
    WORD jobBlockLock;  // 0x10: the job's blocks are refused
    DWORD value502B;
    DWORD trailerWithJobInfo;
    DWORD collate;
    DWORD bit1320;
    DWORD faxKind;
    DWORD mode1313;
    WCHAR documentName[kDocNameMax + 1];
    WCHAR portName[kDocNameMax + 1];
    HANDLE printer;
    void* output;
    BYTE value5030[8];
    DWORD backCover, inserts;
    WORD backCoverTray, insertTray;
    WORD insertPages[20];
    DWORD formMacroDefined;  // the overlay's stream "MACRO" went out in this job
};

// One sheet side's paper in tenths of a millimetre.
struct SheetLayout {
    WORD paperCode, paperWidth, paperHeight, printWidth, printHeight, offsetX, offsetY;
    WORD unused[2];
    WORD marginLeft, marginRight, marginTop, marginBottom;
    WORD pad;
    DWORD trayFits;
};
static_assert(sizeof(SheetLayout) == 32);

// How the job's pages lie on its sheets.
struct PageState {
    SheetLayout document;
    DWORD landscape;
    SheetLayout output;
    BYTE rotate180;
    DWORD duplexMode;
    DWORD bindingEdge;
    SHORT gutterFront, gutterBack;
    DWORD scaleOn;
    WORD scalePercent;
    DWORD gutterShrink;
    DWORD nupOrder;
    WORD pagesPerSheet;
    DWORD nupTurned;
    WORD nupColumns, nupRows;
    DWORD layoutLandscape, cellLandscape;
    DWORD bookletAdjustOn, bookletAdjustFlag;
    WORD bookletAdjust;
    DWORD bookletBinding;
    SHORT posterAcross, posterDown;
    DWORD nupAlign;
    DWORD shiftMode;
    SHORT shiftX, shiftY;
};

// Sheets, sides and pages of the job so far.
struct PageCounters {
    WORD paperSheets, physicalPages, pageCount, pagesOnSide, sidesOnSheet;
};

// What the pages read at every side and page, taken once a document (page_settings.h).
struct PageSettings {
    BYTE traySelection;   // setting 457 as in effect
    DWORD paperSource;    // setting 13
    DWORD inputTray;      // setting 265
    DWORD frames;         // setting 1337
    DWORD feedSetting438;  // setting 438
    DWORD capabilities[2];
    BOOL capabilitiesKnown;  // FALSE: the description gave no capability words
};

// Page margins and form code of the page record escape.
struct PageMargins {
    WORD left, right, top, bottom, formCode;
};

struct GState;
struct ImageList;

// The per-copy job headers of the copy-record escape: `count` entries of `width` bytes, each a
// byte count and its bytes, and one offset per entry; in one block with this header.
struct JobHeaderTable {
    DWORD count;
    DWORD width;
    BYTE* entries;
    DWORD* values;
};

struct JobDataRecord {
    BYTE* parts[5];  // 128, 64, 522, 22 and 12 bytes
    DWORD reserved;
};

// A block kept by one of the private escapes.
struct PrivateBlock {
    BYTE* data;
    DWORD size;
};

// A page form: the paper and its printable area in master units (1/18432 inch) from the
// paper's top left corner.
struct PageForm {
    WCHAR name[32];
    LONG left, top, right, bottom;
    LONG width, height;
    DWORD rotated;      // turned for landscape
    DWORD fromDefault;  // taken from a description record found by default or output code
    DddValue* record;   // the description's paper record, owned by the form
};

// What the PDEV keeps of the spooled device mode's tail.
struct PdevTail {
    WORD paperCode, formCode;
    WORD left, right, top, bottom;  // tenths of a millimetre, portrait
    DWORD formsFromPrinter;         // take printable areas from the printer's forms first
    DWORD withholdColourEscape;
};

// The application-escape extension: switched on by the application, its band group being
// received, the layout overrides it asked for and the device mode's own values they displaced.
struct EscapeExtState {
    DWORD extEnabled;
    DWORD extVersion;       // the stream version at PDEV creation
    DWORD extSetting4103;
    DWORD extColourDevice;  // 1: the description's colour kind is 2
    WORD bandSequence;      // the last group number given out, 1 to 0x3FFF
    WORD bandGroup;         // the group being received, 0 when none
    DWORD bandTotal, bandReceived;
    // Settings 295, 264, 294, 321, 296 and 16 to force; 0xFFFF none.
    WORD overrideNup, overrideNupOrder, overrideOrientation, overrideLayoutMode, overridePosterTiles,
        overrideDuplex;
    SHORT colourMode;       // the application's page colour mode (0, 1, 2)
    DWORD colourModeActive;
    DWORD saved;            // 1 while the device mode carries the overrides
    WORD savedValues[7];    // settings 295, 264, 294, 321, 296, 16 and 270
};

// A fax job's cover sheet and destinations, and the paper its broadcast's cover sheets take.
struct FaxState {
    DWORD coverOnly;     // setting 381 = 1: the cover sheet alone is printed
    DWORD coverOn;       // setting 376 = 1
    DWORD coverKind;     // 0 none, 1 a prepared file, 2 a page of the renderer's own
    WORD destinations;   // setting 380
    DWORD broadcast;     // one job on the wire per destination, each with its cover sheet
    DWORD option1800;
    SheetLayout output;  // the document's output paper, for a broadcast's cover sheets
    BYTE outputCode;
    float outputSize[2];
};

struct DrvPdev {
    DWORD signature;
    DrvDevmode devmode;
    PrinterDataBlock* printerData;
    HANDLE heap;
    HANDLE printer;
    DWORD logPixels;
    DWORD copies;
    HANDLE engineDevice;  // HDEV
    HANDLE surface;       // HSURF
    HANDLE palette;       // HPALETTE
    DWORD ddiFlags;
    PageForm documentForm;
    PageForm outputForm;
    DddHandle* ddd;
    DddReader* dddMain;
    DddReader* dddSecondary;
    DWORD deviceFontCount;          // N, the offered device fonts
    DevFontRecord** deviceFonts;    // N records on the heap; font n is entry n - 1
    DWORD deviceFaceCount;          // M, the description's font records
    DeviceFace** deviceFaces;       // M faces, in record order
    WORD* deviceFaceRecords;        // their record indexes
    WCHAR* fontSubTable;
    SpoolWriter* spoolWriter;
    JobLayout jobLayout;
    DWORD jobFlags;
    DWORD heldState;
    DWORD pageColourMode;  // 0 to 3
    ColourCensus census;
    WORD firstHeldPage;
    WORD heldPageCount;
    DWORD pageRotation;     // 2: 180, 3: 90, 4: 270, else 0
    DWORD* colourCheck;     // result of the last image colour check
    XlGraphicsCache xlCache;
    XlRasterDeclared xlRaster;
    PdevTail tail;
    void* jobData;
    DWORD jobLanguageFlag;
    DWORD resetDuringJob;
    EscapeExtState extState;
    void* jobInfoRecord;
    void* imageBuffer;      // the rotation work buffer (ImageBuffer), or null
    DWORD imageRotation;    // non-zero: images above 64 x 64 go turned a quarter
    BYTE imageCompression;  // the job's image compression: 1 none, 4 JPEG, 7 lossless
    ImageList* imageList;   // the page's held images, with the job's image state (rasterTemp)
    void* sessionRecords[2];
    DrvDevmode jobDevmode;
    // --- the job pipeline ---
    PageState pageState;
    PageCounters counters;
    DWORD sideStampFlag;
    DWORD capabilities[2];
    PageSettings pageSettings;
    WORD resolutionX, resolutionY;
    WORD currentTray;
    WORD mediaTray;
    DWORD colourCountMode;  // 0 not counted, 1 as monochrome, 2 by the page colour mode
    DWORD pageTurn;
    PageMargins pageMargins;
    DWORD stampDrawing, jobDataDrawing;
    DWORD jobSettingsWord;  // bit 0: the job blocks were taken
    DWORD uiStarted;        // the user interface announced the job
    INT32 jobId;
    void* jobOwner;
    GState* drawState;
    ClarixColor* colourSetup;  // the job's colour context
    void* rasterTemp;
    DWORD jobStartTicks;
    JobHeaderTable* jobHeaderTable;
    BYTE block502C[2112];
    PrivateBlock block502D, block502F, block5031;
    DWORD paperRegion;
    void* faxList;  // the DFAX001 destinations of a fax job
    FaxState fax;   // what the fax settings asked for, read with the destinations
    void* fontListHead;  // the download-font list (count and first entry)
    WORD fontListCount;
    TtfParseMemo ttfMemo;  // the TrueType file read last, so its runs are checked once
    // --- the device's clip: 0 page, 1 rectangle, 2 path, 3 undetermined (each page start) ---
    DWORD clipState;
    RECTL clipRect;          // the rectangle clip last set
    void* clipCache;         // the complex clip last set, as a path record block on the heap
    DWORD clipCacheBytes, clipCacheCount;
    DWORD signatureEnd;
};

[[nodiscard]] inline bool Pdev_IsValid(const DrvPdev* pdev) {
    return pdev && pdev->signature == kPdevSignature && pdev->signatureEnd == kPdevSignature;
}

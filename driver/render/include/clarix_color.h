// The job's colour context `ClarixColor`: the colour adjustments the device mode chooses (the
// per-kind adjustment tables, brightness and contrast pairs, the tone table, up to two colour
// profiles and the automatic image correction of the outside colour module), the steps that run
// the colours of drawing calls and the rows of images through them, and the module's two passes
// over the page's held images.
//
// The sources split by who calls them, so that no two files call each other: clarix_color.cpp
// (the context's life, called by the document session), colour_profile.cpp (tone table and
// profiles), colour_steps.cpp (drawing colours and image rows, called by the drawing code),
// colour_page.cpp (an image about to be drawn, which may flush the held images) and
// clarix_page.cpp (the module's passes, called by the flush).
#pragma once

#include <windows.h>

#include "drvdevmode.h"
#include "icc_xform.h"
#include "preview_color.h"

struct DrvPdev;

// --- the colour settings by function ID ---
inline constexpr WORD kSetColourChannels = 273;    // bits 1, 2, 4: text, other colours, images
inline constexpr WORD kSetColourTripleD[3] = {274, 278, 282};
inline constexpr WORD kSetColourTripleA[3] = {275, 279, 283};
inline constexpr WORD kSetColourTripleB[3] = {276, 280, 284};
inline constexpr WORD kSetColourTripleC[3] = {277, 281, 285};
inline constexpr WORD kSetColourMatching = 286;    // 1 tone table, 2 colour profiles
inline constexpr WORD kSetToneTemperature = 287;   // 0..5
inline constexpr WORD kSetToneGamma = 288;         // 0..9
inline constexpr WORD kSetClarixMode = 291;        // non-zero: the module's mode byte
inline constexpr WORD kSetBlackWhiteKinds = 454;   // 1 text colours, 2 other colours, 3 both
inline constexpr WORD kSetGreyKinds = 455;         // the same
inline constexpr WORD kSetProfile1On = 1303;
inline constexpr WORD kSetProfile2On = 1304;
inline constexpr WORD kSetProfile2IsFirst = 1305;
inline constexpr WORD kSetColourPerChannel = 1314;
inline constexpr WORD kSetPairAOn = 1326;
inline constexpr WORD kSetPairBOn = 1327;
inline constexpr WORD kSetProfile1Name = 1832;
inline constexpr WORD kSetProfile2Name = 1833;
// Module names of the driver description: the colour module and the file it loads.
inline constexpr WORD kModuleClarixData = 1, kModuleClarix = 4;

// --- step flags: what the device mode asks for (ColorSettings_Read) ---
inline constexpr WORD kStepTableA = 0x1;     // adjustment table of text colours (triple A)
inline constexpr WORD kStepPairA = 0x2;      // brightness/contrast pair of text colours
inline constexpr WORD kStepTableB = 0x4;     // adjustment table of other colours (triple B)
inline constexpr WORD kStepPairB = 0x8;      // brightness/contrast pair of other colours
inline constexpr WORD kStepTableC = 0x10;    // adjustment table of images (triple C)
inline constexpr WORD kStepTableD = 0x20;    // one table from triple D for text, other colours and images
inline constexpr WORD kStepPairD = 0x40;     // one pair from triple D for text and other colours
inline constexpr WORD kStepTone = 0x80;      // tone table from the two tone parameters
inline constexpr WORD kStepProfile1 = 0x100;
inline constexpr WORD kStepProfile2 = 0x200;  // its own file, or profile 1 again
inline constexpr WORD kStepModule = 0x400;

// --- run-time flags of images (ColorPage_PrepareImage) ---
inline constexpr WORD kRunImageTable = 0x2;   // the image adjustment table (triple C or D)
inline constexpr WORD kRunSlot1 = 0x8;        // the tone table or colour profile 1
inline constexpr WORD kRunSlot2 = 0x10;       // colour profile 2 (or 1 again)
inline constexpr WORD kRunGray = 0x20;        // rows become one grey byte a pixel
inline constexpr WORD kRunCorrection = 0x100; // the module corrects the page's colour images

// --- steps of one drawing call's colours (ColorImage_SelectSteps) ---
inline constexpr WORD kColourStepGray = 0x1;
inline constexpr WORD kColourStepTable = 0x2;
inline constexpr WORD kColourStepPair = 0x4;
inline constexpr WORD kColourStepSlot1 = 0x8;
inline constexpr WORD kColourStepSlot2 = 0x10;
inline constexpr WORD kColourStepBlackWhite = 0x20;

// The ROP of images the module may correct.
inline constexpr DWORD kRopSourceCopy = 0xCC;

// Kinds of drawing colours.
inline constexpr int kColourKindText = 0, kColourKindOther = 1;

// Answers beside 0 and -1.
inline constexpr int kColourNoMemory = -2;
inline constexpr int kColourProfile1Failed = -3, kColourProfile2Failed = -4;
inline constexpr int kColourNoScratch = -5;
inline constexpr int kColourModuleFailed = -6;
inline constexpr int kColourTooLarge = 251;  // a width or height above 65535
inline constexpr DWORD kColourMaxSide = 0xFFFF;

// What the device mode asks for, read by ColorSettings_Read. The profile names point into the
// device mode.
struct ColorSettings {
    INT16 tripleA[3], tripleB[3], tripleC[3], tripleD[3];  // brightness, saturation, contrast
    WORD tone[2];                                          // colour temperature, gamma code
    const WCHAR* profile1;
    const WCHAR* profile2;
    DWORD sameProfile;  // the second profile is the first one
};

// The page information handed to the module with each pass; the module reads what it wants.
struct ClarixPageInfo {
    DWORD bandCount;
    DWORD kind;  // the flush kind: 1 before a drawing call, 0 when memory must be freed
    DWORD reserved[2];
};

// The colour module's entries, bound by name (a 32-bit handle, 0 for none), at the types the
// module exports them with: it takes the page's ClarixPageInfo as an untyped pointer.
typedef DWORD(WINAPI* ClarixLoadFn)(LPCWSTR dataPath);
typedef WORD(WINAPI* ClarixBeginFn)(DWORD handle, BYTE mode, void* page);
typedef WORD(WINAPI* ClarixParamFn)(DWORD handle, const BYTE* pixels, DWORD width, DWORD height);
typedef WORD(WINAPI* ClarixEndFn)(DWORD handle, const BYTE* lastBand, void* page);
typedef WORD(WINAPI* ClarixConvertFn)(DWORD handle, const BYTE* source, BYTE* destination, DWORD width, DWORD height);
typedef WORD(WINAPI* ClarixDeleteFn)(DWORD handle, const BYTE* band, void* page);
typedef WORD(WINAPI* ClarixFreeFn)(DWORD handle);

// Answers of Clarix_CreateParam_End32 beside failures.
inline constexpr WORD kClarixCorrect = 0, kClarixLeaveUncorrected = 1;

struct ClarixModule {
    DWORD handle;  // 0: no automatic correction
    HMODULE library;
    ClarixLoadFn load;
    ClarixFreeFn free;
    ClarixBeginFn begin;
    ClarixParamFn param;
    ClarixEndFn end;
    ClarixDeleteFn remove;
    ClarixConvertFn convert;
};

// One job's colour context, zeroed global memory. Table pointers may share one object (the D
// table stands for A, B and C; profile 2 may be profile 1); the owners are freed once.
struct ClarixColor {
    WORD steps;       // kStep* asked by the device mode
    WORD textSteps;   // kColourStep* chosen for the last text colour
    WORD otherSteps;  // kColourStep* chosen for the last other colour
    WORD runFlags;    // kRun*
    ColorMatrix* tableA;      // text colours
    ColorMatrix* tableB;      // other colours
    ColorMatrix* tableImage;  // images: triple C or D
    GrayAdjustPair* pairA;
    GrayAdjustPair* pairB;
    IccXform* slot1;  // the tone table or colour profile 1
    IccXform* slot2;  // colour profile 2, or profile 1 again
    ClarixModule module;
    BYTE mode;  // given to Clarix_CreateParam_Begin32
    // The previous image's class, kept by ColorPage_ClassifyImage.
    DWORD lastImageKind, lastImageWidth, lastImageHeight, lastImageBits;
};

// One held image's rows as the module passes see them: 3-byte pixels (blue first), rows of
// `rowBytes`, rewritten in place.
struct ClarixBand {
    BYTE* pixels;
    DWORD width, height, rowBytes;
};

// --- the context's life ---
// 0, or -1 bad arguments, -2 no memory, -3/-4 a profile cannot be used and the user cancelled.
// A profile that cannot be used is told once (resource string 1 with the file name, or the
// built-in text); OK goes on without it. Any failure leaves *context null.
[[nodiscard]] int ClarixColor_Setup(ClarixColor** context, DrvDevmode* devmode, HMODULE resourceModule, HANDLE printer);
// Takes the steps in bit order: 0, -3 profile 1 failed, -4 profile 2 failed. A table that cannot
// be built, a missing module or entry is no error: that step is just not taken.
[[nodiscard]] int ClarixColor_Load(WORD steps, ClarixColor* context, const ColorSettings* settings, HANDLE printer);
// 0 (-1 for a null pointer): frees everything once, ends the module and clears *context.
int ClarixColor_Release(ClarixColor** context);
// Fills the settings and context->steps from the device mode; 0 (-1 for missing arguments).
// When a deciding setting cannot be read no step is set.
[[nodiscard]] int ColorSettings_Read(ClarixColor* context, ColorSettings* settings, DrvDevmode* devmode);
// The profile name as it is opened: a bare file name found in the system colour folder or the
// driver's folder, as an ANSI path of at most 258 bytes; null for any other name (a path, a
// name not found there, or one too long). Freed with Mem_Free.
char* ColorProfile_ResolvePath(LPCWSTR name, HANDLE printer);

// --- tone table and profiles (objects of new memory, freed with Profile_Free) ---
// 0; -1 for a temperature or gamma code the engine does not know, -2 no memory.
[[nodiscard]] int ToneTable_Build(IccXform** out, WORD temperature, WORD gammaCode);
// 0, or Icc_Load's code (-2 cannot open ... -7), -8 no memory.
[[nodiscard]] int Profile_Load(IccXform** out, const char* ansiPath);
// `count` 3-byte pixels, blue first; `destination` may be `source`; without a profile, a copy.
void Profile_Apply(const IccXform* profile, const BYTE* source, BYTE* destination, DWORD count);
void Profile_Free(IccXform* profile);
// Setting 287 and 288 as the engine's colour temperature and gamma code; false out of range.
[[nodiscard]] bool ToneTable_Parameters(WORD temperatureIndex, WORD gammaIndex, WORD out[2]);

// --- drawing colours and image rows ---
// The colours of one drawing call that is not an image, `width` x `height` 3-byte colours (blue
// first), `kind` text or other. 1 with 3-byte colours in `destination`, 2 with one grey byte
// each (the grey step ran), -1 bad arguments or settings 270/455 unreadable, -5 no scratch,
// 251 too large. With setting 454 unreadable no step is chosen (the colours are copied).
[[nodiscard]] int ColorImage_Process(ClarixColor* context, DrvPdev* pdev, DrvDevmode* devmode, const BYTE* source,
                                     BYTE* destination, DWORD width, DWORD height, int kind);
// What decides the steps of one call's colours.
struct ColourStepChoice {
    bool greyCandidate;  // setting 455 names the kind and the output is in colour
    bool greyColours;    // every colour has three equal bytes
    bool blackWhite;     // setting 454 names the kind
    bool monochrome;     // setting 270 is 1
};
// Fills the kind's step word and answers it; 0 (no step) for a bad kind or context.
WORD ColorImage_SelectSteps(ClarixColor* context, DrvPdev* pdev, int kind, const ColourStepChoice& choice);
// Runs `steps` over the colours: 1, 2 when the grey step ran, -5 no scratch, 251 too large.
[[nodiscard]] int ColorImage_Apply(ClarixColor* context, WORD steps, int kind, const BYTE* source, BYTE* destination,
                                   DWORD width, DWORD height);
// Rows of 3-byte pixels (or an indexed image's palette as `width` x 1) through the image steps
// of the run-time flags. 1 with 3-byte pixels in `destination` (which may be `source`), 2 with
// one grey byte a pixel, -1 bad arguments, -5 no scratch, 251 too large.
[[nodiscard]] int ColorImage_ConvertRows(ClarixColor* context, const BYTE* source, BYTE* destination, DWORD width,
                                         DWORD height);
// The grey byte of an image pixel: (b0 x 28 + b1 x 151 + b2 x 77) >> 8, b0 the first byte.
[[nodiscard]] BYTE Rgb_RowGray(const BYTE* pixel);

// --- images on the page ---
// Before an image is drawn: sets the run-time flags from the tables present and setting 270,
// and with a module handle and a non-zero mode classifies the image. 0, or -1 when the held
// images had to be flushed and that failed.
[[nodiscard]] int ColorPage_PrepareImage(DrvPdev* pdev, DWORD kind, DWORD width, DWORD height, DWORD bitsPerPixel,
                                         DWORD rop);
// 0 keep the state (a held image like the last one), 1 flush and hold (another such image),
// 2 flush and draw directly (any other image).
[[nodiscard]] int ColorPage_ClassifyImage(ClarixColor* context, DWORD kind, DWORD width, DWORD height,
                                          DWORD bitsPerPixel, DWORD rop);
// The module's two passes over the page's held images (`kind` as PageOut_FlushImages got it).
// 0 (also when the correction is off: the bands stay as they are), -1 bad arguments, -5 no
// memory, -6 a module status other than 0. After -6 the bands hold at least the profile steps
// and are fit to be written uncorrected.
[[nodiscard]] int ClarixColor_ProcessPage(ClarixColor* context, ClarixBand* bands, DWORD count, int kind);
// How the image store keeps the page's images: 4 while the correction is active, else 3.
[[nodiscard]] int ClarixColor_StoreMode(const ClarixColor* context);

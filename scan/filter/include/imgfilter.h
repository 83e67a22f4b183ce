// imgfilter's exports and the two records that cross from the TWAIN data source: FgfParams,
// the band description it builds on its stack for every call, with ToneParams, its tone and
// level record, inside. Every call builds its own pipeline over the caller's band and keeps
// nothing between calls.
#pragma once

#include <windows.h>

#include <cstddef>

// The data source's tone and level record, copied whole into FgfParams. Only the fields named
// here are the library's business; the reserved bytes are carried for the data source. Level
// arrays are indexed master, red, green, blue, gray; the gamma array red, green, blue, master,
// gray (hundredths).
struct ToneParams {
    BYTE reserved0[60];
    SHORT imageKind;
    SHORT imageKindDepth;
    BYTE reserved64[98];
    SHORT sharpness;  // 0 none, 1 weak, 2 strong, 3 soft
    SHORT bitOrder;
    BYTE reserved166[6];
    SHORT inputShadow[5];
    SHORT inputHighlight[5];
    SHORT outputShadow[5];
    SHORT outputHighlight[5];
    BYTE reserved212[2];
    SHORT diffusionLevel;
    SHORT threshold;
    BYTE reserved218[4];
    SHORT gamma[5];
    BYTE reserved232[80];
};
static_assert(sizeof(ToneParams) == 312);
static_assert(offsetof(ToneParams, sharpness) == 162);
static_assert(offsetof(ToneParams, inputShadow) == 172);
static_assert(offsetof(ToneParams, inputHighlight) == 182);
static_assert(offsetof(ToneParams, outputShadow) == 192);
static_assert(offsetof(ToneParams, outputHighlight) == 202);
static_assert(offsetof(ToneParams, threshold) == 216);
static_assert(offsetof(ToneParams, gamma) == 222);

enum FgfMode : DWORD {
    kFgfBilevelThreshold = 0,
    kFgfGray = 1,
    kFgfColor = 2,
    kFgfBilevelDiffusion = 4,
    kFgfColor48 = 5,  // three 16-bit little-endian samples per pixel
};

// The band record. Its three pointer slots hold native pointers, so every field from `mode` on
// lies where the 32-bit record has it, shifted by three times the growth of a pointer.
struct FgfParams {
    BYTE* source;       // the band, lines without padding
    BYTE* destination;  // equal to source for the in-place calls
    void* callerFolder; // never read
    DWORD mode;         // FgfMode; 3 and above 5 are refused
    DWORD width;
    DWORD lines;
    DWORD destWidth;
    DWORD destLines;
    DWORD reserved32;
    DWORD preview;  // nonzero: 24-bit pixels in and out whatever the mode (but 5)
    ToneParams tone;
    DWORD useTables;
    BYTE tables[4][256];  // gray or master, red (pixel byte 2), green (byte 1), blue (byte 0)
    DWORD reserved1380;
    DWORD deleteBackground;
    DWORD hardwareGray;  // nonzero: a gray band is one 8-bit channel
    DWORD skipTone;      // nonzero: no caller tables, no tone curves
    DWORD resolutionX;   // dots per inch, picks the sharpness kernel
    DWORD resolutionY;
};
constexpr size_t kFgfPointerShift = 3 * (sizeof(void*) - 4);
static_assert(sizeof(FgfParams) == 1404 + kFgfPointerShift);
static_assert(offsetof(FgfParams, mode) == 12 + kFgfPointerShift);
static_assert(offsetof(FgfParams, preview) == 36 + kFgfPointerShift);
static_assert(offsetof(FgfParams, tone) == 40 + kFgfPointerShift);
static_assert(offsetof(FgfParams, useTables) == 352 + kFgfPointerShift);
static_assert(offsetof(FgfParams, tables) == 356 + kFgfPointerShift);
static_assert(offsetof(FgfParams, deleteBackground) == 1384 + kFgfPointerShift);
static_assert(offsetof(FgfParams, hardwareGray) == 1388 + kFgfPointerShift);
static_assert(offsetof(FgfParams, skipTone) == 1392 + kFgfPointerShift);
static_assert(offsetof(FgfParams, resolutionX) == 1396 + kFgfPointerShift);
static_assert(offsetof(FgfParams, resolutionY) == 1400 + kFgfPointerShift);

extern "C" {
// Always 1; the text is not read.
__declspec(dllexport) int WINAPI fgf_Create(void* text);
// What a band needs after scanning, in place: 1 done, 0 refused or failed.
__declspec(dllexport) int WINAPI fgf_Run(FgfParams* params);
// The band rescaled from width x lines to destWidth x destLines by cubic convolution into
// destination (modes 0 and 4: 1 bit, or 8 bits with preview; 1 gray; 2 colour), a bilevel band
// back to bits; deleteBackground applies the auto-exposure table. Equal sizes without it copy
// the band. 1 done, 0 for another mode or a failure.
__declspec(dllexport) int WINAPI fgf_ZoomAndDelBack(FgfParams* params);
// A gray scan's 24-bit band turned gray, written back as 24-bit pixels of three equal channels;
// 1 done, 0 unless mode 1 with a source, or failed.
__declspec(dllexport) int WINAPI fgf_FullToGray(FgfParams* params);
// Always 1.
__declspec(dllexport) int WINAPI fgf_Release(void);
// Removes isolated dots from a 1-bit band into destination: 1 done, a negative raster status,
// or 0 after any other failure.
__declspec(dllexport) int WINAPI MonocromeNoiseReduction(const BYTE* source, BYTE* destination, DWORD width,
                                                         DWORD lines);
// The automatic photo enhancement of packed R, G, B lines (byte 0 red) into destination, lines of
// the same size: 1 when the whole image was processed; 0 for any layout but 8 bits and 3
// samples, or a failure (the destination is then unspecified).
__declspec(dllexport) int WINAPI ProcessClarix(const BYTE* source, BYTE* destination, DWORD width, DWORD lines,
                                               DWORD bitsPerSample, DWORD samplesPerPixel);
}

typedef int(WINAPI* PFN_fgf_Create)(void*);
typedef int(WINAPI* PFN_fgf_Run)(FgfParams*);
typedef int(WINAPI* PFN_fgf_ZoomAndDelBack)(FgfParams*);
typedef int(WINAPI* PFN_fgf_FullToGray)(FgfParams*);
typedef int(WINAPI* PFN_fgf_Release)(void);
typedef int(WINAPI* PFN_MonocromeNoiseReduction)(const BYTE*, BYTE*, DWORD, DWORD);
typedef int(WINAPI* PFN_ProcessClarix)(const BYTE*, BYTE*, DWORD, DWORD, DWORD, DWORD);

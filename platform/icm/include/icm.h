// The colour management interface: profiles opened from files, transforms from a logical colour
// space to a destination profile, bitmap translation, and the machine's colour directory (under
// the host root). Backed by lcms2.
#pragma once

#include <windows.h>
#include <wingdi.h>

typedef HANDLE HPROFILE;
typedef HANDLE HTRANSFORM;
typedef HPROFILE* PHPROFILE;

typedef struct tagPROFILE {
    DWORD dwType;
    PVOID pProfileData;
    DWORD cbDataSize;
} PROFILE, *PPROFILE;

#define PROFILE_FILENAME 1
#define PROFILE_MEMBUFFER 2
#define PROFILE_READ 1
#define PROFILE_READWRITE 2
#define OPEN_EXISTING_PROFILE 3

// Transform flags: the quality and the gamut check (which changes no pixel here).
#define PROOF_MODE 0x00000001
#define NORMAL_MODE 0x00000002
#define BEST_MODE 0x00000003
#define ENABLE_GAMUT_CHECKING 0x00010000

typedef enum {
    BM_RGBTRIPLETS = 0x0002,  // 8-bit blue, green, red: RGBTRIPLE
    BM_BGRTRIPLETS = 0x0004,  // 8-bit red, green, blue
    BM_16b_RGB = 0x000A,      // 16-bit red, green, blue in the machine's byte order
    BM_GRAY = 0x0103,
    BM_16b_GRAY = 0x0104,
} BMFORMAT;

typedef BOOL(WINAPI* PBMCALLBACKFN)(ULONG, ULONG, LPARAM);

// The logical colour space, as wingdi.h gives it on Windows.
#ifndef LCS_SIGNATURE
typedef LONG FXPT16DOT16, *LPFXPT16DOT16;
typedef LONG FXPT2DOT30, *LPFXPT2DOT30;
typedef struct tagCIEXYZ {
    FXPT2DOT30 ciexyzX, ciexyzY, ciexyzZ;
} CIEXYZ;
typedef struct tagCIEXYZTRIPLE {
    CIEXYZ ciexyzRed, ciexyzGreen, ciexyzBlue;
} CIEXYZTRIPLE;
typedef struct tagLOGCOLORSPACEA {
    DWORD lcsSignature;
    DWORD lcsVersion;
    DWORD lcsSize;
    LONG lcsCSType;
    LONG lcsIntent;
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed, lcsGammaGreen, lcsGammaBlue;
    CHAR lcsFilename[MAX_PATH];
} LOGCOLORSPACEA, *LPLOGCOLORSPACEA;
typedef struct tagLOGCOLORSPACEW {
    DWORD lcsSignature;
    DWORD lcsVersion;
    DWORD lcsSize;
    LONG lcsCSType;
    LONG lcsIntent;
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed, lcsGammaGreen, lcsGammaBlue;
    WCHAR lcsFilename[MAX_PATH];
} LOGCOLORSPACEW, *LPLOGCOLORSPACEW;
static_assert(sizeof(CIEXYZTRIPLE) == 36 && sizeof(LOGCOLORSPACEA) == 328 && sizeof(LOGCOLORSPACEW) == 588);
#define LCS_SIGNATURE 0x50534F43  // 'PSOC'
#define LCS_CALIBRATED_RGB 0x00000000L
#define LCS_sRGB 0x73524742L
#define LCS_GM_BUSINESS 0x00000001L
#define LCS_GM_GRAPHICS 0x00000002L
#define LCS_GM_IMAGES 0x00000004L
#define LCS_GM_ABS_COLORIMETRIC 0x00000008L
#endif

extern "C" {

// A profile of a file (PROFILE_FILENAME, its name a wide string) opened for reading; null with
// ERROR_FILE_NOT_FOUND for a missing file, ERROR_INVALID_PARAMETER otherwise.
WINBASEAPI HPROFILE WINAPI OpenColorProfileW(PPROFILE pProfile, DWORD dwDesiredAccess, DWORD dwShareMode,
                                             DWORD dwCreationMode);
WINBASEAPI HPROFILE WINAPI OpenColorProfileA(PPROFILE pProfile, DWORD dwDesiredAccess, DWORD dwShareMode,
                                             DWORD dwCreationMode);
// Whether the profile's contents form a profile the colour system can use.
WINBASEAPI BOOL WINAPI IsColorProfileValid(HPROFILE hProfile, PBOOL pbValid);
WINBASEAPI BOOL WINAPI CloseColorProfile(HPROFILE hProfile);
// A transform from the logical colour space (the profile file it names when that is a valid
// profile, else its end points and gammas) to hDestProfile; hTargetProfile is not proofed.
WINBASEAPI HTRANSFORM WINAPI CreateColorTransformA(LPLOGCOLORSPACEA pLogColorSpace, HPROFILE hDestProfile,
                                                   HPROFILE hTargetProfile, DWORD dwFlags);
WINBASEAPI HTRANSFORM WINAPI CreateColorTransformW(LPLOGCOLORSPACEW pLogColorSpace, HPROFILE hDestProfile,
                                                   HPROFILE hTargetProfile, DWORD dwFlags);
// Translates dwWidth x dwHeight pixels between the formats the transform's spaces allow (RGB
// formats for an RGB transform, gray ones when both ends are gray); a stride of 0 is the format's
// tight, DWORD-aligned line.
WINBASEAPI BOOL WINAPI TranslateBitmapBits(HTRANSFORM hColorTransform, PVOID pSrcBits, BMFORMAT bmInput,
                                           DWORD dwWidth, DWORD dwHeight, DWORD dwInputStride, PVOID pDestBits,
                                           BMFORMAT bmOutput, DWORD dwOutputStride, PBMCALLBACKFN pfnCallBack,
                                           LPARAM ulCallbackData);
WINBASEAPI BOOL WINAPI DeleteColorTransform(HTRANSFORM hxform);
// The machine's colour directory ("C:\Windows\System32\spool\drivers\color"); *pdwSize in bytes,
// ERROR_INSUFFICIENT_BUFFER with the size needed.
WINBASEAPI BOOL WINAPI GetColorDirectoryW(PCWSTR pMachineName, PWSTR pBuffer, PDWORD pdwSize);
WINBASEAPI BOOL WINAPI GetColorDirectoryA(PCSTR pMachineName, PSTR pBuffer, PDWORD pdwSize);

}  // extern "C"

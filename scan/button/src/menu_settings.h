// The menu settings: every choice of a button scan, read from the user's registry (never
// written here), and the tables that turn them into TWAIN capabilities.
#pragma once

#include <twain.h>
#include <windows.h>

namespace scandock {

struct MenuSettingsRecord {
    INT32 scanType;    // 0 one page from the glass, 1 all pages
    INT32 colorMode;   // 0 24-bit colour, 1 8-bit gray, 2 error diffusion, 3 threshold
    INT32 resolution;  // dots per inch, both directions
    INT32 paperSize;   // index of the paper-size table
    char outputFolder[MAX_PATH];
    INT32 openApplication;  // not 0: open the first saved file
};

// The record from the MenuSettings key; a value that is absent, of another type or out of
// range gives its default. Never fails.
bool ReadMenuSettings(HINSTANCE instance, MenuSettingsRecord& settings);

// Whether the folder exists, whatever number of trailing backslashes it is written with.
bool FolderExists(const char* path);

// Capability tables, indexed by the record's fields.
constexpr TW_INT32 kTransferCount[] = {1, -1};
constexpr TW_BOOL kFeederEnabled[] = {FALSE, TRUE};
constexpr TW_UINT16 kSupportedSizes[] = {TWSS_A4LETTER, TWSS_A5,         TWSS_B5LETTER, TWSS_USLETTER,
                                         TWSS_USEXECUTIVE, TWSS_USLEGAL, TWSS_NONE};
constexpr TW_UINT16 kPixelType[] = {TWPT_RGB, TWPT_GRAY, TWPT_BW, TWPT_BW};
constexpr TW_UINT16 kBitDepth[] = {24, 8, 1, 1};
constexpr TW_UINT16 kBitDepthReduction[] = {TWBR_THRESHOLD, TWBR_THRESHOLD, TWBR_DIFFUSION, TWBR_THRESHOLD};
constexpr INT32 kResolutions[] = {600, 400, 300, 200, 150, 100, 75};
constexpr INT32 kPaperNoFixedSize = 6;
constexpr INT32 kPaperUsExecutive = 4;

// What the feeder's state makes of the request: a loaded feeder takes all its sheets; on the
// glass a size without fixed bounds is scanned as US Executive.
struct FeederChoice {
    int feederUse;  // index of kFeederEnabled
    TW_INT32 transferCount;
    INT32 paperSize;
};
FeederChoice ChooseFeeder(bool feederLoaded, TW_INT32 transferCount, INT32 paperSize);

// The nearest TW_FIX32, halves rounded away from zero.
TW_FIX32 FloatToFix32(double value);

}  // namespace scandock

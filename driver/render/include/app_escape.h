// The application escapes 4209 to 4216 by which an application that knows this driver switches
// its extension on, asks which of its objects the stream version offers, passes JPEG bands
// straight to the device, chooses the page colour mode and overrides duplex and pages per sheet
// for the next job, and hands over a private block.
#pragma once

#include <windows.h>

#include "app_layout.h"

struct DrvPdev;
struct EscapeExtState;

// Results of the handlers: 1 done (4210: the band's group number); 0 not available; -1 a missing
// buffer or memory; -2 an unknown function; -3 an unknown code or object; -4 a bad size or a
// missing output; -5 a bad value; -6 not allowed now.
inline constexpr int kAppDone = 1, kAppUnavailable = 0, kAppFailed = -1, kAppUnknownFunction = -2,
                     kAppUnknownCode = -3, kAppBadSize = -4, kAppBadValue = -5, kAppNotNow = -6;

// The escapes' objects.
inline constexpr WORD kAppObjectControl = 4353, kAppObjectBand = 4354, kAppObjectColour = 4355,
                      kAppObjectLayout = 4356;
// Functions of escape 4209.
inline constexpr WORD kAppEnable = 1, kAppDisable = 2, kAppQueryObject = 3, kAppSignature = 25989;
// The answer to the signature function: the bytes of "TZPE", most significant first.
inline constexpr DWORD kAppSignatureValue = DWORD('T') << 24 | DWORD('Z') << 16 | DWORD('P') << 8 | DWORD('E');
// Colour codes of escape 4211.
inline constexpr WORD kColourChoose = 0x1201, kColourLeave = 0x1202, kColourMono = 0x1203,
                      kColourFull = 0x1204, kColourAuto = 0x1205;
// Functions and values of escape 4212.
inline constexpr WORD kLayoutGetDuplex = 0x1301, kLayoutSetDuplex = 0x1302, kLayoutGetNup = 0x1303,
                      kLayoutSetNup = 0x1304;
inline constexpr WORD kDuplexOff = 0x1311, kDuplexLongEdge = 0x1312, kDuplexShortEdge = 0x1313,
                      kDuplexAsDevmode = 0x1314;

// A row of the object table: what an object answers at a stream version.
struct AppObjectRow {
    WORD object;
    WORD escape;
    DWORD minimumVersion;
    INT32 flags;
    INT32 valueA;
    INT32 valueB;
};
static_assert(sizeof(AppObjectRow) == 20);

// The row that answers for `object` at the PDEV's stream version, into `rowOut` when given;
// 0, or -1 when the object is missing or withheld.
[[nodiscard]] int AppExt_QueryObject(DrvPdev* pdev, WORD object, AppObjectRow* rowOut);

// The five handlers (escape inputs begin with a u32 size). In query mode 4210 to 4216 answer 1
// while the extension is on, else 0.
[[nodiscard]] int AppEscape_Control(DrvPdev* pdev, ULONG inSize, const void* input, ULONG outSize, void* output);
[[nodiscard]] int AppEscape_Band(DrvPdev* pdev, ULONG inSize, const void* input, bool query);
[[nodiscard]] int AppEscape_ColourMode(DrvPdev* pdev, ULONG inSize, const void* input, bool query);
[[nodiscard]] int AppEscape_Layout(DrvPdev* pdev, ULONG inSize, const void* input, ULONG outSize, void* output,
                                   bool query);
[[nodiscard]] int AppEscape_StoreBlock(DrvPdev* pdev, ULONG inSize, const void* input, bool query);

// The group number of a band piece whose header starts `header`, or 0 when the piece does not
// open or follow on in a group (the header is at least kBandHeaderSize bytes).
[[nodiscard]] WORD AppLayout_BandSequence(DrvPdev* pdev, const BYTE* header);
// Forgets the group being received.
void AppLayout_DropBand(EscapeExtState* ext);

// The `length` bytes at `offset` of an input of `size` bytes, or null when the offset is 0 or
// the bytes do not lie wholly inside the input.
[[nodiscard]] const BYTE* AppEscape_Field(const BYTE* input, DWORD offset, DWORD size, DWORD length);

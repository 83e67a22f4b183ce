// The page pipeline: sheet sides and the logical pages on them, the header each side begins
// with, blank pages, the page counters, the recording of held pages and the replay of one held
// page.
#pragma once

#include <windows.h>

#include "drvpdev.h"

// A page transform: a, b, c, d, tx, ty.
struct PageMatrix {
    float m[6];
};
static_assert(sizeof(PageMatrix) == 24);

// The data of a recorded page begin.
#pragma pack(push, 1)
struct HeldPageBegin {
    BYTE colourMode;
    BYTE mediaSource;
    BYTE mediaCode;
    BYTE zero;
    float customSize[2];
    SheetLayout output;
    WORD mediaTray;
    WORD zero2;
    DWORD colourCountMode;
};
#pragma pack(pop)
static_assert(sizeof(HeldPageBegin) == 52);

[[nodiscard]] int Page_RecomputeSetup(DrvPdev* pdev);

[[nodiscard]] int Sheet_Begin(DrvPdev* pdev);
[[nodiscard]] int Sheet_End(DrvPdev* pdev);
[[nodiscard]] int LogicalPage_Begin(DrvPdev* pdev);
int LogicalPage_End(DrvPdev* pdev);
[[nodiscard]] int Sheet_WriteHeader(DrvPdev* pdev);
[[nodiscard]] int Page_WriteBegin(DrvPdev* pdev, BYTE colourMode, BYTE mediaSource, BYTE mediaCode,
                                  const float customSize[2]);
[[nodiscard]] int Page_WriteBeginPage(DrvPdev* pdev, BYTE colourMode, BYTE mediaSource, BYTE mediaCode,
                                      const float customSize[2]);
[[nodiscard]] int Page_WriteEnd(DrvPdev* pdev);
[[nodiscard]] int Page_StoreSheetEnd(DrvPdev* pdev);
[[nodiscard]] int Page_SetTransform(DrvPdev* pdev);
[[nodiscard]] int Page_EmitTransform(DrvPdev* pdev, const PageMatrix* matrix);

// Replay flags: the page's own begin, its recorded end, a lone page's bit, the given matrix
// multiplied in; and the three ways a page takes its side.
inline constexpr DWORD kReplayWithPage = 0x1, kReplayEndPage = 0x2, kReplayAloneBit = 0x4, kReplayMatrix = 0x8;
inline constexpr DWORD kReplayFirstOfTwo = kReplayWithPage | kReplayMatrix;
inline constexpr DWORD kReplaySecondOfTwo = kReplayEndPage | kReplayAloneBit | kReplayMatrix;
inline constexpr DWORD kReplayAlone = kReplayFirstOfTwo | kReplaySecondOfTwo;
// The page number of no page.
inline constexpr WORD kNoPage = 0xFFFF;

[[nodiscard]] int Replay_Page(DrvPdev* pdev, WORD page, DWORD flags, const PageMatrix* matrix, WORD otherPage,
                              DWORD colourState, INT32 mediaSource);
[[nodiscard]] int Replay_SinglePage(DrvPdev* pdev);
int Replay_FlushIfPending(DrvPdev* pdev);

// --- counters, blank pages and held pages ---
int Page_CountLogical(DrvPdev* pdev);
int Page_CountSide(DrvPdev* pdev);
int Page_CountSheet(DrvPdev* pdev, int force);
[[nodiscard]] int Page_EmitBlank(DrvPdev* pdev, WORD tray);
[[nodiscard]] int Page_BeginBlank(DrvPdev* pdev, WORD tray);
[[nodiscard]] int Page_EndWithCc(DrvPdev* pdev);
[[nodiscard]] int Held_OpenIfNeeded(DrvPdev* pdev);
[[nodiscard]] int Held_BeginPage(DrvPdev* pdev);
[[nodiscard]] int Held_BeginCollatedPage(DrvPdev* pdev);
[[nodiscard]] int Held_EndCurrent(DrvPdev* pdev);
[[nodiscard]] int Held_CloseIfOpen(DrvPdev* pdev);
[[nodiscard]] int Held_FlushSingle(DrvPdev* pdev);
[[nodiscard]] int Poster_BeginHeldPage(DrvPdev* pdev);
[[nodiscard]] int Booklet_OpenStore(DrvPdev* pdev);
[[nodiscard]] int Booklet_BeginHeldPage(DrvPdev* pdev);

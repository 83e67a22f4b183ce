// One job on the wire: the job layout read once from the job's settings, the job-control
// wrapper around the stream, the stream header, the session, the event comments every stream
// carries, and the blank back sides a two-sided job may need.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "job_settings.h"

// Event comment codes.
inline constexpr int kEventStartPage = 1, kEventEndPhysical = 2, kEventEndLogical = 3, kEventEndJob = 4,
                     kEventEndWithoutPage = 6, kEventEndWithNup = 7, kEventSkipBack = 8;
// Job_LogEvent flags.
inline constexpr DWORD kLogMarkTicks = 0x1, kLogMilliseconds = 0x2, kLogTimeStamp = 0x4;

[[nodiscard]] int Job_Begin(DrvPdev* pdev, WORD index);
[[nodiscard]] int Job_End(DrvPdev* pdev);
// Frees the job owner record the wrapper was written with.
[[nodiscard]] int Job_ReleaseOwner(DrvPdev* pdev);
[[nodiscard]] int Job_WriteWrapper(DrvPdev* pdev, int header, WORD index);
[[nodiscard]] int Xl_WriteStreamHeader(DrvPdev* pdev);
[[nodiscard]] int Xl_BeginJobSession(DrvPdev* pdev);
[[nodiscard]] int Xl_EndJobSession(DrvPdev* pdev);

[[nodiscard]] int Job_LogEvent(DrvPdev* pdev, const WCHAR* text, DWORD flags);
[[nodiscard]] int Job_LogPageEvent(DrvPdev* pdev, int code);
[[nodiscard]] int Job_LogSessionStart(DrvPdev* pdev);
[[nodiscard]] int Job_MarkStartTime(DrvPdev* pdev);

[[nodiscard]] int Duplex_NeedsBlankBack(DrvPdev* pdev, int kind);
[[nodiscard]] int Duplex_EmitBlankBack(DrvPdev* pdev, int force);
[[nodiscard]] int Job_BlankPageForCopies(DrvPdev* pdev);
[[nodiscard]] int Job_BlankPageFromTray(DrvPdev* pdev, WORD tray);
// Whether the output paper from `tray` may be printed on both sides.

// The selection's moving dashed frame in the preview: one-shot multimedia timers whose callback
// draws the frame once and sets the next, kept apart from the dialog's thread by one semaphore.
#pragma once

#include <windows.h>

#include "scan_settings.h"

namespace twainsource {

constexpr DWORD kFirstTickMs = 100, kTickMs = 500, kTickResolutionMs = 10;
constexpr DWORD kAnimationWaitMs = 10000;

// The semaphore (one unit) that the preview control creates and closes.
HANDLE& AnimationSemaphore();
// Starts the ticks for the preview window and its settings; false when a timer is pending
// already (nothing changes) or none could be set.
bool StartFrameAnimation(HWND preview, ScanSettings& s);
// Cancels the pending timer, or forgets one that has fired so that its tick draws nothing; false
// when the semaphore cannot be had.
bool StopFrameAnimation();
// The counter the next tick draws with.
LONG FrameAnimationCounter();
// One tick: the frame drawn with the counter, the counter advanced and the next timer set.
void CALLBACK MovieDashedLineTimer(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

// The frame of one tick in client pixels: a blue outline, and yellow dashes along each edge
// whose pattern the counter moves.
bool DrawDashedFrame(HDC dc, const RECT& frame, LONG counter);

}  // namespace twainsource

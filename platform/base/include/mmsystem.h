// One-shot multimedia timers on the platform clock: the callback runs on the platform's one
// timer thread, so a ManualClock's advance() is what makes it fire under a test.
#pragma once

#include "win/types.h"

typedef UINT MMRESULT;

#define TIMERR_NOERROR 0
#define MMSYSERR_INVALPARAM 11

#define TIME_ONESHOT 0x0000
#define TIME_PERIODIC 0x0001
#define TIME_CALLBACK_FUNCTION 0x0000

typedef void(CALLBACK* LPTIMECALLBACK)(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

#ifdef __cplusplus
extern "C" {
#endif

// A timer that calls fptc(id, 0, dwUser, 0, 0) once, uDelay ms from now (the resolution is
// taken, the clock's own being finer); its id (never 0), or 0 for a null callback or for any
// event kind but a one-shot callback function. A callback may set further timers.
WINBASEAPI MMRESULT WINAPI timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK fptc, DWORD_PTR dwUser,
                                        UINT fuEvent);
// Cancels a timer that has not fired: TIMERR_NOERROR; MMSYSERR_INVALPARAM for an id that fired
// already (its callback may still be running) or never was.
WINBASEAPI MMRESULT WINAPI timeKillEvent(UINT uTimerID);

#ifdef __cplusplus
}
#endif

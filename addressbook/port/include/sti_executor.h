// Block execution: one StiCommandBlock exchanged with the device over a byte pipe (header,
// data out, reply header, data in or sense), with busy repeats and a synthesised reason on
// failure. The WIA driver's executor and the device command library both run it.
#pragma once

#include "sti_command.h"

#include <cstddef>

class StiPipe {
public:
    virtual ~StiPipe() = default;
    // Writes all bytes; false on failure.
    virtual bool write(const BYTE* data, size_t length) = 0;
    // Reads up to length bytes into data, waiting at most waitMs for the first; false on
    // failure, true with got = 0 when nothing came in that time.
    virtual bool read(BYTE* data, size_t length, size_t& got, DWORD waitMs) = 0;
    // The exchange ended with the device's answer not read whole: what the device still sends
    // belongs to no block, so the channel starts afresh before the next one.
    virtual void restart() = 0;
};

// 0, or kStiFailure (transport), kStiNotReady, kStiInUse, kStiInvalidArg. On failure the block
// always carries status 2 with a reason in sense bytes 4-6, except for kStiInUse. An answer
// longer than the block can take fills the block, its rest is read away and the execution
// fails; an answer that keeps coming past the exchange's deadline is left and the pipe
// restarted.
[[nodiscard]] DWORD StiExecuteBlock(StiCommandBlock& block, StiPipe& pipe);

constexpr int kStiBusyBudget = 40;
constexpr int kStiReadAttempts = 14;
constexpr DWORD kStiPollMs = 500;
constexpr DWORD kStiBusyWaitMs = 1000;
// An exchange ends this long after it began on the platform clock, plus the busy waits it
// made: as long as a silent device is given, however the device spreads its bytes.
constexpr DWORD kStiExchangeMs = kStiReadAttempts * kStiPollMs;
// The surplus of an overlong answer is read away in pieces of at most this many bytes.
constexpr size_t kStiDrainPiece = 0x80000;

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
    // Reads up to length bytes into data; false on failure, true with got = 0 when nothing came.
    virtual bool read(BYTE* data, size_t length, size_t& got) = 0;
};

// 0, or kStiFailure (transport), kStiNotReady, kStiInUse, kStiInvalidArg. On failure the block
// always carries status 2 with a reason in sense bytes 4-6, except for kStiInUse.
[[nodiscard]] DWORD StiExecuteBlock(StiCommandBlock& block, StiPipe& pipe);

constexpr int kStiBusyBudget = 40;
constexpr int kStiReadAttempts = 14;
constexpr DWORD kStiBusyWaitMs = 1000;
constexpr size_t kStiDrainPiece = 524288;

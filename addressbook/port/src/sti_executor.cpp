// The exchange of one command block with the device.
#include "sti_executor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Reads exactly length bytes, repeating reads that return nothing up to the read budget.
bool readFull(StiPipe& pipe, BYTE* data, size_t length) {
    size_t done = 0;
    for (int attempt = 0; done < length && attempt < kStiReadAttempts;) {
        size_t got = 0;
        if (!pipe.read(data + done, length - done, got)) return false;
        if (got == 0) ++attempt;
        done += got;
    }
    return done == length;
}

// Reads and throws away what the device still has to say, so the channel stays in step.
void drain(StiPipe& pipe, size_t length) {
    std::vector<BYTE> sink(std::min(length, kStiDrainPiece));
    while (length > 0) {
        const size_t piece = std::min(length, kStiDrainPiece);
        if (!readFull(pipe, sink.data(), piece)) return;
        length -= piece;
    }
}

enum class Outcome { Done, Repeat };

}  // namespace

DWORD StiExecuteBlock(StiCommandBlock& b, StiPipe& pipe) {
    BYTE* raw = reinterpret_cast<BYTE*>(&b);
    BYTE sent[8];
    std::memcpy(sent, raw, 8);
    const DWORD direction = stiGetLE32(b.Direction);
    const bool hasOut = direction == StiDirOut || direction == StiDirBoth;
    const bool hasIn = direction == StiDirIn || direction == StiDirBoth;
    int budget = kStiBusyBudget;
    DWORD result = 0;

    for (;;) {
        b.Status = 0;
        b.Flags = 0;
        std::memset(b.Sense, 0, sizeof b.Sense);
        if (!pipe.write(raw, 8)) { result = kStiFailure; break; }
        if (hasOut) {
            const DWORD n = stiGetBE32(b.DataLength);
            // A failed data write is not acted upon: the reply tells the outcome.
            if (n) (void)pipe.write(static_cast<const BYTE*>(stiGetAddress(b.DataOut)), n);
        }
        BYTE reply[8];
        if (!readFull(pipe, reply, 8)) { result = kStiFailure; break; }
        if (reply[0] != 0 || reply[1] != sent[1]) {
            // Whatever the stray answer announces is read away so the next block starts clean.
            drain(pipe, stiGetBE32(reply + 4));
            result = kStiFailure;
            break;
        }
        std::memcpy(raw, reply, 8);
        const DWORD reported = stiGetBE32(b.DataLength);

        if (b.Status == kStiStatusGood) {
            if (hasIn) {
                const DWORD capacity = stiGetLE32(b.DataInCapacity);
                const size_t take = std::min<size_t>(reported, capacity);
                if (take && !readFull(pipe, static_cast<BYTE*>(stiGetAddress(b.DataIn)), take)) {
                    result = kStiFailure;
                    break;
                }
                if (reported > capacity) {
                    drain(pipe, reported - capacity);
                    result = kStiFailure;
                }
            }
            break;
        }
        if (b.Status == kStiStatusCheck) {
            const size_t take = std::min<size_t>(reported, sizeof b.Sense);
            const bool full = readFull(pipe, b.Sense, take);
            const BYTE flags = b.Flags;
            raw[0] = sent[0];
            raw[1] = sent[1];
            std::memcpy(raw + 4, sent + 4, 4);
            b.Status = kStiStatusCheck;
            b.Flags = flags;
            if (reported > sizeof b.Sense) {
                drain(pipe, reported - sizeof b.Sense);
                result = kStiNotReady;
            } else if (!full || reported < sizeof b.Sense) {
                result = kStiNotReady;
            } else {
                switch (raw[kStiSenseClassByte]) {
                case 0: result = 0; break;
                case 1: case 2: result = kStiNotReady; break;
                case 4: result = kStiInvalidArg; break;
                default: result = kStiFailure; break;
                }
            }
            break;
        }
        if (b.Status == kStiStatusBusy || b.Status == kStiStatusBusyWait) {
            if (--budget < 0) { result = kStiNotReady; break; }
            Sleep(kStiBusyWaitMs);
            // Both busy answers repeat the header the host built: the device never decides how
            // many bytes the host sends or where they come from.
            std::memcpy(raw, sent, 2);
            std::memcpy(raw + 4, sent + 4, 4);
            continue;
        }
        if (b.Status == kStiStatusReserved) result = kStiInUse;
        break;
    }

    if (result != 0 && result != kStiInUse && raw[kStiSenseClassByte] == 0 && raw[kStiSenseCodeByte] == 0 &&
        raw[kStiSenseQualifierByte] == 0) {
        b.Status = kStiStatusCheck;
        b.Flags = 0;
        raw[kStiSenseClassByte] = 1;
        raw[kStiSenseCodeByte] = 4;
        raw[kStiSenseQualifierByte] = 0;
    }
    return result;
}

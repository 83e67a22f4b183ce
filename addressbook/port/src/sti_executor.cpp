// The exchange of one command block with the device.
#include "sti_executor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The exchange's clock: its deadline on the platform clock, moved on by the busy waits.
class Deadline {
public:
    Deadline() : at(GetTickCount64() + kStiExchangeMs) {}
    void extend(DWORD ms) { at += ms; }
    // Milliseconds left; 0 once it passed.
    DWORD left() const {
        const ULONGLONG now = GetTickCount64();
        return now >= at ? 0 : DWORD(std::min<ULONGLONG>(at - now, kStiPollMs));
    }

private:
    ULONGLONG at;
};

// Reads exactly length bytes before the deadline, repeating reads that return nothing up to
// the read budget.
bool readFull(StiPipe& pipe, BYTE* data, size_t length, const Deadline& deadline) {
    size_t done = 0;
    for (int empty = 0; done < length;) {
        const DWORD wait = deadline.left();
        if (wait == 0) return false;
        size_t got = 0;
        if (!pipe.read(data + done, length - done, got, wait)) return false;
        if (got == 0 && ++empty >= kStiReadAttempts) return false;
        done += got;
    }
    return true;
}

// Reads and throws away count bytes, a piece at a time.
bool drain(StiPipe& pipe, size_t count, const Deadline& deadline) {
    std::vector<BYTE> piece(std::min(count, kStiDrainPiece));
    while (count) {
        const size_t n = std::min(count, piece.size());
        if (!readFull(pipe, piece.data(), n, deadline)) return false;
        count -= n;
    }
    return true;
}

}  // namespace

DWORD StiExecuteBlock(StiCommandBlock& b, StiPipe& pipe) {
    BYTE* raw = reinterpret_cast<BYTE*>(&b);
    BYTE sent[8];
    std::memcpy(sent, raw, 8);
    const DWORD direction = stiGetLE32(b.Direction);
    const bool hasOut = direction == StiDirOut || direction == StiDirBoth;
    const bool hasIn = direction == StiDirIn || direction == StiDirBoth;
    int budget = kStiBusyBudget;
    Deadline deadline;
    DWORD result = 0;
    // Set where the exchange ends with the device's answer not read whole.
    bool outOfStep = false;

    for (;;) {
        b.Status = 0;
        b.Flags = 0;
        std::memset(b.Sense, 0, sizeof b.Sense);
        if (!pipe.write(raw, 8)) { result = kStiFailure; outOfStep = true; break; }
        if (hasOut) {
            const DWORD n = stiGetBE32(b.DataLength);
            // A failed data write is not acted upon: the reply tells the outcome.
            if (n) (void)pipe.write(static_cast<const BYTE*>(stiGetAddress(b.DataOut)), n);
        }
        BYTE reply[8];
        if (!readFull(pipe, reply, 8, deadline)) { result = kStiFailure; outOfStep = true; break; }
        if (reply[0] != 0 || reply[1] != sent[1]) {
            // A stray answer announces a length nothing vouches for: it is not read away.
            result = kStiFailure;
            outOfStep = true;
            break;
        }
        std::memcpy(raw, reply, 8);
        const DWORD reported = stiGetBE32(b.DataLength);

        if (b.Status == kStiStatusGood) {
            if (hasIn) {
                const DWORD capacity = stiGetLE32(b.DataInCapacity);
                const DWORD take = std::min(reported, capacity);
                if (take && !readFull(pipe, static_cast<BYTE*>(stiGetAddress(b.DataIn)), take, deadline)) {
                    result = kStiFailure;
                    outOfStep = true;
                } else if (reported > capacity) {
                    // More than the command can take fails whatever it holds; the rest is read
                    // away so that the next command finds the channel in step, within the
                    // exchange's deadline, so a device cannot hold the channel by it.
                    result = kStiFailure;
                    outOfStep = !drain(pipe, reported - capacity, deadline);
                }
            }
            break;
        }
        if (b.Status == kStiStatusCheck) {
            const size_t take = std::min<size_t>(reported, sizeof b.Sense);
            const bool full = readFull(pipe, b.Sense, take, deadline);
            const BYTE flags = b.Flags;
            raw[0] = sent[0];
            raw[1] = sent[1];
            std::memcpy(raw + 4, sent + 4, 4);
            b.Status = kStiStatusCheck;
            b.Flags = flags;
            outOfStep = !full || reported > sizeof b.Sense;
            if (outOfStep || reported < sizeof b.Sense) {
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
            deadline.extend(kStiBusyWaitMs);
            // Both busy answers repeat the header the host built: the device never decides how
            // many bytes the host sends or where they come from.
            std::memcpy(raw, sent, 2);
            std::memcpy(raw + 4, sent + 4, 4);
            continue;
        }
        if (b.Status == kStiStatusReserved) result = kStiInUse;
        break;
    }

    if (outOfStep) pipe.restart();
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

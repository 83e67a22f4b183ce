// One fuzz input through the device reply parsers: the first byte picks the parser, the rest
// is the reply. Shared by the libFuzzer target and the regression test over its seeds.
#pragma once

#include "pab_packets.h"
#include "sti_executor.h"

#include <cstring>

inline void runReplyInput(const uint8_t* data, size_t size) {
    using namespace abif;
    if (size < 1) return;
    const BYTE pick = data[0] % 10;
    const BYTE* p = data + 1;
    const size_t n = size - 1;
    CAbifData d;
    switch (pick) {
    case 0: case 1: case 2: case 3: case 4: {
        // A small device keeps the limits low enough for the fuzzer to fill categories.
        d.eMail.limit = 5;
        (void)CPabData::ParseBookReply(static_cast<PabBook>(pick), d, p, n);
        break;
    }
    case 5: {
        WORD kind = 0;
        (void)CPabData::ParseLockReply(p, n, true, kind);
        break;
    }
    case 6: {
        PabDeviceLimits device;
        (void)CPabData::ParseLimitsReply(p, n, device);
        break;
    }
    case 7:
        (void)CPabData::ParseReadReply(d, p, n);
        break;
    default: {
        // The executor reading a device's answer to a request with reply.
        class Replay : public StiPipe {
        public:
            Replay(const BYTE* b, size_t l) : bytes(b), left(l) {}
            bool write(const BYTE*, size_t) override { return true; }
            bool read(BYTE* out, size_t length, size_t& got, DWORD) override {
                got = length < left ? length : left;
                std::memcpy(out, bytes, got);
                bytes += got, left -= got;
                return true;
            }
            void restart() override { left = 0; }
            const BYTE* bytes;
            size_t left;
        } pipe(p, n);
        BYTE request[16] = {}, reply[64] = {};
        StiCommandBlock b{};
        b.Command = kStiCmdBookRequest;
        stiPutLE32(b.Direction, pick == 8 ? StiDirBoth : StiDirOut);
        stiPutBE32(b.DataLength, sizeof request);
        stiPutAddress(b.DataOut, request);
        stiPutAddress(b.DataIn, reply);
        stiPutLE32(b.DataInCapacity, sizeof reply);
        (void)StiExecuteBlock(b, pipe);
        break;
    }
    }
}

// Block execution against the in-process device: busy repeats, check conditions, stray and
// overlong answers, and the channel left in step after each.
#include "inprocess_pipe.h"
#include "sti_executor.h"

#include "win/plat.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using m714e::device::Engine;
using m714e::device::Fault;
using m714e::device::InProcessPipe;

class Executor : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<plat::ManualClock>();
        plat::setClock(clock);
    }
    void TearDown() override { plat::setClock(nullptr); }

    // A lock-passcode query (0x50) of 16 bytes with room for the 18-byte answer.
    StiCommandBlock query() {
        StiCommandBlock b{};
        b.Command = kStiCmdBookRequest;
        stiPutLE32(b.Direction, StiDirBoth);
        stiPutBE32(b.DataLength, sizeof request);
        stiPutAddress(b.DataOut, request);
        stiPutAddress(b.DataIn, reply);
        stiPutLE32(b.DataInCapacity, sizeof reply);
        return b;
    }
    uint64_t elapsedMs() { return clock->monotonicNs() / 1000000 - startMs; }
    const BYTE* raw(const StiCommandBlock& b) { return reinterpret_cast<const BYTE*>(&b); }

    std::shared_ptr<plat::ManualClock> clock;
    uint64_t startMs = 3600000;
    BYTE request[16] = {0, 1, 0, 0, 0, 0, 0x5A, 0xC3, 0x96, 0x3C, 1, 7, 0, 0, 0, 0};
    BYTE reply[18] = {};
    Engine engine;
    InProcessPipe pipe{engine};
};

TEST_F(Executor, GoodAnswerFillsTheReply) {
    auto b = query();
    ASSERT_EQ(StiExecuteBlock(b, pipe), 0u);
    EXPECT_EQ(b.Status, 0);
    EXPECT_EQ(stiGetBE32(b.DataLength), 18u);
    EXPECT_EQ(reply[10], 1);
    EXPECT_EQ(reply[11], 7);
}

TEST_F(Executor, BusyIsRepeatedFortyTimesThenNotReady) {
    struct Case { Fault fault; int busy; DWORD result; };
    for (Case c : {Case{Fault::Busy, 40, 0}, Case{Fault::Busy, 41, kStiNotReady}, Case{Fault::BusyWait, 3, 0}}) {
        Engine e;
        InProcessPipe p(e);
        e.injectFault(c.fault, c.busy);
        const uint64_t before = clock->monotonicNs() / 1000000;
        auto b = query();
        EXPECT_EQ(StiExecuteBlock(b, p), c.result);
        EXPECT_EQ(clock->monotonicNs() / 1000000 - before, std::min(c.busy, 40) * 1000u);
        EXPECT_EQ(e.commands(), std::min(c.busy, 40) + 1);
        if (c.result) {
            EXPECT_EQ(b.Status, kStiStatusCheck);
            EXPECT_EQ(raw(b)[12], 1);
            EXPECT_EQ(raw(b)[13], 4);
            EXPECT_EQ(raw(b)[14], 0);
        } else {
            // The device's own busy length never reached the host's header: the answer is whole.
            EXPECT_EQ(stiGetBE32(b.DataLength), 18u);
        }
    }
}

TEST_F(Executor, FailuresLeaveAReasonAndTheChannelInStep) {
    struct Case { Fault fault; DWORD result; BYTE status; BYTE senseClass; };
    for (Case c : {Case{Fault::Reserved, kStiInUse, kStiStatusReserved, 0},
                   Case{Fault::WrongEcho, kStiFailure, kStiStatusCheck, 1},
                   Case{Fault::NonzeroByte0, kStiFailure, kStiStatusCheck, 1},
                   Case{Fault::Overlong, kStiFailure, kStiStatusCheck, 1},
                   Case{Fault::ShortSense, kStiNotReady, kStiStatusCheck, 1},
                   Case{Fault::Sense, kStiInvalidArg, kStiStatusCheck, 4}}) {
        Engine e;
        InProcessPipe p(e);
        e.injectFault(c.fault);
        auto b = query();
        EXPECT_EQ(StiExecuteBlock(b, p), c.result) << int(c.fault);
        EXPECT_EQ(b.Status, c.status);
        EXPECT_EQ(raw(b)[12], c.senseClass);
        if (c.status == kStiStatusCheck) {
            EXPECT_EQ(b.Command, kStiCmdBookRequest);  // the block as handed in
        }
        EXPECT_EQ(p.unread(), 0u) << int(c.fault);
        auto next = query();
        EXPECT_EQ(StiExecuteBlock(next, p), 0u) << int(c.fault);
    }
}

TEST_F(Executor, SilentDeviceIsATransportFailure) {
    class Deaf : public StiPipe {
    public:
        bool write(const BYTE*, size_t) override { return true; }
        bool read(BYTE*, size_t, size_t& got) override { return got = 0, ++reads, true; }
        int reads = 0;
    } deaf;
    auto b = query();
    EXPECT_EQ(StiExecuteBlock(b, deaf), kStiFailure);
    EXPECT_EQ(deaf.reads, kStiReadAttempts);
    EXPECT_EQ(raw(b)[12], 1);
}

}  // namespace

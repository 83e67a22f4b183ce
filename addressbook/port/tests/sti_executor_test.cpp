// Block execution against the in-process device: busy repeats, check conditions, stray and
// overlong answers, and the channel left in step after each; against a scripted device on the
// platform clock: the exchange's deadline however slowly the answer comes.
#include "inprocess_pipe.h"
#include "sti_executor.h"

#include "win/plat.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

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
        if (c.fault == Fault::Overlong) {
            // The block takes what fits and the rest is read away: the channel stays in step
            // without a restart.
            EXPECT_EQ(p.restarts, 0) << "read away, not restarted";
            EXPECT_EQ(reply[10], 1) << "the answer's first bytes fill the block";
            EXPECT_EQ(reply[11], 7);
        }
        auto next = query();
        EXPECT_EQ(StiExecuteBlock(next, p), 0u) << int(c.fault);
    }
}

TEST_F(Executor, SilentDeviceIsATransportFailure) {
    class Deaf : public StiPipe {
    public:
        bool write(const BYTE*, size_t) override { return true; }
        bool read(BYTE*, size_t, size_t& got, DWORD) override { return got = 0, ++reads, true; }
        void restart() override {}
        int reads = 0;
    } deaf;
    auto b = query();
    EXPECT_EQ(StiExecuteBlock(b, deaf), kStiFailure);
    EXPECT_EQ(deaf.reads, kStiReadAttempts);
    EXPECT_EQ(raw(b)[12], 1);
}

// A device on the platform clock: each command it is sent gets the next of its answers, whose
// bytes come a piece at a time, each gapMs after the one before (the first gapMs after the
// command). A read waits on the clock for the next piece, at most as long as it is told.
class ScriptedDevice : public StiPipe {
public:
    struct Answer {
        std::vector<BYTE> bytes;
        DWORD gapMs;
    };
    ScriptedDevice(plat::ManualClock& c, std::vector<Answer> a) : clock(c), answers(std::move(a)) {}

    bool write(const BYTE*, size_t length) override {
        // The header starts a command; its data out follows in a second write.
        if (length == 8 && next < answers.size()) {
            current = answers[next++];
            at = 0;
            due = nowMs() + current.gapMs;
        }
        return true;
    }
    bool read(BYTE* data, size_t length, size_t& got, DWORD waitMs) override {
        got = 0;
        if (at == current.bytes.size()) return clock.advance(waitMs), true;
        if (due > nowMs()) clock.advance(std::min<uint64_t>(due - nowMs(), waitMs));
        if (due > nowMs()) return true;
        got = std::min(length, current.gapMs ? size_t(1) : current.bytes.size() - at);
        std::memcpy(data, current.bytes.data() + at, got);
        at += got;
        taken += got;
        due = nowMs() + current.gapMs;
        return true;
    }
    void restart() override {
        current = {};
        at = 0;
        ++restarts;
    }
    uint64_t nowMs() const { return clock.monotonicNs() / 1000000; }

    size_t taken = 0;
    int restarts = 0;

private:
    plat::ManualClock& clock;
    std::vector<Answer> answers;
    size_t next = 0;
    Answer current;
    size_t at = 0;
    uint64_t due = 0;
};

// A reply header for a 0x50 command and the bytes that follow it.
std::vector<BYTE> answer(BYTE command, BYTE status, DWORD length, size_t follow) {
    std::vector<BYTE> a(8 + follow, 0x5A);
    a[0] = 0, a[1] = command, a[2] = status, a[3] = 0;
    stiPutBE32(a.data() + 4, length);
    return a;
}

TEST_F(Executor, AnExchangeEndsAtItsDeadlineHoweverTheDeviceSpreadsItsBytes) {
    using A = ScriptedDevice::Answer;
    const A busy{answer(kStiCmdBookRequest, kStiStatusBusy, 0, 0), 0};
    struct Case {
        const char* what;
        std::vector<A> answers;
        DWORD result;
        uint64_t elapsedMs;
        size_t taken;
    };
    const Case cases[] = {
        // One byte every 0.4 s of an answer of 64: the seventeenth comes at 6.8 s, then time is up.
        {"trickle", {{answer(kStiCmdBookRequest, 0, 64, 64), 400}}, kStiFailure, kStiExchangeMs, 17},
        {"slow but in time", {{answer(kStiCmdBookRequest, 0, 18, 18), 250}}, 0, 26 * 250, 26},
        {"silent", {{{}, 0}}, kStiFailure, kStiExchangeMs, 0},
        // Busy waits move the deadline on: three of them and then the trickle.
        {"busy, then trickle", {busy, busy, busy, {answer(kStiCmdBookRequest, 0, 64, 64), 400}}, kStiFailure,
         3 * kStiBusyWaitMs + kStiExchangeMs, 3 * 8 + 17},
    };
    for (const Case& c : cases) {
        ScriptedDevice device(*clock, c.answers);
        BYTE big[64] = {};
        auto b = query();
        stiPutAddress(b.DataIn, big);
        stiPutLE32(b.DataInCapacity, sizeof big);
        const uint64_t before = device.nowMs();
        EXPECT_EQ(StiExecuteBlock(b, device), c.result) << c.what;
        EXPECT_EQ(device.nowMs() - before, c.elapsedMs) << c.what;
        EXPECT_EQ(device.taken, c.taken) << c.what;
        EXPECT_EQ(device.restarts, c.result ? 1 : 0) << c.what;
        if (c.result) {
            EXPECT_EQ(raw(b)[12], 1) << c.what;
        }
    }
}

TEST_F(Executor, AnAnswerLongerThanTheBlockTakesFillsItAndIsReadAwayOrRefused) {
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        DWORD result;
        size_t taken;  // the header and what was read of the rest
        uint64_t elapsedMs;
        int restarts;
    };
    const Case cases[] = {
        // The block takes its 18 bytes and the megabyte past them is read away in two pieces.
        {"data past the capacity", answer(kStiCmdBookRequest, 0, 18 + 1000000, 18 + 1000000), kStiFailure,
         8 + 18 + 1000000, 0, 0},
        // Read away until the deadline, then left: a device cannot hold the channel by it.
        {"data announced past what comes", answer(kStiCmdBookRequest, 0, 0x7FFFFFFF, 4096), kStiFailure, 8 + 4096,
         kStiExchangeMs, 1},
        {"sense past its 32 bytes", answer(kStiCmdBookRequest, kStiStatusCheck, 0x7FFFFFFF, 4096), kStiNotReady,
         8 + 32, 0, 1},
        {"a stray answer", answer(kStiCmdBookSend, 0, 0x7FFFFFFF, 4096), kStiFailure, 8, 0, 1},
    };
    for (const Case& c : cases) {
        ScriptedDevice device(*clock, {{c.bytes, 0}});
        std::memset(reply, 0, sizeof reply);
        auto b = query();
        const uint64_t before = device.nowMs();
        EXPECT_EQ(StiExecuteBlock(b, device), c.result) << c.what;
        EXPECT_EQ(device.taken, c.taken) << c.what;
        EXPECT_EQ(device.restarts, c.restarts) << c.what;
        EXPECT_EQ(device.nowMs() - before, c.elapsedMs) << c.what;
        EXPECT_EQ(b.Status, kStiStatusCheck) << c.what;
        EXPECT_EQ(b.Command, kStiCmdBookRequest) << c.what;
        if (c.result == kStiFailure && c.taken > 8) {
            EXPECT_EQ(reply[0], 0x5A) << c.what << ": the block holds the answer's first bytes";
            EXPECT_EQ(reply[17], 0x5A) << c.what;
        }
    }
    // 100 bytes for a block of 64: 64 read into it, 36 drained, the execution failed.
    std::vector<BYTE> hundred = answer(kStiCmdBookRequest, 0, 100, 100);
    for (size_t i = 8; i < hundred.size(); ++i) hundred[i] = BYTE(i - 8);
    ScriptedDevice device(*clock, {{hundred, 0}});
    BYTE block[64] = {};
    auto b = query();
    stiPutAddress(b.DataIn, block);
    stiPutLE32(b.DataInCapacity, sizeof block);
    EXPECT_EQ(StiExecuteBlock(b, device), kStiFailure);
    EXPECT_EQ(device.taken, 108u);
    EXPECT_EQ(device.restarts, 0);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[63], 63);
}

}  // namespace

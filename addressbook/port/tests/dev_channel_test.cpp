// bookport's command channel through the device command library to the device program.
#include "dev_channel.h"
#include "pab_packets.h"
#include "device_fixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace abif;

struct Exchange {
    DWORD rc;
    size_t length;
};

Exchange lockQuery(CDevChannel& ch, size_t capacity = CPabData::kLockReplyCapacity) {
    std::vector<BYTE> req, reply(capacity);
    EXPECT_EQ(CPabData::MakeLockQuery(req), ABIF_OK);
    size_t len = 0;
    const DWORD rc = ch.ExecuteCommand(req.data(), req.size(), reply.data(), reply.size(), len);
    return {rc, len};
}

TEST(Channel, LibraryIsBoundLazilyFromTheWindowsDirectory) {
    m714e::test::removeDevtunnel();
    CStiLib lib;
    CDevChannel ch(lib);
    EXPECT_EQ(lockQuery(ch).rc, ABIF_E_NODEVLIB);
    m714e::test::installDevtunnel();
    m714e::test::SimDevice dev;
    dev.start();
    ASSERT_EQ(openDevice(lib), 0u);  // tried again after the failed load
    const Exchange x = lockQuery(ch);
    EXPECT_EQ(x.rc, ABIF_OK);
    EXPECT_EQ(x.length, 18u);
    EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
}

TEST(Channel, DeviceAnswersBecomeResultCodes) {
    struct Case { const char* fault; DWORD rc; };
    const Case cases[] = {
        {"empty", ABIF_E_REPLY},          {"overlong", kStiFailure},          {"book-busy", 0x22000083},
        {"sense", kStiInvalidArg},        {"reserved", kStiInUse},            {"busy-wait", ABIF_OK},
    };
    m714e::test::installDevtunnel();
    for (const Case& c : cases) {
        m714e::test::SimDevice dev;
        dev.start({"--fault", c.fault});
        CStiLib lib;
        CDevChannel ch(lib);
        ASSERT_EQ(openDevice(lib), 0u);
        EXPECT_EQ(lockQuery(ch).rc, c.rc) << c.fault;
        EXPECT_EQ(lockQuery(ch).rc, ABIF_OK) << c.fault;  // the next exchange is in step
        EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
    }
}

TEST(Channel, PasscodeAndCapacity) {
    m714e::test::installDevtunnel();
    m714e::test::SimDevice dev;
    dev.start({"--panel-passcode", "1234"});
    CStiLib lib;
    CDevChannel ch(lib);
    ASSERT_EQ(openDevice(lib), 0u);
    // The lock query needs no passcode; its answer must fit the room given.
    EXPECT_EQ(lockQuery(ch).rc, ABIF_OK);
    EXPECT_EQ(lockQuery(ch, 17).rc, kStiFailure);
    std::vector<BYTE> req, reply(CPabData::kLimitsReplyCapacity);
    size_t len = 0;
    for (WORD passcode : {WORD(0), WORD(4321)}) {
        ASSERT_EQ(CPabData::MakeLimitsQuery({passcode, PabLockPanel}, req), ABIF_OK);
        EXPECT_EQ(ch.ExecuteCommand(req.data(), req.size(), reply.data(), reply.size(), len), ABIF_E_PASSCODE);
    }
    ASSERT_EQ(CPabData::MakeLimitsQuery({1234, PabLockPanel}, req), ABIF_OK);
    ASSERT_EQ(ch.ExecuteCommand(req.data(), req.size(), reply.data(), reply.size(), len), ABIF_OK);
    PabDeviceLimits device;
    ASSERT_EQ(CPabData::ParseLimitsReply(reply.data(), len, device), ABIF_OK);
    EXPECT_EQ(device.maxFax, 200);
    EXPECT_EQ(lib.command(StiOpClose, nullptr), 0u);
}

}  // namespace

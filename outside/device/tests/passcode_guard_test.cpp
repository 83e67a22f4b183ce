// The panel's defence against guessing: wrong passcodes past the free ones make the device busy
// for a doubling time and lock it after the state's number of them, a right one clears the
// count, the count outlives a restart and `ctl passcode reset` opens the panel again; in the
// engine on a test's clock and in the device program on real time, whose command line never
// holds a passcode.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device_engine.h"
#include "pab_wire.h"
#include "passcode_guard.h"
#include "sim_device.h"
#include "sti_command.h"
#include "win/plat_clock.h"

namespace {

using m714e::device::Engine;
using m714e::device::PasscodeGuardSettings;

constexpr WORD kRight = 1234;

// A limits query carrying the panel passcode `code`, as a command block of the wire.
std::vector<BYTE> limitsQuery(WORD code) {
    std::vector<BYTE> packet(kPabHeadBytes, 0);
    packet[1] = 1;  // one item
    packet[5] = PabLockPanel;
    const BYTE word[4] = {0, 0, BYTE(code >> 8), BYTE(code)};
    for (int i = 0; i < 4; ++i) packet[6 + i] = BYTE(word[i] ^ kPabDefaultScrambleKey[i]);
    packet.insert(packet.end(), {PabKindLimits, PabTypeFax, 0, 0, 0, 0});
    std::vector<BYTE> block{0, kStiCmdBookRequest, 0, 0, 0, 0, 0, BYTE(packet.size())};
    block.insert(block.end(), packet.begin(), packet.end());
    return block;
}

// A wrong try: any passcode but the right one.
WORD wrong(int i) { return WORD(i == kRight ? 1 : i); }

// A try as a host makes it: asked again after `waitMs` while the device says busy. The answer's
// status and the time it took.
template <class Send, class Wait>
BYTE tryPasscode(WORD code, Send send, Wait wait, DWORD waitMs) {
    for (;;) {
        const BYTE status = send(limitsQuery(code));
        if (status != kStiStatusBusy) return status;
        wait(waitMs);
    }
}

struct EngineOnTestClock : ::testing::Test {
    void SetUp() override {
        plat::setClock(clock);
        ASSERT_TRUE(m714e::device::writePasscodeGuardState(folder, settings));
    }
    void TearDown() override { plat::setClock(nullptr); }
    BYTE attempt(Engine& engine, WORD code) {
        return tryPasscode(
            code, [&](const std::vector<BYTE>& block) { return engine.feed(block.data(), block.size()).at(2); },
            [&](DWORD ms) { clock->advance(ms); }, 50);
    }
    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>();
    std::filesystem::path folder = plat::hostRoot() / "device";
    PasscodeGuardSettings settings{200, 30000, 5, 10};
};

// 100 wrong tries take at least the delays the state names (after the sixth to the ninth: 200,
// 400, 800 and 1600 ms) and lock the panel after the tenth: the right passcode is refused then,
// also by the device started again, until the reset.
TEST_F(EngineOnTestClock, WrongTriesCostTheirDelaysAndLockThePanel) {
    {
        Engine engine(folder);
        engine.setPasscodes(kRight, 0);
        EXPECT_EQ(attempt(engine, 7), kStiStatusPasscode);
        EXPECT_EQ(attempt(engine, kRight), kStiStatusGood) << "a right one clears the count";
        EXPECT_EQ(engine.passcodeGuard().wrongTries(), 0u);
    }
    Engine engine(folder);
    const ULONGLONG start = GetTickCount64();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(attempt(engine, wrong(i)), kStiStatusPasscode) << i;
    EXPECT_GE(GetTickCount64() - start, 200u + 400 + 800 + 1600);
    EXPECT_LT(GetTickCount64() - start, 200u + 400 + 800 + 1600 + 5 * 50) << "no more than the delays and a host's waits";
    EXPECT_TRUE(engine.passcodeGuard().locked());
    EXPECT_EQ(attempt(engine, kRight), kStiStatusPasscode) << "locked";
    Engine restarted(folder);
    EXPECT_EQ(attempt(restarted, kRight), kStiStatusPasscode) << "still locked after a restart";
    restarted.passcodeGuard().reset();
    EXPECT_EQ(attempt(restarted, kRight), kStiStatusGood);
    // A request without a passcode tries nothing: refused, not counted.
    std::vector<BYTE> none = limitsQuery(0);
    none[8 + 5] = PabLockNone;
    EXPECT_EQ(restarted.feed(none.data(), none.size()).at(2), kStiStatusPasscode);
    EXPECT_EQ(restarted.passcodeGuard().wrongTries(), 0u);
}

// The delay doubles from the first try past the free ones up to its bound.
TEST(PasscodeGuard, TheDelayDoublesUpToItsBound) {
    const m714e::device::PasscodeGuard guard;  // the defaults
    const DWORD expected[] = {0, 0, 0, 0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (DWORD n = 0; n < std::size(expected); ++n) EXPECT_EQ(guard.delayAfter(n), expected[n]) << n;
}

// A plain client of the device program's command socket.
class Client {
public:
    Client() {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, m714e::device::socketPath().c_str());
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    // The status of the block's answer, its data read away; 0xFF when the device hung up.
    BYTE send(const std::vector<BYTE>& block) {
        if (::send(fd_, block.data(), block.size(), MSG_NOSIGNAL) != ssize_t(block.size())) return 0xFF;
        BYTE head[8];
        if (!readAll(head, sizeof head)) return 0xFF;
        const DWORD length = stiGetBE32(head + 4);
        std::vector<BYTE> data(head[2] == kStiStatusGood || head[2] == kStiStatusCheck ? length : 0);
        return readAll(data.data(), data.size()) ? head[2] : 0xFF;
    }

private:
    bool readAll(BYTE* p, size_t n) {
        for (size_t got = 0; got < n;) {
            const ssize_t r = ::recv(fd_, p + got, n - got, 0);
            if (r <= 0) return false;
            got += size_t(r);
        }
        return true;
    }
    int fd_ = -1;
    bool connected_ = false;
};

// The device program: its command line and its environment hold no passcode, 100 wrong tries on
// real time take at least the delays its state names (20, 40, 80 and 160 ms) and lock it, and
// the control socket's reset opens it again. A passcode on its command line is refused.
TEST(DeviceProgram, KeepsItsPasscodeOffItsCommandLineAndLocksAfterWrongTries) {
    m714e::test::installDevtunnel();
    ASSERT_TRUE(m714e::device::writePasscodeGuardState(m714e::device::deviceFolder(), {20, 1000, 5, 10}));
    m714e::test::SimDevice device;
    device.start({"--panel-passcode", "4321"});
    for (const char* file : {"cmdline", "environ"}) {
        std::ifstream in("/proc/" + std::to_string(device.processId()) + "/" + file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(text.empty()) << file;
        EXPECT_EQ(text.find("4321"), std::string::npos) << file << ": " << text;
    }
    Client client;
    ASSERT_TRUE(client.connected());
    const auto send = [&](const std::vector<BYTE>& block) { return client.send(block); };
    const auto wait = [](DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    EXPECT_EQ(tryPasscode(4321, send, wait, 2), kStiStatusGood);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) ASSERT_EQ(tryPasscode(WORD(5000 + i), send, wait, 2), kStiStatusPasscode) << i;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20 + 40 + 80 + 160));
    EXPECT_EQ(tryPasscode(4321, send, wait, 2), kStiStatusPasscode) << "locked";
    EXPECT_EQ(m714e::test::deviceCtl("passcode reset"), "ok\n");
    EXPECT_EQ(tryPasscode(4321, send, wait, 2), kStiStatusGood);

    // Passcodes change only in a stopped device's folder, and never through the command line.
    const std::string program = (m714e::test::binDir() / "m714e-device").string();
    EXPECT_EQ(WEXITSTATUS(std::system(("echo 1 | " + program + " passcode panel 2>/dev/null").c_str())), 1);
    device.stop();
    EXPECT_EQ(WEXITSTATUS(std::system((program + " --panel-passcode 1 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system(("echo 70000 | " + program + " passcode panel 2>/dev/null").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system(("echo 0 | " + program + " passcode panel").c_str())), 0);
    EXPECT_EQ(Engine(m714e::device::deviceFolder()).book().panelPasscode, 0) << "no lock now";
}

}  // namespace

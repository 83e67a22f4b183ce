// The USB status channel to the simulated M714e: the device behind a spooler port found through
// SetupAPI, requests in packets and the status answer joined, into a buffer or a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "USBStatus.h"
#include "test_files.h"
#include "win/plat_clock.h"
#include "win/plat_usbprint.h"

namespace {

namespace device = m714e::device;

std::u16string text(const WCHAR* t) { return std::u16string(reinterpret_cast<const char16_t*>(t)); }
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A USBStatus whose own steps a test may run.
class OpenStatus : public USBStatus {
public:
    using USBStatus::m_read;
    using USBStatus::m_write;
    using USBStatus::ReadHeader;
    using USBStatus::WriteRequest;
};

// A device whose packets come a second apart: every look at the time finds it a second later.
class SecondPerLook final : public plat::Clock {
public:
    uint64_t monotonicNs() override { return ns_ += 1000000000ull; }
    int64_t wallFileTime() override { return 133485408000000000LL + int64_t(ns_ / 100); }
    void sleepMs(DWORD ms) override { ns_ += uint64_t(ms) * 1000000; }
    bool isManual() const override { return true; }

private:
    std::atomic<uint64_t> ns_{0};
};

class UsbStatus : public ::testing::Test {
protected:
    void SetUp() override {
        plat::usb::resetPrinters();
        ASSERT_TRUE(plat::usb::attachM714e());
        channel = plat::usb::statusChannel(u"USB001");
        ASSERT_NE(channel, nullptr);
    }
    void TearDown() override { plat::usb::resetPrinters(); }

    std::shared_ptr<device::StatusChannel> channel;
};

TEST_F(UsbStatus, ThePortsDeviceAnswersWithItsStatus) {
    USBStatus status;
    ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(WTEXT("USB001")), 0);
    const std::string expected = device::StatusChannel::statusXml("<soap-env><get/></soap-env>");
    for (int packets : {1, 2, 5}) {
        SCOPED_TRACE(packets);
        channel->setFaults({packets, false, SIZE_MAX});
        WCHAR answer[1024];
        DWORD capacity = 1024;
        ASSERT_EQ(status.RequestXML(WTEXT("<get/>"), answer, &capacity), 0);
        EXPECT_EQ(text(answer), wide(expected));
        EXPECT_EQ(capacity, expected.size() + 1);
    }
    ASSERT_EQ(channel->requests().size(), 3u);
    EXPECT_EQ(channel->requests()[0], "<soap-env><get/></soap-env>");
    // A request is one packet: the header's length, 1 and type 2, flagged last.
    const std::vector<uint8_t> packet = channel->packets()[0];
    ASSERT_EQ(packet.size(), 10u + 27u);
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.begin() + 10),
              (std::vector<uint8_t>{0x78, 0x01, 1, 0, 0, 27, 0, 1, 0, 2}));
}

TEST_F(UsbStatus, AnAnswerThatDoesNotFitOrBreaksTheProtocolIsRefused) {
    USBStatus status;
    ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(WTEXT("USB001")), 0);
    const size_t length = device::StatusChannel::statusXml("<soap-env></soap-env>").size();
    struct Case {
        device::StatusFaults faults;
        DWORD capacity;
        int result;
        DWORD after;
    } cases[] = {
        {{1, false, SIZE_MAX}, DWORD(length), USBSTATUS_TOO_LARGE, DWORD(length + 1)},
        {{2, false, SIZE_MAX}, 5, USBSTATUS_TOO_LARGE, DWORD(length + 1)},
        {{1, false, SIZE_MAX}, DWORD(length + 1), USBSTATUS_OK, DWORD(length + 1)},
        {{1, true, SIZE_MAX}, 1024, USBSTATUS_BAD_HEADER, 1024},
        {{2, false, 20}, 1024, USBSTATUS_READ_FAILED, 1024},
        {{1, false, 4}, 1024, USBSTATUS_READ_FAILED, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.faults.badHeader << " " << c.faults.answerBytesSent);
        channel->setFaults(c.faults);
        std::vector<WCHAR> answer(c.capacity + 1, WCHAR('#'));
        DWORD capacity = c.capacity;
        EXPECT_EQ(status.RequestXML(WTEXT(""), answer.data(), &capacity), c.result);
        EXPECT_EQ(capacity, c.after);
        // What a refused answer left unread is not taken for the next one's.
        std::vector<uint8_t> rest(8192);
        channel->read(rest.data(), rest.size());
    }
}

TEST_F(UsbStatus, ARequestThatWouldBeCutIsNotSent) {
    USBStatus status;
    ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(WTEXT("USB001")), 0);
    // "<soap-env>" and "</soap-env>" take 21 bytes of the 499 with the null.
    for (const auto& [size, result] : {std::pair{477u, USBSTATUS_OK}, std::pair{478u, USBSTATUS_TOO_LARGE},
                                       std::pair{600u, USBSTATUS_TOO_LARGE}}) {
        SCOPED_TRACE(size);
        const size_t before = channel->packets().size();
        const std::u16string request(size, u'r');
        WCHAR answer[1024];
        DWORD capacity = 1024;
        EXPECT_EQ(status.RequestXML(reinterpret_cast<const WCHAR*>(request.c_str()), answer, &capacity), result);
        EXPECT_EQ(channel->packets().size(), before + (result == USBSTATUS_OK ? 1 : 0));
    }
}

TEST_F(UsbStatus, ALongPayloadGoesOutInPacketsOf4096) {
    OpenStatus status;
    ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(WTEXT("USB001")), 0);
    std::vector<BYTE> payload(9000, 'x');
    testing::internal::CaptureStdout();
    ASSERT_EQ(status.WriteRequest(payload.data(), DWORD(payload.size()), 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "writeRequest: we need to packetize the data.\n");
    const auto packets = channel->packets();
    ASSERT_EQ(packets.size(), 3u);
    const size_t sizes[] = {4096, 4096, 808};
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(packets[p].size(), 10 + sizes[p]);
        EXPECT_EQ(packets[p][2], p == 2 ? 1 : 0);
        EXPECT_EQ(size_t(packets[p][4]) << 8 | packets[p][5], sizes[p]);
    }
    ASSERT_EQ(channel->requests().size(), 1u);
    EXPECT_EQ(channel->requests()[0], std::string(9000, 'x'));
}

TEST_F(UsbStatus, PortsWithoutAStatusChannelAreNotOpened) {
    struct Case {
        const WCHAR* port;
        int result;
    } cases[] = {{WTEXT("USB002"), USBSTATUS_NO_DEVICE}, {WTEXT("LPT1:"), USBSTATUS_NO_DEVICE}, {WTEXT(""), USBSTATUS_NO_DEVICE}};
    for (const Case& c : cases) {
        USBStatus status;
        EXPECT_EQ(status.FindStatusEndPointFromPrinterPort(c.port), c.result);
        WCHAR answer[64];
        DWORD capacity = 64;
        EXPECT_EQ(status.RequestXML(WTEXT("<get/>"), answer, &capacity), USBSTATUS_NOT_OPEN);
    }
    // A device unplugged keeps its node, without its Control key: not present.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\USB\\Vid_f714&Pid_714e&MI_01"), ERROR_SUCCESS);
    USBStatus status;
    EXPECT_EQ(status.FindStatusEndPointFromPrinterPort(WTEXT("USB001")), USBSTATUS_NOT_OPEN);
}

TEST_F(UsbStatus, AFileAnswerIsWrittenWholeOrNotAtAll) {
    USBStatus status;
    ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(WTEXT("USB001")), 0);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\status", nullptr));
    const std::filesystem::path folder = plat::hostPath(u"C:\\status");
    const std::string expected = device::StatusChannel::statusXml("<soap-env><get/></soap-env>");
    struct Case {
        device::StatusFaults faults;
        int result;
    } cases[] = {{{3, false, SIZE_MAX}, USBSTATUS_OK}, {{3, false, 40}, USBSTATUS_READ_FAILED}, {{2, true, SIZE_MAX}, USBSTATUS_BAD_HEADER}};
    int n = 0;
    std::vector<std::string> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        channel->setFaults(c.faults);
        const std::string name = "answer" + std::to_string(n++) + ".xml";
        EXPECT_EQ(status.RequestXMLToFile(WTEXT("<get/>"), reinterpret_cast<const WCHAR*>((u"C:\\status\\" + wide(name)).c_str())),
                  c.result);
        std::vector<uint8_t> rest(8192);
        channel->read(rest.data(), rest.size());
        if (c.result == USBSTATUS_OK) written.push_back(name);
        // Only whole answers are there: nothing is left of a failed one, not even a part file.
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, written);
    }
    EXPECT_EQ(m714e::test::slurp(folder / written.at(0)), expected);
    EXPECT_TRUE(m714e::test::notOwnerOnly(folder).empty());
    // An existing file is not replaced.
    channel->setFaults({});
    EXPECT_EQ(status.RequestXMLToFile(WTEXT("<get/>"), WTEXT("C:\\status\\answer0.xml")), USBSTATUS_NOT_OPEN);
}

// A device that never flags its last packet holds neither the caller nor the disk: the answer
// ends at its bound of packets, or at its deadline when the packets trickle, each with its own
// result, and a file answer leaves no file.
TEST_F(UsbStatus, AnAnswerWithoutItsLastPacketEndsAtItsBoundOrItsDeadline) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\status", nullptr));
    const std::filesystem::path folder = plat::hostPath(u"C:\\status");
    std::string endless;
    for (int p = 0; p < 400; ++p) endless += std::string{0x78, 0x01, 0, 0, 0, 4, 0, 1, 0, 2} + "<a/>";
    {
        std::FILE* f = std::fopen((folder / "endless.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(endless.data(), 1, endless.size(), f);
        std::fclose(f);
    }
    struct Case {
        const char* name;
        std::shared_ptr<plat::Clock> clock;
        int result;
    } cases[] = {{"packets without end", std::make_shared<plat::ManualClock>(), USBSTATUS_TOO_MANY_PACKETS},
                 {"packets a second apart", std::make_shared<SecondPerLook>(), USBSTATUS_TIMED_OUT}};
    struct RealClockAfter {
        ~RealClockAfter() { plat::setClock(nullptr); }
    } realClockAfter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::setClock(c.clock);
        for (bool toFile : {false, true}) {
            OpenStatus status;
            status.m_write = CreateFileW(u"C:\\status\\requests.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            status.m_read = CreateFileW(u"C:\\status\\endless.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(status.m_read, INVALID_HANDLE_VALUE);
            if (toFile) {
                EXPECT_EQ(status.RequestXMLToFile(WTEXT("<get/>"), WTEXT("C:\\status\\answer.xml")), c.result);
            } else {
                std::vector<WCHAR> answer(65536);
                DWORD capacity = DWORD(answer.size());
                EXPECT_EQ(status.RequestXML(WTEXT("<get/>"), answer.data(), &capacity), c.result);
            }
            // The answer stopped where its bound says, not at the end of what the device sent.
            const LONG at = LONG(SetFilePointer(status.m_read, 0, nullptr, FILE_CURRENT));
            if (c.result == USBSTATUS_TOO_MANY_PACKETS) EXPECT_EQ(at, LONG(USBStatus::kMostAnswerPackets * 14));
            else EXPECT_LT(at, LONG(USBStatus::kMostAnswerPackets * 14));
        }
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"endless.bin", "requests.bin"}));
    }
}

}  // namespace

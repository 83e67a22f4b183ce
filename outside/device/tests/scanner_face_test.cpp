// The simulated M714e's scanner on its own, through the engine's bytes: the feeder's sheets, where
// it lays them, and its 'B' answer (ready, with the flag of a loaded feeder), and the lines of a
// page sampled from the chart at the window's resolution.
#include "device_engine.h"
#include "image_paper.h"
#include "scanner_face.h"
#include "sti_command.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sim_device.h"
#include "test_command.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

using m714e::device::ChartPaper;
using m714e::device::ChartSize;
using m714e::device::Engine;

std::vector<BYTE> command(Engine& e, BYTE letter, const std::vector<BYTE>& data = {}) {
    std::vector<BYTE> block{0, letter, 0, 0};
    const DWORD n = DWORD(data.size());
    block.push_back(BYTE(n >> 24)), block.push_back(BYTE(n >> 16)), block.push_back(BYTE(n >> 8)), block.push_back(BYTE(n));
    block.insert(block.end(), data.begin(), data.end());
    return e.feed(block.data(), block.size());
}

DWORD lengthOf(const std::vector<BYTE>& reply) { return stiGetBE32(&reply[4]); }

// The window of a page: the chart from its corner, at r dpi.
std::vector<BYTE> window(WORD r, DWORD width600, DWORD height600, BYTE composition, BYTE bits) {
    std::vector<BYTE> w(48, 0);
    w[2] = w[4] = BYTE(r >> 8), w[3] = w[5] = BYTE(r);
    stiPutBE32(&w[16], width600);
    stiPutBE32(&w[20], height600);
    w[25] = 128;
    w[26] = composition;
    w[27] = bits;
    std::memcpy(&w[32], &w[8], 16);
    return w;
}

TEST(Feeder, ThreeSheetsGiveThreePagesAndThenTheFlagGoesButTheUnitStaysReady) {
    Engine e;
    auto ready = command(e, kStiCmdReady);
    ASSERT_EQ(ready.size(), 8u);
    EXPECT_EQ(ready[2], 0);
    EXPECT_EQ(ready[3], 0x40) << "sheets present";
    const std::vector<BYTE> feeder{0x20, 0x2E, 0x40, 0};
    ASSERT_EQ(command(e, kStiCmdParameters, feeder)[2], 0);
    ASSERT_EQ(command(e, kStiCmdWindow, window(75, 640, 64, 2, 8))[2], 0);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(command(e, kStiCmdStartScan)[2], 0);
        EXPECT_EQ(command(e, kStiCmdStartAbort, {0, 0, 0, 0})[2], 0);
    }
    EXPECT_EQ(e.scanner().sheetsTaken(), 3);
    ready = command(e, kStiCmdReady);
    ASSERT_EQ(ready.size(), 8u);
    EXPECT_EQ(ready[2], 0) << "ready with an empty feeder: the flatbed needs none of it";
    EXPECT_EQ(ready[3] & 0x40, 0) << "no sheets";
    const auto none = command(e, kStiCmdStartScan);
    EXPECT_EQ(none[2], kStiStatusCheck) << "no sheet for the page";
    EXPECT_EQ(none[8 + 5], 0x3A);
}

// The feeder's guides centre each sheet across the 8.5-inch bed; the glass holds its sheet at
// the corner. A line of the TWAIN source's A4 feeder window (from 68/600 inch) and of the whole
// bed, at 600 dpi: the chart where the registration lays it, the bed's white beside it.
TEST(Feeder, ASheetLiesCentredAcrossTheBedAndOnTheGlassAtTheCorner) {
    const ChartPaper a4(ChartSize::A4), letter(ChartSize::Letter);
    const struct {
        const char* what;
        const ChartPaper& sheet;
        bool feeder;
        DWORD left, sheetLeft;
    } cases[] = {{"A4 in the feeder", a4, true, 68, 70},
                 {"A4 in the feeder, whole bed", a4, true, 0, 70},
                 {"Letter in the feeder", letter, true, 0, 0},
                 {"A4 on the glass", a4, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        auto sheet = std::make_shared<ChartPaper>(c.sheet);
        if (c.feeder) e.scanner().loadFeeder({sheet});
        else e.scanner().setGlass(sheet);
        ASSERT_EQ(command(e, kStiCmdParameters, {0x20, 0x2E, BYTE(c.feeder ? 0x40 : 0), 0})[2], 0);
        auto w = window(600, 5120 - c.left, 400, 5, 8);
        stiPutBE32(&w[8], c.left);
        stiPutBE32(&w[12], 200);  // through the top marks
        std::memcpy(&w[32], &w[8], 16);
        ASSERT_EQ(command(e, kStiCmdWindow, w)[2], 0);
        ASSERT_EQ(command(e, kStiCmdStartScan)[2], 0);
        BYTE ask[4];
        const DWORD pixels = (5120 - c.left + 31) / 32 * 32;
        stiPutBE32(ask, 3 * pixels);
        const auto line = command(e, kStiCmdReadImage, std::vector<BYTE>(ask, ask + 4));
        ASSERT_EQ(lengthOf(line), 3 * pixels);
        int wrong = 0;
        for (DWORD i = 0; i < pixels; ++i) {
            const DWORD x = c.left + i;
            BYTE rgb[3] = {255, 255, 255};
            if (x >= c.sheetLeft) c.sheet.pixel(x - c.sheetLeft, 200, rgb);
            for (DWORD p = 0; p < 3; ++p) wrong += line[8 + p * pixels + i] != rgb[p];
        }
        EXPECT_EQ(wrong, 0);
    }
}

std::vector<BYTE> onChannel(Engine& e, std::vector<BYTE>& channel, BYTE letter, const std::vector<BYTE>& data = {}) {
    std::vector<BYTE> block{0, letter, 0, 0, 0, 0, 0, 0};
    stiPutBE32(&block[4], DWORD(data.size()));
    block.insert(block.end(), data.begin(), data.end());
    return e.feed(channel, block.data(), block.size());
}

std::vector<BYTE> readAll(Engine& e, DWORD chunk = 1 << 20) {
    std::vector<BYTE> got;
    for (;;) {
        BYTE ask[4];
        stiPutBE32(ask, chunk);
        const auto reply = command(e, kStiCmdReadImage, std::vector<BYTE>(ask, ask + 4));
        if (reply[2] != 0 || lengthOf(reply) == 0) break;
        got.insert(got.end(), reply.begin() + 8, reply.end());
    }
    return got;
}

// '@' reserves the unit for its connection: the others' scanner letters find it in use (24)
// until 'J' or the end of that connection; 'A' and 'C' answer their fixed records.
TEST(Letters, TheUnitIsReservedForOneConnectionAndTheRecordsAreFixed) {
    Engine e;
    std::vector<BYTE> wia, twain;
    EXPECT_EQ(onChannel(e, wia, kStiCmdReserve)[2], kStiStatusGood);
    EXPECT_TRUE(e.unitReserved());
    for (const BYTE letter : {kStiCmdReady, kStiCmdOpenSession, kStiCmdReserve, kStiCmdInquiry}) {
        SCOPED_TRACE(letter);
        const auto r = onChannel(e, twain, letter);
        ASSERT_EQ(r.size(), 8u);
        EXPECT_EQ(r[2], kStiStatusReserved);
    }
    EXPECT_EQ(onChannel(e, wia, kStiCmdReady)[2], kStiStatusGood) << "the holder goes on";
    EXPECT_EQ(onChannel(e, twain, kStiCmdRelease)[2], kStiStatusGood) << "'J' of another frees nothing";
    EXPECT_EQ(onChannel(e, wia, kStiCmdRelease)[2], kStiStatusGood);
    EXPECT_FALSE(e.unitReserved());
    EXPECT_EQ(onChannel(e, twain, kStiCmdReserve)[2], kStiStatusGood);
    EXPECT_EQ(onChannel(e, wia, kStiCmdReady)[2], kStiStatusReserved);
    e.channelClosed(twain);
    EXPECT_EQ(onChannel(e, wia, kStiCmdReady)[2], kStiStatusGood) << "a closed connection holds nothing";

    const auto inquiry = command(e, kStiCmdInquiry);
    ASSERT_EQ(inquiry.size(), 8 + kStiInquiryBytes);
    EXPECT_EQ(lengthOf(inquiry), kStiInquiryBytes);
    EXPECT_EQ(std::string(inquiry.begin() + 8 + kStiInquiryMakerAt, inquiry.begin() + 8 + kStiInquiryMakerAt + kStiInquiryMakerBytes),
              "Corvane M714e Scanner           ");
    EXPECT_EQ(std::string(inquiry.begin() + 8 + kStiInquiryFirmwareAt, inquiry.end()), "1.00            ");
    const auto configuration = command(e, kStiCmdConfiguration);
    ASSERT_EQ(configuration.size(), 8 + kStiConfigurationBytes);
    EXPECT_EQ(configuration[8 + kStiConfigurationFeederByte] & kStiConfigurationFeederBit, 1) << "a feeder is installed";
}

// The WIA driver's forms of a page ('D' byte 2 0, a window that ends at 5100 with bytes 28-29
// 0 and 0x36) scan the same lines as the TWAIN source's ('D' byte 2 1, 5120, 0x40 and 0x32).
TEST(Letters, APageInTheWiaFormsScansAsInTheTwainForms) {
    std::vector<BYTE> pages[2];
    for (int wia = 0; wia < 2; ++wia) {
        SCOPED_TRACE(wia ? "WIA" : "TWAIN");
        Engine e;
        if (wia) {
            EXPECT_EQ(command(e, kStiCmdReserve)[2], 0);
        }
        EXPECT_EQ(command(e, kStiCmdReady)[3], 0x40);
        EXPECT_EQ(command(e, kStiCmdStartAbort, {0, 0, 0, 0})[2], 0);
        EXPECT_EQ(command(e, kStiCmdParameters, {0x03, 0x06, BYTE(wia ? 0 : 1), 0, 0x02, 0x58, 0, 0})[2], 0);
        std::vector<BYTE> area(48, 0);
        area[0] = 0x20, area[1] = 0x2E, area[2] = 0x40;
        EXPECT_EQ(command(e, kStiCmdParameters, area)[2], 0);
        auto w = window(150, wia ? 5100 : 5120, 600, 5, 8);
        w[28] = wia ? 0 : 0x40;
        w[29] = wia ? 0x36 : 0x32;
        std::memcpy(&w[32], &w[8], 16);
        EXPECT_EQ(command(e, kStiCmdWindow, w)[2], 0);
        EXPECT_EQ(command(e, kStiCmdStartScan)[2], 0);
        EXPECT_EQ(e.scanner().sheetsTaken(), 1) << "the page took the feeder's top sheet";
        pages[wia] = readAll(e);
        EXPECT_EQ(command(e, kStiCmdStartAbort, {0, 0, 0, 0})[2], 0);
        if (wia) {
            EXPECT_EQ(command(e, kStiCmdRelease)[2], 0);
        }
        EXPECT_EQ(pages[wia].size(), size_t(3) * ((5100 * 150 / 600 + 31) / 32 * 32) * 150);
    }
    EXPECT_EQ(pages[0], pages[1]);
}

// Page faults of one feeder sheet, and reads answered short or beyond what was asked.
TEST(Faults, AJamOnTheSecondSheetAndShortOrSurplusReads) {
    Engine e;
    e.injectSheetFault(m714e::device::Fault::Jam, 2);
    ASSERT_EQ(command(e, kStiCmdParameters, {0x20, 0x2E, 0x40, 0})[2], 0);
    ASSERT_EQ(command(e, kStiCmdWindow, window(75, 640, 64, 2, 8))[2], 0);
    BYTE ask[4];
    stiPutBE32(ask, 160);
    const std::vector<BYTE> read(ask, ask + 4);
    for (int sheet = 1; sheet <= 3; ++sheet) {
        SCOPED_TRACE(sheet);
        ASSERT_EQ(command(e, kStiCmdStartScan)[2], 0);
        const auto first = command(e, kStiCmdReadImage, read);
        if (sheet == 2) {
            ASSERT_EQ(first.size(), 8u + 32u);
            EXPECT_EQ(first[2], kStiStatusCheck);
            EXPECT_EQ(first[8 + 4], 0x02);
            EXPECT_EQ(first[8 + 5], 0x53);
            EXPECT_EQ(first[8 + 6], 0x00);
        } else {
            EXPECT_EQ(first[2], 0);
            EXPECT_EQ(lengthOf(first), 160u);
        }
        ASSERT_EQ(command(e, kStiCmdStartAbort, {0x80, 0, 0, 0})[2], 0);
    }
    ASSERT_EQ(command(e, kStiCmdParameters, {0x20, 0x2E, 0x00, 0})[2], 0);
    ASSERT_EQ(command(e, kStiCmdStartScan)[2], 0);
    e.injectFault(m714e::device::Fault::ShortData);
    e.injectFault(m714e::device::Fault::SurplusData);
    const auto shortReply = command(e, kStiCmdReadImage, read);
    EXPECT_EQ(lengthOf(shortReply), 80u);
    EXPECT_EQ(shortReply.size(), 8u + 80u);
    const auto surplus = command(e, kStiCmdReadImage, read);
    EXPECT_EQ(lengthOf(surplus), 160u + 64u);
    EXPECT_EQ(surplus.size(), 8u + 160u + 64u);
    EXPECT_EQ(lengthOf(command(e, kStiCmdReadImage, read)), 160u) << "one fault a time";
}

// The test's own model of the sampling: pixel (i, j) of a line is the chart at
// (i * 600 / r, j * 600 / r), colour as three planes, gray as one, 1 bit set where darker.
TEST(Chart, LinesAreTheChartSampledAtTheWindowsResolution) {
    const ChartPaper chart(ChartSize::A4);
    const struct {
        WORD r;
        BYTE composition, bits;
    } cases[] = {{75, 5, 8}, {150, 2, 8}, {300, 0, 1}, {600, 5, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        Engine e;
        const DWORD width600 = 4960, height600 = 1400;  // the marks and both patch rows
        ASSERT_EQ(command(e, kStiCmdWindow, window(c.r, width600, height600, c.composition, c.bits))[2], 0);
        ASSERT_EQ(command(e, kStiCmdStartScan)[2], 0);
        const DWORD pixels = (width600 * c.r / 600 + 31) / 32 * 32;
        const DWORD lines = (height600 * c.r + 599) / 600;
        const DWORD lineBytes = c.composition == 5 ? 3 * pixels : c.composition == 2 ? pixels : pixels / 8;
        std::vector<BYTE> got;
        while (got.size() < size_t(lineBytes) * lines) {
            BYTE ask[4];
            stiPutBE32(ask, 65536);
            const auto reply = command(e, kStiCmdReadImage, std::vector<BYTE>(ask, ask + 4));
            ASSERT_EQ(reply[2], 0);
            ASSERT_GT(lengthOf(reply), 0u);
            got.insert(got.end(), reply.begin() + 8, reply.end());
        }
        ASSERT_EQ(got.size(), size_t(lineBytes) * lines) << "the page ends with its last line";
        int wrong = 0;
        for (DWORD j = 0; j < lines; ++j)
            for (DWORD i = 0; i < pixels; ++i) {
                BYTE rgb[3];
                chart.pixel(i * 600 / c.r, j * 600 / c.r, rgb);
                const BYTE gray = BYTE((rgb[0] * 2126 + rgb[1] * 7152 + rgb[2] * 722 + 5000) / 10000);
                const BYTE* line = &got[size_t(j) * lineBytes];
                if (c.composition == 5) {
                    for (DWORD p = 0; p < 3; ++p) wrong += line[p * pixels + i] != rgb[p];
                } else if (c.composition == 2) {
                    wrong += line[i] != gray;
                } else {
                    wrong += bool(line[i / 8] & (0x80 >> (i % 8))) != (gray < 128);
                }
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Chart, ItsMarksAndPatchesLieWhereItsTableSays) {
    const ChartPaper chart(ChartSize::A4);
    EXPECT_EQ(chart.width(), 4960u);
    EXPECT_EQ(chart.height(), 7016u);
    for (const auto& p : chart.patches()) {
        BYTE rgb[3];
        chart.pixel(p.left + p.width / 2, p.top + p.height / 2, rgb);
        EXPECT_EQ(std::vector<BYTE>(rgb, rgb + 3), std::vector<BYTE>(p.rgb, p.rgb + 3));
    }
    BYTE rgb[3];
    chart.pixel(50, 50, rgb);
    EXPECT_EQ(rgb[0] & rgb[1] & rgb[2], 255) << "white outside the marks";
}

// The device's own picture of a chart, as python3-pil reads it: its size at the resolution and
// each mark and patch at its place in the chart's table.
TEST(Chart, TheDevicesPictureOfItIsReadByPilWithThePatchesWhereTheTableSays) {
    const std::filesystem::path png = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "a4.png";
    const auto made = m714e::test::runCommand(std::string(M714E_DEVICE_EXE) + " chart A4 300 " + png.string());
    ASSERT_EQ(made.status, 0) << made.err;
    std::string points;
    const ChartPaper chart(ChartSize::A4);
    for (const auto& p : chart.patches())
        points += " " + std::to_string((p.left + p.width / 2) / 2) + "," + std::to_string((p.top + p.height / 2) / 2) +
                  "=" + std::to_string(p.rgb[0]) + "," + std::to_string(p.rgb[1]) + "," + std::to_string(p.rgb[2]);
    const auto read = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
        "print(im.size[0], im.size[1]); "
        "bad = [a for a in sys.argv[2:] if im.getpixel(tuple(map(int, a.split('=')[0].split(',')))) != "
        "tuple(map(int, a.split('=')[1].split(',')))]; print('ok' if not bad else bad)\" " + png.string() + points);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "2480 3508\nok\n");
    EXPECT_EQ(std::filesystem::status(png).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto refused = m714e::test::runCommand(std::string(M714E_DEVICE_EXE) + " chart A5 300 " + png.string());
    EXPECT_EQ(refused.status, 2);
}

// The running device's control socket: buttons queue in order, paper loads, and a refused
// paper leaves what was there.
TEST(Control, QueuesButtonsAndLoadsPaperWhileTheDeviceRuns) {
    m714e::test::SimDevice dev;
    dev.start();
    auto ctl = [](const std::string& words) { return m714e::test::runCommand(std::string(M714E_DEVICE_EXE) + " ctl " + words); };
    EXPECT_EQ(ctl("status").out, "ok feeder 3 taken 0 buttons none\n");
    EXPECT_EQ(ctl("press 3").status, 0);
    EXPECT_EQ(ctl("press 12").status, 0);
    const auto refused = ctl("feeder chart:A5");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("the paper is as it was"), std::string::npos) << refused.out;
    EXPECT_EQ(ctl("press 21").status, 1);
    EXPECT_EQ(ctl("fault jam@2").status, 0);
    EXPECT_EQ(ctl("fault short-data").status, 0);
    EXPECT_EQ(ctl("fault busy@2").status, 1) << "only page faults wait for a sheet";
    EXPECT_EQ(ctl("fault jam@0").status, 1);
    EXPECT_EQ(ctl("status").out, "ok feeder 3 taken 0 buttons 3,12\n");
    EXPECT_EQ(ctl("feeder chart:Letterx5").status, 0);
    EXPECT_EQ(ctl("status").out, "ok feeder 5 taken 0 buttons 3,12\n");
    EXPECT_EQ(std::filesystem::status(m714e::device::controlSocketPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    dev.stop();
    EXPECT_EQ(ctl("status").status, 1) << "no device to ask";
    const auto help = m714e::test::runCommand(std::string(M714E_DEVICE_EXE) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: m714e-device [--fault"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("exit status: 0 done"), std::string::npos) << help.out;
    EXPECT_EQ(m714e::test::runCommand(std::string(M714E_DEVICE_EXE) + " --glass").status, 2);
}

// The interrupt pipe: buttons pressed before a reader comes wait for it, and later presses come
// as they are made, one byte each; the pipe's socket is the owner's alone.
TEST(Control, TheInterruptPipeDeliversThePressedButtonsInOrder) {
    m714e::test::SimDevice dev;
    dev.start();
    auto ctl = [](const std::string& words) { return m714e::test::runCommand(std::string(M714E_DEVICE_EXE) + " ctl " + words); };
    ASSERT_EQ(ctl("press 3").status, 0);
    ASSERT_EQ(ctl("press 20").status, 0);
    const auto path = m714e::device::interruptSocketPath();
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    const int pipe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(pipe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    auto next = [&] {
        BYTE b = 0;
        pollfd p{pipe, POLLIN, 0};
        return ::poll(&p, 1, 5000) == 1 && ::read(pipe, &b, 1) == 1 ? int(b) : -1;
    };
    EXPECT_EQ(next(), 3);
    EXPECT_EQ(next(), 20);
    ASSERT_EQ(ctl("press 7").status, 0);
    EXPECT_EQ(next(), 7);
    EXPECT_EQ(ctl("status").out, "ok feeder 3 taken 0 buttons none\n") << "delivered buttons leave the queue";
    ::close(pipe);
}

// The test's numpy model of the sampling: pixel (i, j) is the page at (i * 600 // r, j * 600 // r),
// white past its edge; 3 planes, or 3 planes of 16-bit samples (both bytes the value), one plane
// of (2126 R + 7152 G + 722 B + 5000) // 10000, or bits set where that is under the threshold 128, the
// first pixel in the high bit; halftone passes the 'G' table and diffuses its error left to right
// in floored sixteenths (7 right, 3 below left, 5 below, 1 below right).
constexpr char kSamplingModel[] = R"(import sys, numpy
from PIL import Image
a = numpy.asarray(Image.open(sys.argv[1]).convert('RGB'))
h, w = a.shape[:2]
def model(r, comp, bits):
    n = (w * r // 600 + 31) // 32 * 32; m = (h * r + 599) // 600
    xs = numpy.arange(n) * 600 // r; ys = numpy.arange(m) * 600 // r
    pad = numpy.full((max(ys.max() + 1, h), max(xs.max() + 1, w), 3), 255, numpy.uint8); pad[:h, :w] = a
    s = pad[ys][:, xs]
    if comp == 5:
        out = numpy.concatenate([s[..., 0], s[..., 1], s[..., 2]], axis=1)
        return numpy.repeat(out, 2, axis=1) if bits == 16 else out
    c = s.astype(numpy.int32); g = (c[..., 0] * 2126 + c[..., 1] * 7152 + c[..., 2] * 722 + 5000) // 10000
    if comp == 2: return g.astype(numpy.uint8)
    if comp == 0: return numpy.packbits(g < 128, axis=1)
    # Pixel (j, i) needs only pixels of earlier steps t = i + 2 j, so each step diffuses one
    # pixel of every row at once; in the flat arrays a step's pixels lie a fixed stride apart.
    t = numpy.array([i * i // 255 for i in range(256)], numpy.int32)[g].ravel()
    W = n + 2; err = numpy.zeros((m + 1) * W, numpy.int32); dark = numpy.zeros(m * n, bool)
    for step in range(n + 2 * m - 2):
        j0 = max(0, (step - n + 2) // 2); j1 = min(m - 1, step // 2)
        if j0 > j1: continue
        px = slice(j0 * (n - 2) + step, j1 * (n - 2) + step + 1, n - 2)
        at = j0 * (W - 2) + step; end = j1 * (W - 2) + step + 1
        v = t[px] + err[at + 1:end + 1:W - 2]; d = v < 128; e = v - numpy.where(d, 0, 255)
        dark[px] = d
        err[at + 2:end + 2:W - 2] += (e * 7) >> 4; err[at + W:end + W:W - 2] += (e * 3) >> 4
        err[at + W + 1:end + W + 1:W - 2] += (e * 5) >> 4; err[at + W + 2:end + W + 2:W - 2] += e >> 4
    dark = dark.reshape(m, n)
    return numpy.packbits(dark, axis=1)
for k in range(2, len(sys.argv), 4):
    out = model(int(sys.argv[k + 1]), int(sys.argv[k + 2]), int(sys.argv[k + 3]))
    got = numpy.fromfile(sys.argv[k], numpy.uint8)
    print('ok' if got.size == out.size and (got == out.ravel()).all() else
          'differs %s: %d %d' % (sys.argv[k], got.size, out.size))
)";

// The cases of one page: each case's lines in its own file, the model asked once for all of them.
struct SampledCase {
    WORD r;
    BYTE composition, bits;
};
constexpr SampledCase kSampledCases[] = {{75, 5, 8},  {75, 5, 16},  {75, 2, 8},  {75, 0, 1},  {75, 1, 1},
                                         {150, 5, 8}, {150, 5, 16}, {150, 2, 8}, {150, 0, 1}, {150, 1, 1},
                                         {300, 5, 8}, {300, 5, 16}, {300, 2, 8}, {300, 0, 1}, {300, 1, 1},
                                         {600, 5, 8}, {600, 5, 16}, {600, 2, 8}, {600, 0, 1}, {600, 1, 1}};

// Scans each case over `sheet` (width x height in 1/600 inch) and has the model check them all.
void expectModelledLines(std::shared_ptr<const m714e::device::Paper> sheet, DWORD width, DWORD height,
                         const std::filesystem::path& png) {
    const std::filesystem::path root(std::getenv("M714E_HOST_ROOT"));
    const std::filesystem::path script = root / "model.py";
    std::ofstream(script) << kSamplingModel;
    std::vector<BYTE> tone(768);
    for (int i = 0; i < 768; ++i) tone[size_t(i)] = BYTE((i % 256) * (i % 256) / 255);
    std::string args, expected;
    std::vector<std::string> names;
    for (const SampledCase& c : kSampledCases) {
        const std::string name = std::to_string(c.r) + " dpi, composition " + std::to_string(c.composition) + ", " +
                                 std::to_string(c.bits) + " bits";
        SCOPED_TRACE(name);
        Engine e;
        e.scanner().setGlass(sheet);
        ASSERT_EQ(command(e, kStiCmdStartAbort, {0, 0, 0, 0})[2], 0);
        if (c.composition == 1) {
            ASSERT_EQ(command(e, kStiCmdToneTable, tone)[2], 0);
        }
        ASSERT_EQ(command(e, kStiCmdWindow, window(c.r, width, height, c.composition, c.bits))[2], 0);
        ASSERT_EQ(command(e, kStiCmdStartScan)[2], 0);
        const std::vector<BYTE> got = readAll(e);
        const std::filesystem::path lines = root / ("lines" + std::to_string(names.size()) + ".bin");
        std::ofstream(lines, std::ios::binary).write(reinterpret_cast<const char*>(got.data()), std::streamsize(got.size()));
        args += " " + lines.string() + " " + std::to_string(c.r) + " " + std::to_string(c.composition) + " " +
                std::to_string(c.bits);
        names.push_back(name);
    }
    const auto model = m714e::test::runCommand("/usr/bin/python3 " + script.string() + " " + png.string() + args);
    ASSERT_EQ(model.status, 0) << model.err;
    std::istringstream verdicts(model.out);
    std::string verdict;
    for (const std::string& name : names) {
        std::getline(verdicts, verdict);
        EXPECT_EQ(verdict, "ok") << name;
    }
}

// A page PIL makes at 600 dpi, given as a file: the device's lines at each resolution are the
// test's numpy model of the sampling in every composition.
TEST(ImageSheets, APilPageIsSampledAsTheNumpyModelSays) {
    const std::filesystem::path root(std::getenv("M714E_HOST_ROOT"));
    const std::filesystem::path page = root / "page.png";
    const auto made = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import sys, numpy; from PIL import Image; r = numpy.random.default_rng(3); "
        "a = r.integers(0, 256, (300, 500, 3), dtype=numpy.uint8); Image.fromarray(a).save(sys.argv[1], dpi=(600, 600))\" " +
        page.string());
    ASSERT_EQ(made.status, 0) << made.err;
    std::string error;
    auto sheet = m714e::device::ImagePaper::fromFile(page, error);
    ASSERT_TRUE(sheet) << error;
    expectModelledLines(sheet, 500, 300, page);
}

// The charts through the same model: each chart drawn by the device at 600 dpi is the paper the
// model samples, and the lines of a page over its top (marks, patches, ramp and wedge) agree.
class ChartModel : public ::testing::TestWithParam<const char*> {};

TEST_P(ChartModel, ItsLinesAreTheNumpyModelOfItsSampling) {
    const std::filesystem::path root(std::getenv("M714E_HOST_ROOT"));
    const char* name = GetParam();
    ChartSize size;
    ASSERT_TRUE(ChartPaper::sizeOf(name, size));
    auto chart = std::make_shared<ChartPaper>(size);
    const DWORD height = 2900;
    const std::filesystem::path png = root / (std::string(name) + ".png");
    const auto drawn = m714e::test::runCommand(std::string(M714E_DEVICE_EXE) + " chart " + name + " 600 " + png.string());
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const auto cut = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; Image.open(sys.argv[1]).crop((0, 0, " +
        std::to_string(chart->width()) + ", " + std::to_string(height) + ")).save(sys.argv[1])\" " + png.string());
    ASSERT_EQ(cut.status, 0) << cut.err;
    expectModelledLines(chart, chart->width(), height, png);
}

INSTANTIATE_TEST_SUITE_P(Chart, ChartModel, ::testing::Values("A4", "Letter", "Legal"));

// Outside input: a bad, truncated, oversized or other-resolution file is refused with a reason,
// and the running device keeps the paper it had.
TEST(ImageSheets, ARefusedFileIsNamedAndLeavesThePaperAsItWas) {
    const std::filesystem::path root(std::getenv("M714E_HOST_ROOT"));
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"junk.pnm", "hello", "not a PNM"},
        {"short.ppm", "P6\n4 4\n255\n" + std::string(10, 'x'), "ends early"},
        {"huge.pgm", "P5\n6000 10\n255\n", "larger than the feeder"},
        {"wide.pgm", "P5\n10 10\n65535\n", "8-bit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(root / c.name, std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_FALSE(m714e::device::ImagePaper::fromFile(root / c.name, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    const auto at300 = m714e::test::runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; Image.new('RGB', (20, 20)).save(sys.argv[1], dpi=(300, 300))\" " +
        (root / "at300.png").string());
    ASSERT_EQ(at300.status, 0);
    std::string error;
    EXPECT_FALSE(m714e::device::ImagePaper::fromFile(root / "at300.png", error));
    EXPECT_NE(error.find("300 dpi, not 600"), std::string::npos) << error;

    m714e::test::SimDevice dev;
    dev.start();
    auto ctl = [](const std::string& words) { return m714e::test::runCommand(std::string(M714E_DEVICE_EXE) + " ctl " + words); };
    const auto refused = ctl("feeder " + (root / "short.ppm").string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("ends early; the paper is as it was"), std::string::npos) << refused.out;
    EXPECT_EQ(ctl("status").out, "ok feeder 3 taken 0 buttons none\n");
    std::ofstream(root / "good.pgm", std::ios::binary) << "P5\n2 2\n255\n" << std::string(4, '\x80');
    EXPECT_EQ(ctl("feeder " + (root / "good.pgm").string() + "," + (root / "good.pgm").string()).status, 0);
    EXPECT_EQ(ctl("status").out, "ok feeder 2 taken 0 buttons none\n");
}

}  // namespace

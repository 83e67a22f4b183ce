// The simulated M714e's scanner on its own, through the engine's bytes: the feeder's sheets and
// its 'B' answer, and the lines of a page sampled from the chart at the window's resolution.
#include "device_engine.h"
#include "image_paper.h"
#include "scanner_face.h"
#include "sti_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sim_device.h"
#include "test_command.h"

#include <cstring>
#include <fstream>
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

TEST(Feeder, ThreeSheetsGiveThreePagesAndThenNoOriginal) {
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
    ASSERT_EQ(ready.size(), 8u + 32u);
    EXPECT_EQ(ready[2], kStiStatusCheck);
    EXPECT_EQ(ready[3] & 0x40, 0);
    EXPECT_EQ(ready[8 + 4], 0x02);
    EXPECT_EQ(ready[8 + 5], 0x3A);
    EXPECT_EQ(ready[8 + 6], 0x00);
    const auto none = command(e, kStiCmdStartScan);
    EXPECT_EQ(none[2], kStiStatusCheck) << "no sheet for the page";
    EXPECT_EQ(none[8 + 5], 0x3A);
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
                const BYTE gray = BYTE((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114 + 500) / 1000);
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
    EXPECT_EQ(ctl("status").out, "ok feeder 3 taken 0 buttons 3,12\n");
    EXPECT_EQ(ctl("feeder chart:Letterx5").status, 0);
    EXPECT_EQ(ctl("status").out, "ok feeder 5 taken 0 buttons 3,12\n");
    EXPECT_EQ(std::filesystem::status(m714e::device::controlSocketPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    dev.stop();
    EXPECT_EQ(ctl("status").status, 1) << "no device to ask";
}

// A page PIL makes at 600 dpi, given as a file: the device's lines at each resolution are the
// test's numpy model of the sampling, in colour, gray and 1 bit.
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
    for (const WORD r : {75, 150, 300, 600})
        for (const auto& [composition, bits] : {std::pair<BYTE, BYTE>{5, 8}, {2, 8}, {0, 1}}) {
            SCOPED_TRACE(std::to_string(r) + " dpi, composition " + std::to_string(composition));
            Engine e;
            e.scanner().setGlass(sheet);
            ASSERT_EQ(command(e, kStiCmdWindow, window(r, 500, 300, composition, bits))[2], 0);
            ASSERT_EQ(command(e, kStiCmdStartScan)[2], 0);
            std::vector<BYTE> got;
            for (;;) {
                BYTE ask[4];
                stiPutBE32(ask, 1 << 20);
                const auto reply = command(e, kStiCmdReadImage, std::vector<BYTE>(ask, ask + 4));
                if (lengthOf(reply) == 0) break;
                got.insert(got.end(), reply.begin() + 8, reply.end());
            }
            const std::filesystem::path lines = root / "lines.bin";
            std::ofstream(lines, std::ios::binary).write(reinterpret_cast<const char*>(got.data()), std::streamsize(got.size()));
            // The model: pixel (i, j) is the page at (i * 600 // r, j * 600 // r), white past its
            // edge; 3 planes, one plane of (299 R + 587 G + 114 B + 500) // 1000, or bits set where
            // that is under the threshold 128, the first pixel in the high bit.
            const auto model = m714e::test::runCommand(
                "/usr/bin/python3 -c \"import sys, numpy; from PIL import Image; "
                "a = numpy.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(numpy.int64); r, comp = int(sys.argv[3]), int(sys.argv[4]); "
                "n = (500 * r // 600 + 31) // 32 * 32; m = (300 * r + 599) // 600; "
                "xs = numpy.arange(n) * 600 // r; ys = numpy.arange(m) * 600 // r; "
                "pad = numpy.full((max(ys.max() + 1, 300), max(xs.max() + 1, 500), 3), 255, numpy.int64); pad[:300, :500] = a; "
                "s = pad[ys][:, xs]; g = (s[..., 0] * 299 + s[..., 1] * 587 + s[..., 2] * 114 + 500) // 1000; "
                "out = numpy.concatenate([s[..., 0], s[..., 1], s[..., 2]], axis=1) if comp == 5 else g if comp == 2 else numpy.packbits(g < 128, axis=1); "
                "got = numpy.fromfile(sys.argv[2], numpy.uint8); "
                "print('ok' if got.size == out.size and (got == out.astype(numpy.uint8).ravel()).all() else 'differs %d %d' % (got.size, out.size))\" " +
                page.string() + " " + lines.string() + " " + std::to_string(r) + " " + std::to_string(composition));
            EXPECT_EQ(model.out, "ok\n") << model.err;
        }
}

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

// The events scandock is started for: the GUIDs of the device's buttons, the destination each
// known one gives (in any case of letters), the command line's two switches, and the checks that
// end an event before the scanner is touched.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "scan_events.h"
#include "scandock_strings.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using namespace scandock;

std::string textOf(const GUID& g) {
    WCHAR wide[40] = {};
    StringFromGUID2(g, wide, 40);
    return std::string(wide, wide + 38);
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(ScanEvents, ButtonGuidsCarryTheEventNumberInBinaryCodedDecimal) {
    EXPECT_EQ(textOf(ScanButtonEventGuid(1)), "{38B94A1D-5D81-420B-3ADB-E9C003DD4049}");
    EXPECT_EQ(textOf(ScanButtonEventGuid(9)), "{38B94A1D-5D89-420B-3ADB-E9C003DD4049}");
    EXPECT_EQ(textOf(ScanButtonEventGuid(10)), "{38B94A1D-5D90-420B-3ADB-E9C003DD4049}");
    EXPECT_EQ(textOf(ScanButtonEventGuid(20)), "{38B94A1D-5DA0-420B-3ADB-E9C003DD4049}");
    EXPECT_EQ(textOf(ScanButtonEventGuid(30)), "{38B94A1D-5DB0-420B-3ADB-E9C003DD4049}");
    EXPECT_EQ(textOf(kWiaEventScanImage), "{A6C5A715-8C6E-11D2-977A-0000F87A926F}");
}

// Buttons 1 to 5 and the WIA scan-image event have a destination, buttons 6 to 20 are known
// without one; each found in capitals and in small letters.
TEST(ScanEvents, EachKnownEventFindsItsDestination) {
    const struct {
        GUID guid;
        int index;
        const std::type_info* kind;
    } kCases[] = {
        {ScanButtonEventGuid(1), 0, &typeid(JpegOutputFile)}, {ScanButtonEventGuid(2), 1, &typeid(BmpOutputFile)},
        {ScanButtonEventGuid(3), 2, &typeid(TiffOutputFile)}, {ScanButtonEventGuid(4), 3, &typeid(PdfOutputFile)},
        {ScanButtonEventGuid(5), 4, &typeid(PflOutputFile)},  {kWiaEventScanImage, 20, &typeid(TiffOutputFile)},
    };
    for (const auto& c : kCases)
        for (const std::string& text : {textOf(c.guid), lower(textOf(c.guid))}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(FindScanEvent(text), c.index);
            const auto output = CreateOutputFor(c.index, nullptr);
            ASSERT_NE(output, nullptr);
            const ScanOutputFile& made = *output;
            EXPECT_EQ(typeid(made), *c.kind);
        }
    for (int n = 6; n <= 20; ++n) {
        EXPECT_EQ(FindScanEvent(lower(textOf(ScanButtonEventGuid(n)))), n - 1);
        EXPECT_EQ(CreateOutputFor(n - 1, nullptr), nullptr);
    }
}

// Events 6 to 30 and any text that is no known GUID end with 4107 before the folder is looked
// at; a bilevel JPEG with 4104 and a missing folder with 4100, both before the scanner.
TEST(ScanEvents, EventsEndBeforeTheScannerWithTheirMessage) {
    fs::create_directories(plat::hostRoot() / "drive_c" / "Scans");
    const auto settings = [](int mode, const char* folder) {
        MenuSettingsRecord s{};
        s.colorMode = mode;
        s.resolution = 300;
        std::strcpy(s.outputFolder, folder);
        s.openApplication = 1;
        return s;
    };
    const std::string missing = "C:\\Nowhere";
    const struct {
        std::string event;
        int mode;
        std::string folder;
        UINT message;
    } kCases[] = {
        {textOf(ScanButtonEventGuid(6)), 0, missing, IDS_NOT_SUPPORTED},
        {textOf(ScanButtonEventGuid(20)), 0, missing, IDS_NOT_SUPPORTED},
        {textOf(ScanButtonEventGuid(21)), 0, missing, IDS_NOT_SUPPORTED},
        {textOf(ScanButtonEventGuid(30)), 0, missing, IDS_NOT_SUPPORTED},
        {"", 0, missing, IDS_NOT_SUPPORTED},
        {"{38B94A1D-5D81-420B-3ADB-E9C003DD404}", 0, missing, IDS_NOT_SUPPORTED},
        {"38B94A1D-5D81-420B-3ADB-E9C003DD4049", 0, missing, IDS_NOT_SUPPORTED},
        {textOf(ScanButtonEventGuid(1)) + " ", 0, missing, IDS_NOT_SUPPORTED},
        {textOf(ScanButtonEventGuid(1)), 2, missing, IDS_JPEG_IMAGE_TYPE},
        {textOf(ScanButtonEventGuid(1)), 3, "C:\\Scans", IDS_JPEG_IMAGE_TYPE},
        {textOf(ScanButtonEventGuid(1)), 0, missing, IDS_NO_DESTINATION},
        {textOf(ScanButtonEventGuid(4)), 2, missing, IDS_NO_DESTINATION},
        {textOf(ScanButtonEventGuid(1)), 1, "C:\\Scans", 0},
        {textOf(ScanButtonEventGuid(2)), 3, "C:\\Scans\\", 0},
        {textOf(kWiaEventScanImage), 2, "C:\\Scans", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.event + " mode " + std::to_string(c.mode) + " " + c.folder);
        std::unique_ptr<ScanOutputFile> output;
        int index = -2;
        EXPECT_EQ(PrepareEvent(nullptr, settings(c.mode, c.folder.c_str()), c.event, output, index), c.message);
        if (c.message == 0) {
            ASSERT_NE(output, nullptr);
            EXPECT_EQ(output->Folder().substr(0, 9), "C:\\Scans\\");
        }
    }
}

// Switches in any case, the first of two winning, anything else ignored.
TEST(ScanEvents, TheCommandLinesSwitchesAreMatchedWithoutCaseFirstOneWinning) {
    const struct {
        std::vector<const char*> args;
        const char* device;
        const char* event;
    } kCases[] = {
        {{"scandock", "/StiDevice:{6BDD1FC6}\\0000", "/StiEvent:{E1}"}, "{6BDD1FC6}\\0000", "{E1}"},
        {{"scandock", "/stidevice:dev", "/STIEVENT:ev"}, "dev", "ev"},
        {{"scandock", "/StiEvent:first", "/StiDevice:d", "/StiEvent:second"}, "d", "first"},
        {{"scandock", "extra", "/StiDevice:", "/StiEvent:e", "/Other:x"}, "", "e"},
        {{"scandock", "/StiDevic:x", "/StiEvent"}, "", ""},
    };
    for (const auto& c : kCases) {
        const StiSwitches s = ParseStiSwitches(int(c.args.size()), c.args.data());
        EXPECT_EQ(s.device, c.device);
        EXPECT_EQ(s.event, c.event);
    }
}

}  // namespace

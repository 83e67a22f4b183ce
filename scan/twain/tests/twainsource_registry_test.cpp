// The source's registry settings for the current user: the version check, DefaultScanMode and
// the favourites byte for byte, the stored points in both forms, deleting a favourite, and
// stored values that do not fit.
#include <twain.h>
#include <windows.h>
#include <winreg.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "registry_settings.h"
#include "scan_settings.h"
#include "source_session.h"
#include "scan_request.h"
#include "scan_transport.h"
#include "source_switches.h"
#include "test_child.h"
#include "tone_curves.h"
#include "transfer_ready.h"
#include "in_process_source.h"
#include "twain_fixture.h"

namespace m714e::test {
namespace {

using namespace twainsource;

constexpr char kDriverKey[] = "SOFTWARE\\Corvane\\M714e\\TwainDriver";
constexpr char kUserKey[] = "SOFTWARE\\Corvane\\M714e\\TwainDriver\\UserSettings";
constexpr RECT kWholeGlass{0, 0, 10199, 14030};

// The key paths and value names are the module's strings.
class RegistrySettings : public InProcessSourceTest {
protected:
    // A stored value's type and bytes, or type 0 when absent.
    static std::vector<BYTE> stored(const char* key, const std::string& name, DWORD* type = nullptr) {
        HKEY h = nullptr;
        std::vector<BYTE> data(8192);
        DWORD t = 0, n = DWORD(data.size());
        if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
        const bool ok = RegQueryValueExA(h, name.c_str(), nullptr, &t, data.data(), &n) == ERROR_SUCCESS;
        RegCloseKey(h);
        if (type) *type = ok ? t : 0;
        data.resize(ok ? n : 0);
        return data;
    }
    static void store(const char* key, const std::string& name, DWORD type, const void* data, DWORD size) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(h, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(h);
    }
    static DWORD version() {
        const std::vector<BYTE> v = stored(kDriverKey, "RegVer");
        DWORD d = 0;
        if (v.size() == 4) std::memcpy(&d, v.data(), 4);
        return d;
    }
    // A favourite named `name`, its curves with `extra` points beyond the ends, the master's first.
    static ScanSettings favourite(const char* name, int extra = 1) {
        ScanSettings f{};
        InitialiseScanSettings(f);
        std::snprintf(f.favouriteName, sizeof f.favouriteName, "%s", name);
        f.imageType = kTypeGray;
        f.resolutionX = f.resolutionY = 600;
        f.threshold = 99;
        f.scanArea = RECT{10, 20, 3000, 4000};
        f.levels[1] = LevelSet{250, 5, 120, 1, 254};
        for (int i = 0; i < extra; ++i) f.toneCurves[i / 250].points[1 + i % 250] = 30 + i % 200;
        return f;
    }
};

// Without the key the check makes it at version 9 and answers false, and the dialog's last
// settings are not there: the defaults, the second time too.
TEST_F(RegistrySettings, WithoutTheKeyItIsMadeAtVersionNineAndTheDefaultsServe) {
    EXPECT_FALSE(CheckRegistryVersion());
    EXPECT_EQ(version(), 9u);
    for (int time = 0; time < 2; ++time) {
        ScanSettings s{};
        s.imageType = 77;
        EXPECT_FALSE(LoadDefaultScanMode(s));
        EXPECT_EQ(s.imageType, 77) << "untouched";
    }
    EXPECT_TRUE(CheckRegistryVersion());
}

// An old version deletes the favourites and the last settings and starts again at 9; a foreign
// subkey under the driver's key makes that delete fail, and the check false.
TEST_F(RegistrySettings, AnOldVersionDeletesTheStoredSettings) {
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(foreign);
        const DWORD eight = 8;
        store(kDriverKey, "RegVer", REG_DWORD, &eight, 4);
        BYTE mode[64] = {};
        store(kDriverKey, "DefaultScanMode", REG_BINARY, mode, 64);
        ASSERT_TRUE(SaveFavourite(favourite("old"), 1));
        if (foreign) store("SOFTWARE\\Corvane\\M714e\\TwainDriver\\Other", "x", REG_DWORD, &eight, 4);
        EXPECT_FALSE(CheckRegistryVersion());
        EXPECT_FALSE(FavouriteExists(1));
        if (foreign) {
            EXPECT_EQ(version(), 8u) << "the delete failed";
            ScanSettings s{};
            EXPECT_FALSE(LoadDefaultScanMode(s));
            RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Corvane\\M714e\\TwainDriver\\Other");
        } else {
            EXPECT_EQ(version(), 9u);
            EXPECT_TRUE(stored(kDriverKey, "DefaultScanMode").empty());
        }
    }
}

// The dialog's last settings round-trip byte for byte, the unwritten bytes zero, the frames by
// the source; the switches of the key are read with them, and the version check's two always.
TEST_F(RegistrySettings, DefaultScanModeRoundTripsAndBringsTheSwitches) {
    ASSERT_FALSE(CheckRegistryVersion());
    ScanSettings s{};
    InitialiseScanSettings(s);
    s.scanSource = 2;
    s.scanArea = RECT{100, 200, 5000, 16000};
    s.glassScanArea = RECT{1, 2, 3000, 4000};
    s.imageType = kTypeGray;
    s.resolutionX = s.resolutionY = 150;
    ASSERT_TRUE(SaveDefaultScanMode(s));
    DWORD type = 0;
    const std::vector<BYTE> bytes = stored(kDriverKey, "DefaultScanMode", &type);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    BYTE expected[64];
    PackDefaultScanMode(s, expected);
    ASSERT_EQ(bytes, std::vector<BYTE>(expected, expected + 64));
    EXPECT_EQ(bytes[18], 0);
    EXPECT_EQ(bytes[19], 0);
    LONG feeder[4];
    std::memcpy(feeder, &bytes[44], 16);
    EXPECT_EQ(feeder[3], 16000) << "the feeder frame is the selection";

    const DWORD zero = 0, one = 1;
    for (const char* name : {"Convert to sRGB", "UseHardwareGrayScale", "MonoBitReverse"}) store(kDriverKey, name, REG_DWORD, &zero, 4);
    store(kDriverKey, "RawDataSave", REG_DWORD, &one, 4);
    ScanSettings back{};
    ASSERT_TRUE(LoadDefaultScanMode(back));
    EXPECT_TRUE(std::memcmp(&back.scanArea, &s.scanArea, sizeof(RECT)) == 0);
    EXPECT_TRUE(std::memcmp(&back.glassScanArea, &s.glassScanArea, sizeof(RECT)) == 0);
    EXPECT_EQ(back.imageType, kTypeGray);
    EXPECT_EQ(back.resolutionX, 150);
    EXPECT_EQ(back.scanSource, 2);
    EXPECT_FALSE(Switches().convertToSrgb);
    EXPECT_TRUE(Switches().rawDataSave);
    EXPECT_FALSE(Switches().useHardwareGrayScale);
    EXPECT_FALSE(Switches().monoBitReverse);

    // A value of another type or size counts as absent.
    store(kDriverKey, "DefaultScanMode", REG_DWORD, &one, 4);
    ScanSettings untouched{};
    untouched.imageType = 55;
    EXPECT_FALSE(LoadDefaultScanMode(untouched));
    EXPECT_EQ(untouched.imageType, 55);
}

// A favourite round-trips byte for byte; 3 + 2 + 2 + 2 points store the compact form of 104
// bytes, 508 points or more the full 4096 bytes with an amount of 0; the curves come back
// rebuilt from their points.
TEST_F(RegistrySettings, FavouritesRoundTripInBothFormsOfPoints) {
    const struct {
        int extra;
        DWORD amount, length;
    } cases[] = {{1, 104, 104}, {500, 0, 4096}, {501, 0, 4096}, {499, 4088, 4088}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        const ScanSettings f = favourite("Photos", c.extra);
        ASSERT_TRUE(SaveFavourite(f, 3));
        BYTE record[376];
        PackFavourite(f, record);
        EXPECT_EQ(stored(kUserKey, "UserSet03"), std::vector<BYTE>(record, record + 376));
        EXPECT_EQ(record[70] | record[71] | record[76] | record[77] | record[78] | record[79], 0);
        const std::vector<BYTE> amount = stored(kUserKey, "GammaDataAmount03");
        ASSERT_EQ(amount.size(), 4u);
        DWORD a = 0;
        std::memcpy(&a, amount.data(), 4);
        EXPECT_EQ(a, c.amount);
        EXPECT_EQ(stored(kUserKey, "GammaPoints03").size(), c.length);
        ScanSettings back{};
        InitialiseScanSettings(back);
        ASSERT_TRUE(LoadFavourite(back, 3));
        EXPECT_STREQ(back.favouriteName, "Photos");
        EXPECT_EQ(back.threshold, 99);
        EXPECT_EQ(back.levels[1].gamma, 120);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(std::memcmp(back.toneCurves[k].points, f.toneCurves[k].points, sizeof f.toneCurves[k].points), 0) << k;
        ScanSettings rebuilt = f;
        for (ToneCurve& curve : rebuilt.toneCurves) ToneCurveFromPoints(curve);
        EXPECT_EQ(std::memcmp(back.toneCurves[0].table, rebuilt.toneCurves[0].table, 256), 0);
    }
}

// Deleting favourite 2 of four leaves the old 1, 3 and 4 as 1, 2 and 3.
TEST_F(RegistrySettings, DeletingAFavouriteMovesTheLaterOnesDown) {
    const char* names[] = {"one", "two", "three", "four"};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(SaveFavourite(favourite(names[i], i + 1), i + 1));
    ASSERT_TRUE(DeleteFavourite(2));
    const char* left[] = {"one", "three", "four"};
    for (int i = 0; i < 3; ++i) {
        ScanSettings f{};
        InitialiseScanSettings(f);
        ASSERT_TRUE(LoadFavourite(f, i + 1)) << i;
        EXPECT_STREQ(f.favouriteName, left[i]);
    }
    EXPECT_FALSE(FavouriteExists(4));
    EXPECT_TRUE(stored(kUserKey, "GammaPoints04").empty());
    EXPECT_FALSE(DeleteFavourite(4)) << "no favourite 4 now";
}

// Stored points that do not fit: no points, a compact form whose counts pass its length, an
// amount that is not the stored length, or a point beyond 255: the favourite does not exist.
TEST_F(RegistrySettings, AFavouriteWhosePointsDoNotFitDoesNotExist) {
    const ScanSettings f = favourite("x", 1);
    const std::vector<BYTE> good = CompactPoints(f);
    ASSERT_EQ(good.size(), 104u);
    std::vector<BYTE> counts = good, beyond = good;
    const DWORD many = 1000;
    std::memcpy(counts.data(), &many, 4);
    const LONG x = 256;
    std::memcpy(&beyond[16], &x, 4);
    const struct {
        const char* what;
        std::vector<BYTE> points;
        DWORD amount;
    } cases[] = {{"counts beyond the length", counts, 104}, {"a point beyond 255", beyond, 104},
                 {"an amount that is not the length", good, 96}, {"a full form too short", good, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SaveFavourite(f, 1));
        ASSERT_TRUE(FavouriteExists(1));
        store(kUserKey, "GammaPoints01", REG_BINARY, c.points.data(), DWORD(c.points.size()));
        store(kUserKey, "GammaDataAmount01", REG_DWORD, &c.amount, 4);
        EXPECT_FALSE(FavouriteExists(1));
    }
    ASSERT_TRUE(SaveFavourite(f, 1));
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kUserKey, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    RegDeleteValueA(h, "GammaPoints01");
    RegCloseKey(h);
    EXPECT_FALSE(FavouriteExists(1)) << "without points";
}

// Frames another program stored with a negative origin, in the last settings and in a favourite:
// each comes back as the whole bed of its source, and a scan of it has the bed's size.
TEST_F(RegistrySettings, StoredFramesOffTheBedComeBackAsTheWholeBed) {
    ASSERT_FALSE(CheckRegistryVersion());
    BYTE mode[64] = {};
    const LONG glass[4] = {-1200, -2147483647 - 1, 2400, 2400}, feeder[4] = {0, -1, 1200, 1200};
    const LONG dpi = 300;
    std::memcpy(mode + 0, glass, 16);
    std::memcpy(mode + 20, &dpi, 4);
    std::memcpy(mode + 24, &dpi, 4);
    std::memcpy(mode + 28, glass, 16);
    std::memcpy(mode + 44, feeder, 16);
    store(kDriverKey, "DefaultScanMode", REG_BINARY, mode, sizeof mode);
    ScanSettings s{};
    ASSERT_TRUE(LoadDefaultScanMode(s));
    EXPECT_TRUE(std::memcmp(&s.scanArea, &kWholeGlass, sizeof(RECT)) == 0);
    const RECT wholeFeeder{0, 0, 10199, 16799};
    EXPECT_TRUE(std::memcmp(&s.feederScanArea, &wholeFeeder, sizeof(RECT)) == 0);
    TransferSettings t{};
    ResetTransferSettings(t, nullptr);
    ASSERT_TRUE(ApplyDialogSettings(s, t));
    EXPECT_EQ(t.widthPixels, 2549u);
    EXPECT_EQ(t.lengthLines, 3507u);

    ScanSettings f = favourite("Off the bed");
    f.scanArea = f.glassScanArea = RECT{-10, 0, 100, 100};
    ASSERT_TRUE(SaveFavourite(f, 1));
    ScanSettings back{};
    InitialiseScanSettings(back);
    ASSERT_TRUE(LoadFavourite(back, 1));
    EXPECT_TRUE(std::memcmp(&back.scanArea, &kWholeGlass, sizeof(RECT)) == 0);
    EXPECT_TRUE(std::memcmp(&back.glassScanArea, &kWholeGlass, sizeof(RECT)) == 0);
    EXPECT_EQ(back.resolutionX, 600) << "the rest as stored";
}

// Scan from the dialog: PostXferReady saves the dialog's settings as DefaultScanMode and applies
// them before the transfer; the switches the next LoadDefaultScanMode reads reach the transport
// (1-bit bytes as received) and the image path (gray scanned in colour).
TEST_F(RegistrySettings, TheDialogsScanSavesAndAppliesItsSettingsAndTheSwitchesReachTheTransfer) {
    ASSERT_FALSE(CheckRegistryVersion());
    ScanSettings d{};
    InitialiseScanSettings(d);
    d.imageType = kTypeGray;
    d.resolutionX = d.resolutionY = 150;
    d.scanArea = RECT{0, 0, 2400, 1200};
    Session().state = kStateEnabled;
    PostXferReady(Session(), &d, nullptr, false);
    BYTE expected[64];
    PackDefaultScanMode(d, expected);
    EXPECT_EQ(stored(kDriverKey, "DefaultScanMode"), std::vector<BYTE>(expected, expected + 64));
    const TransferSettings& t = Session().settings;
    EXPECT_EQ(t.pixelType, TWPT_GRAY);
    EXPECT_EQ(t.xResolution, 150);
    EXPECT_EQ(t.widthPixels, 300u);
    EXPECT_EQ(t.lengthLines, 150u);
    EXPECT_EQ(Session().state, kStateReady);
    EXPECT_FALSE(Session().showProgress);

    const DWORD zero = 0;
    store(kDriverKey, "MonoBitReverse", REG_DWORD, &zero, 4);
    store(kDriverKey, "UseHardwareGrayScale", REG_DWORD, &zero, 4);
    ScanSettings opened{};
    ASSERT_TRUE(LoadDefaultScanMode(opened));
    EXPECT_EQ(opened.imageType, kTypeGray);
    ScanState line;
    line.widthDevice = 16;
    line.composition = kCompositionLineArt;
    const BYTE in[2] = {0x0F, 0xA5};
    BYTE out[2] = {};
    ConvertDeviceLine(line, in, out);
    EXPECT_EQ(out[0], 0x0F) << "as received";
    EXPECT_EQ(out[1], 0xA5);
    ScanRequest r;
    ASSERT_TRUE(BuildScanRequest(t, Switches().useHardwareGrayScale, r));
    EXPECT_EQ(r.composition, kCompositionColour) << "gray scanned in colour";
}

// The other process of the kill test: deletes favourite 2 once, announcing its start.
TEST(FavouriteDeleterChild, DeletesFavouriteTwo) {
    if (!isChild()) GTEST_SKIP() << "run by the kill test";
    HMODULE module = LoadLibraryW(plat::windowsPath(scannerFolder() / "twainsource.ds").c_str());
    ASSERT_NE(module, nullptr);
    Session().instance = module;
    std::ofstream(plat::hostRoot() / "deleting").put('1');
    EXPECT_TRUE(DeleteFavourite(2));
    Session().instance = nullptr;
    FreeLibrary(module);
}

// 100 kills of a process deleting favourite 2 of five, at moments spread over the delete: after
// each, every other favourite is still readable (the deleted one may still be there, and one
// may be there twice).
TEST_F(RegistrySettings, AProcessKilledWhileDeletingLosesNoOtherFavourite) {
    const char* names[] = {"a", "b", "c", "d", "e"};
    const std::filesystem::path started = plat::hostRoot() / "deleting";
    int completed = 0;
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE(k);
        RegDeleteKeyA(HKEY_CURRENT_USER, kUserKey);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(SaveFavourite(favourite(names[i], i + 1), i + 1));
        std::filesystem::remove(started);
        const pid_t child = spawnChild("FavouriteDeleterChild.DeletesFavouriteTwo");
        ASSERT_GT(child, 0);
        for (int i = 0; i < 20000 && !std::filesystem::exists(started); ++i) usleep(100);
        usleep(useconds_t(k * 90));  // the moment: from the delete's start to past its end
        ::kill(child, SIGKILL);
        completed += waitChild(child, 60000) == 0;
        std::multiset<std::string> found;
        for (int n = 1; n <= kFavourites; ++n) {
            ScanSettings f{};
            InitialiseScanSettings(f);
            if (LoadFavourite(f, n)) found.insert(f.favouriteName);
        }
        for (const char* name : {"a", "c", "d", "e"}) EXPECT_EQ(found.count(name) >= 1, true) << name;
    }
    std::printf("deletes that finished before their kill: %d of 100\n", completed);
}

}  // namespace
}  // namespace m714e::test

// The device-mode merge profile from small configuration files: its built-in values, the keys
// of section DME,1, value maps and the dmFields the merge computes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dmatable.h"
#include "dme_profile.h"
#include "drvdma.h"
#include "module_attach.h"
#include "module_paths.h"

namespace fs = std::filesystem;

namespace {

const WCHAR kPath[] = u"C:\\drv\\M714E.cfg";

class Dme : public ::testing::Test {
protected:
    void TearDown() override { DmeProfile_Free(profile); }
    void load(const std::string& text) {
        fs::path dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/drv";
        fs::create_directories(dir);
        std::ofstream(dir / "M714E.cfg", std::ios::binary) << "[default]\nCOMMENT=office\n" << text;
        DmeProfile_Free(profile);
        profile = DmeProfile_Load(kPath, 1);
        ASSERT_NE(profile, nullptr);
    }
    INT32 map(WORD index, INT32 v) {
        INT32 out = -12345;
        EXPECT_EQ(DmeItem_MapValue(&profile->items[index], v, &out), 1);
        return out;
    }
    DmeProfile* profile = nullptr;
};

TEST_F(Dme, BuiltInProfileWithoutItsSection) {
    EXPECT_EQ(DmeProfile_Load(kPath, 1), nullptr);  // no file, no profile
    fs::create_directories(fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/drv");
    std::ofstream(fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/drv/M714E.cfg");
    profile = DmeProfile_Load(kPath, 1);  // an empty file: the built-in profile
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Record_GetFirstWord(profile), 0u);
    load("[DME,2]\nbin.merge=0\n");
    EXPECT_EQ(Record_GetFirstWord(profile), 0u);
    EXPECT_EQ(DmeProfile_FormDbOn(profile), 0);
    const INT16 merges[] = {1, 1, 1, 0};  // collate, resolution, bin, media
    for (WORD i = 1; i <= 4; ++i) {
        INT16 m = -9;
        EXPECT_EQ(DmeProfile_GetMerge(profile, i, &m), 1);
        EXPECT_EQ(m, merges[i - 1]) << i;
    }
    INT16 m = 0;
    EXPECT_EQ(DmeProfile_GetMerge(profile, 5, &m), -2);
    EXPECT_EQ(DmeProfile_GetMerge(nullptr, 1, &m), -1);
    EXPECT_EQ(DmeProfile_GetMode(profile, 2, &m), 1);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(DmeProfile_GetMode(profile, 3, &m), -2);
    EXPECT_EQ(profile->items[kDmeFields].mapCount, 18);
    EXPECT_EQ(profile->items[kDmeBin].mapCount, 20);
    EXPECT_EQ(profile->items[kDmeMedia].mapCount, 9);
    EXPECT_EQ(map(kDmeBin, 14), 14);  // identity until a key says otherwise
    const WCHAR* name = nullptr;
    EXPECT_EQ(DmeField_GetName(13, &name), 1);
    EXPECT_EQ(std::u16string(name), u"bin");
    EXPECT_EQ(DmeField_GetName(7, &name), 0);
    EXPECT_EQ(Record_GetFirstWord(nullptr), 0u);
}

// Incoming value -> driver value, by the keys of section DME,1.
struct MapCase {
    const char* name;
    const char* lines;
    WORD index;
    INT32 in, out;
};

class DmeMaps : public Dme, public ::testing::WithParamInterface<MapCase> {};

TEST_P(DmeMaps, MapIncomingValues) {
    load(std::string("[DME,1]\n") + GetParam().lines);
    EXPECT_EQ(Record_GetFirstWord(profile), 1u);
    EXPECT_EQ(map(GetParam().index, GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DmeMaps,
    ::testing::Values(MapCase{"TrayKey", "bin.TRAY1=14\n", kDmeBin, 14, 1},
                      MapCase{"SecondLineOfATrayKeyCounts", "bin.TRAY1=14\nbin.TRAY1=15\n", kDmeBin, 15, 1},
                      MapCase{"TrayKeyKeepsOtherValues", "bin.TRAY1=14\n", kDmeBin, 3, 3},
                      MapCase{"KeyRemapsABuiltInPair", "bin.TRAY2=7\n", kDmeBin, 7, 3},
                      MapCase{"WindowsEnvelope", "bin.WindowsValue=1\n", kDmeBin, 5, 4},
                      MapCase{"WindowsValueInHex", "bin.WindowsValue=0x1\n", kDmeBin, 5, 4},
                      MapCase{"WindowsMapThenTrayKey", "bin.WindowsValue=1\nbin.TRAY3=300\n", kDmeBin, 300, 2},
                      MapCase{"VoidWindowsValue", "bin.WindowsValue=1x\n", kDmeBin, 5, 5},
                      MapCase{"DefaultForUnknownValues", "bin.default=7\n", kDmeBin, 99, 7},
                      MapCase{"WindowsMedia", "media.WindowsValue=1\n", kDmeMedia, 3, 1},
                      MapCase{"MediaKey", "media.PAPER_DEFINE1=300\n", kDmeMedia, 300, 13},
                      MapCase{"CollateKeyLastLine", "collate.COLLATE_TRUE=5\ncollate.COLLATE_TRUE=6\n", kDmeCollate,
                              6, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dme, MergeValuesModesAndFormDb) {
    load("[DME,1]\nbin.merge=1x\nmedia.merge=0\nmedia.merge=1\nresolution.mode=2\ncolor.mode=0x3\n"
         "collate.mode=4\nformdb.mode=1\n");
    INT16 v = 0;
    EXPECT_EQ(DmeProfile_GetMerge(profile, kDmeBin, &v), 1);
    EXPECT_EQ(v, 1);  // a void value leaves the built-in one
    EXPECT_EQ(DmeProfile_GetMerge(profile, kDmeMedia, &v), 1);
    EXPECT_EQ(v, 1);  // the last line counts
    EXPECT_EQ(DmeProfile_GetMode(profile, kDmeResolution, &v), 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(DmeProfile_GetMode(profile, kDmeColor, &v), 1);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(profile->items[kDmeCollate].mode, -1);  // not a key of collate
    EXPECT_EQ(profile->items[kDmeMedia].loaded, 1u);
    EXPECT_EQ(profile->items[kDmeBin].loaded, 0u);
    EXPECT_EQ(DmeProfile_FormDbOn(profile), 1);
}

TEST_F(Dme, FieldsTheMergeTakesOver) {
    constexpr DWORD kCopies = 0x100, kCollate = 0x8000, kQuality = 0x2400, kSource = 0x200, kMedia = 0x02000000,
                    kOrientation = 0x1;
    struct Case {
        const char* lines;
        DWORD in;
        INT32 collate;
        DWORD out;
    } cases[] = {
        // Built in: collate, resolution and bin merge, media does not.
        {"", kOrientation | kMedia, 0, kOrientation | kCollate | kQuality | kSource},
        {"fields.COPIES=1\n", kCopies | kOrientation, 0, kOrientation | kCollate | kQuality | kSource},
        {"fields.ORIENTATION=2\n", 0, 0, kOrientation | kCollate | kQuality | kSource},
        {"collate.merge=2\n", kCollate, 1, kQuality | kSource},
        {"collate.merge=2\n", 0, 0, kCollate | kQuality | kSource},
        {"collate.merge=2\ncollate.COLLATE_FALSE=7\n", 0, 7, kCollate | kQuality | kSource},
        {"collate.merge=0\nresolution.merge=0\nbin.merge=2\nmedia.merge=1\n", kCollate | kQuality | kSource, 0,
         kMedia},
        {"collate.merge=3\n", kCollate, 0, kCollate | kQuality | kSource},
    };
    for (const Case& c : cases) {
        load(std::string("[DME,1]\n") + c.lines);
        DWORD out = 0;
        EXPECT_EQ(DmeProfile_ComputeFields(profile, c.in, c.collate, &out), 1);
        EXPECT_EQ(out, c.out) << c.lines;
    }
    EXPECT_EQ(DmeProfile_ComputeFields(nullptr, 0, 0, nullptr), -1);
}

TEST_F(Dme, MapsTheDeviceModeInPlace) {
    Module_Attach(GetModuleHandleW(nullptr));
    ASSERT_TRUE(DmaLib_IsLoaded());
    load("[DME,1]\nbin.WindowsValue=1\nmedia.WindowsValue=1\ncollate.COLLATE_TRUE=9\n");
    auto dm = std::make_unique<DrvDevmode>();
    auto set = [&](WORD id, INT32 v) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, dm.get(), nullptr, &kind, &size, &old), kDmaOk) << id;
        ASSERT_EQ(DrvDmaSetValue(id, dm.get(), nullptr, kind, size, &v), kDmaOk) << id;
    };
    set(18, 9);
    set(13, 11);  // Windows' large-format source
    set(24, 3);   // Windows' transparency
    ASSERT_EQ(DmeProfile_MapDevmode(profile, dm.get()), 1);
    EXPECT_EQ(dm->pub.dmCollate, 1);
    EXPECT_EQ(dm->pub.dmDefaultSource, 4);
    EXPECT_EQ(dm->pub.dmMediaType, 1u);
    EXPECT_EQ(DmeProfile_MapDevmode(profile, nullptr), -1);
    Module_Detach();
}

}  // namespace

// Favourites under the printer's user key: their keys, the description's presets stored and
// reused, favourites of another model, their margins, and stored device modes of any length.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ddd_records.h"
#include "ddd_settings.h"
#include "drvmem.h"
#include "favorites.h"
#include "feature_defaults.h"
#include "printer_fixture.h"
#include "printer_store.h"
#include "setting_names.h"
#include "wtext.h"

using namespace printer_fixture;

namespace {

bool hasValue(HANDLE printer, DddHandle* d, const char16_t* key, const char16_t* value, std::vector<BYTE>* out = nullptr) {
    void* data = nullptr;
    DWORD size = 0;
    if (UserReg_QueryValue(printer, d, &data, &size, key, value) != 0) return false;
    if (out) out->assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + size);
    Mem_Free(data);
    return true;
}

UINT64 get(WORD id, DrvDevmode* dm) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    EXPECT_EQ(DrvDmaGetValue(id, dm, nullptr, &kind, &size, &v), kDmaOk) << std::hex << id;
    return size >= 8 ? v : v & ((UINT64(1) << (8 * size)) - 1);
}

void set(WORD id, DrvDevmode* dm, UINT64 v) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    ASSERT_EQ(DrvDmaGetValue(id, dm, nullptr, &kind, &size, &old), kDmaOk) << std::hex << id;
    ASSERT_EQ(DrvDmaSetValue(id, dm, nullptr, kind, size, &v), kDmaOk) << std::hex << id;
}

}  // namespace

class Favorites : public ModelPrinter {
protected:
    void SetUp() override {
        ModelPrinter::SetUp();
        ASSERT_EQ(Devmode_FillDefaults(description, current.get(), nullptr, kPrinter), 1);
    }
    std::unique_ptr<DrvDevmode> current = std::make_unique<DrvDevmode>();
};

TEST_F(Favorites, NumberedKeys) {
    const DWORD flag = 3;
    for (int n : {7, 12}) ASSERT_EQ(Favorite_WriteSel(printer, description, n, current.get(), u"Mine", u"Note", &flag), 1);
    EXPECT_TRUE(hasValue(printer, description, u"Favorite\\UserSel07", u"Name"));
    EXPECT_TRUE(hasValue(printer, description, u"Favorite\\UserSel12", u"DEVMODE"));
    WCHAR name[kFavoriteNameUnits] = {}, comment[kFavoriteCommentUnits] = {};
    DWORD got = 0;
    auto dm = std::make_unique<DrvDevmode>();
    ASSERT_EQ(Favorite_ReadSel(printer, description, current.get(), nullptr, 7, dm.get(), name, comment, &got, 20), 1);
    EXPECT_EQ(std::u16string(name), u"Mine");
    EXPECT_EQ(std::u16string(comment), u"Note");
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::memcmp(dm.get(), current.get(), kDrvWorkingSize), 0);
    EXPECT_EQ(Favorite_ReadSel(printer, description, current.get(), nullptr, 8, nullptr, name, nullptr, nullptr, 20), 0);

    // A long name is cut to its room on reading.
    const std::u16string longName(300, u'n');
    ASSERT_EQ(Favorite_WriteSel(printer, description, 7, nullptr, longName.c_str(), nullptr, nullptr), 1);
    ASSERT_EQ(Favorite_ReadSel(printer, description, current.get(), nullptr, 7, nullptr, name, nullptr, nullptr, 20), 1);
    EXPECT_EQ(std::u16string(name), longName.substr(0, 128));
}

TEST_F(Favorites, PresetsStoredOnceAndReused) {
    std::vector<WORD> index(20, 0);
    index[0] = 1;  // a user favourite holds number 1
    const DWORD userFlag = 2;
    ASSERT_EQ(Favorite_WriteSel(printer, description, 1, current.get(), u"Eco", u"", &userFlag), 1);
    ASSERT_EQ(Favorite_Add(printer, description, kPrinter, index.data(), 20), 1);
    // Options 1 to count - 1 of the model's four (the last stands for the user's own): the three
    // presets, under the first free numbers.
    EXPECT_EQ(index[1], 2);
    EXPECT_EQ(index[2], 3);
    EXPECT_EQ(index[3], 4);
    EXPECT_EQ(index[4], 0);
    WCHAR name[kFavoriteNameUnits] = {}, comment[kFavoriteCommentUnits] = {};
    DWORD flag = 9;
    auto dm = std::make_unique<DrvDevmode>();
    ASSERT_EQ(Favorite_ReadSel(printer, description, current.get(), nullptr, 2, dm.get(), name, comment, &flag, 20), 1);
    EXPECT_EQ(std::u16string(name), u"Standard");
    ASSERT_EQ(Favorite_ReadSel(printer, description, current.get(), nullptr, 3, dm.get(), name, comment, &flag, 20), 1);
    EXPECT_EQ(std::u16string(name), u"Eco");
    EXPECT_EQ(std::u16string(comment), u"Two-sided, black and white");
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(dm->pub.dmDuplex, 2);
    EXPECT_EQ(dm->pub.dmColor, 1);

    ASSERT_EQ(Favorite_Add(printer, description, kPrinter, index.data(), 20), 1);
    EXPECT_EQ(index[1], 2);
    EXPECT_EQ(index[2], 3);
    EXPECT_EQ(index[3], 4);
    EXPECT_EQ(index[4], 0);
    std::vector<WORD> stored(20, 7);
    ASSERT_EQ(Favorite_ReadIndex(printer, description, stored.data(), 20), 1);
    EXPECT_EQ(stored, index);
    EXPECT_EQ(Favorite_FindByName(printer, description, current.get(), index.data(), 20, u"Eco", 0), 3);
    EXPECT_EQ(Favorite_FindByName(printer, description, current.get(), index.data(), 20, u"Eco", 2), 1);
    EXPECT_EQ(Favorite_FindByName(printer, description, current.get(), index.data(), 20, u"eco", 0), -1);
    // A full list has no number for the preset.
    std::vector<WORD> full = {1, 3, 4};
    EXPECT_EQ(Favorite_Add(printer, description, kPrinter, full.data(), 2), 0);
}

TEST_F(Favorites, AnotherModelsFavourite) {
    auto other = std::make_unique<DrvDevmode>(*current);
    const WCHAR* model = WTEXT("Corvane M700");
    UINT64 p = 0;
    std::memcpy(&p, &model, sizeof model);
    ASSERT_EQ(DrvDmaSetValue(kFidModelName, other.get(), nullptr, 6, 26, &p), kDmaOk);
    const DWORD user = 1, preset = 0;
    ASSERT_EQ(Favorite_WriteSel(printer, description, 4, other.get(), u"Old", u"", &user), 1);
    auto dm = std::make_unique<DrvDevmode>();
    EXPECT_EQ(Favorite_ReadSel(printer, description, current.get(), nullptr, 4, dm.get(), nullptr, nullptr, nullptr, 20), 0);
    // A preset of the other model: its set is made again for this one.
    ASSERT_EQ(Favorite_WriteSel(printer, description, 4, nullptr, nullptr, nullptr, &preset), 1);
    EXPECT_EQ(Favorite_ReadSel(printer, description, current.get(), nullptr, 4, dm.get(), nullptr, nullptr, nullptr, 20), 1);
    EXPECT_TRUE(hasValue(printer, description, u"Favorite", u"UserIndex"));
}

TEST_F(Favorites, StoredDeviceModeReadOnlyAsFarAsItGoes) {
    // This release's record, stored short of its device settings: the bytes it has are taken,
    // the rest comes from the defaults; the exact-size buffer lets the sanitizer see an overread.
    auto full = std::make_unique<DrvDevmode>(*current);
    std::memset(full->ndev + 8, 0x5A, 100);
    std::vector<BYTE> stored(kDrvNdevOffset + 100);
    std::memcpy(stored.data(), full.get(), stored.size());
    auto out = std::make_unique<DrvDevmode>();
    EXPECT_EQ(Favorite_ReadDevmode(printer, stored.data(), DWORD(stored.size()), out.get()), 1);
    EXPECT_EQ(std::memcmp(out->ndev, full->ndev, 100), 0);
    EXPECT_EQ(std::memcmp(out->ndev + 100, current->ndev + 100, kDrvNdevSize - 100), 0);
    EXPECT_EQ(Favorite_ReadDevmode(printer, nullptr, 0, out.get()), -1);
}

// A stored record of the previous release whose private part is shorter than this release's:
// its device settings follow its own dmSize + dmDriverExtra, and of them no more than the
// 3884 bytes of NdevData are taken, however long the stored value.
TEST_F(Favorites, StoredDeviceModeOfAnotherRelease) {
    const WORD revision = WORD(get(0x102, current.get()));
    ASSERT_GT(revision, 1);
    auto old = std::make_unique<DrvDevmode>(*current);
    const WORD format = 0x5005, older = WORD(revision - 1), extra = 1200;
    std::memcpy(reinterpret_cast<BYTE*>(old.get()) + 220, &format, 2);
    std::memcpy(reinterpret_cast<BYTE*>(old.get()) + 222, &older, 2);
    old->pub.dmDriverExtra = extra;
    old->pub.dmCopies = 3;
    const size_t at = kDrvPublicSize + extra;
    set(kFidNdevVersion, old.get(), get(kFidNdevVersion, current.get()) + 1);
    std::memset(old->ndev + 8, 0x5A, 100);
    old->ndev[kDrvNdevSize - 1] = 0x77;

    struct Case {
        size_t ndevBytes;  // of the stored value after the old record
        size_t taken;
    } const cases[] = {{kDrvNdevSize + 64, kDrvNdevSize}, {kDrvNdevSize, kDrvNdevSize}, {100, 100}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ndevBytes);
        // The exact size lets the sanitizer see a read past the stored value.
        std::vector<BYTE> stored(at + c.ndevBytes, 0xEE);
        std::memcpy(stored.data(), old.get(), at);
        std::memcpy(stored.data() + at, old->ndev, std::min(c.ndevBytes, kDrvNdevSize));
        auto out = std::make_unique<DrvDevmode>();
        ASSERT_EQ(Favorite_ReadDevmode(printer, stored.data(), DWORD(stored.size()), out.get()), kUpgradeDone);
        EXPECT_EQ(out->pub.dmCopies, 3);
        EXPECT_EQ(out->pub.dmDriverExtra, current->pub.dmDriverExtra);
        EXPECT_EQ(get(0x102, out.get()), revision);
        // Taken bytes are the stored ones, the rest the defaults; the NdevData version is this
        // release's in every case.
        for (size_t i = 8; i < kDrvNdevSize; ++i) {
            const BYTE expected = i < c.taken ? old->ndev[i] : current->ndev[i];
            ASSERT_EQ(out->ndev[i], expected) << i;
        }
        EXPECT_EQ(get(kFidNdevVersion, out.get()), get(kFidNdevVersion, current.get()));
    }

    // Read as a favourite, the old record is upgraded in the reader's buffer only: the stored
    // value stays as it was.
    std::vector<BYTE> stored(at + kDrvNdevSize);
    std::memcpy(stored.data(), old.get(), at);
    std::memcpy(stored.data() + at, old->ndev, kDrvNdevSize);
    ASSERT_EQ(UserReg_SetValue(printer, description, stored.data(), DWORD(stored.size()), REG_BINARY,
                               u"Favorite\\UserSel03", u"DEVMODE"),
              1);
    const DWORD flag = 2;
    ASSERT_EQ(Favorite_WriteSel(printer, description, 3, nullptr, u"Old one", u"", &flag), 1);
    auto dm = std::make_unique<DrvDevmode>();
    ASSERT_EQ(Favorite_ReadSel(printer, description, current.get(), nullptr, 3, dm.get(), nullptr, nullptr, nullptr, 20),
              1);
    EXPECT_EQ(dm->pub.dmCopies, 3);
    EXPECT_EQ(get(0x102, dm.get()), revision);
    EXPECT_EQ(dm->ndev[8], 0x5A);
    std::vector<BYTE> after;
    ASSERT_TRUE(hasValue(printer, description, u"Favorite\\UserSel03", u"DEVMODE", &after));
    EXPECT_EQ(after, stored);
}

TEST_F(Favorites, MarginsBesideTheDefault) {
    ASSERT_EQ(Favorite_CopyMargins(printer, description, 0, 5, 1), 1);
    std::vector<BYTE> num;
    ASSERT_TRUE(hasValue(printer, description, u"Favorite\\UserSel05\\PaperMargin", u"Num", &num));
    EXPECT_EQ(num, (std::vector<BYTE>{0, 0, 0, 0}));

    MarginTable* table = PaperMargin_Load(printer);
    const PaperMargin m{{1, 2, 3, 4}};
    ASSERT_EQ(PaperMargin_Set(printer, table, 2, 1, &m), kMarginOk);
    ASSERT_EQ(PaperMargin_Save(printer, table), kMarginOk);
    (void)PaperMargin_Free(table);
    ASSERT_EQ(Favorite_CopyMargins(printer, description, 0, 5, 1), 1);
    EXPECT_EQ(Favorite_ReadMarginCount(printer, description, 5), 1u);
    std::vector<BYTE> value;
    ASSERT_TRUE(hasValue(printer, description, u"Favorite\\UserSel05\\PaperMargin", u"2", &value));
    ASSERT_EQ(value.size(), 16u);
    PaperMargin storedOrder{};
    std::memcpy(&storedOrder, value.data(), 16);
    EXPECT_EQ(storedOrder.v[2], 4);
    HKEY key = nullptr;
    ASSERT_EQ(Favorite_OpenMarginKey(printer, description, &key, 5), 1);
    PaperMargin back{};
    EXPECT_EQ(Reg_ReadMarginValue(key, u"2", 1, &back), 1);
    EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);
    RegCloseKey(key);
    EXPECT_EQ(Favorite_DeleteMargins(printer, description, 5), 1);
    EXPECT_EQ(Favorite_ReadMarginCount(printer, description, 5), 0u);
}

TEST(FavoriteGroups, FromTheFunctionIdTable) {
    WORD area = 9;
    const struct {
        WORD group, area, first;
    } cases[] = {{0, 0, 0x101}, {5, 0, 0x501}, {6, 1, 0x701}, {10, 2, 0x1601}, {11, 0, 0x001}};
    for (const auto& c : cases) {
        ASSERT_EQ(FavConv_GetColumn(c.group, &area), 1) << c.group;
        EXPECT_EQ(area, c.area) << c.group;
        EXPECT_EQ(FavConv_GetCell(c.group, 0), c.first) << c.group;
    }
    EXPECT_EQ(FavConv_GetColumn(12, &area), 0);
    EXPECT_EQ(FavConv_GetCell(12, 0), 0);
    EXPECT_EQ(FavConv_GetCell(0, 5000), 0);
}

// A description without presets writes only the index.
TEST(FavoritesWithoutPresets, OnlyTheIndex) {
    namespace fs = std::filesystem;
    model_fixture::install();
    fs::copy_file(fs::path(M714E_FIXTURE_DIR) / "SMALL1280.DDD", model_fixture::hostDriverDir() / "SMALL1280.DDD",
                  fs::copy_options::overwrite_existing);
    HANDLE printer = model_fixture::addPrinterFor(u"Small Printer", u"SMALL1280.DDD");
    ASSERT_NE(printer, nullptr);
    Module_Attach(GetModuleHandleW(nullptr));
    DddHandle* d = Ddd_Open(printer);
    ASSERT_NE(d, nullptr);
    std::vector<WORD> index(10, 0);
    EXPECT_EQ(Favorite_Add(printer, d, u"Small Printer", index.data(), 10), 1);
    EXPECT_EQ(index[0], 0);
    EXPECT_TRUE(hasValue(printer, d, u"Favorite", u"UserIndex"));
    EXPECT_FALSE(hasValue(printer, d, u"Favorite\\UserSel01", u"Name"));
    Ddd_Close(d);
    Module_Detach();
    DeletePrinter(printer);
    ClosePrinter(printer);
}

// A description whose preset setting has a single option, linked to a real set of values:
// options 1 to count - 1 are none, so only the index is written.
TEST(FavoritesWithOnePreset, OnlyTheIndex) {
    namespace fs = std::filesystem;
    model_fixture::install();
    fs::copy_file(fs::path(M714E_FIXTURE_DIR) / "ONEPRESET.DDD", model_fixture::hostDriverDir() / "ONEPRESET.DDD",
                  fs::copy_options::overwrite_existing);
    HANDLE printer = model_fixture::addPrinterFor(u"One Preset Printer", u"ONEPRESET.DDD");
    ASSERT_NE(printer, nullptr);
    Module_Attach(GetModuleHandleW(nullptr));
    DddHandle* d = Ddd_Open(printer);
    ASSERT_NE(d, nullptr);

    BYTE control = 0;
    WORD options = 0;
    const WCHAR* settingName = nullptr;
    DddValue* descriptor = nullptr;
    int err = 0;
    ASSERT_EQ(Feature_GetDescriptor(d, 0x9018, &control, &options, &settingName, &descriptor, &err), 1);
    Feature_ReleaseDescriptor(descriptor);
    EXPECT_EQ(options, 1);
    WCHAR* text = nullptr;
    void* value = nullptr;
    BYTE type = 0;
    ASSERT_EQ(Ddd_GetOptionValue(d->main, d->secondary, 0x9018, 1, &text, &value, &type), 0);
    EXPECT_EQ(std::u16string(text), u"Eco\rTwo-sided");
    Mem_Free(text);
    WORD kind = 0;
    DddValue* preset = Feature_GetLinkedRecord(d, 0x9018, value, &kind, &err);
    Mem_Free(value);
    EXPECT_NE(preset, nullptr);
    if (preset) (void)DddValue_Free(&preset, kind);

    std::vector<WORD> index = {4, 0, 0, 0, 0};
    EXPECT_EQ(Favorite_Add(printer, d, u"One Preset Printer", index.data(), WORD(index.size())), 1);
    EXPECT_EQ(index, (std::vector<WORD>{4, 0, 0, 0, 0}));
    std::vector<BYTE> stored;
    ASSERT_TRUE(hasValue(printer, d, u"Favorite", u"UserIndex", &stored));
    EXPECT_EQ(stored, (std::vector<BYTE>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(hasValue(printer, d, u"Favorite\\UserSel01", u"Name"));
    EXPECT_FALSE(hasValue(printer, d, u"Favorite\\UserSel02", u"Name"));
    Ddd_Close(d);
    Module_Detach();
    DeletePrinter(printer);
    ClosePrinter(printer);
}

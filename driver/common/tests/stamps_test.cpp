// The stamps store over the model printer (its seeding, the 32-stamp limit, built-in names,
// comparisons) and the placement geometry.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drvmem.h"
#include "printer_fixture.h"
#include "printer_store.h"
#include "stamps.h"

using namespace printer_fixture;

namespace {

constexpr const char16_t* kMachineStamps = u"SOFTWARE\\Corvane\\M714e\\Stamps";

StampRecord stamp(const std::u16string& name, const std::u16string& text) {
    StampRecord r{};
    std::memcpy(r.name, name.c_str(), name.size() * 2);
    std::memcpy(r.text, text.c_str(), text.size() * 2);
    r.n1 = 7;
    r.font.lfHeight = -40;
    std::memcpy(r.font.lfFaceName, u"Serif", 10);
    return r;
}

std::vector<std::u16string> split(const WCHAR* list) {
    std::vector<std::u16string> out;
    for (const WCHAR* p = list; *p; p += std::u16string(p).size() + 1) out.push_back(p);
    return out;
}

}  // namespace

TEST(StampRecordLayout, Offsets) {
    EXPECT_EQ(offsetof(StampRecord, text), 66u);
    EXPECT_EQ(offsetof(StampRecord, n1), 196u);
    EXPECT_EQ(offsetof(StampRecord, n2), 200u);
    EXPECT_EQ(offsetof(StampRecord, n3), 204u);
    EXPECT_EQ(offsetof(StampRecord, n4), 208u);
    EXPECT_EQ(offsetof(StampRecord, n5), 210u);
    EXPECT_EQ(offsetof(StampRecord, n6), 212u);
    EXPECT_EQ(offsetof(StampRecord, font), 216u);
    EXPECT_EQ(offsetof(StampRecord, closing), 308u);
    EXPECT_EQ(sizeof(StampRecord), 832u);
}

class Stamps : public ModelPrinter {
protected:
    void TearDown() override {
        (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, kMachineStamps);
        (void)RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMachineStamps);
        ModelPrinter::TearDown();
    }
    std::vector<std::u16string> names() {
        DWORD size = 0, count = 0;
        EXPECT_EQ(Stamps_Names(printer, nullptr, &count, &size, description), kStampBufferTooSmall);
        std::vector<WCHAR> buffer(size / 2);
        EXPECT_EQ(Stamps_Names(printer, buffer.data(), &count, &size, description), kStampOk);
        auto list = split(buffer.data());
        EXPECT_EQ(list.size(), count);
        return list;
    }
};

TEST_F(Stamps, FirstUseMakesTheBuiltIns) {
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Confidential", u"Undefined", u"Draft", u"Copy", u"Urgent", u"Final"}));
    void* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(UserReg_QueryValue(printer, description, &data, &size, u"Stamps\\Others", u"Stamp Version"), 0);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(data, u"0.01", 8), 0);
    Mem_Free(data);
    DWORD count = 0;
    EXPECT_EQ(Stamps_Count(printer, &count, description), kStampOk);
    EXPECT_EQ(count, 6u);
}

TEST_F(Stamps, FirstUseCopiesTheMachinesKey) {
    HKEY seed = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMachineStamps, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &seed, nullptr),
              ERROR_SUCCESS);
    const StampRecord office = stamp(u"Office", u"OFFICE COPY");
    ASSERT_EQ(RegSetValueExW(seed, u"Office", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&office), sizeof office),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(seed, u"Note", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"x"), 4), ERROR_SUCCESS);
    RegCloseKey(seed);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"Office"}));  // only stamp records count
    StampRecord got{};
    ASSERT_EQ(Stamp_Get(printer, u"Office", &got, 0, description), kStampOk);
    EXPECT_EQ(std::u16string(got.text), u"OFFICE COPY");
    EXPECT_EQ(Stamp_Get(printer, u"Absent", &got, 0, description), kStampBad);
}

TEST_F(Stamps, LimitBuiltInsAndComparison) {
    // Six built-ins and 26 of the user's fill the list.
    for (int i = 0; i < 26; ++i) {
        const std::u16string n = u"User " + std::u16string(1, char16_t(u'A' + i));
        const StampRecord r = stamp(n, u"text");
        ASSERT_EQ(Stamp_Write(printer, &r, description), kStampOk) << i;
    }
    StampRecord extra = stamp(u"One Too Many", u"x");
    EXPECT_EQ(Stamp_Write(printer, &extra, description), kStampListFull);
    StampRecord again = stamp(u"User C", u"new text");
    EXPECT_EQ(Stamp_Write(printer, &again, description), kStampOk);
    EXPECT_EQ(Stamp_CheckName(printer, u"brand new", description, 1), kStampListFull);

    EXPECT_EQ(Stamp_Delete(printer, u"Confidential", description), kStampBuiltinName);
    EXPECT_EQ(Stamp_Exists(printer, u"Draft", description), kStampBuiltinName);
    EXPECT_EQ(Stamp_CheckName(printer, u"Draft", description, 1), kStampBuiltinNotEditable);
    EXPECT_EQ(Stamp_CheckName(printer, u"Draft", description, 2), kStampNameExists);
    EXPECT_EQ(Stamp_CheckName(printer, u"user c", description, 1), kStampNameUsedWithText);
    EXPECT_EQ(Stamp_CheckName(printer, nullptr, description, 1), kStampOk);

    EXPECT_EQ(Stamp_Compare(printer, &again, description), kStampOk);
    StampRecord changed = again;
    changed.font.lfQuality = 5;  // the quality is not compared
    EXPECT_EQ(Stamp_Compare(printer, &changed, description), kStampOk);
    changed.font.lfWeight = 700;
    EXPECT_EQ(Stamp_Compare(printer, &changed, description), kStampDiffers);
    EXPECT_EQ(Stamp_Compare(printer, &extra, description), kStampNotStored);

    EXPECT_EQ(Stamp_Delete(printer, u"User C", description), kStampOk);
    EXPECT_EQ(Stamp_Delete(printer, u"User C", description), kStampBad);
    EXPECT_EQ(Stamp_Write(printer, &extra, description), kStampOk);
    StampRecord blank = stamp(u"Blank", u"");
    EXPECT_EQ(Stamp_Delete(printer, u"One Too Many", description), kStampOk);
    EXPECT_EQ(Stamp_Write(printer, &blank, description), kStampOk);
    EXPECT_EQ(Stamp_CheckName(printer, u"BLANK", description, 1), kStampNameExists);
    EXPECT_EQ(Stamp_CheckName(printer, u"BLANK", description, 2), kStampNameUsedEmpty);

    StampRecord def{};
    EXPECT_EQ(Stamp_Get(printer, nullptr, &def, 0, description), kStampOk);
    EXPECT_EQ(def.name[0], 0);
    EXPECT_EQ(Stamp_Get(printer, u"Confidential", &def, 1, description), kStampOk);
    EXPECT_EQ(std::u16string(def.text), u"CONFIDENTIAL DOCUMENT");
}

TEST(StampBuiltins, NamesList) {
    Module_Attach(GetModuleHandleW(nullptr));
    DWORD size = 0, count = 0;
    EXPECT_EQ(Stamps_BuiltinNames(nullptr, nullptr, &size), kStampOk);
    std::vector<WCHAR> small(4);
    DWORD smallSize = 8;
    EXPECT_EQ(Stamps_BuiltinNames(small.data(), &count, &smallSize), kStampBufferTooSmall);
    EXPECT_EQ(smallSize, size);
    std::vector<WCHAR> buffer(size / 2);
    EXPECT_EQ(Stamps_BuiltinNames(buffer.data(), &count, &size), kStampOk);
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(split(buffer.data()).front(), u"Confidential");
    EXPECT_EQ(Stamp_IsBuiltin(u"Final"), 1);
    EXPECT_EQ(Stamp_IsBuiltin(u"final"), 0);
    Module_Detach();
}

TEST(StampLayout, PlacementTilingAndTurn) {
    const float page[2] = {1000, 400}, box[2] = {400, 100};
    StampPlacement p{};
    ASSERT_EQ(Stamp_Layout(page, box, 0, 0, 0x202, &p), 1);
    EXPECT_FLOAT_EQ(p.offsetX, 300);
    EXPECT_FLOAT_EQ(p.offsetY, 150);
    EXPECT_FLOAT_EQ(p.m11, 1);
    EXPECT_FLOAT_EQ(p.m12, 0);
    ASSERT_EQ(Stamp_Layout(page, box, 0, 0, 0x303, &p), 1);
    EXPECT_FLOAT_EQ(p.offsetX, 600);
    EXPECT_FLOAT_EQ(p.offsetY, 300);

    const float wide[2] = {1000, 100};
    ASSERT_EQ(Stamp_Layout(wide, box, 0, 0, 0, &p), 3);  // 2.5 boxes across, 1 down
    EXPECT_EQ(p.across, 3);
    EXPECT_EQ(p.down, 1);
    const float corner[2] = {0, 0};
    float out[2];
    EXPECT_EQ(Stamp_MapPoint(&p, corner, 2, out), 0);
    EXPECT_FLOAT_EQ(out[0], 800);
    EXPECT_EQ(Stamp_MapPoint(&p, corner, 3, out), -1);

    // Turned: a positive angle offsets along y, a negative one along x.
    ASSERT_EQ(Stamp_Layout(page, box, 30, 0, 0x101, &p), 1);
    EXPECT_FLOAT_EQ(p.offsetX, 0);
    EXPECT_NEAR(p.offsetY, 200, 1e-3);  // sin 30 × 400
    EXPECT_NEAR(p.m12, 0.5, 1e-6);
    ASSERT_EQ(Stamp_Layout(page, box, -30, 0, 0x101, &p), 1);
    EXPECT_NEAR(p.offsetX, 50, 1e-3);  // sin 30 × 100
    EXPECT_FLOAT_EQ(p.offsetY, 0);
    EXPECT_NEAR(p.m12, -0.5, 1e-6);
    // About the centre the box keeps its size and its centre.
    ASSERT_EQ(Stamp_Layout(page, box, 90, 2, 0x101, &p), 1);
    const float centre[2] = {200, 50};
    EXPECT_EQ(Stamp_MapPoint(&p, centre, 0, out), 0);
    EXPECT_NEAR(out[0], 200, 1e-3);
    EXPECT_NEAR(out[1], 50, 1e-3);
    EXPECT_EQ(Stamp_Layout(nullptr, box, 0, 0, 0, &p), -1);
    EXPECT_EQ(Stamp_MapPoint(nullptr, centre, 0, out), -1);
}

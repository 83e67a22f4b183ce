// Named items of the public interface: stamps found by name and deleted, paper margins keyed by
// number and swapped by orientation, fax addresses by position, and the fax address count.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dma_items.h"
#include "dma_public.h"
#include "dmatable.h"
#include "modeaccess.h"
#include "ddm_fixture.h"
#include "priv_blocks.h"

namespace {

struct List {
    std::vector<BYTE> flags, data;
    void attach(DdmList* l, DWORD count, DWORD size) {
        flags.assign(count, kDmaItemEmpty);
        data.assign(size_t(count) * size, 0);
        *l = {count, size, flags.data(), data.data()};
    }
    BYTE* at(DWORD i, DWORD size) { return data.data() + size_t(i) * size; }
};

using ddmtest::wideAt;

struct Fixture : ddmtest::Blocks {
    std::vector<BYTE> fax = std::vector<BYTE>(kDfaxHeadBytes);
    List stamps, margins, addresses;
    Fixture() {
        stamps.attach(&ctx->stamps, 3, 308);
        margins.attach(&ctx->paperMargins, 2, 20);
        addresses.attach(&ctx->faxAddresses, 2, 742);
    }
};

void putWide(BYTE* at, const std::u16string& s) { std::memcpy(at, s.c_str(), 2 * (s.size() + 1)); }

BYTE* fieldOf(Fixture& f, WORD fid) {
    for (const DmaIdRange* r = kDmaIdRanges; r->entries; ++r)
        if (fid >= r->first && fid <= r->last)
            for (const DmaIdEntry* e = r->entries; e->functionId; ++e)
                if (e->functionId == fid) {
                    BYTE* base = r->area == kDmaAreaPrinterData ? f.pd->bytes : reinterpret_cast<BYTE*>(f.dm.get());
                    if (r->area == kDmaAreaNdev) base += kDrvNdevOffset;
                    return base + e->offset;
                }
    return nullptr;
}

const char* position(UINT_PTR p) { return reinterpret_cast<const char*>(p); }

TEST(DmaItems, StampsAreFoundByNameAndADeletedOneOnlyByApply) {
    Fixture f;
    putWide(f.stamps.at(0, 308), u"Draft");
    putWide(f.stamps.at(1, 308), u"Secret");
    putWide(f.stamps.at(1, 308) + 66, u"TOP SECRET");  // its text (299)
    f.stamps.flags[0] = f.stamps.flags[1] = kDmaItemInUse;

    ASSERT_EQ(DMA_AccessibleData(f.c(), 2, "Secret"), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 297), 33), u"Secret");
    EXPECT_EQ(wideAt(fieldOf(f, 299), 65), u"TOP SECRET");
    EXPECT_EQ(DMA_AccessibleData(f.c(), 2, "secret"), kPubNoItem) << "names match byte for byte";

    ASSERT_EQ(DMA_DeleteData(f.c(), 2, "Secret"), kPubOk);
    EXPECT_EQ(f.stamps.flags[1], kDmaItemDeleted);
    EXPECT_EQ(DMA_AccessibleData(f.c(), 2, "Secret"), kPubNoItem);
    // Apply finds the deleted one, fills it from the settings and brings it back.
    ASSERT_EQ(DMA_SetStringData_StrLength(f.c(), 0x12B, "NEW TEXT"), kPubOk);  // public 0x12B is 299
    ASSERT_EQ(DMA_ApplyData(f.c(), 2, 0, "Secret"), kPubOk);
    EXPECT_EQ(f.stamps.flags[1], kDmaItemInUse);
    EXPECT_EQ(wideAt(f.stamps.at(1, 308) + 66, 65), u"NEW TEXT");
    EXPECT_EQ(DMA_AccessibleData(f.c(), 2, "Secret"), kPubOk);

    // Mode 1 takes the last record and names it.
    ASSERT_EQ(DMA_ApplyData(f.c(), 2, 1, "Copy"), kPubOk);
    EXPECT_EQ(wideAt(f.stamps.at(2, 308), 33), u"Copy");
    DWORD size = 0;
    EXPECT_EQ(DMA_GetNameFromInfo(f.stamps.at(2, 308), 2, &size, nullptr), kPubBufferTooSmall);
    EXPECT_EQ(size, 5u);
    char name[5];
    EXPECT_EQ(DMA_GetNameFromInfo(f.stamps.at(2, 308), 2, &size, name), kPubOk);
    EXPECT_STREQ(name, "Copy");
    EXPECT_EQ(DMA_ApplyData(f.c(), 2, 1, std::string(33, 'n').c_str()), kPubFailed) << "name too long";

    EXPECT_EQ(DMA_ApplyData(f.c(), 2, 2, "Copy"), kPubBadApplyMode);
    for (INT32 kind : {1, 6}) {
        EXPECT_EQ(DMA_AccessibleData(f.c(), kind, "Copy"), kPubBadTarget);
        EXPECT_EQ(DMA_ApplyData(f.c(), kind, 0, "Copy"), kPubBadTarget);
        EXPECT_EQ(DMA_DeleteData(f.c(), kind, "Copy"), kPubBadTarget);
        EXPECT_EQ(DMA_GetNameFromInfo(f.stamps.at(0, 308), kind, &size, name), kPubBadTarget);
    }
    EXPECT_EQ(DMA_DeleteData(f.c(), 5, "x"), kPubBadTarget);
    EXPECT_EQ(DMA_AccessibleData(nullptr, 2, "Copy"), kPubFailed);
}

TEST(DmaItems, MarginKeysComeFromTheLeadingDigits) {
    struct Case {
        const char* name;
        int result;
        WORD key;
    } cases[] = {{"00210", kPubOk, 210}, {"12a", kPubOk, 12}, {"65535", kPubOk, 65535}, {"0", kPubFailed, 0},
                 {"70000", kPubFailed, 0}, {"a12", kPubFailed, 0}, {"000001", kPubFailed, 0}, {"", kPubFailed, 0}};
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_EQ(DMA_SetValue(f.c(), 7, 1), kPubOk);
        EXPECT_EQ(DMA_ApplyData(f.c(), 4, 1, c.name), c.result) << c.name;
        WORD key;
        std::memcpy(&key, f.margins.at(1, 20), 2);
        if (c.result == kPubOk) {
            EXPECT_EQ(key, c.key) << c.name;
            EXPECT_EQ(DMA_AccessibleData(f.c(), 4, std::to_string(c.key).c_str()), kPubOk) << c.name;
        }
    }
    Fixture f;
    EXPECT_EQ(DMA_AccessibleData(f.c(), 4, "210"), kPubNoMargin);
    EXPECT_EQ(DMA_DeleteData(f.c(), 4, "210"), kPubNoMargin);
}

TEST(DmaItems, MarginsSwapByOrientationBothWays) {
    struct Case {
        INT32 orientation;
        INT32 s1827, s1828, s1826, s1825;
    } cases[] = {{1, 10, 20, 40, 30}, {2, 30, 40, 10, 20}};
    for (const Case& c : cases) {
        Fixture f;
        BYTE* rec = f.margins.at(0, 20);
        WORD key = 7;
        std::memcpy(rec, &key, 2);
        const INT32 m[4] = {10, 20, 30, 40};
        std::memcpy(rec + 4, m, 16);
        f.margins.flags[0] = kDmaItemInUse;
        ASSERT_EQ(DMA_SetValue(f.c(), 7, c.orientation), kPubOk);
        ASSERT_EQ(DMA_AccessibleData(f.c(), 4, "7"), kPubOk) << c.orientation;
        auto margin = [&](WORD fid) {
            INT32 v;
            std::memcpy(&v, fieldOf(f, fid), 4);
            return v;
        };
        EXPECT_EQ(margin(1827), c.s1827);
        EXPECT_EQ(margin(1828), c.s1828);
        EXPECT_EQ(margin(1826), c.s1826);
        EXPECT_EQ(margin(1825), c.s1825);
        std::memset(rec + 4, 0, 16);
        ASSERT_EQ(DMA_ApplyData(f.c(), 4, 0, "7"), kPubOk);
        EXPECT_EQ(std::memcmp(rec + 4, m, 16), 0) << "apply is the inverse, orientation " << c.orientation;
    }
    Fixture f;  // neither portrait nor landscape
    f.margins.flags[0] = kDmaItemInUse;
    EXPECT_EQ(DMA_AccessibleData(f.c(), 4, "0"), kPubFailed);
}

TEST(DmaItems, FaxAddressesByPositionAndFieldsThatMustFit) {
    Fixture f;
    putWide(f.addresses.at(0, 742) + 2, u"0123456789");  // 1795
    putWide(f.addresses.at(0, 742) + 516, u"1234");        // 1813: four characters fit NdevData
    f.addresses.flags[0] = kDmaItemInUse;
    f.addresses.flags[1] = kDmaItemDeleted;
    for (UINT_PTR p : {0u, 2u, 3u}) EXPECT_EQ(DMA_AccessibleData(f.c(), 5, position(p)), kPubNoFaxAddress) << p;
    ASSERT_EQ(DMA_AccessibleData(f.c(), 5, position(0x10001)), kPubOk) << "only the low 16 bits count";
    EXPECT_EQ(wideAt(fieldOf(f, 1795), 129), u"0123456789");
    EXPECT_EQ(wideAt(fieldOf(f, 1813), 5), u"1234");

    // Eight characters fit the record but not the setting: nothing of the item is loaded.
    putWide(f.addresses.at(0, 742) + 2, u"999");
    putWide(f.addresses.at(0, 742) + 516, u"12345678");
    EXPECT_EQ(DMA_AccessibleData(f.c(), 5, position(1)), kPubTooLong);
    EXPECT_EQ(wideAt(fieldOf(f, 1795), 129), u"0123456789");

    f.ctx->faxHeader = f.fax.data();
    ASSERT_EQ(DMA_ApplyData(f.c(), 5, 0, position(1)), kPubOk);
    EXPECT_EQ(wideAt(f.addresses.at(0, 742) + 2, 129), u"0123456789");
    EXPECT_EQ(wideAt(f.addresses.at(0, 742) + 516, 9), u"1234");
    EXPECT_EQ(wideAt(f.fax.data(), 8), u"DFAX001");
    EXPECT_EQ(DMA_ApplyData(f.c(), 5, 0, position(2)), kPubNoFaxAddress);
}

TEST(DmaItems, FaxAddressCountKeepsSettingAndBlockInStep) {
    Fixture f;
    f.ctx->faxHeader = f.fax.data();
    WORD count = 9;
    EXPECT_EQ(DMA_GetFaxAddressNum(f.fax.data(), &count), kPubFailed) << "no tag yet";
    ASSERT_EQ(DMA_SetFaxAddressNum(f.c(), 3, 0), kPubOk);
    EXPECT_EQ(DMA_SetFaxAddressNum(f.c(), -5, 1), kPubFailed);
    INT32 v = 0;
    ASSERT_EQ(DMA_GetValue(f.c(), 0x17C, &v), kPubOk);
    EXPECT_EQ(v, 3);
    ASSERT_EQ(DMA_SetFaxAddressNum(f.c(), 2, 1), kPubOk);
    ASSERT_EQ(DMA_GetValue(f.c(), 0x17C, &v), kPubOk);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(f.fax[16], 5);
    putWide(f.fax.data(), u"DFAX001");
    ASSERT_EQ(DMA_GetFaxAddressNum(f.fax.data(), &count), kPubOk);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(DMA_SetFaxAddressNum(f.c(), -1, 0), kPubFailed);
    EXPECT_EQ(DMA_SetFaxAddressNum(nullptr, 1, 0), kPubFailed);
    EXPECT_EQ(DMA_GetFaxAddressNum(nullptr, &count), kPubFailed);
}

TEST(DmaItems, AListWhoseStrideCannotHoldARecordIsNotRead) {
    Fixture f;
    f.ctx->stamps.elementSize = 100;
    EXPECT_EQ(DMA_AccessibleData(f.c(), 2, "Draft"), kPubFailed);
    f.ctx->stamps.elementSize = 308;
    f.ctx->stamps.data = nullptr;
    EXPECT_EQ(DMA_ApplyData(f.c(), 2, 1, "Draft"), kPubFailed);
}

}  // namespace

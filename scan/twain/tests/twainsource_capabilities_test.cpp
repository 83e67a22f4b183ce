// Capability negotiation over a settings record: the list of capabilities, the containers and
// their sizes, the allowed values and refusals, unit conversion and the side effects of a set or
// reset, read back as an application reads them.
#include <twain.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "capabilities.h"
#include "containers.h"
#include "transfer_settings.h"

namespace twainsource {
namespace {

bool feederEmpty() { return false; }

class Capabilities : public ::testing::Test {
protected:
    void SetUp() override { ResetTransferSettings(s, nullptr); }
    void TearDown() override { release(); }
    void release() {
        if (cap.hContainer) GlobalFree(cap.hContainer);
        cap.hContainer = nullptr;
    }
    // One message; returns the return code, the condition in `condition`.
    TW_UINT16 negotiate(TW_UINT16 id, TW_UINT16 msg) {
        release();
        cap = TW_CAPABILITY{id, TWON_DONTCARE16, nullptr};
        return NegotiateCapability(&cap, msg, s, condition, &feederEmpty);
    }
    // An application's MSG_SET container of `bytes` bytes (at least the record itself).
    TW_UINT16 set(TW_UINT16 id, TW_UINT16 conType, const void* record, size_t bytes, size_t handleBytes = 0) {
        release();
        HGLOBAL h = GlobalAlloc(GHND, handleBytes ? handleBytes : bytes);
        std::memcpy(GlobalLock(h), record, std::min(bytes, handleBytes ? handleBytes : bytes));
        GlobalUnlock(h);
        cap = TW_CAPABILITY{id, conType, h};
        return NegotiateCapability(&cap, MSG_SET, s, condition, &feederEmpty);
    }
    TW_UINT16 setOne(TW_UINT16 id, TW_UINT16 itemType, TW_UINT32 item) {
        TW_ONEVALUE one{itemType, item};
        return set(id, TWON_ONEVALUE, &one, sizeof one);
    }
    TW_UINT16 setFix32(TW_UINT16 id, double value) {
        const TW_FIX32 f = Fix32FromFloat(value);
        TW_UINT32 bits;
        std::memcpy(&bits, &f, 4);
        return setOne(id, TWTY_FIX32, bits);
    }
    const BYTE* bytes() { return static_cast<const BYTE*>(GlobalLock(cap.hContainer)); }
    std::vector<TW_UINT16> listOf() {
        const BYTE* p = bytes();
        TW_UINT32 n;
        const size_t at = cap.ConType == TWON_ARRAY ? 6 : 14;
        std::memcpy(&n, p + 2, 4);
        std::vector<TW_UINT16> out(n);
        std::memcpy(out.data(), p + at, n * 2);
        GlobalUnlock(cap.hContainer);
        return out;
    }
    TW_UINT32 enumIndex(size_t offset) {
        TW_UINT32 v;
        std::memcpy(&v, bytes() + offset, 4);
        GlobalUnlock(cap.hContainer);
        return v;
    }
    TW_UINT32 oneItem() {
        TW_UINT32 v;
        std::memcpy(&v, bytes() + 2, 4);
        GlobalUnlock(cap.hContainer);
        return v;
    }
    double oneFix32() {
        TW_FIX32 f;
        std::memcpy(&f, bytes() + 2, 4);
        GlobalUnlock(cap.hContainer);
        return FloatFromFix32(f);
    }

    TransferSettings s{};
    TW_CAPABILITY cap{};
    TW_UINT16 condition = 0;
};

TEST_F(Capabilities, SupportedCapsListsTheTwentyFiveInOrderAndIsReadOnly) {
    ASSERT_EQ(negotiate(CAP_SUPPORTEDCAPS, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(cap.ConType, TWON_ARRAY);
    EXPECT_EQ(listOf(), (std::vector<TW_UINT16>{0x1005, 0x0103, 0x111F, 0x1120, 0x0100, 0x1111, 0x1112, 0x0102, 0x100F,
                                                0x0101, 0x112B, 0x111C, 0x1122, 0x1116, 0x1117, 0x1118, 0x1119, 0x0001,
                                                0x110C, 0x100B, 0x100E, 0x1002, 0x1003, 0x112C, 0x100D}));
    EXPECT_EQ(GlobalSize(cap.hContainer), 25u * 2 + 7) << "items x item size + 7";
    ASSERT_EQ(negotiate(CAP_SUPPORTEDCAPS, MSG_QUERYSUPPORT), TWRC_SUCCESS);
    EXPECT_EQ(oneItem(), 13u);
    EXPECT_EQ(negotiate(CAP_SUPPORTEDCAPS, MSG_SET), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_SUCCESS) << "refused without a condition";
    // Every listed capability is answered, and nothing else.
    for (TW_UINT16 id : kSupportedCaps) {
        EXPECT_EQ(negotiate(id, MSG_QUERYSUPPORT), TWRC_SUCCESS) << std::hex << id;
        EXPECT_EQ(negotiate(id, MSG_GETCURRENT), TWRC_SUCCESS) << std::hex << id;
    }
    EXPECT_EQ(negotiate(0x1234, MSG_GET), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_BADCAP);
}

TEST_F(Capabilities, ContainersHaveTheSizesTheSourceAllocates) {
    ASSERT_EQ(negotiate(ICAP_UNITS, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(cap.ConType, TWON_ENUMERATION);
    EXPECT_EQ(GlobalSize(cap.hContainer), 3u * 2 + 15);
    ASSERT_EQ(negotiate(ICAP_XRESOLUTION, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(cap.ConType, TWON_RANGE);
    EXPECT_EQ(GlobalSize(cap.hContainer), 22u);
    ASSERT_EQ(negotiate(CAP_XFERCOUNT, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
    EXPECT_EQ(GlobalSize(cap.hContainer), 2u + 6) << "an INT16 item";
    ASSERT_EQ(negotiate(ICAP_PHYSICALWIDTH, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(GlobalSize(cap.hContainer), 4u + 6) << "a FIX32 item";
    ASSERT_EQ(negotiate(ICAP_PIXELTYPE, MSG_QUERYSUPPORT), TWRC_SUCCESS);
    EXPECT_EQ(GlobalSize(cap.hContainer), 4u + 6) << "the UINT32 mask";
    EXPECT_EQ(oneItem(), 31u);
}

TEST_F(Capabilities, Fix32RoundsToTheNearestSixtyFifthThousandTiesAwayFromZero) {
    struct Case {
        double value;
        TW_INT16 whole;
        TW_UINT16 frac;
    };
    for (const Case& c : {Case{1.5, 1, 0x8000}, Case{-1.5, -2, 0x8000}, Case{0.5 / 65536, 0, 1},
                          Case{-0.5 / 65536, -1, 0xFFFF}, Case{1.5 / 65536, 0, 2}, Case{-1.5 / 65536, -1, 0xFFFE},
                          Case{300, 300, 0}}) {
        const TW_FIX32 f = Fix32FromFloat(c.value);
        EXPECT_EQ(f.Whole, c.whole) << c.value;
        EXPECT_EQ(f.Frac, c.frac) << c.value;
    }
    EXPECT_EQ(FloatFromFix32(TW_FIX32{-2, 0x8000}), -1.5);
}

TEST_F(Capabilities, TheDefaultsDescribeAWholeGlassAtThreeHundredDpiInColour) {
    EXPECT_EQ(s.widthPixels, 2549u);
    EXPECT_EQ(s.lengthLines, 3507u);
    EXPECT_EQ(s.bytesPerLine, 7648u);
    EXPECT_EQ(s.imageSize, 26821536u);
    EXPECT_EQ(s.frame.right, 10199);
    EXPECT_EQ(s.frame.bottom, 14030);
    EXPECT_EQ(s.pendingXfers, -1);
    EXPECT_EQ(s.composition, 5);
    EXPECT_EQ(s.threshold, 195);
}

TEST_F(Capabilities, PixelTypesAtTwelveHundredDpiAreGrayAndColourOnly) {
    ASSERT_EQ(negotiate(ICAP_PIXELTYPE, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(listOf(), (std::vector<TW_UINT16>{0, 1, 2}));
    ASSERT_EQ(setFix32(ICAP_XRESOLUTION, 1200), TWRC_SUCCESS);
    ASSERT_EQ(negotiate(ICAP_PIXELTYPE, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(listOf(), (std::vector<TW_UINT16>{1, 2}));
    EXPECT_EQ(enumIndex(6), 1u) << "CurrentIndex: RGB";
    EXPECT_EQ(enumIndex(10), 1u) << "DefaultIndex: RGB";
}

TEST_F(Capabilities, ResolutionsAreRangesOfWholeDotsAndSetBothAxes) {
    struct Case {
        double value;
        TW_UINT16 rc;
    };
    for (const Case& c : {Case{37.5, TWRC_FAILURE}, Case{49, TWRC_FAILURE}, Case{300.5, TWRC_FAILURE},
                          Case{9601, TWRC_FAILURE}, Case{300, TWRC_SUCCESS}, Case{50, TWRC_SUCCESS}}) {
        ResetTransferSettings(s, nullptr);
        EXPECT_EQ(setFix32(ICAP_YRESOLUTION, c.value), c.rc) << c.value;
        if (c.rc == TWRC_FAILURE) {
            EXPECT_EQ(condition, TWCC_BADVALUE) << c.value;
            EXPECT_EQ(s.resolutionSetByApp, 0);
        } else {
            EXPECT_EQ(s.xResolution, SHORT(c.value));
            EXPECT_EQ(s.yResolution, SHORT(c.value));
            EXPECT_EQ(s.resolutionSetByApp, 1);
        }
    }
    ResetTransferSettings(s, nullptr);
    ASSERT_EQ(setFix32(ICAP_XRESOLUTION, 600), TWRC_SUCCESS);
    EXPECT_EQ(s.widthPixels, 10199u * 600 / 1200);
    EXPECT_EQ(s.lengthLines, 14030u * 600 / 1200);
    EXPECT_EQ(s.bytesPerLine, AlignedLineBytes(s.widthPixels, 24));
    EXPECT_EQ(s.imageSize, s.lengthLines * s.bytesPerLine);
    // A range whose CurrentValue is in range is taken; black and white narrows the range.
    TW_RANGE range{TWTY_FIX32, 0, 0, 0, 0, 0};
    const TW_FIX32 v = Fix32FromFloat(150);
    std::memcpy(&range.CurrentValue, &v, 4);
    ASSERT_EQ(set(ICAP_XRESOLUTION, TWON_RANGE, &range, sizeof range), TWRC_SUCCESS);
    EXPECT_EQ(s.yResolution, 150);
    ASSERT_EQ(setOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS);
    EXPECT_EQ(setFix32(ICAP_XRESOLUTION, 70), TWRC_FAILURE);
    EXPECT_EQ(setFix32(ICAP_XRESOLUTION, 75), TWRC_SUCCESS);
}

TEST_F(Capabilities, LengthsAndResolutionsFollowTheUnit) {
    ASSERT_EQ(setOne(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS), TWRC_SUCCESS);
    ASSERT_EQ(negotiate(ICAP_PHYSICALWIDTH, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(oneFix32(), FloatFromFix32(Fix32FromFloat(8.4991665 * 2.54)));
    EXPECT_NEAR(oneFix32(), 21.5879, 0.00005) << "21.5879 is the figure to four decimals";
    ASSERT_EQ(negotiate(ICAP_XNATIVERESOLUTION, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(oneFix32(), 600) << "whatever the unit";
    // Dots per centimetre in, dots per inch kept (truncated).
    ASSERT_EQ(setFix32(ICAP_XRESOLUTION, 118), TWRC_SUCCESS);
    EXPECT_EQ(s.xResolution, 299);
    ASSERT_EQ(setOne(ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS), TWRC_SUCCESS);
    ASSERT_EQ(negotiate(ICAP_PHYSICALHEIGHT, MSG_GETCURRENT), TWRC_SUCCESS);
    EXPECT_NEAR(oneFix32(), 11.691667 * 299, 1.0 / 65536 + 1e-3);
    ASSERT_EQ(negotiate(ICAP_XRESOLUTION, MSG_RESET), TWRC_SUCCESS);
    EXPECT_EQ(s.xResolution, 300);
}

TEST_F(Capabilities, PageSizesSetTheFrameCentredInTheFeeder) {
    struct Case {
        TW_UINT16 size;
        bool feeder;
        Frame frame;
    };
    for (const Case& c : {Case{1, true, {137, 0, 10061, 14030}}, Case{1, false, {0, 0, 9924, 14030}},
                          Case{5, true, {1601, 0, 8597, 9924}}, Case{3, true, {0, 0, 10200, 13200}},
                          Case{4, false, {0, 0, 10199, 16800}}, Case{10, true, {749, 0, 9449, 12600}},
                          Case{2, true, {803, 0, 9395, 12132}}, Case{7, true, {2141, 0, 8057, 8316}}}) {
        ResetTransferSettings(s, nullptr);
        ASSERT_EQ(setOne(CAP_FEEDERENABLED, TWTY_BOOL, c.feeder ? 1 : 0), TWRC_SUCCESS);
        ASSERT_EQ(setOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, c.size), TWRC_SUCCESS);
        SCOPED_TRACE(c.size);
        EXPECT_EQ(s.frame.left, c.frame.left);
        EXPECT_EQ(s.frame.top, c.frame.top);
        EXPECT_EQ(s.frame.right, c.frame.right);
        EXPECT_EQ(s.frame.bottom, c.frame.bottom);
        EXPECT_EQ(s.frameSetByApp, 1);
        EXPECT_EQ(s.widthPixels, DWORD((c.frame.right - c.frame.left) * 300 / 1200));
    }
    EXPECT_EQ(setOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, 6), TWRC_FAILURE) << "not a size of the list";
    EXPECT_EQ(negotiate(CAP_FEEDERENABLED, MSG_RESET), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_CAPBADOPERATION);
}

TEST_F(Capabilities, ValuesOutsideTheListAndReadOnlyCapabilitiesAreRefused) {
    struct Case {
        const char* what;
        TW_UINT16 id;
        TW_UINT16 itemType;
        TW_UINT32 item;
        TW_UINT16 condition;
    };
    for (const Case& c : {
             Case{"XFERCOUNT 30", CAP_XFERCOUNT, TWTY_INT16, 30, TWCC_BADVALUE},
             Case{"XFERCOUNT 0", CAP_XFERCOUNT, TWTY_INT16, 0, TWCC_BADVALUE},
             Case{"XFERCOUNT 3", CAP_XFERCOUNT, TWTY_INT16, 3, TWCC_SUCCESS},
             Case{"XFERCOUNT -1", CAP_XFERCOUNT, TWTY_INT16, 0xFFFF, TWCC_SUCCESS},
             Case{"XFERCOUNT as UINT16", CAP_XFERCOUNT, TWTY_UINT16, 3, TWCC_BADVALUE},
             Case{"DEVICEONLINE", CAP_DEVICEONLINE, TWTY_BOOL, 1, TWCC_CAPBADOPERATION},
             Case{"FEEDERLOADED", CAP_FEEDERLOADED, TWTY_BOOL, 1, TWCC_CAPBADOPERATION},
             Case{"BITORDER", ICAP_BITORDER, TWTY_UINT16, 0, TWCC_CAPBADOPERATION},
             Case{"UNITS 2", ICAP_UNITS, TWTY_UINT16, 2, TWCC_BADVALUE},
             Case{"BITDEPTHREDUCTION 3", ICAP_BITDEPTHREDUCTION, TWTY_UINT16, 3, TWCC_SUCCESS},
             Case{"BITDEPTHREDUCTION 2", ICAP_BITDEPTHREDUCTION, TWTY_UINT16, 2, TWCC_BADVALUE},
             Case{"BITDEPTH 8 under RGB", ICAP_BITDEPTH, TWTY_UINT16, 8, TWCC_BADVALUE},
         }) {
        ResetTransferSettings(s, nullptr);
        EXPECT_EQ(setOne(c.id, c.itemType, c.item), c.condition ? TWRC_FAILURE : TWRC_SUCCESS) << c.what;
        EXPECT_EQ(condition, c.condition) << c.what;
    }
    ResetTransferSettings(s, nullptr);
    ASSERT_EQ(setOne(CAP_XFERCOUNT, TWTY_INT16, 3), TWRC_SUCCESS);
    EXPECT_EQ(s.pendingXfers, 3);
    ASSERT_EQ(negotiate(CAP_DEVICEONLINE, MSG_QUERYSUPPORT), TWRC_SUCCESS);
    EXPECT_EQ(oneItem(), 13u);
    ASSERT_EQ(negotiate(CAP_FEEDERLOADED, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(TW_UINT16(oneItem()), FALSE) << "the device's answer";
}

TEST_F(Capabilities, AnEnumerationSetsTheItemAtItsCurrentIndex) {
    struct Enum3 {
        TW_UINT16 itemType;
        TW_UINT32 count, current, def;
        TW_UINT16 items[3];
    } __attribute__((packed));
    Enum3 e{TWTY_UINT16, 3, 2, 0, {0, 1, 5}};
    ASSERT_EQ(set(ICAP_UNITS, TWON_ENUMERATION, &e, sizeof e), TWRC_SUCCESS);
    EXPECT_EQ(s.units, TWUN_PIXELS);
    // The item the application designates, not the source's own at that position.
    Enum3 reversed{TWTY_UINT16, 3, 2, 0, {5, 1, 0}};
    ASSERT_EQ(set(ICAP_UNITS, TWON_ENUMERATION, &reversed, sizeof reversed), TWRC_SUCCESS);
    EXPECT_EQ(s.units, TWUN_INCHES);
    Enum3 pastEnd{TWTY_UINT16, 3, 3, 0, {0, 1, 5}};
    EXPECT_EQ(set(ICAP_UNITS, TWON_ENUMERATION, &pastEnd, sizeof pastEnd), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_BADVALUE);
    // Items claimed beyond the handle are refused unread.
    Enum3 longer{TWTY_UINT16, 1000, 2, 0, {0, 1, 5}};
    EXPECT_EQ(set(ICAP_UNITS, TWON_ENUMERATION, &longer, sizeof longer), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_BADVALUE);
    EXPECT_EQ(set(ICAP_UNITS, TWON_ENUMERATION, &e, sizeof e, 17), TWRC_FAILURE) << "a handle cut short";
    EXPECT_EQ(s.units, TWUN_INCHES);
    // A CurrentIndex beyond the source's own three units, though within the application's list.
    struct Enum4 {
        TW_UINT16 itemType;
        TW_UINT32 count, current, def;
        TW_UINT16 items[4];
    } __attribute__((packed));
    Enum4 beyond{TWTY_UINT16, 4, 3, 0, {0, 1, 1, 5}};
    EXPECT_EQ(set(ICAP_UNITS, TWON_ENUMERATION, &beyond, sizeof beyond), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_BADVALUE);
    EXPECT_EQ(s.units, TWUN_INCHES);
    TW_ARRAY array{TWTY_UINT16, 1, {0}};
    EXPECT_EQ(set(ICAP_UNITS, TWON_ARRAY, &array, sizeof array), TWRC_FAILURE) << "arrays are always refused";
    EXPECT_EQ(condition, TWCC_BADVALUE);
}

TEST_F(Capabilities, ResetsAndTheirSideEffects) {
    ASSERT_EQ(setOne(ICAP_BITDEPTH, TWTY_UINT16, 48), TWRC_SUCCESS);
    EXPECT_EQ(s.composition, 0x4005);
    ASSERT_EQ(negotiate(ICAP_XFERMECH, MSG_GET), TWRC_SUCCESS);
    EXPECT_EQ(listOf(), std::vector<TW_UINT16>{TWSX_MEMORY}) << "16-bit compositions in memory only";
    EXPECT_EQ(s.xferMech, TWSX_MEMORY);
    ASSERT_EQ(negotiate(ICAP_BITDEPTH, MSG_RESET), TWRC_SUCCESS);
    EXPECT_EQ(s.bitDepthRgb, 24);
    EXPECT_EQ(s.composition, 5);
    ASSERT_EQ(setOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    EXPECT_EQ(s.bitsPerPixel, 8);
    EXPECT_EQ(s.bytesPerLine, AlignedLineBytes(2549, 8));
    EXPECT_EQ(s.pixelTypeSetByApp, 1);
    EXPECT_EQ(s.composition, 5) << "left as it is";
    ASSERT_EQ(negotiate(ICAP_PIXELTYPE, MSG_RESET), TWRC_SUCCESS);
    EXPECT_EQ(s.pixelType, TWPT_RGB);
    EXPECT_EQ(s.bitsPerPixel, 24);
    s.pixelType = 7;
    EXPECT_EQ(negotiate(ICAP_BITDEPTH, MSG_GET), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_BUMMER);
}

TEST_F(Capabilities, AnEnumerationWhoseCurrentValueIsNotAllowedCannotBeAnswered) {
    s.xResolution = 1200;
    s.pixelType = TWPT_BW;
    EXPECT_EQ(negotiate(ICAP_PIXELTYPE, MSG_GET), TWRC_FAILURE);
    EXPECT_EQ(condition, TWCC_CAPBADOPERATION);
    EXPECT_EQ(negotiate(ICAP_PIXELTYPE, MSG_GETCURRENT), TWRC_SUCCESS);
    EXPECT_EQ(TW_UINT16(oneItem()), TWPT_BW);
}

}  // namespace
}  // namespace twainsource

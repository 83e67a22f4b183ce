// modeaccess's public interface: the public-ID table, numbers, texts, fonts, the enumeration,
// the per-user settings record and the size query, over a context of fresh blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ddm_fixture.h"
#include "dma_public.h"
#include "dma_records.h"
#include "dma_user_settings.h"
#include "dmatable.h"
#include "modeaccess.h"
#include "priv_blocks.h"
#include "textcodec.h"

namespace {

using ddmtest::wideAt;

struct Fixture : ddmtest::Blocks {
    std::vector<BYTE> fax = std::vector<BYTE>(kDfaxHeadBytes);
    Fixture() { std::strcpy(ctx->driverName, "Corvane M714e"); }
};

const DmaIdEntry* entryOf(WORD fid, WORD* area = nullptr) {
    for (const DmaIdRange* r = kDmaIdRanges; r->entries; ++r)
        if (fid >= r->first && fid <= r->last)
            for (const DmaIdEntry* e = r->entries; e->functionId; ++e)
                if (e->functionId == fid) {
                    if (area) *area = r->area;
                    return e;
                }
    return nullptr;
}

BYTE* fieldOf(Fixture& f, WORD fid) {
    WORD area = 0;
    const DmaIdEntry* e = entryOf(fid, &area);
    BYTE* base = area == kDmaAreaPrinterData ? f.pd->bytes : reinterpret_cast<BYTE*>(f.dm.get());
    if (area == kDmaAreaNdev) base += kDrvNdevOffset;
    return base + e->offset;
}

// Each row's pairs lie in its range, and each row holds as many pairs as its runs give.
TEST(DmaPublicTable, RowsHoldTheirRangesAndMapEveryPairBothWays) {
    const size_t counts[] = {25, 47, 48, 48, 48, 16, 64, 8, 45, 42, 32, 83, 232, 8};
    std::map<WORD, WORD> firstPublicOf;  // function ID -> first public ID in table order
    size_t row = 0;
    for (const DmaPublicRow* r = kDmaPublicRows; r->pairs; ++r, ++row) {
        ASSERT_LT(row, std::size(counts));
        size_t n = 0;
        for (const DmaPublicPair* p = r->pairs; p->publicId; ++p, ++n) {
            EXPECT_GE(p->publicId, r->first);
            EXPECT_LE(p->publicId, r->last);
            firstPublicOf.emplace(p->functionId, p->publicId);
        }
        EXPECT_EQ(n, counts[row]) << "row " << row;
    }
    EXPECT_EQ(row, 14u);
    // Forward: every public ID maps to what a plain scan of the first row holding it finds.
    for (unsigned id = 0; id <= 0xFFFF; ++id) {
        const DmaPublicRow* r = kDmaPublicRows;
        while (r->pairs && !(id >= r->first && id <= r->last)) ++r;
        WORD expected = 0;
        if (r->pairs)
            for (const DmaPublicPair* p = r->pairs; p->publicId; ++p)
                if (p->publicId == id) expected = p->functionId;
        WORD got = 0;
        EXPECT_EQ(Dma_PublicToFunction(WORD(id), &got), expected != 0) << std::hex << id;
        if (expected) {
            EXPECT_EQ(got, expected) << std::hex << id;
        }
    }
    for (unsigned fid = 1; fid <= 0xFFFF; ++fid) {
        WORD got = 0;
        auto it = firstPublicOf.find(WORD(fid));
        EXPECT_EQ(Dma_FunctionToPublic(WORD(fid), &got), it != firstPublicOf.end());
        if (it != firstPublicOf.end()) {
            EXPECT_EQ(got, it->second);
        }
    }
    const std::pair<WORD, WORD> known[] = {{0x121, 0x728}, {0x122, 0x729}, {0x1001, 0x1C0}, {0x1009, 0x1CA},
                                           {0x40D, 0x1C8}, {0x41F, 0x1C9}, {0x9005, 0x742}, {0x1CF, 0x1021},
                                           {0x501, 0x2009}, {0x65F, 0x1896}, {0x3C8, 0x54B}};
    for (auto [pub, fid] : known) {
        WORD got = 0;
        ASSERT_TRUE(Dma_PublicToFunction(pub, &got));
        EXPECT_EQ(got, fid) << std::hex << pub;
    }
    WORD unused = 0;
    for (WORD gap : {0x0, 0x1A, 0x100, 0x502, 0x510, 0x5A0, 0x9009, 0xA001})
        EXPECT_FALSE(Dma_PublicToFunction(gap, &unused)) << std::hex << gap;
}

TEST(DmaPublicValue, ReadsAndWritesThroughTheMappedFunctionId) {
    Fixture f;
    INT32 v = -1;
    ASSERT_EQ(DMA_SetValue(f.c(), 0x1001, 1), kPubOk);  // function ID 0x1C0, one byte
    EXPECT_EQ(*fieldOf(f, 0x1C0), 1);
    EXPECT_EQ(DMA_GetValue(f.c(), 0x1001, &v), kPubOk);
    EXPECT_EQ(v, 1);
    // A signed 16-bit setting holding -1 arrives zero-extended; a narrower one takes low bytes.
    ASSERT_EQ(DMA_SetValue(f.c(), 0x112, -1), kPubOk);
    EXPECT_EQ(DMA_GetValue(f.c(), 0x112, &v), kPubOk);
    EXPECT_EQ(v, 65535);
    ASSERT_EQ(DMA_SetValue(f.c(), 0x113, 0x12345), kPubOk);
    EXPECT_EQ(DMA_GetValue(f.c(), 0x113, &v), kPubOk);
    EXPECT_EQ(v, 0x2345);
    EXPECT_EQ(*(fieldOf(f, 0x113) + 2), 0) << "the neighbour is untouched";

    struct Case {
        WORD id;
        int result;
    } cases[] = {{0x121, kPubIsText}, {0x130, kPubIsFont}, {0xA001, kPubIsText}, {0xA002, kPubIsText},
                 {0x1A, kPubNotMapped}, {0x9009, kPubNotMapped}};
    for (const Case& c : cases) {
        v = 77;
        EXPECT_EQ(DMA_GetValue(f.c(), c.id, &v), c.result) << std::hex << c.id;
        EXPECT_EQ(DMA_SetValue(f.c(), c.id, 1), c.result) << std::hex << c.id;
    }
    EXPECT_EQ(DMA_GetValue(nullptr, 0x112, &v), kPubFailed);
    f.ctx->devmode = nullptr;
    EXPECT_EQ(DMA_GetValue(f.c(), 0x112, &v), kPubFailed);
}

TEST(DmaPublicText, RoundTripsAnsiThroughTheUtf16Field) {
    Fixture f;
    // Public 0x121 is function ID 0x728, a 258-byte field of NdevData.
    ASSERT_EQ(DMA_SetStringData(f.c(), 0x121, "Caf\xe9", 5), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 0x728), 129), u"Caf\u00e9");
    DWORD size = 0;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x121, nullptr, &size), kPubBufferTooSmall);
    EXPECT_EQ(size, 129u);
    std::vector<char> buf(size, 'x');
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x121, buf.data(), &size), kPubOk);
    EXPECT_STREQ(buf.data(), "Caf\xe9");
    size = 128;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x121, buf.data(), &size), kPubBufferTooSmall);
    size = 5;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x121, nullptr, &size), kPubFailed);

    // By length: the size asked is that of the text.
    size = 0;
    EXPECT_EQ(DMA_GetStringData_StrLength(f.c(), 0x121, nullptr, &size), kPubBufferTooSmall);
    EXPECT_EQ(size, 5u);
    size = 4;
    EXPECT_EQ(DMA_GetStringData_StrLength(f.c(), 0x121, buf.data(), &size), kPubBufferTooSmall);
    size = 5;
    std::fill(buf.begin(), buf.end(), 'x');
    EXPECT_EQ(DMA_GetStringData_StrLength(f.c(), 0x121, buf.data(), &size), kPubOk);
    EXPECT_STREQ(buf.data(), "Caf\xe9");

    // 0x103 is a 64-byte field: 32 units hold 31 characters and the terminator.
    EXPECT_EQ(DMA_SetStringData(f.c(), 0x103, "x", 33), kPubTooLong);
    EXPECT_EQ(DMA_SetStringData(f.c(), 0x103, std::string(31, 'a').c_str(), 32), kPubOk);
    EXPECT_EQ(DMA_SetStringData(f.c(), 0x103, "short", 6), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 0x103), 32), u"short");

    EXPECT_EQ(DMA_SetStringData(f.c(), 0x112, "1", 2), kPubNotText);
    EXPECT_EQ(DMA_SetStringData(f.c(), 0x130, "1", 2), kPubIsFont);
    EXPECT_EQ(DMA_SetStringData(f.c(), 0x103, nullptr, 2), kPubFailed);
}

TEST(DmaPublicText, StrLengthSetChecksTheUtf16LengthAgainstTheField) {
    Fixture f;
    // 0x129 has a 66-byte field: 33 units, so 32 characters at most.
    EXPECT_EQ(DMA_SetStringData_StrLength(f.c(), 0x129, std::string(40, 'a').c_str()), kPubTooLong);
    EXPECT_EQ(DMA_SetStringData_StrLength(f.c(), 0x129, std::string(33, 'a').c_str()), kPubTooLong);
    EXPECT_EQ(wideAt(fieldOf(f, 0x129), 33), u"") << "a refused text writes nothing";
    ASSERT_EQ(DMA_SetStringData_StrLength(f.c(), 0x129, std::string(32, 'b').c_str()), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 0x129), 33), std::u16string(32, u'b'));
    ASSERT_EQ(DMA_SetStringData_StrLength(f.c(), 0x129, ""), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 0x129), 33), u"");
}

TEST(DmaPublicText, EightBitFieldKeepsItsBytes) {
    Fixture f;  // public 0x149: the 49-byte field of 8-bit text
    DWORD size = 0;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x149, nullptr, &size), kPubBufferTooSmall);
    EXPECT_EQ(size, 49u);
    EXPECT_EQ(DMA_SetStringData(f.c(), 0x149, "x", 50), kPubTooLong);
    std::memset(fieldOf(f, 0x149), 'z', 49);
    ASSERT_EQ(DMA_SetStringData(f.c(), 0x149, "\x81\x40ok", 5), kPubOk);
    EXPECT_EQ(std::memcmp(fieldOf(f, 0x149), "\x81\x40ok\0\0", 6), 0);
    EXPECT_EQ(fieldOf(f, 0x149)[48], 0);
    char buf[49];
    size = 48;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x149, buf, &size), kPubBufferTooSmall);
    size = 49;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x149, buf, &size), kPubOk);
    EXPECT_STREQ(buf, "\x81\x40ok");
    EXPECT_EQ(DMA_SetStringData_StrLength(f.c(), 0x149, std::string(49, 'a').c_str()), kPubTooLong);
    EXPECT_EQ(DMA_SetStringData_StrLength(f.c(), 0x149, std::string(48, 'a').c_str()), kPubOk);
}

std::string base64(const std::string& bytes) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = BYTE(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= BYTE(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= BYTE(bytes[i + 2]);
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? a[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? a[v & 63] : '=';
    }
    return out;
}

TEST(DmaPublicText, ScrambledTextsAreWrittenInTheDriversStoredFormOnly) {
    Fixture f;
    DWORD size = 0;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x9005, nullptr, &size), kPubBufferTooSmall);
    EXPECT_EQ(size, 21u);
    size = 0;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x9001, nullptr, &size), kPubBufferTooSmall);
    EXPECT_EQ(size, 13u);
    char buf[64];
    size = sizeof buf;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x9005, buf, &size), kPubFailed);
    EXPECT_EQ(DMA_GetStringData_StrLength(f.c(), 0x9005, buf, &size), kPubFailed);
    EXPECT_EQ(DMA_SetStringData(f.c(), 0x9001, "0123456789abc", 14), kPubTooLong);

    BYTE key[4];
    TextScramble_GetKey(key);
    std::string plain = "secret12", scrambled;
    for (size_t i = 0; i < plain.size(); ++i) scrambled += char(plain[i] ^ key[i % 4]);
    const std::u16string expected = [&] {
        std::u16string w;
        for (char ch : base64(scrambled)) w += char16_t(ch);
        return w;
    }();
    ASSERT_EQ(DMA_SetStringData(f.c(), 0x9001, plain.c_str(), DWORD(plain.size() + 1)), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 0x1427), 17), expected);
    ASSERT_EQ(DMA_SetStringData(f.c(), 0x9001, "", 1), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 0x1427), 17), u"");
    // Through the length form too: a plain text in this field would be lost to the driver.
    ASSERT_EQ(DMA_SetStringData_StrLength(f.c(), 0x9001, plain.c_str()), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 0x1427), 17), expected);
    // The longest text of the longest field fits in its Base64 form.
    ASSERT_EQ(DMA_SetStringData(f.c(), 0x9005, std::string(20, 'q').c_str(), 21), kPubOk);
    EXPECT_EQ(wideAt(fieldOf(f, 0x742), 29).size(), 28u);
}

TEST(DmaPublicText, FaxHeaderTexts) {
    Fixture f;
    DWORD size = 0;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0xA001, nullptr, &size), kPubNotMapped);
    EXPECT_EQ(DMA_SetStringData(f.c(), 0xA002, "x", 2), kPubNotMapped);
    f.ctx->faxHeader = f.fax.data();
    EXPECT_EQ(DMA_SetStringData(f.c(), 0xA001, std::string(41, 'n').c_str(), 42), kPubTooLong);
    ASSERT_EQ(DMA_SetStringData(f.c(), 0xA001, std::string(40, 'n').c_str(), 41), kPubOk);
    EXPECT_EQ(wideAt(f.fax.data(), 8), u"DFAX001");
    EXPECT_EQ(wideAt(f.fax.data() + 18, 41), std::u16string(40, u'n'));
    ASSERT_EQ(DMA_SetStringData(f.c(), 0xA002, std::string(670, 'm').c_str(), 671), kPubOk);
    EXPECT_EQ(DMA_SetStringData(f.c(), 0xA002, std::string(671, 'm').c_str(), 672), kPubTooLong);
    size = 0;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0xA002, nullptr, &size), kPubBufferTooSmall);
    EXPECT_EQ(size, 671u);
    std::vector<char> buf(671);
    size = 670;
    EXPECT_EQ(DMA_GetStringData(f.c(), 0xA002, buf.data(), &size), kPubBufferTooSmall);
    EXPECT_EQ(size, 671u);
    EXPECT_EQ(DMA_GetStringData(f.c(), 0xA002, buf.data(), &size), kPubOk);
    EXPECT_EQ(std::string(buf.data()), std::string(670, 'm'));
    EXPECT_EQ(DMA_GetStringData_StrLength(f.c(), 0xA001, buf.data(), &size), kPubNotMapped);
}

TEST(DmaPublicFont, LogFontAInAndOut) {
    Fixture f;  // public 0x130: the device mode's first LOGFONTW
    DWORD size = 0;
    EXPECT_EQ(DMA_GetLogFontData(f.c(), 0x130, nullptr, &size), kPubBufferTooSmall);
    EXPECT_EQ(size, 60u);
    LOGFONTA in{};
    in.lfHeight = 0x10005;  // only the low 16 bits are kept, sign-extended
    in.lfWidth = 0xFFFF;
    in.lfEscapement = 900;
    in.lfOrientation = -900;
    in.lfWeight = 700;
    in.lfItalic = 1;
    in.lfCharSet = 128;
    in.lfPitchAndFamily = 0x31;
    std::strcpy(in.lfFaceName, "Courier New");
    EXPECT_EQ(DMA_SetLogFontData(f.c(), 0x130, &in, 61), kPubTooLong);
    ASSERT_EQ(DMA_SetLogFontData(f.c(), 0x130, &in, 60), kPubOk);
    LOGFONTW stored;
    std::memcpy(&stored, fieldOf(f, 0x130), sizeof stored);
    EXPECT_EQ(stored.lfHeight, 5);
    EXPECT_EQ(stored.lfWidth, -1);
    EXPECT_EQ(wideAt(reinterpret_cast<const BYTE*>(stored.lfFaceName), 32), u"Courier New");
    LOGFONTA out;
    std::memset(&out, 0xAB, sizeof out);
    size = 59;
    EXPECT_EQ(DMA_GetLogFontData(f.c(), 0x130, &out, &size), kPubBufferTooSmall);
    size = 60;
    ASSERT_EQ(DMA_GetLogFontData(f.c(), 0x130, &out, &size), kPubOk);
    EXPECT_EQ(out.lfHeight, 5);
    EXPECT_EQ(out.lfOrientation, -900);
    EXPECT_EQ(out.lfWeight, 700);
    EXPECT_EQ(out.lfItalic, 1);
    EXPECT_EQ(out.lfCharSet, 128);
    EXPECT_EQ(out.lfPitchAndFamily, 0x31);
    EXPECT_STREQ(out.lfFaceName, "Courier New");

    EXPECT_EQ(DMA_GetLogFontData(f.c(), 0x103, &out, &size), kPubIsText);
    EXPECT_EQ(DMA_GetLogFontData(f.c(), 0x112, &out, &size), kPubNotText);
    EXPECT_EQ(DMA_SetLogFontData(f.c(), 0xA001, &in, 60), kPubIsText);
    EXPECT_EQ(DMA_SetLogFontData(f.c(), 0x130, nullptr, 60), kPubFailed);
    EXPECT_EQ(DMA_GetStringData(f.c(), 0x130, nullptr, &size), kPubIsFont);
}

TEST(DmaPublicEnum, ListsEveryMappedSettingWithItsClass) {
    Fixture f;
    WORD count = 0;
    ASSERT_EQ(DMA_EnumDMAID_ByTargetInfo(f.c(), 1, &count, nullptr), kPubBufferTooSmall);
    ASSERT_GT(count, 0);
    std::vector<INT32> pairs(2 * count, INT32(0xF0));  // the caller's upper bits stay
    WORD full = count;
    ASSERT_EQ(DMA_EnumDMAID_ByTargetInfo(f.c(), 1, &count, pairs.data()), kPubOk);
    EXPECT_EQ(count, full);
    for (WORD i = 0; i < count; ++i) {
        WORD fid = 0;
        ASSERT_TRUE(Dma_PublicToFunction(WORD(pairs[2 * i]), &fid));
        WORD kind = entryOf(fid)->kind;
        INT32 cls = kind == kDmaKindText ? 1 : kind == kDmaKindFont ? 2 : 0;
        EXPECT_EQ(pairs[2 * i + 1], 0xF0 | cls) << std::hex << pairs[2 * i];
    }
    WORD shortCount = WORD(full - 1);
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(f.c(), 1, &shortCount, pairs.data()), kPubBufferTooSmall);
    EXPECT_EQ(shortCount, full - 1);

    // The margins: function IDs 1825-1828 are public 0x221-0x224, in the margin table's order.
    count = 4;
    std::vector<INT32> margins(8, 0);
    ASSERT_EQ(DMA_EnumDMAID_ByTargetInfo(f.c(), 4, &count, margins.data()), kPubOk);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(margins, (std::vector<INT32>{0x223, 0, 0x224, 0, 0x222, 0, 0x221, 0}));
    for (INT32 target : {2, 3, 5}) {
        count = 0;
        EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(f.c(), target, &count, nullptr), kPubBufferTooSmall);
        EXPECT_GT(count, 0) << target;
    }
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(f.c(), 7, &count, nullptr), kPubBadTarget);
    EXPECT_EQ(DMA_EnumDMAID_ByTargetInfo(f.c(), 1, nullptr, nullptr), kPubFailed);
}

// check-driver-numbers does not read tests; these are the record's documented offsets.
constexpr size_t kOffOwnerSource = 640;

TEST(DmaUserSettings, ReadsTheRecordAndWritesItBack) {
    Fixture f;
    DWORD size = 0;
    EXPECT_EQ(DMA_GetUserSettingInfo(f.c(), nullptr, &size), kPubBufferTooSmall);
    EXPECT_EQ(size, kUserSettingInfoSize);
    // Values in the printer data block at known fields.
    const char* owner = "owner";
    ASSERT_EQ(DMA_SetStringData_StrLength(f.c(), 0x41E, owner), kPubOk);  // 0x141E, record 432
    ASSERT_EQ(DMA_SetValue(f.c(), 0x43A, 3), kPubOk);                     // 0x143A, record 640
    ASSERT_EQ(DMA_SetValue(f.c(), 0x41A, 9), kPubOk);                     // 0x141A, record 134
    std::vector<BYTE> rec(kUserSettingInfoSize, 0xEE);
    size = kUserSettingInfoSize - 1;
    EXPECT_EQ(DMA_GetUserSettingInfo(f.c(), rec.data(), &size), kPubBufferTooSmall);
    size = kUserSettingInfoSize;
    ASSERT_EQ(DMA_GetUserSettingInfo(f.c(), rec.data(), &size), kPubOk);
    EXPECT_EQ(rec[0], 3);
    EXPECT_EQ(wideAt(rec.data() + 8, 32), u"Corvane M714e");
    EXPECT_EQ(wideAt(rec.data() + 432, 33), u"owner");
    EXPECT_EQ(rec[640], 3);
    EXPECT_EQ(rec[134], 9);
    EXPECT_EQ(rec[72] | rec[73] | rec[428] | rec[431], 0);

    Fixture g;
    ASSERT_EQ(DMA_SetUserSettingInfo(g.c(), rec.data()), kPubOk);
    std::vector<BYTE> back(kUserSettingInfoSize);
    ASSERT_EQ(DMA_GetUserSettingInfo(g.c(), back.data(), &size), kPubOk);
    EXPECT_EQ(back, rec);

    // A record of an unknown version writes nothing.
    Fixture h;
    rec[0] = 4;
    std::vector<BYTE> before(h.pd->bytes, h.pd->bytes + sizeof h.pd->bytes);
    EXPECT_EQ(DMA_SetUserSettingInfo(h.c(), rec.data()), kPubFailed);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), h.pd->bytes));
    EXPECT_EQ(DMA_SetUserSettingInfo(h.c(), nullptr), kPubFailed);
}

TEST(DmaUserSettings, OlderRecordsAreConvertedAndTakeTheAccountOwnerSource) {
    for (int accountMode : {0, 1}) {
        for (WORD version : {1, 2}) {
            Fixture f;
            ASSERT_EQ(DMA_SetValue(f.c(), 0x42B, accountMode), kPubOk);  // 0x142B
            std::vector<BYTE> rec(version == 1 ? 484 : kUserSettingInfoV2Size, 0);
            std::memcpy(rec.data(), &version, 2);
            const char16_t name[] = u"old";
            std::memcpy(rec.data() + (version == 1 ? 72 : 432), name, sizeof name);   // 0x141E
            std::memcpy(rec.data() + (version == 1 ? 164 : 74), name, sizeof name);   // 0x1409
            ASSERT_EQ(DMA_SetUserSettingInfo(f.c(), rec.data()), kPubOk);
            std::vector<BYTE> back(kUserSettingInfoSize);
            DWORD size = kUserSettingInfoSize;
            ASSERT_EQ(DMA_GetUserSettingInfo(f.c(), back.data(), &size), kPubOk);
            EXPECT_EQ(wideAt(back.data() + 432, 33), u"old") << version;
            EXPECT_EQ(wideAt(back.data() + 74, 25), u"old") << version;
            EXPECT_EQ(back[kOffOwnerSource], accountMode ? 7 : 0) << version << " " << accountMode;
        }
    }
}

TEST(DmaPublic, StructSizes) {
    const std::pair<INT32, int> sizes[] = {{2, 308}, {3, 706}, {4, 20}, {5, 742}, {6, 1442},
                                           {7, 0},   {1, 0},   {0, 0},  {-1, 0}};
    for (auto [kind, size] : sizes) EXPECT_EQ(DMA_QueryStructSize(kind), size) << kind;
}

}  // namespace

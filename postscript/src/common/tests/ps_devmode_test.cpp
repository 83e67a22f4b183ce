// The private device mode: defaults, keyword reads and writes, merge and conversion of blocks an
// application or an older driver hands in, and where the block lies in a public device mode.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ps_core_fixture.h"
#include "ps_devmode.h"

namespace {

using pstest::PsCore;

OemPrivateDevmode defaults() {
    OemPrivateDevmode dm;
    std::memset(&dm, 0xCC, sizeof dm);
    EXPECT_TRUE(SetDefaultPrivateDevmode(&dm));
    return dm;
}

std::string text(const void* block, const char* keyword) {
    char buffer[256] = {};
    DWORD type = 0;
    return GetDmValueByKeyword(block, keyword, &type, buffer, sizeof buffer) ? buffer : "<fails>";
}

void setVersion(void* block, const char* v) { std::memcpy(static_cast<BYTE*>(block) + 8, v, 4); }

TEST_F(PsCore, DefaultsAndKeywordReads) {
    start();
    OemPrivateDevmode dm = defaults();
    DWORD size = 0;
    EXPECT_TRUE(GetPrivateDevmodeSize(&size));
    EXPECT_EQ(size, 328u);
    EXPECT_EQ(std::memcmp(&dm.signature, "DFBF", 4), 0);
    EXPECT_EQ(std::memcmp(&dm.version, "0140", 4), 0);
    EXPECT_EQ(dm.flags, kDmFlagDocumentMonitor | kDmFlagDisableFrameNup);
    EXPECT_EQ(text(&dm, "$JobType"), "Normal");
    EXPECT_EQ(text(&dm, "$ImageRotation"), "None");
    EXPECT_EQ(text(&dm, "$SpecifyDocName"), "Auto");
    EXPECT_EQ(text(&dm, "$BannerSheet"), "UsePrinterSetting");
    EXPECT_EQ(text(&dm, "$GraphicsMode"), "General");
    EXPECT_EQ(text(&dm, "$NoSuchKeyword"), "<fails>");
    for (size_t i = 216; i < 328; ++i) ASSERT_EQ(reinterpret_cast<const BYTE*>(&dm)[i], 0) << i;

    // A buffer must be larger than the value: 2 bytes do not take a 16-bit value, 3 do.
    BYTE two[2], three[3];
    DWORD type = 0;
    EXPECT_FALSE(GetDmValueByKeyword(&dm, "$StartPrintTime", &type, two, sizeof two));
    EXPECT_TRUE(GetDmValueByKeyword(&dm, "$StartPrintTime", &type, three, sizeof three));
    EXPECT_EQ(type, DWORD(kDmU16));

    DmValue value(&dm, nullptr);
    char truth[16] = {};
    EXPECT_TRUE(value.Get("$UseDocumentMonitor", kDmOption, truth, sizeof truth, FALSE));
    EXPECT_STREQ(truth, "True");
    DWORD flag = 9;
    EXPECT_TRUE(value.Get("$IntUserSize", kDmFlag, &flag, sizeof flag, FALSE));
    EXPECT_EQ(flag, 0u);
}

TEST_F(PsCore, KeywordWritesRefuseWhatTheyCannotName) {
    start();
    OemPrivateDevmode dm = defaults();
    EXPECT_TRUE(SetDmValueByKeyword(&dm, "$JobType", 0, "Secure"));
    EXPECT_EQ(dm.flags & (kDmFlagJobSecure | kDmFlagJobProof | kDmFlagJobDelay), kDmFlagJobSecure);
    const DWORD before = dm.flags;
    EXPECT_FALSE(SetDmValueByKeyword(&dm, "$JobType", 0, "secure"));
    EXPECT_EQ(dm.flags, before);
    EXPECT_TRUE(SetDmValueByKeyword(&dm, "$JobType", 0, "Delay"));
    EXPECT_EQ(text(&dm, "$JobType"), "Delay");
    EXPECT_TRUE(SetDmValueByKeyword(&dm, "$ImageRotation", 0, "LandOnly"));
    EXPECT_EQ(text(&dm, "$ImageRotation"), "LandOnly");
    EXPECT_FALSE(SetDmValueByKeyword(&dm, "$ImageRotation", 0, "Sideways"));
    EXPECT_FALSE(SetDmValueByKeyword(&dm, "$BannerSheet", 0, "Never"));

    DmValue value(&dm, nullptr);
    const char* time = "600";
    EXPECT_TRUE(value.Set("$StartPrintTime", kDmOption, time));
    EXPECT_EQ(dm.startPrintTime, 600);
    // A wide text longer than its field is cut and terminated.
    const std::basic_string<WCHAR> longName(40, WCHAR('n'));
    EXPECT_TRUE(value.Set("$DocumentName", kDmWideText, longName.c_str()));
    EXPECT_EQ(dm.documentName[24], 0);
    EXPECT_EQ(dm.documentName[23], WCHAR('n'));
    EXPECT_FALSE(value.Get("$ColorDensity", kDmOption, const_cast<char*>(time), 4, FALSE)) << "bytes are not typed";
}

// Blocks an application or an older driver hands in, each against what the operation gives.
struct Case {
    const char* name;
    std::function<void(OemPrivateDevmode& in, OemPrivateDevmode& out)> prepare;
    bool convert;  // else merge
    DWORD inBytes;
    std::function<void(const OemPrivateDevmode& out)> check;
};

TEST_F(PsCore, MergeAndConvertTable) {
    start();
    const GUID id{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    const std::vector<Case> cases = {
        {"merge keeps a banner sheet it cannot name",
         [&](OemPrivateDevmode& in, OemPrivateDevmode& out) {
             out.bannerSheet = 2;
             in.bannerSheet = 7;
             in.documentName[0] = 'D';
             in.saddleMarginWidth = 55;
         },
         false, 328,
         [](const OemPrivateDevmode& out) {
             EXPECT_EQ(out.bannerSheet, 2);
             EXPECT_EQ(out.documentName[0], WCHAR('D'));
             EXPECT_EQ(out.saddleMarginWidth, 55u);
         }},
        {"merge keeps the output's printer id over a zero one",
         [&](OemPrivateDevmode& in, OemPrivateDevmode& out) {
             out.printerId = id;
             in.printerType = 9020;
             in.modelOptionId = 5;
         },
         false, 328,
         [&](const OemPrivateDevmode& out) {
             EXPECT_EQ(std::memcmp(&out.printerId, &id, sizeof id), 0);
             EXPECT_EQ(out.printerType, 9020);
             EXPECT_EQ(out.modelOptionId, 5);
         }},
        {"convert carries a 0030 block's user paper size",
         [&](OemPrivateDevmode& in, OemPrivateDevmode&) {
             // A 0030 block is larger than 328 bytes: its data area's [572..579] are checked by
             // a separate larger buffer below; here only the version that is unknown.
             setVersion(&in, "0077");
         },
         true, 328,
         [](const OemPrivateDevmode& out) {
             EXPECT_EQ(out.flags, kDmFlagDocumentMonitor | kDmFlagDisableFrameNup) << "an unknown version gives defaults";
         }},
        {"convert of a same-version block with a size field of 320 gives defaults",
         [&](OemPrivateDevmode& in, OemPrivateDevmode&) {
             in.size = 320;
             in.saddleMarginWidth = 77;
         },
         true, 328,
         [](const OemPrivateDevmode& out) {
             EXPECT_EQ(out.size, 328u);
             EXPECT_EQ(out.saddleMarginWidth, 0u);
         }},
        {"convert of a size field below 12 gives defaults",
         [&](OemPrivateDevmode& in, OemPrivateDevmode&) {
             in.size = 4;
             setVersion(&in, "0030");
         },
         true, 328, [](const OemPrivateDevmode& out) { EXPECT_EQ(out.userPtWidth, 0u); }},
        {"convert of a foreign signature gives defaults",
         [&](OemPrivateDevmode& in, OemPrivateDevmode&) {
             std::memcpy(&in.signature, "ABCD", 4);
             in.fitToPage = 3;
         },
         true, 328, [](const OemPrivateDevmode& out) { EXPECT_EQ(out.fitToPage, 0); }},
        {"convert of the same version copies the block",
         [&](OemPrivateDevmode& in, OemPrivateDevmode&) {
             in.fitToPage = 3;
             in.printerId = id;
         },
         true, 328,
         [&](const OemPrivateDevmode& out) {
             EXPECT_EQ(out.fitToPage, 3);
             EXPECT_EQ(std::memcmp(&out.printerId, &id, sizeof id), 0);
         }},
        {"convert of a block the driver extra cuts short gives defaults",
         [&](OemPrivateDevmode& in, OemPrivateDevmode&) { in.fitToPage = 3; }, true, 200,
         [](const OemPrivateDevmode& out) { EXPECT_EQ(out.fitToPage, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OemPrivateDevmode in = defaults(), out = defaults();
        c.prepare(in, out);
        if (c.convert) EXPECT_TRUE(ConvertPrivateDevmode(&out, &in, 328, c.inBytes));
        else EXPECT_TRUE(MergePrivateDevmode(&out, &in, 328));
        c.check(out);
    }
    OemPrivateDevmode a = defaults();
    EXPECT_FALSE(MergePrivateDevmode(&a, &a, 327));
    EXPECT_FALSE(ConvertPrivateDevmode(&a, nullptr, 328));
}

TEST_F(PsCore, ConvertCarriesAnOlderBlockForward) {
    start();
    // A 0030 block: 12 header bytes and a data area of 788.
    std::vector<BYTE> old(12 + 788, 0);
    const DWORD size = DWORD(old.size());
    std::memcpy(old.data(), &size, 4);
    std::memcpy(old.data() + 4, "DFBF", 4);
    std::memcpy(old.data() + 8, "0030", 4);
    BYTE* data = old.data() + 12;
    const WORD type = 9020;
    std::memcpy(data, &type, 2);
    const DWORD width = 612, height = 1008, flags = 0x4;
    std::memcpy(data + 572, &width, 4);
    std::memcpy(data + 576, &height, 4);
    std::memcpy(data + 132, &flags, 4);
    const WCHAR part1[] = WTEXT("Report"), part2[] = WTEXT("-Q3");
    std::memcpy(data + 140, part1, sizeof part1);
    std::memcpy(data + 424, part2, sizeof part2);
    OemPrivateDevmode out = defaults();
    out.graphicsMode = 1;
    ASSERT_TRUE(ConvertPrivateDevmode(&out, old.data(), 328, size));
    EXPECT_EQ(out.size, 328u);
    EXPECT_EQ(out.printerType, 9020);
    EXPECT_EQ(out.userPtWidth, 612u);
    EXPECT_EQ(out.userPtHeight, 1008u);
    EXPECT_EQ(out.flags, 0x4u);
    EXPECT_EQ(std::basic_string<WCHAR>(out.documentName), WTEXT("Report-Q3"));
    EXPECT_EQ(text(&out, "$GraphicsMode"), "General");
    const GUID zero{};
    EXPECT_EQ(std::memcmp(&out.printerId, &zero, sizeof zero), 0);
}

TEST_F(PsCore, FindPrivateDevmodeAtTheEndOfTheDriverExtra) {
    start();
    for (WORD extra : {WORD(327), WORD(328), WORD(400), WORD(0xFFFF)}) {
        std::vector<BYTE> bytes(sizeof(DEVMODEW) + 400 + 328, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = extra;
        OemPrivateDevmode block = defaults();
        if (extra != 0xFFFF) std::memcpy(bytes.data() + dm->dmSize + extra - 328, &block, 328);
        OemPrivateDevmode* found = FindPrivateDevmode(dm);
        if (extra == 327 || extra == 0xFFFF) EXPECT_EQ(found, nullptr) << extra;
        else EXPECT_EQ(reinterpret_cast<BYTE*>(found), bytes.data() + dm->dmSize + extra - 328) << extra;
    }
    EXPECT_EQ(FindPrivateDevmode(nullptr), nullptr);
}

}  // namespace

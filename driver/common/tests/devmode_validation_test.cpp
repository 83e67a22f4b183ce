// Whole device-mode validation over the M714e printer: the paper the printer no longer has,
// the custom size that stays, the job type that needs its user text, the output bin table,
// the layout check, the orientation the rule walk gives back, and the notice of it all.
#include <string>
#include <vector>

#include "cfg_profile.h"
#include "conflict_messages.h"
#include "ddd_access.h"
#include "profile_rules.h"
#include "constraint_fixture.h"
#include "devmode_validation.h"
#include "drvmem.h"
#include "paper_checks.h"

using namespace constraint_fixture;

namespace {

constexpr WORD kCidOrientation = 0x007;
constexpr WORD kCidUserText = 0x1409;

std::vector<WORD> terminated(const WORD* list) {
    std::vector<WORD> out;
    for (const WORD* p = list; p && *p; ++p) out.push_back(*p);
    return out;
}

}  // namespace

TEST(OutputDecide, TheBinTable) {
    const struct {
        BYTE s, f, st, x;
        DWORD y;
        BYTE z;
        BYTE b;
        DWORD oct, e2;
        WORD bin;
    } rows[] = {
        // S F ST X Y Z B OCT E2 -> bin
        {0, 4, 0, 0, 0, 3, 0, 0, 0, 20},
        {0, 4, 0, 0, 0, 5, 0, 0, 0, 21},
        {0, 4, 0, 0, 0, 2, 0, 0, 0, 20},
        {0, 4, 0, 2, 1, 0, 0, 0, 0, 21},  // folded by the layout
        {0, 4, 0, 0, 0, 0, 1, 0, 0, 12},  // booklet without the OCT
        {0, 4, 0, 0, 0, 0, 1, 1, 0, 1},
        {0, 4, 11, 0, 0, 3, 0, 0, 0, 21},
        {0, 4, 3, 0, 0, 3, 0, 0, 0, 12},
        {0, 3, 0, 0, 0, 0, 0, 0, 0, 23},
        {0, 3, 0, 0, 0, 4, 0, 0, 0, 21},
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 1},
        {0, 2, 0, 0, 0, 0, 0, 0, 0, 24},
        {0, 2, 5, 0, 0, 0, 0, 0, 0, 12},
        {0, 1, 11, 0, 0, 0, 1, 0, 0, 12},
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 26},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {0, 9, 0, 0, 0, 0, 0, 0, 0, 1},
        {5, 0, 0, 0, 0, 0, 0, 0, 0, 4},
        {5, 4, 0, 0, 0, 3, 0, 0, 0, 4},  // the sorter decides whatever the finisher
        {1, 3, 0, 0, 0, 0, 0, 0, 0, 12},
        {2, 0, 0, 0, 0, 0, 0, 0, 0, 15},
        {12, 0, 0, 0, 0, 0, 0, 0, 0, 11},
        {13, 0, 0, 0, 0, 0, 0, 0, 1, 25},
        {13, 1, 0, 0, 0, 0, 0, 0, 1, 1},
        {14, 0, 0, 0, 0, 0, 0, 0, 0, 23},
        {15, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const auto& r : rows) {
        OutputInputs in{};
        in.sorter = r.s, in.finisher = r.f, in.staple = r.st, in.layout = r.x, in.fold = r.y, in.zFold = r.z;
        in.booklet = r.b, in.oct = r.oct, in.exit2 = r.e2;
        WORD bin = 0;
        ASSERT_EQ(Output_Decide(nullptr, nullptr, nullptr, &in, &bin), 1);
        EXPECT_EQ(bin, r.bin) << int(r.s) << " " << int(r.f) << " " << int(r.st) << " " << int(r.z);
    }
    WORD bin = 0;
    EXPECT_EQ(Output_Decide(nullptr, nullptr, nullptr, nullptr, &bin), 0);
}

class Validation : public ModelSettings {
protected:
    WORD run(int checkForms, std::u16string* notice) {
        WCHAR* text = nullptr;
        const DWORD units[2] = {0, 0};
        const WORD r = Constraint_Run(checkForms, nullptr, printer, description, dm.get(), nullptr, pd.get(), 712,
                                      units, &text);
        *notice = text ? std::u16string(text) : u"<null>";
        Mem_Free(text);
        return r;
    }
};

TEST_F(Validation, APaperThePrinterNoLongerHasBecomesTheDefault) {
    for (int checkForms : {0, 1}) {
        set(kCidPublicPaper, 9);
        std::u16string notice;
        ASSERT_NE(run(checkForms, &notice), 1);
        set(kCidPublicPaper, 70);  // neither a form of the printer nor a paper of the description
        const WORD r = run(checkForms, &notice);
        EXPECT_EQ(r, 4) << checkForms;
        EXPECT_EQ(get(kCidPublicPaper), 1) << checkForms;  // the description's default, Letter
        EXPECT_EQ(notice.rfind(u"These settings were changed: Paper Size: Letter", 0), 0u)
            << std::string(notice.begin(), notice.end());
    }
}

TEST_F(Validation, AKnownPaperStaysAndNothingIsReported) {
    set(kCidPublicPaper, 1);  // Letter
    std::u16string notice;
    const WORD first = run(0, &notice);
    ASSERT_NE(first, 1);
    // A second run over the corrected device mode has nothing left to change.
    EXPECT_EQ(run(0, &notice), 3);
    EXPECT_EQ(notice, u"<null>");
    EXPECT_EQ(get(kCidPublicPaper), 1);
}

TEST_F(Validation, TheCustomSizeWithBothFieldsStaysWhenThePrinterAllowsIt) {
    const struct {
        DWORD fields;
        DWORD allowed;
        bool stays;
    } rows[] = {{4 | 8, 1, true}, {4, 1, false}, {4 | 8, 0, false}};
    for (const auto& row : rows) {
        set(kCidPublicPaper, 256);
        set(0x006, row.fields);
        set(0x1450, row.allowed);
        WORD room[kRoomApplied];
        WORD* list = room;
        WORD count = 0;
        EXPECT_EQ(Paper_CheckAndFixInner(1, printer, &ctx, &list, &count), 0);
        EXPECT_EQ(get(kCidPublicPaper) == 256, row.stays) << row.fields << " " << row.allowed;
        EXPECT_EQ(count, row.stays ? 0 : 1);
        IdList_Reset(kRoomApplied, &list, &count, room);
    }
}

TEST_F(Validation, ASecureJobWithoutItsUserTextPrintsNormally) {
    const struct {
        BYTE jobType;
        const char16_t* text;
        BYTE expected;
    } rows[] = {{1, u"", 0}, {2, u"", 0}, {1, u"4711", 1}, {3, u"", 3}, {0, u"", 0}};
    for (const auto& row : rows) {
        set(kCidJobType, row.jobType);
        setText(kCidUserText, row.text);
        std::u16string notice;
        const WORD r = run(0, &notice);
        EXPECT_NE(r, 1);
        EXPECT_EQ(get(kCidJobType), row.expected) << int(row.jobType);
        if (row.jobType != row.expected) {
            EXPECT_NE(notice.find(u"Job Type"), std::u16string::npos);
        }
    }
}

// An enforced job type is the administrator's choice: the job keeps it even without its user
// text, and the notice does not claim a change.
TEST_F(Validation, AnEnforcedJobTypeStaysWithoutItsUserText) {
    // The description owns its profile and frees it when it closes.
    auto* profile = static_cast<CfgProfile*>(Mem_Alloc(sizeof(CfgProfile)));
    ASSERT_NE(profile, nullptr);
    profile->items = static_cast<CfgItem*>(Mem_Alloc(sizeof(CfgItem)));
    profile->switches = static_cast<CfgSwitch*>(Mem_Alloc(sizeof(CfgSwitch)));
    profile->items[0] = {kCidJobType, 1, kCfgEnforced};
    profile->itemCount = 1;
    Profile_Free(description->cfgProfile);
    description->cfgProfile = profile;

    for (BYTE jobType : {1, 2}) {
        set(kCidJobType, jobType);
        setText(kCidUserText, u"");
        std::u16string notice;
        EXPECT_NE(run(0, &notice), 1);
        // The profile's own value comes back last; what matters is that nothing reported a change.
        EXPECT_EQ(get(kCidJobType), 1) << int(jobType);
        EXPECT_EQ(notice.find(u"Job Type"), std::u16string::npos) << int(jobType);
    }
}

TEST_F(Validation, TheLayoutCheck) {
    set(kCidPoster, 0x0202);
    set(kCidLayoutKind, 1);
    set(kCidTrayBit, 1);
    WORD w = 0, h = 0;
    ASSERT_EQ(Paper_GetPrintableDims(&ctx, 9, &w, &h), 0);
    const struct {
        WORD poster;
        WORD e;
        DWORD layoutKind;
        DWORD tray;
        WORD result;
    } rows[] = {
        {0x0202, 0, 1, 1, 14},  // o = 2w x 100 is not below w x 100
        {0x0101, 1, 1, 1, 0},   // o = w x 100 - w fits
        {0x0101, 200, 1, 1, 13},
        {0x0202, 0, 0, 1, 0},   // the layout switch is off
        {0x0202, 0, 1, 0, 0},   // the bit setting is off
        {258, 0, 1, 1, 0},      // turned: r = w x 200 - 0 is not above w x 100? it is: see below
    };
    for (const auto& row : rows) {
        set(kCidPoster, row.poster);
        set(kCidLayout, row.e);
        set(kCidLayoutKind, row.layoutKind);
        set(kCidTrayBit, row.tray);
        WORD* list = nullptr;
        const SettingChange none{0, 0, nullptr};
        const WORD r = Paper_CheckLayout(&ctx, &none, &list);
        if (row.poster == 258) {
            // Turned: o = h x 100, r = w x 200; 14 when w x 100 < r.
            EXPECT_EQ(r, 14);
        } else {
            EXPECT_EQ(r, row.result) << std::hex << row.poster << " " << row.e;
        }
        if (r == 13 || r == 14) {
            EXPECT_EQ(terminated(list),
                      (std::vector<WORD>{kCidPublicPaper, kCidPaper, kCidPoster, kCidTrayBit, kCidLayout}));
        } else {
            EXPECT_EQ(list, nullptr);
        }
        Mem_Free(list);
    }
    // The changed setting is left out of the list, and its new value is the one judged.
    set(kCidLayout, 0);
    set(kCidLayoutKind, 1);
    set(kCidTrayBit, 1);
    set(kCidPoster, 0x0101);
    const WORD poster = 0x0202;
    const SettingChange change{kCidPoster, 3, &poster};
    WORD* list = nullptr;
    EXPECT_EQ(Paper_CheckLayout(&ctx, &change, &list), 14);
    EXPECT_EQ(terminated(list), (std::vector<WORD>{kCidPublicPaper, kCidPaper, kCidTrayBit, kCidLayout}));
    Mem_Free(list);
    // The layout notice.
    set(kCidPoster, 0x0202);
    WCHAR* text = nullptr;
    const DWORD units[2] = {0, 0};
    EXPECT_EQ(Setting_Export(nullptr, printer, description, dm.get(), pd.get(), units, &text), 11);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text).rfind(u"Layout notice B: Paper Size: A4", 0), 0u);
    Mem_Free(text);
    set(kCidLayoutKind, 0);
    EXPECT_EQ(Setting_Export(nullptr, printer, description, dm.get(), pd.get(), units, &text), 12);
    EXPECT_EQ(text, nullptr);
}

TEST_F(Validation, TheOrientationComesBackWhenARuleWalkFails) {
    for (WORD stored : {1, 2}) {
        set(kCidOrientation, stored);
        WORD room[kRoomApplied];
        WORD* list = room;
        WORD count = 0;
        const IdRange table[] = {{kCidOrientation, kCidOrientation}, {0, 0}};
        EXPECT_EQ(Devmode_ValidateRanges(printer, &ctx, &list, &count, table), 0);
        EXPECT_EQ(get(kCidOrientation), stored);
        // A description that cannot be read makes the walk fail; the orientation is kept.
        SettingContext broken = ctx;
        DddReader* main = description->main;
        DddReader* secondary = description->secondary;
        description->main = nullptr;
        description->secondary = nullptr;
        EXPECT_EQ(Devmode_ValidateRanges(printer, &broken, &list, &count, table), 1);
        description->main = main;
        description->secondary = secondary;
        EXPECT_EQ(get(kCidOrientation), stored);
        IdList_Reset(kRoomApplied, &list, &count, room);
    }
}

TEST_F(Validation, MissingArguments) {
    WCHAR* text = reinterpret_cast<WCHAR*>(1);
    EXPECT_EQ(Constraint_Run(0, nullptr, nullptr, description, dm.get(), nullptr, pd.get(), 712, nullptr, &text), 1);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(Constraint_Run(0, nullptr, printer, description, dm.get(), nullptr, pd.get(), 712, nullptr, nullptr), 1);
    EXPECT_EQ(Setting_ApplyDefaults(nullptr, dm.get(), pd.get()), 0);
}

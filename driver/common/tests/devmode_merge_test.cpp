// Taking an application's device mode into the driver's own over the M714e printer: which
// public fields come along under each request, when the private part does, how the paper is
// resolved against the spooler's forms, and the settings the merge keeps in agreement.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode_merge.h"
#include "feature_defaults.h"
#include "printer_fixture.h"
#include "setting_names.h"
#include "wtext.h"

using namespace printer_fixture;

namespace {

INT64 get(WORD id, DrvDevmode* dm, PrinterDataBlock* pd) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    EXPECT_EQ(DrvDmaGetValue(id, dm, pd, &kind, &size, &v), kDmaOk) << std::hex << id;
    if (kind == 2) return SHORT(WORD(v));
    if (size == 1) return BYTE(v);
    if (size == 2) return WORD(v);
    return LONG(DWORD(v));
}

void set(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, INT64 value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    ASSERT_EQ(DrvDmaGetValue(id, dm, pd, &kind, &size, &old), kDmaOk) << std::hex << id;
    UINT64 v = UINT64(value);
    ASSERT_EQ(DrvDmaSetValue(id, dm, pd, kind, size, &v), kDmaOk) << std::hex << id;
}

std::u16string formName(DrvDevmode* dm) { return std::u16string(dm->pub.dmFormName); }

}  // namespace

class Merge : public ModelPrinter {
protected:
    void SetUp() override {
        ModelPrinter::SetUp();
        ASSERT_EQ(Devmode_FillDefaults(description, out.get(), nullptr, kPrinter), 1);
        ASSERT_EQ(Devmode_FillDefaults(description, nullptr, pd.get(), kPrinter), 1);
        own = std::make_unique<DrvDevmode>(*out);
    }
    // A device mode of another driver: the public part only, with the given fields.
    static DrvPublicMode foreign(DWORD fields) {
        DrvPublicMode p{};
        std::memcpy(p.dmDeviceName, u"Other Printer", 28);
        p.dmSpecVersion = 0x401;
        p.dmSize = WORD(kDrvPublicSize);
        p.dmFields = fields;
        p.dmCopies = 1;
        return p;
    }
    int merge(const void* in, DWORD bytes, WORD request) {
        return Devmode_Merge(description, out.get(), in, bytes, pd.get(), printer, request);
    }
    // The spooler's code of a form: its position in the list plus one.
    WORD formCode(const char16_t* name) {
        DWORD needed = 0, count = 0;
        EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        EXPECT_TRUE(EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count));
        auto* forms = reinterpret_cast<FORM_INFO_1W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            if (std::u16string(forms[i].pName) == name) return WORD(i + 1);
        ADD_FAILURE() << "no such form";
        return 0;
    }
    std::unique_ptr<DrvDevmode> out = std::make_unique<DrvDevmode>();
    std::unique_ptr<DrvDevmode> own;
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
};

TEST_F(Merge, CopiesTakenByRequest) {
    const struct {
        SHORT copies;
        WORD request;
        SHORT expected;
    } cases[] = {{5, kReqValid, 5}, {5, kReqMerge, 5}, {1000, kReqValid, 1}, {1000, kReqMerge, 1000}};
    for (const auto& c : cases) {
        ASSERT_EQ(Devmode_FillDefaults(description, out.get(), nullptr, kPrinter), 1);
        DrvPublicMode in = foreign(kDmCopies);
        in.dmCopies = c.copies;
        EXPECT_EQ(merge(&in, sizeof in, c.request), 1);
        EXPECT_EQ(out->pub.dmCopies, c.expected) << c.copies << " under " << c.request;
        EXPECT_EQ(out->pub.dmFields & kDmCopies, c.expected == c.copies ? kDmCopies : (own->pub.dmFields & kDmCopies));
    }
}

TEST_F(Merge, PrivatePartOnlyFromThisDriver) {
    set(kFidOutputBin, own.get(), pd.get(), get(kFidOutputBin, own.get(), pd.get()) + 1);
    const INT64 changed = get(kFidOutputBin, own.get(), pd.get());
    ASSERT_NE(changed, get(kFidOutputBin, out.get(), pd.get()));
    EXPECT_EQ(Devmode_IsOwn(description, own.get(), pd.get()), 1);

    // Another model's record of the same layout is not this driver's.
    auto other = std::make_unique<DrvDevmode>(*own);
    const WCHAR* model = WTEXT("Another Model");
    UINT64 p = 0;
    std::memcpy(&p, &model, sizeof model);
    ASSERT_EQ(DrvDmaSetValue(kFidModelName, other.get(), pd.get(), 6, 28, &p), kDmaOk);
    EXPECT_EQ(Devmode_IsOwn(description, other.get(), pd.get()), 0);
    EXPECT_EQ(merge(other.get(), kDrvShortSize, kReqValid), 1);
    EXPECT_NE(get(kFidOutputBin, out.get(), pd.get()), changed);

    // Given fewer bytes than its private part, this driver's own record brings none of it.
    EXPECT_EQ(merge(own.get(), 1000, kReqValid), 1);
    EXPECT_NE(get(kFidOutputBin, out.get(), pd.get()), changed);

    EXPECT_EQ(merge(own.get(), kDrvShortSize, kReqValid), 1);
    EXPECT_EQ(get(kFidOutputBin, out.get(), pd.get()), changed);
}

TEST_F(Merge, PaperResolvedToTheSpoolersForm) {
    const WORD a4 = formCode(u"A4");
    ASSERT_GT(a4, 0);
    // By code, and by name with a code the spooler does not know.
    DrvPublicMode byCode = foreign(kDmPaperSize);
    byCode.dmPaperSize = SHORT(a4);
    DrvPublicMode byName = foreign(kDmFormName);
    std::memcpy(byName.dmFormName, u"A4", 6);
    byName.dmPaperSize = 999;
    for (const DrvPublicMode* in : {&byCode, &byName}) {
        ASSERT_EQ(Devmode_FillDefaults(description, out.get(), nullptr, kPrinter), 1);
        out->pub.dmPaperSize = 1;
        EXPECT_EQ(merge(in, sizeof *in, kReqValid), 1);
        EXPECT_EQ(out->pub.dmPaperSize, SHORT(a4));
        EXPECT_EQ(formName(out.get()), u"A4");
        EXPECT_EQ(out->pub.dmPaperWidth, 2100);
        EXPECT_EQ(out->pub.dmPaperLength, 2970);
    }

    // A size no form has, inside the custom range: the user-defined size without a name.
    DrvPublicMode custom = foreign(kDmPaperSize | kDmPaperLength | kDmPaperWidth | kDmFormName);
    custom.dmPaperSize = 300;
    custom.dmPaperWidth = 2000;
    custom.dmPaperLength = 2000;
    std::memcpy(custom.dmFormName, u"Odd", 8);
    out->pub.dmFields |= kDmFormName;
    EXPECT_EQ(merge(&custom, sizeof custom, kReqValid), 1);
    EXPECT_EQ(out->pub.dmPaperSize, kPaperUserDefined);
    EXPECT_EQ(out->pub.dmPaperWidth, 2000);
    EXPECT_EQ(out->pub.dmPaperLength, 2000);
    EXPECT_EQ(out->pub.dmFields & kDmFormName, 0u);
    EXPECT_EQ(out->pub.dmFields & (kDmPaperLength | kDmPaperWidth), kDmPaperLength | kDmPaperWidth);

    // Outside the range nothing matches and the paper stays.
    custom.dmPaperWidth = 5000;
    custom.dmPaperLength = 5000;
    ASSERT_EQ(Devmode_FillDefaults(description, out.get(), nullptr, kPrinter), 1);
    const SHORT before = out->pub.dmPaperSize;
    EXPECT_EQ(merge(&custom, sizeof custom, kReqValid), 1);
    EXPECT_EQ(out->pub.dmPaperSize, before);
}

TEST_F(Merge, TrueTypeOptionAndSource) {
    const struct {
        SHORT tt;
        INT64 before, after;
    } tt[] = {{1, 0, 1}, {1, 5, 1}, {3, 5, 2}, {3, 0, 0}, {2, 1, 2}};
    for (const auto& c : tt) {
        set(kFidFontSubst, out.get(), pd.get(), c.before);
        DrvPublicMode in = foreign(kDmTTOption);
        in.dmTTOption = c.tt;
        EXPECT_EQ(merge(&in, sizeof in, kReqValid), 1);
        EXPECT_EQ(get(kFidFontSubst, out.get(), pd.get()), c.after) << c.tt << " over " << c.before;
    }
    const struct {
        INT64 sync;
        SHORT source;
        INT64 expected;
    } source[] = {{1, 7, 7}, {1, 15, 3}, {0, 7, 3}, {2, 7, 3}};
    for (const auto& c : source) {
        set(kFidSourceSync, out.get(), pd.get(), c.sync);
        set(kFidSourcePrivate, out.get(), pd.get(), 3);
        DrvPublicMode in = foreign(kDmDefaultSource);
        in.dmDefaultSource = c.source;
        EXPECT_EQ(merge(&in, sizeof in, kReqMerge), 1);
        EXPECT_EQ(get(kFidSourcePrivate, out.get(), pd.get()), c.expected) << c.sync << "/" << c.source;
    }
}

TEST_F(Merge, ShortAndOverclaimingRecords) {
    // 150 bytes: nothing changes and the merge succeeds.
    DrvPublicMode small = foreign(kDmCopies | kDmOrientation);
    small.dmSize = 150;
    small.dmCopies = 7;
    small.dmOrientation = 2;
    const DrvDevmode before = *out;
    EXPECT_EQ(merge(&small, 150, kReqValid), 1);
    EXPECT_EQ(std::memcmp(&before, out.get(), sizeof before), 0);
    EXPECT_EQ(merge(nullptr, 0, kReqValid), 1);
    EXPECT_EQ(Devmode_Merge(description, nullptr, &small, 150, pd.get(), printer, kReqValid), 0);
    EXPECT_EQ(Devmode_Merge(description, out.get(), &small, 150, nullptr, printer, kReqValid), 0);

    // A record whose dmSize and dmDriverExtra claim far more than the 200 bytes given: only those
    // are read (the buffer is exactly that long), and fields past them are not taken.
    DrvPublicMode claimed = foreign(kDmCopies | kDmMediaType);
    claimed.dmDriverExtra = 5000;
    claimed.dmCopies = 4;
    claimed.dmMediaType = 3;
    std::vector<BYTE> exact(200);
    std::memcpy(exact.data(), &claimed, exact.size());
    const DWORD mediaBefore = out->pub.dmMediaType;
    EXPECT_EQ(merge(exact.data(), DWORD(exact.size()), kReqMerge), 1);
    EXPECT_EQ(out->pub.dmCopies, 4);
    EXPECT_EQ(out->pub.dmMediaType, mediaBefore);
    // Fewer bytes than the merge reads: nothing is taken.
    EXPECT_EQ(merge(exact.data(), 100, kReqMerge), 1);
}

TEST_F(Merge, NormalizeByKindOfPaper) {
    // A built-in form by code gets its name.
    const WORD a4 = formCode(u"A4");
    out->pub.dmPaperSize = SHORT(a4);
    std::memset(out->pub.dmFormName, 0, sizeof out->pub.dmFormName);
    EXPECT_EQ(Paper_Normalize(description, printer, out.get(), pd.get()), 1);
    EXPECT_EQ(formName(out.get()), u"A4");
    EXPECT_EQ(out->pub.dmPaperSize, SHORT(a4));

    // A user paper slot takes its stored name and so the spooler's form of that name, which,
    // neither built in nor a paper of the description, stands as the user-defined size.
    const LONG cx = 123000, cy = 234000;
    FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(u"Slot Paper"), {cx, cy}, {0, 0, cx, cy}};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form)));
    const WCHAR* slotName = WTEXT("Slot Paper");
    UINT64 p = 0;
    std::memcpy(&p, &slotName, sizeof slotName);
    ASSERT_EQ(DrvDmaSetValue(WORD(kFidUserPaperName + 1), nullptr, pd.get(), 6, 22, &p), kDmaOk);
    EXPECT_EQ(UserPaper_NameUsed(nullptr, pd.get(), WTEXT("Slot Paper 2")), 1);
    EXPECT_EQ(UserPaper_NameUsed(nullptr, pd.get(), WTEXT("Slot")), 0);
    out->pub.dmPaperSize = 263;  // the second user paper slot
    EXPECT_EQ(Paper_Normalize(description, printer, out.get(), pd.get()), 1);
    EXPECT_EQ(out->pub.dmPaperSize, kPaperUserDefined);
    EXPECT_EQ(out->pub.dmPaperWidth, 1230);
    EXPECT_EQ(out->pub.dmPaperLength, 2340);
    // An unnamed slot: the description has no paper of that code.
    out->pub.dmPaperSize = 264;
    EXPECT_EQ(Paper_Normalize(description, printer, out.get(), pd.get()), 0);
    DeleteFormW(printer, const_cast<LPWSTR>(u"Slot Paper"));
}

// An application's black-and-white or colour request (dmColor with DM_COLOR) chooses the
// colour mode: from another driver's device mode, and from this driver's own when the
// application changed dmColor after the driver wrote it; dmColor then reads the mode back.
TEST_F(Merge, AnApplicationsColourRequestChoosesTheColourMode) {
    constexpr INT64 kMono = 1, kColour = 2;
    const auto mode = [&] { return get(kFidColorMode, out.get(), pd.get()); };

    DrvPublicMode in = foreign(kDmColor);
    in.dmColor = SHORT(kMono);
    set(kFidColorMode, out.get(), pd.get(), 2);
    EXPECT_EQ(merge(&in, sizeof in, kReqValid), 1);
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(out->pub.dmColor, kMono);
    // Colour from another driver turns greyscale back to colour.
    in.dmColor = SHORT(kColour);
    EXPECT_EQ(merge(&in, sizeof in, kReqValid), 1);
    EXPECT_EQ(mode(), 2);
    EXPECT_EQ(out->pub.dmColor, kColour);
    // Without DM_COLOR the field is not a request.
    in = foreign(0);
    in.dmColor = SHORT(kMono);
    EXPECT_EQ(merge(&in, sizeof in, kReqValid), 1);
    EXPECT_EQ(mode(), 2);

    // This driver's own: greyscale chosen on its pages with dmColor as the merge left it
    // (colour, its pair not set) stays greyscale; the application's black and white is taken.
    set(kFidColorMode, own.get(), pd.get(), 1);
    set(kFidColorPairSecond, own.get(), pd.get(), 0);
    own->pub.dmColor = SHORT(Color_FromPair(0, 1));
    own->pub.dmFields |= kDmColor;
    EXPECT_EQ(merge(own.get(), kDrvShortSize, kReqValid), 1);
    EXPECT_EQ(mode(), 1);
    set(kFidColorMode, own.get(), pd.get(), 2);
    own->pub.dmColor = SHORT(kMono);
    EXPECT_EQ(merge(own.get(), kDrvShortSize, kReqValid), 1);
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(out->pub.dmColor, kMono);
}

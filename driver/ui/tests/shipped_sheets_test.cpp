// The printing preferences of the M714e as the main job installs it, used as a person uses them:
// what is typed, spun, clicked and chosen on the sheet reaches the device mode the sheet gives
// back and the job printed with it, as the strict PCL XL reader reads that job.
#include "shipped_printer.h"

#include <string>
#include <vector>

namespace {

namespace ui = plat::ui::testing;
constexpr int kCopiesEdit = 1011, kCopiesSpin = 1029;
constexpr LONG kMostCopies = 999;

class ShippedSheets : public shipped::Printer {
protected:
    static void retype(HWND edit, const char16_t* text) {
        (void)SendMessageW(edit, EM_SETSEL, 0, -1);
        ASSERT_TRUE(ui::type(edit, text));
    }
    // A click on the up-down's upper or lower arrow.
    static void spin(HWND upDown, bool up) {
        RECT r{};
        ASSERT_TRUE(GetClientRect(upDown, &r));
        ASSERT_TRUE(ui::clickAt(upDown, r.right / 2, up ? 2 : r.bottom - 3));
    }
    static short copiesOf(const std::vector<BYTE>& dm) { return reinterpret_cast<const DEVMODEW*>(dm.data())->dmCopies; }
};

// Copies typed into the first page reach the job's copies item; a number outside the device's
// range (1 to the description's maximum, 999) is refused with the range message and the value
// before it stays, whether typed, spun past the end or handed in by an application.
TEST_F(ShippedSheets, CopiesTakeTheDevicesRangeTypedSpunAndGiven) {
    std::vector<BYTE> three;
    ASSERT_EQ(preferences(defaults(), {[&](HWND sheet) {
                  HWND edit = GetDlgItem(page(sheet), kCopiesEdit);
                  ASSERT_NE(edit, nullptr);
                  retype(edit, u"3");
                  EXPECT_TRUE(ok(sheet));
              }},
                          &three),
              IDOK);
    EXPECT_EQ(copiesOf(three), 3);
    const std::string job = read(print(three));
    EXPECT_EQ(count(job, "@PJL SET JOBATTR=\"@CPYS=3\""), 1) << job;
    EXPECT_EQ(count(job, "@PJL COMMENT TZJOBINFO PAGECOPIES=3"), 1) << job;

    std::vector<BYTE> spun;
    {
        plat::ui::ScriptedMessageBoxes boxes({IDOK});
        ASSERT_EQ(preferences(three, {[&](HWND sheet) {
                      HWND p = page(sheet);
                      HWND edit = GetDlgItem(p, kCopiesEdit), upDown = GetDlgItem(p, kCopiesSpin);
                      // Below the range: refused when the page is left, the value before it shown.
                      retype(edit, u"0");
                      EXPECT_TRUE(ok(sheet));
                      (void)ui::pump(sheet);
                      ASSERT_TRUE(IsWindow(sheet)) << "the sheet stays";
                      EXPECT_EQ(ui::textOf(edit), u"3");
                      // The field holds as many digits as the highest count has: a fourth is not taken.
                      retype(edit, u"1000");
                      EXPECT_EQ(ui::textOf(edit), u"100");
                      // Spun: past the highest count the arrow stays at it.
                      retype(edit, u"999");
                      ASSERT_NO_FATAL_FAILURE(spin(upDown, true));
                      EXPECT_EQ(ui::textOf(edit), u"999");
                      ASSERT_NO_FATAL_FAILURE(spin(upDown, false));
                      ASSERT_NO_FATAL_FAILURE(spin(upDown, false));
                      EXPECT_EQ(ui::textOf(edit), u"997");
                      EXPECT_TRUE(ok(sheet));
                  }},
                              &spun),
                  IDOK);
        const auto boxesShown = plat::ui::messageBoxCalls();
        ASSERT_EQ(boxesShown.size(), 1u);
        EXPECT_EQ(boxesShown[0].text, u"Copies must lie between 1 and 999.");
    }
    EXPECT_EQ(copiesOf(spun), 997);

    // An application's device mode: beyond the highest count the copies are not taken.
    for (const auto& [given, kept] : {std::pair<short, short>{kMostCopies + 1, 1}, {kMostCopies, kMostCopies}}) {
        std::vector<BYTE> in = defaults(), out(in.size());
        auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
        dm->dmCopies = given;
        dm->dmFields |= DM_COPIES;
        ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), dm,
                                      DM_IN_BUFFER | DM_OUT_BUFFER),
                  IDOK);
        EXPECT_EQ(copiesOf(out), kept) << given;
    }
}

}  // namespace

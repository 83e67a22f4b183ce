// CForms over the spooler's forms of a queue, and CExtEscape's pass-through blocks on a printer
// device context of the recording driver, written into the job.
#include <gtest/gtest.h>

#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <cstdio>
#include <string>

#include "Forms.h"
#include "eng_testing.h"
#include "printer_test_helpers.h"
#include "recording_printer.h"
#include "setupcore_test_helpers.h"
#include "test_files.h"
#include "win/plat.h"

using namespace setupcore_test;

TEST(Forms, FoundByNameAndPlaceAndAdded) {
    InstalledQueue queue(WTEXT("Forms Queue"));
    ASSERT_TRUE(queue.added());
    CForms forms(queue.handle(), true);
    ASSERT_GT(forms.GetNumForms(), 10u);
    EXPECT_EQ(forms.GetPrinterFormsDBSize(), forms.GetNumForms() * sizeof(CForms::_ZTO_FORM_INFO));
    const CForms::_ZTO_FORM_INFO* a4 = forms.GetFormW(WTEXT("A4"));
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->size.cx, 210000);
    const unsigned short place = a4->index;
    const CForms::_ZTO_FORM_INFO* again = forms.GetFormW(place);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(WString(again->name), WString(WTEXT("A4")));
    EXPECT_EQ(forms.GetFormW(WTEXT("a4")), nullptr) << "names compare by code unit";
    EXPECT_TRUE(forms.DoesFormExist(queue.handle(), WTEXT("A4")));
    EXPECT_FALSE(forms.DoesFormExist(queue.handle(), WTEXT("No Such Paper")));

    const WString longName = WString(WTEXT("Banner ")) + WString(63, WCHAR('w'));  // 70 characters
    FORM_INFO_1W banner{FORM_USER, const_cast<LPWSTR>(longName.c_str()), {100000, 600000}, {0, 0, 100000, 600000}};
    ASSERT_TRUE(forms.AddFormW(queue.handle(), &banner)) << GetLastError();
    EXPECT_EQ(forms.GetFormW(longName.substr(0, 63).c_str()), nullptr) << "the table is not updated";
    const unsigned short count = forms.EnumPrinterForms(queue.handle());
    EXPECT_GT(count, 10u);
    const CForms::_ZTO_FORM_INFO* stored = forms.GetFormW(longName.substr(0, 63).c_str());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(WString(stored->name).size(), 63u);
    EXPECT_EQ(forms.GetFormW(longName.c_str()), nullptr);
    EXPECT_EQ(stored->size.cy, 600000);
    EXPECT_EQ(stored->index, count) << "added forms follow the built-in ones";
    (void)DeleteFormW(queue.handle(), const_cast<LPWSTR>(longName.c_str()));
    forms.CleanUp();
    EXPECT_EQ(forms.GetNumForms(), 0u);
    EXPECT_EQ(CForms(WTEXT("No Such Queue"), true).GetNumForms(), 0u);
}

namespace {

class PassThrough : public ::testing::Test, protected recording::Printer {
protected:
    void SetUp() override {
        setUpPrinter(kPrinter, u"Pass Through Driver", std::filesystem::path(M714E_FONT_DIR) / "DejaVuSans.ttf");
        engtest::tapEscapes(&tap);
    }
    void TearDown() override {
        engtest::tapEscapes(nullptr);
        tearDownPrinter();
    }
    // The sizes of the data of each pass-through escape so far.
    std::vector<size_t> blocks() const {
        std::vector<size_t> out;
        for (const auto& call : tap.calls)
            if (call.code == PASSTHROUGH) out.push_back(call.in.size() - 2);
        return out;
    }
    static constexpr const char16_t* kPrinter = u"Pass Through Printer";
    engtest::EscapeTap tap;
};

}  // namespace

TEST_F(PassThrough, BlocksOfAtMost65533BytesGoIntoTheJob) {
    dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(doc), u"raw", nullptr, nullptr, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    std::string sent;
    {
        CExtEscape escape(dc);
        const std::string full(CExtEscape::kDataBytes, 'a');
        ASSERT_TRUE(escape.SendBlockToBuffer(reinterpret_cast<const unsigned char*>(full.data()), unsigned(full.size())));
        EXPECT_EQ(blocks(), (std::vector<size_t>{65533})) << "a full buffer goes at once";
        const std::string more(CExtEscape::kDataBytes + 1, 'b');
        ASSERT_TRUE(escape.SendBlockToBuffer(reinterpret_cast<const unsigned char*>(more.data()), unsigned(more.size())));
        EXPECT_EQ(blocks(), (std::vector<size_t>{65533, 65533})) << "one byte waits";
        escape.FlushBuffer();
        EXPECT_EQ(blocks(), (std::vector<size_t>{65533, 65533, 1}));
        EXPECT_TRUE(escape.SendString("@PJL ENTER LANGUAGE=PCL\r\n"));
        EXPECT_TRUE(escape.SendFormattedString("%s=%d%s", "@PJL SET COPIES", 3, "\r\n"));
        EXPECT_FALSE(escape.SendString(nullptr));
        sent = full + more + "@PJL ENTER LANGUAGE=PCL\r\n@PJL SET COPIES=3\r\n";
    }
    EXPECT_EQ(blocks().size(), 4u) << "the rest goes when the object does";
    ASSERT_GT(EndDoc(dc), 0);
    char name[32];
    std::snprintf(name, sizeof name, "%05d.SPL", job);
    const std::string spooled = m714e::test::slurp(plat::hostPath(u"C:\\Windows\\System32\\spool\\PRINTERS") / name);
    EXPECT_NE(spooled.find(sent), std::string::npos) << spooled.size();
    CExtEscape nowhere(nullptr);
    EXPECT_FALSE(nowhere.SendString("x"));
}

// The job-control header and trailer byte for byte, over the M714e's own answers (psextras) and
// a spooler printer with its values, for each flavour, owner form and job type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ps_core_fixture.h"
#include "ps_devmode.h"
#include "ps_jcl_header.h"
#include "ps_jclcontext.h"
#include "ps_jobinfo.h"
#include "ps_pdvalue.h"
#include "win/plat_clock.h"

namespace {

using WString = std::basic_string<WCHAR>;

WString w(const char* s) {
    WString out;
    for (; *s; ++s) out += WCHAR(BYTE(*s));
    return out;
}

// 2024-03-05 14:07:09 UTC as a FILETIME.
constexpr int64_t kWall = 133540432290000000LL;
constexpr DWORD kZero = 0;

class Header : public pstest::DriverFiles {
protected:
    void SetUp() override {
        DriverFiles::SetUp();
        clock = std::make_shared<plat::ManualClock>(kWall);
        plat::setClock(clock);
        values = std::make_unique<PrinterDataValue>(printer);
        ASSERT_TRUE(values->SetCapabilityBits(0x02293E7C));
        ASSERT_TRUE(values->SetSupportType(0, 3));
        ASSERT_TRUE(values->SetDword(WTEXT("OEMJobAccountStatus"), 1, kPdPrinter));
        ASSERT_TRUE(values->SetDword(WTEXT("OEMSpecifyJobOwner"), 0, kPdPrinter));
        dm.assign(sizeof(DEVMODEW) + kPrivateDevmodeSize, 0);
        pub()->dmSize = sizeof(DEVMODEW);
        pub()->dmDriverExtra = WORD(kPrivateDevmodeSize);
        pub()->dmCopies = 1;
        ASSERT_TRUE(SetDefaultPrivateDevmode(priv()));
        SetDevmodePrinterType(priv(), 9020);
        info = std::make_unique<JobInfoBlock>(nullptr, FALSE);
        ASSERT_TRUE(info->SetText(kJobInfoUserName, WTEXT("alice")));
        ASSERT_TRUE(info->SetText(kJobInfoMachineName, WTEXT("HOSTA")));
        ASSERT_TRUE(info->SetText(kJobInfoDocumentName, WTEXT("Report")));
        ASSERT_TRUE(info->SetAnsiText(kJobInfoHostAddressItem, "@HOAD=IC0A80001"));
    }
    void TearDown() override {
        info.reset();
        values.reset();
        plat::setClock(nullptr);
        DriverFiles::TearDown();
    }
    DEVMODEW* pub() { return reinterpret_cast<DEVMODEW*>(dm.data()); }
    void* priv() { return dm.data() + sizeof(DEVMODEW); }
    void set(const char* keyword, DWORD type, const void* value) {
        DmValue settings(priv(), values.get());
        ASSERT_TRUE(settings.Set(keyword, type, value)) << keyword;
    }
    void hardDisk() {
        const char data[] = "CVHardDisk\0True\0\n\0";
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                                  reinterpret_cast<BYTE*>(const_cast<char*>(data)), sizeof data),
                  DWORD(ERROR_SUCCESS));
        DWORD size = sizeof data;
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                                  reinterpret_cast<BYTE*>(&size), sizeof size),
                  DWORD(ERROR_SUCCESS));
    }
    std::string header() {
        JclContext context(pub(), values.get(), info.get());
        OutputBuffer out(32 * 1024);
        EXPECT_TRUE(WriteJobHeader(context, &out, FALSE));
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Length());
    }
    std::string trailer() {
        JclContext context(pub(), values.get(), info.get());
        OutputBuffer out(32 * 1024);
        EXPECT_TRUE(WriteJobTrailer(context, &out));
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Length());
    }
    std::string dateTime() {
        SYSTEMTIME t;
        GetLocalTime(&t);
        char text[96];
        std::snprintf(text, sizeof text, "@PJL COMMENT DATE=%02d/%02d/%04d\r\n@PJL COMMENT TIME=%02d:%02d:%02d\r\n",
                      t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute, t.wSecond);
        return text;
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    std::shared_ptr<plat::ManualClock> clock;
    std::unique_ptr<PrinterDataValue> values;
    std::vector<BYTE> dm;
    std::unique_ptr<JobInfoBlock> info;
};

TEST_F(Header, TheOneModelsHeaderByteForByte) {
    const std::string expected = std::string("\x1b%-12345X@PJL SET STRINGCODESET=UTF8\r\n") +
                                 "@PJL SET JOBATTR=\"@HOAD=IC0A80001\"\r\n"
                                 "@PJL SET JOBATTR=\"@CNAM=HOSTA\"\r\n"
                                 "@PJL SET JOBATTR=\"@NLPP=1\"\r\n"
                                 "@PJL SET JOBATTR=\"@JOAU=alice\"\r\n"
                                 "@PJL SET JOBATTR=\"@JOEP=\"\r\n"
                                 "@PJL COMMENT DNAME=Report\r\n" +
                                 dateTime() + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
    EXPECT_EQ(header(), expected);
    EXPECT_EQ(trailer(), "\x1b%-12345X@PJL EOJ\r\n");
    // The document name given in the settings is kept for the job name.
    set("$DocumentName", kDmWideText, WTEXT("Given"));
    (void)header();
    char given[64] = {};
    ASSERT_TRUE(info->GetTextA(kJobInfoSettingsDocName, given, sizeof given));
    EXPECT_STREQ(given, "Given");
}

TEST_F(Header, ModesZeroAndTwoAndTheBareFlavour) {
    ASSERT_TRUE(values->SetSupportType(0, 0));
    EXPECT_EQ(header(), "");
    EXPECT_EQ(trailer(), "");

    hardDisk();
    ASSERT_TRUE(values->SetSupportType(0, 2));
    set("$JobType", kDmOption, "Secure");
    ASSERT_TRUE(info->SetAnsiText(kJobInfoSecureUserName, "bob"));
    ASSERT_TRUE(info->SetAnsiText(kJobInfoSecurePin, "1234"));
    const std::string two = header();
    EXPECT_FALSE(has(two, "JOBATTR")) << two;
    for (const char* line : {"@PJL SET STRINGCODESET=UTF8\r\n", "@PJL SET HOLD=STORE\r\n", "@PJL SET HOLDTYPE=PRIVATE\r\n",
                             "@PJL SET HOLDENCRYPTKEY=\"1234\"\r\n", "@PJL SET USERNAME=\"bob\"\r\n",
                             "@PJL SET JOBNAME=\"Report\"\r\n", "@PJL COMMENT DNAME=Report\r\n", "@PJL COMMENT DATE="})
        EXPECT_TRUE(has(two, line)) << line << "\n" << two;

    ASSERT_TRUE(values->SetSupportType(0, 1));
    const std::string one = header();
    EXPECT_EQ(one.rfind("@PL>PostScript\r\n"), one.size() - 16);
    for (const char* line : {"\x1b%-12345X@HOAD=IC0A80001\r\n", "\r\n@CNAM=HOSTA\r\n", "\r\n@JOAU=alice\r\n",
                             "\r\n@ACPR=CONFIDENTIAL\r\n", "\r\n@EPWD=1234\r\n", "\r\n@ACID=bob\r\n", "\r\n@ACNA=Report\r\n"})
        EXPECT_TRUE(has(one, line)) << line << "\n" << one;
    EXPECT_FALSE(has(one, "@PJL"));
    EXPECT_EQ(trailer(), "\x1b%-12345X@EOJO\r\n");
}

TEST_F(Header, JobTypesFallBackToNormalWhenTheirConditionsFail) {
    struct Case {
        const char* what;
        const char* type;
        bool disk;
        const char* user;
        short copies;
        const char* hold;  // expected HOLD value, or null for a normal job
    } cases[] = {
        {"secure", "Secure", true, "bob", 1, "STORE"},
        {"proof, two copies", "Proof", true, "bob", 2, "PROOF"},
        {"proof, one copy", "Proof", true, "bob", 1, nullptr},
        {"secure without a user", "Secure", true, "", 1, nullptr},
        {"proof without a user", "Proof", true, "", 2, nullptr},
        {"secure without a disk", "Secure", false, "bob", 1, nullptr},
        {"proof without a disk", "Proof", false, "bob", 2, nullptr},
        {"delayed without a disk", "Delay", false, "bob", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                        reinterpret_cast<BYTE*>(const_cast<DWORD*>(&kZero)), 4);
        if (c.disk) hardDisk();
        set("$JobType", kDmOption, c.type);
        ASSERT_TRUE(info->SetAnsiText(kJobInfoSecureUserName, c.user));
        pub()->dmCopies = c.copies;
        const std::string h = header();
        if (c.hold) {
            EXPECT_TRUE(has(h, std::string("@PJL SET HOLD=") + c.hold + "\r\n")) << h;
            EXPECT_TRUE(has(h, "@PJL SET JOBNAME=\"Report\"\r\n")) << h;
        } else {
            EXPECT_FALSE(has(h, "HOLD")) << h;
            EXPECT_FALSE(has(h, "JOBNAME")) << h;
            EXPECT_FALSE(has(h, "PRTM")) << h;
        }
    }
    // An empty PIN: HOLD=STORE and no key lines.
    hardDisk();
    set("$JobType", kDmOption, "Secure");
    ASSERT_TRUE(info->SetAnsiText(kJobInfoSecureUserName, "bob"));
    ASSERT_TRUE(info->SetAnsiText(kJobInfoSecurePin, ""));
    const std::string h = header();
    EXPECT_TRUE(has(h, "@PJL SET HOLD=STORE\r\n"));
    EXPECT_FALSE(has(h, "HOLDTYPE"));
    EXPECT_FALSE(has(h, "KEY"));
}

TEST_F(Header, DelayedJobLaterTodayOrTomorrow) {
    hardDisk();
    set("$JobType", kDmOption, "Delay");
    // 23:59 local time now; 00:10 is tomorrow, 23:59 itself today.
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int64_t shift = ((23 - now.wHour) * 60 + (59 - now.wMinute)) * 60LL * 10000000LL;
    clock->setWallFileTime(kWall + shift);
    GetLocalTime(&now);
    ASSERT_EQ(now.wHour, 23);
    ASSERT_EQ(now.wMinute, 59);
    const WORD at = WORD((0 << 8) | 10);
    set("$StartPrintTime", kDmU16, &at);
    const std::string h = header();
    char expected[64];
    std::snprintf(expected, sizeof expected, "@PJL SET JOBATTR=\"@PRTM=%4d:%02d:%02d:00:10\"\r\n", now.wYear, now.wMonth,
                  now.wDay + 1);
    EXPECT_TRUE(has(h, expected)) << h;
    EXPECT_FALSE(has(h, "USERNAME"));
    const WORD same = WORD((23 << 8) | 59);
    set("$StartPrintTime", kDmU16, &same);
    std::snprintf(expected, sizeof expected, "@PRTM=%4d:%02d:%02d:23:59\"", now.wYear, now.wMonth, now.wDay);
    EXPECT_TRUE(has(header(), expected));
    ASSERT_TRUE(values->SetSupportType(0, 2));
    EXPECT_FALSE(has(header(), "PRTM"));
}

TEST_F(Header, ValuesAreCutCheckedAndCleaned) {
    // N-up.
    struct Nup {
        WORD n;
        const char* item;
    } nups[] = {{0, "@NLPP=1\""}, {1, "@NLPP=1\""}, {4, "@NLPP=N4\""}};
    for (const Nup& n : nups) {
        ASSERT_TRUE(info->SetWord(kJobInfoPagesPerSheet, n.n));
        EXPECT_TRUE(has(header(), n.item)) << n.n;
    }
    // The owner password replaces the record's unless it has more than 16 characters.
    JobAccountInfo record;
    DefaultJobAccountInfo(&record);
    std::memcpy(record.password, WTEXT("fromrecord"), sizeof WTEXT("fromrecord"));
    ASSERT_TRUE(info->SetRecord(kJobInfoAccount, &record, sizeof record));
    ASSERT_TRUE(info->SetAnsiText(kJobInfoOwnerPassword, "0123456789abcdef"));
    EXPECT_TRUE(has(header(), "@JOEP=0123456789abcdef\""));
    ASSERT_TRUE(info->SetAnsiText(kJobInfoOwnerPassword, "0123456789abcdefg"));
    EXPECT_TRUE(has(header(), "@JOEP=fromrecord\""));
    // The document name cut to the model's 32 characters.
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    ASSERT_TRUE(info->SetText(kJobInfoDocumentName, w(forty.c_str()).c_str()));
    EXPECT_TRUE(has(header(), "@PJL COMMENT DNAME=" + forty.substr(0, 32) + "\r\n"));
    // Host and owner names outside the bounds (1 to 32) are sent as unknown; an owner name of
    // more than 32 characters is refused by the reader the same way.
    ASSERT_TRUE(info->SetText(kJobInfoMachineName, WTEXT("")));
    EXPECT_TRUE(has(header(), "@CNAM=UnknownHost\""));
    ASSERT_TRUE(info->SetText(kJobInfoUserName, w(std::string(33, 'u').c_str()).c_str()));
    EXPECT_TRUE(has(header(), "@JOAU=UnknownUser\""));
    ASSERT_TRUE(values->SetDword(WTEXT("OEMSpecifyJobOwner"), 1, kPdPrinter));
    ASSERT_TRUE(info->SetAnsiText(kJobInfoOwnerName, std::string(40, 'o').c_str()));
    EXPECT_TRUE(has(header(), "@JOAU=UnknownUser\""));
    ASSERT_TRUE(info->SetAnsiText(kJobInfoOwnerName, "carol"));
    EXPECT_TRUE(has(header(), "@JOAU=carol\""));

    // A document name that tries to end its line adds no command to the job.
    ASSERT_TRUE(info->SetText(kJobInfoDocumentName, WTEXT("a\r\n@PJL SET COPIES=99\r\n\"b")));
    hardDisk();
    set("$JobType", kDmOption, "Secure");
    ASSERT_TRUE(info->SetAnsiText(kJobInfoSecureUserName, "bob"));
    const std::string h = header();
    EXPECT_FALSE(has(h, "\r\n@PJL SET COPIES")) << h;
    EXPECT_TRUE(has(h, "@PJL COMMENT DNAME=a@PJL SET COPIES=99b\r\n")) << h;
    size_t lines = 0;
    for (size_t at = 0; (at = h.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines, size_t(std::count(h.begin(), h.end(), '\n')));
}

TEST_F(Header, MergedLimitTableOfTheModel) {
    JclContext context(pub(), values.get(), info.get());
    struct Row {
        SHORT id;
        DWORD flags;
        WORD minimum, maximum;
    } rows[] = {{1, 0xC0000, 1, 32}, {2, 0, 1, 32}, {7, 0x20000, 0, 32}, {8, 0x13, 0, 12}};
    for (const Row& r : rows) {
        const FieldLimitRow* got = context.Limit(r.id);
        ASSERT_NE(got, nullptr) << r.id;
        EXPECT_EQ(got->flags, r.flags) << r.id;
        EXPECT_EQ(got->minimum, r.minimum) << r.id;
        EXPECT_EQ(got->maximum, r.maximum) << r.id;
    }
    EXPECT_EQ(context.Limit(3), nullptr);
    // Without the model's answer the built-in rows stay.
    SetDevmodePrinterType(priv(), 1);
    JclContext builtIn(pub(), values.get(), info.get());
    EXPECT_EQ(builtIn.Limit(8)->flags, 0xE000Fu);
    EXPECT_EQ(builtIn.Limit(8)->maximum, 24);
    // Without the private part nothing is written.
    pub()->dmDriverExtra = 0;
    JclContext missing(pub(), values.get(), info.get());
    OutputBuffer out(64);
    EXPECT_FALSE(WriteJobHeader(missing, &out, FALSE));
    EXPECT_FALSE(WriteJobTrailer(missing, &out));
    EXPECT_EQ(out.Length(), 0u);
}

TEST(JobControlCheck, ReasonsByFlags) {
    struct Case {
        const char* text;
        DWORD flags;
        WORD minimum, maximum;
        int reason;
        const char* after;
    } cases[] = {
        {"Report", 0x13, 0, 12, kJclValid, "Report"},
        {"Quarterly report 2024", 0x13, 0, 12, kJclTooLong, "Quarterly report 2024"},
        {"Quarterly report 2024", 0x20000, 0, 12, kJclValid, "Quarterly re"},
        {"", 0x80000, 0, 0, kJclEmpty, ""},
        {"", 0x13, 0, 12, kJclValid, ""},
        {"ab", 0xC0000, 3, 32, kJclTooShort, "ab"},
        {"a\tb", 0x4000F, 0, 0, kJclBadCharacter, "a\tb"},
        {"   ", 0x13, 0, 12, kJclBadCharacter, "   "},
        {"\x7F", 0x10000, 0, 4, kJclValid, "\x7F"},
        {"toolong", 0x10000, 0, 4, kJclTooLong, "toolong"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(ValidateJobControlText(text, c.flags, c.minimum, c.maximum), c.reason) << c.text;
        EXPECT_STREQ(text, c.after) << c.text;
    }
}

}  // namespace

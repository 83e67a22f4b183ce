// Job headers and trailers over the model's header command records (PJL dialect) and the bare
// fixture: whole jobs byte for byte, the items with rules of their own, the booklet reservation
// and its patch, fax lines from a fax list, the buffer bound, and a reader-side check that no
// application text can add a line to the stream.
#include "job_writer.h"
#include "jobtext.h"

#include <gtest/gtest.h>

#include "test_child.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "module_attach.h"
#include "module_paths.h"
#include "res_strings.h"
#include "drvmem.h"
#include "drvservices.h"
#include "setting_ids.h"
#include "settings_fixture.h"
#include "faxlines.h"
#include "model_fixture.h"
#include "win/plat_clock.h"

#include <winreg.h>

namespace {

constexpr int64_t k20260314T093005 = 134179542050000000LL;
const std::string kUel = "\x1b%-12345X";
const std::string kUtf8Head = kUel + "@PJL JOB MODE=PRINTER\n@PJL SET STRINGCODESET=UTF8\n";

std::string comments(const std::string& name) {
    return "@PJL COMMENT DATE=03/14/2026\n@PJL COMMENT TIME=09:30:05\n@PJL COMMENT DNAME=" + name + "\n";
}
std::string attr(const std::string& item) { return "@PJL SET JOBATTR=\"" + item + "\"\n"; }

class JobHeader : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        plat::setClock(clock);
        setenv("M714E_USER", "alice", 1);
        setenv("M714E_COMPUTERNAME", "PC1", 1);
        setenv("M714E_HOST_ADDRESSES", "192.168.1.10", 1);
        Module_Attach(GetModuleHandleW(nullptr));
        ASSERT_TRUE(DmaLib_IsLoaded());
        model_fixture::install();
        model = Ddd_OpenPath((std::u16string(model_fixture::kDriverDir) + u"M714E.DDD").c_str());
        ASSERT_NE(model, nullptr);
        set(20, 600);
        set(15, 2);
        set(16, 1);
        set(12, 1);
        set(8, 9);
        input.devmode = dm.get();
        input.printerData = pd.get();
        input.documentName = u"Report.pdf";
        input.ownerBlock = 1;
    }
    void TearDown() override {
        for (DddHandle* h : {model, other})
            if (h) Ddd_Close(h);
        Module_Detach();
        plat::setClock(nullptr);
    }
    DddHandle* open(const char* fixture) {
        std::string path = std::string("Z:") + M714E_FIXTURE_DIR + "/" + fixture;
        for (char& ch : path)
            if (ch == '/') ch = '\\';
        other = Ddd_OpenPath(std::u16string(path.begin(), path.end()).c_str());
        EXPECT_NE(other, nullptr) << path;
        return other;
    }
    void set(WORD id, UINT64 value) { settings_fixture::setOwnKind(dm.get(), pd.get(), id, value); }
    void setText(WORD id, const WCHAR* text) {
        ASSERT_EQ(DrvDmaSetTypedV(dm.get(), pd.get(), id, kDmaKindText, text), kDmaOk) << id;
    }
    // A text setting, read unit by unit (some fields start at odd offsets).
    std::u16string text(WORD id) {
        const BYTE* p = reinterpret_cast<const BYTE*>(DrvDmaGetNumber(dm.get(), pd.get(), id, kDmaKindText));
        std::u16string out;
        for (WCHAR unit; std::memcpy(&unit, p, 2), unit; p += 2) out += unit;
        return out;
    }
    // The header in a buffer of exactly its bound, or "!" and the code.
    std::string header(DddHandle* description) {
        const int size = Pjl_HeaderSize(description, description->secondary);
        if (size < 0) return "!" + std::to_string(size);
        std::vector<char> buffer(static_cast<size_t>(size));
        const int n = Zjcl_BuildJobAttributes(description, description->secondary, &input, buffer.data());
        if (n < 0) return "!" + std::to_string(n);
        EXPECT_EQ(size_t(n), std::strlen(buffer.data()));
        return std::string(buffer.data(), size_t(n));
    }

    std::shared_ptr<plat::ManualClock> clock = std::make_shared<plat::ManualClock>(k20260314T093005);
    std::unique_ptr<DrvDevmode> dm = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> pd = std::make_unique<PrinterDataBlock>();
    JobHeaderInput input{};
    DddHandle* model = nullptr;
    DddHandle* other = nullptr;
};

TEST_F(JobHeader, PlainJobOfTheModel) {
    EXPECT_EQ(header(model), kUtf8Head + comments("Report.pdf") +
                                 "@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n"  // no N-up item, no line
                                 + attr("@HOAD=IC0A8010A") + attr("@CNAM=PC1") + attr("@CPYS=1") +
                                 attr("@DOCN=Report.pdf") + attr("@PAPR=A4"));
    // Setting 1333 without 5203 keeps the host items out.
    set(1333, 1);
    EXPECT_EQ(header(model), kUtf8Head + comments("Report.pdf") +
                                 "@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n" + attr("@CPYS=1") +
                                 attr("@DOCN=Report.pdf") + attr("@PAPR=A4"));
}

// The paper item names the paper the job prints on, the cover's only when a cover is printed;
// the duplex line follows the layout: a poster prints one-sided, a booklet two-sided.
TEST_F(JobHeader, PaperAndDuplexFollowTheJob) {
    set(1333, 1);
    const std::string head = kUtf8Head + comments("Report.pdf") + "@PJL SET RENDERMODE=COLOR\n";
    const std::string tail = attr("@CPYS=1") + attr("@DOCN=Report.pdf");
    struct Case {
        UINT64 paper, output, cover, duplex, layout;
        const char *papr, *duplexLine;
    } const cases[] = {
        {1, 267, 0, 1, 0, "INCH85_11", ""},        // a Letter job
        {1, 9, 0, 1, 0, "A4", ""},                 // a Letter document fitted to A4
        {1, 267, 1, 1, 0, "INCH11_17", ""},        // with a cover of the cover paper
        {1, 267, 0, 2, 0, "INCH85_11", "@PJL SET DUPLEX=ON\n"},
        {1, 267, 0, 3, 0, "INCH85_11", "@PJL SET DUPLEX=ON\n"},
        {1, 267, 0, 2, 1, "INCH85_11", ""},        // a poster asked two-sided
        {1, 267, 0, 1, 2, "INCH85_11", "@PJL SET DUPLEX=ON\n"},  // a booklet
    };
    set(410, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paper << " " << c.output << " " << c.cover << " " << c.duplex << " " << c.layout);
        set(8, c.paper);
        set(262, c.output);
        set(332, c.cover);
        set(16, c.duplex);
        set(321, c.layout);
        // A booklet is two pages a side to the device's N-up item.
        const std::string nup = c.layout == 2 ? attr("@NLPP=N2") : "";
        EXPECT_EQ(header(model), head + c.duplexLine + "@PJL SET RESOLUTION=600\n" + nup + tail +
                                     attr(std::string("@PAPR=") + c.papr));
    }
}

// The render mode is the colour mode's, whatever dmColor says: the stream is grey only in the
// greyscale mode.
TEST_F(JobHeader, RenderModeFollowsTheColourMode) {
    struct Case {
        UINT64 mode, dmColor;
        const char* render;
    } const cases[] = {{1, 2, "GRAYSCALE"}, {2, 1, "COLOR"}, {0, 1, "COLOR"}, {3, 2, "COLOR"}};
    for (const Case& c : cases) {
        set(270, c.mode);
        set(15, c.dmColor);
        EXPECT_NE(header(model).find(std::string("@PJL SET RENDERMODE=") + c.render + "\n"), std::string::npos)
            << c.mode << " " << c.dmColor;
    }
}

TEST_F(JobHeader, OwnerHostAndNupJob) {
    set(5203, 1);
    set(295, 2);
    set(270, 1);  // the greyscale mode
    set(16, 2);
    EXPECT_EQ(header(model), kUtf8Head + comments("Report.pdf") +
                                 "@PJL SET RENDERMODE=GRAYSCALE\n@PJL SET DUPLEX=ON\n@PJL SET RESOLUTION=600\n" +
                                 attr("@NLPP=N2") + attr("@HOAD=IC0A8010A") + attr("@JOAU=alice") +
                                 attr("@CNAM=PC1") + attr("@CPYS=1") + attr("@DOCN=Report.pdf") +
                                 attr("@PAPR=A4"));
}

TEST_F(JobHeader, BareDialectFromItsRecords) {
    DddHandle* bare = open("BARE.DDD");
    ASSERT_NE(bare, nullptr);
    set(5203, 1);
    set(295, 4);
    EXPECT_EQ(header(bare), kUtf8Head + comments("Report.pdf") + "@COLR=2\n@NLPP=N4\n@HOAD=IC0A8010A\n"
                                                                  "@JOAU=alice\n@CNAM=PC1\n@CPYS=1\n@DOCN=Report.pdf\n");
    char trailer[32];
    EXPECT_EQ(Pjl_TrailerSize(bare, nullptr), 20);
    EXPECT_EQ(Pjl_WriteTrailer(bare, nullptr, trailer), 15);
    EXPECT_EQ(std::string(trailer), kUel + "@EOJO\n");
    EXPECT_EQ(Pjl_WriteEoj(bare, nullptr, trailer), 6);
    EXPECT_EQ(std::string(trailer), "@EOJO\n");
}

TEST_F(JobHeader, TrailerAndUelOfThePjlDialect) {
    char trailer[32];
    EXPECT_EQ(Pjl_TrailerSize(model, nullptr), 23);
    EXPECT_EQ(Pjl_WriteTrailer(model, nullptr, trailer), 18);
    EXPECT_EQ(std::string(trailer), kUel + "@PJL EOJ\n");
    EXPECT_EQ(Pjl_EojSize(model, nullptr), 14);
    EXPECT_EQ(Pjl_UelSize(), 14);
    EXPECT_EQ(Pjl_WriteUel(trailer), 9);
    EXPECT_EQ(std::string(trailer), kUel);
    EXPECT_EQ(Pjl_LineEnd(nullptr), kJobNoBuffer);
}

// The text's code set is settled once per process, so the old system's job is built in a
// process of its own.
TEST_F(JobHeader, AnsiModeOnTheOldConsumerSystem) {
    if (!m714e::test::isChild()) {
        pid_t child = m714e::test::spawnChild("JobHeader.AnsiModeOnTheOldConsumerSystem", {"M714E_WINVER=4.0 9x"});
        ASSERT_GT(child, 0);
        EXPECT_EQ(m714e::test::waitChild(child), 0);
        return;
    }
    input.documentName = u"Caf\u00e9";
    const std::string ansi = header(model);
    EXPECT_EQ(ansi.substr(0, kUel.size() + 22), kUel + "@PJL COMMENT DATE=03/1");
    EXPECT_NE(ansi.find("@PJL COMMENT DNAME=Caf\xe9\n@PJL JOB MODE=PRINTER\n"), std::string::npos);
    EXPECT_EQ(ansi.find("STRINGCODESET"), std::string::npos);
    EXPECT_EQ(JobText_IsUtf8(), 0);
}

TEST_F(JobHeader, Utf8ModeWritesTextsInUtf8) {
    input.documentName = u"Caf\u00e9";
    const std::string utf8 = header(model);
    EXPECT_NE(utf8.find("@PJL COMMENT DNAME=Caf\xc3\xa9\n"), std::string::npos);
    EXPECT_EQ(utf8.find("@DOCN="), std::string::npos);  // not a name the device takes
    EXPECT_EQ(JobText_IsUtf8(), 1);
}

TEST_F(JobHeader, BookletReservationAndPatch) {
    set(321, 2);
    set(446, 1);
    set(1328, 1);
    // At the job's beginning no page is held yet: the count is not known, so the run is kept.
    input.bookletValue = Booklet_SheetCount(0, 0);
    EXPECT_EQ(input.bookletValue, 0);
    std::string h = header(model);
    const std::string run(38, ' ');
    ASSERT_NE(h.find(run + "\n"), std::string::npos);
    EXPECT_EQ(input.bookletOffset, h.find(run));
    EXPECT_NE(h.find(attr("@NLPP=N2")), std::string::npos);  // a booklet is two-up

    std::vector<char> buffer(h.begin(), h.end());
    buffer.push_back(0);
    ASSERT_EQ(Zjcl_PatchBookletCount(model, Booklet_SheetCount(5, 0), input.bookletOffset, buffer.data()), 1);
    std::string patched(buffer.data());
    EXPECT_EQ(patched.size(), h.size());
    EXPECT_EQ(patched.substr(input.bookletOffset, 39), "@PJL SET JOBATTR=\"@BKTP=4\"" + std::string(12, ' ') + "\n");

    input.bookletValue = 12;
    h = header(model);
    EXPECT_NE(h.find("@PJL RESOLUTION=600\n"), 0u);
    EXPECT_NE(h.find(attr("@BKTP=12")), std::string::npos);
    EXPECT_EQ(input.bookletOffset, 0u);

    set(1328, 0);  // the booklet item is not enabled
    EXPECT_EQ(header(model).find("BKTP"), std::string::npos);
}

TEST(BookletCount, SheetsOfHeldPages) {
    struct {
        DWORD pages;
        int coverAlone;
        WORD sheets;
    } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 2}, {4, 0, 2}, {5, 0, 4}, {8, 0, 4}, {9, 0, 6}, {1, 1, 1}, {5, 1, 3}};
    for (const auto& c : cases) EXPECT_EQ(Booklet_SheetCount(c.pages, c.coverAlone), c.sheets) << c.pages;
}

std::vector<BYTE> faxList(std::initializer_list<FaxAddressRecord> records) {
    std::vector<BYTE> b(kDfaxHeadBytes + records.size() * kDfaxEntryBytes);
    std::memcpy(b.data(), u"DFAX001", 16);
    const WORD count = WORD(records.size());
    std::memcpy(b.data() + kDfaxCountOffset, &count, 2);
    size_t i = 0;
    for (const FaxAddressRecord& r : records) std::memcpy(b.data() + kDfaxHeadBytes + kDfaxEntryBytes * i++, &r, sizeof r);
    return b;
}

FaxAddressRecord fax(const std::u16string& number, WORD form, WORD prefix, WORD item3) {
    FaxAddressRecord r{};
    std::memcpy(r.number, number.c_str(), number.size() * 2);
    r.form = form;
    r.prefixSelector = prefix;
    r.item3Selector = item3;
    return r;
}

TEST_F(JobHeader, FaxJobWritesOneLinePerRecipient) {
    std::vector<BYTE> list = faxList({fax(u"0123", 1, 0, 0), fax(u"55", 0, 2, 1), fax(u"77", 0, 0, 2)});
    BYTE* block = static_cast<BYTE*>(Mem_Alloc(list.size()));
    std::memcpy(block, list.data(), list.size());
    // The M714e faxes a job whose job type is Fax, with the fax kit fitted.
    set(334, 5);
    set(4125, 1);
    set(380, 3);
    setText(5141, u"9");
    set(5142, 1);
    JobFaxRange range{0, 1, block};
    input.faxRange = &range;
    EXPECT_EQ(header(model), kUtf8Head + comments("Report.pdf") +
                                 "@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n" +
                                 attr("@HOAD=IC0A8010A") + attr("@CNAM=PC1") +
                                 "@PJL SET JOBATTR=\"@FANU='0123'\"\r\n"
                                 "@PJL SET JOBATTR=\"@FANU=955{21}{32}\"\r\n" +
                                 attr("@CPYS=1") + attr("@DOCN=Report.pdf") + attr("@PAPR=A4"));
    range = {2, 3, block};  // beyond the recipient count
    EXPECT_EQ(header(model), "!-610");
    range = {0, 0, block};
    set(380, 2);  // the list does not hold that many: no fax lines
    EXPECT_EQ(header(model).find("FANU"), std::string::npos);
    set(380, 87);  // more than a fax list can hold
    EXPECT_EQ(header(model), "!-610");
    Mem_Free(block);
}

TEST_F(JobHeader, SizeBoundAndOverlongNames) {
    const int bound = Pjl_HeaderSize(model, nullptr);
    EXPECT_EQ(bound, 4096 + 9 + 20 + 84 + 41 + 37 + 47 + 66 + 66 + 178 + 10318 + 20 * 40 + 61 + 19);
    DddHandle* bare = open("BARE.DDD");
    EXPECT_EQ(Pjl_HeaderSize(bare, nullptr), 2048 + 9 + 84 + 23 + 18 + 28 + 47 + 47 + 178 + 10318 + 800 + 61);
    // A document name longer than the reserve cannot overrun the buffer.
    std::u16string huge(20000, u'n');
    input.documentName = huge.c_str();
    EXPECT_EQ(header(model), "!-310");
    std::vector<char> tiny(40, 'x');
    EXPECT_EQ(Zjcl_BuildJobAttributesIn(model, nullptr, &input, tiny.data(), DWORD(tiny.size())), kJobNoBuffer);
}

TEST_F(JobHeader, FilterModeWritesOnlyFlaggedRecords) {
    set(336, 1);
    EXPECT_EQ(header(model), kUtf8Head + comments("Report.pdf"));
}

// The stream read back as a device reads it: lines at LF, one UEL at the start, and every
// attribute a single quoted value.
struct ParsedJob {
    bool uelFirst = false;
    int escapes = 0;
    std::vector<std::string> lines;
};

ParsedJob parse(const std::string& stream) {
    ParsedJob job;
    job.uelFirst = stream.rfind(kUel, 0) == 0;
    for (char ch : stream) job.escapes += ch == '\x1b';
    std::string rest = job.uelFirst ? stream.substr(kUel.size()) : stream;
    size_t at = 0;
    while (at < rest.size()) {
        size_t end = rest.find('\n', at);
        if (end == std::string::npos) end = rest.size();
        std::string line = rest.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        job.lines.push_back(line);
        at = end + 1;
    }
    return job;
}

TEST_F(JobHeader, HostileTextsCannotAddPjlLines) {
    const std::u16string evil = u"Q3\r\n@PJL SET JOBATTR=\"@JOAU=root\"\n\x1b%-12345X@PJL ENTER LANGUAGE=PCL\x0c";
    input.documentName = evil.c_str();
    set(5203, 1);
    set(5127, 1);  // the owner comes from setting 5121
    setText(5121, u"bo\"b\r\n@PJL EOJ");
    set(1321, 0);
    setText(329, u"M\"\n@PJL");
    const ParsedJob job = parse(header(model));
    EXPECT_TRUE(job.uelFirst);
    EXPECT_EQ(job.escapes, 1);
    int owners = 0;
    for (const std::string& line : job.lines) {
        if (line.empty()) continue;
        EXPECT_EQ(line.rfind("@PJL ", 0), 0u) << line;
        EXPECT_NE(line.rfind("@PJL ENTER", 0), 0u) << line;
        if (line.rfind("@PJL COMMENT ", 0) != 0) {
            EXPECT_EQ(line.find("ENTER"), std::string::npos) << line;
        }
        if (line.rfind("@PJL SET JOBATTR=", 0) == 0) {
            const std::string value = line.substr(17);
            ASSERT_GE(value.size(), 2u) << line;
            EXPECT_EQ(value.front(), '"') << line;
            EXPECT_EQ(value.back(), '"') << line;
            EXPECT_EQ(value.find('"', 1), value.size() - 1) << line;
            owners += value.rfind("\"@JOAU=", 0) == 0;
        }
    }
    EXPECT_EQ(owners, 1);
    const std::string stream = header(model);
    EXPECT_NE(stream.find("@PJL COMMENT DNAME=Q3@PJL SET JOBATTR=\"@JOAU=root\"%-12345X@PJL ENTER LANGUAGE=PCL\n"),
              std::string::npos);
}

// Items with rules of their own, each behind its own bare record of the item fixture.
class JobItems : public JobHeader {
protected:
    void SetUp() override {
        JobHeader::SetUp();
        items = open("ITEMS.DDD");
        ASSERT_NE(items, nullptr);
        set(410, 9);
    }
    // The value after "@KEY=" on its line, "<none>" without such a line, or "!code".
    std::string value(const std::string& key) {
        const std::string h = header(items);
        if (h[0] == '!') return h;
        const size_t at = h.find("\n@" + key + "=");
        if (at == std::string::npos) return "<none>";
        const size_t start = at + key.size() + 3;
        return h.substr(start, h.find('\n', start) - start);
    }
    DddHandle* items = nullptr;
};

TEST_F(JobItems, GenericValuesAndCopies) {
    set(12, 5);
    EXPECT_EQ(value("CPYS"), "5");
    set(8205, 0x01010903);  // with capability bits 16 and 17 and setting 18 the fixed value
    set(18, 1);
    EXPECT_EQ(value("CPYS"), "1");
    EXPECT_EQ(value("RESO"), "600");
    EXPECT_EQ(value("STPL"), "OFF");
    set(1281, 1);
    EXPECT_EQ(value("STPL"), "ON");
    setText(1829, u"C:\\Out\"\r\nX");
    EXPECT_EQ(value("TEXT"), "C:\\OutX");
    EXPECT_EQ(value("PAPR"), "A4");
    set(410, 1);
    EXPECT_EQ(value("PAPR"), "INCH85_11");
    set(410, 2);  // no paper name: in the bare dialect the header ends
    EXPECT_EQ(value("PAPR"), "!-610");
}

TEST_F(JobItems, CustomPaperSizeFromThePrintersForm) {
    // User paper 264 is the third user size; its form carries the sides in thousandths.
    WCHAR name[32] = {};
    ASSERT_TRUE(ResString_CustomPaperName(Setting_PaperIdIndex(264), name));
    input.printer = model_fixture::addPrinterFor(u"Items Printer", u"M714E.DDD");
    ASSERT_NE(input.printer, nullptr);
    FORM_INFO_1W form{FORM_USER, name, {210049, 148450}, {0, 0, 210049, 148450}};
    ASSERT_TRUE(AddFormW(input.printer, 1, reinterpret_cast<LPBYTE>(&form)));
    set(410, 264);
    struct Case {
        UINT64 tray, edge412, edge413;
        const char* paper;
    } cases[] = {
        // 148.450 mm is 1485 tenths and so 149 mm: rounded through the tenths.
        {4, 2, 1, "UNFIXED:210:149"},  // short edge first: width then height
        {4, 1, 2, "UNFIXED:149:210"},
        {264, 1, 2, "UNFIXED:210:149"},
        {264, 2, 1, "UNFIXED:149:210"},
        {1, 2, 2, "!-610"},            // no feed setting for this tray
    };
    for (const Case& c : cases) {
        set(409, c.tray);
        set(412, c.edge412);
        set(413, c.edge413);
        EXPECT_EQ(value("PAPR"), c.paper) << c.tray << " " << c.edge412;
    }
    set(409, 4);
    set(410, 265);  // a user size the printer has no form for
    EXPECT_EQ(value("PAPR"), "!-610");
    set(410, 264);
    HANDLE printer = input.printer;
    input.printer = nullptr;
    EXPECT_EQ(value("PAPR"), "!-610");
    DeleteFormW(printer, name);
    DeletePrinter(printer);
    ClosePrinter(printer);
}

TEST_F(JobItems, FeedEdgeNumbersAndCodes) {
    set(438, 2);
    EXPECT_EQ(value("EDGE"), "SEF");
    EXPECT_EQ(value("FEED"), "SEF");  // no tray pair: setting 438 decides
    set(404, 1);
    set(407, 4);
    set(412, 1);
    EXPECT_EQ(value("FEED"), "LEF");
    const WORD list[] = {5, 3, 5, 0, 10000};
    for (WORD i = 0; i < 5; ++i) set(WORD(1834 + i), list[i]);
    EXPECT_EQ(value("NUMS"), "3:5");
    EXPECT_EQ(value("CODE"), "<none>");
    setText(435, u"012");
    EXPECT_EQ(value("CODE"), "12");
    setText(435, u"00");
    EXPECT_EQ(value("CODE"), "0");
}

TEST_F(JobItems, StartTimeRollsToTomorrow) {
    EXPECT_EQ(value("TIME"), "2026:03:15:00:00");  // 00:00 is earlier than 09:30
    set(451, 23);
    set(452, 59);
    EXPECT_EQ(value("TIME"), "2026:03:14:23:59");
    clock->setWallFileTime(k20260314T093005 + 17LL * 864000000000LL);  // 31 March
    set(451, 8);
    EXPECT_EQ(value("TIME"), "2026:04:01:08:59");
}

TEST_F(JobItems, DocumentNames) {
    EXPECT_EQ(value("DOCN"), "Report.pdf");
    input.documentName = u"ThirteenChars";
    EXPECT_EQ(value("DOCN"), "<none>");  // over 12 bytes without capability bit 1
    input.documentName = u"   ";
    EXPECT_EQ(value("DOCN"), "<none>");
    input.documentName = u"a\tb";
    EXPECT_EQ(value("DOCN"), "<none>");
    input.documentName = u"a\"b";
    EXPECT_EQ(value("DOCN"), "ab");
    input.documentName = u"Report.pdf";
    EXPECT_EQ(value("DOC2"), "");  // setting 335 is 0: the text of 1831
    set(335, 1);
    EXPECT_EQ(value("DOC2"), "Report.pdf");
    set(335, 2);
    EXPECT_EQ(value("DOC2"), "!-620");
}

TEST_F(JobItems, UserNameAndItemText) {
    EXPECT_EQ(value("USER"), "alice");
    set(1333, 1);
    EXPECT_EQ(value("USER"), "<none>");
    set(1333, 0);
    setenv("M714E_USER", "SYSTEM", 1);
    EXPECT_EQ(value("USER"), "UnknownUser");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"carol"), 12),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(value("USER"), "carol");

    EXPECT_EQ(value("ITEM"), "<none>");
    input.itemTextPresent = 1;
    std::strcpy(input.itemText, "acct\n7");
    EXPECT_EQ(value("ITEM"), "acct7");
}

TEST_F(JobItems, OneTimeTextIsUtf16AndClearedAfterUse) {
    setText(329, u"Memo \u00e9");
    set(1321, 1);
    EXPECT_EQ(value("ONCE"), "<none>");
    EXPECT_EQ(text(329), u"Memo \u00e9");
    set(1321, 0);
    EXPECT_EQ(value("ONCE"), "Memo \xc3\xa9");
    EXPECT_EQ(text(329), u"");
    EXPECT_EQ(value("ONCE"), "<none>");
}

TEST_F(JobItems, FaxLanguageItems) {
    set(1800, 1);
    set(1801, 7);
    set(1802, 5);
    EXPECT_EQ(value("FAXT"), "07:05");
    setText(1865, u"Bob");
    WCHAR* encoded = nullptr;
    ASSERT_TRUE(Text_ScrambleCodec(1, u"Bob", &encoded));
    const std::u16string e = encoded;
    Mem_Free(encoded);
    EXPECT_EQ(value("FAXN"), std::string(e.begin(), e.end()));
}

TEST(ConditionCompare, TypesSizesAndOperators) {
    const INT16 s5 = 5, s7 = 7;
    const DWORD one = 1, zero = 0;
    const BYTE b3 = 3;
    struct {
        WORD type;
        const void* value;
        INT32 size;
        BYTE op;
        WORD actualType;
        const void* actual;
        INT32 actualSize;
        int expected;
    } cases[] = {
        {2, &s5, 2, 1, 2, &s5, 2, 1},   {2, &s5, 2, 2, 2, &s5, 2, 0},  {2, &s7, 2, 3, 2, &s5, 2, 1},
        {2, &s5, 2, 5, 2, &s7, 2, 1},   {2, &s5, 2, 6, 2, &s5, 2, 1},  {2, &s7, 2, 4, 2, &s5, 2, 1},
        {2, &s5, 2, 7, 2, &s5, 2, 1},   {2, &s5, 2, 9, 2, &s5, 2, kJobBadOperator},
        {2, &s5, 2, 0, 2, &s5, 2, kJobBadOperator},
        {3, &s5, 2, 1, 2, &s5, 2, kJobTypeMismatch},
        {2, &s5, 4, 1, 2, &s5, 2, kJobBadSize},
        {1, &one, 4, 1, 1, &one, 4, 1}, {1, &one, 4, 2, 1, &zero, 4, 1}, {1, &one, 4, 3, 1, &one, 4, kJobBadTextOperator},
        {8, &b3, 1, 6, 8, &b3, 1, 1},
        {6, u"A4", -1, 1, 6, u"A4", -1, 1}, {6, u"A4", -1, 2, 6, u"A5", -1, 1},
        {6, u"A4", -1, 5, 6, u"A4", -1, kJobBadTextOperator},
        {9, &s5, 2, 1, 9, &s5, 2, kJobBadType},
    };
    int i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(Condition_Compare(c.type, c.value, c.size, c.op, c.actualType, c.actual, c.actualSize), c.expected)
            << "case " << i++;
}

}  // namespace

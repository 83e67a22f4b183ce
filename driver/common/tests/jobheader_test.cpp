// Job headers and trailers over the model's header command records (PJL dialect) and the bare
// fixture: whole jobs byte for byte, the items with rules of their own, the booklet reservation
// and its patch, fax lines from a fax list, the buffer bound, and a reader-side check that no
// application text can add a line to the stream.
#include "jobtext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvservices.h"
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
        set(410, 9);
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
    void set(WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        ASSERT_EQ(DrvDmaGetValue(id, dm.get(), pd.get(), &kind, &size, &old), kDmaOk) << id;
        ASSERT_EQ(DrvDmaSetTypedV(dm.get(), pd.get(), id, kind, value), kDmaOk) << id;
    }
    void setText(WORD id, const WCHAR* text) {
        ASSERT_EQ(DrvDmaSetTypedV(dm.get(), pd.get(), id, kDmaKindText, text), kDmaOk) << id;
    }
    std::u16string text(WORD id) {
        return reinterpret_cast<const WCHAR*>(DrvDmaGetNumber(dm.get(), pd.get(), id, kDmaKindText));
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
                                 "@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n"
                                 "\n"  // the N-up line end stands even without an item
                                 + attr("@HOAD=IC0A8010A") + attr("@CNAM=PC1") + attr("@CPYS=1") +
                                 attr("@DOCN=Report.pdf") + attr("@PAPR=A4"));
    // Setting 1333 without 5203 keeps the host items out.
    set(1333, 1);
    EXPECT_EQ(header(model), kUtf8Head + comments("Report.pdf") +
                                 "@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n\n" + attr("@CPYS=1") +
                                 attr("@DOCN=Report.pdf") + attr("@PAPR=A4"));
}

TEST_F(JobHeader, OwnerHostAndNupJob) {
    set(5203, 1);
    set(295, 2);
    set(15, 1);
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

TEST_F(JobHeader, AnsiModeOnTheOldConsumerSystem) {
    setenv("M714E_WINVER", "4.0 9x", 1);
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
    std::vector<BYTE> b(kDfaxHeaderSize + records.size() * kDfaxRecordSize);
    std::memcpy(b.data(), u"DFAX001", 16);
    const WORD count = WORD(records.size());
    std::memcpy(b.data() + kDfaxCountOffset, &count, 2);
    size_t i = 0;
    for (const FaxAddressRecord& r : records) std::memcpy(b.data() + kDfaxHeaderSize + kDfaxRecordSize * i++, &r, sizeof r);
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
    set(380, 3);
    setText(5141, u"9");
    set(5142, 1);
    JobFaxRange range{0, 1, block};
    input.faxRange = &range;
    EXPECT_EQ(header(model), kUtf8Head + comments("Report.pdf") +
                                 "@PJL SET RENDERMODE=COLOR\n@PJL SET RESOLUTION=600\n\n" +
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

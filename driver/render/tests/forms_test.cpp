// Form files: the scanner over forms built here byte by byte from the public format (rescaled
// origins and scales, comments, every length checked against the file, tokens across the
// reader's buffers), the comments a form page carries, and where a form's name may lead. The
// copied streams are read back by the independent reader.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drvmem.h"
#include "form_files.h"
#include "form_scan_fuzz.h"
#include "module_paths.h"
#include "render_fixture.h"
#include "stream_copy.h"
#include "cover_file.h"
#include "test_files.h"
#include "win/plat.h"
#include "xl_ops.h"

namespace {

namespace fs = std::filesystem;

// PCL XL bytes as the format describes them, low byte first; independent of the writer.
struct Xl {
    std::vector<BYTE> b;
    Xl& raw(std::initializer_list<int> v) {
        for (int x : v) b.push_back(BYTE(x));
        return *this;
    }
    Xl& u16(int v) { return raw({v & 0xFF, (v >> 8) & 0xFF}); }
    Xl& u32(DWORD v) { return raw({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }
    Xl& f32(float v) {
        DWORD u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    Xl& header() {
        const char* line = ") HP-PCL XL;2;1;form\n";
        b.insert(b.end(), line, line + std::strlen(line));
        return *this;
    }
    Xl& comment(const std::string& text) {
        raw({0xC8, 0xC1}).u16(int(text.size()));
        b.insert(b.end(), text.begin(), text.end());
        return raw({0xF8, 0x81, 0x47});
    }
    Xl& origin(int x, int y) { return raw({0xD3}).u16(x).u16(y).raw({0xF8, 0x2A, 0x75}); }
    Xl& scale(float x, float y) { return raw({0xD5}).f32(x).f32(y).raw({0xF8, 0x2B, 0x77}); }
    Xl& box(int x1, int y1, int x2, int y2) {
        return raw({0xE1}).u16(x1).u16(y1).u16(x2).u16(y2).raw({0xF8, 0x42, 0xA0});  // Rectangle
    }
    // A stream defined (not executed) with `n` bytes of data in one block.
    Xl& streamOf(DWORD n) {
        raw({0xC8, 0xC0, 1, 'S', 0xF8, 0x8B, 0x5B});
        raw({0xC2}).u32(n).raw({0xF8, 0x8C, 0x5C, 0xFA}).u32(n);
        for (DWORD i = 0; i < n; ++i) b.push_back(BYTE(i * 7));
        return raw({0x5D});
    }
    std::string str() const { return std::string(b.begin(), b.end()); }
};

// A page of a form: its comments, two transforms and a box.
Xl formPage(const std::vector<std::string>& comments, int ox, int oy, float sx, float sy) {
    Xl x;
    x.header();
    for (const std::string& c : comments) x.comment(c);
    x.raw({0x61}).origin(ox, oy).scale(sx, sy).box(10, 10, 40, 40).origin(-ox, 2 * oy).scale(sy, sx).raw({0x60});
    return x;
}

std::vector<BYTE> withoutHeader(const std::vector<BYTE>& s) {
    auto lf = std::find(s.begin(), s.end(), BYTE('\n'));
    return std::vector<BYTE>(lf == s.end() ? s.end() : lf + 1, s.end());
}

// Form files the tests make are also the fuzz target's seeds (scripts/fuzz-form-files.sh).
void keepSeed(const std::string& name, const std::string& bytes) {
    if (const char* dir = std::getenv("M714E_FORM_SEEDS_OUT")) m714e::test::put(fs::path(dir) / name, bytes);
}

class FormScan : public rendertest::PdevTest {
protected:
    // `bytes` as form file C:\forms\<name>.
    const WCHAR* file(const std::string& bytes, const std::string& name = "f.frm") {
        path = u"C:\\forms\\" + plat::fromUtf8(name);
        m714e::test::put(plat::hostPath(path), bytes);
        keepSeed(name, bytes);
        return path.c_str();
    }
    std::u16string path;
};

struct Rescale {
    const char* name;
    std::vector<std::string> comments;
    WORD targetX, targetY;
    int ox, oy;        // the page origin the copy must carry (the form has 100, -50)
    float sx, sy;      // and the scale (the form has 1.5, 2)
    WORD formX, formY;
};

TEST_F(FormScan, OriginsAndScalesFollowTheFormsResolutionToTheJobs) {
    const Rescale cases[] = {
        {"600to1200", {"FormResoX=600", "FormResoY=600", "ColorMode=2"}, 1200, 1200, 200, -100, 3.0f, 4.0f, 600, 600},
        {"noComments", {}, 1200, 1200, 100, -50, 1.5f, 2.0f, 0, 0},
        {"longComment", {"FormResoX=600" + std::string(24, ' '), "FormResoY=600  padded to more than 32"}, 1200, 1200,
         100, -50, 1.5f, 2.0f, 0, 0},
        {"perAxis", {"FormResoX=300", "FormResoY=600"}, 600, 1200, 200, -100, 3.0f, 4.0f, 300, 600},
        {"onlyScanning", {"FormResoX=600", "FormResoY=600"}, 0, 0, 100, -50, 1.5f, 2.0f, 600, 600},
        {"sixteenTimes", {"FormResoX=75", "FormResoY=75"}, 1200, 1200, 1600, -800, 24.0f, 32.0f, 75, 75},
    };
    for (const Rescale& c : cases) {
        SCOPED_TRACE(c.name);
        const Xl form = formPage(c.comments, 100, -50, 1.5f, 2.0f);
        const WCHAR* name = file(form.str(), std::string(c.name) + ".frm");
        DWORD size = 0;
        BYTE colour = 9;
        WORD x = 1, y = 1;
        ASSERT_TRUE(FormFile_Scan(&pdev, name, &size, &colour, &x, &y, c.targetX, c.targetY));
        EXPECT_EQ(size, form.b.size());
        EXPECT_EQ(x, c.formX);
        EXPECT_EQ(y, c.formY);
        EXPECT_EQ(colour, c.comments.size() > 2 ? 2 : 0);
        // Every origin and scale rescaled, every other byte as it was.
        const Xl want = formPage(c.comments, c.ox, c.oy, c.sx, c.sy);
        const std::vector<BYTE> out = take();
        EXPECT_EQ(rendertest::hex(out), rendertest::hex(want.b));
        const auto d = rendertest::decodeStream(withoutHeader(out), "page");
        EXPECT_EQ(d.status, 0) << d.error;
    }
    // Origins beyond the pair's range stay at its edge: (20000, -20000) and (-20000, 25536)
    // made at 300 and printed at 600.
    const Xl far = formPage({"FormResoX=300", "FormResoY=300"}, 20000, -20000, 1, 1);  // 2y wraps to 25536
    ASSERT_TRUE(FormFile_Scan(&pdev, file(far.str(), "far.frm"), nullptr, nullptr, nullptr, nullptr, 600, 600));
    const std::string out = rendertest::hex(take());
    EXPECT_NE(out.find("D3 FF 7F 00 80 F8 2A 75"), std::string::npos) << out;
    EXPECT_NE(out.find("D3 00 80 FF 7F F8 2A 75"), std::string::npos) << out;
}

// Forms a scan must refuse: each length that runs past the file, and the tokens the format does
// not allow where they stand. Nothing is reported read beyond the file.
TEST_F(FormScan, MalformedFormsEndTheScanWithoutReadingPastThem) {
    const Xl good = formPage({"FormResoX=600"}, 1, 2, 1, 1);
    const struct {
        const char* name;
        Xl bytes;
    } cases[] = {
        {"valueThenTwoByteAttribute", Xl().header().raw({0xC1}).u16(5).raw({0xF9, 0x31, 0x00, 0x41})},
        {"valueThenOperator", Xl().header().raw({0xC0, 1, 0x41})},
        {"valueCutShort", Xl().header().raw({0xD3, 1, 0})},
        {"valueWithoutAttributeByte", Xl().header().raw({0xC0, 1, 0xF8})},
        {"arrayCountPastTheFile", Xl().header().raw({0xC8, 0xC1}).u16(40).raw({'a', 'b', 0xF8, 0x81, 0x47})},
        {"arrayHugeCount", Xl().header().raw({0xCA, 0xC2}).u32(0xFFFFFFFF).raw({0xF8, 0x81})},
        {"arrayCountCutShort", Xl().header().raw({0xC9, 0xC2, 1, 0})},
        {"arrayCountNotAValue", Xl().header().raw({0xC8, 0xC8, 1, 'a', 0xF8, 0x81})},
        {"dataPastTheFile", Xl().header().raw({0x5C, 0xFA}).u32(100).raw({1, 2, 3})},
        {"dataLengthCutShort", Xl().header().raw({0x5C, 0xFA, 1, 0})},
        {"dataByteLengthPastTheFile", Xl().header().raw({0x5C, 0xFB, 9, 1})},
        {"headerWithoutLineFeed", Xl().raw({')', ' ', 'H', 'P'})},
        {"attributeAlone", Xl().header().raw({0xF8, 0x2A, 0x75})},
        {"whiteSpace", Xl().header().raw({0x20, 0x41})},
        {"reservedTag", Xl().header().raw({0xF0})},
        {"goodThenCut", [&] {
             Xl x = good;
             x.b.resize(x.b.size() - 3);
             return x;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WCHAR* name = file(c.bytes.str(), std::string(c.name) + ".frm");
        for (DrvPdev* p : {static_cast<DrvPdev*>(nullptr), &pdev}) {
            DWORD size = 0xFFFFFFFF;
            EXPECT_FALSE(FormFile_Scan(p, name, &size, nullptr, nullptr, nullptr, 1200, 1200));
            EXPECT_LE(size, c.bytes.b.size());
        }
        (void)take();
    }
    // A value with its one-byte attribute, an empty form and a missing one.
    EXPECT_TRUE(FormFile_Scan(nullptr, file(good.str()), nullptr, nullptr, nullptr, nullptr, 0, 0));
    DWORD size = 7;
    EXPECT_TRUE(FormFile_Scan(nullptr, file(""), &size, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(FormFile_Scan(nullptr, u"C:\\forms\\none.frm", nullptr, nullptr, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\forms\\none.frm")));  // reading makes no file
}

// Tokens and data that straddle the reader's 4096-byte buffers, a block larger than both and
// comments read across a boundary come through byte for byte.
TEST_F(FormScan, TokensAcrossTheReadersBuffersComeThroughWhole) {
    for (DWORD lead : {0u, 4070u, 4090u, 4093u, 8180u}) {
        SCOPED_TRACE(lead);
        Xl x;
        x.header().raw({0x61});
        while (x.b.size() < lead) x.raw({0xC0, 1, 0xF8, 0x2D, 0x7C});  // SetSourceTxMode
        x.comment("FormResoX=300").comment("FormResoY=300").origin(7, 9).streamOf(10000).scale(1, 1);
        for (int i = 0; i < 700; ++i) x.box(i, i, i + 5, i + 5);
        x.raw({0x60});
        const std::string name = "across" + std::to_string(lead) + ".frm";
        DWORD size = 0;
        WORD rx = 0;
        ASSERT_TRUE(FormFile_Scan(&pdev, file(x.str(), name), &size, nullptr, &rx, nullptr, 300, 300));
        EXPECT_EQ(size, x.b.size());
        EXPECT_EQ(rx, 300);
        const std::vector<BYTE> out = take();
        EXPECT_TRUE(out == x.b);
        const auto d = rendertest::decodeStream(withoutHeader(out), "page");
        EXPECT_EQ(d.status, 0) << d.error;
    }
}

TEST_F(FormScan, AFormPageRecordsItsResolutionAndColourMode) {
    pdev.resolutionX = 600;
    pdev.resolutionY = 1200;
    for (auto [mode, text] : {std::pair<int, const char*>{0x11, "1"}, {0x32, "2"}, {0x03, "0"}, {0x00, "0"}}) {
        ASSERT_EQ(FormFile_WriteInfoComments(&pdev, BYTE(mode)), 0);
        const auto d = rendertest::decodeStream(take(), "page");
        ASSERT_EQ(d.status, 0) << d.error;
        ASSERT_EQ(d.lines.size(), 3u);
        EXPECT_NE(d.lines[0].find("FormResoX=600"), std::string::npos) << d.lines[0];
        EXPECT_NE(d.lines[1].find("FormResoY=1200"), std::string::npos) << d.lines[1];
        EXPECT_NE(d.lines[2].find(std::string("ColorMode=") + text), std::string::npos) << d.lines[2];
    }
    // And the scanner reads back what it wrote.
    ASSERT_EQ(FormFile_WriteInfoComments(&pdev, 0x02), 0);
    Xl x;
    x.header();
    const std::vector<BYTE> comments = take();
    x.b.insert(x.b.end(), comments.begin(), comments.end());
    BYTE colour = 0;
    WORD rx = 0, ry = 0;
    ASSERT_TRUE(FormFile_Scan(nullptr, file(x.str()), nullptr, &colour, &rx, &ry, 0, 0));
    EXPECT_EQ(colour, 2);
    EXPECT_EQ(rx, 600);
    EXPECT_EQ(ry, 1200);
}

// The fuzz target's kept crashers and the forms this test makes, through the target's body.
TEST_F(FormScan, KeptCrashersAndMadeFormsRunClean) {
    int inputs = 0;
    for (const auto& e : fs::directory_iterator(M714E_FORM_CRASHERS)) {
        if (e.path().filename() == ".keep") continue;
        const std::string bytes = m714e::test::slurp(e.path());
        fuzzforms::run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    for (const Xl& x : {formPage({"FormResoX=600", "FormResoY=600", "ColorMode=1"}, 5, 6, 1, 1),
                        Xl().header().streamOf(5000), Xl().header().raw({0xC8, 0xC1, 0xFF, 0xFF})}) {
        fuzzforms::run(x.b.data(), x.b.size());
        ++inputs;
    }
    EXPECT_GE(inputs, 3);
}

// The reader the overlay's stream is checked with takes stream definitions and executions
// only as the format has them.
TEST(FormStreamReader, RefusesStreamsTheFormatRefuses) {
    const auto name = [](Xl& x) -> Xl& { return x.raw({0xC8, 0xC0, 1, 'M', 0xF8, 0x8B}); };
    const auto define = [&](const std::string& body) {
        Xl x;
        name(x).raw({0x5B}).raw({0xC2}).u32(DWORD(body.size())).raw({0xF8, 0x8C, 0x5C, 0xFA}).u32(DWORD(body.size()));
        x.b.insert(x.b.end(), body.begin(), body.end());
        return x.raw({0x5D});
    };
    const auto exec = [&](Xl x) { return name(x).raw({0x5E}); };
    const std::string header = ") HP-PCL XL;2;1;body\n";
    const std::string push = std::string(1, char(0x61)) + std::string(1, char(0x60));
    const struct {
        const char* what;
        Xl piece;
        bool good;
    } cases[] = {
        {"defined and executed", exec(define(header + push)), true},
        {"executed twice, defined once", exec(exec(define(header + push))), true},
        {"undefined", exec(Xl()), false},
        {"body without its header", exec(define(push + push + push + push + push + push + push + push)), false},
        {"body in the high-byte-first binding", exec(define("(" + header.substr(1) + push)), false},
        {"body header without its line end", exec(define(") HP-PCL XL;2;1;no line end")), false},
        {"body of a bad operator", exec(define(header + std::string(1, char(0x60)))), false},
        {"read outside a definition", Xl().raw({0xC2}).u32(1).raw({0xF8, 0x8C, 0x5C, 0xFB, 1, 0x61}), false},
        {"length other than declared", [&] {
             Xl x;
             name(x).raw({0x5B, 0xC2}).u32(3).raw({0xF8, 0x8C, 0x5C, 0xFB, 2, 0x61, 0x60, 0x5D});
             return x;
         }(), false},
        {"definition left open", [&] {
             Xl x = define(header + push);
             x.b.pop_back();
             return x;
         }(), false},
        {"defined inside a definition", [&] {
             Xl x;
             name(x).raw({0x5B});
             name(x).raw({0x5B, 0x5D, 0x5D});
             return x;
         }(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = rendertest::decodeStream(c.piece.b, "page");
        EXPECT_EQ(d.status == 0, c.good) << d.error;
    }
}

// A prepared cover file goes into the stream whole, in pieces of 16 KiB; once a piece could not
// be written the rest are read and dropped.
TEST_F(FormScan, APreparedFileIsCopiedInPiecesOf16KiB) {
    pdev.jobFlags |= kJobBegun;
    std::string bytes(40000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 13);
    m714e::test::put(plat::hostPath(u"C:\\cover\\page.prn"), bytes);
    ASSERT_EQ(Stream_CopyFileFrom(&pdev, CoverFile_OpenIn(u"C:\\cover\\", u"page.prn")), 0);
    EXPECT_EQ(sink.calls, (std::vector<DWORD>{16384, 16384, 7232}));
    EXPECT_EQ(std::string(sink.bytes.begin(), sink.bytes.end()), bytes);
    sink = rendertest::MemorySink{};
    sink.failCall = 0;
    SpoolWriter_SetSink(pdev.spoolWriter, sink.sink());
    EXPECT_EQ(Stream_CopyFileFrom(&pdev, CoverFile_OpenIn(u"C:\\cover\\", u"page.prn")), -1);
    EXPECT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(Stream_CopyFileFrom(&pdev, CoverFile_OpenIn(u"C:\\cover\\", u"none.prn")), -1);
    EXPECT_EQ(Stream_CopyFileFrom(&pdev, INVALID_HANDLE_VALUE), -1);
}

// --- names ---

// The form folder comes from the resource module the driver module names.
class FormNames : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(u"drvrender.dll");
        ASSERT_NE(module, nullptr);
        Module_InitPaths(module, nullptr);
        WCHAR* f = FormFile_Folder();
        ASSERT_NE(f, nullptr);
        folder = f;
        Mem_Free(f);
    }
    void TearDown() override {
        Module_ReleaseAll();
        if (module) FreeLibrary(module);
    }
    HMODULE module = nullptr;
    std::u16string folder;
};

TEST_F(FormNames, TheFolderIsTheSharedDocumentsWithTheModulesFolderNames) {
    EXPECT_EQ(folder, u"C:\\Users\\Public\\Documents\\Corvane\\Forms\\");
}

TEST_F(FormNames, ANameGoesIntoTheFormFolderAndAPathOnlyWhenItLeadsThere) {
    const std::u16string in = folder;
    const struct {
        std::u16string name;
        std::u16string want;  // empty: refused
    } cases[] = {
        {u"invoice", in + u"invoice"},
        {u"sub\\invoice", in + u"sub\\invoice"},
        {u"letter.head", in + u"letter.head"},
        {in + u"given", in + u"given"},
        {u"c:\\users\\public\\documents\\corvane\\FORMS\\case", u"c:\\users\\public\\documents\\corvane\\FORMS\\case"},
        {in + u"\\twice", in + u"\\twice"},
        {u"C:\\Windows\\win.ini", u""},
        {u"C:\\Users\\Public\\Documents\\Corvane\\FormsX\\a", u""},
        {in, u""},
        {in + u"..\\..\\out", u""},
        {u"..\\out", u""},
        {u"sub\\..\\..\\out", u""},
        {u"\\\\server\\share\\form", u""},
        {u"//server/share/form", u""},
        {u"\\\\.\\COM1", u""},
        {u"\\\\?\\C:\\Users\\Public\\Documents\\Corvane\\Forms\\a", u""},
        {u"CON", u""},
        {u"nul.txt", u""},
        {u"sub\\lpt1", u""},
        {u"com9 .x", u""},
        {u"form:stream", u""},
        {u"C:form", u""},
        {u"", u""},
        {std::u16string(300, u'a'), u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::toUtf8(c.name));
        WCHAR* got = FormFile_ResolvePath(c.name.c_str());
        if (c.want.empty()) {
            EXPECT_EQ(got, nullptr) << plat::toUtf8(got ? got : u"");
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::u16string(got), c.want);
        }
        if (got) Mem_Free(got);
    }
    EXPECT_EQ(FormFile_ResolvePath(nullptr), nullptr);
}

TEST(FormJoin, TheNameTakesAFullStopAndAtMostThreeCharactersOfTheExtension) {
    WCHAR out[kFormPathUnits];
    ASSERT_EQ(FormFile_JoinName(u"C:\\F\\", u"n", u"form", out), 0);
    EXPECT_EQ(std::u16string(out), u"C:\\F\\n.for");
    ASSERT_EQ(FormFile_JoinName(u"C:\\F\\", u"n", u"fr", out), 0);
    EXPECT_EQ(std::u16string(out), u"C:\\F\\n.fr");
    const std::u16string longName(255, u'x');
    EXPECT_EQ(FormFile_JoinName(u"C:\\", longName.c_str(), u"frm", out), -1);
    const std::u16string fits(251, u'x');
    ASSERT_EQ(FormFile_JoinName(u"C:\\", fits.c_str(), u"frm", out), 0);
    EXPECT_EQ(std::u16string(out).size(), 258u);
}

}  // namespace

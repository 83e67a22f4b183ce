// Jobs printed as an application prints them to a PostScript queue on the core's rendering half
// (pscore) and psrender, through the engine: each passes the job-control reader and Ghostscript
// with the device's procedure set in front, whose lines show what the settings asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ps_core_fixture.h"
#include "ps_devmode.h"
#include "ps_rendering.h"
#include <prcomoem.h>
#include "ps_pdvalue.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out;
};
Outcome run(const std::string& command) {
    Outcome r{-1, {}};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, p)) r.out += buffer;
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class Road : public pstest::PsCore {
protected:
    void SetUp() override {
        const fs::path folder = plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3"));
        fs::create_directories(folder);
        const fs::path bin = M714E_BIN;
        for (const char* f : {"pscore.so", "psrender.so", "psextras.fpl", "CVM714E.PPD", "CVM714E.plugins"})
            fs::copy_file(bin / f, folder / f, fs::copy_options::overwrite_existing);
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        info.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        info.pDriverPath = const_cast<LPWSTR>(WTEXT("pscore.dll"));
        info.pDataFile = const_cast<LPWSTR>(WTEXT("CVM714E.PPD"));
        info.pConfigFile = const_cast<LPWSTR>(WTEXT("pscoreui.dll"));
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
        p.pDriverName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        p.pDatatype = const_cast<LPWSTR>(WTEXT("RAW"));
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(printer, nullptr);
        pstest::setDriverDword(WTEXT("DebugLevel"), 1);
        start();
        values = std::make_unique<PrinterDataValue>(printer);
        ASSERT_TRUE(values->SetCapabilityBits(0x02293E7C));
        ASSERT_TRUE(values->SetSupportType(0, 3));
        dm.assign(sizeof(DEVMODEW) + kPrivateDevmodeSize, 0);
        auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
        pub->dmSize = sizeof(DEVMODEW);
        pub->dmDriverExtra = WORD(kPrivateDevmodeSize);
        pub->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
        pub->dmOrientation = 1;
        pub->dmPaperSize = DMPAPER_A4;
        pub->dmCopies = 1;
        ASSERT_TRUE(SetDefaultPrivateDevmode(priv()));
        SetDevmodePrinterType(priv(), 9020);
    }
    void TearDown() override {
        values.reset();
        if (printer) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
        pstest::setDriverDword(WTEXT("DebugLevel"), 0);
        PsCore::TearDown();
    }
    void* priv() { return dm.data() + sizeof(DEVMODEW); }
    void set(const char* keyword, DWORD type, const void* value) {
        DmValue settings(priv(), values.get());
        ASSERT_TRUE(settings.Set(keyword, type, value)) << keyword;
    }
    // A two-page document as an application prints it; the spool file.
    fs::path print(const char* name) {
        HDC dc = CreateDCW(nullptr, WTEXT("Corvane M714e PS"), nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        const std::basic_string<WCHAR> wide(name, name + std::strlen(name));
        DOCINFOW info{sizeof(DOCINFOW), wide.c_str(), nullptr, nullptr, 0};
        const int job = StartDocW(dc, &info);
        EXPECT_GT(job, 0);
        for (int page = 0; page < 2; ++page) {
            EXPECT_GT(StartPage(dc), 0);
            (void)Rectangle(dc, 100, 100, 900, 400);
            EXPECT_GT(EndPage(dc), 0);
        }
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        char file[64];
        std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
        return plat::hostPath(plat::fromUtf8(file));
    }
    // The job-control reader and Ghostscript (nullpage) with the procedure set in front: both
    // exit 0; Ghostscript's output is the procedure set's lines.
    std::string check(const fs::path& job) {
        const Outcome reader = run("/usr/bin/python3 driver/render/tests/jobcontrol.py --postscript '" + job.string() + "'");
        EXPECT_EQ(reader.status, 0) << reader.out;
        const Outcome gs = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage "
                               "postscript/src/renderer/tests/fixtures/custom_procset.ps '" + job.string() + "'");
        EXPECT_EQ(gs.status, 0) << gs.out;
        EXPECT_EQ(gs.out.find("Error"), std::string::npos) << gs.out;
        EXPECT_EQ(gs.out.find("BAD"), std::string::npos) << gs.out;
        return gs.out;
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
        return n;
    }

    HANDLE printer = nullptr;
    std::unique_ptr<PrinterDataValue> values;
    std::vector<BYTE> dm;
};

TEST_F(Road, SettingsReachTheDevicesProcedures) {
    const DWORD on = 1;
    set("$ColorBalanceAdjustment", kDmFlag, &on);
    set("$BindMarginLocation", kDmOption, "TopSef");
    const DWORD front = 5000, back = 3000;
    set("$BindMarginFrontWidth", kDmU32, &front);
    set("$BindMarginBackWidth", kDmU32, &back);
    const fs::path job = print("Settings");
    const std::string lines = check(job);
    EXPECT_NE(lines.find("setimageshift 1 5.0 2 3.0\n"), std::string::npos) << lines;
    EXPECT_EQ(count(lines, "setcolorbalance "), 12u) << lines;
    EXPECT_EQ(lines.find("setcolorbalance Cyan High"), lines.find("setcolorbalance "));
    EXPECT_EQ(count(lines, "setpaperorientation 0\n"), 2u) << "each page a sheet of its own\n" << lines;
    const std::string bytes = m714e::test::slurp(job);
    EXPECT_EQ(bytes.rfind("\x1b%-12345X@PJL SET STRINGCODESET=UTF8\r\n", 0), 0u);
    EXPECT_NE(bytes.find("@PJL COMMENT DNAME=Settings\r\n"), std::string::npos);
}

TEST_F(Road, ABareJobIsReadByTheJobControlReader) {
    ASSERT_TRUE(values->SetSupportType(0, 1));
    const fs::path job = print("Bare");
    const Outcome reader = run("/usr/bin/python3 driver/render/tests/jobcontrol.py --postscript '" + job.string() + "'");
    ASSERT_EQ(reader.status, 0) << reader.out;
    EXPECT_EQ(reader.out.rfind("@CNAM=", 0), 0u) << reader.out;
    EXPECT_EQ(reader.out.find("@PJL"), std::string::npos) << reader.out;
    EXPECT_NE(reader.out.find("@PL>PostScript\n@EOJO\n"), std::string::npos) << reader.out;
}

TEST_F(Road, TheModulesClassAndNoOther) {
    const fs::path module = plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\psrender.so"));
    HMODULE psrender = LoadLibraryW(WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\psrender.dll"));
    ASSERT_NE(psrender, nullptr) << module;
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(psrender, "DllGetClassObject")));
    ASSERT_NE(get, nullptr);
    void* out = nullptr;
    EXPECT_EQ(get(CLSID_OEMUI, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(get(CLSID_OEMRENDER, IID_IClassFactory, &out), S_OK);
    auto* factory = static_cast<IClassFactory*>(out);
    void* object = nullptr;
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(&factory), IID_IPrintOemPS2, &object),
              CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPS2, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
    factory->Release();
    FreeLibrary(psrender);
}

TEST_F(Road, VerticalRotationTurnsThePage) {
    set("$ImageRotation", kDmOption, "All");
    const fs::path job = print("Rotated");
    (void)check(job);
    const fs::path png = job.parent_path() / "rotated.png";
    const Outcome gs = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r72 -dFirstPage=1 -dLastPage=1 -sOutputFile='" +
                           png.string() + "' '" + job.string() + "'");
    ASSERT_EQ(gs.status, 0) << gs.out;
    const Outcome where = run("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + png.string() +
                              "').convert('L'); w, h = im.size; print(im.getpixel((70, 70)) < 128, "
                              "im.getpixel((w - 71, h - 71)) < 128)\"");
    EXPECT_EQ(where.out, "False True\n") << "the square turned to the bottom-right corner";
}

// Page 1 rendered at 72 dpi: the page's size and the box of its dark pixels (the frame and the
// square), "width height left top right bottom".
std::string renderedBox(const fs::path& job) {
    const fs::path png = job.parent_path() / (job.stem().string() + "-box.png");
    const Outcome gs = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r72 -dFirstPage=1 -dLastPage=1 -sOutputFile='" +
                           png.string() + "' '" + job.string() + "'");
    EXPECT_EQ(gs.status, 0) << gs.out;
    const Outcome box = run("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + png.string() +
                            "').convert('L'); b = im.point(lambda v: 255 if v < 128 else 0).getbbox(); "
                            "print(*im.size, *b)\"");
    return box.out;
}

// Fit to page from A3 onto A4 (the description's second size): the job's paper becomes A4 and
// the page is scaled by the smaller ratio of the two imageable areas (12-point margins all
// round), centred; "$FitToPage" 0 or a size beyond the list writes nothing of it.
TEST_F(Road, FitToPageScalesAnA3PageOntoA4) {
    auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
    pub->dmPaperSize = 8;  // A3
    const fs::path plain = print("Plain");
    (void)check(plain);
    const LONG target = 2;
    set("$FitToPage", kDmS32, &target);
    const fs::path fitted = print("Fitted");
    (void)check(fitted);
    const std::string bytes = m714e::test::slurp(fitted);
    EXPECT_NE(bytes.find("842 1191 595 842 12 12 12 12 OEMPluginDict /FitToPageInit get exec\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("%%BeginResource: file OEMFitToPage 1.1 0\r\n/FitToPageInit{OEMPluginDict begin OEMPluginDict "
                         "dup/MgBY 4 -1 roll put dup\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("translate TransformMatrix concat end end}bind def\r\n%%EndResource\r\n"), std::string::npos);
    int pw, ph, l, t, r, b, fw, fh, fl, ft, fr, fb;
    ASSERT_EQ(std::sscanf(renderedBox(plain).c_str(), "%d %d %d %d %d %d", &pw, &ph, &l, &t, &r, &b), 6);
    ASSERT_EQ(std::sscanf(renderedBox(fitted).c_str(), "%d %d %d %d %d %d", &fw, &fh, &fl, &ft, &fr, &fb), 6);
    EXPECT_EQ(pw, 842);
    EXPECT_EQ(ph, 1191);
    EXPECT_EQ(fw, 595);
    EXPECT_EQ(fh, 842);
    const double scale = std::min(571.0 / 818.0, 818.0 / 1167.0);
    // Each edge within a pixel.
    EXPECT_NEAR(fr - fl, scale * (r - l), 2.0);
    EXPECT_NEAR(fb - ft, scale * (b - t), 2.0);
    // Centred on the A4 sheet as the A3 page's box is on its own.
    EXPECT_NEAR((fl + fr) / 2.0 - 595 / 2.0, scale * ((l + r) / 2.0 - 842 / 2.0), 1.0);

    for (const LONG beyond : {LONG(0), LONG(99)}) {
        SCOPED_TRACE(beyond);
        set("$FitToPage", kDmS32, &beyond);
        const fs::path job = print("Beyond");
        (void)check(job);
        EXPECT_EQ(m714e::test::slurp(job).find("FitToPage"), std::string::npos);
        EXPECT_EQ(renderedBox(job), renderedBox(plain));
    }
}

// An application that turns its second page to landscape (ResetDCW between the pages): the
// document goes on in the new device context's driver and plug-in, with one header, both pages
// and the trailer, and the second page's sheet is landscape for the device.
TEST_F(Road, AResetBetweenPagesKeepsTheDocumentWhole) {
    HDC dc = CreateDCW(nullptr, WTEXT("Corvane M714e PS"), nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
    ASSERT_NE(dc, nullptr);
    DOCINFOW info{sizeof(DOCINFOW), WTEXT("Turned"), nullptr, nullptr, 0};
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);
    for (int page = 0; page < 2; ++page) {
        if (page == 1) {
            std::vector<BYTE> turned = dm;
            auto* pub = reinterpret_cast<DEVMODEW*>(turned.data());
            pub->dmOrientation = 2;
            ASSERT_NE(ResetDCW(dc, pub), nullptr);
        }
        EXPECT_GT(StartPage(dc), 0);
        (void)Rectangle(dc, 100, 100, 900, 400);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    char file[64];
    std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
    const fs::path spool = plat::hostPath(plat::fromUtf8(file));
    const std::string lines = check(spool);
    EXPECT_EQ(lines, "setpaperorientation 0\nsetpaperorientation 1\n");
    const std::string bytes = m714e::test::slurp(spool);
    EXPECT_EQ(count(bytes, "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n"), 1u);
    EXPECT_EQ(count(bytes, "%%Page: "), 2u);
    EXPECT_EQ(count(bytes, "\x1b%-12345X@PJL EOJ\r\n"), 1u);
    EXPECT_NE(bytes.find("%%Pages: 2\r\n"), std::string::npos);
}

TEST_F(Road, SecureProofAndDelayedJobsRunAndKeepTheirSecretsOutOfTheLog) {
    const char disk[] = "CVHardDisk\0True\0\n\0";
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<char*>(disk)), sizeof disk),
              DWORD(ERROR_SUCCESS));
    DWORD size = sizeof disk;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                              reinterpret_cast<BYTE*>(&size), sizeof size),
              DWORD(ERROR_SUCCESS));
    // Features off: the job's values come from the printer's, straight at the stream's begin.
    ASSERT_TRUE(values->SetPSFeaturesDisabled(0, TRUE));
    ASSERT_TRUE(values->SetText(WTEXT("OEMSecurePrintUserName"), WTEXT("bob"), kPdPrinterDefault));
    ASSERT_TRUE(values->SetText(WTEXT("OEMSecurePrintPIN"), WTEXT("SeCrEt-4711"), kPdPrinterDefault));
    struct Case {
        const char* type;
        short copies;
        const char* line;
    } cases[] = {{"Secure", 1, "@PJL SET HOLD=STORE\r\n"}, {"Proof", 2, "@PJL SET HOLD=PROOF\r\n"},
                 {"Delay", 1, "@PJL SET JOBATTR=\"@PRTM="}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        set("$JobType", kDmOption, c.type);
        reinterpret_cast<DEVMODEW*>(dm.data())->dmCopies = c.copies;
        if (std::string(c.type) == "Delay") {
            const WORD at = WORD((23 << 8) | 30);
            set("$StartPrintTime", kDmU16, &at);
        }
        const fs::path job = print(c.type);
        (void)check(job);
        const std::string bytes = m714e::test::slurp(job);
        EXPECT_NE(bytes.find(c.line), std::string::npos) << bytes;
    }
    // The passcode travels in the secure job (as the device reads it) and in no log.
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::string logs;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(plat::hostPath(temp), ec))
        if (entry.path().extension() == ".log") logs += m714e::test::slurp(entry.path());
    EXPECT_NE(logs, "") << "psrender logs at every level here";
    EXPECT_EQ(logs.find("SeCrEt-4711"), std::string::npos);
}

}  // namespace

// The printers command on a test's host root: it adds the M714e printer that this process then
// prints to, and lists what this process left in the spooler and what each job holds.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_command.h"
#include "test_files.h"

namespace {

// Spools one RAW job of `bytes` to the printer; its job id, or 0.
DWORD spool(const char16_t* printer, const char16_t* document, const std::string& bytes) {
    HANDLE h = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, nullptr)) return 0;
    DOC_INFO_1W doc{const_cast<LPWSTR>(document), nullptr, const_cast<LPWSTR>(u"RAW")};
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    const bool ok = id && StartPagePrinter(h) &&
                    WritePrinter(h, const_cast<char*>(bytes.data()), DWORD(bytes.size()), &written) &&
                    EndPagePrinter(h) && EndDocPrinter(h);
    ClosePrinter(h);
    return ok ? id : 0;
}

using m714e::test::Outcome;

// `environment`: assignments ("NAME=value") the program runs with.
Outcome run(const std::string& args, const std::string& environment = {}) {
    return m714e::test::runCommand((environment.empty() ? "" : environment + " ") + std::string(M714E_PRINTERS_EXE) +
                                   " " + args);
}

}  // namespace

TEST(PrintersCommand, AddsThePrinterAndListsItsDataAndJobs) {
    Outcome added = run("add 'Front Desk'");
    ASSERT_EQ(added.status, 0) << added.out;
    EXPECT_EQ(added.out, "added Front Desk (Corvane M714e PCL XL)\n");
    Outcome again = run("add 'Front Desk'");  // already there
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "m714e-printers: the printer could not be added: ERROR_PRINTER_ALREADY_EXISTS (1802)\n");

    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Front Desk"), &h, &all));
    DWORD seven = 7;
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"Copies"), REG_DWORD, reinterpret_cast<BYTE*>(&seven), 4),
              DWORD(ERROR_SUCCESS));
    const char16_t model[] = u"M714e";
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"Model"), REG_SZ,
                              reinterpret_cast<BYTE*>(const_cast<char16_t*>(model)), sizeof(model)),
              DWORD(ERROR_SUCCESS));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Letter.txt"), nullptr, const_cast<LPWSTR>(u"RAW")};
    DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(StartPagePrinter(h));
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h, const_cast<char*>("hello"), 5, &written));
    ASSERT_TRUE(EndPagePrinter(h));
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);

    Outcome listed = run("list");
    ASSERT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "Front Desk\tdriver Corvane M714e PCL XL\tport FILE:\tjobs 1\n");
    Outcome data = run("data 'Front Desk'");
    ASSERT_EQ(data.status, 0);
    // The values set here, among those the driver wrote as the printer was added.
    for (const char* line : {"Copies\tREG_DWORD\t4\t0x00000007\n", "Model\tREG_SZ\t12\t\"M714e\"\n",
                             "SupportJobOwnerTool\tREG_DWORD\t4\t0x00000001\n"})
        EXPECT_NE(data.out.find(line), std::string::npos) << line << data.out;
    Outcome jobs = run("jobs 'Front Desk'");
    ASSERT_EQ(jobs.status, 0);
    const std::string prefix = std::to_string(id) + "\tLetter.txt\t1 pages\t5 bytes\tcomplete\t";
    EXPECT_EQ(jobs.out.substr(0, prefix.size()), prefix) << jobs.out;
    EXPECT_NE(jobs.out.find("/drive_c/Windows/System32/spool/PRINTERS/"), std::string::npos) << jobs.out;

    // A job that is no PCL XL job is shown with what the reader found.
    EXPECT_NE(jobs.out.find("\n  pclxl_decode: "), std::string::npos) << jobs.out;

    Outcome nobody = run("jobs Nobody");
    EXPECT_EQ(nobody.status, 1);
    EXPECT_EQ(nobody.err, "m714e-printers: the printer could not be opened: ERROR_INVALID_PRINTER_NAME (1801)\n");
}

TEST(PrintersCommand, AUserWhoDoesNotAdministerCannotAddThePrinter) {
    for (const char* setting : {"0", "filtered"}) {
        Outcome r = run(std::string("add 'Front Desk'"), std::string("M714E_ADMIN=") + setting);
        EXPECT_EQ(r.status, 1) << setting;
        EXPECT_EQ(r.out, "") << setting;
        EXPECT_EQ(r.err, "m714e-printers: the driver could not be added: ERROR_ACCESS_DENIED (5)\n") << setting;
    }
    EXPECT_EQ(run("list").out, "");
}

TEST(PrintersCommand, HelpAndCommandLinesItDoesNotKnow) {
    const struct {
        const char* args;
        int status;
        bool usageOnStdout;
    } cases[] = {
        {"--help", 0, true}, {"-h", 0, true},      {"", 2, false},          {"-x", 2, false},
        {"--list", 2, false}, {"frobnicate", 2, false}, {"list extra", 2, false}, {"--help list", 2, false},
        {"preferences", 2, false}, {"preferences x --nope", 2, false}, {"preferences x --keep y", 2, false},
        {"properties", 2, false}, {"properties x y", 2, false},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        const std::string& usage = c.usageOnStdout ? r.out : r.err;
        const std::string& other = c.usageOnStdout ? r.err : r.out;
        EXPECT_EQ(usage.rfind("usage: m714e-printers add [printer name]\n", 0), 0u) << c.args << ": " << usage;
        EXPECT_NE(usage.find("m714e-printers --help\n"), std::string::npos) << c.args;
        EXPECT_NE(usage.find("simulated machine at $M714E_HOST_ROOT"), std::string::npos) << c.args;
        EXPECT_EQ(other, "") << c.args;
    }
}

// The preferences of a printer the machine does not have: a reason, status 1, no sheet.
TEST(PrintersCommand, PreferencesOfAMissingPrinterSayWhy) {
    for (const char* command : {"preferences", "properties"}) {
        const Outcome r = run(std::string(command) + " 'No Such Printer'");
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err.rfind("m714e-printers: the printer could not be opened: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "") << command;
    }
}

TEST(PrintersCommand, JobsShowTheirPjlLinesAndOperators) {
    ASSERT_EQ(run("add 'Back Office'").status, 0);
    const std::string uel = "\x1b%-12345X";
    static const char kOps[] = "\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41"  // BeginSession
                               "\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48"              // OpenDataSource
                               "\xC0\x00\xF8\x28\xC0\x02\xF8\x25\x43"              // BeginPage
                               "\x44\x49\x42";                                      // EndPage ... EndSession
    const std::string stream = ") HP-PCL XL;2;1;test\n" + std::string(kOps, sizeof kOps - 1);
    const std::string job = std::string(uel + "@PJL JOB MODE=PRINTER\n@PJL SET JOBATTR=\"@CPYS=1\"\n") + stream +
                            uel + "@PJL EOJ\n";
    const DWORD id = spool(u"Back Office", u"Page.xl", job);
    ASSERT_NE(id, 0u);
    Outcome jobs = run("jobs 'Back Office'");
    ASSERT_EQ(jobs.status, 0);
    const std::string listing = "  @PJL JOB MODE=PRINTER\n"
                                "  @PJL SET JOBATTR=\"@CPYS=1\"\n"
                                "  BeginSession UnitsPerMeasure=uint16_xy:600,600 Measure=ubyte:0\n"
                                "  OpenDataSource SourceType=ubyte:0 DataOrg=ubyte:1\n"
                                "  BeginPage Orientation=ubyte:0 MediaSize=ubyte:2\n"
                                "  EndPage\n"
                                "  CloseDataSource\n"
                                "  EndSession\n"
                                "  @PJL EOJ\n";
    const size_t line = jobs.out.find('\n');
    ASSERT_NE(line, std::string::npos) << jobs.out;
    EXPECT_EQ(jobs.out.substr(0, jobs.out.find('\t')), std::to_string(id)) << jobs.out;
    EXPECT_EQ(jobs.out.substr(line + 1), listing);

    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Back Office"), &h, &all));
    EXPECT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
}

TEST(PrintersCommand, RegistersTheAddressBookLibraryUnderTheDriversKey) {
    Outcome added = run("add 'Book Desk'");
    ASSERT_EQ(added.status, 0) << added.out;
    // The key and value names are the resource module's, as the driver reads them.
    HMODULE texts = LoadLibraryW(u"pelmorir.dll");
    ASSERT_NE(texts, nullptr);
    WCHAR key[MAX_PATH] = {}, name[MAX_PATH] = {};
    ASSERT_GT(LoadStringW(texts, 4661, key, MAX_PATH), 0);
    ASSERT_GT(LoadStringW(texts, 4660, name, MAX_PATH), 0);
    FreeLibrary(texts);
    WCHAR value[MAX_PATH] = {};
    DWORD bytes = sizeof value - sizeof(WCHAR);
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, (std::u16string(key) + u"M714ERES").c_str(), name, RRF_RT_REG_SZ, nullptr,
                           value, &bytes),
              ERROR_SUCCESS);
    const std::u16string path(value), tail = u"\\bookport.dll";
    ASSERT_GT(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
    HMODULE book = LoadLibraryW(value);
    ASSERT_NE(book, nullptr) << "the library is where the value says";
    EXPECT_NE(GetProcAddress(book, "ABIFData_Create"), nullptr);
    FreeLibrary(book);
}

namespace {

// A control of a page's manifest: its member from its id to the next control's; empty if the
// page shows no such control.
std::string controlIn(const std::string& manifest, int id) {
    const size_t at = manifest.find("{\"id\": " + std::to_string(id) + ", ");
    if (at == std::string::npos) return {};
    return manifest.substr(at, manifest.find("{\"id\": ", at + 1) - at);
}

}  // namespace

// The printer the command adds has its driver's modules staged as the main job stages them: its
// configuration module lists the templates of its driver's resource module, and its printing
// preferences and printer properties, opened as an application opens them, show each page as the
// driver fills it: the choices in the lists, the current values chosen. Every page of both
// sheets, in English and German, at 96 and at 120 dots per inch, passes the picture check and
// its check of a person's reading: each input control labelled, no picture drawn as a stub.
TEST(PrintersCommand, TheAddedPrintersDriverShowsItsPages) {
    ASSERT_EQ(run("add").status, 0);
    const Outcome listed =
        m714e::test::runCommand(std::string(M714E_DIALOG_PNG_EXE) + " drvui.dll --list");
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("\n580\t0x0409\t"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\n580\t0x0407\t"), std::string::npos) << listed.out;
    const std::string root = std::getenv("M714E_HOST_ROOT");
    // What the first page of each sheet shows as the printer stands after it is added.
    const struct {
        const char* name;
        const char* option;
        int pages;
        const char* firstTab[2];  // English, German
        int filledPage, control;
        const char* shows[2];
        const char* among[2];  // one of the control's other choices
    } sheets[] = {
        {"preferences", "", 4, {"Basic", "Allgemein"}, 1, 1016, {"Automatically Select", "Automatisch w\u00E4hlen"},
         {"Multipurpose Tray", "Mehrzweckfach"}},
        {"properties", " --properties", 2, {"Setup", "Einrichtung"}, 2, 1741, {"Plain", "Normal"}, {nullptr, nullptr}},
    };
    std::string manifests;
    for (const auto& sheet : sheets)
        for (const char* language : {"0x0409", "0x0407"})
            for (const char* dpi : {"96", "120"}) {
                SCOPED_TRACE(std::string(sheet.name) + " " + language + " " + dpi);
                const bool german = std::string(language) == "0x0407";
                const std::string prefix = root + "/" + sheet.name + "_" + language + "_" + dpi;
                const Outcome drawn = m714e::test::runCommand(
                    std::string("M714E_SCREEN_DPI=") + dpi + " " + M714E_DIALOG_PNG_EXE +
                    " drvui.dll --sheet --printer 'Corvane M714e'" + sheet.option + " " + prefix + " " + language +
                    " --manifest");
                EXPECT_EQ(drawn.status, 0) << drawn.err;
                // One line a page, its picture and its tab.
                const std::string first = prefix + "-1.png: ";
                EXPECT_EQ(drawn.out.rfind(first, 0), 0u) << drawn.out;
                if (const char* tab = sheet.firstTab[german ? 1 : 0]) {
                    EXPECT_NE(drawn.out.find(std::string(" pixels\t") + tab + "\n"), std::string::npos) << drawn.out;
                }
                EXPECT_NE(drawn.out.find(prefix + "-" + std::to_string(sheet.pages) + ".png: "), std::string::npos)
                    << drawn.out;
                EXPECT_EQ(drawn.out.find(prefix + "-" + std::to_string(sheet.pages + 1) + ".png: "), std::string::npos)
                    << drawn.out;
                for (int n = 1; n <= sheet.pages; ++n) {
                    const std::string manifest = m714e::test::slurp(prefix + "-" + std::to_string(n) + ".json");
                    // The sheet's frame speaks the pages' language, as on a system of that language.
                    EXPECT_NE(manifest.find(german ? "\"Abbrechen\"" : "\"Cancel\""), std::string::npos) << n;
                    EXPECT_EQ(manifest.find(german ? "\"Cancel\"" : "\"Abbrechen\""), std::string::npos) << n;
                    EXPECT_NE(manifest.find(german ? "\"title\": \"Eigenschaften von M714e - Corvane M714e\""
                                                   : "\"title\": \"M714e - Corvane M714e Properties\""),
                              std::string::npos)
                        << n;
                    manifests += " " + prefix + "-" + std::to_string(n) + ".json";
                }
                // Filled by the driver: the current values shown, the choices listed.
                const std::string filled = m714e::test::slurp(prefix + "-" + std::to_string(sheet.filledPage) + ".json");
                const std::string control = controlIn(filled, sheet.control);
                EXPECT_NE(control.find(std::string("\"text\": \"") + sheet.shows[german ? 1 : 0] + "\""),
                          std::string::npos)
                    << control;
                if (const char* other = sheet.among[german ? 1 : 0]) {
                    EXPECT_NE(control.find(std::string("\"") + other + "\""), std::string::npos) << control;
                }
                if (sheet.pages == 4) {
                    const std::string size = controlIn(filled, 1006), copies = controlIn(filled, 1011);
                    EXPECT_NE(size.find("\"text\": \"Letter\""), std::string::npos) << size;
                    EXPECT_NE(size.find("\"A4\""), std::string::npos) << "among the paper sizes: " << size;
                    EXPECT_NE(copies.find("\"text\": \"1\""), std::string::npos) << copies;
                }
            }
    const Outcome checked = m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled" +
                                                    manifests);
    EXPECT_EQ(checked.out, "ok\n");

    // A printer the module does not configure, one the machine lacks, or a command line short of
    // its parts is said so, and nothing is drawn.
    const struct {
        std::string args;
        int status;
        const char* says;
    } bad[] = {
        {"pelmorir.dll --sheet --printer 'Corvane M714e' " + root + "/bad", 1, "is configured by"},
        {"drvui.dll --sheet --printer Nobody " + root + "/bad", 1, "ERROR_INVALID_PRINTER_NAME"},
        {"drvui.dll --sheet --printer 'Corvane M714e'", 2, "usage"},
        {"drvui.dll --sheet --printer 'Corvane M714e' --properties", 2, "usage"},
        {"drvui.dll --sheet --printer 'Corvane M714e' " + root + "/bad english", 2, "not a language"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.args);
        const Outcome r = m714e::test::runCommand(std::string(M714E_DIALOG_PNG_EXE) + " " + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(root + "/bad-1.png"));
}

// The driver's own dialogs, opened from its pages, speak German where the user does: drawn from the
// added printer's driver in German at 96 and 120 dots per inch, each shows its German texts, none
// of its English ones, and passes the picture check with each input control labelled.
TEST(PrintersCommand, TheAddedPrintersDriverShowsItsOwnDialogsInGerman) {
    ASSERT_EQ(run("add").status, 0);
    const struct {
        int dialog;
        const char* german;
        const char* english;
    } dialogs[] = {
        {510, nullptr, nullptr},  // its texts are the version's and the device's, filled in as it opens
        {512, "\"Farbbalance\"", "\"Colour balance\""},
        {514, "\"Papierformate:\"", "\"Paper sizes:\""},
        {513, "\"Ersatz:\"", "\"Substitute:\""},
        {534, "\"Bannerzufuhr:\"", "\"Banner source:\""},
        {536, "\"Position auf der Seite\"", "\"Place on the page\""},
        {567, "\"Jedes Mal\"", "\"Each time\""},
        {538, "\"Stempel:\"", "\"Stamps:\""},
        {867, "\"Deckblattpapier\"", "\"Cover paper\""},
        {929, "\"Kommentar:\"", "\"Comment:\""},
        {930, "\"Einstellungen:\"", "\"Settings:\""},
        {3550, "\"Auftrag kennzeichnen durch:\"", "\"Identify the job by:\""},
        {3670, "\"Zusätzliche Blätter\"", "\"Extra sheets\""},
        {3520, "\"Nach Eigentümername\"", "\"By owner name\""},
        {3790, "\"Kürzer:\"", "\"Shorter:\""},
        {4000, "\"Zugangscode:\"", "\"Passcode:\""},
        {4300, "\"Faxnummer:\"", "\"Fax number:\""},
        {4500, "\"PC-Faxbuch:\"", "\"PC-fax book:\""},
        {4800, "\"Erste Vorwahl wählen\"", "\"Dial the first prefix\""},
        {4810, "\"Gerätebuch:\"", "\"Device book:\""},
    };
    const std::string root = std::getenv("M714E_HOST_ROOT");
    std::string manifests;
    for (const auto& d : dialogs)
        for (const char* dpi : {"96", "120"}) {
            const std::string name = root + "/dialog_" + std::to_string(d.dialog) + "_" + dpi;
            const Outcome drawn = m714e::test::runCommand(std::string("M714E_SCREEN_DPI=") + dpi + " " +
                                                          M714E_DIALOG_PNG_EXE + " drvui.dll " +
                                                          std::to_string(d.dialog) + " " + name + ".png 0x0407 --manifest " +
                                                          name + ".json");
            EXPECT_EQ(drawn.status, 0) << d.dialog << " " << dpi << ": " << drawn.err;
            const std::string manifest = m714e::test::slurp(name + ".json");
            if (d.german) {
                EXPECT_NE(manifest.find(d.german), std::string::npos) << d.dialog << ": " << manifest.substr(0, 600);
            }
            if (d.english) {
                EXPECT_EQ(manifest.find(d.english), std::string::npos) << d.dialog;
            }
            EXPECT_EQ(manifest.find("\"Cancel\""), std::string::npos) << d.dialog;
            manifests += " " + name + ".json";
        }
    const Outcome checked = m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled" +
                                                    manifests);
    EXPECT_EQ(checked.out, "ok\n");
}

// The pages of other descriptions and the dialogs the pages open (the job-settings dialogs with
// them), drawn from the added printer's driver in English and in German at 96 and 120 dots per
// inch: each shows its texts in the language drawn and passes the picture check with each input
// control labelled; the stamp editors' nine place buttons, which have no caption of their own
// (the editor moves any caption out of sight), are named by their row and column labels.
TEST(PrintersCommand, TheAddedPrintersDriverLabelsItsOtherPagesAndDialogs) {
    ASSERT_EQ(run("add").status, 0);
    const struct {
        int dialog;
        const char* german;
        const char* english;
    } dialogs[] = {
        {506, "\"Helligkeit:\"", "\"Brightness:\""},
        {507, "\"Erstes Profil:\"", "\"First profile:\""},
        {518, "\"Auftragsart:\"", "\"Job type:\""},
        {525, "\"Schrift:\"", "\"Font:\""},
        {526, "\"Datei:\"", "\"File:\""},
        {529, "\"Abstandsbreite:\"", "\"Gap width:\""},
        {532, "\"Bindungskante:\"", "\"Binding edge:\""},
        {533, "\"Auftragstext:\"", "\"Job text:\""},
        {2440, "\"Oberer Rand:\"", "\"Top margin:\""},
        {2561, "\"Kontrast:\"", "\"Contrast:\""},
        {2590, "\"Breite (%):\"", "\"Width (%):\""},
        {2770, "\"Erste Länge:\"", "\"First length:\""},
        {3340, "\"Auftragstext:\"", "\"Job text:\""},
        {3377, "\"Auftragstext:\"", "\"Job text:\""},
        {3400, "\"Auftragstext:\"", "\"Job text:\""},
        {3580, "\"Eigentümer bestimmen nach:\"", "\"Identify the owner by:\""},
        {3731, "\"Papierquelle:\"", "\"Paper source:\""},
        {3771, "\"Lochen:\"", "\"Punch:\""},
        {3856, "\"Exemplare:\"", "\"Copies:\""},
    };
    const std::string root = std::getenv("M714E_HOST_ROOT");
    std::string manifests;
    for (const auto& d : dialogs)
        for (const char* language : {"0x0409", "0x0407"})
            for (const char* dpi : {"96", "120"}) {
                const std::string name = root + "/other_" + std::to_string(d.dialog) + "_" + language + "_" + dpi;
                const Outcome drawn = m714e::test::runCommand(std::string("M714E_SCREEN_DPI=") + dpi + " " +
                                                              M714E_DIALOG_PNG_EXE + " drvui.dll " +
                                                              std::to_string(d.dialog) + " " + name + ".png " +
                                                              language + " --manifest " + name + ".json");
                EXPECT_EQ(drawn.status, 0) << d.dialog << " " << language << " " << dpi << ": " << drawn.err;
                const std::string manifest = m714e::test::slurp(name + ".json");
                const bool german = std::string(language) == "0x0407";
                EXPECT_NE(manifest.find(german ? d.german : d.english), std::string::npos)
                    << d.dialog << " " << language << ": " << manifest.substr(0, 600);
                EXPECT_EQ(manifest.find(german ? d.english : d.german), std::string::npos) << d.dialog << " " << language;
                manifests += " " + name + ".json";
            }
    const Outcome checked = m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled" +
                                                    manifests);
    EXPECT_EQ(checked.out, "ok\n");
}

// The main job's document of two pages is listed with its two pages.
TEST(PrintersCommand, TheMainJobsJobShowsItsPages) {
    const Outcome job = m714e::test::runCommand(std::string(M714E_MAIN_JOB_EXE) + " 'Two pages'");
    ASSERT_EQ(job.status, 0) << job.out;
    const Outcome jobs = run("jobs 'Corvane M714e'");
    ASSERT_EQ(jobs.status, 0) << jobs.err;
    EXPECT_NE(jobs.out.find("\tTwo pages\t2 pages\t"), std::string::npos) << jobs.out.substr(0, 300);
}

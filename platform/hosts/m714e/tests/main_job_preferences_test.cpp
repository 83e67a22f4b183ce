// The main job on a machine where the printer is installed and the person has kept preferences of
// their own: a second run installs nothing anew over them, and its document is printed with them,
// two-sided on the short edge with the person's own stamp, the job's print information beside it.
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <cstring>

#include "m714e_install.h"
#include "main_job_fixture.h"
#include "win/plat.h"

using namespace main_job_fixture;

// The data libraries' own records, which a caller holds only by address.
struct DrvDevmode;
struct PrinterDataBlock;

namespace {

// The person's preferences as the printers folder keeps them: the printer's device mode with
// two sides on the short edge and a text stamp repeated over the page, written as the user's
// default of the printer.
void keepPreferences(HANDLE printer) {
    HMODULE modeaccess = LoadLibraryW(u"modeaccess.dll");
    ASSERT_NE(modeaccess, nullptr);
    // modeaccess's export at the type it declares it with.
    using SetValue = WORD (*)(WORD, DrvDevmode*, PrinterDataBlock*, WORD, INT32, const void*);
    const auto setValue = reinterpret_cast<SetValue>(reinterpret_cast<void*>(GetProcAddress(modeaccess, "dma_SetValue")));
    ASSERT_NE(setValue, nullptr);
    const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    ASSERT_GT(size, LONG(sizeof(DEVMODEW)));
    std::vector<BYTE> mine(static_cast<size_t>(size)), kept(static_cast<size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEW*>(mine.data());
    auto* driverMode = reinterpret_cast<DrvDevmode*>(mine.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, dm, nullptr, DM_OUT_BUFFER), IDOK);
    dm->dmDuplex = DMDUP_HORIZONTAL;
    dm->dmFields |= DM_DUPLEX;
    constexpr WORD kStampName = 297, kStampText = 299, kStampRepeat = 1288, kStampFont = 304;
    constexpr WORD kKindBit = 1, kKindText = 6, kKindFont = 9;
    const char16_t* name = u"Mine";
    const char16_t* text = u"MINE";
    LOGFONTW font{};
    font.lfHeight = 120;
    std::memcpy(font.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
    const LOGFONTW* face = &font;
    const DWORD on = 1;
    EXPECT_EQ(setValue(kStampName, driverMode, nullptr, kKindText, sizeof(u"Mine"), &name), 0);
    EXPECT_EQ(setValue(kStampText, driverMode, nullptr, kKindText, sizeof(u"MINE"), &text), 0);
    EXPECT_EQ(setValue(kStampRepeat, driverMode, nullptr, kKindBit, sizeof on, &on), 0);
    EXPECT_EQ(setValue(kStampFont, driverMode, nullptr, kKindFont, sizeof font, &face), 0);
    FreeLibrary(modeaccess);
    // The driver's own form of it, as the preferences give it back.
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(kept.data()), dm,
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    PRINTER_INFO_9W info{reinterpret_cast<DEVMODEW*>(kept.data())};
    ASSERT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0));
}

}  // namespace

TEST(MainJob, ASecondRunPrintsWithThePersonsKeptPreferences) {
    // The machine of the case itself, as the person's first run left it: the printer installed.
    const fs::path root = std::getenv("M714E_HOST_ROOT");
    ASSERT_TRUE(m714e::hosts::stageDescription());
    ASSERT_TRUE(m714e::hosts::stageDriverModules());
    ASSERT_TRUE(m714e::hosts::addDriver());
    HANDLE printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, u"A4/Letter colour MFP", true);
    ASSERT_NE(printer, nullptr);
    keepPreferences(printer);
    ClosePrinter(printer);
    if (HasFatalFailure()) return;

    const Outcome job = run(mainJob(root, "'kept preferences'"));
    ASSERT_EQ(job.status, 0) << job.out;
    const std::vector<fs::path> spooled = spooledJobs(root, false);
    ASSERT_EQ(spooled.size(), 1u) << job.out;
    const Outcome document = run(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " --state '" + spooled[0].string() + "'");
    ASSERT_EQ(document.status, 0) << document.out;
    const std::vector<std::string> ops = lines(document.out);
    auto starting = [&](const std::string& prefix) {
        return std::count_if(ops.begin(), ops.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(starting("@PJL SET DUPLEX=ON"), 1) << document.out;
    EXPECT_EQ(starting("@PJL COMMENT TZJOBINFO DUPLEXTYPE=TUMBLE"), 1) << "the short edge kept\n" << document.out;
    EXPECT_EQ(starting("@PJL COMMENT TZJOBINFO DUPLEXTYPE=DUPLEX"), 0) << document.out;

    const Outcome texts = run(std::string("/usr/bin/python3 ") + M714E_PAGE_TEXTS + " " + M714E_PCLXL_DECODE + " '" +
                              spooled[0].string() + "' /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_EQ(texts.status, 0) << texts.out;
    const char* user = std::getenv("M714E_USER");
    const std::vector<std::vector<std::string>> pages = byPage(texts.out);
    ASSERT_EQ(pages.size(), 2u) << texts.out;
    for (const auto& page : pages) {
        auto times = [&](const std::string& text) { return std::count(page.begin(), page.end(), text); };
        EXPECT_GT(times("MINE"), 1) << "the person's stamp repeated over the page\n" << texts.out;
        EXPECT_EQ(times("DRAFT"), 0) << "not the job's own stamp\n" << texts.out;
        EXPECT_EQ(times(user && *user ? user : "User"), 1) << "the print information once\n" << texts.out;
    }
}

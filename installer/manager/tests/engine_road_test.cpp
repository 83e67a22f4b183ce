// The printer install engine on the shipped road, as setupmain walks it: a medium laid out by
// scripts/make-install-media on a fresh machine, the simulated M714e at 192.0.2.10 identified
// over its SNMP face, and the engine installing "Corvane M714e PCL6" from the medium's PCL XL
// package; then what m714e-printers, the spooler and a test page through printui show of it.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DeviceProgramHost.h"
#include "InstallerContext.h"
#include "PrinterInstallEngine.h"
#include "ResourceLoader.h"
#include "SearchNetworkPrinters.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;

const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();
const char16_t kProgramFolder[] = u"C:\\Media\\M714e\\installer64\\";

std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }

Outcome printers(const std::string& arguments) { return runCommand(quoted((kBin / "m714e-printers").string()) + " " + arguments); }

class ShippedRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        const Outcome made = runCommand("scripts/make-install-media " + quoted(std::getenv("M714E_HOST_ROOT")) + " --build " +
                                        quoted(M714E_BUILD_DIR));
        ASSERT_EQ(made.status, 0) << made.err;
        const Outcome staged = runCommand(quoted((kBin / "m714e-install").string()) + " rundll32");
        ASSERT_EQ(staged.status, 0) << staged.err;
        ASSERT_TRUE(SetCurrentDirectoryW(reinterpret_cast<const WCHAR*>(kProgramFolder)));
        Installer().ProgramFolder = reinterpret_cast<const WCHAR*>(kProgramFolder);
        ASSERT_TRUE(LoadInstallerConfiguration(record, nullptr));
        ASSERT_TRUE(device.start("192.0.2.10"));
    }
    void TearDown() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
    }
    // The device's record as the search makes it, chosen for the install under the queue name
    // the printer screen gives it.
    CommunicationsLibrary::Printer* chooseTheDevice() {
        CListOfPrintersToInstall supported;
        PrinterToInstall ours;
        CopyFieldA(ours.SysObjectID, "1.3.6.1.4.1.32473.1.714");
        CopyFieldA(ours.Model, "Corvane M714e");
        supported.InsertItem(&ours);
        CSearchNetworkPrinters search;
        EXPECT_EQ(search.Initialize(&supported), 1);
        CommunicationsLibrary::Printer found;
        EXPECT_EQ(search.QueryIP(WTEXT("192.0.2.10"), &found), 1);
        CopyFieldA(found.Name, "Corvane M714e");
        found.Reserved4 = 1;
        list.AddItem(&found);
        return list.GetItem(0);
    }
    std::unique_ptr<PrinterInstallEngine> engineFor(CommunicationsLibrary::Printer*& selected) {
        return std::make_unique<PrinterInstallEngine>(&list, record.AdminRoot.get(), record.ModelRoot.get(),
                                                      record.FilesRoot.get(), record.CoreRoot.get(), record.Options.get(),
                                                      &selected, &finishSlot);
    }

    InstallerContext record;
    CPrinterList list;
    CFinish finish;
    CFinish* finishSlot = &finish;
    netcomm::test::DeviceHost device;
};

TEST_F(ShippedRoad, TheEngineInstallsTheM714eQueueFromTheMedium) {
    ASSERT_EQ(printers("add").status, 0);  // the landed queue stands beside the new one
    const std::string landed = printers("list").out;
    CommunicationsLibrary::Printer* selected = chooseTheDevice();
    ASSERT_STREQ(utf8(selected->SysObjectID).c_str(), "1.3.6.1.4.1.32473.1.714");
    auto engine = engineFor(selected);
    PerformPrinterInstall(engine.get(), kInstallFull);
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(utf8(finish.Entries[0].Name.c_str()), "Corvane M714e PCL6");
    EXPECT_EQ(utf8(finish.Entries[0].Kind.c_str()), "PCL6");
    EXPECT_EQ(utf8(selected->Name), "Corvane M714e") << "the record keeps its plain name";

    const Outcome listed = printers("list");
    EXPECT_NE(listed.out.find("Corvane M714e PCL6\tdriver Corvane M714e PCL XL\tport X_192.0.2.10\tjobs 0\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find(landed), std::string::npos) << "the landed queue is untouched:\n" << listed.out;

    // The port, by the standard TCP/IP monitor.
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> ports(needed);
    ASSERT_TRUE(EnumPortsW(nullptr, 2, ports.data(), needed, &needed, &count));
    bool portListed = false;
    for (DWORD i = 0; i < count; ++i) {
        const PORT_INFO_2W& p = reinterpret_cast<const PORT_INFO_2W*>(ports.data())[i];
        if (utf8(p.pPortName) == "X_192.0.2.10") {
            portListed = true;
            EXPECT_EQ(utf8(p.pMonitorName), "Standard TCP/IP Port");
        }
    }
    EXPECT_TRUE(portListed);

    // The queue as the spooler holds it.
    HANDLE queue = nullptr;
    std::u16string name = u"Corvane M714e PCL6";
    ASSERT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &queue, nullptr));
    GetPrinterW(queue, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(queue, 2, info.data(), needed, &needed));
    const PRINTER_INFO_2W& two = *reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    // The machine had no default printer: the new queue became it.
    EXPECT_EQ(two.Attributes & (0x840 | PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_DEFAULT), DWORD(0x844)) << std::hex
                                                                                                          << two.Attributes;
    WCHAR standard[64] = {};
    DWORD chars = 64;
    ASSERT_TRUE(GetDefaultPrinterW(standard, &chars));
    EXPECT_EQ(utf8(standard), "Corvane M714e PCL6");
    EXPECT_EQ(utf8(two.pPrintProcessor), "WinPrint");
    EXPECT_EQ(utf8(two.pDatatype), "RAW");
    EXPECT_EQ(utf8(two.pParameters), "IP=192.0.2.10");
    ClosePrinter(queue);

    // The driver's files are what cabextract unpacks from the medium's cabinet.
    const fs::path unpacked = plat::hostPath(u"C:\\unpacked");
    fs::create_directories(unpacked);
    const Outcome extracted = runCommand("cabextract -q -d " + quoted(unpacked.string()) + " " +
                                         quoted(plat::hostPath(u"C:\\Media\\M714e\\Drivers\\WinXP64\\PCL6\\m714e.cab").string()));
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    const fs::path version = plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(unpacked)) {
        ++files;
        EXPECT_TRUE(m714e::test::slurp(version / entry.path().filename()) == m714e::test::slurp(entry.path()))
            << entry.path().filename();
    }
    EXPECT_GT(files, 0u);
    // The fetched copy of the package is gone again.
    EXPECT_FALSE(fs::exists(plat::hostPath(u"C:\\Windows\\TEMP\\ZantoDrivers\\WINXP64_PCL6\\m714e.inf")));

    // A test page through printui, read whole by the strict decoder.
    const Outcome page = runCommand(quoted(plat::hostPath(u"C:\\Windows\\System32\\rundll32").string()) +
                                    " printui.dll,PrintUIEntry /n 'Corvane M714e PCL6' /k /q");
    ASSERT_EQ(page.status, 0) << page.err;
    const Outcome jobs = printers("jobs 'Corvane M714e PCL6'");
    EXPECT_NE(jobs.out.find("\tTest Page\t1 pages\t"), std::string::npos) << jobs.out;
    EXPECT_EQ(jobs.out.find("pclxl_decode: "), std::string::npos) << jobs.out;
    EXPECT_NE(jobs.out.find("EndSession"), std::string::npos) << jobs.out;
}

// Both PDLs: "… PS" and "… PCL6", only the first the default; the PostScript queue's test page
// is PostScript Ghostscript reads to its end.
TEST_F(ShippedRoad, MaskThreeInstallsThePostScriptAndThePclQueues) {
    ASSERT_TRUE(fs::exists(plat::hostPath(u"C:\\Media\\M714e\\Drivers\\WinXP64\\PS\\m714eps.inf")));
    Installer().PrintDriverToUse = 3;
    Installer().SetPrinterAsDefault = 1;
    CommunicationsLibrary::Printer* selected = chooseTheDevice();
    auto engine = engineFor(selected);
    PerformPrinterInstall(engine.get(), kInstallFull);
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    ASSERT_EQ(finish.Entries.size(), 2u);
    EXPECT_EQ(utf8(finish.Entries[0].Name.c_str()), "Corvane M714e PS");
    EXPECT_EQ(finish.Entries[0].IsDefault, 1);
    EXPECT_EQ(utf8(finish.Entries[1].Name.c_str()), "Corvane M714e PCL6");
    EXPECT_EQ(finish.Entries[1].IsDefault, 0);
    EXPECT_EQ(utf8(selected->Name), "Corvane M714e");
    WCHAR standard[64] = {};
    DWORD chars = 64;
    ASSERT_TRUE(GetDefaultPrinterW(standard, &chars));
    EXPECT_EQ(utf8(standard), "Corvane M714e PS");
    const Outcome listed = printers("list");
    EXPECT_NE(listed.out.find("Corvane M714e PS\tdriver Corvane M714e PS\tport X_192.0.2.10"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("Corvane M714e PCL6\tdriver Corvane M714e PCL XL\tport X_192.0.2.10"), std::string::npos)
        << listed.out;

    const Outcome page = runCommand(quoted(plat::hostPath(u"C:\\Windows\\System32\\rundll32").string()) +
                                    " printui.dll,PrintUIEntry /n 'Corvane M714e PS' /k /q");
    ASSERT_EQ(page.status, 0) << page.err;
    const fs::path spool = plat::hostPath(u"C:\\Windows\\System32\\spool\\PRINTERS");
    size_t read = 0;
    for (const auto& entry : fs::directory_iterator(spool)) {
        if (entry.path().extension() != ".SPL") continue;
        // The job's PostScript, after whatever job language the driver puts before it.
        const std::string job = m714e::test::slurp(entry.path());
        const size_t start = job.find("%!PS");
        if (start == std::string::npos) continue;
        const fs::path ps = plat::hostPath(u"C:\\page.ps");
        std::ofstream(ps, std::ios::binary) << job.substr(start);
        const Outcome gs = runCommand("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage " + quoted(ps.string()));
        EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
        EXPECT_EQ(gs.err.find("Error"), std::string::npos) << gs.err;
        ++read;
    }
    EXPECT_EQ(read, 1u) << printers("jobs 'Corvane M714e PS'").out;
}

}  // namespace

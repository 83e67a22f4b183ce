// Stored jobs sent again to the M714e printer as the install lays it out, read back from the
// spooler's job files: what is sent for each kind of stored file, and what is refused.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "devmode_convert.h"
#include "devmode_upgrade.h"
#include "drvdma.h"
#include "drvmem.h"
#include "jobtext.h"
#include "m714e_install.h"
#include "module_paths.h"
#include "spool_testing.h"
#include "stored_job.h"
#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

const std::string kExit = "\x1b%-12345X";

class StoredJob : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m714e::hosts::stageDescription());
        ASSERT_TRUE(m714e::hosts::stageDriverModules());
        ASSERT_TRUE(m714e::hosts::addDriver());
        printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, u"test", true);
        ASSERT_NE(printer, nullptr);
        module = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvui.dll");
        ASSERT_NE(module, nullptr);
        Module_InitPaths(module, nullptr);
        ASSERT_EQ(DmaLib_Load(module), 1);
        description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
        int ok = 0;
        WORD sizeWord = 0;
        PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, devmode.get(), &sizeWord, &ok);
        ASSERT_TRUE(info && ok);
        Mem_Free(info);
        ASSERT_TRUE(PrinterData_GetUpgraded(printer, settings.get(), description));
        variant = Ddd_HasCapability(description, CapBit(kCapPjlDialect)) ? 3 : 1;
    }
    void TearDown() override {
        if (description) Ddd_Close(description);
        DmaLib_Release();
        if (module) FreeLibrary(module);
        if (printer) ClosePrinter(printer);
    }
    fs::path stored(const std::string& name, const std::string& bytes) {
        const fs::path p = fs::path(std::getenv("M714E_HOST_ROOT")) / name;
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return p;
    }
    int resend(const fs::path& p) {
        return StoredJob_Resend(description, devmode.get(), settings.get(), plat::fromUtf8(p.string()).c_str(),
                                m714e::hosts::kPrinterName, u"LPT1:");
    }
    // The spooled jobs' bytes, oldest first.
    std::vector<std::string> jobs() {
        std::vector<fs::path> files;
        const fs::path folder = plat::hostPath(u"C:\\Windows\\System32\\spool\\PRINTERS");
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().extension() == ".SPL") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> out;
        for (const auto& f : files) out.push_back(m714e::test::slurp(f));
        return out;
    }
    std::string trailer() {
        std::vector<char> b(size_t(Pjl_TrailerSize(description, description->secondary)) + 1);
        const int n = Pjl_WriteTrailer(description, description->secondary, b.data());
        return std::string(b.data(), size_t(n > 0 ? n : 0));
    }
    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    DddHandle* description = nullptr;
    std::unique_ptr<DrvDevmode> devmode = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> settings = std::make_unique<PrinterDataBlock>();
    int variant = 1;
};

// Each kind of stored file sent again, on the M714e's description and on that of a printer whose
// job texts are plain PJL (variant 1), where every job ends with the description's trailer.
class StoredJobKinds : public StoredJob, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        StoredJob::SetUp();
        if (HasFatalFailure() || !GetParam()) return;
        // The plain description over the staged one; the next set-up stages the model's again.
        WCHAR folder[MAX_PATH] = {};
        DWORD needed = 0;
        ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder,
                                               &needed));
        Ddd_Close(description);
        // Where the install stages it and where the driver's version folder holds it.
        for (const fs::path& to : {plat::hostPath(folder), plat::hostPath(folder) / "3"})
            for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
                fs::copy_file(fs::path(M714E_PLAIN_PJL_MODEL) / name, to / name, fs::copy_options::overwrite_existing);
        description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
        variant = Ddd_HasCapability(description, CapBit(kCapPjlDialect)) ? 3 : 1;
        ASSERT_EQ(variant, 1);
    }
    void TearDown() override {
        StoredJob::TearDown();
        if (GetParam()) {
            EXPECT_TRUE(m714e::hosts::stageDescription());
            EXPECT_TRUE(m714e::hosts::addDriver());
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Descriptions, StoredJobKinds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PlainPjl" : "Model"; });

TEST_P(StoredJobKinds, EachKindOfFileSentAgain) {
    // Data long enough to go in several pieces.
    std::string data(1300, 'd');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char('a' + i % 26);
    const std::string oldHeader = kExit + "@PJL JOB\n@PJL SET COPIES=9\n";
    const struct {
        const char* name;
        std::string language;
        std::string ending;  // what follows the data's last exit
        bool withInfo;
    } cases[] = {
        {"pl.job", "@PL> PCLXL\n", kExit + "@PJL EOJ\n", false},
        {"enter.job", "@PJL ENTER LANGUAGE=PCLXL\n", kExit + "@PJL EOJ\n", false},
        {"info.job", "@PJL ENTER LANGUAGE=PCLXL\n", kExit + "@PJL COMMENT TZJOBINFO BEGIN\n@PJL COMMENT TZJOBINFO END\n",
         true},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = stored(c.name, oldHeader + c.language + data + c.ending);
        plat::spooler::clearWriteSizes();
        ASSERT_EQ(resend(file), 0);
        // The stored data goes in pieces of at most 512 bytes: 1300 bytes in three.
        const std::vector<DWORD> writes = plat::spooler::writeSizes();
        ASSERT_EQ(std::count(writes.begin(), writes.end(), 512u), 2) << ::testing::PrintToString(writes);
        EXPECT_LE(*std::max_element(writes.begin(), writes.end()), 512u) << ::testing::PrintToString(writes);
        const std::vector<std::string> spooled = jobs();
        ASSERT_EQ(spooled.size(), ++sent);
        const std::string& job = spooled.back();
        // A header of the current settings, never the stored one's copies.
        EXPECT_EQ(job.find("@PJL SET COPIES=9"), std::string::npos);
        const size_t at = job.find(data);
        ASSERT_NE(at, std::string::npos);
        EXPECT_GT(at, 0u);
        EXPECT_EQ(job.find(c.language), std::string::npos);
        const std::string after = job.substr(at + data.size());
        if (c.withInfo && variant == 3) {
            EXPECT_EQ(after, c.ending);  // its own ending is the device's: copied to the end
        } else if (variant == 3) {
            // A fresh ending of the device's kind: the exit, a job-information block, the end.
            EXPECT_EQ(after.rfind(kExit + "@PJL COMMENT TZJOBINFO VERSION=", 0), 0u) << after;
            EXPECT_NE(after.find("@PJL COMMENT TZJOBINFO END\n"), std::string::npos) << after;
            EXPECT_EQ(after.find(c.ending), std::string::npos) << after;
        } else {
            EXPECT_EQ(after, trailer());
        }
    }
}

TEST_F(StoredJob, FilesThatCannotBeSentPrintNothing) {
    const std::string start = kExit + "@PJL JOB\n@PJL ENTER LANGUAGE=PCLXL\n";
    const struct {
        const char* name;
        std::string bytes;
        int result;
    } cases[] = {
        // No exit among the last 1024 bytes.
        {"noexit.job", start + "data" + kExit + std::string(1100, 'x'), -1},
        // A NUL between the last exit and the end.
        {"nul.job", start + "data" + kExit + "@PJL EOJ" + std::string(1, '\0') + "\n", -1},
        // No language line.
        {"nolanguage.job", kExit + "@PJL JOB\ndata" + kExit, -1},
        // A line of more than 1024 bytes that only later holds the language text is no language line.
        {"longline.job", kExit + std::string(1030, 'y') + "@PL> PCLXL\ndata" + kExit, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resend(stored(c.name, c.bytes)), c.result);
    }
    EXPECT_EQ(resend(fs::path(std::getenv("M714E_HOST_ROOT")) / "missing.job"), -2);
    EXPECT_EQ(StoredJob_Resend(description, devmode.get(), settings.get(), u"\\\\.\\pipe\\job", m714e::hosts::kPrinterName,
                               u"LPT1:"),
              -2);
    // Aborted jobs leave nothing in the spooler.
    EXPECT_TRUE(jobs().empty());
}

TEST_F(StoredJob, LocateFindsBothEnds) {
    const std::string header = kExit + "@PJL JOB\n@PL> PCLXL\n";
    const std::string bytes = header + "data" + kExit + "@PJL EOJ\n";
    const fs::path file = stored("locate.job", bytes);
    HANDLE h = CreateFileW(plat::fromUtf8(file.string()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD size = 0, start = 0, end = 0;
    int kind = 0;
    EXPECT_TRUE(StoredJob_Locate(h, &size, &start, &end, &kind));
    CloseHandle(h);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(start, header.size());
    EXPECT_EQ(end, header.size() + 4);
    EXPECT_EQ(kind, 1);
}

}  // namespace

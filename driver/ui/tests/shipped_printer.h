// The M714e printer as the main job installs it (its own description, resource module and
// driver, no private model), for tests that use its sheets as a person does and print with what
// they give: the printing preferences opened over an application's device mode through
// DocumentPropertiesW, each step run on the sheet as it stands, and a page printed with the
// device mode through CreateDCW ... EndDoc, read back by the strict PCL XL reader.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "m714e_install.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "win/plat.h"
#include "wtext.h"

namespace shipped {

namespace fs = std::filesystem;
namespace ui = plat::ui::testing;

class Printer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m714e::hosts::stageDescription());
        ASSERT_TRUE(m714e::hosts::stageDriverModules());
        ASSERT_TRUE(m714e::hosts::addDriver());
        printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, WTEXT("test"), true);
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        if (printer) ClosePrinter(printer);
    }
    // The printer's defaults as an application gets them (DM_OUT_BUFFER).
    std::vector<BYTE> defaults() {
        std::vector<BYTE> dm(size_t(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0)), 0);
        EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr,
                                      DM_OUT_BUFFER),
                  IDOK);
        return dm;
    }
    // The printing preferences over `in`, each step run on the sheet in turn (the sheet's own
    // dialogs take the steps after the one that opens them), the device mode given in `out`.
    LONG preferences(const std::vector<BYTE>& in, std::vector<plat::ui::ModalStep> steps, std::vector<BYTE>* out) {
        out->assign(in.size(), 0);
        const size_t scripted = steps.size();
        plat::ui::ScriptedModalSteps script(std::move(steps));
        const LONG answer =
            DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out->data()),
                                const_cast<DEVMODEW*>(reinterpret_cast<const DEVMODEW*>(in.data())),
                                DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u) << "of " << scripted << " steps";
        return answer;
    }
    // One page with a rectangle printed with the device mode as an application prints it; the
    // spool file.
    fs::path print(const std::vector<BYTE>& devmode, const WCHAR* document = WTEXT("shipped printer")) {
        HDC dc = CreateDCW(nullptr, m714e::hosts::kPrinterName, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        DOCINFOW info{sizeof(DOCINFOW), document, nullptr, nullptr, 0};
        const int job = StartDocW(dc, &info);
        EXPECT_GT(job, 0);
        EXPECT_GT(StartPage(dc), 0);
        (void)Rectangle(dc, 600, 600, 4060, 900);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        char file[64];
        std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
        return plat::hostPath(plat::fromUtf8(file));
    }
    // The job as the strict reader lists it: its PJL lines and one line per operator.
    static std::string read(const fs::path& spooled) {
        const auto listed = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PCLXL_DECODE + " --state '" +
                                                 spooled.string() + "'");
        EXPECT_EQ(listed.status, 0) << listed.out;
        return listed.out;
    }
    // The number of the job's lines that begin with `line`.
    static int count(const std::string& job, const std::string& line) {
        int n = 0;
        for (size_t at = 0; at < job.size();) {
            const size_t end = std::min(job.find('\n', at), job.size());
            if (job.compare(at, line.size(), line) == 0) ++n;
            at = end + 1;
        }
        return n;
    }
    // The sheet's current page, its controls reached as a person reaches them.
    static HWND page(HWND sheet) {
        (void)ui::pump(sheet);
        return PropSheet_GetCurrentPageHwnd(sheet);
    }
    static bool ok(HWND sheet) { return ui::click(ui::sheetButton(sheet, PSBTN_OK)); }

    HANDLE printer = nullptr;
};

}  // namespace shipped

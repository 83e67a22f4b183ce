// The installed printer's preferences as a person sets them and the suite's main job as a person
// then runs it: the preferences opened as the printers folder opens them, the device mode the
// user confirms kept as their own default, and m714e (beside the test program) started through
// CreateProcessW on the case's machine, its report and the jobs it spooled.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plat_ui.h"
#include "test_files.h"
#include "win/plat.h"
#include "wtext.h"

namespace main_job_child {

namespace fs = std::filesystem;

// The printing preferences of the printer as the printers folder opens them: over the user's
// default device mode, `steps` driving the sheet (and the dialogs it opens, in order), and the
// device mode confirmed written back as the user's default (level 9). The sheet's answer; the
// device mode it gave in `out`.
inline LONG setPreferences(HANDLE printer, std::vector<plat::ui::ModalStep> steps, std::vector<BYTE>* out) {
    const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    EXPECT_GT(size, LONG(sizeof(DEVMODEW)));
    if (size <= LONG(sizeof(DEVMODEW))) return -1;
    std::vector<BYTE> current(size_t(size), 0);
    out->assign(size_t(size), 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(current.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    const size_t scripted = steps.size();
    plat::ui::ScriptedModalSteps script(std::move(steps));
    const LONG answer = DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out->data()),
                                            reinterpret_cast<DEVMODEW*>(current.data()),
                                            DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    EXPECT_EQ(plat::ui::pendingModalSteps(), 0u) << "of " << scripted << " steps";
    if (answer == IDOK) {
        PRINTER_INFO_9W mine{reinterpret_cast<DEVMODEW*>(out->data())};
        EXPECT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&mine), 0));
    }
    return answer;
}

// A device mode a sheet of the driver confirmed kept as the user's default of the printer: the
// driver's own form of it (DocumentPropertiesW over it) written back at level 9, as the printers
// folder writes back the preferences.
inline void keepAsUserDefault(HANDLE printer, const void* devmode, size_t size) {
    const LONG whole = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    ASSERT_GT(whole, LONG(sizeof(DEVMODEW)));
    std::vector<BYTE> in(std::max(size_t(whole), size), 0), out(size_t(whole), 0);
    std::memcpy(in.data(), devmode, size);
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(out.data()),
                                  reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    PRINTER_INFO_9W mine{reinterpret_cast<DEVMODEW*>(out.data())};
    ASSERT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&mine), 0));
}

// What a run of the main job left: its exit code, its report, and the spooled jobs.
struct Run {
    DWORD code = DWORD(-1);
    std::string report;
    std::vector<fs::path> spooled;
    std::vector<fs::path> postscript;
};

// The main job as a person starts it, with the document's name, on the case's machine; it is
// waited for as long as its whole road takes under the sanitizers, and ended after that.
inline Run runMainJob(const WString& document) {
    constexpr DWORD kBoundMs = 280000;
    Run run;
    const fs::path reportFile = plat::hostPath(WTEXT("C:\\main-job-report.txt"));
    HANDLE log = CreateFileW(WTEXT("C:\\main-job-report.txt"), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(log, INVALID_HANDLE_VALUE);
    if (log == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = start.hStdError = log;
    WString line = WTEXT("m714e \"") + document + WTEXT("\"");
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process);
    EXPECT_TRUE(started) << "the main job beside the test program";
    if (started) {
        if (WaitForSingleObject(process.hProcess, kBoundMs) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the main job still ran after " << kBoundMs / 1000 << " s";
            (void)TerminateProcess(process.hProcess, 1);
            (void)WaitForSingleObject(process.hProcess, 10000);
        }
        (void)GetExitCodeProcess(process.hProcess, &run.code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(log);
    run.report = m714e::test::slurp(reportFile);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\PRINTERS")), ec))
        if (entry.path().extension() == ".SPL") {
            // The PostScript road's job is one of its own; the jobs a case reads are drvrender's.
            const bool postscript =
                m714e::test::slurp(entry.path()).find("@PJL ENTER LANGUAGE=POSTSCRIPT") != std::string::npos;
            (postscript ? run.postscript : run.spooled).push_back(entry.path());
        }
    std::sort(run.spooled.begin(), run.spooled.end());
    return run;
}

}  // namespace main_job_child

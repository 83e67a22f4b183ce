// The main job's tests' commands: a run of a command with its output, the main job on a host
// root of the case's own, and the folders and lines of what it leaves.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace fs = std::filesystem;

namespace main_job_fixture {

struct Outcome {
    int status;
    std::string out;
};

// Standard error goes with standard output unless the command sends it elsewhere.
inline Outcome run(const std::string& command, bool mergeErrors = true) {
    Outcome r{-1, {}};
    FILE* p = popen((mergeErrors ? command + " 2>&1" : command).c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof(buf), p)) r.out += buf;
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The program's standard output and standard error apart.
struct Split {
    int status;
    std::string out, err;
};

inline Split runSplit(const std::string& command) {
    const fs::path errFile = fs::path(std::getenv("M714E_HOST_ROOT")) / "stderr.txt";
    const Outcome r = run(command + " 2>'" + errFile.string() + "'", false);
    Split s{r.status, r.out, fs::exists(errFile) ? m714e::test::slurp(errFile) : std::string()};
    fs::remove(errFile);
    return s;
}

inline bool anyJobSpooled() {
    const fs::path folder = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/PRINTERS";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".SPL") return true;
    return false;
}

// A host root of the test's own below the process's, so that the cases of one process keep
// apart; the commands to run there.
inline fs::path freshRoot() {
    const fs::path root = fs::path(std::getenv("M714E_HOST_ROOT")) /
                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

inline std::string mainJob(const fs::path& root, const std::string& arguments = "") {
    return "M714E_HOST_ROOT='" + root.string() + "' " + M714E_MAIN_JOB_EXE + (arguments.empty() ? "" : " " + arguments);
}

// The main job once on a fresh machine, for the cases that only read what it printed and left:
// a run takes as long as the road it walks, the same for every such case. Under ctest a fixture
// runs it once a run (the case MainJobOnce.RunsForTheCasesThatReadIt, asked by
// M714E_MAIN_JOB_ONCE_MAKE) into the folder M714E_MAIN_JOB_ONCE names, which the cases only
// read; what they make of it goes into roots of their own. A program run whole runs the job in
// each such case's own root.
struct JobRun {
    fs::path root;
    Split job;
    bool shared;  // ctest's run, read by other cases too
};

inline void runMainJobInto(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder / "root");
    const Split job = runSplit(mainJob(folder / "root"));
    m714e::test::put(folder / "out", job.out);
    m714e::test::put(folder / "err", job.err);
    m714e::test::put(folder / "status", std::to_string(job.status));  // written last: the run is whole
}

inline JobRun mainJobOnce() {
    if (const char* shared = std::getenv("M714E_MAIN_JOB_ONCE")) {
        const fs::path folder(shared);
        if (fs::exists(folder / "status"))
            return {folder / "root",
                    {std::stoi(m714e::test::slurp(folder / "status")), m714e::test::slurp(folder / "out"),
                     m714e::test::slurp(folder / "err")},
                    true};
    }
    const fs::path root = freshRoot();
    return {root, runSplit(mainJob(root)), false};
}

// A folder of the case's own for what it makes of the run.
inline fs::path ownFolder(const JobRun& run) { return run.shared ? freshRoot() : run.root; }

// The run's machine for a program that opens its store (which may write to it): a copy of its
// store, spooler and files (not its scans, nor the sockets its device left), when the run is
// shared.
inline fs::path ownMachine(const JobRun& run) {
    if (!run.shared) return run.root;
    const fs::path root = freshRoot();
    for (auto it = fs::recursive_directory_iterator(run.root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path to = root / fs::relative(it->path(), run.root);
        if (it->is_directory() && it->path().filename() == "scans" && it.depth() == 0) {
            it.disable_recursion_pending();
        } else if (it->is_directory()) {
            fs::create_directories(to);
        } else if (it->is_regular_file()) {
            fs::copy_file(it->path(), to);
        }
    }
    return root;
}

// A host folder as the machine names it: its Z: drive is the host's root.
inline std::string windowsPath(const fs::path& host) {
    std::string out = "Z:" + host.string();
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

// page_texts.py's lines page by page: each page's text runs.
inline std::vector<std::vector<std::string>> byPage(const std::string& texts) {
    std::vector<std::vector<std::string>> pages;
    for (const std::string& line : lines(texts)) {
        if (line.rfind("page ", 0) == 0) pages.emplace_back();
        else if (!pages.empty()) pages.back().push_back(line);
    }
    return pages;
}

inline std::vector<fs::path> spoolFiles(const fs::path& root) {
    std::vector<fs::path> out;
    const fs::path folder = root / "drive_c/Windows/System32/spool/PRINTERS";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path());
    return out;
}

// The spooled jobs of one road: the PCL XL jobs (drvrender's) or the PostScript ones, told apart
// by the language their job-control header enters.
inline std::vector<fs::path> spooledJobs(const fs::path& root, bool postscript) {
    std::vector<fs::path> out;
    for (const fs::path& p : spoolFiles(root)) {
        if (p.extension() != ".SPL") continue;
        const bool ps = m714e::test::slurp(p).find("@PJL ENTER LANGUAGE=POSTSCRIPT") != std::string::npos;
        if (ps == postscript) out.push_back(p);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace main_job_fixture

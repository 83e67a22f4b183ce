// The shipped TWAIN source's own dialog worked from outside as a person works it: m714e-ui runs
// m714e-twain against the simulated M714e, its feeder loaded with the charts, the application
// asking for the feeder and A4; the steps typed one at a time see the dialog on the feeder,
// choose 150 dpi on the Basic Scanning page, draw each page, scan and close; the host lists the
// dialog's window meanwhile. In English, and with the user's UI language German, on a screen of
// 96 and of 120 dpi.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sim_device.h"
#include "test_command.h"
#include "test_files.h"

extern char** environ;

namespace {

using m714e::test::Outcome;

std::string root() { return std::getenv("M714E_HOST_ROOT"); }

// m714e-ui with its steps written to it one at a time and its answers read back.
class TypedRun {
public:
    explicit TypedRun(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> words{M714E_UI_EXE};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, M714E_UI_EXE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    ~TypedRun() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) {
            (void)::kill(pid_, SIGKILL);
            (void)::waitpid(pid_, nullptr, 0);
        }
    }
    void type(const std::string& step) {
        std::fputs((step + "\n").c_str(), to_);
        std::fflush(to_);
    }
    // The next line the driver printed (empty when it ended).
    std::string answer() {
        char line[4096];
        if (!std::fgets(line, sizeof line, from_)) return {};
        std::string s = line;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    // Standard input closed, what else it printed, and its exit status.
    int finish(std::string& rest) {
        std::fclose(to_);
        to_ = nullptr;
        for (std::string l; !(l = answer()).empty();) rest += l + "\n";
        int status = 0;
        (void)::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

constexpr int kTabs = 1014, kResolution = 1037, kScan = 1034, kClose = 1174, kSelectionWidth = 1144,
              kSelectionHeight = 1145, kScanFrom = 1171;
constexpr int kColourResolution150 = 12;  // the three user rows, then 4800 ... 200, 150

struct Road {
    std::string out;  // the scanned page
    std::vector<std::string> manifests;
    std::string listed;
    std::string listedProgram;  // the program of the process the list names for the dialog
    std::string printed;
    int status = -1;
};

// The dialog's title, which the host root's list names, and the feeder's name, in the user's
// language.
Road runTheRoad(const std::string& tag, const std::string& title, const std::string& feeder) {
    Road r;
    r.out = root() + "/" + tag + ".bmp";
    TypedRun run({"run", "m714e-twain", "scan", "--native", "--feeder", "--size", "a4", "--ui", r.out, "--timeout", "60"});
    run.type("dialog");
    run.type("text " + std::to_string(kScan));
    const std::string sync = run.answer();
    EXPECT_FALSE(sync.empty()) << "the dialog's Scan button";
    r.listed = m714e::test::runCommand(std::string(M714E_UI_EXE) + " list").out;
    std::smatch m;
    if (std::regex_search(r.listed, m, std::regex(R"(process (\d+) .* title ")" + title + "\"")))
        r.listedProgram = m714e::test::slurp("/proc/" + m[1].str() + "/comm");
    run.type("choose " + std::to_string(kTabs) + " 0");
    run.type("expect " + std::to_string(kScanFrom) + " " + feeder);
    run.type("choose " + std::to_string(kResolution) + " " + std::to_string(kColourResolution150));
    run.type("expect " + std::to_string(kResolution) + " 150");
    run.type("text " + std::to_string(kSelectionWidth));
    run.type("text " + std::to_string(kSelectionHeight));
    for (int page = 0; page < 3; ++page) {
        run.type("choose " + std::to_string(kTabs) + " " + std::to_string(page));
        const std::string png = root() + "/" + tag + "-page" + std::to_string(page) + ".png";
        run.type("picture " + png);
        r.manifests.push_back(root() + "/" + tag + "-page" + std::to_string(page) + ".json");
    }
    run.type("choose " + std::to_string(kTabs) + " 0");
    run.type("click " + std::to_string(kScan));
    run.type("wait-idle");
    run.type("click " + std::to_string(kClose));
    run.type("wait-exit 60");
    r.status = run.finish(r.printed);
    return r;
}

void expectTheRoad(const Road& r) {
    ASSERT_EQ(r.status, 0) << r.printed;
    EXPECT_NE(r.printed.find("exit code 0"), std::string::npos) << r.printed;
    // The feeder's three sheets, a page each, the first in OUT.
    const std::string stem = r.out.substr(0, r.out.size() - 4);
    const std::vector<std::string> pages{r.out, stem + "-2.bmp", stem + "-3.bmp"};
    for (size_t n = 0; n < pages.size(); ++n)
        EXPECT_NE(r.printed.find("page " + std::to_string(n + 1) + ": " + pages[n]), std::string::npos) << r.printed;
    EXPECT_EQ(r.printed.find("page 4:"), std::string::npos) << "the feeder held three: " << r.printed;
    // The dialog and the host's process, among the host root's windows.
    EXPECT_EQ(r.listedProgram, "m714e-twain\n") << r.listed;
    // The selection the dialog showed: A4 at 150 dpi.
    EXPECT_NE(r.printed.find("1240px\n1753px\n"), std::string::npos) << r.printed;
    // Each page A4 at 150 dpi (1240 x 1754 within a pixel) with the chart's red mark and white
    // margin, as PIL reads it.
    for (const std::string& page : pages) {
        const Outcome read = m714e::test::runCommand(
            "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); a = im.convert('RGB'); "
            "print(round(im.info['dpi'][0]), a.getpixel((60, 60)), a.getpixel((10, 10)), "
            "abs(im.size[0] - 1240) <= 1 and abs(im.size[1] - 1754) <= 1)\" " + page);
        EXPECT_EQ(read.out, "150 (255, 0, 0) (255, 255, 255) True\n") << page << "\n" << read.err;
    }
    // Each page's picture passes the picture check, labelled.
    for (const std::string& manifest : r.manifests) {
        const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + manifest);
        EXPECT_EQ(checked.out, "ok\n") << manifest << "\n" << checked.err;
    }
}

// The host settings of one run, set for it and cleared after.
class HostSettings {
public:
    HostSettings(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            setenv(name, value, 1);
            names_.push_back(name);
        }
    }
    ~HostSettings() {
        for (const char* name : names_) unsetenv(name);
    }

private:
    std::vector<const char*> names_;
};

}  // namespace

// Every page drawn labelled, in English and in German and on a screen of 120 dots per inch too.
TEST(TwainRoad, TheSourcesDialogIsWorkedFromOutsideInEnglishAndGerman) {
    // The source's texts follow the user's UI language; the locale stays the machine's own.
    const struct {
        const char* tag;
        const char* language;
        const char* dpi;
        const char* title;
        const char* feeder;
    } kRuns[] = {{"english", "0409", "96", "Corvane M714e Scan Driver", "Document Feeder"},
                 {"german", "0407", "96", "Corvane M714e Scantreiber", "Vorlageneinzug"},
                 {"german-120", "0407", "120", "Corvane M714e Scantreiber", "Vorlageneinzug"}};
    for (const auto& run : kRuns) {
        SCOPED_TRACE(run.tag);
        m714e::test::SimDevice device;  // its feeder loaded with three charts for each run
        device.start();
        const HostSettings settings{{"M714E_UILANG", run.language}, {"M714E_SCREEN_DPI", run.dpi}};
        expectTheRoad(runTheRoad(run.tag, run.title, run.feeder));
    }
}

// The address book program as a person meets it: m714e-install stages it on the case's fresh
// host root in a language, and m714e-ui starts it from its machine path and works it from
// outside: its status bar, its picture, the enabling of its menu commands with the device
// not read, and its end.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>
#include <winuser.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_command.h"

namespace {

using m714e::test::Outcome;

Outcome command(const std::string& line) { return m714e::test::runCommand(line); }

std::string root() { return std::getenv("M714E_HOST_ROOT"); }

// The per-user "Config" record: whether the device is read at start, the search mode, the id
// mode and the message flags.
void setConfig(int retrieve, int searchMode = 1, int idMode = 1, int flags = 0) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\M714e\\Contact Ledger", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const int32_t v[4] = {retrieve, searchMode, idMode, flags};
    EXPECT_EQ(RegSetValueExW(key, u"Config", 0, REG_BINARY, reinterpret_cast<const BYTE*>(v), sizeof v), ERROR_SUCCESS);
    (void)RegCloseKey(key);
}

constexpr char16_t kUserKey[] = u"Software\\Corvane\\M714e\\Contact Ledger";

void setValue(const char16_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kUserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    (void)RegCloseKey(key);
}

void deleteValue(const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    (void)RegDeleteValueW(key, name);
    (void)RegCloseKey(key);
}

// The bytes of a per-user value, empty when there is none.
std::string value(const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kUserKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    std::string bytes(4096, '\0');
    DWORD size = DWORD(bytes.size()), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS) size = 0;
    (void)RegCloseKey(key);
    bytes.resize(size);
    return bytes;
}

// Records of int32 fields as the per-user values hold them.
std::string int32s(std::initializer_list<int32_t> fields) {
    std::string out;
    for (int32_t f : fields) out.append(reinterpret_cast<const char*>(&f), 4);
    return out;
}

// "ColumnData" records: id (two bytes and two of padding) and width.
std::string columns(std::initializer_list<std::pair<int, int>> records) {
    std::string out;
    for (auto [id, width] : records) out += int32s({id, width});
    return out;
}

std::string stage(const std::string& options) {
    // These cases keep the program off the device.
    setConfig(0);
    const Outcome staged = command(std::string(M714E_INSTALL_EXE) + " contactbook" + options);
    EXPECT_EQ(staged.status, 0) << staged.err;
    std::string path = staged.out;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

Outcome drive(const std::string& program, const std::string& steps, const std::string& arguments = "") {
    const std::string file = root() + "/steps.txt";
    std::ofstream(file) << steps;
    return command(std::string(M714E_UI_EXE) + " run '" + program + "' " + arguments + " --script '" + file + "' --timeout 20");
}

// The printer book's commands and Check for Updated Information, all off while the device has
// not been read.
std::string deviceCommandsDisabled() {
    std::string steps;
    for (int id : {32779, 32812, 32813, 32814, 32815, 32808, 32807, 32861, 32862, 32771})
        steps += "expect-menu " + std::to_string(id) + " disabled\n";
    return steps;
}

// The main window's picture passes the window check with the labelled rule.
void expectLabelledPicture(const std::string& manifest) {
    const Outcome checked = command(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled " + manifest);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}

std::string probe(const std::string& manifest, const std::string& question) {
    const Outcome asked = command("/usr/bin/python3 " + std::string(M714E_PICTURE_PROBE) + " " + manifest + " " + question);
    EXPECT_EQ(asked.status, 0) << asked.err;
    return asked.out;
}

// The toolbar's ten buttons in their order, each with a picture and its tool tip; the tree's
// nodes with their pictures, the printer book's greyed while the device is unread (no pixel of
// the printer's blue body), the root's red books whatever the device says; the search bar's
// static over the rebar.
void expectToolbarAndNodePictures(const std::string& manifest, const std::vector<std::string>& tips) {
    const std::string buttons = probe(manifest, "buttons");
    static constexpr int kIds[] = {32816, 32817, 32806, 32777, 57634, 57637, 32783, 57643, 57644, 57636};
    std::istringstream lines(buttons);
    std::string line;
    size_t n = 0;
    for (; std::getline(lines, line); ++n) {
        int id = 0, inked = 0;
        char tip[200] = {};
        ASSERT_LT(n, tips.size()) << buttons;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %199[^\n]", &id, &inked, tip), 3) << line;
        EXPECT_EQ(id, kIds[n]);
        EXPECT_GT(inked, 100) << "button " << id << " shows its picture";
        EXPECT_EQ(tip, tips[n]);
    }
    EXPECT_EQ(n, tips.size()) << buttons;
    EXPECT_GT(std::stoi(probe(manifest, "59648 SysTreeView32 near 180 40 40")), 50);
    EXPECT_EQ(std::stoi(probe(manifest, "59648 SysTreeView32 near 90 110 160")), 0);
    EXPECT_GT(std::stoi(probe(manifest, "59648 SysTreeView32 near 156 156 156")), 100) << "the greyed printer book";
    // The search bar's text is drawn over the rebar: under it the rebar's own colour, and all
    // but the letters as they are without the text.
    EXPECT_EQ(probe(manifest, "59397/1000 Static common"), probe(manifest, "59396 ReBarWindow32 common"));
    EXPECT_GE(std::stoi(probe(manifest, "59397/1000 Static under")), 70);
}

}  // namespace

TEST(ContactbookDriven, StartsInEnglishWithTheDeviceCommandsOffAndEndsWithZero) {
    const std::string machine = stage("");
    ASSERT_EQ(machine, "C:\\Program Files\\Corvane\\Contact Ledger\\contactbook");
    const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                       "expect 59393 Entry Data: 0, Group Data: 0\n"
                                       "picture " + root() + "/main_1033.png\n"
                                       "expect-menu 57643 disabled\n"
                                       "expect-menu 57644 disabled\n"
                                       "expect-menu 32778 enabled\n" +
                                           deviceCommandsDisabled() +
                                           "close\n"
                                           "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
    expectLabelledPicture(root() + "/main_1033.json");
    expectToolbarAndNodePictures(root() + "/main_1033.json", {"New (Printer Address Book)", "New (PC Fax Address Book)", "Edit",
                                                              "Save All", "Copy", "Paste", "Delete", "Undo", "Redo", "Search"});
}

TEST(ContactbookDriven, TheGermanLanguageGivesTheGermanLibrarysTexts) {
    const std::string machine = stage(" --language ger");
    const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                       "expect 59393 Einträge: 0, Gruppen: 0\n"
                                       "picture " + root() + "/main_1031.png\n"
                                       "expect-menu 57643 disabled\n" +
                                           deviceCommandsDisabled() +
                                           "close\n"
                                           "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
    expectLabelledPicture(root() + "/main_1031.json");
    expectToolbarAndNodePictures(root() + "/main_1031.json",
                                 {"Neu (Drucker-Adressbuch)", "Neu (PC-Fax-Adressbuch)", "Bearbeiten", "Alles speichern", "Kopieren",
                                  "Einfügen", "Löschen", "Rückgängig", "Wiederholen", "Suchen"});
}

TEST(ContactbookDriven, WithoutTheGermanLibraryTheProgramsOwnEnglishIsShown) {
    const std::string machine = stage(" --language ger");
    ASSERT_EQ(std::remove((root() + "/drive_c/Program Files/Corvane/Contact Ledger/contactbookRes_ger.so").c_str()), 0);
    const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                       "expect 59393 Entry Data: 0, Group Data: 0\n"
                                       "close\n"
                                       "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
}

TEST(ContactbookDriven, TheAboutBoxShowsTheFirstProductVersionInBothLanguages) {
    for (const char* language : {"eng", "ger"}) {
        SCOPED_TRACE(language);
        const std::string machine = stage(std::string(" --language ") + language);
        const std::string picture = root() + "/about_" + language + ".png";
        const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                           "menu 57664\n"
                                           "dialog\n"
                                           "expect 1016 Version 1.0.0.0\n"
                                           "expect 1014 Corvane M714e\n"
                                           "expect 1015 Contact Ledger\n"
                                           "picture " + picture + "\n"
                                           "answer 1\n"
                                           "window \"Contact Ledger\"\n"
                                           "close\n"
                                           "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        expectLabelledPicture(root() + "/about_" + language + ".json");
    }
}

TEST(ContactbookDriven, ASecondStartBringsTheFirstForwardAndEndsWithoutAWindow) {
    const std::string machine = stage("");
    // The first copy runs until this case closes it: its driver gives it no deadline of its own
    // that the second start, slow on a loaded machine, could outlast.
    Outcome first;
    std::thread running([&] { first = drive(machine, "window \"Contact Ledger\"\nwait-exit 300\n"); });
    HWND frame = nullptr;
    struct Ender {
        HWND& frame;
        std::thread& running;
        ~Ender() {
            if (frame) (void)PostMessageW(frame, WM_CLOSE, 0, 0);
            if (running.joinable()) running.join();
        }
    } ender{frame, running};
    // A person minimises the window once it is shown, not while the program is still making it.
    for (int i = 0; i < 1500 && !(frame && IsWindowVisible(frame)); ++i) {
        frame = FindWindowW(u"Contact Ledger Corvane M714e", nullptr);
        if (!(frame && IsWindowVisible(frame))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(frame && IsWindowVisible(frame));
    (void)ShowWindow(frame, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(frame));
    // The second copy ends by itself, having made no window, and the first is restored.
    const std::string steps = root() + "/second.txt";
    std::ofstream(steps) << "wait-exit 60\n";
    const Outcome second = command(std::string(M714E_UI_EXE) + " run '" + machine + "' --script '" + steps + "' --timeout 60");
    EXPECT_EQ(second.status, 0) << second.err << second.out;
    EXPECT_NE(second.out.find("exit code 0"), std::string::npos) << second.out;
    const Outcome listed = command(std::string(M714E_UI_EXE) + " list");
    size_t frames = 0;
    for (size_t at = listed.out.find("Contact Ledger Corvane M714e"); at != std::string::npos;
         at = listed.out.find("Contact Ledger Corvane M714e", at + 1))
        ++frames;
    EXPECT_EQ(frames, 1u) << listed.out;
    EXPECT_FALSE(IsIconic(frame)) << "restored from minimised";
    (void)PostMessageW(frame, WM_CLOSE, 0, 0);
    frame = nullptr;
    running.join();
    EXPECT_EQ(first.status, 0) << first.err << first.out;
    EXPECT_NE(first.out.find("exit code 0"), std::string::npos) << first.out;
}

TEST(ContactbookDriven, InstallRefusesALanguageCodeThatIsNoCode) {
    const Outcome refused = command(std::string(M714E_INSTALL_EXE) + " contactbook --language english");
    EXPECT_EQ(refused.status, 2) << refused.out;
}

TEST(ContactbookDriven, ACommandLineNamingNoBookOpensTheDefaultBookAndLeavesTheFileAlone) {
    const std::string machine = stage("");
    const std::string notes = root() + "/notes.txt";
    std::ofstream(notes) << "just a note\r\n";
    const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                       "tree 59648 \"Address Books/PC Fax Address Book\"\n"
                                       "expect 59393 Entry Data: 0, Group Data: 0, QAD File Name C:\\Users\\User\\Documents\\default.qad\n"
                                       "close\n"
                                       "wait-exit 10\n",
                               "'Z:" + notes + "'");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    std::ifstream in(notes, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "just a note\r\n");
}

TEST(ContactbookDriven, ColumnDataOfAnotherLengthGivesTheDefaultsAndLargeIdsAreDropped) {
    const struct {
        std::string stored, after;
    } cases[] = {
        {columns({{3, 120}, {17, 99}, {0, 40}}), columns({{3, 120}, {0, 40}})},
        {columns({{3, 120}, {17, 99}, {0, 40}}).substr(0, 23), columns({{0, 25}, {1, 25}, {2, 70}, {3, 150}, {4, 150}, {5, 150}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.size());
        const std::string machine = stage("");
        setValue(u"ColumnData", REG_BINARY, c.stored.data(), DWORD(c.stored.size()));
        const Outcome run = drive(machine, "window \"Contact Ledger\"\nclose\nwait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(value(u"ColumnData"), c.after);
    }
}

TEST(ContactbookDriven, TheSearchBarsStateFollowsItsMenuItemAndSurvivesARestart) {
    const std::string machine = stage("");
    deleteValue(u"ToolBarVisible");
    Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                 "expect-menu 32786 checked\n"
                                 "menu 32786\n"
                                 "menu 32786\n"
                                 "expect-menu 32786 checked\n"
                                 "menu 32786\n"
                                 "close\n"
                                 "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(value(u"ToolBarVisible"), int32s({1, 0}));
    run = drive(machine, "window \"Contact Ledger\"\n"
                         "expect-menu 32785 checked\n"
                         "menu 32786\n"
                         "expect-menu 32786 checked\n"
                         "close\n"
                         "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(value(u"ToolBarVisible"), int32s({1, 1}));
}

// With "DebugFlag" bit 0 the printer book counts as read without the device, so its e-mail
// message can be changed: a change makes Undo available, refuses another process's request to
// close and brings the save question, whose Cancel keeps the program.
TEST(ContactbookDriven, UnsavedChangesRefuseTheCloseRequestAndCancelKeepsTheProgram) {
    const std::string machine = stage("");
    setConfig(1);
    const DWORD debug = 1;
    setValue(u"DebugFlag", REG_DWORD, &debug, sizeof debug);
    Outcome run = drive(machine, "answer 1\n"
                                 "window \"Contact Ledger\"\n"
                                 "expect-menu 57643 disabled\n"
                                 "menu 32807\n"
                                 "dialog\n"
                                 "type 1027 Changed\n"
                                 "click 1\n"
                                 "window \"Contact Ledger\"\n"
                                 "expect-menu 57643 enabled\n"
                                 "send 0x8500 0 0\n"
                                 "answer 2\n"
                                 "close\n"
                                 "wait-idle\n"
                                 "window \"Contact Ledger\"\n"
                                 "expect-menu 57643 enabled\n"
                                 "answer 7\n"
                                 "close\n"
                                 "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("answer 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("exit code 0"), std::string::npos) << run.out;
    // Without changes the same request ends the program.
    run = drive(machine, "answer 1\nwindow \"Contact Ledger\"\nsend 0x8500 0 0\nwait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("answer 1\nexit code 0"), std::string::npos) << run.out;
}

TEST(ContactbookDriven, TheConnectionCautionsBoxKeepsItFromShowingAgain) {
    const std::string machine = stage("");
    deleteValue(u"Config");
    const std::string picture = root() + "/caution.png";
    // By its title: bookport's progress dialog may show for a moment before it.
    Outcome run = drive(machine, "window \"Unable to connect to the device\"\n"
                                 "text 1047\n"
                                 "picture " + picture + "\n"
                                 "check 1031 on\n"
                                 "click 1\n"
                                 "window \"Contact Ledger\"\n"
                                 "expect-menu 32771 enabled\n"
                                 "menu 32771\n"
                                 "wait-idle\n"
                                 "expect-menu 32807 disabled\n"
                                 "close\n"
                                 "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out.find("Unable to retrieve address data from the device.\nThe USB may be disconnected, or the power may be "
                           "off.\nOnly PC Fax Address Book will be shown.\n"),
              0u)
        << run.out;
    EXPECT_EQ(value(u"Config"), int32s({1, 1, 1, 1}));
    expectLabelledPicture(root() + "/caution.json");
    run = drive(machine, "window \"Contact Ledger\"\nclose\nwait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
}

// The drop-down buttons show their menus under themselves, the printer book's once the book
// counts as read.
TEST(ContactbookDriven, TheDropDownButtonsShowTheirMenusAtTheirLowerLeftCorner) {
    const std::string machine = stage("");
    setConfig(1);
    const DWORD debug = 1;
    setValue(u"DebugFlag", REG_DWORD, &debug, sizeof debug);
    const Outcome run = drive(machine, "answer 1\n"
                                       "window \"Contact Ledger\"\n"
                                       "click 32816\n"
                                       "pick dismiss\n"
                                       "close\n"
                                       "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    int x = 0, y = 0, left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "popup menu opened at %d %d, shown at %*d %*d %*d %*d, kept off %d %d %d %d", &x, &y,
                          &left, &top, &right, &bottom),
              6)
        << run.out;
    EXPECT_EQ(x, left);
    EXPECT_EQ(y, bottom);
    EXPECT_GT(right, left);
}

// The settings dialog in both languages: OK without the reset keeps the caution's flag, the
// reset clears it, and the other choices are written as chosen.
TEST(ContactbookDriven, EnvironmentalSettingsClearTheCautionFlagOnlyWhenResetIsPressed) {
    for (const char* language : {"eng", "ger"}) {
        SCOPED_TRACE(language);
        const std::string machine = stage(std::string(" --language ") + language);
        setConfig(0, 1, 1, 1);
        const std::string picture = root() + "/settings_" + language + ".png";
        Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                     "menu 32781\n"
                                     "dialog\n"
                                     "picture " + picture + "\n"
                                     "click 1007\n"
                                     "click 1027\n"
                                     "click 1\n"
                                     "window \"Contact Ledger\"\n"
                                     "close\n"
                                     "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(value(u"Config"), int32s({0, 0, 2, 1}));
        expectLabelledPicture(root() + "/settings_" + language + ".json");
        run = drive(machine, "window \"Contact Ledger\"\n"
                             "menu 32781\n"
                             "dialog\n"
                             "click 1088\n"
                             "click 1\n"
                             "window \"Contact Ledger\"\n"
                             "close\n"
                             "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(value(u"Config"), int32s({0, 0, 2, 0}));
    }
}

// With the printer book unread its nodes offer no menu and a double-click starts nothing; the
// PC-fax node still offers its menu, and no node closes.
TEST(ContactbookDriven, WithTheDeviceUnreadOnlyThePcFaxNodeOffersAMenu) {
    const std::string machine = stage("");
    const std::string books = "Address Books", printer = books + "/Printer Address Book";
    std::string steps = "window \"Contact Ledger\"\n"
                        "right-click 59648 " + books + "/PC Fax Address Book\n"
                        "pick dismiss\n";
    for (const char* node : {"", "/Fax", "/E-Mail", "/Server"})
        steps += "right-click 59648 " + printer + node + "\n"
                 "double-click 59648 " + printer + node + "\n"
                 "pick dismiss\n";
    // A double-click on the root would close it: it stays open.
    steps += "double-click 59648 " + books + "\n"
             "tree 59648 " + printer + "/Server\n"
             "text 59393\n"
             "close\n"
             "wait-exit 10\n";
    const Outcome run = drive(machine, steps);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out.find("popup menu opened at"), 0u) << run.out;
    EXPECT_EQ(run.out.find("popup menu opened at", 1), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nEntry Data: 0\nexit code 0"), std::string::npos) << run.out;
}

// The column chooser in both languages: its Reset shows the default columns, each keeping the
// width the header gave it.
TEST(ContactbookDriven, CustomizeViewResetShowsTheDefaultColumnsWithTheirWidthsKept) {
    for (const char* language : {"eng", "ger"}) {
        SCOPED_TRACE(language);
        const std::string machine = stage(std::string(" --language ") + language);
        const std::string stored = columns({{3, 200}, {0, 40}});
        setValue(u"ColumnData", REG_BINARY, stored.data(), DWORD(stored.size()));
        const std::string picture = root() + "/columns_" + language + ".png";
        const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                           "menu 32788\n"
                                           "dialog\n"
                                           "picture " + picture + "\n"
                                           "click 1025\n"
                                           "click 1\n"
                                           "window \"Contact Ledger\"\n"
                                           "close\n"
                                           "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(value(u"ColumnData"), columns({{0, 40}, {1, 25}, {2, 70}, {3, 200}, {4, 150}, {5, 150}}));
        expectLabelledPicture(root() + "/columns_" + language + ".json");
    }
}

// A stored place on no monitor centres the frame with the stored size; an inverted one centres
// it at the program's default size. The place written at the end tells where the frame was.
TEST(ContactbookDriven, AStoredPlaceOffEveryMonitorCentresTheFrame) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const LONG workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    const struct {
        RECT stored;
        LONG width, height;
    } cases[] = {
        {{5000, 5000, 5600, 5400}, 600, 400},
        {{700, 100, 300, 500}, std::min<LONG>(800, workWidth), std::min<LONG>(560, workHeight)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.left);
        const std::string machine = stage("");
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        placement.showCmd = SW_SHOWNORMAL;
        placement.rcNormalPosition = c.stored;
        setValue(u"WindowPosition", REG_BINARY, &placement, sizeof placement);
        const std::string pane = int32s({250, 200});
        setValue(u"WindowPosition_Pane1", REG_BINARY, pane.data(), DWORD(pane.size()));
        setValue(u"WindowPosition_Pane2", REG_BINARY, pane.data(), DWORD(pane.size()));
        const Outcome run = drive(machine, "window \"Contact Ledger\"\nclose\nwait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        const std::string written = value(u"WindowPosition");
        ASSERT_EQ(written.size(), sizeof placement);
        std::memcpy(&placement, written.data(), sizeof placement);
        const RECT& r = placement.rcNormalPosition;
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_EQ(r.left, work.left + (workWidth - c.width) / 2);
        EXPECT_EQ(r.top, work.top + (workHeight - c.height) / 2);
    }
}

// The column chooser's lists by drag and drop in both languages: an available column dropped
// on the displayed list is shown after the others; a displayed one let go over its own list
// stays where it is; a drag ended by Escape moves nothing and leaves the chooser open.
TEST(ContactbookDriven, CustomizeViewMovesAColumnDroppedOnTheOtherList) {
    for (const char* language : {"eng", "ger"}) {
        SCOPED_TRACE(language);
        const std::string machine = stage(std::string(" --language ") + language);
        const std::string stored = columns({{0, 40}, {1, 25}, {3, 200}});
        setValue(u"ColumnData", REG_BINARY, stored.data(), DWORD(stored.size()));
        const Outcome run = drive(machine, "window \"Contact Ledger\"\n"
                                           "menu 32788\n"
                                           "dialog\n"
                                           "drag 1019 0 1020 escape\n"
                                           "drag 1019 0 1020\n"
                                           "drag 1020 0 1020\n"
                                           "text 1020\n"
                                           "click 1\n"
                                           "window \"Contact Ledger\"\n"
                                           "close\n"
                                           "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(value(u"ColumnData"), columns({{0, 40}, {1, 25}, {3, 200}, {2, 70}}));
    }
}

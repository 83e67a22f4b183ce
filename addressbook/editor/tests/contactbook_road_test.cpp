// The address book program against the simulated M714e as a person works it: installed by
// m714e-install, started from its machine path by m714e-ui, the device holding two fax entries
// and a PC-fax book file beside it. A bookport reader in this process checks what the program
// wrote to the device.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>
#include <winuser.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "adr_io.h"
#include "sim_device.h"
#include "test_command.h"

namespace {

using m714e::test::Outcome;

Outcome command(const std::string& line) { return m714e::test::runCommand(line); }
std::string root() { return std::getenv("M714E_HOST_ROOT"); }

std::string stage(const std::string& options) {
    const Outcome staged = command(std::string(M714E_INSTALL_EXE) + " contactbook" + options);
    EXPECT_EQ(staged.status, 0) << staged.err;
    std::string path = staged.out;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

Outcome drive(const std::string& program, const std::string& arguments, const std::string& steps) {
    const std::string file = root() + "/steps.txt";
    std::ofstream(file) << steps;
    return command(std::string(M714E_UI_EXE) + " run '" + program + "' " + arguments + " --script '" + file +
                   "' --timeout 20");
}

void expectLabelled(const std::string& picture) {
    const std::string manifest = picture.substr(0, picture.size() - 4) + ".json";
    const Outcome checked = command(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled " + manifest);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
}


// The status bar's counts as the language shows them.
std::string counts(const std::string& language, int entries, int groups) {
    return (language == "ger" ? "Einträge: " : "Entry Data: ") + std::to_string(entries) +
           (language == "ger" ? ", Gruppen: " : ", Group Data: ") + std::to_string(groups);
}

CString subjectOnDevice() {
    CAdrInputOutput io;
    CAdrData model;
    EXPECT_EQ(io.ReadDevice(&model), ADR_IO_OK);
    return model.m_subComm.GetSubject();
}

// A save sent as the script's last command prints its answer only when it ends before its
// progress box has been idle (a step that opens a loop is done once that loop is idle): the
// output without that line, whichever way it went.
std::string withoutSaveAnswer(std::string out) {
    if (const size_t at = out.find("\nanswer 1\nexit code 0\n"); at != std::string::npos) out.erase(at + 1, 9);
    return out;
}

class ContactbookRoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed first, as a person installs it: the device library comes with it.
        (void)stage("");
        device.start();
        // Two fax entries in the device's own book, written as any bookport program writes them.
        CAdrInputOutput io;
        CAdrData model;
        ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
        for (WORD id : {1, 2}) {
            CAdrMemberAioFax fax;
            fax.SetId(id);
            fax.m_strName = id == 1 ? u"Office" : u"Depot";
            fax.m_strNumber = id == 1 ? u"0301-555-10" : u"0301-555-20";
            model.PutAioFaxMember(&fax);
        }
        ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
        // And a PC-fax book of one entry.
        CAdrData book;
        CAdrMemberPcFax home;
        home.SetId(1);
        home.m_strName = u"Home";
        home.m_strNumber = u"0402";
        book.PutPcFaxMember(&home);
        CString defaultBook;  // the documents folder made as the program makes it
        ASSERT_TRUE(io.EnsureDefaultBookFile(defaultBook));
        ASSERT_EQ(io.WriteBookFile(&book, u"C:\\Users\\User\\Documents\\road.qad"), ADR_IO_OK);
    }
    void TearDown() override { device.stop(); }

    // The first road in a language: the tree's books, the Fax node's two rows, a new subject
    // saved to the device, the end, and a second start that reads the subject back.
    void walk(const std::string& language, const std::string& books, const std::string& printer,
              const std::string& emailNode, const std::string& ready) {
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const std::string tag = language.empty() ? "eng" : language;
        const std::string mainPicture = root() + "/road_main_" + tag + ".png";
        const std::string dialogPicture = root() + "/road_subject_" + tag + ".png";
        const std::string fax = books + "/" + printer + "/Fax";
        const Outcome first = drive(machine, "'C:\\Users\\User\\Documents\\road.qad'",
                                    "answer 1\n"
                                    "window \"Contact Ledger\"\n"
                                    "tree 59648 \"" + books + "/" + printer + "/" + emailNode + "\"\n"
                                    "tree 59648 \"" + books + "/" + printer + "/Server\"\n"
                                    "tree 59648 \"" + books + "/" + ready + "\"\n"
                                    "tree 59648 \"" + fax + "\"\n"
                                    "row 59648 0\n"
                                    "wait-idle\n"
                                    "text 59648 2\n"
                                    "text 59664/1002\n"
                                    "row 59648 1\n"
                                    "text 59648 2\n"
                                    "text 59648 3\n"
                                    "picture " + mainPicture + "\n"
                                    "menu 32807\n"
                                    "dialog\n"
                                    "type 1027 Road subject\n"
                                    "picture " + dialogPicture + "\n"
                                    "click 1\n"
                                    "window \"Contact Ledger\"\n"
                                    "expect-menu 57643 enabled\n"
                                    "answer 1\n"
                                    "menu 32779\n"
                                    "menu 57665\n"
                                    "wait-exit 10\n");
        ASSERT_EQ(first.status, 0) << first.err << first.out;
        EXPECT_NE(first.out.find("001\n001\n002\nDepot\n"), std::string::npos) << first.out;
        EXPECT_NE(first.out.find("exit code 0"), std::string::npos) << first.out;
        expectLabelled(mainPicture);
        expectLabelled(dialogPicture);
        {
            // The printer book read: its nodes show their own pictures (the printer's blue body),
            // not the greyed ones.
            std::string manifest = mainPicture;
            manifest.replace(manifest.size() - 4, 4, ".json");
            const Outcome blue = command("/usr/bin/python3 " + std::string(M714E_PICTURE_PROBE) + " " + manifest +
                                         " 59648 SysTreeView32 near 90 110 160");
            ASSERT_EQ(blue.status, 0) << blue.err;
            EXPECT_GT(std::stoi(blue.out), 50) << blue.out;
        }
        // A second start reads the device again and shows the new subject.
        const Outcome second = drive(machine, "",
                                     "answer 1\n"
                                     "window \"Contact Ledger\"\n"
                                     "menu 32807\n"
                                     "dialog\n"
                                     "expect 1027 Road subject\n"
                                     "click 2\n"
                                     "window \"Contact Ledger\"\n"
                                     "close\n"
                                     "wait-exit 10\n");
        ASSERT_EQ(second.status, 0) << second.err << second.out;
        EXPECT_EQ(std::u16string(subjectOnDevice().GetString()), u"Road subject");
    }

    // New fax entry and group made through their editors and the membership dialog, saved to
    // the device, Undo after the save, and the records as another bookport reader finds them.
    void editingWalk(const std::string& language, const std::string& books, const std::string& printer) {
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const std::string tag = language.empty() ? "eng" : language;
        const std::string entryPicture = root() + "/road_entry_" + tag + ".png";
        const std::string memberPicture = root() + "/road_membership_" + tag + ".png";
        const std::string groupPicture = root() + "/road_group_" + tag + ".png";
        const std::string confirmPicture = root() + "/road_confirm_" + tag + ".png";
        const std::string searchPicture = root() + "/road_search_" + tag + ".png";
        const Outcome run = drive(machine, "",
                                  "answer 1\n"
                                  "window \"Contact Ledger\"\n"
                                  "tree 59648 \"" + books + "/" + printer + "/Fax\"\n"
                                  "menu 32812\n"
                                  "dialog\n"
                                  "text 1031\n"
                                  "type 1034 Road entry\n"
                                  "type 1036 0301-555-77\n"
                                  "picture " + entryPicture + "\n"
                                  "click 1\n"
                                  "window \"Contact Ledger\"\n"
                                  "text 59393\n"
                                  "menu 32813\n"
                                  "dialog\n"
                                  "type 1052 Road group\n"
                                  "click 1039\n"
                                  "dialog\n"
                                  "row 1045 2\n"
                                  "click 1046\n"
                                  "picture " + memberPicture + "\n"
                                  "click 1\n"
                                  "dialog\n"
                                  "picture " + groupPicture + "\n"
                                  "click 1\n"
                                  "dialog\n"
                                  "picture " + confirmPicture + "\n"
                                  "click 1\n"
                                  "window \"Contact Ledger\"\n"
                                  "text 59393\n"
                                  // Name ascending, then descending.
                                  "choose 59648 3\n"
                                  "row 59648 0\n"
                                  "text 59648 3\n"
                                  "choose 59648 3\n"
                                  "row 59648 0\n"
                                  "text 59648 3\n"
                                  // The search box finds Office below the selected row.
                                  "menu 57636\n"
                                  "dialog\n"
                                  "type 1009 offi\n"
                                  "picture " + searchPicture + "\n"
                                  "click 1016\n"
                                  "click 2\n"
                                  "window \"Contact Ledger\"\n"
                                  "text 59648 3\n"
                                  "answer 1\n"
                                  // Sent, so the next step comes once the save has ended.
                                  "send WM_COMMAND 32779 0\n"
                                  "window \"Contact Ledger\"\n"
                                  "send WM_COMMAND 57643 0\n"
                                  "wait-idle\n"
                                  "tree 59648 \"" + books + "/" + printer + "\"\n"
                                  "tree 59648 \"" + books + "/" + printer + "/Fax\"\n"
                                  "text 59393\n"
                                  "close\n"
                                  "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        // The new entry's number proposed, then the two new rows; Undo after the save leaves
        // the device's book as saved, and the close asks nothing.
        EXPECT_EQ(run.out.substr(0, 4), "003\n") << run.out;
        // A click on the Name title sorts ascending, a second one descending.
        EXPECT_NE(run.out.find(counts(language, 3, 1) + "\nDepot\nRoad group\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(".png\nOffice\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(counts(language, 3, 0) + "\n"), std::string::npos) << run.out;
        const std::string end = counts(language, 3, 1) + "\nexit code 0\n";
        ASSERT_GE(run.out.size(), end.size());
        EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end) << run.out;
        expectLabelled(entryPicture);
        expectLabelled(memberPicture);
        expectLabelled(groupPicture);
        expectLabelled(confirmPicture);
        expectLabelled(searchPicture);
        CAdrInputOutput io;
        CAdrData model;
        ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
        const CAdrMemberAioFax* entry = model.m_mapAioFax.Find(3);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::u16string(entry->m_strName.GetString()), u"Road entry");
        EXPECT_EQ(std::u16string(entry->m_strNumber.GetString()), u"0301-555-77");
        const CAdrGroupAioFax* group = model.m_mapAioFaxGroup.Find(1);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(std::u16string(group->m_strName.GetString()), u"Road group");
        EXPECT_TRUE(group->IsMember(3));
    }

    // The device's fax entries and the PC-fax file's entries as bookport reads them, "id:name"
    // each, the two books apart.
    static std::string storedNames() {
        CAdrInputOutput io;
        CAdrData model, book;
        EXPECT_EQ(io.ReadDevice(&model), ADR_IO_OK);
        CString path = u"C:\\Users\\User\\Documents\\road.qad";
        EXPECT_EQ(io.OpenBookFile(path, &book, FALSE), ADR_IO_OK);
        std::string out;
        auto add = [&](WORD id, const CString& name) {
            out += std::to_string(id) + ":";
            for (char16_t c : std::u16string(name.GetString())) out += char(c);
            out += " ";
        };
        for (WORD id = 1; id <= 200; ++id)
            if (const CAdrMemberAioFax* e = model.m_mapAioFax.Find(id)) add(id, e->m_strName);
        out += "|";
        for (WORD id = 1; id <= 500; ++id)
            if (const CAdrMemberPcFax* e = book.m_mapPcFax.Find(id)) add(id, e->m_strName);
        return out;
    }

    // Delete and its Undo, Copy of a fax entry pasted into the PC-fax book and of a PC-fax entry
    // pasted onto the Fax node, Edit of a stored entry, then Save All; a second start deletes
    // and saves the printer book alone. bookport reads both books after each run.
    void rowsWalk(const std::string& language, const std::string& books, const std::string& printer) {
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const std::string fax = books + "/" + printer + "/Fax", pcfax = books + "/" + pcfaxNode(language);
        const Outcome first = drive(machine, "'C:\\Users\\User\\Documents\\road.qad'",
                                    "answer 1\n"
                                    "window \"Contact Ledger\"\n"
                                    "tree 59648 \"" + fax + "\"\n"
                                    "row 59648 0\n"
                                    "answer 1\n"
                                    "menu 32783\n"
                                    "window \"Contact Ledger\"\n"
                                    "text 59393\n"
                                    "menu 57643\n"
                                    "text 59393\n"
                                    "row 59648 1\n"
                                    "menu 57634\n"
                                    "tree 59648 \"" + pcfax + "\"\n"
                                    "menu 57637\n"
                                    "text 59393\n"
                                    "row 59648 0\n"
                                    "menu 57634\n"
                                    "tree 59648 \"" + fax + "\"\n"
                                    "menu 57637\n"
                                    "text 59393\n"
                                    "row 59648 0\n"
                                    "menu 32806\n"
                                    "dialog\n"
                                    "type 1034 X\n"
                                    "click 1\n"
                                    "window \"Contact Ledger\"\n"
                                    "text 59648 3\n"
                                    "wait-idle\n"
                                    "text 1004\n"
                                    "answer 1\n"
                                    "send WM_COMMAND 32777 0\n"
                                    "window \"Contact Ledger\"\n"
                                    "close\n"
                                    "wait-exit 10\n");
        ASSERT_EQ(first.status, 0) << first.err << first.out;
        const std::string file = fileText(language);
        // The edited row stays selected and its detail shows the new name.
        EXPECT_EQ(withoutSaveAnswer(first.out), counts(language, 1, 0) + "\n" + counts(language, 2, 0) + "\n" + counts(language, 2, 0) + file +
                                 "\n" + counts(language, 3, 0) + "\nXOffice\nXOffice\nexit code 0\n");
        // A PC-fax copy is named as a copy; a fax copy of a PC-fax entry keeps its name.
        EXPECT_EQ(storedNames(), "1:XOffice 2:Depot 3:Home |1:Home 2:" + copyOf(language, "Depot") + " ");
        const Outcome second = drive(machine, "'C:\\Users\\User\\Documents\\road.qad'",
                                     "answer 1\n"
                                     "window \"Contact Ledger\"\n"
                                     "tree 59648 \"" + fax + "\"\n"
                                     "row 59648 0\n"
                                     "answer 1\n"
                                     "menu 32783\n"
                                     "window \"Contact Ledger\"\n"
                                     "answer 1\n"
                                     "send WM_COMMAND 32779 0\n"
                                     "window \"Contact Ledger\"\n"
                                     "text 59393\n"
                                     "close\n"
                                     "wait-exit 10\n");
        ASSERT_EQ(second.status, 0) << second.err << second.out;
        EXPECT_EQ(second.out, counts(language, 2, 0) + "\nexit code 0\n");
        EXPECT_EQ(storedNames(), "2:Depot 3:Home |1:Home 2:" + copyOf(language, "Depot") + " ");
    }

    static std::string fileText(const std::string& language) {
        return (language == "ger" ? ", QAD-Datei " : ", QAD File Name ") + std::string("C:\\Users\\User\\Documents\\road.qad");
    }
    static std::string copyOf(const std::string& language, const std::string& name) {
        return (language == "ger" ? "Kopie - " : "Copy - ") + name;
    }

    static std::string pcfaxNode(const std::string& language) {
        return language == "ger" ? "PC-Fax-Adressbuch" : "PC Fax Address Book";
    }

    // The list's menus for empty space and for a selection, the group list of one entry, and
    // the tree's menu, each item chosen as a person chooses it.
    void menusWalk(const std::string& language, const std::string& books, const std::string& printer) {
        {
            CAdrInputOutput io;
            CAdrData model;
            ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
            for (auto [id, name] : {std::pair<WORD, const char16_t*>{2, u"North"}, {4, u"South"}}) {
                CAdrGroupAioFax group;
                group.SetId(id);
                group.m_strName = name;
                model.PutAioFaxGroup(&group);
            }
            ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
        }
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const std::string fax = books + "/" + printer + "/Fax", pcfax = books + "/" + pcfaxNode(language);
        const Outcome run = drive(machine, "'C:\\Users\\User\\Documents\\road.qad'",
                                  "answer 1\n"
                                  "window \"Contact Ledger\"\n"
                                  // The empty Server node: New first, and nothing to select
                                  // or search.
                                  "tree 59648 \"" + books + "/" + printer + "/Server\"\n"
                                  "right-click 59648 -1\n"
                                  "popup\n"
                                  "pick dismiss\n"
                                  "tree 59648 \"" + fax + "\"\n"
                                  // Empty space: the node's New items, and Paste grey with
                                  // nothing copied.
                                  "right-click 59648 -1\n"
                                  "popup\n"
                                  "pick 57637\n"
                                  "text 59393\n"
                                  "right-click 59648 -1\n"
                                  "popup\n"
                                  "pick 32812\n"
                                  "dialog\n"
                                  "text 1031\n"
                                  "click 2\n"
                                  "window \"Contact Ledger\"\n"
                                  // One fax entry: its Current Membership lists groups 2 and
                                  // 4; the second adds it to group 4.
                                  "right-click 59648 0\n"
                                  "popup\n"
                                  "pick 36002\n"
                                  "wait-idle\n"
                                  "text 1008\n"
                                  "right-click 59648 0\n"
                                  "popup\n"
                                  "pick 32806\n"
                                  "dialog\n"
                                  "text 1034\n"
                                  "click 2\n"
                                  "window \"Contact Ledger\"\n"
                                  // A group row: Edit opens the group's editor.
                                  "right-click 59648 2\n"
                                  "popup\n"
                                  "pick 32806\n"
                                  "dialog\n"
                                  "text 1052\n"
                                  "click 2\n"
                                  "window \"Contact Ledger\"\n"
                                  // An entry and a group: Copy is grey.
                                  "row 59648 1\n"
                                  "row 59648 3 ctrl\n"
                                  "right-click 59648 3\n"
                                  "popup\n"
                                  "pick 57634\n"
                                  "expect-menu 57637 disabled\n"
                                  // Copy from the menu, Paste from the tree's menu.
                                  "right-click 59648 0\n"
                                  "popup\n"
                                  "pick 57634\n"
                                  "right-click 59648 \"" + pcfax + "\"\n"
                                  "popup\n"
                                  "pick 57637\n"
                                  "text 59393\n"
                                  "answer 1\n"
                                  "send WM_COMMAND 32777 0\n"
                                  "window \"Contact Ledger\"\n"
                                  "close\n"
                                  "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        // Each pick prints where its menu opened; the texts between them are what it did.
        std::string shown;
        const std::string out = withoutSaveAnswer(run.out);
        for (size_t at = 0; at < out.size();) {
            const size_t end = out.find('\n', at);
            const std::string line = out.substr(at, end - at);
            if (line.rfind("popup menu opened at ", 0) != 0) shown += line + "\n";
            at = end == std::string::npos ? out.size() : end + 1;
        }
        // The menus as shown: empty space, one entry with its groups, a group row, an entry
        // and a group together, and the tree's PC-fax node.
        const bool ger = language == "ger";
        const std::string space = ger ? "Neuer &Eintrag... | Neue &Gruppe... | - | &Alles ausw\u00e4hlen | &Suchen... | - | "
                                        "E&inf\u00fcgen (grey)\n"
                                      : "New &Entry... | New &Group... | - | Select &All | &Search... | - | &Paste (grey)\n";
        const std::string rows = ger ? "&Bearbeiten... (default) | - | &Alles ausw\u00e4hlen | &Suchen... | - | &Kopieren | &L\u00f6schen"
                                     : "&Edit... (default) | - | Select &All | &Search... | - | &Copy | &Delete";
        const std::string groups = std::string(" | - | ") + (ger ? "Aktuelle Mitgliedschaft" : "Current Membership") +
                                   " [North | South]\n";
        const std::string mixed = ger ? "&Bearbeiten... (grey) (default) | - | &Alles ausw\u00e4hlen | &Suchen... | - | "
                                        "&Kopieren (grey) | &L\u00f6schen\n"
                                      : "&Edit... (grey) (default) | - | Select &All | &Search... | - | &Copy (grey) | &Delete\n";
        const std::string tree = ger ? "&Neu [Neuer &Eintrag... | Neue &Gruppe...] | - | E&inf\u00fcgen\n"
                                     : "&New [New &Entry... | New &Group...] | - | &Paste\n";
        const std::string server = ger ? "&Neu... | - | &Alles ausw\u00e4hlen (grey) | &Suchen... (grey) | - | E&inf\u00fcgen (grey)\n"
                                       : "&New... | - | Select &All (grey) | &Search... (grey) | - | &Paste (grey)\n";
        EXPECT_EQ(shown, server + space + counts(language, 2, 2) + "\n" + space + "003\n" + rows + groups + "004. South\n" + rows +
                             groups + "Office\n" + rows + "\nNorth\n" + mixed + rows + groups + tree +
                             counts(language, 2, 0) + fileText(language) + "\nexit code 0\n");
        EXPECT_EQ(storedNames(), "1:Office 2:Depot |1:Home 2:" + copyOf(language, "Office") + " ");
        CAdrInputOutput io;
        CAdrData model;
        ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
        const CAdrGroupAioFax* south = model.m_mapAioFaxGroup.Find(4);
        const CAdrGroupAioFax* north = model.m_mapAioFaxGroup.Find(2);
        ASSERT_NE(south, nullptr);
        ASSERT_NE(north, nullptr);
        EXPECT_TRUE(south->IsMember(1));
        EXPECT_FALSE(north->IsMember(1));
    }

    // Typed letters over the list sorted by Name: one selects the first name starting with it,
    // the next within two seconds makes the word longer, an unknown word moves nothing.
    void typeAheadWalk(const std::string& language, const std::string& books, const std::string& printer) {
        {
            CAdrInputOutput io;
            CAdrData model;
            ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
            CAdrMemberAioFax dallas;
            dallas.SetId(3);
            dallas.m_strName = u"Dallas";
            dallas.m_strNumber = u"0301-555-30";
            model.PutAioFaxMember(&dallas);
            ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
        }
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const Outcome run = drive(machine, "",
                                  "answer 1\n"
                                  "window \"Contact Ledger\"\n"
                                  "tree 59648 \"" + books + "/" + printer + "/Fax\"\n"
                                  "choose 59648 3\n"
                                  "row 59648 2\n"
                                  "text 59648 3\n"
                                  "key D\n"
                                  "wait-idle\n"
                                  "text 59648 3\n"
                                  "key E\n"
                                  "wait-idle\n"
                                  "text 59648 3\n"
                                  "key X\n"
                                  "wait-idle\n"
                                  "text 59648 3\n"
                                  "close\n"
                                  "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(run.out, "Office\nDallas\nDepot\nDepot\nexit code 0\n");
    }

    // Rows dragged onto group rows and tree nodes: the cursor over each target, the entry that
    // joins a group, the copy a book node takes and the node the tree then shows; with the
    // printer book not read its nodes refuse.
    void dragWalk(const std::string& language, const std::string& books, const std::string& printer) {
        {
            CAdrInputOutput io;
            CAdrData model;
            ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
            CAdrGroupAioFax team;
            team.SetId(1);
            team.m_strName = u"Team";
            model.PutAioFaxGroup(&team);
            CAdrGroupAioEmail mail;
            mail.SetId(1);
            mail.m_strName = u"Mail";
            model.PutAioEmailGroup(&mail);
            ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
        }
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const std::string fax = books + "/" + printer + "/Fax", pcfax = books + "/" + pcfaxNode(language);
        const Outcome run = drive(machine, "'C:\\Users\\User\\Documents\\road.qad'",
                                  "answer 1\n"
                                  "window \"Contact Ledger\"\n"
                                  // Every book's rows: Office, Depot, Team, Mail, Home.
                                  "tree 59648 \"" + books + "\"\n"
                                  "row 59648 4\n"
                                  "drag 59648 4 59648 3\n"
                                  "drag 59648 4 59648 0\n"
                                  "drag 59648 4 59648 2\n"
                                  "row 59648 0\n"
                                  "drag 59648 0 59648 2\n"
                                  "row 59648 2\n"
                                  "wait-idle\n"
                                  "text 1006\n"
                                  // A fax entry dropped on the PC-fax node from the Fax node.
                                  "tree 59648 \"" + fax + "\"\n"
                                  "row 59648 1\n"
                                  "drag 59648 1 59648 \"" + pcfax + "\"\n"
                                  "text 59393\n"
                                  "answer 1\n"
                                  "send WM_COMMAND 32777 0\n"
                                  "window \"Contact Ledger\"\n"
                                  "close\n"
                                  "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(withoutSaveAnswer(run.out), "cursor 106\ncursor 106\ncursor 105\ncursor 105\n001. Office (0301-555-10)\ncursor 105\n" +
                           counts(language, 2, 0) + fileText(language) + "\nexit code 0\n");
        EXPECT_EQ(storedNames(), "1:Office 2:Depot |1:Home 2:" + copyOf(language, "Depot") + " ");
        CAdrInputOutput io;
        CAdrData model;
        ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
        const CAdrGroupAioFax* team = model.m_mapAioFaxGroup.Find(1);
        ASSERT_NE(team, nullptr);
        EXPECT_TRUE(team->IsMember(1));
        EXPECT_EQ(team->GetMemberCount(), 1u);
        // Without the printer book its nodes take nothing; the PC-fax node still does.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\M714e\\Contact Ledger", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const int32_t noDevice[] = {0, 1, 1, 0};
        EXPECT_EQ(RegSetValueExW(key, u"Config", 0, REG_BINARY, reinterpret_cast<const BYTE*>(noDevice), sizeof noDevice),
                  ERROR_SUCCESS);
        (void)RegCloseKey(key);
        const Outcome unread = drive(machine, "'C:\\Users\\User\\Documents\\road.qad'",
                                     "window \"Contact Ledger\"\n"
                                     "tree 59648 \"" + pcfax + "\"\n"
                                     "row 59648 0\n"
                                     "drag 59648 0 59648 \"" + fax + "\"\n"
                                     "drag 59648 0 59648 \"" + books + "/" + printer + "\"\n"
                                     "drag 59648 0 59648 \"" + pcfax + "\"\n"
                                     "text 59393\n"
                                     "answer 7\n"
                                     "close\n"
                                     "wait-exit 10\n");
        ASSERT_EQ(unread.status, 0) << unread.err << unread.out;
        EXPECT_EQ(unread.out, "cursor 106\ncursor 106\ncursor 105\n" + counts(language, 3, 0) + fileText(language) +
                                  "\nexit code 0\n");
    }

    // A drag held over the last visible row of twenty fax entries: the list moves a row every
    // 50 ms until the last row shows, eight rows a page.
    void scrollWalk(const std::string& language, const std::string& books, const std::string& printer) {
        {
            CAdrInputOutput io;
            CAdrData model;
            ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
            for (WORD id = 3; id <= 20; ++id) {
                CAdrMemberAioFax fax;
                fax.SetId(id);
                fax.m_strName = u"Entry";
                fax.m_strNumber = u"0301";
                model.PutAioFaxMember(&fax);
            }
            ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
        }
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const Outcome run = drive(machine, "",
                                  "answer 1\n"
                                  "window \"Contact Ledger\"\n"
                                  "tree 59648 \"" + books + "/" + printer + "/Fax\"\n"
                                  "row 59648 0\n"
                                  // Row 12 shown at the bottom: the top row is 5 when the
                                  // drag comes there.
                                  "drag 59648 0 59648 12 hold 1500\n"
                                  "drag 59648 0 59648 0 hold 200\n"
                                  "close\n"
                                  "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        // A fax entry over a fax entry is refused; held over the top row when it is row 0, the
        // list stays.
        EXPECT_EQ(run.out, "cursor 106, top row 12, 8 rows a page\ncursor 106, top row 0, 8 rows a page\nexit code 0\n");
    }

    // Escape pressed during a drag, over a group row that would take the entry and over a book
    // node that would take a copy, ends it there: nothing changes, so Undo stays off; the drag
    // that follows is let go and the entry joins the group.
    void dragEscapeWalk(const std::string& language, const std::string& books, const std::string& printer) {
        {
            CAdrInputOutput io;
            CAdrData model;
            ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
            CAdrGroupAioFax team;
            team.SetId(1);
            team.m_strName = u"Team";
            model.PutAioFaxGroup(&team);
            ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
        }
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const Outcome run = drive(machine, "",
                                  "answer 1\n"
                                  "window \"Contact Ledger\"\n"
                                  // Office, Depot, Team.
                                  "tree 59648 \"" + books + "/" + printer + "/Fax\"\n"
                                  "row 59648 0\n"
                                  "drag 59648 0 59648 2 escape\n"
                                  "expect-menu 57643 disabled\n"
                                  "drag 59648 0 59648 \"" + books + "/" + pcfaxNode(language) + "\" escape\n"
                                  "expect-menu 57643 disabled\n"
                                  "drag 59648 0 59648 2 hold 100 escape\n"
                                  "expect-menu 57643 disabled\n"
                                  "drag 59648 0 59648 2\n"
                                  "expect-menu 57643 enabled\n"
                                  "answer 7\n"
                                  "close\n"
                                  "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(run.out, "cursor 105\ncursor 105\ncursor 105, top row 0, 8 rows a page\ncursor 105\nexit code 0\n");
    }

    // A fax entry and the group holding both entries deleted in one command come back with one
    // Undo, and the saved book holds the group with its members again.
    void groupDeleteWalk(const std::string& language, const std::string& books, const std::string& printer) {
        {
            CAdrInputOutput io;
            CAdrData model;
            ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
            CAdrGroupAioFax team;
            team.SetId(1);
            team.m_strName = u"Team";
            team.AddMember(1);
            team.AddMember(2);
            model.PutAioFaxGroup(&team);
            ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
        }
        const std::string machine = stage(language.empty() ? "" : " --language " + language);
        const Outcome run = drive(machine, "",
                                  "answer 1\n"
                                  "window \"Contact Ledger\"\n"
                                  "tree 59648 \"" + books + "/" + printer + "/Fax\"\n"
                                  "row 59648 0\n"
                                  "row 59648 2 ctrl\n"
                                  "answer 1\n"
                                  "menu 32783\n"
                                  "window \"Contact Ledger\"\n"
                                  "text 59393\n"
                                  "menu 57643\n"
                                  "text 59393\n"
                                  "expect-menu 57643 disabled\n"
                                  "answer 1\n"
                                  "send WM_COMMAND 32779 0\n"
                                  "window \"Contact Ledger\"\n"
                                  "close\n"
                                  "wait-exit 10\n");
        ASSERT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(withoutSaveAnswer(run.out), counts(language, 1, 0) + "\n" + counts(language, 2, 1) + "\nexit code 0\n");
        CAdrInputOutput io;
        CAdrData model;
        ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
        const CAdrGroupAioFax* team = model.m_mapAioFaxGroup.Find(1);
        ASSERT_NE(team, nullptr);
        EXPECT_TRUE(team->IsMember(1));
        EXPECT_TRUE(team->IsMember(2));
        EXPECT_NE(model.m_mapAioFax.Find(1), nullptr);
    }

    m714e::test::SimDevice device;
};

}  // namespace

// The books as the list and the detail pane show them after a second read: fax entry 3 in
// groups 2 and 5, the families of each node, a note of two lines, the status summary and the
// search bar's filter.
TEST_F(ContactbookRoad, TheListAndTheDetailPaneShowTheBooksAsStored) {
    CAdrInputOutput io;
    CAdrData model;
    ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
    CAdrMemberAioFax carol;
    carol.SetId(3);
    carol.m_strName = u"Carol";
    carol.m_strNumber = u"0301-555-30";
    model.PutAioFaxMember(&carol);
    for (auto [id, name] : {std::pair<WORD, const char16_t*>{2, u"B-team"}, {5, u"A-team"}}) {
        CAdrGroupAioFax group;
        group.SetId(id);
        group.m_strName = name;
        group.AddMember(3);
        model.PutAioFaxGroup(&group);
    }
    ASSERT_EQ(io.WriteDevice(&model), ADR_IO_OK);
    CAdrData book;
    const char16_t* names[] = {u"Abc", u"cab", u"Home"};
    for (WORD id = 1; id <= 3; ++id) {
        CAdrMemberPcFax entry;
        entry.SetId(id);
        entry.m_strName = names[id - 1];
        entry.m_strNumber = u"0402";
        if (id == 3) entry.m_strNote = u"line one\r\nline two";
        book.PutPcFaxMember(&entry);
    }
    CAdrGroupPcFax pair;
    pair.SetId(1);
    pair.m_strName = u"Pair";
    pair.AddMember(1);
    pair.AddMember(2);
    book.PutPcFaxGroup(&pair);
    ASSERT_EQ(io.WriteBookFile(&book, u"C:\\Users\\User\\Documents\\list.qad"), ADR_IO_OK);
    // Columns Type, Name and Note.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\M714e\\Contact Ledger", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const int32_t shown[] = {0, 60, 3, 100, 15, 200};
    EXPECT_EQ(RegSetValueExW(key, u"ColumnData", 0, REG_BINARY, reinterpret_cast<const BYTE*>(shown), sizeof shown),
              ERROR_SUCCESS);
    (void)RegCloseKey(key);
    const std::string machine = stage("");
    const std::string books = "Address Books", printer = books + "/Printer Address Book";
    // Check for Updated Information reads the device again without an undo step.
    const Outcome run = drive(machine, "'C:\\Users\\User\\Documents\\list.qad'",
                              "answer 1\n"
                              "window \"Contact Ledger\"\n"
                              "answer 1\n"
                              "menu 32771\n"
                              "expect-menu 57643 disabled\n"
                              "tree 59648 \"" + books + "\"\n"
                              "text 59393\n"
                              "tree 59648 \"" + printer + "\"\n"
                              "text 59393\n"
                              "tree 59648 \"" + printer + "/Fax\"\n"
                              "row 59648 2\n"
                              "wait-idle\n"
                              "text 59664/1001\ntext 59664/1002\ntext 59664/1003\ntext 59664/1005\ntext 59664/1007\ntext 59664/1008\n"
                              "text 59664/1009\ntext 59664/1010\n"
                              "row 59648 0 ctrl\n"
                              "wait-idle\n"
                              "text 59664/1002\n"
                              "tree 59648 \"" + books + "/PC Fax Address Book\"\n"
                              "text 59393\n"
                              "row 59648 2\n"
                              "text 59648 2\n"
                              "type 59397/1001 ab\n"
                              "text 59393\n"
                              "row 59648 0\n"
                              "text 59648 1\n"
                              "close\n"
                              "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out,
              "Entry Data: 6, Group Data: 3\n"
              "Entry Data: 3, Group Data: 2\n"
              // An empty text prints nothing: the label beside 002. B-team, and the value of the
              // two rows' emptied pane.
              "ID : \n003\nName : \nPhone Number : \nThis Entry is a member of :\n005. A-team\n002. B-team\n"
              "Entry Data: 3, Group Data: 1, QAD File Name C:\\Users\\User\\Documents\\list.qad\n"
              "line one line two\n"
              "Entry Data: 1, Group Data: 0, QAD File Name C:\\Users\\User\\Documents\\list.qad\n"
              "Abc\n"
              "exit code 0\n");
    // Search mode 0: the filter waits for Enter in the search edit.
    const int32_t enterOnly[] = {1, 0, 1, 0};
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\M714e\\Contact Ledger", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Config", 0, REG_BINARY, reinterpret_cast<const BYTE*>(enterOnly), sizeof enterOnly),
              ERROR_SUCCESS);
    (void)RegCloseKey(key);
    const Outcome enter = drive(machine, "'C:\\Users\\User\\Documents\\list.qad'",
                                "answer 1\n"
                                "window \"Contact Ledger\"\n"
                                "tree 59648 \"" + books + "/PC Fax Address Book\"\n"
                                "type 59397/1001 ab\n"
                                "text 59393\n"
                                "key RETURN\n"
                                "wait-idle\n"
                                "text 59393\n"
                                "close\n"
                                "wait-exit 10\n");
    ASSERT_EQ(enter.status, 0) << enter.err << enter.out;
    // Tab goes from the tree to the list, whose arrow key then selects a row, and back.
    const Outcome tab = drive(machine, "'C:\\Users\\User\\Documents\\list.qad'",
                              "answer 1\n"
                              "window \"Contact Ledger\"\n"
                              "tree 59648 \"" + books + "/PC Fax Address Book\"\n"
                              "key TAB\n"
                              "key DOWN\n"
                              "wait-idle\n"
                              "text 59664/1001\n"
                              "key TAB\n"
                              "key UP\n"
                              "wait-idle\n"
                              "text 59393\n"
                              "close\n"
                              "wait-exit 10\n");
    ASSERT_EQ(tab.status, 0) << tab.err << tab.out;
    EXPECT_EQ(tab.out, "Name : \nEntry Data: 0\nexit code 0\n");
    EXPECT_EQ(enter.out,
              "Entry Data: 3, Group Data: 1, QAD File Name C:\\Users\\User\\Documents\\list.qad\n"
              "Entry Data: 1, Group Data: 0, QAD File Name C:\\Users\\User\\Documents\\list.qad\n"
              "exit code 0\n");
}

TEST_F(ContactbookRoad, InEnglishTheSubjectGoesToTheDeviceAndComesBack) {
    walk("", "Address Books", "Printer Address Book", "E-Mail", "PC Fax Address Book");
}

TEST_F(ContactbookRoad, InGermanTheSameRoadShowsTheGermanTexts) {
    walk("ger", "Adressbücher", "Drucker-Adressbuch", "E-Mail", "PC-Fax-Adressbuch");
}

// The device's book saved by the commands: Save All without a PC-fax file asks for one and,
// cancelled, still writes the device, and a device that answers busy keeps the book's unsaved
// changes.
TEST_F(ContactbookRoad, SavesReachTheDeviceWhateverTheFileAndABusyDeviceKeepsTheChanges) {
    const std::string machine = stage("");
    Outcome run = drive(machine, "",
                        "answer 1\n"
                        "window \"Contact Ledger\"\n"
                        "menu 32807\n"
                        "dialog\n"
                        "type 1027 Saved with all\n"
                        "click 1\n"
                        "window \"Contact Ledger\"\n"
                        "menu 32772\n"
                        "menu 32777\n"
                        "dialog\n"
                        "click 2\n"
                        "answer 1\n"
                        "window \"Contact Ledger\"\n"
                        "close\n"
                        "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(std::u16string(subjectOnDevice().GetString()), u"Saved with all");
    // Busy at the next book sent to the device: the save fails, and the book keeps its
    // unsaved change, which refuses the close request.
    EXPECT_EQ(m714e::test::deviceCtl("fault book-busy/send1x5").rfind("ok", 0), 0u);
    run = drive(machine, "",
                "answer 1\n"
                "window \"Contact Ledger\"\n"
                "menu 32807\n"
                "dialog\n"
                "type 1027 Not saved\n"
                "click 1\n"
                "window \"Contact Ledger\"\n"
                "answer 1\n"
                "menu 32779\n"
                "window \"Contact Ledger\"\n"
                "send 0x8500 0 0\n"
                "answer 7\n"
                "close\n"
                "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out, "answer 0\nexit code 0\n");
    (void)m714e::test::deviceCtl("fault clear");
    EXPECT_EQ(std::u16string(subjectOnDevice().GetString()), u"Saved with all");
}

TEST_F(ContactbookRoad, InEnglishAnEntryAndAGroupMadeInTheEditorsReachTheDevice) {
    editingWalk("", "Address Books", "Printer Address Book");
}

TEST_F(ContactbookRoad, InGermanAnEntryAndAGroupMadeInTheEditorsReachTheDevice) {
    editingWalk("ger", "Adressbücher", "Drucker-Adressbuch");
}

// The device book kept through the File menu: a backup an outside reader reads, the device book
// emptied by another program, and the restore, saved to the device, gives both entries back.
TEST_F(ContactbookRoad, ABackupRestoredThroughTheMenusGivesTheDeviceBookBack) {
    const std::string machine = stage("");
    Outcome run = drive(machine, "",
                        "answer 1\n"
                        "window \"Contact Ledger\"\n"
                        "menu 32861\n"
                        "dialog\n"
                        "type 1152 C:\\Users\\User\\Documents\\road.qbk\n"
                        "click 1\n"
                        "answer 1\n"
                        "window \"Contact Ledger\"\n"
                        "close\n"
                        "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string backup = root() + "/drive_c/Users/User/Documents/road.qbk";
    const Outcome checked = command("/usr/bin/python3 " + std::string(M714E_QBK_CHECK) + " '" + backup + "' 4B19D27E05A863 2>&1");
    ASSERT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("Office"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("Depot"), std::string::npos) << checked.out;
    {
        CAdrInputOutput io;
        CAdrData emptied;
        ASSERT_EQ(io.ReadDevice(&emptied), ADR_IO_OK);
        emptied.ClearCategory(ADR_AIOFAX_MEMBER);
        ASSERT_EQ(io.WriteDevice(&emptied), ADR_IO_OK);
    }
    run = drive(machine, "",
                "answer 1\n"
                "window \"Contact Ledger\"\n"
                "tree 59648 \"Address Books/Printer Address Book/Fax\"\n"
                "text 59393\n"
                "menu 32862\n"
                "dialog\n"
                "type 1152 C:\\Users\\User\\Documents\\road.qbk\n"
                "click 1\n"
                "answer 1\n"
                "window \"Contact Ledger\"\n"
                "text 59393\n"
                "menu 32779\n"
                "answer 1\n"
                "window \"Contact Ledger\"\n"
                "close\n"
                "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out, "Entry Data: 0, Group Data: 0\nEntry Data: 2, Group Data: 0\nexit code 0\n");
    CAdrInputOutput io;
    CAdrData model;
    ASSERT_EQ(io.ReadDevice(&model), ADR_IO_OK);
    ASSERT_NE(model.m_mapAioFax.Find(1), nullptr);
    ASSERT_NE(model.m_mapAioFax.Find(2), nullptr);
    EXPECT_EQ(std::u16string(model.m_mapAioFax.Find(1)->m_strName.GetString()), u"Office");
    EXPECT_EQ(std::u16string(model.m_mapAioFax.Find(2)->m_strName.GetString()), u"Depot");
}

// Fax entries imported while the PC-fax book is chosen: the tree moves to the printer book's Fax
// node, whose list then holds the two entries of the device and the two imported.
TEST_F(ContactbookRoad, AnImportOfFaxEntriesMovesTheTreeToFax) {
    const std::string machine = stage("");
    std::ofstream(root() + "/drive_c/Users/User/Documents/people.csv") << "Name,Fax\r\nAnn,111\r\nBob,222\r\n";
    const Outcome run = drive(machine, "",
                              "answer 1\n"
                              "window \"Contact Ledger\"\n"
                              "tree 59648 \"Address Books/PC Fax Address Book\"\n"
                              "menu 32774\n"
                              "dialog\n"
                              "type 1021 C:\\Users\\User\\Documents\\people.csv\n"
                              "click \"Next >\"\n"
                              "dialog\n"
                              "click 1042\n"
                              "click \"Next >\"\n"
                              "dialog\n"
                              "choose 1004 0\n"
                              "click 501\n"
                              "choose 1004 1\n"
                              "click 502\n"
                              "check 1007 on\n"
                              "click \"Next >\"\n"
                              "window \"Select Data to Import\"\n"
                              "row 1026 0\n"
                              "row 1026 1 ctrl\n"
                              "click 1027\n"
                              "click 1\n"
                              "dialog\n"
                              "expect 1016 2 items will be imported.\n"
                              "click \"Finish\"\n"
                              "answer 1\n"
                              "window \"Contact Ledger\"\n"
                              "text 59393\n"
                              "row 59648 2\n"
                              "text 59648 2\n"
                              "text 59648 3\n"
                              "answer 7\n"
                              "close\n"
                              "wait-exit 10\n");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(run.out, "Entry Data: 4, Group Data: 0\n003\nAnn\nexit code 0\n");
}

namespace {

void setUserValue(const char16_t* name, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\M714e\\Contact Ledger", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    (void)RegCloseKey(key);
}

// The frame placed at a width whose detail pane comes out `detailWidth` pixels wide, given the
// width a first picture showed at the default 800.
void placeFrame(LONG frameWidth) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = RECT{40, 40, 40 + frameWidth, 40 + 560};
    setUserValue(u"WindowPosition", &placement, sizeof placement);
    const int32_t tree[2] = {250, 200}, list[2] = {200, 200};
    setUserValue(u"WindowPosition_Pane1", tree, sizeof tree);
    setUserValue(u"WindowPosition_Pane2", list, sizeof list);
}

std::string probe(const std::string& manifest, const std::string& question) {
    const Outcome asked = command("/usr/bin/python3 " + std::string(M714E_PICTURE_PROBE) + " " + manifest + " " + question);
    EXPECT_EQ(asked.status, 0) << asked.err;
    return asked.out;
}

}  // namespace

// The detail pane of the one chosen entry: at 200 pixels wide its labels get 52 pixels and its
// values 123, five apart, ten from the left edge.
TEST_F(ContactbookRoad, ADetailPaneTwoHundredPixelsWideSplitsItsColumnsThirtyToSeventy) {
    const std::string machine = stage("");
    const std::string steps = "answer 1\n"
                              "window \"Contact Ledger\"\n"
                              "tree 59648 \"Address Books/PC Fax Address Book\"\n"
                              "row 59648 0\n"
                              "wait-idle\n"
                              "picture " + root() + "/detail.png\n"
                              "answer 7\n"
                              "close\n"
                              "wait-exit 10\n";
    placeFrame(800);
    Outcome run = drive(machine, "'C:\\Users\\User\\Documents\\road.qad'", steps);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::string manifest = root() + "/detail.json";
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(probe(manifest, "59664 AfxFrameOrView rect").c_str(), "%d %d %d %d", &left, &top, &right, &bottom), 4);
    placeFrame(800 - (right - left - 200));
    run = drive(machine, "'C:\\Users\\User\\Documents\\road.qad'", steps);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    ASSERT_EQ(std::sscanf(probe(manifest, "59664 AfxFrameOrView rect").c_str(), "%d %d %d %d", &left, &top, &right, &bottom), 4);
    ASSERT_EQ(right - left, 200);
    int labelLeft = 0, labelRight = 0, valueLeft = 0, valueRight = 0, ignored = 0;
    ASSERT_EQ(std::sscanf(probe(manifest, "59664/1001 Edit rect").c_str(), "%d %d %d %d", &labelLeft, &ignored, &labelRight, &ignored), 4);
    ASSERT_EQ(std::sscanf(probe(manifest, "59664/1002 Edit rect").c_str(), "%d %d %d %d", &valueLeft, &ignored, &valueRight, &ignored), 4);
    EXPECT_EQ(labelLeft - left, 10);
    EXPECT_EQ(labelRight - labelLeft, 52);
    EXPECT_EQ(valueLeft - labelRight, 5);
    EXPECT_EQ(valueRight - valueLeft, 123);
}

// A larger caption font set while the program runs, announced to every window: the detail
// pane makes both its fonts again at its next layout, so its rows grow.
TEST_F(ContactbookRoad, ALargerCaptionFontGrowsTheDetailPanesRows) {
    const std::string machine = stage("");
    const std::string before = root() + "/fonts_before.png", after = root() + "/fonts_after.png";
    const std::string flag = root() + "/metrics_changed";
    std::ofstream(root() + "/steps1.txt") << "answer 1\n"
                                             "window \"Contact Ledger\"\n"
                                             "tree 59648 \"Address Books/PC Fax Address Book\"\n"
                                             "row 59648 0\n"
                                             "wait-idle\n"
                                             "picture " + before + "\n";
    std::ofstream(root() + "/steps2.txt") << "wait-idle\n"
                                             "picture " + after + "\n"
                                             "answer 7\n"
                                             "close\n"
                                             "wait-exit 10\n";
    // The second half of the steps waits until this case has changed the metrics.
    const std::string line = "( cat '" + root() + "/steps1.txt'; while [ ! -e '" + flag + "' ]; do sleep 0.05; done; cat '" + root() +
                             "/steps2.txt' ) | " + M714E_UI_EXE + " run '" + machine +
                             "' 'C:\\Users\\User\\Documents\\road.qad' --timeout 30";
    Outcome run;
    std::thread driving([&] { run = command(line); });
    struct Release {
        std::string flag;
        std::thread& driving;
        ~Release() {
            std::ofstream{flag};
            if (driving.joinable()) driving.join();
        }
    } release{flag, driving};
    const std::string beforeManifest = root() + "/fonts_before.json", afterManifest = root() + "/fonts_after.json";
    bool pictured = false;
    for (int i = 0; i < 3000 && !pictured; ++i) {
        std::ifstream in(beforeManifest);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        pictured = !text.empty() && text.back() == '}';
        if (!pictured) Sleep(10);
    }
    if (!pictured) {
        std::ofstream{flag};
        driving.join();
        FAIL() << "no first picture: " << run.err << run.out;
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    metrics.lfCaptionFont.lfHeight = metrics.lfCaptionFont.lfHeight * 2;
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, SPIF_SENDCHANGE));
    std::ofstream{flag};
    driving.join();
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    for (const char* edit : {"59664/1001", "59664/1005"}) {
        SCOPED_TRACE(edit);
        int top0 = 0, bottom0 = 0, top1 = 0, bottom1 = 0, ignored = 0;
        ASSERT_EQ(std::sscanf(probe(beforeManifest, std::string(edit) + " Edit rect").c_str(), "%d %d %d %d", &ignored, &top0, &ignored,
                              &bottom0),
                  4);
        ASSERT_EQ(std::sscanf(probe(afterManifest, std::string(edit) + " Edit rect").c_str(), "%d %d %d %d", &ignored, &top1, &ignored,
                              &bottom1),
                  4);
        EXPECT_GT(bottom1 - top1, bottom0 - top0 + 4);
    }
}

TEST_F(ContactbookRoad, InEnglishRowsAreDeletedCopiedPastedAcrossBooksAndEdited) {
    rowsWalk("", "Address Books", "Printer Address Book");
}

TEST_F(ContactbookRoad, InGermanRowsAreDeletedCopiedPastedAcrossBooksAndEdited) {
    rowsWalk("ger", "Adressbücher", "Drucker-Adressbuch");
}

TEST_F(ContactbookRoad, InEnglishTheListsAndTheTreesContextMenusRunTheirCommands) {
    menusWalk("", "Address Books", "Printer Address Book");
}

TEST_F(ContactbookRoad, InGermanTheListsAndTheTreesContextMenusRunTheirCommands) {
    menusWalk("ger", "Adressbücher", "Drucker-Adressbuch");
}

TEST_F(ContactbookRoad, InEnglishLettersTypedInTheListSelectTheFirstNameStartingWithThem) {
    typeAheadWalk("", "Address Books", "Printer Address Book");
}

TEST_F(ContactbookRoad, InGermanLettersTypedInTheListSelectTheFirstNameStartingWithThem) {
    typeAheadWalk("ger", "Adressbücher", "Drucker-Adressbuch");
}

TEST_F(ContactbookRoad, InEnglishDraggedRowsJoinGroupsAndCopyIntoBooks) {
    dragWalk("", "Address Books", "Printer Address Book");
}

TEST_F(ContactbookRoad, InGermanDraggedRowsJoinGroupsAndCopyIntoBooks) {
    dragWalk("ger", "Adressbücher", "Drucker-Adressbuch");
}

TEST_F(ContactbookRoad, InEnglishADragHeldOverTheLastVisibleRowScrollsTheList) {
    scrollWalk("", "Address Books", "Printer Address Book");
}

TEST_F(ContactbookRoad, InGermanADragHeldOverTheLastVisibleRowScrollsTheList) {
    scrollWalk("ger", "Adressbücher", "Drucker-Adressbuch");
}

TEST_F(ContactbookRoad, InEnglishAGroupAndAnEntryDeletedTogetherComeBackWithOneUndo) {
    groupDeleteWalk("", "Address Books", "Printer Address Book");
}

TEST_F(ContactbookRoad, InGermanAGroupAndAnEntryDeletedTogetherComeBackWithOneUndo) {
    groupDeleteWalk("ger", "Adressbücher", "Drucker-Adressbuch");
}

TEST_F(ContactbookRoad, InEnglishEscapeEndsADragWithoutADrop) {
    dragEscapeWalk("", "Address Books", "Printer Address Book");
}

TEST_F(ContactbookRoad, InGermanEscapeEndsADragWithoutADrop) {
    dragEscapeWalk("ger", "Adressbücher", "Drucker-Adressbuch");
}

// devconfig's search wizard driven as a user drives it, against a scripted devoptions: the
// search and its list, the checks of the address and community fields, the pages in mode 2, a
// read cancelled on a page, a cancelled wizard, and every dialog drawn while it runs, read back
// by PIL's picture check.
#include "devconfig.h"
#include "devconfig_fixture.h"

#include <winuser.h>
#include <wingdi.h>
#include <prsht.h>

#include "control_picture.h"
#include "test_python.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace m714e::test;
namespace uit = plat::ui::testing;
namespace fs = std::filesystem;

constexpr int kMethodRadioBroadcast = 3202, kMethodRadioAddress = 3203, kDetailsButton = 3201;
constexpr int kTcpIpRadio = 3204, kIpxRadio = 3205, kIpFirst = 3301, kIpxNetwork = 3305, kIpxNode = 3306;
constexpr int kCommunity = 3309, kFoundList = 3401;
const char kModelName[] = "Corvane M714e";

HWND currentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

// The page shown, by the control only it has.
int pageShown(HWND sheet) {
    HWND page = currentPage(sheet);
    if (uit::findById(page, kFoundList)) return 3003;
    if (uit::findById(page, kIpxNode)) return 3004;
    if (uit::findById(page, kMethodRadioBroadcast)) return 3002;
    return 0;
}

// Clicks a button of the sheet once the buttons its page posted are set.
void press(HWND sheet, int psbtn) {
    (void)uit::pump(sheet);
    ASSERT_TRUE(uit::click(uit::sheetButton(sheet, psbtn))) << psbtn;
    (void)uit::pump(sheet);
}

void typeInto(HWND page, int id, const std::u16string& text) { ASSERT_TRUE(uit::type(uit::findById(page, id), text)); }

class Wizard : public ScriptedDevconfig {
protected:
    // A port the resolver does not know: the wizard's turn.
    LONG selectOn(const char* port = "USB001") { return select(device, nullptr, port, kModelName, "1.3.6.1.4.1.32473.1.714"); }
    std::string address() {
        char text[256] = {};
        return getString(device, "_TZZADC_NetworkAddress", 0, text) == 0 ? text : "(none)";
    }
    void findPrinters(std::vector<const char*> addresses) {
        script->foundCount = LONG(addresses.size());
        for (size_t i = 0; i < addresses.size(); ++i) std::strcpy(script->found[i], addresses[i]);
    }
    // From page 3002 to 3004, for an address the user types.
    static void toAddressPage(HWND sheet) {
        ASSERT_TRUE(uit::click(uit::findById(currentPage(sheet), kMethodRadioAddress)));
        press(sheet, PSBTN_NEXT);
        ASSERT_EQ(pageShown(sheet), 3004);
    }
    static void typeAddress(HWND sheet, const char* const (&parts)[4]) {
        for (int i = 0; i < 4; ++i) typeInto(currentPage(sheet), kIpFirst + i, std::u16string(parts[i], parts[i] + std::strlen(parts[i])));
    }
    std::vector<std::u16string> boxTexts() {
        std::vector<std::u16string> texts;
        for (const auto& c : plat::ui::messageBoxCalls()) texts.push_back(c.text);
        return texts;
    }
    Progress progress;
};

// Next on 3002 searches; 3003 lists "address<TAB>host name" with the protocol as item data, the
// first entry chosen, and leaves out the printer whose host name cannot be read; Finish reads
// the chosen one and the wizard ends with it selected.
TEST_F(Wizard, TheSearchListsThePrintersWhoseNamesAnswerAndFinishReadsTheChosenOne) {
    findPrinters({"192.0.2.10", "192.0.2.11", "192.0.2.12"});
    std::strcpy(script->unanswered, "192.0.2.11");
    std::vector<std::u16string> entries;
    std::vector<LRESULT> data;
    int chosen = -2, pageAfterSearch = 0;
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                            EXPECT_EQ(pageShown(sheet), 3002);
                                            press(sheet, PSBTN_NEXT);
                                            pageAfterSearch = pageShown(sheet);
                                            HWND list = uit::findById(currentPage(sheet), kFoundList);
                                            for (int i = 0; i < int(SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
                                                WCHAR text[300] = {};
                                                SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                                                entries.push_back(text);
                                                data.push_back(SendMessageW(list, LB_GETITEMDATA, WPARAM(i), 0));
                                            }
                                            chosen = uit::selectionOf(list);
                                            press(sheet, PSBTN_FINISH);
                                        },
                                        progress.untilDone(), progress.untilDone()});
    EXPECT_EQ(selectOn(), 0);
    EXPECT_EQ(pageAfterSearch, 3003);
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"192.0.2.10\tscripted", u"192.0.2.12\tscripted"}));
    EXPECT_EQ(data, (std::vector<LRESULT>{1, 1}));
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(progress.captions, (std::vector<std::u16string>{u"Searching for a Printer", u"Get Printer Information"}));
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_EQ(address(), "192.0.2.10");
    EXPECT_EQ(script->handles, 1) << "the selection's handle only";
}

// A search that finds nothing names the model in 4103 and goes back to 3002; one that lists no
// printer leaves Finish to say that none is chosen (4105), and the wizard stays.
TEST_F(Wizard, NothingFoundGoesBackAndNothingChosenIsRefused) {
    struct Case {
        std::vector<const char*> found;
        int pageAfterNext;
        const char16_t* nextMessage;
        const char16_t* finishMessage;
    } cases[] = {
        {{}, 3002, u"Unable to find Corvane M714e printer from the network.", nullptr},
        {{"192.0.2.11"}, 3003, nullptr, u"Select a printer that you want to get the printer information from the list."},
    };
    std::strcpy(script->unanswered, "192.0.2.11");
    for (const Case& c : cases) {
        findPrinters(c.found);
        int page = 0, pageAfterFinish = 0;
        std::vector<std::u16string> afterNext, afterFinish;
        std::vector<plat::ui::MessageBoxCall> warnings;
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                                press(sheet, PSBTN_NEXT);
                                                page = pageShown(sheet);
                                                afterNext = boxTexts();
                                                warnings = plat::ui::messageBoxCalls();
                                                plat::ui::clearMessageBoxCalls();
                                                if (page == 3003) {
                                                    press(sheet, PSBTN_FINISH);
                                                    pageAfterFinish = pageShown(sheet);
                                                    afterFinish = boxTexts();
                                                    for (const auto& w : plat::ui::messageBoxCalls()) warnings.push_back(w);
                                                }
                                                press(sheet, PSBTN_CANCEL);
                                            },
                                            progress.untilDone()});
        EXPECT_EQ(selectOn(), 0);
        EXPECT_EQ(page, c.pageAfterNext);
        EXPECT_EQ(afterNext, c.nextMessage ? std::vector<std::u16string>{c.nextMessage} : std::vector<std::u16string>{});
        for (const auto& call : warnings) {
            EXPECT_EQ(call.caption, u"Warning");
            EXPECT_EQ(call.type, UINT(MB_ICONWARNING | MB_SETFOREGROUND));
        }
        if (c.finishMessage) {
            EXPECT_EQ(afterFinish, std::vector<std::u16string>{c.finishMessage});
            EXPECT_EQ(pageAfterFinish, 3003);
        }
        EXPECT_EQ(address(), "(none)");
    }
}

// A keystroke that makes an IP field 256 is refused: the text before it comes back, with a beep.
// Finish with a field left empty, or with an IPX node one digit short, gives 4104 and stays, with
// a Tab posted to the sheet.
TEST_F(Wizard, TheAddressFieldsRefuseWhatMakesNoAddress) {
    script->transports = 3;
    std::u16string afterTyping;
    size_t beeps = 0;
    std::vector<std::vector<std::u16string>> finishMessages;
    std::vector<int> pagesAfterFinish;
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        toAddressPage(sheet);
        HWND page = currentPage(sheet);
        plat::ui::clearMessageBeeps();
        typeInto(page, kIpFirst, u"25");
        EXPECT_TRUE(plat::ui::messageBeeps().empty());
        typeInto(page, kIpFirst, u"6");
        afterTyping = uit::textOf(uit::findById(page, kIpFirst));
        beeps = plat::ui::messageBeeps().size();
        typeInto(page, kIpFirst + 1, u"0");
        typeInto(page, kIpFirst + 2, u"2");
        auto finish = [&] {
            plat::ui::clearMessageBoxCalls();
            ASSERT_TRUE(uit::click(uit::sheetButton(sheet, PSBTN_FINISH)));
            // The user goes on from the sheet's next control: a Tab pressed and let go, posted.
            MSG down{}, up{};
            EXPECT_TRUE(PeekMessageW(&down, sheet, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
            EXPECT_TRUE(PeekMessageW(&up, sheet, WM_KEYUP, WM_KEYUP, PM_NOREMOVE));
            EXPECT_EQ(down.wParam, WPARAM(VK_TAB));
            EXPECT_EQ(up.wParam, WPARAM(VK_TAB));
            (void)uit::pump(sheet);
            finishMessages.push_back(boxTexts());
            pagesAfterFinish.push_back(pageShown(sheet));
        };
        finish();  // the fourth field is empty
        ASSERT_TRUE(uit::click(uit::findById(page, kIpxRadio)));
        typeInto(page, kIpxNetwork, u"0000000a");
        typeInto(page, kIpxNode, u"00000000001");
        EXPECT_EQ(uit::textOf(uit::findById(page, kIpxNetwork)), u"0000000A") << "shown in upper case";
        finish();  // the node is 11 digits
        press(sheet, PSBTN_CANCEL);
    }});
    EXPECT_EQ(selectOn(), 0);
    EXPECT_EQ(afterTyping, u"25");
    EXPECT_EQ(beeps, 1u);
    const std::vector<std::u16string> bad{u"Incorrect address specified."};
    EXPECT_EQ(finishMessages, (std::vector<std::vector<std::u16string>>{bad, bad}));
    EXPECT_EQ(pagesAfterFinish, (std::vector<int>{3004, 3004}));
    EXPECT_EQ(script->lastAddress[0], '\0') << "nothing was read";
}

// Under code page 932 a community holding a double-byte character is refused with 4106, and the
// field gets back the text it opened with; a name of printable ASCII is taken.
TEST_F(Wizard, ACommunityWithADoubleByteCharacterIsRefused) {
    const char* before = std::getenv("M714E_ACP");
    const std::string kept = before ? before : "";
    setenv("M714E_ACP", "932", 1);
    ASSERT_EQ(set(device, "_TZZADC_CommunityName", "opening"), 0);
    findPrinters({});
    std::u16string restored;
    std::vector<std::u16string> messages;
    int pageAfterRefusal = 0;
    // Answered at once: a box with no answer of its own would take the progress dialog's step.
    plat::ui::ScriptedMessageBoxes boxes({IDOK, IDOK}, IDOK);
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                            HWND field = uit::findById(currentPage(sheet), kCommunity);
                                            ASSERT_TRUE(IsWindowVisible(field));
                                            EXPECT_EQ(SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0), u'*');
                                            SetWindowTextW(field, u"");
                                            EXPECT_EQ(SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0), 0)
                                                << "emptied, the field shows what is typed anew";
                                            typeInto(currentPage(sheet), kCommunity, u"ab\u3042");
                                            press(sheet, PSBTN_NEXT);
                                            restored = uit::textOf(field);
                                            EXPECT_EQ(SendMessageW(field, EM_GETPASSWORDCHAR, 0, 0), u'*')
                                                << "masked again";
                                            messages = boxTexts();
                                            pageAfterRefusal = pageShown(sheet);
                                            SetWindowTextW(field, u"");
                                            typeInto(currentPage(sheet), kCommunity, u"typed-1");
                                            press(sheet, PSBTN_NEXT);  // searches, finds nothing, comes back
                                            press(sheet, PSBTN_CANCEL);
                                        },
                                        progress.untilDone()});
    EXPECT_EQ(selectOn(), 0);
    if (before) setenv("M714E_ACP", kept.c_str(), 1);
    else unsetenv("M714E_ACP");
    EXPECT_EQ(restored, u"opening");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], u"Invalid value in Community name. Specify within a range of 0 to 32 alphanumeric characters.");
    EXPECT_EQ(pageAfterRefusal, 3002);
    EXPECT_STREQ(script->lastCommand, "CmdSetCommunityFind");
    EXPECT_STREQ(script->lastCommandText, "typed-1") << "the typed name searched";
    char text[256] = {};
    ASSERT_EQ(getString(device, "_TZZADC_CommunityName", 0, text), 7) << "no selection";
}

// Without the community set, its field and texts are not shown. Each page's title is bold at 9
// points, and the sheet's caption is the pages' own.
TEST_F(Wizard, ThePagesTitlesAndTheCommunityFieldShownOnlyWhenSet) {
    bool shown = true;
    std::u16string caption;
    // The title's font as a DC measures it (in the machine's fonts), beside the page's own: bold,
    // and taller.
    uitest::giveTheEngineItsFont();
    std::vector<std::pair<TEXTMETRICW, TEXTMETRICW>> titles;
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
        shown = IsWindowVisible(uit::findById(currentPage(sheet), kCommunity));
        caption = uit::textOf(sheet);
        auto title = [&] {
            auto metrics = [](HWND control) {
                TEXTMETRICW m{};
                HDC dc = CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
                EXPECT_TRUE(GetTextMetricsW(dc, &m));
                SelectObject(dc, old);
                DeleteDC(dc);
                return m;
            };
            HWND page = currentPage(sheet);
            titles.push_back({metrics(uit::findById(page, 2103)), metrics(uit::findById(page, 2104))});
        };
        title();
        toAddressPage(sheet);
        title();
        press(sheet, PSBTN_CANCEL);
    }});
    EXPECT_EQ(selectOn(), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(caption, u"Search Printer");
    ASSERT_EQ(titles.size(), 2u);
    for (const auto& [title, text] : titles) {
        EXPECT_EQ(title.tmWeight, FW_BOLD);
        EXPECT_EQ(text.tmWeight, FW_NORMAL);
        EXPECT_EQ(title.tmHeight - title.tmInternalLeading, 12) << "9 points at 96 dots an inch";
        EXPECT_EQ(text.tmHeight - text.tmInternalLeading, 11) << "the page's 8 points";
    }
}

// Mode 2 offers no IPX, on page 3004 and in the search details, whatever devoptions offers.
TEST_F(Wizard, ModeTwoDisablesTheIpxRadios) {
    script->transports = 3;
    for (WORD mode : {WORD(1), WORD(2)}) {
        ASSERT_EQ(set(device, "_TZZADC_Mode", &mode), 0);
        bool detailsIpx = false, pageIpx = false, pageTcpIp = false;
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                                ASSERT_TRUE(uit::click(uit::findById(currentPage(sheet), kDetailsButton)));
                                                toAddressPage(sheet);
                                                pageIpx = IsWindowEnabled(uit::findById(currentPage(sheet), kIpxRadio));
                                                pageTcpIp = IsWindowEnabled(uit::findById(currentPage(sheet), kTcpIpRadio));
                                                press(sheet, PSBTN_CANCEL);
                                            },
                                            [&](HWND details) {
                                                detailsIpx = IsWindowEnabled(uit::findById(details, kIpxRadio));
                                                ASSERT_TRUE(uit::click(uit::findById(details, IDCANCEL)));
                                            }});
        EXPECT_EQ(selectOn(), 0) << mode;
        EXPECT_EQ(detailsIpx, mode == 1) << mode;
        EXPECT_EQ(pageIpx, mode == 1) << mode;
        EXPECT_TRUE(pageTcpIp) << mode;
    }
}

// Cancel of 3103 during a read on page 3004 leaves the wizard on its page; the selection made
// before is gone.
TEST_F(Wizard, CancellingAReadKeepsThePageAndDropsTheEarlierSelection) {
    {
        plat::ui::ScriptedModalSteps steps({progress.untilDone()});
        ASSERT_EQ(selectOn("IP_192.0.2.10"), 0);
    }
    ASSERT_EQ(address(), "192.0.2.10");
    int pageAfterCancel = 0;
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                            toAddressPage(sheet);
                                            typeAddress(sheet, {"192", "0", "2", "11"});
                                            script->holdInitDevice = 1;
                                            press(sheet, PSBTN_FINISH);
                                            pageAfterCancel = pageShown(sheet);
                                            press(sheet, PSBTN_CANCEL);
                                        },
                                        [&](HWND read) {
                                            ASSERT_TRUE(eventually([&] { return script->insideInitDevice != 0; }));
                                            ASSERT_TRUE(uit::click(uit::findById(read, IDCANCEL)));
                                        }});
    EXPECT_EQ(selectOn(), 0);
    EXPECT_EQ(pageAfterCancel, 3004);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty()) << "a cancel says nothing";
    EXPECT_EQ(address(), "(none)");
    script->holdInitDevice = 0;
    EXPECT_TRUE(eventually([&] { return script->handles == 0; }));
}

// The user who cancels the wizard of a new device gets 0, and every value read gives 7.
TEST_F(Wizard, ACancelledWizardGivesZeroAndNoValues) {
    plat::ui::ScriptedModalSteps steps({[](HWND sheet) { press(sheet, PSBTN_CANCEL); }});
    EXPECT_EQ(selectOn(), 0);
    expectNoValues();
}

// --- pictures ---

// Every dialog of the wizard drawn while it runs, in English and in German: the picture check
// of check_window_png.py passes each (every text's ink inside its control, nothing clipped, the
// caption with its title, every field labelled).
TEST_F(Wizard, EveryDialogDrawnWhileItRunsPassesThePictureCheck) {
    const fs::path root = std::getenv("M714E_HOST_ROOT"), out = root / "pictures";
    fs::create_directories(out);
    // The engine draws text only in the fonts of the machine's font folder, which a host program
    // fills and a test's fresh host root lacks: without them no text has ink.
    uitest::giveTheEngineItsFont();
    ASSERT_EQ(set(device, "_TZZADC_CommunityName", ""), 0);
    findPrinters({"192.0.2.10"});
    std::vector<std::string> verdicts;
    auto check = [&](HWND window, const std::string& name) {
        const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
        ASSERT_TRUE(uit::writePictureManifest(window, image, manifest)) << name;
        const Captured said = capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled " + manifest + " 2>&1");
        verdicts.push_back(name + ": " + said.out);
    };
    for (WORD lang : {WORD(1033), WORD(1031)}) {
        ASSERT_EQ(set(device, "_TZZADC_LangId", &lang), 0);
        const std::string l = std::to_string(lang);
        // A progress dialog is drawn while its worker is held inside the device's answer.
        auto heldProgress = [&](const std::string& name) {
            return [&, name](HWND dlg) {
                ASSERT_TRUE(eventually([&] { return script->insideInitDevice != 0; }));
                check(dlg, name);
                script->holdInitDevice = 0;
                progress.untilDone()(dlg);
            };
        };
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                                check(sheet, "3002-" + l);
                                                ASSERT_TRUE(uit::click(uit::findById(currentPage(sheet), kDetailsButton)));
                                                script->holdInitDevice = 1;
                                                press(sheet, PSBTN_NEXT);
                                                ASSERT_EQ(pageShown(sheet), 3003);
                                                check(sheet, "3003-" + l);
                                                press(sheet, PSBTN_BACK);
                                                toAddressPage(sheet);
                                                check(sheet, "3004-" + l);
                                                typeAddress(sheet, {"192", "0", "2", "10"});
                                                script->holdInitDevice = 1;
                                                press(sheet, PSBTN_FINISH);
                                            },
                                            [&](HWND details) {
                                                check(details, "3101-" + l);
                                                ASSERT_TRUE(uit::click(uit::findById(details, IDCANCEL)));
                                            },
                                            heldProgress("3102-" + l), heldProgress("3103-" + l)});
        EXPECT_EQ(selectOn(), 0);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    }
    for (const std::string& v : verdicts) EXPECT_EQ(v.substr(v.find(": ") + 2), "ok\n") << v;
    EXPECT_EQ(verdicts.size(), 12u);
}

// The address fields, on page 3004 and in the search details, are labelled in every language
// devconfig carries, every text inside its control and unclipped.
TEST_F(Wizard, TheAddressFieldsAreLabelledInEveryLanguage) {
    const fs::path out = fs::path(std::getenv("M714E_HOST_ROOT")) / "pictures";
    fs::create_directories(out);
    uitest::giveTheEngineItsFont();
    std::vector<std::string> verdicts;
    auto check = [&](HWND window, const std::string& name) {
        const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
        ASSERT_TRUE(uit::writePictureManifest(window, image, manifest)) << name;
        verdicts.push_back(name + ": " + capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " --labelled " +
                                                 manifest + " 2>&1").out);
    };
    for (WORD lang : {1029, 1030, 1031, 1033, 1036, 1037, 1038, 1040, 1041, 1043, 1045, 1046, 1049, 1053, 1055, 3082}) {
        ASSERT_EQ(set(device, "_TZZADC_LangId", &lang), 0);
        const std::string l = std::to_string(lang);
        plat::ui::ScriptedModalSteps steps({[&](HWND sheet) {
                                                ASSERT_TRUE(uit::click(uit::findById(currentPage(sheet), kDetailsButton)));
                                                toAddressPage(sheet);
                                                check(sheet, "3004-" + l);
                                                press(sheet, PSBTN_CANCEL);
                                            },
                                            [&](HWND details) {
                                                check(details, "3101-" + l);
                                                ASSERT_TRUE(uit::click(uit::findById(details, IDCANCEL)));
                                            }});
        EXPECT_EQ(selectOn(), 0);
    }
    for (const std::string& v : verdicts) EXPECT_EQ(v.substr(v.find(": ") + 2), "ok\n") << v;
    EXPECT_EQ(verdicts.size(), 32u);
}

}  // namespace

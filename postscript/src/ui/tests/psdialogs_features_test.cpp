// The feature context over the core's interface: on the M714e's own description through the
// prefix proxy, and on small descriptions that show the tree's, the rules' and the dependent
// changes' cases. Each case has its own spooler printer and device mode.
#include <windows.h>
#include <winspool.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat_ui.h"
#include "ps_core.h"
#include "ps_coreproxy.h"
#include "ps_devmode.h"
#include "ps_features.h"
#include "ps_pdvalue.h"
#include "psdriver/core_ui.h"
#include "win/plat.h"
#include "wtext.h"

namespace {

std::string shippedText() {
    std::ifstream in(M714E_PS_PPD, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A description in the plug-in's own names: every feature the cases need, and one the
// template does not know.
std::string fixture(bool color, bool signature, bool staple = true, bool finisherA = false) {
    std::string t = "*PPD-Adobe: \"4.3\"\n*NickName: \"Fixture PS\"\n";
    t += std::string("*ColorDevice: ") + (color ? "True" : "False") + "\n";
    auto feature = [&t](const char* name, const char* display, const std::vector<const char*>& options) {
        t += std::string("*OpenUI *") + name + "/" + display + ": PickOne\n*Default" + name + ": " + options[0] + "\n";
        for (const char* o : options) t += std::string("*") + name + " " + o + "/" + o + " Name: \"\"\n";
        t += std::string("*CloseUI: *") + name + "\n";
    };
    t += "*OpenGroup: InstallableOptions/Installable Options\n";
    feature("TZHardDisk", "Storage Device", {"False", "True"});
    t += "*CloseGroup: InstallableOptions\n";
    feature("PageSize", "Paper Size", {"A4", "Letter", "A3", "TZ8-KAI", "Postcard"});
    feature("Duplex", "2-Sided Printing", {"None", "DuplexNoTumble", "DuplexTumble"});
    if (staple)
        feature("TZStaple", "Stapling", {"None", "UpperLeftSinglePort", "TopDoublePort", "LeftDoubleLand", "LeftDoublePort",
                                         "TopDoubleLand", "UpperLeftSingleLand"});
    feature("TZPunch", "Hole Punch", {"None", "TopPort", "LeftLand", "LeftPort", "TopLand"});
    if (signature) feature("TZSignature", "Booklet", {"None", "Booklet"});
    feature("TZColorMode", "Color Mode", {"Auto", "Color", "Black"});
    feature("TZEngineScreen", "Screen", {"Fine", "Auto"});
    feature("TZOutputMode", "Output Mode", {"Standard", "Photo"});
    feature("TZBrightness", "Brightness", {"Normal", "Light"});
    feature("TZWidget", "Widget Finish", {"Off", "On"});
    feature("Collate", "Collate", {"False", "True"});
    if (finisherA) feature("TZOutputOptions", "Output Destination", {"FinisherTypeA", "InnerTray"});
    return t;
}

plat::ppd::PpdFile read(const std::string& text) {
    auto ppd = plat::ppd::readPpd(text);
    EXPECT_TRUE(ppd.has_value());
    return ppd ? *ppd : plat::ppd::PpdFile{};
}

std::vector<std::string> split(const char* list) {
    std::vector<std::string> items;
    for (const char* p = list; *p; p += std::strlen(p) + 1) items.emplace_back(p);
    return items;
}

std::u16string u16(const WCHAR* w) {
    std::u16string s;
    for (; w && *w; ++w) s += char16_t(*w);
    return s;
}

class Features : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        info.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        info.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscript5.dll"));
        info.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\CVM714E.PPD"));
        info.pConfigFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\pscoreui.dll"));
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(WTEXT("Feature Printer"));
        p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
        p.pDriverName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(printer, nullptr) << GetLastError();
        PrinterDataValue values(printer);
        // Secure, proof and delayed jobs, and e-mail notice: the job items are made.
        ASSERT_TRUE(values.SetCapabilityBits(0xE0 | 0x4000 | 0x8000));
        devmode.assign(sizeof(DEVMODEW) + kPrivateDevmodeSize, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = kPrivateDevmodeSize;
        dm->dmCopies = 1;
        dm->dmColor = 2;
        dm->dmFields = DM_COPIES | DM_COLOR;
        ASSERT_TRUE(SetDefaultPrivateDevmode(devmode.data() + sizeof(DEVMODEW)));
    }
    void TearDown() override {
        delete context;
        if (core) core->Release();
        if (printer) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
        CoreTerminate();
    }
    // A context over the description, through the proxy for the shipped one.
    FeatureContext* open(const std::string& text, bool proxy) {
        IPrintCoreUI2* raw = plat::ppd::createCoreUi(read(text));
        if (proxy) {
            core = CoreUiProxy::Create(raw, printer);
            raw->Release();
        } else {
            core = raw;
        }
        context = new FeatureContext(core, nullptr, printer);
        EXPECT_NE(context->buildItems(dm()), nullptr);
        EXPECT_TRUE(context->loadValues(nullptr, 0, 0));
        return context;
    }
    DEVMODEW* dm() { return reinterpret_cast<DEVMODEW*>(devmode.data()); }
    // A fresh device mode for the next case of a table.
    void resetDevmode() {
        std::fill(devmode.begin(), devmode.end(), 0);
        dm()->dmSize = sizeof(DEVMODEW);
        dm()->dmDriverExtra = kPrivateDevmodeSize;
        dm()->dmCopies = 1;
        dm()->dmColor = 2;
        dm()->dmFields = DM_COPIES | DM_COLOR;
        ASSERT_TRUE(SetDefaultPrivateDevmode(devmode.data() + sizeof(DEVMODEW)));
    }
    std::string option(const char* keyword) {
        char out[64] = {};
        return context->getOptionKeyword(keyword, out, sizeof out) ? out : "<none>";
    }
    std::string coreOption(const char* feature) {
        char out[64] = {};
        DWORD length = 0;
        return context->getCoreOption(feature, out, sizeof out, &length) ? out : "<none>";
    }
    std::vector<std::string> keywords() {
        std::vector<std::string> out;
        for (WORD i = 0; i < context->getItemCount(); ++i) {
            const auto* data = reinterpret_cast<const FeatureItemData*>(context->buildItems(dm())[i].UserData);
            out.push_back(data && data->keyword ? data->keyword : "<empty>");
        }
        return out;
    }
    HANDLE printer = nullptr;
    std::vector<BYTE> devmode;
    IPrintCoreUI2* core = nullptr;
    FeatureContext* context = nullptr;
};

TEST_F(Features, ShippedDescriptionGivesTheTree) {
    FeatureContext* c = open(shippedText(), true);
    const auto items = keywords();
    EXPECT_EQ(std::count(items.begin(), items.end(), "<empty>"), 0) << "every counted item is built";
    EXPECT_EQ(std::count(items.begin(), items.end(), "!DefaultButton"), 3);
    for (const char* present : {"$UIStaple", "TZStaple", "$UIPunch", "!StapleBitmap", "#Color", "#ICMMethod", "PageSize", "%PagePerSheet", "$JobType"})
        EXPECT_NE(std::find(items.begin(), items.end(), present), items.end()) << present;
    for (const char* absent : {"TZHardDisk", "TZDuplexOption", "InstalledMemory", "Resolution", "PageRegion", "$UseDocumentMonitor",
                               "$MixSizedStapleDocument"})
        EXPECT_EQ(std::find(items.begin(), items.end(), absent), items.end()) << absent;
    EXPECT_EQ(option("TZStaple"), "None");
    EXPECT_EQ(c->getOptionList("TZStaple")->Count(), 4);
    EXPECT_EQ(option("$UIStaple"), "None");
    EXPECT_EQ(c->getOptionList("$UIStaple")->IndexOf("MixStapleDouble"), 5) << "the core's options, then the mixed ones";
    const OPTITEM* staple = c->findItem("TZStaple");
    ASSERT_NE(staple, nullptr);
    EXPECT_EQ(u16(staple->pName), u"Stapling");
    EXPECT_EQ(u16(staple->pOptType->pOptParam[3].pData), u"2 Staples");
    EXPECT_EQ(u16(c->findItem("$JobType")->pName), u"Job Type");
    EXPECT_EQ(u16(c->getNickName()), u"Corvane M714e PS");

    // A choice reaches the core in the description's names.
    ASSERT_TRUE(c->setOption("TZStaple", "2Staples"));
    EXPECT_EQ(coreOption("TZStaple"), "2Staples");
    ASSERT_TRUE(c->setNumber("#Copies", 3));
    EXPECT_EQ(dm()->dmCopies, 3);
}

TEST_F(Features, TreeOfASmallDescription) {
    struct Case {
        bool color, staple;
        std::vector<const char*> present, absent;
    };
    const Case cases[] = {
        {false, false, {"TZOutputMode", "TZWidget", "$UIPunch"}, {"$UIStaple", "!StapleBitmap", "#Color", "#ICMMethod", "#ICMIntent", "TZHardDisk"}},
        {true, true, {"$UIStaple", "!StapleBitmap", "#Color", "#ICMMethod", "#ICMIntent"}, {"TZHardDisk"}},
    };
    for (const Case& k : cases) {
        FeatureContext* c = open(fixture(k.color, false, k.staple), false);
        const auto items = keywords();
        EXPECT_EQ(std::count(items.begin(), items.end(), "<empty>"), 0);
        for (const char* p : k.present) EXPECT_NE(std::find(items.begin(), items.end(), p), items.end()) << p;
        for (const char* a : k.absent) EXPECT_EQ(std::find(items.begin(), items.end(), a), items.end()) << a;
        // The feature the template does not know comes after the Details group, at level 2.
        const OPTITEM* widget = c->findItem("TZWidget");
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->Level, 2);
        EXPECT_EQ(u16(widget->pName), u"Widget Finish");
        EXPECT_TRUE(widget->Flags & OPTIF_CALLBACK) << "shown in the tree";
        // A header none of whose children the printer has is not made: the covers group.
        for (WORD i = 0; i < c->getItemCount(); ++i) {
            const OPTITEM& it = c->buildItems(dm())[i];
            if (!it.pOptType && it.pName) {
                EXPECT_NE(u16(it.pName), u"Covers");
            }
        }
        const auto details = std::find(items.begin(), items.end(), "$MailNotify");
        EXPECT_LT(details - items.begin(), std::find(items.begin(), items.end(), "TZWidget") - items.begin());
        EXPECT_EQ(bool(c->findItem("TZOutputMode")->Flags & OPTIF_CALLBACK), !k.color)
            << "the output mode is a tree item of a monochrome printer only";
        delete context;
        context = nullptr;
        core->Release();
        core = nullptr;
    }
}

TEST_F(Features, ContextReadsAndRefuses) {
    FeatureContext* c = open(fixture(true, false), false);
    EXPECT_EQ(c->getItemFlags("NoSuchFeature"), 0x10000002u);
    EXPECT_FALSE(c->setOption("TZSignature", "Booklet")) << "a feature the printer lacks";
    EXPECT_FALSE(c->setOption("Duplex", nullptr));
    EXPECT_FALSE(c->setNumber("$SaddleMarginWidth", 5));
    EXPECT_FALSE(c->setText("NoSuchFeature", WTEXT("x")));
    EXPECT_EQ(option("Duplex"), "None") << "nothing was written";

    ASSERT_TRUE(c->setItemFlags("$JobType", kItemFixed, TRUE));
    EXPECT_EQ(c->getItemFlags("!JobTypeBitmap") & kItemFixed, kItemFixed);
    EXPECT_FALSE(c->setOption("$JobType", "Secure")) << "a fixed item keeps its value";
    ASSERT_TRUE(c->setItemFlags("$JobType", kItemFixed, FALSE));

    // With the checks off a conflicting option is taken, and its dependent changes still run.
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    ASSERT_TRUE(c->setOption("$BindMarginLocation", "TopSef"));
    EXPECT_EQ(c->getOptionFlags("Duplex", "DuplexNoTumble"), 4u) << "marked in conflict";
    EXPECT_FALSE(c->setOption("Duplex", "DuplexNoTumble"));
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 1u) << "the conflict is shown";
    c->checksOff = 1;
    EXPECT_TRUE(c->setOption("Duplex", "DuplexNoTumble"));
    EXPECT_EQ(option("Duplex"), "DuplexNoTumble");
    EXPECT_EQ(c->getOptionFlags("%PagePerSheet", "Booklet"), 4u);
    EXPECT_TRUE(c->setOption("%PagePerSheet", "Booklet"));
    EXPECT_EQ(option("%MetafileSpooling"), "True") << "booklet printing turned spooling on";
    c->checksOff = 0;

    ASSERT_TRUE(c->setOption("Duplex", "None"));
    const LONG before = c->findItem("Duplex")->Sel;
    EXPECT_TRUE(c->loadValues(nullptr, 0, 0));
    EXPECT_EQ(c->findItem("Duplex")->Sel, before) << "a second load changes nothing";

    WCHAR text[200];
    for (int i = 0; i < 199; ++i) text[i] = 'a';
    text[199] = 0;
    ASSERT_TRUE(c->setText("$DocumentName", text));
    WCHAR back[300] = {};
    ASSERT_TRUE(c->getText("$DocumentName", back, 300));
    EXPECT_EQ(u16(back).size(), 128u) << "128 characters and the terminator fit the 258-byte buffer";
}

TEST_F(Features, ConflictRulesAndReasons) {
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    FeatureContext* c = open(fixture(true, true), false);
    char reasons[2048] = {};
    DWORD id = 0, size = 0;

    ASSERT_TRUE(c->setOption("Duplex", "DuplexNoTumble"));
    ASSERT_EQ(c->WhyConstrainedAll("$BindMarginLocation", "TopSef", &id, reasons, sizeof reasons, &size), S_OK);
    EXPECT_EQ(split(reasons), (std::vector<std::string>{"Duplex", "DuplexNoTumble"}));
    EXPECT_EQ(id, 1u);

    ASSERT_EQ(c->WhyConstrainedAll("$JobType", "Secure", &id, reasons, sizeof reasons, &size), S_OK);
    EXPECT_EQ(split(reasons), (std::vector<std::string>{"TZHardDisk"}));
    EXPECT_EQ(id, 23118u);
    char list[2048] = {};
    ASSERT_EQ(c->EnumConstrainedOptionsAll("$JobType", list, sizeof list, &size), S_OK);
    EXPECT_EQ(split(list), (std::vector<std::string>{"Secure", "Proof"}));

    // A "%" feature has only the coded rules; a proposal no rule concerns has no reasons.
    ASSERT_EQ(c->WhyConstrainedAll("%Mirroring", "True", &id, reasons, sizeof reasons, &size), S_OK);
    EXPECT_EQ(size, 1u);
    EXPECT_TRUE(split(reasons).empty());

    // The refused job type shows its message, and the tree keeps Normal.
    plat::ui::clearMessageBoxCalls();
    EXPECT_FALSE(c->setOption("$JobType", "Secure"));
    EXPECT_EQ(option("$JobType"), "Normal");
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.substr(0, 40), std::u16string(u"Secure Print/Proof Print is unavailable "));

    // Booklet is hidden on a printer with booklet creation, and a current Booklet becomes 1.
    c->checksOff = 1;
    (void)c->setOption("%MetafileSpooling", "True");
    c->checksOff = 0;
    StringList hidden;
    ASSERT_EQ(c->EnumHideOptionsAll("%PagePerSheet", &hidden), S_OK);
    EXPECT_TRUE(hidden.Contains("Booklet"));
    EXPECT_EQ(c->getOptionFlags("%PagePerSheet", "Booklet"), 2u);
    c->checksOff = 1;
    (void)c->setOption("%PagePerSheet", "Booklet");
    c->checksOff = 0;
    EXPECT_EQ(option("%PagePerSheet"), "1") << "a current Booklet the printer hides becomes 1";
}

TEST_F(Features, DependentChanges) {
    struct Position {
        const char* paper;
        const char* orientation;
        const char* merged;
        const char* feature;
        const char* expected;
    };
    const Position positions[] = {
        {"TZ8-KAI", "Portrait", "MixStapleDouble", "TZStaple", "TopDoublePort"},
        {"TZ8-KAI", "Landscape", "MixStapleDouble", "TZStaple", "LeftDoubleLand"},
        {"Letter", "Landscape", "MixPunch", "TZPunch", "TopLand"},
        {"A4", "Portrait", "MixStapleSingle", "TZStaple", "UpperLeftSinglePort"},
    };
    for (const Position& p : positions) {
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        FeatureContext* c = open(fixture(true, false), false);
        ASSERT_TRUE(c->setOption("PageSize", p.paper));
        ASSERT_TRUE(c->setOption("%Orientation", p.orientation));
        const char* merged = std::strcmp(p.feature, "TZStaple") == 0 ? "$UIStaple" : "$UIPunch";
        ASSERT_TRUE(c->setOption(merged, p.merged)) << p.paper << ' ' << p.orientation;
        EXPECT_EQ(coreOption(p.feature), p.expected) << p.paper << ' ' << p.orientation;
        EXPECT_EQ(option(merged), p.merged) << "the merged setting reads back as chosen";
        delete context;
        context = nullptr;
        core->Release();
        core = nullptr;
    }

    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    FeatureContext* c = open(fixture(true, false), false);
    // Booklet needs EMF spooling, and with one-sided printing it turns two-sided on, saying so.
    EXPECT_EQ(c->getOptionFlags("%PagePerSheet", "Booklet"), 4u) << "in conflict while spooling is off";
    ASSERT_TRUE(c->setOption("%MetafileSpooling", "True"));
    ASSERT_TRUE(c->setOption("%PagePerSheet", "Booklet"));
    EXPECT_EQ(option("Duplex"), "DuplexNoTumble");
    auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.substr(0, 41), std::u16string(u"Your settings will be changed as follows."));
    EXPECT_NE(shown[0].text.find(u"[2-Sided Print ] : [DuplexNoTumble Name]"), std::u16string::npos)
        << std::string(shown[0].text.begin(), shown[0].text.end());

    // Any colour mode change puts the engine screen back to Auto.
    ASSERT_TRUE(c->setOption("TZEngineScreen", "Fine"));
    ASSERT_TRUE(c->setOption("TZColorMode", "Color"));
    EXPECT_EQ(option("TZEngineScreen"), "Auto");

    // Colour management by the system disables the printer's own colour settings and resets
    // them in the one change.
    ASSERT_TRUE(c->setOption("TZOutputMode", "Photo"));
    ASSERT_TRUE(c->setOption("TZBrightness", "Light"));
    ASSERT_TRUE(c->setOption("#ICMMethod", "System"));
    EXPECT_EQ(option("TZOutputMode"), "Standard");
    EXPECT_EQ(option("TZBrightness"), "Normal");
    for (const char* k : {"TZOutputMode", "TZBrightness", "TZEngineScreen"})
        EXPECT_EQ(c->getItemFlags(k) & kItemDisabled, kItemDisabled) << k;
    ASSERT_TRUE(c->setOption("#ICMMethod", "None"));
    EXPECT_EQ(c->getItemFlags("TZOutputMode") & kItemDisabled, 0u);
    EXPECT_EQ(dm()->dmICMMethod, 1u);
}

TEST_F(Features, SpoolingWithAStoredJobAsksFirst) {
    // A storage device installed: the core's installed options say so.
    const char installed[] = "TZHardDisk\0True\0\n\0";
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<char*>(installed)), sizeof installed), ERROR_SUCCESS);
    DWORD installedSize = sizeof installed;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                              reinterpret_cast<BYTE*>(&installedSize), sizeof installedSize), ERROR_SUCCESS);
    FeatureContext* c = open(fixture(true, false), false);
    if (!c->isHardDiskInstalled()) GTEST_SKIP() << "the storage device is read from the model here";
    ASSERT_TRUE(c->setOption("$JobType", "Secure"));
    {
        plat::ui::ScriptedMessageBoxes boxes({IDCANCEL});
        EXPECT_FALSE(c->setOption("%MetafileSpooling", "True"));
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.substr(0, 30), std::u16string(u"EMF spooling cannot be selecte"));
    }
    EXPECT_EQ(option("$JobType"), "Secure") << "Cancel keeps both";
    EXPECT_EQ(option("%MetafileSpooling"), "False");
    EXPECT_EQ(coreOption("%MetafileSpooling"), "False");
}

}  // namespace

namespace {

// The host's locale settings a case sets, put back after it.
class LocaleSetting {
public:
    LocaleSetting(const char* locale, const char* paper) {
        keep("M714E_LOCALE", locale);
        keep("M714E_PAPERSIZE", paper);
    }
    ~LocaleSetting() {
        for (const Kept& k : kept_) {
            if (k.had)
                setenv(k.name, k.value.c_str(), 1);
            else
                unsetenv(k.name);
        }
    }

private:
    struct Kept {
        const char* name;
        bool had;
        std::string value;
    };
    void keep(const char* name, const char* value) {
        const char* old = std::getenv(name);
        kept_.push_back({name, old != nullptr, old ? old : ""});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<Kept> kept_;
};

TEST_F(Features, DefaultsByTableLocaleAndStore) {
    FeatureContext* c = open(fixture(true, false), false);
    struct Case {
        const char* locale;
        const char* paper;
        const char* pageSize;
    };
    const Case cases[] = {
        {"0x0409", "9", "A4"}, {"0x0407", "1", "Letter"}, {"0x0409", "5", "Legal"}, {"0x0409", "8", "A4"},
        {"0x080A", nullptr, "Letter"}, {"0x0407", nullptr, "A4"}, {"0x0409", nullptr, "Letter"},
    };
    for (const Case& k : cases) {
        LocaleSetting setting(k.locale, k.paper);
        char out[64] = {};
        ASSERT_TRUE(c->getDefaultOption("PageSize", out, sizeof out)) << k.locale;
        EXPECT_STREQ(out, k.pageSize) << k.locale << " paper " << (k.paper ? k.paper : "<none>");
    }
    struct Default {
        const char* keyword;
        const char* option;
    };
    const Default defaults[] = {
        {"#ICMIntent", "Contrast"}, {"%MetafileSpooling", "True"}, {"Duplex", "None"}, {"TZColorMode", "Auto"},
        {"$BindMarginLocation", "None"}, {"$JobType", "Normal"}, {"%PagePerSheet", "1"},
    };
    for (const Default& d : defaults) {
        char out[64] = {};
        ASSERT_TRUE(c->getDefaultOption(d.keyword, out, sizeof out)) << d.keyword;
        EXPECT_STREQ(out, d.option) << d.keyword;
    }
    char out[64] = {};
    EXPECT_FALSE(c->getDefaultOption("!DefaultButton", out, sizeof out));
    LONG copies = 0;
    ASSERT_TRUE(c->getDefaultNumber("#Copies", &copies));
    EXPECT_EQ(copies, 1);
}

TEST_F(Features, RestoringDefaults) {
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    LocaleSetting setting("0x0407", nullptr);
    FeatureContext* c = open(fixture(true, false), false);
    ASSERT_TRUE(c->setOption("PageSize", "Letter"));
    ASSERT_TRUE(c->setOption("Duplex", "DuplexTumble"));
    ASSERT_TRUE(c->setOption("$BindMarginLocation", "BottomSef"));
    ASSERT_TRUE(c->setNumber("#Copies", 4));
    StringList list;
    for (const char* k : {"PageSize", "Duplex", "$BindMarginLocation", "#Copies"}) list.Add(k);
    ASSERT_TRUE(c->restoreDefaults(list, 0));
    EXPECT_EQ(option("PageSize"), "A4");
    EXPECT_EQ(option("Duplex"), "None");
    EXPECT_EQ(option("$BindMarginLocation"), "None");
    EXPECT_EQ(dm()->dmCopies, 1);
    EXPECT_EQ(coreOption("Duplex"), "None");
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty()) << "restoring is silent";
    EXPECT_EQ(c->messagesOff, 0) << "messages are on again";
    EXPECT_FALSE(c->restoreDefaults(list, 6)) << "six levels at most";
}

TEST_F(Features, OpeningASecureJobWithSpooling) {
    const char installed[] = "TZHardDisk\0True\0\n\0";
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<char*>(installed)), sizeof installed), ERROR_SUCCESS);
    DWORD installedSize = sizeof installed;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                              reinterpret_cast<BYTE*>(&installedSize), sizeof installedSize), ERROR_SUCCESS);
    ASSERT_TRUE(SetDmValueByKeyword(devmode.data() + sizeof(DEVMODEW), "$JobType", 0, "Secure"));
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    IPrintCoreUI2* raw = plat::ppd::createCoreUi(read(fixture(true, false)));
    const std::string spool = std::string("%MetafileSpooling") + '\0' + "True" + '\0' + '\0';
    ASSERT_EQ(raw->SetOptions(nullptr, 2, spool.data(), DWORD(spool.size()), nullptr), S_OK);
    core = raw;
    context = new FeatureContext(core, nullptr, printer);
    ASSERT_NE(context->buildItems(dm()), nullptr);
    ASSERT_TRUE(context->loadValues(nullptr, 0, 0));
    EXPECT_EQ(option("%MetafileSpooling"), "False");
    EXPECT_EQ(option("$JobType"), "Secure");
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(u"[EMF Spooling] : [Not Available]"), std::u16string::npos);
}

TEST_F(Features, OpeningASecureJobWithoutStorage) {
    ASSERT_TRUE(SetDmValueByKeyword(devmode.data() + sizeof(DEVMODEW), "$JobType", 0, "Secure"));
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    open(fixture(true, false), false);
    EXPECT_EQ(option("$JobType"), "Normal");
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty()) << "silently";
}

}  // namespace

namespace {

TEST_F(Features, ConflictRulesAsATable) {
    struct Setting {
        const char* keyword;
        const char* option;
    };
    struct Case {
        std::vector<Setting> before;  // set without checks
        bool signature;               // the printer makes booklets
        const char* feature;
        const char* option;
        std::vector<std::string> reasons;
        DWORD message;
    };
    const Case cases[] = {
        {{{"$BindMarginLocation", "TopSef"}}, false, "Duplex", "DuplexNoTumble", {"$BindMarginLocation", "TopSef"}, 1},
        {{{"Duplex", "DuplexNoTumble"}}, false, "$BindMarginLocation", "TopSef", {"Duplex", "DuplexNoTumble"}, 1},
        {{{"Duplex", "DuplexTumble"}}, false, "$BindMarginLocation", "TopSef", {}, 0},
        {{{"$BannerSheet", "None"}}, false, "$JobType", "Secure", {"$BannerSheet", "None", "TZHardDisk"}, 23144},
        {{}, false, "%PagePerSheet", "Booklet", {"%MetafileSpooling", "False"}, 1},
        {{}, false, "%PageOrder", "BackToFront", {"%MetafileSpooling", "False"}, 1},
        {{{"%MetafileSpooling", "True"}}, false, "%PageOrder", "BackToFront", {}, 0},
        {{{"TZSignature", "Booklet"}}, true, "%PagePerSheet", "4", {"TZSignature", "Booklet"}, 1},
        {{{"%PagePerSheet", "2"}}, true, "TZSignature", "Booklet", {"%PagePerSheet", "2"}, 1},
        {{{"PageSize", "Postcard"}}, false, "$UIStaple", "MixStapleSingle", {"PageSize", "Postcard"}, 1},
        {{{"$UIPunch", "MixPunch"}}, false, "PageSize", "Postcard", {"$UIPunch", "MixPunch"}, 1},
        {{{"$UIPunch", "MixPunch"}}, false, "PageSize", "A3", {}, 0},
        {{{"$BindMarginLocation", "LeftSef"}}, false, "$UIPunch", "TopPort", {"$BindMarginLocation", "LeftSef"}, 1},
        {{{"$BindMarginLocation", "LeftSef"}}, false, "$UIPunch", "LeftLand", {}, 0},
        {{}, false, "%Mirroring", "True", {}, 0},
    };
    for (const Case& k : cases) {
        resetDevmode();
        FeatureContext* c = open(fixture(true, k.signature), false);
        c->checksOff = 1;
        c->messagesOff = 1;
        for (const Setting& s : k.before) ASSERT_TRUE(c->setOption(s.keyword, s.option)) << s.keyword << ' ' << s.option;
        c->checksOff = 0;
        char reasons[2048] = {};
        DWORD id = 0, size = 0;
        ASSERT_EQ(c->WhyConstrainedAll(k.feature, k.option, &id, reasons, sizeof reasons, &size), S_OK) << k.feature;
        EXPECT_EQ(split(reasons), k.reasons) << k.feature << ' ' << k.option;
        if (!k.reasons.empty()) {
            EXPECT_EQ(id, k.message) << k.feature << ' ' << k.option;
        }
        EXPECT_EQ(c->getOptionFlags(k.feature, k.option) == 4, !k.reasons.empty())
            << "marked in the tree as in conflict: " << k.feature << ' ' << k.option;
        delete context;
        context = nullptr;
        core->Release();
        core = nullptr;
    }
}

TEST_F(Features, DependentChangesAsATable) {
    struct Setting {
        const char* keyword;
        const char* option;
    };
    struct Case {
        std::vector<Setting> before;
        const char* feature;
        const char* option;
        std::vector<Setting> after;
    };
    const Case cases[] = {
        {{{"TZEngineScreen", "Fine"}}, "TZColorMode", "Black", {{"TZEngineScreen", "Auto"}}},
        {{{"TZEngineScreen", "Fine"}}, "TZOutputMode", "Photo", {{"TZEngineScreen", "Auto"}}},
        {{{"%MetafileSpooling", "True"}, {"%PagePerSheet", "Booklet"}}, "%MetafileSpooling", "False", {{"%PagePerSheet", "1"}}},
        {{{"$UIPunch", "MixPunch"}}, "$UIPunch", "None", {{"TZNumPunchHoles", "<none>"}}},
        {{}, "$UIStaple", "MixStapleDouble", {{"TZMixSizePrint", "<none>"}, {"TZStaple", "LeftDoublePort"}}},
        {{{"%PagePerSheet", "2"}, {"$BindMarginLocation", "TopSef"}}, "%Orientation", "Portrait", {{"$BindMarginLocation", "RightSef"}}},
        {{{"%PagePerSheet", "1"}, {"$BindMarginLocation", "TopSef"}}, "%PagePerSheet", "2", {{"$BindMarginLocation", "None"}}},
    };
    for (const Case& k : cases) {
        resetDevmode();
        plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
        FeatureContext* c = open(fixture(true, false), false);
        c->checksOff = 1;
        for (const Setting& s : k.before) ASSERT_TRUE(c->setOption(s.keyword, s.option)) << s.keyword << ' ' << s.option;
        c->checksOff = 0;
        ASSERT_TRUE(c->setOption(k.feature, k.option)) << k.feature << ' ' << k.option;
        for (const Setting& s : k.after) EXPECT_EQ(option(s.keyword), s.option) << k.feature << ' ' << k.option << ": " << s.keyword;
        delete context;
        context = nullptr;
        core->Release();
        core = nullptr;
    }
}

}  // namespace

// After a change only the items that read a changed setting are marked again; what the tree
// shows must be what marking every item gives. Every option of every list (and two numbers of
// every number) in turn, each from the state the previous change left, on the shipped
// description and on the small one with the colour, booklet and finisher features.
TEST_F(Features, MarkingAfterAChangeMatchesMarkingEveryItem) {
    struct Mark {
        DWORD flags, state;
        LONG sel;
        std::vector<BYTE> options;
        bool operator==(const Mark&) const = default;
    };
    auto snapshot = [this] {
        std::vector<Mark> marks;
        const OPTITEM* items = context->buildItems(dm());
        for (WORD i = 0; i < context->getItemCount(); ++i) {
            const OPTITEM& it = items[i];
            const auto* data = reinterpret_cast<const FeatureItemData*>(it.UserData);
            Mark m{DWORD(it.Flags & ~DWORD(OPTIF_CHANGED | OPTIF_CHANGEONCE)), data ? data->state : 0, it.Sel, {}};
            for (WORD o = 0; it.pOptType && o < it.pOptType->Count; ++o) m.options.push_back(it.pOptType->pOptParam[o].Flags);
            marks.push_back(m);
        }
        return marks;
    };
    for (const bool shipped : {true, false}) {
        SCOPED_TRACE(shipped ? "shipped" : "small");
        FeatureContext* c = open(shipped ? shippedText() : fixture(true, true, true, true), shipped);
        c->checksOff = 1;
        c->messagesOff = 1;
        const auto items = keywords();
        int changes = 0;
        for (const std::string& k : items) {
            const OPTITEM* it = c->findItem(k.c_str());
            if (!it || !it->pOptType || (it->Flags & OPTIF_HIDE)) continue;
            std::vector<std::string> tried;
            if (it->pOptType->Type == TVOT_LISTBOX) {
                const StringList* options = c->getOptionList(k.c_str());
                for (int o = 0; options && o < options->Count(); ++o) tried.push_back(options->GetAt(o));
            } else if (it->pOptType->Type == TVOT_UDARROW) {
                tried = {"2", "1"};
            }
            for (const std::string& o : tried) {
                const bool done = it->pOptType->Type == TVOT_LISTBOX ? c->setOption(k.c_str(), o.c_str())
                                                                     : c->setNumber(k.c_str(), std::atol(o.c_str()));
                if (!done) continue;
                ++changes;
                const auto after = snapshot();
                c->markAllItems();
                const auto full = snapshot();
                for (size_t i = 0; i < full.size(); ++i)
                    EXPECT_TRUE(after[i] == full[i]) << k << " " << o << ": item " << items[i] << " differs";
            }
        }
        EXPECT_GT(changes, 40) << "the walk changed the settings";
        delete context;
        context = nullptr;
        core->Release();
        core = nullptr;
        resetDevmode();
    }
}

// Reversed pages and the job account tool: while the tool can be made (its class registered) and
// the printer offers it and the user has switched it on, BackToFront is refused with message 23152
// and the single reason "%PageOrder", is marked constrained, and a sheet opening with it goes
// back to FrontToBack; lacking any one of the three, it is an ordinary choice.
TEST_F(Features, TheAccountToolKeepsPagesFrontToBack) {
    struct Case {
        const char* what;
        bool offered, switchedOn, registered, refused;
    } const cases[] = {{"in use", true, true, true, true},
                       {"not registered", true, true, false, false},
                       {"switched off", true, false, true, false},
                       {"not offered", false, true, true, false}};
    const char16_t* serverKey = u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}\\InprocServer32";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrinterDataValue values(printer);
        ASSERT_TRUE(values.SetCapabilityBits(0xE0 | 0x4000 | 0x8000 | (c.offered ? 0x100000 : 0)));
        ASSERT_TRUE(values.SetFunctionEnabled(0x2, 1, c.switchedOn, 1));
        (void)RegDeleteTreeW(HKEY_CLASSES_ROOT, u"CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}");
        if (c.registered) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, serverKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            const char16_t module[] = u"jobacct.dll";
            ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module), sizeof module), ERROR_SUCCESS);
            RegCloseKey(key);
        }
        // The sheet opens over a core whose pages are reversed (and spooled, which reversed pages
        // need anyway).
        IPrintCoreUI2* raw = plat::ppd::createCoreUi(read(shippedText()));
        core = CoreUiProxy::Create(raw, printer);
        raw->Release();
        static const char kReversed[] = "%PageOrder\0BackToFront\0%MetafileSpooling\0True\0";
        DWORD result = 0;
        ASSERT_EQ(core->SetOptions(nullptr, 0, kReversed, sizeof kReversed, &result), S_OK);
        context = new FeatureContext(core, nullptr, printer);
        ASSERT_NE(context->buildItems(dm()), nullptr);
        ASSERT_TRUE(context->loadValues(nullptr, 0, 0));
        EXPECT_EQ(option("%PageOrder"), c.refused ? "FrontToBack" : "BackToFront");
        (void)context->setOption("%PageOrder", "FrontToBack");

        char list[256] = {};
        DWORD size = 0;
        ASSERT_EQ(context->EnumConstrainedOptionsAll("%PageOrder", list, sizeof list, &size), S_OK);
        EXPECT_EQ(split(list), c.refused ? std::vector<std::string>{"BackToFront"} : std::vector<std::string>{});
        char reasons[256] = {};
        DWORD id = 0;
        ASSERT_EQ(context->WhyConstrainedAll("%PageOrder", "BackToFront", &id, reasons, sizeof reasons, &size), S_OK);
        EXPECT_EQ(split(reasons), c.refused ? std::vector<std::string>{"%PageOrder"} : std::vector<std::string>{});
        if (c.refused) {
            EXPECT_EQ(id, 23152u);
        }
        plat::ui::clearMessageBoxCalls();
        EXPECT_EQ(context->setOption("%PageOrder", "BackToFront"), !c.refused);
        EXPECT_EQ(option("%PageOrder"), c.refused ? "FrontToBack" : "BackToFront");
        const auto shown = plat::ui::messageBoxCalls();
        ASSERT_EQ(shown.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(shown[0].text.substr(0, 44), std::u16string(u"There are one or more conflicting settings. "));
        }
        delete context;
        context = nullptr;
        core->Release();
        core = nullptr;
        resetDevmode();
    }
}

// Finisher type A staples mixed sizes only with a large paper across a small one: with it chosen,
// mixed stapling in one position is constrained for a large portrait or a small landscape paper,
// the double position is never offered; with mixed stapling on, the papers and orientations that
// would stand against it are constrained and a refused paper names the orientation; a sheet
// opening with mixed stapling the finisher cannot do takes it off and says so.
TEST_F(Features, FinisherTypeAStaplesMixedSizesOneWay) {
    auto flags = [this](const char* keyword, const char* option) { return context->getOptionFlags(keyword, option); };
    FeatureContext* c = open(fixture(true, false, true, true), false);
    c->messagesOff = 1;
    ASSERT_EQ(option("TZOutputOptions"), "FinisherTypeA");
    EXPECT_EQ(flags("$UIStaple", "MixStapleDouble"), 2u) << "hidden";
    struct Case {
        const char* paper;
        const char* orientation;
        DWORD single;  // the flags of MixStapleSingle
    } const cases[] = {{"A4", "Portrait", 0}, {"A3", "Portrait", 4}, {"A3", "Landscape", 0}, {"Letter", "Landscape", 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.paper) + " " + k.orientation);
        c->checksOff = 1;
        ASSERT_TRUE(c->setOption("PageSize", k.paper));
        ASSERT_TRUE(c->setOption("%Orientation", k.orientation));
        c->checksOff = 0;
        EXPECT_EQ(flags("$UIStaple", "MixStapleSingle"), k.single);
    }
    c->checksOff = 1;
    ASSERT_TRUE(c->setOption("PageSize", "A4"));
    ASSERT_TRUE(c->setOption("%Orientation", "Landscape"));
    c->checksOff = 0;
    EXPECT_EQ(flags("PageSize", "A3"), 0u) << "without mixed stapling every paper is offered";
    ASSERT_TRUE(c->setOption("%Orientation", "Portrait"));
    ASSERT_TRUE(c->setOption("$UIStaple", "MixStapleSingle"));
    for (const char* large : {"A3", "TZ8-KAI"}) EXPECT_EQ(flags("PageSize", large), 4u) << large;
    EXPECT_EQ(flags("PageSize", "Letter"), 0u);
    EXPECT_EQ(flags("%Orientation", "Landscape"), 4u);
    EXPECT_EQ(flags("%Orientation", "Portrait"), 0u);
    char reasons[256] = {};
    DWORD id = 0, size = 0;
    ASSERT_EQ(c->WhyConstrainedAll("PageSize", "A3", &id, reasons, sizeof reasons, &size), S_OK);
    EXPECT_EQ(split(reasons), (std::vector<std::string>{"%Orientation", "Portrait"}));
    EXPECT_EQ(id, 1u);
    EXPECT_FALSE(c->setOption("PageSize", "A3"));
    EXPECT_EQ(option("PageSize"), "A4");

    // Reopened on A3 in portrait, the mixed stapling goes.
    static const char kLarge[] = "PageSize\0A3\0";
    DWORD result = 0;
    delete context;
    context = nullptr;
    ASSERT_EQ(core->SetOptions(nullptr, 0, kLarge, sizeof kLarge, &result), S_OK);
    plat::ui::clearMessageBoxCalls();
    context = new FeatureContext(core, nullptr, printer);
    ASSERT_NE(context->buildItems(dm()), nullptr);
    ASSERT_EQ(option("$UIStaple"), "MixStapleSingle");
    ASSERT_TRUE(context->loadValues(nullptr, 0, 0));
    EXPECT_EQ(option("$UIStaple"), "None");
    EXPECT_EQ(coreOption("TZStaple"), "None");
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(u"Your settings will be changed as follows."), std::u16string::npos);
}

// The rendering plug-in object as the core driver drives it: its interfaces and answers, the
// hooks in front of a core of the test's own that writes a small stream through the plug-in,
// and the job that reaches the spooler (the header, the buffering, the trailer, the escape).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ps_core_fixture.h"
#include "ps_devmode.h"
#include "ps_jobinfo.h"
#include "ps_memory.h"
#include "ps_option_config.h"
#include "ps_pdvalue.h"
#include "ps_rendering.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

using WString = std::basic_string<WCHAR>;

struct FakePdev;

// The core of the test: its options by feature, its stream through the plug-in.
class FakeCore final : public IPrintCorePS2 {
public:
    std::map<std::string, std::string> options{{"%OutputFormat", "Speed"}, {"%CtrlDAfter", "False"},
                                               {"%MetafileSpooling", "False"}, {"%PagePerSheet", "1"}};
    IPrintOemPS2* plugin = nullptr;
    std::string lastAsked;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintCorePS2)) {
            *out = this;
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    std::string spooled;  // what the plug-in wrote into the stream
    STDMETHODIMP DrvWriteSpoolBuf(PDEVOBJ devobj, PVOID buffer, DWORD size, DWORD* written) override {
        spooled.append(static_cast<const char*>(buffer), size);
        return plugin->WritePrinter(devobj, buffer, size, written);
    }
    STDMETHODIMP GetGlobalAttribute(PDEVOBJ, DWORD, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeatureAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }
    // Each option's code, by "feature option".
    std::map<std::string, std::string> invocations;
    STDMETHODIMP GetOptionAttribute(PDEVOBJ, DWORD, PCSTR feature, PCSTR option, PCSTR attribute, PDWORD type,
                                    PBYTE data, DWORD size, PDWORD needed) override {
        auto it = invocations.find(std::string(feature) + " " + option);
        if (std::string(attribute) != "Invocation" || it == invocations.end()) return E_NOTIMPL;
        *type = kADT_ASCII;
        *needed = DWORD(it->second.size() + 1);
        if (*needed > size) return E_OUTOFMEMORY;
        std::memcpy(data, it->second.c_str(), *needed);
        return S_OK;
    }
    STDMETHODIMP EnumFeatures(PDEVOBJ, DWORD, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumOptions(PDEVOBJ, DWORD, PCSTR, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetOptions(PDEVOBJ, DWORD, PCSTR requested, DWORD, PSTR out, DWORD size, PDWORD needed) override {
        std::string list;
        lastAsked = requested ? requested : "";
        auto it = options.find(lastAsked);
        if (it != options.end()) list = it->first + '\0' + it->second + '\0';
        list += '\0';
        *needed = DWORD(list.size());
        if (list.size() > size) return E_OUTOFMEMORY;
        std::memcpy(out, list.data(), list.size());
        return S_OK;
    }
};

// The core's PDEV: its DEVOBJ first, as the hooks find it.
struct FakePdev {
    DEVOBJ devobj{};
    IPrintOemPS2* plugin = nullptr;
    std::string* driverCalls = nullptr;
    std::string body;  // what the core writes on each page
};

FakePdev* fakeOf(SURFOBJ* so) { return reinterpret_cast<FakePdev*>(so->dhpdev); }
void write(FakePdev* p, const std::string& text) {
    DWORD written = 0;
    (void)p->plugin->WritePrinter(&p->devobj, const_cast<char*>(text.data()), DWORD(text.size()), &written);
}
void command(FakePdev* p, DWORD index) {
    DWORD result = 0;
    (void)p->plugin->Command(&p->devobj, index, nullptr, 0, &result);
}
BOOL APIENTRY ownStartDoc(SURFOBJ* so, LPWSTR, DWORD) {
    command(fakeOf(so), PSINJECT_BEGINSTREAM);
    write(fakeOf(so), "%!PS-Adobe-3.0\r\n");
    return TRUE;
}
BOOL APIENTRY ownSendPage(SURFOBJ* so) {
    write(fakeOf(so), fakeOf(so)->body.empty() ? "showpage\r\n" : fakeOf(so)->body);
    return TRUE;
}
BOOL APIENTRY ownEndDoc(SURFOBJ* so, FLONG) {
    write(fakeOf(so), "%%EOF\r\n");
    command(fakeOf(so), PSINJECT_ENDSTREAM);
    return TRUE;
}
ULONG APIENTRY ownEscape(SURFOBJ* so, ULONG, ULONG, PVOID, ULONG, PVOID) {
    *fakeOf(so)->driverCalls += "escape;";
    return 77;
}
#define FN(index, f) {index, reinterpret_cast<PFN>(reinterpret_cast<void*>(&f))}
DRVFN kOwn[] = {FN(INDEX_DrvStartDoc, ownStartDoc), FN(INDEX_DrvEndDoc, ownEndDoc),
                FN(INDEX_DrvSendPage, ownSendPage), FN(INDEX_DrvEscape, ownEscape)};
DRVENABLEDATA kOwnData{0x10000, 4, kOwn};

template <class F>
F hookOf(const DRVENABLEDATA& h, ULONG index) {
    for (ULONG i = 0; i < h.c; ++i)
        if (h.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void*>(h.pdrvfn[i].pfn));
    return nullptr;
}

class Plugin : public pstest::DriverFiles {
protected:
    void SetUp() override {
        DriverFiles::SetUp();
        values = std::make_unique<PrinterDataValue>(printer);
        ASSERT_TRUE(values->SetCapabilityBits(0x02293E7C));
        ASSERT_TRUE(values->SetSupportType(0, 3));
        dm.assign(sizeof(DEVMODEW) + kPrivateDevmodeSize, 0);
        pub()->dmSize = sizeof(DEVMODEW);
        pub()->dmDriverExtra = WORD(kPrivateDevmodeSize);
        pub()->dmCopies = 1;
        ASSERT_TRUE(SetDefaultPrivateDevmode(dm.data() + sizeof(DEVMODEW)));
        SetDevmodePrinterType(dm.data() + sizeof(DEVMODEW), 9020);
        ASSERT_EQ(CreatePluginRenderingSystem(IID_IPrintOemPS2, reinterpret_cast<void**>(&plugin)), S_OK);
        core.plugin = plugin;
        pdev.plugin = plugin;
        pdev.driverCalls = &driverCalls;
        pdev.devobj.dwSize = sizeof(DEVOBJ);
        pdev.devobj.hPrinter = printer;
        pdev.devobj.pPublicDM = pub();
        so.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
    }
    void TearDown() override {
        if (plugin) {
            if (pdev.devobj.pdevOEM) (void)plugin->DisablePDEV(&pdev.devobj);
            (void)plugin->DisableDriver();
            plugin->Release();
        }
        values.reset();
        DriverFiles::TearDown();
    }
    DEVMODEW* pub() { return reinterpret_cast<DEVMODEW*>(dm.data()); }
    HRESULT enable(DEVINFO* info = nullptr) {
        DEVINFO own{};
        EXPECT_EQ(plugin->PublishDriverInterface(&core), S_OK);
        EXPECT_EQ(plugin->EnableDriver(0x10000, sizeof hooks, &hooks), S_OK);
        PVOID oem = nullptr;
        const HRESULT r = plugin->EnablePDEV(&pdev.devobj, nullptr, 0, nullptr, 0, nullptr, sizeof(DEVINFO),
                                             info ? info : &own, &kOwnData, &oem);
        pdev.devobj.pdevOEM = oem;
        return r;
    }
    // One document of `pages` pages through the hooks, as the spooler's job; its spool file.
    std::string print(int pages, const std::function<void()>& beforePage = {}) {
        DOC_INFO_1W doc{const_cast<LPWSTR>(WTEXT("Quarterly")), nullptr, const_cast<LPWSTR>(WTEXT("RAW"))};
        const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
        EXPECT_NE(job, 0u);
        EXPECT_TRUE(hookOf<PFN_DrvStartDoc>(hooks, INDEX_DrvStartDoc)(&so, const_cast<LPWSTR>(WTEXT("Quarterly")), job));
        for (int i = 0; i < pages; ++i) {
            if (beforePage) beforePage();
            EXPECT_TRUE(hookOf<PFN_DrvSendPage>(hooks, INDEX_DrvSendPage)(&so));
        }
        EXPECT_TRUE(hookOf<PFN_DrvEndDoc>(hooks, INDEX_DrvEndDoc)(&so, 0));
        EXPECT_TRUE(EndDocPrinter(printer));
        char file[64];
        std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
        return m714e::test::slurp(plat::hostPath(plat::fromUtf8(file)));
    }
    static size_t count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
        return n;
    }

    std::unique_ptr<PrinterDataValue> values;
    std::vector<BYTE> dm;
    IPrintOemPS2* plugin = nullptr;
    FakeCore core;
    FakePdev pdev;
    SURFOBJ so{};
    DRVENABLEDATA hooks{};
    std::string driverCalls;
};

TEST_F(Plugin, InterfacesAndAnswers) {
    void* out = nullptr;
    for (const IID* iid : {&IID_IUnknown, &IID_IPrintOemPS, &IID_IPrintOemPS2}) {
        ASSERT_EQ(plugin->QueryInterface(*iid, &out), S_OK);
        static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(plugin->QueryInterface(IID_IPrintCorePS2, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CreatePluginRenderingSystem(IID_IClassFactory, &out), E_NOINTERFACE);

    BYTE buffer[8] = {};
    DWORD needed = 0;
    EXPECT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, buffer, 4, nullptr), E_INVALIDARG);
    EXPECT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, buffer, 3, &needed), E_FAIL);
    EXPECT_EQ(needed, 4u);
    ASSERT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, buffer, 4, &needed), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "DFBF");
    ASSERT_EQ(plugin->GetInfo(OEMGI_GETINTERFACEVERSION, buffer, 4, &needed), S_OK);
    DWORD version = 0;
    std::memcpy(&version, buffer, 4);
    EXPECT_EQ(version, 0x10000u);
    ASSERT_EQ(plugin->GetInfo(OEMGI_GETVERSION, buffer, 4, &needed), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "0140");
    EXPECT_EQ(plugin->GetInfo(4, buffer, 4, &needed), E_NOTIMPL);

    // The merge of a proof job collates the copies.
    std::vector<BYTE> in(kPrivateDevmodeSize), outDm(kPrivateDevmodeSize);
    ASSERT_TRUE(SetDefaultPrivateDevmode(in.data()));
    ASSERT_TRUE(SetDefaultPrivateDevmode(outDm.data()));
    {
        DmValue settings(in.data(), values.get());
        ASSERT_TRUE(settings.Set("$JobType", kDmOption, "Proof"));
    }
    DEVMODEW publicOut{};
    OEMDMPARAM param{};
    param.cbSize = sizeof param;
    param.hPrinter = printer;
    param.pPublicDMOut = &publicOut;
    param.pOEMDMIn = in.data();
    param.pOEMDMOut = outDm.data();
    param.cbBufSize = kPrivateDevmodeSize;
    ASSERT_EQ(plugin->DevMode(OEMDM_MERGE, &param), S_OK);
    EXPECT_EQ(publicOut.dmCollate, 1);
    param.cbBufSize = 0;
    ASSERT_EQ(plugin->DevMode(OEMDM_SIZE, &param), S_OK);
    EXPECT_EQ(param.cbBufSize, kPrivateDevmodeSize);
    EXPECT_EQ(plugin->DevMode(OEMDM_SIZE, nullptr), E_INVALIDARG);
}

TEST_F(Plugin, ContainerHoldsSixtyFourAndPropertyLinesReadBack) {
    FunctionContainer container;  // its document monitor is the first entry
    for (DWORD i = container.Count(); i < kMaxFunctions; ++i) ASSERT_EQ(container.Add(0, CreatePropertyHandler()), S_OK);
    EXPECT_EQ(container.Add(0, CreatePropertyHandler()), E_OUTOFMEMORY);
    EXPECT_EQ(container.Add(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(container.RaiseEvent(RF_ENDDOC), E_FAIL);  // not initialised

    OutputBuffer line(64);
    const BYTE state[3] = {0x01, 0x00, 0xFF};
    ASSERT_EQ(FormatPropertyLine("JclHandler", "__Serialize__", 1, 3, state, &line), S_OK);
    const std::string text(reinterpret_cast<const char*>(line.Data()), line.Length());
    EXPECT_EQ(text, "%TZPS PROPERTY owner=JclHandler name=__Serialize__ type=BINARY size=3 data=0100FF\r\n");
    EXPECT_TRUE(IsPropertyLine(text.c_str()));
    EXPECT_EQ(FormatPropertyLine("JclHandler", "__Serialize__", 2, 3, state, &line), E_NOTIMPL);
    char owner[81] = {}, name[81] = {};
    DWORD type = 0, size = 0;
    BYTE* data = nullptr;
    const char* next = nullptr;
    ASSERT_EQ(ParseProperty(text.c_str(), owner, name, &type, &size, &data, &next), S_OK);
    EXPECT_STREQ(owner, "JclHandler");
    EXPECT_STREQ(name, "__Serialize__");
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(data, state, 3), 0);
    EXPECT_EQ(next, text.c_str() + text.size());
    MemFree(data);
    for (const char* bad : {"%TZPS PROPERTY owner=a name=b", "%TZPS PROPERTY owner=a name=b type=BINARY size=2 data=0G",
                            "%TZPS PROPERTY owner=a name=b type=BINARY size=2 nodata"})
        EXPECT_LT(ParseProperty(bad, owner, name, &type, &size, &data, &next), 0) << bad;
}

TEST_F(Plugin, HeaderAheadOfTheFirstPageAndTrailerAfterTheStream) {
    ASSERT_EQ(enable(), S_OK);
    const std::string job = print(2);
    ASSERT_EQ(job.rfind("\x1b%-12345X@PJL SET STRINGCODESET=UTF8\r\n", 0), 0u) << job;
    EXPECT_EQ(count(job, "\x1b%-12345X"), 2u);
    const size_t enter = job.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\r\n");
    EXPECT_NE(enter, std::string::npos) << job;
    EXPECT_NE(job.find("@PJL COMMENT DNAME=Quarterly\r\n"), std::string::npos) << job;
    const std::string end = "%%EOF\r\n\x1b%-12345X@PJL EOJ\r\n";
    ASSERT_GT(job.size(), end.size());
    EXPECT_EQ(job.substr(job.size() - end.size()), end);
}

TEST_F(Plugin, OutputFormatsAndCtrlD) {
    struct Case {
        const char* format;
        const char* ctrlD;
        bool header, trailer;
    } cases[] = {{"Speed", "False", true, true}, {"EPS", "False", false, false}, {"Archive", "False", false, false},
                 {"Speed", "True", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.ctrlD);
        core.options["%OutputFormat"] = c.format;
        core.options["%CtrlDAfter"] = c.ctrlD;
        ASSERT_EQ(enable(), S_OK);
        const std::string job = print(1);
        EXPECT_EQ(job.find("@PJL ENTER LANGUAGE") != std::string::npos, c.header) << job;
        EXPECT_EQ(job.find("@PJL EOJ") != std::string::npos, c.trailer) << job;
        EXPECT_NE(job.find("%!PS-Adobe-3.0\r\n"), std::string::npos);
        (void)plugin->DisablePDEV(&pdev.devobj);
        pdev.devobj.pdevOEM = nullptr;
    }
}

TEST_F(Plugin, BigJobsFlushOnceAndDirectModeWritesAtTheStreamsBegin) {
    ASSERT_EQ(enable(), S_OK);
    // 5 MB before the first page: one flush at 0x3FF000, then straight through.
    const std::string big(1 << 20, 'x');
    DOC_INFO_1W doc{const_cast<LPWSTR>(WTEXT("Big")), nullptr, const_cast<LPWSTR>(WTEXT("RAW"))};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_TRUE(hookOf<PFN_DrvStartDoc>(hooks, INDEX_DrvStartDoc)(&so, const_cast<LPWSTR>(WTEXT("Big")), job));
    for (int i = 0; i < 5; ++i) write(&pdev, big);
    ASSERT_TRUE(hookOf<PFN_DrvSendPage>(hooks, INDEX_DrvSendPage)(&so));
    ASSERT_TRUE(hookOf<PFN_DrvEndDoc>(hooks, INDEX_DrvEndDoc)(&so, 0));
    ASSERT_TRUE(EndDocPrinter(printer));
    char file[64];
    std::snprintf(file, sizeof file, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", unsigned(job));
    const std::string bytes = m714e::test::slurp(plat::hostPath(plat::fromUtf8(file)));
    EXPECT_EQ(count(bytes, "@PJL ENTER LANGUAGE=POSTSCRIPT"), 1u);
    EXPECT_EQ(bytes.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\r\nxxx"), bytes.find("@PJL ENTER"));
    EXPECT_NE(bytes.find(std::string(5 << 20, 'x')), std::string::npos) << "the document whole, in order";
    (void)plugin->DisablePDEV(&pdev.devobj);
    pdev.devobj.pdevOEM = nullptr;

    // Features off: direct from the start, the header at the stream's begin.
    ASSERT_TRUE(values->SetPSFeaturesDisabled(0, TRUE));
    ASSERT_EQ(enable(), S_OK);
    const std::string direct = print(1);
    EXPECT_EQ(direct.rfind("\x1b%-12345X@PJL SET STRINGCODESET=UTF8\r\n", 0), 0u) << direct;
    EXPECT_NE(direct.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\r\n"), std::string::npos) << direct;
}

TEST_F(Plugin, ASecondStreamReadyWritesNoSecondHeader) {
    ASSERT_TRUE(values->SetPSFeaturesDisabled(0, TRUE));
    ASSERT_EQ(enable(), S_OK);
    const std::string job = print(1, [&] { command(&pdev, PSINJECT_BEGINSTREAM); });
    EXPECT_EQ(count(job, "@PJL ENTER LANGUAGE=POSTSCRIPT"), 1u) << job;
    EXPECT_EQ(count(job, "@PJL EOJ"), 1u) << job;
}

TEST_F(Plugin, TheJobInformationEscape) {
    ASSERT_EQ(enable(), S_OK);
    auto escape = hookOf<PFN_DrvEscape>(hooks, INDEX_DrvEscape);
    DWORD asked = 0x545A5056;  // "VPZT"
    EXPECT_EQ(escape(&so, QUERYESCSUPPORT, 4, &asked, 0, nullptr), 1u);
    EXPECT_EQ(driverCalls, "");
    EXPECT_EQ(escape(&so, QUERYESCSUPPORT, 4, nullptr, 0, nullptr), 0u);
    DWORD other = 0x1234;
    EXPECT_EQ(escape(&so, QUERYESCSUPPORT, 4, &other, 0, nullptr), 77u);
    EXPECT_EQ(driverCalls, "escape;");

    // psdialogs' block, serialised by the common library, fills the job's record: the header
    // then carries its host-address item. A wrong tag changes nothing.
    JobInfoBlock sent(nullptr, FALSE);
    ASSERT_TRUE(sent.SetAnsiText(kJobInfoHostAddressItem, "@HOAD=IC0A80001"));
    std::vector<BYTE> data(4 + sent.GetSerialisedSize());
    std::memcpy(data.data(), "SPZT", 4);
    ASSERT_NE(sent.Serialise(data.data() + 4, DWORD(data.size() - 4)), 0u);
    std::vector<BYTE> wrong = data;
    wrong[0] = 'X';
    const std::string job = print(1, [&] {
        EXPECT_EQ(escape(&so, 0x545A5056, ULONG(wrong.size()), wrong.data(), 0, nullptr), 1u);
        EXPECT_EQ(escape(&so, 0x545A5056, ULONG(data.size()), data.data(), 0, nullptr), 1u);
    });
    EXPECT_NE(job.find("@PJL SET JOBATTR=\"@HOAD=IC0A80001\"\r\n"), std::string::npos) << job;
}

TEST_F(Plugin, PreconfiguredSecurePrintingWithoutAUserRefusesThePdev) {
    // The refusal is logged at WARN: the core restarted with every level logged.
    CoreTerminate();
    pstest::setDriverDword(WTEXT("DebugLevel"), 1);
    ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
    const char path[] = "C:\\secure-presets.cfg";
    const std::string text = "[DEFAULT]\r\nJobType.enforced=secure_print\r\n";
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr));
    CloseHandle(file);
    OptionConfigFile presets(printer, path);
    // Features on: the presets do not refuse.
    EXPECT_FALSE(IsRefusedByPreConfig(values.get(), presets, pub()));
    ASSERT_TRUE(values->SetPSFeaturesDisabled(0, TRUE));
    pstest::removeLog();
    EXPECT_TRUE(IsRefusedByPreConfig(values.get(), presets, pub()));
    EXPECT_NE(pstest::readLog().find("Force dis-printing by PreConfig."), std::string::npos);
    // With a user and a storage device the job may be a secure one.
    ASSERT_TRUE(values->SetText(WTEXT("OEMSecurePrintUserName"), WTEXT("bob"), kPdPrinterDefault));
    const char disk[] = "CVHardDisk\0True\0\n\0";
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<char*>(disk)), sizeof disk),
              DWORD(ERROR_SUCCESS));
    DWORD size = sizeof disk;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                              reinterpret_cast<BYTE*>(&size), sizeof size),
              DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(IsRefusedByPreConfig(values.get(), presets, pub()));
    DeleteFileA(path);
    pstest::setDriverDword(WTEXT("DebugLevel"), 0);
}

// What PSProcServer writes at one injection point.
class Injected : public Plugin {
protected:
    void SetUp() override {
        Plugin::SetUp();
        ASSERT_EQ(enable(), S_OK);
        DOC_INFO_1W doc{const_cast<LPWSTR>(WTEXT("Injected")), nullptr, const_cast<LPWSTR>(WTEXT("RAW"))};
        job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
        ASSERT_NE(job, 0u);
    }
    void TearDown() override {
        if (job) EndDocPrinter(printer);
        Plugin::TearDown();
    }
    void startDoc() {
        ASSERT_TRUE(hookOf<PFN_DrvStartDoc>(hooks, INDEX_DrvStartDoc)(&so, const_cast<LPWSTR>(WTEXT("Injected")), job));
    }
    std::string at(DWORD index) {
        core.spooled.clear();
        DWORD result = 0;
        EXPECT_EQ(plugin->Command(&pdev.devobj, index, nullptr, 0, &result), S_OK);
        return core.spooled;
    }
    void set(const char* keyword, DWORD type, const void* value) {
        DmValue settings(dm.data() + sizeof(DEVMODEW), values.get());
        ASSERT_TRUE(settings.Set(keyword, type, value)) << keyword;
    }
    DWORD job = 0;
};

TEST_F(Injected, APointWithNothingToWriteHasNoMarkers) {
    const DWORD off = 0;
    set("$DisableFrameNup", kDmFlag, &off);
    startDoc();
    for (DWORD index : {DWORD(PSINJECT_BEGINDEFAULTS), DWORD(PSINJECT_ENDPROLOG), DWORD(PSINJECT_BEGINSETUP),
                        DWORD(PSINJECT_ENDSETUP), DWORD(PSINJECT_DOCSUPPLIEDRES)})
        EXPECT_EQ(at(index), "") << index;
    // The first page starts a sheet: its orientation, portrait on one page a sheet, is 0.
    const std::string page = at(PSINJECT_BEGINPAGESETUP);
    EXPECT_EQ(page, "%-OEMPluginInsertBegin\r\nfeaturebegin{\r\n%%BeginNonPPDFeature: OEMPluginPaperOrientation 0\r\n"
                    "0/Custom/ProcSet findresource/setpaperorientation get exec\r\n%%EndNonPPDFeature\r\n"
                    "}featurecleanup\r\n%-OEMPluginInsertEnd\r\n");
    EXPECT_EQ(at(PSINJECT_ENDPAGESETUP), "");
}

TEST_F(Injected, TwoUpPortraitRotatesEachNewSheet) {
    core.options["%PagePerSheet"] = "2";
    core.options["InputSlot"] = "Tray1";
    pub()->dmOrientation = 1;
    startDoc();
    std::vector<std::string> begins, ends;
    for (int page = 0; page < 5; ++page) {
        if (page == 3) core.options["InputSlot"] = "Tray2";  // a new slot mid-sheet starts a sheet
        begins.push_back(at(PSINJECT_BEGINPAGESETUP));
        ends.push_back(at(PSINJECT_ENDPAGESETUP));
    }
    const std::string rotationB = "grestore\r\ngrestore\r\n180 rotate\r\n"
                                  "clippath pathbbox exch 4 -1 roll add 3 1 roll add translate\r\nstartpage\r\n"
                                  "gsave mysetup concat colspRefresh\r\n";
    const bool sheetStarts[] = {true, false, true, true, false};
    for (int page = 0; page < 5; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(begins[page].find("OEMPluginPaperOrientation 1\r\n") != std::string::npos, sheetStarts[page]);
        EXPECT_EQ(ends[page].find(rotationB) != std::string::npos, sheetStarts[page]) << ends[page];
        if (sheetStarts[page]) {
            // Text B comes last in the page setup, before the closing marker.
            const std::string tail = rotationB + "%-OEMPluginInsertEnd\r\n";
            ASSERT_GE(ends[page].size(), tail.size());
            EXPECT_EQ(ends[page].substr(ends[page].size() - tail.size()), tail);
        }
    }
}

TEST_F(Injected, ColourBalanceImageShiftAndTheImageOrigin) {
    const DWORD on = 1;
    set("$ColorBalanceAdjustment", kDmFlag, &on);
    const LONG cyanHigh = 3;
    set("$ColorDensity_CyanHigh", kDmS32, &cyanHigh);
    set("$BindMarginLocation", kDmOption, "LeftSef");
    const DWORD front = 5000, back = 3000;
    set("$BindMarginFrontWidth", kDmU32, &front);
    set("$BindMarginBackWidth", kDmU32, &back);
    set("$ImageRotation", kDmOption, "All");
    core.options["%Mirroring"] = "False";
    core.options["%Orientation"] = "Portrait";
    RECTL margins{1000, 1000, 1000, 1000};
    BOOL done = FALSE;
    ASSERT_EQ(plugin->GetPDEVAdjustment(&pdev.devobj, PDEV_ADJUST_PAPER_MARGIN_TYPE, &margins, sizeof margins, &done), S_OK);
    startDoc();
    const std::string setup = at(PSINJECT_BEGINSETUP);
    EXPECT_EQ(count(setup, "%%BeginNonPPDFeature: OEMPluginColorDensity "), 12u) << setup;
    EXPECT_LT(setup.find("OEMPluginColorDensity /Cyan/High 3\r\n"), setup.find("/Cyan/Middle"));
    EXPECT_EQ(setup.rfind("%%BeginNonPPDFeature: OEMPluginColorDensity /Black/Low "),
              setup.find("%%BeginNonPPDFeature: OEMPluginColorDensity /Black/Low "));
    EXPECT_GT(setup.find("/Black/Low"), setup.find("/Yellow/High"));
    EXPECT_NE(setup.find("/Cyan/High 3/Custom/ProcSet findresource/setcolorbalance get exec\r\n"), std::string::npos);
    const std::string end = at(PSINJECT_ENDSETUP);
    EXPECT_NE(end.find("%%BeginNonPPDFeature: OEMPluginImageShift 3 5.000 4 3.000\r\n"
                       "3 5.000 4 3.000/Custom/ProcSet findresource/setimageshift get exec\r\n"),
              std::string::npos)
        << end;
    const std::string prolog = at(PSINJECT_ENDPROLOG);
    EXPECT_EQ(prolog.rfind("%-OEMPluginInsertBegin\r\nuserdict /OEMPluginDict 100 dict dup begin put\r\n"
                           "%%BeginResource: file OEMVerticalRotation 1.0 0\r\n/VerticalRotation{", 0), 0u) << prolog;
    EXPECT_NE(prolog.find("%%EndResource\r\nend\r\n%-OEMPluginInsertEnd\r\n"), std::string::npos) << prolog;
    EXPECT_EQ(at(PSINJECT_DOCSUPPLIEDRES), "%%+ procset OEMVerticalRotation 1.0 0\r\n");
    (void)at(PSINJECT_BEGINPAGESETUP);
    EXPECT_NE(at(PSINJECT_ENDPAGESETUP).find("2.83464 2.83464 OEMPluginDict /VerticalRotation get exec\r\n"),
              std::string::npos);
}

// With RGB correction off the image type's own code goes out; a mixed-size document on a
// finisher leaves unstapled the sheets fed the other way than its others (portrait large sizes,
// landscape small ones).
TEST_F(Injected, RgbCorrectionOffAndMixedSizeStapling) {
    const DWORD on = 1;
    set("$MixSizedStapleDocument", kDmFlag, &on);
    core.invocations["CVRGBImageType Photo"] = "userdict /CVRGBImageType (Photo) put";
    core.invocations["CVStaple None"] = "userdict /CVStaple (None) put";
    core.options["CVRGBImageType"] = "Photo";
    startDoc();
    const std::string imageType = "featurebegin{\r\n%%BeginFeature: *TZRGBImageType Photo\r\n"
                                  "userdict /CVRGBImageType (Photo) put\r\n%%EndFeature\r\n}featurecleanup\r\n";
    const std::string noStaple = "featurebegin{\r\n%%BeginFeature: *TZStaple None\r\n"
                                 "userdict /CVStaple (None) put\r\n%%EndFeature\r\n}featurecleanup\r\n";
    struct Case {
        const char *correction, *output, *size, *orientation;
        bool type, unstapled;
    } cases[] = {
        {"Standard", "FinisherTypeA", "A3", "Portrait", false, true},
        {"None", "FinisherTypeA", "A3", "Landscape", true, false},
        {"None", "FinisherTypeA", "A4", "Landscape", true, true},
        {"None", "FinisherTypeA", "CV8-KAI", "Portrait", true, true},
        {"None", "FinisherTypeA", "A4", "Portrait", true, false},
        {"None", "Auto", "A3", "Portrait", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.correction) + " " + c.output + " " + c.size + " " + c.orientation);
        core.options["CVRGBCorrection"] = c.correction;
        core.options["CVOutputOptions"] = c.output;
        core.options["PageSize"] = c.size;
        core.options["%Orientation"] = c.orientation;
        const std::string end = at(PSINJECT_ENDSETUP);
        EXPECT_EQ(end.find(imageType) != std::string::npos, c.type) << end;
        EXPECT_EQ(end.find(noStaple) != std::string::npos, c.unstapled) << end;
    }
    // An option whose code the core does not give writes nothing.
    core.options["CVRGBImageType"] = "Text";
    EXPECT_EQ(at(PSINJECT_ENDSETUP).find("TZRGBImageType"), std::string::npos);
}

TEST_F(Plugin, ADescriptionNamedCVSeesItsOwnPrefix) {
    core.options["CVHardDisk"] = "True";
    IPrintCorePS2* wrapped = WrapCoreForPrinter(&core, printer);
    ASSERT_NE(wrapped, nullptr);
    char out[64] = {};
    DWORD needed = 0;
    ASSERT_EQ(wrapped->GetOptions(nullptr, 0, "TZHardDisk\0", 12, out, sizeof out, &needed), S_OK);
    EXPECT_EQ(core.lastAsked, "CVHardDisk");
    EXPECT_STREQ(out, "TZHardDisk");
    EXPECT_STREQ(out + 11, "True");
    // Options come back in the plug-in's names too, and go to the core in the description's.
    core.options["PageSize"] = "CV8-KAI";
    ASSERT_EQ(wrapped->GetOptions(nullptr, 0, "PageSize\0", 10, out, sizeof out, &needed), S_OK);
    EXPECT_STREQ(out + 9, "TZ8-KAI");
    core.invocations["PageSize CV8-KAI"] = "8K";
    DWORD type = 0;
    char code[16] = {};
    ASSERT_EQ(wrapped->GetOptionAttribute(nullptr, 0, "PageSize", "TZ8-KAI", "Invocation", &type,
                                          reinterpret_cast<PBYTE>(code), sizeof code, &needed),
              S_OK);
    EXPECT_STREQ(code, "8K");
    // Keywords of the driver's own stay as they are.
    ASSERT_EQ(wrapped->GetOptions(nullptr, 0, "%OutputFormat\0", 15, out, sizeof out, &needed), S_OK);
    EXPECT_EQ(core.lastAsked, "%OutputFormat");
    EXPECT_STREQ(out, "%OutputFormat");
    void* same = nullptr;
    ASSERT_EQ(wrapped->QueryInterface(IID_IPrintCorePS2, &same), S_OK);
    EXPECT_EQ(same, wrapped);
    wrapped->Release();
    wrapped->Release();
}

}  // namespace

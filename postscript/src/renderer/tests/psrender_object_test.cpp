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
    STDMETHODIMP DrvWriteSpoolBuf(PDEVOBJ devobj, PVOID buffer, DWORD size, DWORD* written) override {
        return plugin->WritePrinter(devobj, buffer, size, written);
    }
    STDMETHODIMP GetGlobalAttribute(PDEVOBJ, DWORD, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetFeatureAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetOptionAttribute(PDEVOBJ, DWORD, PCSTR, PCSTR, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
        return E_NOTIMPL;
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

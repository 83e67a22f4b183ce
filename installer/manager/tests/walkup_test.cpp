// The walk-up discovery through netservice loaded from the program folder, against devices on
// loopback: the Python walk-up peer sends the queries and statuses, the simulated M714e's agent
// answers the identification.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <objbase.h>

#include "DeviceProgramHost.h"
#include "DeviceSearch.h"
#include "InstallerContext.h"
#include "MicrosoftXmlParser.h"
#include "InstallChannel.h"
#include "WalkUpDiscovery.h"
#include "loopback_peer.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "test_agent.h"
#include "test_python.h"
#include "walkup_peer.h"
#include "win/plat.h"

namespace {

using namespace netservice::test;
namespace fs = std::filesystem;

constexpr char16_t kProgramFolder[] = u"C:\\Media\\M714e\\installer64\\";
constexpr char kDevice[] = "192.0.2.10";

std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }

struct Document {
    explicit Document(const std::string& text) : parser(CXString(WTEXT("")), false) {
        std::string copy = text;
        parser.parse(reinterpret_cast<unsigned char*>(copy.data()), DWORD(copy.size()));
        document = parser.getDocument();
        top = document->getDocumentElement();
        root = top->getAsDomNode();
    }
    MicrosoftComLibrary com;
    MicrosoftXmlParser parser;
    std::unique_ptr<XmlDomDocument> document;
    std::unique_ptr<XmlDomElement> top;
    std::unique_ptr<XmlDomNode> root;
};

// One control line to the running simulated M714e and its answer.
std::string DeviceCtl(const std::string& words) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "m714e-device";
    return m714e::test::capture(program.string() + " ctl " + words).out;
}

std::string TheAnswer() {
    char name[260] = {};
    DWORD size = sizeof name;
    EXPECT_TRUE(GetUserNameA(name, &size));
    return std::string("zanto\x01\x03", 7) + "3<type>1</type><user>" + name + "</user>" + '\0';
}

class WalkUp : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        plat::net::HostNetwork settings;
        settings.interfaces = {{"192.0.2.50", "255.255.255.0", plat::net::kIfTypeEthernet, {}, {}}};
        ASSERT_TRUE(plat::net::setHostNetwork(settings));
        const fs::path folder = plat::hostPath(kProgramFolder);
        fs::create_directories(folder);
        fs::copy_file(fs::path(M714E_BUILD_DIR) / "bin" / "netservice.so", folder / "netservice.so",
                      fs::copy_options::overwrite_existing);
        Installer().ProgramFolder = reinterpret_cast<const WCHAR*>(kProgramFolder);
        ASSERT_TRUE(netcomm::test::StartAgent());
        ASSERT_TRUE(netcomm::test::RegisterAgent());
    }
    void TearDown() override {
        if (search) SetEvent(search->StopEvent);
        if (worker.joinable()) worker.join();
        search.reset();
        ResetInstallerSettings();
    }

    // The discovery on its own thread over a Model document's models.
    void Start(const std::string& models) {
        model = std::make_unique<Document>("<InstallerModel>" + models + "</InstallerModel>");
        search = std::make_unique<DeviceSearch>(&found, nullptr, model->root.get());
        PrepareDeviceSearch(search.get());
        finished = false;
        worker = std::thread([this] {
            result = DiscoverThroughNetworkService(search.get());
            finished = true;
        });
        for (int i = 0; i < 5000 && !WalkUpPortServed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(WalkUpPortServed(), 0) << "netservice's server runs";
        // The channel is open once RunMod's server is: the interface objects come first.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Whether the discovery ended within a few real seconds.
    bool Ends() {
        for (int i = 0; i < 10000 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (finished) worker.join();
        return finished;
    }

    std::unique_ptr<netcomm::test::RunningManualClock> clock = std::make_unique<netcomm::test::RunningManualClock>();
    std::unique_ptr<Document> model;
    CPrinterList found;
    std::unique_ptr<DeviceSearch> search;
    std::thread worker;
    std::atomic<bool> finished{false};
    std::atomic<int> result{-1};
};

constexpr char kShippedModel[] =
    "<PrinterToInstall><Printer>Corvane M714e</Printer><SysObjectID>1.3.6.1.4.1.32473.1.714</SysObjectID></PrinterToInstall>";

// A query for a supported model (by its name or only by its second-pass name) is answered with
// the user's name and nothing else; a status 1 keeps the discovery waiting; the status 2 ends it
// with the device identified over SNMP and appended.
TEST_F(WalkUp, ASupportedDeviceIsAnsweredAndAppendedOnceItConfirms) {
    const struct {
        const char* models;
        const char* queried;
    } cases[] = {
        {"<PrinterToInstall><Printer>M714e</Printer><SysObjectID>1.3.6.1.4.1.32473.1.714</SysObjectID></PrinterToInstall>",
         "M714e"},
        {"<PrinterToInstall><Printer>Corvane M714e</Printer><XPrinter>ZX-714</XPrinter>"
         "<SysObjectID>1.3.6.1.4.1.32473.1.714</SysObjectID></PrinterToInstall>",
         "ZX-714"},
        {kShippedModel, "Corvane M714e"},
    };
    for (const auto& c : cases) {
        found.RemoveAll();
        Start(c.models);
        const uint16_t device = ServeDevice(kDevice);
        std::vector<std::string> answers;
        ASSERT_TRUE(PeerSend(device, {Query(kDevice, c.queried)}, 1, &answers));
        EXPECT_EQ(answers, std::vector<std::string>{TheAnswer()}) << c.queried;
        ASSERT_TRUE(PeerSend(device, {Status(kDevice, 1)}));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(finished) << "a status 1 keeps it waiting";
        ASSERT_TRUE(PeerSend(device, {Status(kDevice, 2)}));
        ASSERT_TRUE(Ends()) << c.queried;
        EXPECT_EQ(result, 1);
        ASSERT_EQ(found.GetSize(), 1u);
        EXPECT_EQ(utf8(found.GetItem(0)->IPAddress), kDevice);
    }
}

// A device of another model gets no answer; the discovery goes on and answers the next one.
TEST_F(WalkUp, AnUnsupportedModelGetsNoAnswer) {
    Start(kShippedModel);
    netcomm::test::LoopbackPeer other;
    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.20", 1203, other.port()));
    ASSERT_TRUE(other.sendTo("127.0.0.1", WalkUpPortServed(), Query("192.0.2.20", "Another 9000")));
    std::vector<std::string> answers;
    ASSERT_TRUE(PeerSend(ServeDevice(kDevice), {Query(kDevice, "Corvane M714e")}, 1, &answers));
    EXPECT_EQ(answers.size(), 1u);
    std::string got;
    EXPECT_FALSE(other.receive(got, nullptr, 50)) << got;
}

// Two devices answered, then a status 2 from the first: the device installed is the one answered
// last (the first has no agent and would not be identified).
TEST_F(WalkUp, TheDeviceAnsweredLastIsTheOneAppended) {
    Start(kShippedModel);
    const uint16_t first = ServeDevice("192.0.2.11"), last = ServeDevice(kDevice);
    std::vector<std::string> answers;
    ASSERT_TRUE(PeerSend(first, {Query("192.0.2.11", "Corvane M714e")}, 1, &answers));
    ASSERT_TRUE(PeerSend(last, {Query(kDevice, "Corvane M714e")}, 1, &answers));
    ASSERT_TRUE(PeerSend(first, {Status("192.0.2.11", 2)}));
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result, 1);
    ASSERT_EQ(found.GetSize(), 1u);
    EXPECT_EQ(utf8(found.GetItem(0)->IPAddress), kDevice);
}

// The stop event during a two-second wait ends the discovery within that wait and the library's
// stop, on the platform clock, with nothing found; without the library nothing is found at once.
TEST_F(WalkUp, AStopEndsItWithinAWaitAndTheLibrarysStop) {
    clock.reset();
    clock = std::make_unique<netcomm::test::RunningManualClock>(1);
    Start(kShippedModel);
    const ULONGLONG asked = GetTickCount64();
    SetEvent(search->StopEvent);
    ASSERT_TRUE(Ends());
    EXPECT_LE(GetTickCount64() - asked, 2000u + 4000u);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(found.GetSize(), 0u);

    fs::remove(plat::hostPath(kProgramFolder) / "netservice.so");
    DeviceSearch again(&found, nullptr, model->root.get());
    PrepareDeviceSearch(&again);
    // On a thread of its own, as the screen runs it: this one's COM is apartment-threaded.
    int without = -1;
    std::thread([&] { without = DiscoverThroughNetworkService(&again); }).join();
    EXPECT_EQ(without, 0);
}

// The shipped road: the simulated M714e asked at its panel (`m714e-device ctl walkup`) while the
// discovery waits is answered, confirms and is found; the answer it recorded holds the header,
// the number and the user's name, nothing else.
TEST_F(WalkUp, TheSimulatedM714eAskedAtItsPanelIsFound) {
    clock.reset();
    netcomm::test::DeviceHost host;
    ASSERT_TRUE(host.start(kDevice));
    clock = std::make_unique<netcomm::test::RunningManualClock>();
    Start(kShippedModel);
    EXPECT_EQ(DeviceCtl("walkup"), "ok\n");
    ASSERT_TRUE(Ends());
    EXPECT_EQ(result, 1);
    ASSERT_EQ(found.GetSize(), 1u);
    EXPECT_EQ(utf8(found.GetItem(0)->IPAddress), kDevice);
    EXPECT_EQ(utf8(found.GetItem(0)->Model), "Corvane M714e");
    EXPECT_EQ(DeviceCtl("walkup answer"), "ok answer " + Hex(TheAnswer()) + "\n");
}

// A netservice that lacks one of its five exports is unloaded at once and nothing is found.
TEST_F(WalkUp, ALibraryWithoutAllItsExportsFindsNothing) {
    const fs::path folder = plat::hostPath(kProgramFolder);
    fs::copy_file(fs::path(M714E_BUILD_DIR) / "bin" / "netservice_lacking.so", folder / "netservice.so",
                  fs::copy_options::overwrite_existing);
    model = std::make_unique<Document>(std::string("<InstallerModel>") + kShippedModel + "</InstallerModel>");
    DeviceSearch lacking(&found, nullptr, model->root.get());
    PrepareDeviceSearch(&lacking);
    int got = -1;
    std::thread([&] { got = DiscoverThroughNetworkService(&lacking); }).join();
    EXPECT_EQ(got, 0);
    EXPECT_EQ(found.GetSize(), 0u);
}

// The maker's server, when its class is there, carries the channel in place of netservice: a
// stand-in class of this process plays it, with one device's query and confirmation.
class StandInChannel : public INetwardenChannel {
public:
    explicit StandInChannel(std::vector<std::string> messages) : m_messages(std::move(messages)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    HRESULT STDMETHODCALLTYPE WaitForMessage(int, int* count) override {
        *count = m_next < m_messages.size() ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE TakeMessage(int* type, INSTMessageBlock** block) override {
        *block = nullptr;
        if (m_next >= m_messages.size()) return S_OK;
        const std::string& m = m_messages[m_next++];
        auto* made = static_cast<INSTMessageBlock*>(CoTaskMemAlloc(sizeof(INSTMessageBlock)));
        made->Text = static_cast<WCHAR*>(CoTaskMemAlloc((m.size() + 1) * sizeof(WCHAR)));
        for (size_t i = 0; i <= m.size(); ++i) made->Text[i] = WCHAR(static_cast<unsigned char>(m.c_str()[i]));
        made->Length = int32_t(m.size());
        *type = 3;
        *block = made;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendText(LPCWSTR address, int, LPCWSTR text, int) override {
        sent.push_back({utf8(address), utf8(text)});
        return S_OK;
    }
    std::vector<std::pair<std::string, std::string>> sent;
    ULONG m_refs = 1;

private:
    std::vector<std::string> m_messages;
    size_t m_next = 0;
};

class StandInService : public INetwardenService {
public:
    explicit StandInService(StandInChannel* channel) : m_channel(channel) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
    HRESULT STDMETHODCALLTYPE Reserved() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CreateChannel(int type, INetwardenChannel** channel) override {
        channels.push_back(type);
        if (!m_channel) return E_FAIL;
        m_channel->AddRef();
        *channel = m_channel;
        return S_OK;
    }
    std::vector<int> channels;
    ULONG m_refs = 1;

private:
    StandInChannel* m_channel;
};

class StandInFactory : public IClassFactory {
public:
    explicit StandInFactory(StandInService* service) : m_service(service) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** out) override {
        m_service->AddRef();
        *out = m_service;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    StandInService* m_service;
};

TEST_F(WalkUp, TheMakersServerCarriesTheChannelWhenItsClassIsThere) {
    fs::remove(plat::hostPath(kProgramFolder) / "netservice.so");
    const struct {
        bool channelOpens;
        int result;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        found.RemoveAll();
        StandInChannel channel({Query(kDevice, "Corvane M714e"), Status(kDevice, 2)});
        StandInService service(c.channelOpens ? &channel : nullptr);
        StandInFactory factory(&service);
        int got = -1;
        std::thread([&] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            DWORD cookie = 0;
            EXPECT_EQ(CoRegisterClassObject(CLSID_NetwardenService, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                            &cookie),
                      S_OK);
            model = std::make_unique<Document>(std::string("<InstallerModel>") + kShippedModel + "</InstallerModel>");
            DeviceSearch viaServer(&found, nullptr, model->root.get());
            PrepareDeviceSearch(&viaServer);
            got = DiscoverThroughNetworkService(&viaServer);
            CoRevokeClassObject(cookie);
            CoUninitialize();
        }).join();
        EXPECT_EQ(got, c.result) << c.channelOpens;
        EXPECT_EQ(service.channels, std::vector<int>{3});
        EXPECT_EQ(found.GetSize(), size_t(c.result));
        if (c.channelOpens) {
            ASSERT_EQ(channel.sent.size(), 1u);
            EXPECT_EQ(channel.sent[0].first, kDevice);
            EXPECT_EQ(channel.sent[0].second + '\0', TheAnswer());
            EXPECT_EQ(channel.m_refs, 1u) << "the channel released";
        }
        EXPECT_EQ(service.m_refs, 1u) << "the service object released";
    }
}

TEST(WalkUpReply, HoldsTheHeaderTheNumberAndTheUsersNameOnly) {
    WCHAR buffer[1500] = {};
    ASSERT_EQ(BuildWalkUpReply(buffer, 1500, 3), 1);
    std::string narrow;
    for (const WCHAR* p = buffer; *p; ++p) narrow += char(*p);
    EXPECT_EQ(narrow + '\0', TheAnswer());
}

}  // namespace

// The surrogate as COM starts it: the COM tests' calculator registered by regsvr32 from its
// machine path, made with CLSCTX_LOCAL_SERVER, which starts C:\Windows\System32\dllhost.exe for
// its AppID, and its calls crossing through the proxy as they do in-process; the surrogate's
// lifetime by its clients; the AppID's access by its descriptor.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <winreg.h>
#include <winuser.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "com_test_calc.h"
#include "plat_ui.h"
#include "test_command.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;

constexpr const char16_t* kAppId = u"AppID\\{9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0}";

std::string stripped(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string module(const char* file) {
    return plat::toUtf8(plat::windowsPath(fs::absolute(fs::path(M714E_BIN_DIR) / file)));
}

// The machine's programs staged and the calculator registered, as an installer leaves them.
void install() {
    for (const char* program : {"regsvr32", "dllhost"}) {
        const Outcome staged = m714e::test::runCommand(std::string(M714E_INSTALL_EXE) + " " + program);
        ASSERT_EQ(staged.status, 0) << staged.err;
        EXPECT_EQ(stripped(staged.out), std::string("C:\\Windows\\System32\\") + program);
    }
    std::u16string line = u"C:\\Windows\\System32\\regsvr32.exe /s \"" + plat::fromUtf8(module("com_test_calc.so")) + u"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0xFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The surrogates of this case's machine that the process started.
std::vector<pid_t> surrogatesOf(pid_t launcher) {
    std::vector<pid_t> found;
    const std::string root = "M714E_HOST_ROOT=" + plat::hostRoot().string();
    const std::string by = "M714E_COM_LAUNCHER=" + std::to_string(launcher);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string cmd = slurp(entry.path() / "cmdline");
        if (cmd.find("dllhost") == std::string::npos) continue;
        std::string env = slurp(entry.path() / "environ");
        bool hasRoot = false, hasLauncher = false;
        for (size_t at = 0; at < env.size();) {
            size_t end = env.find('\0', at);
            if (end == std::string::npos) end = env.size();
            const std::string e = env.substr(at, end - at);
            hasRoot = hasRoot || e == root;
            hasLauncher = hasLauncher || e == by;
            at = end + 1;
        }
        // A zombie's environment reads empty: only living surrogates count.
        if (hasRoot && hasLauncher) found.push_back(pid_t(std::stol(name)));
    }
    return found;
}

bool endsWithin(pid_t launcher, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!surrogatesOf(launcher).empty()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct Com {
    Com() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Com() { CoUninitialize(); }
};

ICalc* makeLocal() {
    ICalc* calc = nullptr;
    const HRESULT hr =
        CoCreateInstance(CLSID_Calc, nullptr, CLSCTX_LOCAL_SERVER, IID_ICalc, reinterpret_cast<void**>(&calc));
    EXPECT_EQ(hr, S_OK);
    return calc;
}

TEST(Surrogate, CallsCrossAsInProcessAndTheLastReleaseEndsIt) {
    install();
    Com com;
    ICalc* calc = makeLocal();
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(surrogatesOf(::getpid()).size(), 1u);

    BSTR a = SysAllocString(u"pass"), b = SysAllocString(u"word"), joined = nullptr;
    ASSERT_EQ(calc->Join(a, b, &joined), S_OK);
    EXPECT_EQ(std::u16string(joined), u"password");
    SysFreeString(joined);
    LONG sum = 0;
    EXPECT_EQ(calc->Add(40, 2, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    EXPECT_EQ(calc->put_Count(7), S_OK);
    LONG count = 0;
    EXPECT_EQ(calc->get_Count(&count), S_OK);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(calc->put_Count(-1), E_INVALIDARG);
    BSTR head = nullptr;
    SHORT length = 0;
    VARIANT_BOOL whole = VARIANT_TRUE;
    EXPECT_EQ(calc->Split(a, &head, &length, &whole), S_OK);
    EXPECT_EQ(std::u16string(head), u"pas");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(whole, VARIANT_FALSE);
    SysFreeString(head);
    DOUBLE scaled = 0;
    EXPECT_EQ(calc->Scale(1.5, 0.25f, &scaled), S_OK);
    EXPECT_DOUBLE_EQ(scaled, 3.25);

    // VARIANTs of the automation types cross as they are.
    VARIANT in, out;
    VariantInit(&in);
    VariantInit(&out);
    in.vt = VT_BSTR;
    in.bstrVal = SysAllocString(u"text");
    EXPECT_EQ(calc->Echo(in, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(out.bstrVal), u"text");
    VariantClear(&in);
    VariantClear(&out);
    in.vt = VT_R8;
    in.dblVal = 2.5;
    EXPECT_EQ(calc->Echo(in, &out), S_OK);
    EXPECT_EQ(out.vt, VT_R8);
    EXPECT_EQ(out.dblVal, 2.5);

    // A failing member's HRESULT and its error information.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(calc->Fail(E_UNEXPECTED), E_UNEXPECTED);
    IErrorInfo* error = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
    BSTR description = nullptr, source = nullptr;
    error->GetDescription(&description);
    error->GetSource(&source);
    EXPECT_EQ(std::u16string(description), u"the calculator refused");
    EXPECT_EQ(std::u16string(source), u"Calc");
    SysFreeString(description);
    SysFreeString(source);
    error->Release();

    // An interface the object lacks, and late binding through the dual interface.
    IUnknown* none = nullptr;
    EXPECT_EQ(calc->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(calc->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    LPOLESTR name = const_cast<LPOLESTR>(u"Add");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    VARIANT args[2], result;
    VariantInit(&result);
    for (VARIANT& v : args) {
        VariantInit(&v);
        v.vt = VT_I4;
    }
    args[0].lVal = 5;  // last first
    args[1].lVal = 8;
    DISPPARAMS params{args, nullptr, 2, 0};
    EXPECT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.lVal, 13);
    dispatch->Release();

    // The server reads its caller through the call's context; outside a call there is none.
    IServerSecurity* outside = nullptr;
    EXPECT_EQ(CoGetCallContext(IID_IServerSecurity, reinterpret_cast<void**>(&outside)), RPC_E_CALL_COMPLETE);
    EXPECT_EQ(CoImpersonateClient(), RPC_E_CALL_COMPLETE);
    BSTR account = nullptr;
    LONG process = 0;
    ASSERT_EQ(calc->Caller(&account, &process), S_OK);
    EXPECT_EQ(process, LONG(::getpid()));
    EXPECT_NE(std::u16string(account).find(u"\\"), std::u16string::npos) << plat::toUtf8(account ? account : u"(null)");
    SysFreeString(account);
    SysFreeString(a);
    SysFreeString(b);

    IUnknown* identity = nullptr;
    ASSERT_EQ(calc->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    calc->Release();
    EXPECT_EQ(surrogatesOf(::getpid()).size(), 1u);  // the identity still holds the object
    identity->Release();
    EXPECT_TRUE(endsWithin(::getpid(), std::chrono::seconds(10)));
}

TEST(Surrogate, TwoObjectsShareOneSurrogateAndAKilledOneAnswersDisconnected) {
    install();
    Com com;
    ICalc* first = makeLocal();
    ICalc* second = makeLocal();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<pid_t> running = surrogatesOf(::getpid());
    ASSERT_EQ(running.size(), 1u);
    // Objects of their own: what one holds the other does not.
    EXPECT_EQ(first->put_Count(3), S_OK);
    LONG count = -1;
    EXPECT_EQ(second->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    ::kill(running[0], SIGKILL);
    ASSERT_TRUE(endsWithin(::getpid(), std::chrono::seconds(10)));
    LONG sum = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(first->Add(1, 2, &sum), RPC_E_DISCONNECTED);
    EXPECT_EQ(second->Add(1, 2, &sum), RPC_E_DISCONNECTED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    first->Release();
    second->Release();
    // The next object gets a new surrogate.
    ICalc* again = makeLocal();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Add(1, 2, &sum), S_OK);
    again->Release();
    EXPECT_TRUE(endsWithin(::getpid(), std::chrono::seconds(10)));
}

TEST(Surrogate, SeveralInterfacesAtOnceAndTheClassObject) {
    install();
    Com com;
    MULTI_QI asked[3] = {{&IID_ICalc, nullptr, 0}, {&IID_IDispatch, nullptr, 0}, {&IID_IClassFactory, nullptr, 0}};
    ASSERT_EQ(CoCreateInstanceEx(CLSID_Calc, nullptr, CLSCTX_LOCAL_SERVER, nullptr, 3, asked), CO_S_NOTALLINTERFACES);
    EXPECT_EQ(asked[0].hr, S_OK);
    EXPECT_EQ(asked[1].hr, S_OK);
    EXPECT_EQ(asked[2].hr, E_NOINTERFACE);
    EXPECT_EQ(asked[2].pItf, nullptr);
    LONG sum = 0;
    EXPECT_EQ(static_cast<ICalc*>(asked[0].pItf)->Add(2, 2, &sum), S_OK);
    EXPECT_EQ(sum, 4);
    asked[0].pItf->Release();
    asked[1].pItf->Release();
    // The class object of a local server makes its objects in the surrogate.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_Calc, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    ICalc* calc = nullptr;
    IUnknown* outer = factory;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&calc)), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICalc, reinterpret_cast<void**>(&calc)), S_OK);
    factory->Release();
    EXPECT_EQ(calc->Add(3, 4, &sum), S_OK);
    EXPECT_EQ(sum, 7);
    calc->Release();
    EXPECT_EQ(CoGetClassObject(IID_ICalc, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              REGDB_E_CLASSNOTREG);  // no class of that id
    COSERVERINFO elsewhere{0, const_cast<LPWSTR>(u"OTHER-MACHINE"), nullptr, 0};
    MULTI_QI one = {&IID_ICalc, nullptr, 0};
    EXPECT_EQ(CoCreateInstanceEx(CLSID_Calc, nullptr, CLSCTX_LOCAL_SERVER, &elsewhere, 1, &one),
              HRESULT_FROM_WIN32(ERROR_BAD_NETPATH));
    EXPECT_TRUE(endsWithin(::getpid(), std::chrono::seconds(10)));
}

TEST(Surrogate, AKilledClientEndsIt) {
    install();
    FILE* client = popen(("exec '" + std::string(M714E_BIN_DIR) + "/dllhost_client_fixture' hold").c_str(), "r");
    ASSERT_NE(client, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, client), nullptr);
    int pid = 0;
    ASSERT_EQ(std::sscanf(line, "ready %d", &pid), 1) << line;
    EXPECT_EQ(surrogatesOf(pid).size(), 1u);
    ::kill(pid, SIGKILL);
    pclose(client);
    EXPECT_TRUE(endsWithin(pid, std::chrono::seconds(10)));
}

TEST(Surrogate, APersonRunningItIsToldWhatItIsFor) {
    install();
    const std::string program = plat::hostPath(u"C:\\Windows\\System32\\dllhost").string();
    struct Case {
        std::string arguments;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"--help", 0, "usage: dllhost /Processid:{AppID}"},
        {"", 1, "usage: dllhost"},
        {"/Processid:not-a-class", 1, "usage: dllhost"},
        {"/Processid:{9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0} more", 1, "usage: dllhost"},
        {"/Processid:{00000000-1111-2222-3333-444444444444}", 3, "is not registered for the surrogate"},
    };
    for (const Case& c : cases) {
        const Outcome r = m714e::test::runCommand("'" + program + "' " + c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << c.arguments << "\n" << r.out << r.err;
    }
}

// A raw connection to the case's surrogate, as a peer that writes its own bytes.
int rawConnection() {
    const std::string path = (plat::hostRoot() / "com" / "surrogate-9A2B6C11-3D4E-4F50-8A61-7B8C9DAEBFC0").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    return fd;
}

// A frame's bytes: the header as the channel lays it, then the body.
std::string frame(uint32_t declared, uint64_t object, const GUID& iid, uint16_t method, const std::string& body) {
    std::string f(36, '\0');
    const uint32_t magic = 0x5052374D;
    const uint16_t kind = 1;
    std::memcpy(f.data(), &magic, 4);
    std::memcpy(f.data() + 4, &declared, 4);
    std::memcpy(f.data() + 8, &object, 8);
    std::memcpy(f.data() + 16, &iid, 16);
    std::memcpy(f.data() + 32, &method, 2);
    std::memcpy(f.data() + 34, &kind, 2);
    return f + body;
}

// What the surrogate answers a peer's bytes: the answer's HRESULT, or "closed" once it ended
// the connection with nothing said.
std::string answerTo(const std::string& bytes, bool endWriting) {
    const int fd = rawConnection();
    // The peer's own object first, number 1 on its connection.
    std::string ids(32, '\0');
    std::memcpy(ids.data(), &CLSID_Calc, 16);
    std::memcpy(ids.data() + 16, &IID_ICalc, 16);
    const std::string create = frame(32, 0, IID_IClassFactory, 3, ids);
    EXPECT_EQ(::send(fd, create.data(), create.size(), MSG_NOSIGNAL), ssize_t(create.size()));
    char made[48] = {};
    size_t have = 0;
    while (have < sizeof made) {
        const ssize_t n = ::recv(fd, made + have, sizeof made - have, 0);
        if (n <= 0) break;
        have += size_t(n);
    }
    uint64_t object = 0;
    std::memcpy(&object, made + 40, 8);
    EXPECT_EQ(object, 1u);
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    if (endWriting) ::shutdown(fd, SHUT_WR);
    std::string got;
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    ::close(fd);
    if (got.size() < 40) return "closed";
    int32_t hr = 0;
    std::memcpy(&hr, got.data() + 36, 4);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", uint32_t(hr));
    return text;
}

TEST(Surrogate, FramesThatAreNoCallAreRefusedAndOthersAreStillServed) {
    install();
    Com com;
    ICalc* calc = makeLocal();
    ASSERT_NE(calc, nullptr);
    const std::string add(8, '\1');
    struct Case {
        const char* what;
        std::string bytes;
        bool endWriting;
        const char* said;
    };
    const Case cases[] = {
        {"a whole call", frame(8, 1, IID_ICalc, 8, add), true, "0x00000000"},
        {"cut short", frame(8, 1, IID_ICalc, 8, add).substr(0, 40), true, "closed"},
        {"longer than it says", frame(4, 1, IID_ICalc, 8, add), false, "0x8001000F"},
        {"not a frame", std::string(36, 'x'), false, "0x8001000F"},
        {"too big", frame(0x7FFFFFFF, 1, IID_ICalc, 8, add), false, "0x8001000F"},
        {"an unknown method", frame(8, 1, IID_ICalc, 99, add), false, "0x8001000F"},
        {"an unknown interface", frame(8, 1, IID_IClassFactory, 8, add), false, "0x8001000F"},
        {"an object it does not hold", frame(8, 2, IID_ICalc, 8, add), false, "0x8001000F"},
    };
    for (const Case& c : cases) EXPECT_EQ(answerTo(c.bytes, c.endWriting), c.said) << c.what;
    LONG sum = 0;
    EXPECT_EQ(calc->Add(20, 22, &sum), S_OK);
    EXPECT_EQ(sum, 42);
    calc->Release();
    EXPECT_TRUE(endsWithin(::getpid(), std::chrono::seconds(10)));
}

// The AppID's "AccessPermission" from descriptor-language text; an empty text removes it, and
// "broken" writes bytes that are no descriptor.
void setAccess(const char16_t* sddl) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kAppId, 0, KEY_WRITE, &key), ERROR_SUCCESS);
    if (!*sddl) {
        RegDeleteValueW(key, u"AccessPermission");
    } else if (std::u16string(sddl) == u"broken") {
        const BYTE bytes[] = {1, 0, 4, 0x80, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(RegSetValueExW(key, u"AccessPermission", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
    } else {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ULONG size = 0;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, &size));
        ASSERT_EQ(RegSetValueExW(key, u"AccessPermission", 0, REG_BINARY, static_cast<const BYTE*>(sd), size),
                  ERROR_SUCCESS);
        LocalFree(sd);
    }
    RegCloseKey(key);
}

TEST(Surrogate, TheAppIdsAccessAdmitsCallers) {
    install();
    Com com;
    ICalc* held = makeLocal();  // the launching process: admitted by the default access
    ASSERT_NE(held, nullptr);
    const std::string standardUser = "M714E_ADMIN=0 '" + std::string(M714E_BIN_DIR) + "/dllhost_client_fixture' add";
    const std::string administrator = "M714E_ADMIN=1 '" + std::string(M714E_BIN_DIR) + "/dllhost_client_fixture' add";
    struct Case {
        const char16_t* sddl;
        std::string client;
        std::string said;
    };
    const Case cases[] = {
        {u"", standardUser, "failed 0x80070005"},
        {u"", administrator, "sum 5"},
        {u"O:BAG:BAD:(A;;0x3;;;BU)(A;;0x3;;;SY)", standardUser, "sum 5"},
        {u"O:BAG:BAD:(A;;0x3;;;SY)", administrator, "failed 0x80070005"},
        {u"broken", administrator, "failed 0x80070005"},
    };
    for (const Case& c : cases) {
        setAccess(c.sddl);
        const Outcome r = m714e::test::runCommand(c.client);
        EXPECT_EQ(stripped(r.out), c.said) << plat::toUtf8(c.sddl) << " " << c.client << "\n" << r.err;
    }
    // Each call is checked too: a descriptor that no longer admits the first client stops its
    // calls, and they are served again once it does.
    LONG sum = 0;
    // (A call goes by what an earlier call read for a fifth of a second.)
    setAccess(u"O:BAG:BAD:(A;;0x3;;;SY)");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(held->Add(1, 1, &sum), E_ACCESSDENIED);
    setAccess(u"");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(held->Add(1, 1, &sum), S_OK);  // the surrogate kept serving its first client
    EXPECT_EQ(sum, 2);
    held->Release();
    EXPECT_TRUE(endsWithin(::getpid(), std::chrono::seconds(10)));
}

// --- The elevation moniker ---

constexpr const char16_t* kElevated = u"Elevation:Administrator!new:{A201536A-716C-40B1-AC51-9D6E4795E024}";
constexpr const char16_t* kClassKey = u"CLSID\\{A201536A-716C-40B1-AC51-9D6E4795E024}";

// The process acts as an administrator whose rights are filtered, as a person's programs run,
// for the case; the setting it had comes back after.
struct Filtered {
    std::string before;
    bool had;
    Filtered() : had(std::getenv("M714E_ADMIN") != nullptr) {
        if (had) before = std::getenv("M714E_ADMIN");
        setenv("M714E_ADMIN", "filtered", 1);
    }
    ~Filtered() {
        if (had) setenv("M714E_ADMIN", before.c_str(), 1);
        else unsetenv("M714E_ADMIN");
    }
};

bool clientIsAdministrator() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &admins));
    BOOL member = FALSE;
    CheckTokenMembership(nullptr, admins, &member);
    FreeSid(admins);
    return member;
}

HRESULT bindElevated(ICalc** calc, HWND owner = nullptr) {
    BIND_OPTS3 options{};
    options.cbStruct = sizeof options;
    options.dwClassContext = CLSCTX_LOCAL_SERVER;
    options.hwnd = owner;
    *calc = nullptr;
    return CoGetObject(kElevated, reinterpret_cast<BIND_OPTS*>(&options), IID_ICalc, reinterpret_cast<void**>(calc));
}

TEST(Elevation, ConsentStartsOneElevatedSurrogateForTheClient) {
    install();
    Com com;
    Filtered filtered;
    plat::ui::ScriptedMessageBoxes boxes({IDYES});
    ICalc* first = nullptr;
    ASSERT_EQ(bindElevated(&first), S_OK);
    ICalc* second = nullptr;
    ASSERT_EQ(bindElevated(&second), S_OK);  // the same client binds again without being asked
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].caption, u"User Account Control");
    EXPECT_NE(calls[0].text.find(u"Program name: Corvane calculator of the COM tests"), std::u16string::npos);
    EXPECT_EQ(surrogatesOf(::getpid()).size(), 1u);
    VARIANT_BOOL administrator = VARIANT_FALSE;
    ASSERT_EQ(first->Elevated(&administrator), S_OK);
    EXPECT_EQ(administrator, VARIANT_TRUE);
    EXPECT_FALSE(clientIsAdministrator());
    BSTR a = SysAllocString(u"ab"), b = SysAllocString(u"cd"), joined = nullptr;
    ASSERT_EQ(second->Join(a, b, &joined), S_OK);
    EXPECT_EQ(std::u16string(joined), u"abcd");
    SysFreeString(a);
    SysFreeString(b);
    SysFreeString(joined);
    first->Release();
    second->Release();
    EXPECT_TRUE(endsWithin(::getpid(), std::chrono::seconds(10)));
}

TEST(Elevation, ARefusedPromptStartsNothingAndTheNextBindAsksAgain) {
    install();
    Com com;
    Filtered filtered;
    plat::ui::ScriptedMessageBoxes boxes({IDNO});  // then nobody answers: refused too, not awaited
    ICalc* calc = nullptr;
    EXPECT_EQ(bindElevated(&calc), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(calc, nullptr);
    EXPECT_TRUE(surrogatesOf(::getpid()).empty());
    EXPECT_EQ(bindElevated(&calc), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 2u);
    EXPECT_TRUE(surrogatesOf(::getpid()).empty());
}

TEST(Elevation, TheClassMustAskForItAndNameItself) {
    install();
    Com com;
    plat::ui::ScriptedMessageBoxes boxes({}, IDYES);
    auto setEnabled = [](DWORD v) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (std::u16string(kClassKey) + u"\\Elevation").c_str(), 0, KEY_WRITE,
                                &key),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        RegCloseKey(key);
    };
    auto setName = [](const std::u16string& v) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
        RegSetValueExW(key, u"LocalizedString", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       DWORD((v.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    };
    ICalc* calc = nullptr;
    setEnabled(0);
    EXPECT_EQ(bindElevated(&calc), CO_E_ELEVATION_DISABLED);
    setEnabled(1);
    setName(u"@" + plat::fromUtf8(module("com_test_calc.so")) + u",-999");  // a string the module lacks
    EXPECT_EQ(bindElevated(&calc), CO_E_ELEVATION_DISABLED);
    setName(u"@C:\\no\\such.dll,-100");
    EXPECT_EQ(bindElevated(&calc), CO_E_ELEVATION_DISABLED);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    EXPECT_TRUE(surrogatesOf(::getpid()).empty());
    for (const char16_t* name : {u"Elevation:Administrator!new:", u"Elevation:Administrator!new:{A201536A}",
                                 u"Elevation:Highest!new:{A201536A-716C-40B1-AC51-9D6E4795E024}", u"new:Calc"})
        EXPECT_EQ(CoGetObject(name, nullptr, IID_ICalc, reinterpret_cast<void**>(&calc)), MK_E_SYNTAX)
            << plat::toUtf8(name);
    BIND_OPTS3 inproc{};
    inproc.cbStruct = sizeof inproc;
    inproc.dwClassContext = CLSCTX_INPROC_SERVER;
    EXPECT_EQ(CoGetObject(kElevated, reinterpret_cast<BIND_OPTS*>(&inproc), IID_ICalc, reinterpret_cast<void**>(&calc)),
              E_INVALIDARG);
}

TEST(Elevation, ThePromptNamesTheClassInTheUsersLanguage) {
    install();
    Com com;
    Filtered filtered;
    setenv("M714E_UILANG", "0407", 1);
    plat::ui::ScriptedMessageBoxes boxes({IDNO});
    ICalc* calc = nullptr;
    EXPECT_EQ(bindElevated(&calc), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    unsetenv("M714E_UILANG");
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].text.find(u"Corvane-Rechner der COM-Tests"), std::u16string::npos);
}

// The road a person walks: a client whose rights are filtered binds through the moniker, the
// consent prompt is drawn for the picture check and answered Yes through m714e-ui, and the
// server runs with the administrators' rights the client lacks; in English and under a German
// user, whose prompt names the class in German.
TEST(Elevation, TheConsentPromptIsDrawnAndAnsweredThroughTheWindowLayer) {
    install();
    const std::string root = plat::hostRoot().string();
    struct Case {
        const char* language;
        const char16_t* name;
    };
    for (const Case& c : {Case{"0409", u"Corvane calculator of the COM tests"}, Case{"0407", u"Corvane-Rechner der COM-Tests"}}) {
        const std::string picture = root + "/consent-" + c.language + ".png";
        const std::string script = root + "/consent.txt";
        std::ofstream(script) << "dialog\npicture " << picture << "\nanswer 6\nwait-exit 20\n";
        const Outcome run = m714e::test::runCommand(std::string("M714E_ADMIN=filtered M714E_UILANG=") + c.language + " '" +
                                                    M714E_UI_EXE + "' run dllhost_client_fixture elevate --script '" +
                                                    script + "' --timeout 20");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("server administrator 1, client administrator 0, as the caller 0, sum 5"), std::string::npos)
            << run.out << run.err;
        const std::string manifest = root + "/consent-" + c.language + ".json";
        EXPECT_NE(slurp(manifest).find(plat::toUtf8(c.name)), std::string::npos) << slurp(manifest);
        EXPECT_NE(slurp(manifest).find("User Account Control"), std::string::npos);
        const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled '" + manifest + "'");
        EXPECT_EQ(checked.out, "ok\n") << checked.err;
    }
}

}  // namespace

// The surrogate as COM starts it: the COM tests' calculator registered by regsvr32 from its
// machine path, made with CLSCTX_LOCAL_SERVER, which starts C:\Windows\System32\dllhost.exe for
// its AppID, and its calls crossing through the proxy as they do in-process; the surrogate's
// lifetime by its clients; the AppID's access by its descriptor.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <winreg.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "com_test_calc.h"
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

    // The server reads its caller through the call's context.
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
    setAccess(u"");
    LONG sum = 0;
    EXPECT_EQ(held->Add(1, 1, &sum), S_OK);  // the surrogate kept serving its first client
    held->Release();
    EXPECT_TRUE(endsWithin(::getpid(), std::chrono::seconds(10)));
}

}  // namespace

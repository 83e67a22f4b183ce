// Downloads against real servers on loopback, started once for the program under `timeout`:
// Python's http.server for plain HTTP (a second one for the case that stops it) and openssl
// s_server for HTTPS, with a certificate for 192.0.2.80 from a test CA made with openssl. Each
// case registers the servers under the device addresses it uses, in its own host root.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "RegistryKey.h"
#include "User.h"
#include "XHttp.h"
#include "loopback_peer.h"
#include "net/simulated_agents.h"
#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;
using m714e::test::slurp;

namespace {

uint16_t freeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    ::close(fd);
    return ntohs(at.sin_port);
}

bool accepts(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    ::close(fd);
    return ok;
}

// A server started in the background in `folder`; its process id, 0 when it did not come up.
pid_t startServer(const fs::path& folder, const std::string& command, uint16_t port, const fs::path& log) {
    const std::string line = "cd '" + folder.string() + "' && exec timeout 600 " + command + " >'" + log.string() +
                             "' 2>&1 </dev/null & echo $!";
    FILE* p = popen(line.c_str(), "r");
    if (!p) return 0;
    pid_t pid = 0;
    if (fscanf(p, "%d", &pid) != 1) pid = 0;
    pclose(p);
    for (int i = 0; i < 200 && pid && !accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return pid && accepts(port) ? pid : 0;
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

struct Servers : ::testing::Environment {
    fs::path folder, served;
    uint16_t http = 0, https = 0, stopped = 0;
    pid_t httpPid = 0, httpsPid = 0, stoppedPid = 0;
    std::string body;

    void SetUp() override {
        folder = fs::temp_directory_path() / ("m714e-http-" + std::to_string(::getpid()));
        served = folder / "served";
        fs::create_directories(served);
        for (size_t i = 0; i < 40000; ++i) body += char('A' + (i * 7 + i / 13) % 26);
        m714e::test::put(served / "big.bin", body);
        // A test CA, a server certificate for 192.0.2.80 signed by it, and another CA.
        const std::string ssl = "cd '" + folder.string() + "' && openssl ";
        ASSERT_TRUE(run(ssl + "req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=TestCA"));
        ASSERT_TRUE(run(ssl + "req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 2 -subj /CN=OtherCA"));
        ASSERT_TRUE(run(ssl + "req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=192.0.2.80"));
        m714e::test::put(folder / "san.ext", "subjectAltName=IP:192.0.2.80\n");
        ASSERT_TRUE(run(ssl + "x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem "
                              "-days 2 -extfile san.ext"));
        http = freeTcpPort();
        httpPid = startServer(served, "python3 -m http.server --bind 127.0.0.1 " + std::to_string(http), http,
                              folder / "http.log");
        ASSERT_NE(httpPid, 0);
        stopped = freeTcpPort();
        stoppedPid = startServer(served, "python3 -m http.server --bind 127.0.0.1 " + std::to_string(stopped), stopped,
                                 folder / "stopped.log");
        ASSERT_NE(stoppedPid, 0);
        https = freeTcpPort();
        httpsPid = startServer(served,
                               "openssl s_server -quiet -WWW -accept 127.0.0.1:" + std::to_string(https) + " -cert '" +
                                   (folder / "server.pem").string() + "' -key '" + (folder / "server.key").string() + "'",
                               https, folder / "https.log");
        ASSERT_NE(httpsPid, 0);
    }
    void TearDown() override {
        for (pid_t pid : {httpPid, httpsPid, stoppedPid})
            if (pid) {
                run("pkill -CONT -P " + std::to_string(pid));
                ::kill(pid, SIGTERM);
            }
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};
Servers* const g_servers = static_cast<Servers*>(::testing::AddGlobalTestEnvironment(new Servers));

// Registers the plain server under `address` for port 80 and, when asked, the TLS server for 443.
void serve(const std::string& address, bool withHttps, uint16_t http = 0) {
    ASSERT_TRUE(plat::net::registerSimulatedService(address, 80, http ? http : g_servers->http));
    if (withHttps) {
        ASSERT_TRUE(plat::net::registerSimulatedService(address, 443, g_servers->https));
    }
}

struct Setting {
    std::string name;
    Setting(std::string n, const std::string& value) : name(std::move(n)) { ::setenv(name.c_str(), value.c_str(), 1); }
    ~Setting() { ::unsetenv(name.c_str()); }
};

Setting trustOurs() { return Setting("M714E_INTERNET_CA_FILE", (g_servers->folder / "ca.pem").string()); }

LONG remembered(const WCHAR* server) {
    RegistryKey root(HKEY_CURRENT_USER, false);
    auto key = RegistryKey::OpenRegistryKey(root, User::GetUserBasePathFromRegistry(true) + WTEXT("HTTP_DOWNLOAD_PROTOCOLS"),
                                            KEY_READ);
    return key ? key->GetLongValue(server, -1) : -1;
}

std::string text(const ByteBuffer& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// The 40000-byte file comes through the library in reads of at most 16384 bytes: three, then
// an empty one; the request's status is 200.
TEST(WinInet, ABodyIsReadInBlocksAfterTheRequestCompletes) {
    serve("192.0.2.79", false);
    HINTERNET session = InternetOpenW(WTEXT("test"), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);
    HINTERNET connection = InternetConnectW(session, WTEXT("192.0.2.79"), 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    HINTERNET request = HttpOpenRequestW(connection, WTEXT("GET"), WTEXT("big.bin"), nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
    DWORD status = 0, size = sizeof status;
    ASSERT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
    EXPECT_EQ(status, 200u);
    std::string got;
    std::vector<DWORD> reads;
    char block[16384];
    for (DWORD n = 1; n;) {
        ASSERT_TRUE(InternetReadFile(request, block, sizeof block, &n));
        reads.push_back(n);
        got.append(block, n);
    }
    EXPECT_EQ(reads, (std::vector<DWORD>{16384, 16384, 7232, 0}));
    EXPECT_EQ(got, g_servers->body);
    for (HINTERNET h : {request, connection, session}) EXPECT_TRUE(InternetCloseHandle(h));
}

TEST(HttpDownload, AFileOverHttpAndOverHttps) {
    const Setting ca = trustOurs();
    serve("192.0.2.80", true);
    netcomm::test::RunningManualClock clock(5);
    const fs::path root = plat::hostRoot();
    XHttp http;
    for (int protocol : {XHttp::HTTP_PROTOCOL_HTTP, XHttp::HTTP_PROTOCOL_HTTPS}) {
        const fs::path file = root / ("big-" + std::to_string(protocol) + ".bin");
        const std::string windows = "Z:" + file.string();
        std::u16string name = plat::fromUtf8(windows);
        std::replace(name.begin(), name.end(), u'/', u'\\');
        EXPECT_TRUE(http.DownloadHttpContentToFile(CXString(WTEXT("192.0.2.80")), CXString(WTEXT("big.bin")),
                                                   CXString(name.c_str()), true, nullptr, nullptr, protocol))
            << protocol;
        EXPECT_TRUE(run("cmp '" + file.string() + "' '" + (g_servers->served / "big.bin").string() + "'")) << protocol;
    }
    // The full-URL form splits the address and the path.
    ByteBuffer through;
    const fs::path file = root / "url.bin";
    std::u16string name = plat::fromUtf8("Z:" + file.string());
    std::replace(name.begin(), name.end(), u'/', u'\\');
    EXPECT_TRUE(http.DownloadHttpContentToFileUsingFullURL(CXString(WTEXT("HTTPS://192.0.2.80/big.bin")),
                                                          CXString(name.c_str()), true, nullptr, nullptr,
                                                          XHttp::HTTP_PROTOCOL_HTTPS));
    EXPECT_EQ(slurp(file), g_servers->body);
}

// A server remembered as HTTPS that serves only plain HTTP (nothing listens on its 443): the
// HTTPS attempt cannot connect, plain HTTP succeeds and is remembered.
TEST(HttpDownload, AServerWithoutHttpsFallsBackAndIsRemembered) {
    serve("192.0.2.82", false);
    netcomm::test::RunningManualClock clock(5);
    ByteBuffer buffer;
    EXPECT_EQ(remembered(WTEXT("192.0.2.82")), -1);
    EXPECT_TRUE(XHttp().DownloadHttpContent(CXString(WTEXT("192.0.2.82")), CXString(WTEXT("big.bin")), buffer, true,
                                            nullptr, nullptr));
    EXPECT_EQ(text(buffer), g_servers->body);
    EXPECT_EQ(remembered(WTEXT("192.0.2.82")), 0);
}

// A certificate of a CA the machine does not trust, or one made out to another address, ends
// the download with false and sends nothing over plain HTTP.
TEST(HttpDownload, ARefusedCertificateNeverFallsBackToHttp) {
    serve("192.0.2.80", true);
    serve("192.0.2.81", true);
    netcomm::test::RunningManualClock clock(5);
    const struct {
        const char* address;
        const char* caFile;
        const char* path;
    } cases[] = {{"192.0.2.80", "other.pem", "big.bin?case=unknown-ca"}, {"192.0.2.81", "ca.pem", "big.bin?case=other-name"}};
    for (const auto& c : cases) {
        const Setting ca("M714E_INTERNET_CA_FILE", (g_servers->folder / c.caFile).string());
        ByteBuffer buffer;
        const std::u16string server = plat::fromUtf8(c.address), path = plat::fromUtf8(c.path);
        EXPECT_FALSE(XHttp().DownloadHttpContent(CXString(server.c_str()), CXString(path.c_str()), buffer, true, nullptr,
                                                 nullptr))
            << c.path;
        EXPECT_EQ(buffer.size(), 0u);
        EXPECT_EQ(slurp(g_servers->folder / "http.log").find(c.path), std::string::npos) << "plain HTTP was tried";
    }
}

// Failures leave an existing file as it was: a 404 (its page is no content), a server that
// accepts and then says nothing until the platform clock's time-out, and a set cancel event.
TEST(HttpDownload, AFailedDownloadLeavesTheFileAsItWas) {
    serve("192.0.2.83", false);
    serve("192.0.2.84", false, g_servers->stopped);
    netcomm::test::RunningManualClock clock(50);
    const fs::path file = plat::hostRoot() / "kept.bin";
    m714e::test::put(file, "old");
    std::u16string name = plat::fromUtf8("Z:" + file.string());
    std::replace(name.begin(), name.end(), u'/', u'\\');
    // The server (timeout's child) stops; the system still accepts connections for it.
    ASSERT_TRUE(run("pkill -STOP -P " + std::to_string(g_servers->stoppedPid)));
    HANDLE cancel = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    const struct {
        const WCHAR* server;
        const WCHAR* path;
        HANDLE cancel;
    } cases[] = {{WTEXT("192.0.2.83"), WTEXT("missing.bin"), nullptr},
                 {WTEXT("192.0.2.84"), WTEXT("big.bin"), nullptr},
                 {WTEXT("192.0.2.83"), WTEXT("big.bin"), cancel}};
    for (const auto& c : cases) {
        EXPECT_FALSE(XHttp(c.cancel).DownloadHttpContentToFile(CXString(c.server), CXString(c.path),
                                                               CXString(name.c_str()), true, nullptr, nullptr,
                                                               XHttp::HTTP_PROTOCOL_HTTP));
        EXPECT_TRUE(slurp(file) == "old") << "the file was replaced, " << fs::file_size(file) << " bytes";
    }
    EXPECT_TRUE(run("pkill -CONT -P " + std::to_string(g_servers->stoppedPid)));
    CloseHandle(cancel);
}

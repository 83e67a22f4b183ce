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
    uint16_t http = 0, https = 0, stopped = 0, redirects = 0;
    pid_t httpPid = 0, httpsPid = 0, stoppedPid = 0, redirectsPid = 0;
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
        redirects = freeTcpPort();
        redirectsPid = startServer(served,
                                   "python3 '" + fs::absolute("installer/communications/tests/redirect_server.py").string() +
                                       "' " + std::to_string(redirects),
                                   redirects, folder / "redirects.log");
        ASSERT_NE(redirectsPid, 0);
    }
    void TearDown() override {
        for (pid_t pid : {httpPid, httpsPid, stoppedPid, redirectsPid})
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

// A server whose port 443 does not answer (nothing listens there, or someone keeps it from
// answering) is never asked over plain HTTP by the remembering form, also when an earlier
// release's fallback left it remembered as plain HTTP; plain HTTP goes only to a caller that
// asks for it, and the remembered entry is HTTPS again once a download over it works.
TEST(HttpDownload, HttpsIsNeverDroppedToPlainHttp) {
    serve("192.0.2.82", false);
    serve("192.0.2.80", true);
    netcomm::test::RunningManualClock clock(5);
    const Setting ca = trustOurs();
    const auto rememberPlain = [](const WCHAR* server) {
        RegistryKey root(HKEY_CURRENT_USER, false);
        RegistryKey key = RegistryKey::CreateRegistryKey(root, User::GetUserBasePathFromRegistry(true) +
                                                                   WTEXT("HTTP_DOWNLOAD_PROTOCOLS"), KEY_ALL_ACCESS);
        key.SetLongValue(CXString(server), XHttp::HTTP_PROTOCOL_HTTP);
    };
    const auto askedPlain = [](const char* path) {
        return slurp(g_servers->folder / "http.log").find(path) != std::string::npos;
    };
    const CXString plainOnly(WTEXT("192.0.2.82")), both(WTEXT("192.0.2.80"));
    for (bool rememberedPlain : {false, true}) {
        SCOPED_TRACE(rememberedPlain);
        if (rememberedPlain) rememberPlain(WTEXT("192.0.2.82"));
        ByteBuffer buffer;
        EXPECT_FALSE(XHttp().DownloadHttpContent(plainOnly, CXString(WTEXT("big.bin?case=never-plain")), buffer, true,
                                                 nullptr, nullptr));
        EXPECT_EQ(buffer.size(), 0u);
    }
    EXPECT_FALSE(askedPlain("big.bin?case=never-plain")) << "plain HTTP was tried";
    ByteBuffer asked;
    EXPECT_TRUE(XHttp().DownloadHttpContent(plainOnly, CXString(WTEXT("big.bin?case=asked-plain")), asked, true, nullptr,
                                            nullptr, XHttp::HTTP_PROTOCOL_HTTP));
    EXPECT_EQ(text(asked), g_servers->body);
    EXPECT_TRUE(askedPlain("big.bin?case=asked-plain"));
    // An entry an earlier release's fallback left goes with the next download, over HTTPS.
    rememberPlain(WTEXT("192.0.2.80"));
    const std::string plainBefore = slurp(g_servers->folder / "http.log");
    ByteBuffer secure;
    EXPECT_TRUE(XHttp().DownloadHttpContent(both, CXString(WTEXT("big.bin")), secure, true, nullptr, nullptr));
    EXPECT_EQ(text(secure), g_servers->body);
    EXPECT_EQ(slurp(g_servers->folder / "http.log"), plainBefore) << "plain HTTP was tried";
    EXPECT_EQ(remembered(WTEXT("192.0.2.80")), XHttp::HTTP_PROTOCOL_HTTPS);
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

namespace {

// The body /content of the redirecting server answers with.
std::string redirectedContent() {
    std::string out;
    for (int i = 0; i < 100; ++i) out += "redirected content\n";
    return out;
}

struct Fetched {
    DWORD error = 0;  // the request's, 0 when it completed
    DWORD status = 0;
    std::string body;
    std::string reason;  // InternetGetLastResponseInfoW's
};

// One GET through the library, synchronously, as a caller without XHttp makes it.
Fetched fetch(const WCHAR* server, const std::string& path, DWORD flags = 0) {
    Fetched f;
    HINTERNET session = InternetOpenW(WTEXT("test"), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectW(session, server, 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    const std::u16string object = plat::fromUtf8(path);
    HINTERNET request = HttpOpenRequestW(connection, WTEXT("GET"), object.c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
        f.error = GetLastError();
        DWORD code = 0, units = 512;
        WCHAR text[512];
        if (InternetGetLastResponseInfoW(&code, text, &units) && code == f.error)
            f.reason = plat::toUtf8(std::u16string(text, units));
    } else {
        DWORD size = sizeof f.status;
        (void)HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &f.status, &size, nullptr);
        char block[4096];
        for (DWORD n = 1; n && InternetReadFile(request, block, sizeof block, &n);) f.body.append(block, n);
    }
    for (HINTERNET h : {request, connection, session}) InternetCloseHandle(h);
    return f;
}

}  // namespace

// Redirects as the library follows them: on the same server (relative and absolute, a 303, a
// chain of five) and to another server the host root registers; refused to a server it does not
// register, to another scheme and after five, each with its error and reason. The redirecting
// server is a real one on 127.0.0.1.
TEST(WinInet, RedirectsAreFollowedOnlyToRegisteredServersOfTheSameScheme) {
    serve("192.0.2.86", false, g_servers->redirects);
    serve("192.0.2.87", false);
    netcomm::test::RunningManualClock clock(5);
    const std::string content = redirectedContent();
    const struct {
        const char* what;
        std::string path;
        DWORD error;
        std::string body, reason;
    } cases[] = {
        {"same server, relative", "to?/content", 0, content, ""},
        {"same server, absolute", "to?http%3A//192.0.2.86/content", 0, content, ""},
        {"303 as a GET", "see-other?/content", 0, content, ""},
        {"five in a row", "chain/5", 0, content, ""},
        {"another registered server", "to?http%3A//192.0.2.87/big.bin", 0, g_servers->body, ""},
        {"six in a row", "chain/6", ERROR_HTTP_REDIRECT_FAILED, "", "after 5 redirects"},
        {"a server nobody registers", "to?http%3A//192.0.2.99/content", ERROR_HTTP_REDIRECT_FAILED, "",
         "whose server 192.0.2.99 the host root does not register"},
        {"a file", "to?file%3A///etc/passwd", ERROR_HTTP_REDIRECT_FAILED, "", "another scheme (file)"},
        {"another scheme on the same server", "to?https%3A//192.0.2.86/content", ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR, "",
         "another scheme"},
    };
    for (const auto& c : cases) {
        const Fetched f = fetch(WTEXT("192.0.2.86"), c.path);
        EXPECT_EQ(f.error, c.error) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(f.status, 200u) << c.what;
            EXPECT_EQ(f.body, c.body) << c.what;
        } else {
            EXPECT_NE(f.reason.find(c.reason), std::string::npos) << c.what << ": " << f.reason;
        }
    }
    // A caller may take the redirect itself.
    const Fetched own = fetch(WTEXT("192.0.2.86"), "to?/content", INTERNET_FLAG_NO_AUTO_REDIRECT);
    EXPECT_EQ(own.error, 0u);
    EXPECT_EQ(own.status, 302u);
}

// The download road: a redirected resource arrives whole in the file; a refused redirect leaves
// the file alone and its error as the thread's last one.
TEST(HttpDownload, ARedirectedFileArrivesAndARefusedRedirectSaysWhy) {
    serve("192.0.2.86", false, g_servers->redirects);
    netcomm::test::RunningManualClock clock(5);
    const fs::path file = plat::hostRoot() / "redirected.bin";
    std::u16string name = plat::fromUtf8("Z:" + file.string());
    std::replace(name.begin(), name.end(), u'/', u'\\');
    EXPECT_TRUE(XHttp().DownloadHttpContentToFile(CXString(WTEXT("192.0.2.86")), CXString(WTEXT("chain/2")),
                                                  CXString(name.c_str()), true, nullptr, nullptr,
                                                  XHttp::HTTP_PROTOCOL_HTTP));
    EXPECT_EQ(slurp(file), redirectedContent());
    m714e::test::put(file, "old");
    for (const WCHAR* path : {WTEXT("to?file%3A///etc/passwd"), WTEXT("to?http%3A//192.0.2.99/content")}) {
        SetLastError(0);
        EXPECT_FALSE(XHttp().DownloadHttpContentToFile(CXString(WTEXT("192.0.2.86")), CXString(path),
                                                       CXString(name.c_str()), true, nullptr, nullptr,
                                                       XHttp::HTTP_PROTOCOL_HTTP));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_HTTP_REDIRECT_FAILED));
        EXPECT_EQ(slurp(file), "old");
    }
}

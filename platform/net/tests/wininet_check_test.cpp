// The connection checks of the Internet client library: a server the host root serves takes
// the check's TCP connection on its port; one that nothing answers, or an address that is none,
// fails the check.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wininet.h>

#include "net/simulated_agents.h"
#include "test_modules.h"
#include "wtext.h"

namespace {

// A TCP listener on 127.0.0.1; its port.
struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof at;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &n);
        port = ntohs(at.sin_port);
    }
    ~Listener() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    int fd = -1;
    uint16_t port = 0;
};

class ConnectionCheck : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        load(WTEXT("wininet"));
        bind(attempt, "InternetAttemptConnect");
        bind(check, "InternetCheckConnectionW");
    }
    DWORD(WINAPI* attempt)(DWORD) = nullptr;
    BOOL(WINAPI* check)(LPCWSTR, DWORD, DWORD) = nullptr;
};

TEST_F(ConnectionCheck, AServedServerTakesTheConnectionAndOthersFailIt) {
    EXPECT_EQ(attempt(0), DWORD(ERROR_SUCCESS));
    Listener server, https;
    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.30", 80, server.port));
    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.30", 443, https.port));
    ASSERT_TRUE(plat::net::registerSimulatedName("register.example", "192.0.2.30"));
    ASSERT_TRUE(plat::net::registerSimulatedAgent("192.0.2.31", server.port));  // a device without a web server
    const struct {
        const WCHAR* url;
        BOOL reached;
        DWORD error;
    } cases[] = {
        {WTEXT("http://register.example/cgi-bin/printer.pl?APP=IS&"), TRUE, ERROR_SUCCESS},
        {WTEXT("http://192.0.2.30/"), TRUE, ERROR_SUCCESS},
        {WTEXT("https://register.example/"), TRUE, ERROR_SUCCESS},
        {WTEXT("http://register.example:8080/"), FALSE, ERROR_INTERNET_CANNOT_CONNECT},
        {WTEXT("http://192.0.2.31/"), FALSE, ERROR_INTERNET_CANNOT_CONNECT},
        {WTEXT("http://nowhere.example/"), FALSE, ERROR_INTERNET_CANNOT_CONNECT},
        {WTEXT("ftp://register.example/"), FALSE, ERROR_INTERNET_INVALID_URL},
        {WTEXT("not an address"), FALSE, ERROR_INTERNET_INVALID_URL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check(c.url, FLAG_ICC_FORCE_CONNECTION, 0), c.reached);
        EXPECT_EQ(GetLastError(), c.error);
    }
    server.close();
    EXPECT_FALSE(check(WTEXT("http://register.example/"), FLAG_ICC_FORCE_CONNECTION, 0)) << "the server has stopped";
    EXPECT_FALSE(check(nullptr, FLAG_ICC_FORCE_CONNECTION, 0));
}

}  // namespace

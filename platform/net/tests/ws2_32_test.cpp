// The name side of the network stack: start/stop balance, the host name of the host settings
// and address answers from the configured addresses and loopback.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_modules.h"

namespace {

class Winsock : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        load(u"Ws2_32");
        bind(WSAStartup, "WSAStartup");
        bind(WSACleanup, "WSACleanup");
        bind(WSAGetLastError, "WSAGetLastError");
        bind(gethostname, "gethostname");
        bind(gethostbyname, "gethostbyname");
        bind(inet_ntoa, "inet_ntoa");
    }
    std::vector<std::string> addressesOf(const char* name);

    PFN_WSAStartup WSAStartup = nullptr;
    PFN_WSACleanup WSACleanup = nullptr;
    PFN_WSAGetLastError WSAGetLastError = nullptr;
    PFN_gethostname gethostname = nullptr;
    PFN_gethostbyname gethostbyname = nullptr;
    PFN_inet_ntoa inet_ntoa = nullptr;
};

std::vector<std::string> Winsock::addressesOf(const char* name) {
    std::vector<std::string> out;
    hostent* h = gethostbyname(name);
    if (!h) return out;
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    for (char** p = h->h_addr_list; *p; ++p) out.push_back(inet_ntoa(*reinterpret_cast<in_addr*>(*p)));
    return out;
}

TEST_F(Winsock, CallsNeedAStartedStack) {
    char name[64];
    EXPECT_EQ(gethostname(name, sizeof name), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);

    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST_F(Winsock, HostNameAndAddressesComeFromTheHostSettings) {
    setenv("M714E_COMPUTERNAME", "PRINTHOST", 1);
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    char name[64];
    ASSERT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_STREQ(name, "PRINTHOST");
    EXPECT_EQ(gethostname(name, 9), SOCKET_ERROR);  // no room for the terminator
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

    EXPECT_EQ(addressesOf("printhost"), std::vector<std::string>{"127.0.0.1"});
    setenv("M714E_HOST_ADDRESSES", "10.0.0.1, 192.168.1.10", 1);
    EXPECT_EQ(addressesOf("PRINTHOST"), (std::vector<std::string>{"10.0.0.1", "192.168.1.10"}));
    EXPECT_EQ(addressesOf("localhost"), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(addressesOf("172.16.5.4"), std::vector<std::string>{"172.16.5.4"});
    EXPECT_TRUE(addressesOf("elsewhere.example").empty());
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    setenv("M714E_HOST_ADDRESSES", "", 1);
    EXPECT_TRUE(addressesOf("PRINTHOST").empty());
    EXPECT_EQ(WSAGetLastError(), WSANO_DATA);
    EXPECT_EQ(WSACleanup(), 0);
}

}  // namespace

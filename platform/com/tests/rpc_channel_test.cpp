// The channel's socket: frames whole across it, the peer known by the kernel, a peer that goes
// or says nothing answered at once or after the wait, never a hang; the socket owner-only.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "rpc_channel.h"

namespace {

using namespace m714e::rpc;

const GUID kIid = {0xB21DA3C7, 0x26D9, 0x4B63, {0x88, 0xB9, 0x13, 0xE8, 0xFF, 0xA4, 0x3C, 0x16}};

struct Pair {
    int a = -1, b = -1;
    Pair() {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        a = fds[0];
        b = fds[1];
    }
    ~Pair() {
        if (a >= 0) ::close(a);
        if (b >= 0) ::close(b);
    }
};

std::vector<uint8_t> frameOf(int32_t value) {
    Writer w;
    w.i32(value);
    return w.frame({3, kIid, 7, Kind::Call});
}

TEST(RpcChannel, FramesCrossWholeAndThePeerIsKnown) {
    Pair p;
    Peer peer;
    ASSERT_TRUE(peerOf(p.b, peer));
    EXPECT_EQ(peer.uid, ::getuid());
    EXPECT_EQ(peer.pid, ::getpid());
    const auto f = frameOf(42);
    ASSERT_EQ(sendFrame(p.a, f), S_OK);
    ASSERT_EQ(sendFrame(p.a, frameOf(43)), S_OK);
    Bytes got;
    ASSERT_EQ(receiveFrame(p.b, got, 1000), S_OK);
    EXPECT_EQ(got.data, f);
    ASSERT_EQ(receiveFrame(p.b, got, 1000), S_OK);
    EXPECT_EQ(got.data, frameOf(43));
}

TEST(RpcChannel, SilentGoneAndFalsePeersAreAnsweredNeverAwaited) {
    Bytes got;
    {
        Pair p;  // nothing comes: the wait ends
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(receiveFrame(p.b, got, 50), RPC_E_TIMEOUT);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    {
        Pair p;  // the peer goes: at once
        ::close(p.a);
        p.a = -1;
        EXPECT_EQ(receiveFrame(p.b, got, 60000), RPC_E_DISCONNECTED);
        EXPECT_EQ(sendFrame(p.b, frameOf(1)), RPC_E_DISCONNECTED);
    }
    {
        Pair p;  // the peer goes halfway through a frame
        const auto f = frameOf(7);
        ASSERT_EQ(::send(p.a, f.data(), f.size() - 2, 0), ssize_t(f.size() - 2));
        ::close(p.a);
        p.a = -1;
        EXPECT_EQ(receiveFrame(p.b, got, 60000), RPC_E_DISCONNECTED);
    }
    {
        Pair p;  // a header that is no frame's, or one whose size is past every call's
        auto f = frameOf(7);
        f[0] = 'X';
        ASSERT_EQ(sendFrame(p.a, f), S_OK);
        EXPECT_EQ(receiveFrame(p.b, got, 1000), RPC_E_INVALID_DATA);
    }
    {
        Pair p;
        auto f = frameOf(7);
        const uint32_t huge = 0x7FFFFFFF;
        std::memcpy(f.data() + 4, &huge, 4);
        ASSERT_EQ(sendFrame(p.a, f), S_OK);
        EXPECT_EQ(receiveFrame(p.b, got, 1000), RPC_E_INVALID_DATA);
    }
}

TEST(RpcChannel, ListenerIsOwnerOnlyUnderTheHostRoot) {
    std::string path;
    EXPECT_EQ(listenOwnerOnly("../escape", path), -1);
    EXPECT_EQ(listenOwnerOnly("", path), -1);
    const int listener = listenOwnerOnly("surrogate-test", path);
    ASSERT_GE(listener, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(path.find("/com/surrogate-test"), std::string::npos);
    const int client = connectOwnerOnly(path);
    ASSERT_GE(client, 0);
    const int served = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(served, 0);
    ASSERT_EQ(sendFrame(client, frameOf(5)), S_OK);
    Bytes got;
    EXPECT_EQ(receiveFrame(served, got, 1000), S_OK);
    ::close(served);
    ::close(client);
    ::close(listener);
    EXPECT_EQ(connectOwnerOnly(path + "-none"), -1);
}

}  // namespace

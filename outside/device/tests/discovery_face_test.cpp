// The device program's discovery face: registered under its address for UDP 1200, it answers a
// request with its model, address and hardware address, and stays silent when the request lists
// it; a datagram that is no request gets no answer.
#include <gtest/gtest.h>

#include <poll.h>

#include "discovery_face.h"
#include "net/simulated_agents.h"
#include "sim_device.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A plain loopback socket playing the PC; the device answers it where it sent from.
struct Pc {
    Pc() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    }
    ~Pc() { ::close(fd); }
    void send(uint16_t port, const Bytes& bytes) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ASSERT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  ssize_t(bytes.size()));
    }
    // The answer within `realMs`, or nothing.
    Bytes answer(int realMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, realMs) != 1) return {};
        Bytes out(1500);
        const ssize_t n = ::recv(fd, out.data(), out.size(), 0);
        out.resize(n > 0 ? size_t(n) : 0);
        return out;
    }
    int fd = -1;
};

Bytes request(const std::vector<std::string>& listed) {
    Bytes out = {'v', 'u', 'n', 0x01, 0, 0, 0, 0, 0x06, 0x2A, 0x00, 192, 168, 1, 255};
    for (const auto& a : listed) {
        out.push_back(uint8_t(a.size()));
        out.insert(out.end(), a.begin(), a.end());
    }
    out[7] = uint8_t(out.size());
    return out;
}

TEST(DiscoveryFace, AnswersUnlessListed) {
    m714e::test::SimDevice device;
    const auto folder = plat::hostRoot() / "device";
    device.start({"--folder", folder.string(), "--address", "192.168.1.40", "--model", "M714e", "--mac",
                  "00:11:22:00:44:55"});
    const auto face = plat::net::simulatedDestinationsFor("192.168.1.40", 1200);
    ASSERT_EQ(face.size(), 1u);
    ASSERT_EQ(face[0].service, 1200);
    Pc pc;
    pc.send(face[0].port, request({}));
    const Bytes expected = {'v', 'u', 'n', 1, 0, 0, 0, 45, 5, 'M', '7', '1', '4', 'e', 12, '1', '9', '2', '.', '1',
                            '6', '8', '.', '1', '.', '4', '0', 17, '0', '0', ':', '1', '1', ':', '2', '2', ':',
                            '0', '0', ':', '4', '4', ':', '5', '5'};
    EXPECT_EQ(pc.answer(5000), expected);
    EXPECT_EQ(m714e::device::discoveryReply("M714e", "192.168.1.40", "00:11:22:00:44:55"), expected);

    const struct {
        const char* what;
        Bytes datagram;
        bool answered;
    } cases[] = {{"listed among others", request({"192.168.1.9", "192.168.1.40"}), false},
                 {"others listed", request({"192.168.1.9", "192.168.1.41"}), true},
                 {"no request", Bytes{'x', 'u', 'n', 1, 0, 0, 0, 15, 6, 0x2A, 0, 1, 2, 3, 4}, false},
                 {"too short", Bytes{'v', 'u', 'n', 1}, false}};
    for (const auto& c : cases) {
        pc.send(face[0].port, c.datagram);
        EXPECT_EQ(!pc.answer(c.answered ? 5000 : 200).empty(), c.answered) << c.what;
    }
}

}  // namespace

#include "walkup_peer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "loopback_peer.h"
#include "net/host_network.h"
#include "net/simulated_agents.h"
#include "test_python.h"
#include "win/plat.h"

namespace netservice::test {
namespace {

constexpr uint16_t kWalkUpPort = 1203;
constexpr char kClient[] = "/usr/bin/python3 installer/netservice/tests/walkup_client.py";

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

}  // namespace

std::string Datagram(int type, const std::string& text) { return std::string("zanto\x01", 6) + char(type) + text; }

std::string HexAddress(const std::string& dotted) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", (a << 24) | (b << 16) | (c << 8) | d);
    return text;
}

std::string Query(const std::string& ipaddrOf, const std::string& model) {
    return Datagram(3, "<ipaddr>" + HexAddress(ipaddrOf) + "</ipaddr><type>0</type><serial>Z1</serial><model>" + model +
                           "</model>");
}

std::string Status(const std::string& ipaddrOf, int status) {
    return Datagram(3, "<ipaddr>" + HexAddress(ipaddrOf) + "</ipaddr><type>2</type><status>" + std::to_string(status) +
                           "</status>");
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        out += two;
    }
    return out;
}

uint16_t ServeDevice(const std::string& address) {
    const uint16_t port = netcomm::test::freeUdpPort();
    return plat::net::registerSimulatedService(address, kWalkUpPort, port) ? port : 0;
}

uint16_t WalkUpPortServed() {
    const uint16_t actual = plat::net::interfacePortServing("0.0.0.0", kWalkUpPort);
    return actual == kWalkUpPort ? 0 : actual;
}

bool PeerSend(uint16_t from, const std::vector<std::string>& datagrams, int replies, std::vector<std::string>* answers) {
    const std::filesystem::path out = plat::hostRoot() / ("walkup-answers-" + std::to_string(from));
    std::string command = std::string(kClient) + " send " + std::to_string(from) + " " + std::to_string(WalkUpPortServed());
    if (replies) command += " --replies " + std::to_string(replies) + " " + out.string();
    for (const std::string& d : datagrams) command += " " + Hex(d);
    if (m714e::test::shell(command) != 0) return false;
    if (answers) {
        answers->clear();
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line)) answers->push_back(FromHex(line));
    }
    std::error_code ec;
    std::filesystem::remove(out, ec);
    return true;
}

bool PeerFlood(uint16_t from, int count, const std::string& prefix) {
    return m714e::test::shell(std::string(kClient) + " flood " + std::to_string(from) + " " +
                              std::to_string(WalkUpPortServed()) + " " + std::to_string(count) + " " + Hex(prefix)) == 0;
}

}  // namespace netservice::test

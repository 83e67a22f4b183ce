// The PC's walk-up port is whatever loopback port the host root names for a socket bound on any
// address to UDP 1203: the device's "broadcast to its subnet" reaches the installer there.
#include "walkup_face.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "discovery_face.h"
#include "net/host_network.h"
#include "win/plat_whole_file.h"

namespace m714e::device {
namespace {

constexpr char kAnyAddress[] = "0.0.0.0";
constexpr uint8_t kInstallationChannel = 3;
constexpr size_t kTypeOffset = 6;
constexpr size_t kLargestDatagram = 1472;
constexpr int kStatusConfirmed = 2;
constexpr char kAnswerFile[] = "walkup-answer";

std::vector<uint8_t> message(const std::string& text) {
    const std::string whole = std::string("zanto\x01", 6) + char(kInstallationChannel) + text;
    return std::vector<uint8_t>(whole.begin(), whole.end());
}

std::string hexAddress(const std::string& dotted) {
    uint8_t b[4] = {};
    plat::net::parseDottedIPv4(dotted, b);
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X%02X%02X%02X", b[0], b[1], b[2], b[3]);
    return text;
}

}  // namespace

std::vector<uint8_t> walkUpQuery(const std::string& address, const std::string& model) {
    return message("<ipaddr>" + hexAddress(address) + "</ipaddr><type>0</type><model>" + model + "</model>");
}

std::vector<uint8_t> walkUpStatus(const std::string& address, int status) {
    return message("<ipaddr>" + hexAddress(address) + "</ipaddr><type>2</type><status>" + std::to_string(status) +
                   "</status>");
}

bool isWalkUpAnswer(const uint8_t* data, size_t length) {
    if (!data || length <= kTypeOffset || data[kTypeOffset] != kInstallationChannel) return false;
    const std::string text(reinterpret_cast<const char*>(data) + kTypeOffset + 1, length - kTypeOffset - 1);
    return text.find("<type>1</type>") != std::string::npos;
}

WalkUpFace::~WalkUpFace() {
    if (fd_ >= 0) ::close(fd_);
}

bool WalkUpFace::start(const std::string& address, const std::string& model, const std::filesystem::path& folder) {
    address_ = address, model_ = model, folder_ = folder;
    fd_ = registeredLoopbackSocket(address_, kWalkUpPort);
    return fd_ >= 0;
}

bool WalkUpFace::sendToPc(const std::vector<uint8_t>& datagram) {
    const uint16_t port = plat::net::interfacePortServing(kAnyAddress, kWalkUpPort);
    if (fd_ < 0 || port == kWalkUpPort) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    return ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           ssize_t(datagram.size());
}

bool WalkUpFace::query() { return sendToPc(walkUpQuery(address_, model_)); }

void WalkUpFace::serve() {
    uint8_t buffer[kLargestDatagram];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0 || !isWalkUpAnswer(buffer, size_t(n))) return;
    plat::writeOwnerFileWhole(folder_ / kAnswerFile, std::string_view(reinterpret_cast<const char*>(buffer), size_t(n)));
    sendToPc(walkUpStatus(address_, kStatusConfirmed));
}

std::vector<uint8_t> WalkUpFace::recordedAnswer() const {
    std::ifstream in(folder_ / kAnswerFile, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace m714e::device

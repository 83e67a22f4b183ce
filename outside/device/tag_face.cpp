// The face reads what the PC sends as plain bytes; a datagram without the header or with an
// element cut off gets no answer, as the device's firmware would give none.
#include "tag_face.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "discovery_face.h"

namespace m714e::device {
namespace {

constexpr uint16_t kTagPort = 1202;
constexpr char kHeader[] = {'z', 'a', 'n', 't', 'o', 0x01, 0x01};
constexpr size_t kMaxDatagram = 1472;

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr)) return "?";
    std::string out;
    char hex[3];
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        out += hex;
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> tagElements(const std::string& datagram) {
    std::vector<std::pair<std::string, std::string>> out;
    if (datagram.compare(0, sizeof kHeader, kHeader, sizeof kHeader) != 0) return {};
    size_t at = sizeof kHeader;
    while (at < datagram.size() && datagram[at] != '\0') {
        const size_t tagEnd = datagram[at] == '<' ? datagram.find('>', at) : std::string::npos;
        if (tagEnd == std::string::npos) return {};
        const std::string tag = datagram.substr(at + 1, tagEnd - at - 1);
        const std::string close = "</" + tag + ">";
        const size_t valueEnd = datagram.find(close, tagEnd + 1);
        if (tag.empty() || valueEnd == std::string::npos) return {};
        out.emplace_back(tag, datagram.substr(tagEnd + 1, valueEnd - tagEnd - 1));
        at = valueEnd + close.size();
    }
    return out;
}

TagFace::~TagFace() {
    if (fd_ >= 0) ::close(fd_);
}

bool TagFace::start(const std::string& address, const std::string& model, const std::string& mac,
                    const std::filesystem::path& folder) {
    address_ = address, model_ = model, mac_ = mac, log_ = folder / "authorisations";
    fd_ = registeredLoopbackSocket(address_, kTagPort);
    return fd_ >= 0;
}

void TagFace::serve() {
    char buffer[kMaxDatagram];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n <= 0) return;
    const auto elements = tagElements(std::string(buffer, size_t(n)));
    if (elements.empty()) return;
    std::map<std::string, std::string> tags(elements.begin(), elements.end());
    if (tags["type"] == "1" && tags.count("user")) {
        // One line an authorisation, appended whole; the password never stands in the file.
        const std::string line = "ipaddr=" + tags["ipaddr"] + " user=" + tags["user"] + " pass-sha256=" +
                                 (tags.count("pass") ? sha256Hex(tags["pass"]) : std::string("-")) + "\n";
        const int f = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (f >= 0) {
            (void)!::write(f, line.data(), line.size());
            ::close(f);
        }
    }
    const std::string reply = std::string(kHeader, sizeof kHeader) + "<type>" + tags["type"] + "</type><ipaddr>" +
                              address_ + "</ipaddr><model>" + model_ + "</model><macaddr>" + mac_ +
                              "</macaddr><status>0</status>";
    ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
}

}  // namespace m714e::device

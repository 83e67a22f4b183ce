// The simulated M714e's tag-message face: a UDP socket on 127.0.0.1 registered in the host root
// under the device's address for UDP 1202. It answers a tag message with one of its own (type,
// its address, model, hardware address and status 0), and keeps each authorisation it is given
// (the sender's "ipaddr" and "user" tags, and the password only as its SHA-256 digest) as a line
// of the owner-only file "authorisations" in its folder.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace m714e::device {

// The elements of a tag message after its seven-byte header, in order; empty when the
// datagram is no tag message or an element is cut off.
std::vector<std::pair<std::string, std::string>> tagElements(const std::string& datagram);

class TagFace {
public:
    TagFace() = default;
    TagFace(const TagFace&) = delete;
    TagFace& operator=(const TagFace&) = delete;
    ~TagFace();
    // Binds and registers the face; false when either fails.
    bool start(const std::string& address, const std::string& model, const std::string& mac,
               const std::filesystem::path& folder);
    int fd() const { return fd_; }
    // Reads one waiting datagram and answers it when it is a tag message.
    void serve();

private:
    int fd_ = -1;
    std::string address_, model_, mac_;
    std::filesystem::path log_;
};

}  // namespace m714e::device

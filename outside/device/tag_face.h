// The simulated M714e's tag-message face: a UDP socket on 127.0.0.1 registered in the host root
// under the device's address for UDP 1202. It answers a tag message with one of its own (type,
// its address, model, hardware address and status), and keeps the authorisation it is given for
// each user (the sender's "ipaddr" and "user" tags, the password only salted and hashed slowly)
// as one line of the owner-only file "authorisations" in its folder: a user's new authorisation
// replaces the old, and the file keeps at most kMaxAuthorisedUsers users, dropping the oldest.
// A message with a control character in any tag or value is refused (status 1), nothing kept.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace m714e::device {

constexpr size_t kMaxAuthorisedUsers = 64;
// PBKDF2-HMAC-SHA256 rounds for a password unless the folder's "authorisation-hash" file names
// others ("pbkdf2-iterations N"); each line keeps the rounds it was made with.
constexpr unsigned kDefaultPasswordIterations = 100000;

// The elements of a tag message after its seven-byte header, in order; empty when the
// datagram is no tag message or an element is cut off.
std::vector<std::pair<std::string, std::string>> tagElements(const std::string& datagram);

// The stored form of a password: "ROUNDS:SALT:KEY", salt (16 random bytes) and derived key (32
// bytes) in lower-case hexadecimal; empty when OpenSSL cannot make it.
std::string passwordRecord(const std::string& password, unsigned iterations);
// Whether `password` is the one a stored form was made of.
bool passwordMatches(const std::string& record, const std::string& password);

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
    // What the face does with one datagram: the answer to send, empty for none. Kept apart from
    // the socket for the fuzz target.
    std::string answer(const std::string& datagram);
    // The face's file and settings without a socket (the fuzz target's and the tests' face).
    void useFolder(const std::filesystem::path& folder, const std::string& address, const std::string& model,
                   const std::string& mac);

private:
    // The user's line replaced or added, whole; false when the file could not be written.
    bool keep(const std::string& ipaddr, const std::string& user, const std::string* password);

    int fd_ = -1;
    std::string address_, model_, mac_;
    std::filesystem::path log_;
    unsigned iterations_ = kDefaultPasswordIterations;
};

}  // namespace m714e::device

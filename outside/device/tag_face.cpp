// The face reads what the PC sends as plain bytes; a datagram without the header or with an
// element cut off gets no answer, as the device's firmware would give none. The authorisations
// file has one line a user, "ipaddr=A user=U pass-pbkdf2-sha256=ROUNDS:SALT:KEY" (or "-" for no
// password), each value with '%', ' ' and '=' written as %XX, so no value can reach into
// another field or line.
#include "tag_face.h"

#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "discovery_face.h"
#include "state_file.h"

namespace m714e::device {
namespace {

constexpr uint16_t kTagPort = 1202;
constexpr char kHeader[] = {'z', 'a', 'n', 't', 'o', 0x01, 0x01};
constexpr size_t kMaxDatagram = 1472;
constexpr size_t kSaltBytes = 16, kKeyBytes = 32;
constexpr char kPasswordField[] = "pass-pbkdf2-sha256=";
constexpr char kNoPassword[] = "-";
constexpr char kStatusKept[] = "0", kStatusRefused[] = "1";
constexpr char kHashSettings[] = "authorisation-hash";

bool hasControl(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

std::string hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) out += digits[bytes[i] >> 4], out += digits[bytes[i] & 15];
    return out;
}

bool unhex(const std::string& text, std::vector<unsigned char>& out) {
    if (text.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const auto value = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
        const int a = value(text[i]), b = value(text[i + 1]);
        if (a < 0 || b < 0) return false;
        out.push_back((unsigned char)(a * 16 + b));
    }
    return true;
}

std::string escaped(const std::string& value) {
    std::string out;
    for (unsigned char c : value) {
        if (c == '%' || c == ' ' || c == '=') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += char(c);
        }
    }
    return out;
}

bool derive(const std::string& password, const std::vector<unsigned char>& salt, unsigned iterations,
            unsigned char (&key)[kKeyBytes]) {
    return iterations > 0 && PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()),
                                               int(iterations), EVP_sha256(), int(kKeyBytes), key) == 1;
}

// The escaped user of a stored line, empty for a line that is not one of the file's.
std::string userOf(const std::string& line) {
    const size_t at = line.find(" user=");
    if (line.rfind("ipaddr=", 0) != 0 || at == std::string::npos) return {};
    const size_t end = line.find(' ', at + 6);
    return end == std::string::npos ? std::string() : line.substr(at + 6, end - at - 6);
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

std::string passwordRecord(const std::string& password, unsigned iterations) {
    std::vector<unsigned char> salt(kSaltBytes);
    unsigned char key[kKeyBytes];
    if (RAND_bytes(salt.data(), int(salt.size())) != 1 || !derive(password, salt, iterations, key)) return {};
    return std::to_string(iterations) + ":" + hex(salt.data(), salt.size()) + ":" + hex(key, sizeof key);
}

bool passwordMatches(const std::string& record, const std::string& password) {
    const size_t a = record.find(':'), b = a == std::string::npos ? a : record.find(':', a + 1);
    if (b == std::string::npos || a == 0 || a > 9 || record.find_first_not_of("0123456789") != a) return false;
    std::vector<unsigned char> salt, stored;
    unsigned char key[kKeyBytes];
    return unhex(record.substr(a + 1, b - a - 1), salt) && unhex(record.substr(b + 1), stored) &&
           stored.size() == kKeyBytes && derive(password, salt, unsigned(std::stoul(record.substr(0, a))), key) &&
           CRYPTO_memcmp(key, stored.data(), kKeyBytes) == 0;
}

TagFace::~TagFace() {
    if (fd_ >= 0) ::close(fd_);
}

void TagFace::useFolder(const std::filesystem::path& folder, const std::string& address, const std::string& model,
                        const std::string& mac) {
    address_ = address, model_ = model, mac_ = mac, log_ = folder / "authorisations";
    std::ifstream in(folder / kHashSettings);
    std::string name;
    unsigned long rounds = 0;
    if (in >> name >> rounds && name == "pbkdf2-iterations" && rounds > 0 && rounds <= 0x7FFFFFFF)
        iterations_ = unsigned(rounds);
}

bool TagFace::start(const std::string& address, const std::string& model, const std::string& mac,
                    const std::filesystem::path& folder) {
    useFolder(folder, address, model, mac);
    fd_ = registeredLoopbackSocket(address_, kTagPort);
    return fd_ >= 0;
}

bool TagFace::keep(const std::string& ipaddr, const std::string& user, const std::string* password) {
    const std::string who = escaped(user), start = "ipaddr=" + escaped(ipaddr) + " user=" + who + " " + kPasswordField;
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
        const std::string other = userOf(line);
        if (other.empty()) continue;
        // The same authorisation again (an installer run once more) leaves the file as it is.
        if (other == who && line.rfind(start, 0) == 0) {
            const std::string stored = line.substr(start.size());
            if (password ? passwordMatches(stored, *password) : stored == kNoPassword) return true;
        }
        if (other != who) lines.push_back(line);
    }
    const std::string pass = password ? passwordRecord(*password, iterations_) : kNoPassword;
    if (pass.empty()) return false;
    while (lines.size() >= kMaxAuthorisedUsers) lines.erase(lines.begin());
    lines.push_back(start + pass);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return replaceStateFile(log_, text);
}

std::string TagFace::answer(const std::string& datagram) {
    const auto elements = tagElements(datagram);
    if (elements.empty()) return {};
    bool clean = true;
    for (const auto& [tag, value] : elements) clean = clean && !hasControl(tag) && !hasControl(value);
    std::map<std::string, std::string> tags(elements.begin(), elements.end());
    const char* status = clean ? kStatusKept : kStatusRefused;
    if (clean && tags["type"] == "1" && tags.count("user") && tags["user"].empty()) status = kStatusRefused;
    else if (clean && tags["type"] == "1" && tags.count("user")) {
        const auto pass = tags.find("pass");
        if (!keep(tags["ipaddr"], tags["user"], pass == tags.end() ? nullptr : &pass->second)) status = kStatusRefused;
    }
    // The refused message's type is not echoed: it may hold what was refused.
    return std::string(kHeader, sizeof kHeader) + "<type>" + (clean ? tags["type"] : std::string()) +
           "</type><ipaddr>" + address_ + "</ipaddr><model>" + model_ + "</model><macaddr>" + mac_ +
           "</macaddr><status>" + status + "</status>";
}

void TagFace::serve() {
    char buffer[kMaxDatagram];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (n <= 0) return;
    const std::string reply = answer(std::string(buffer, size_t(n)));
    if (!reply.empty()) ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
}

}  // namespace m714e::device

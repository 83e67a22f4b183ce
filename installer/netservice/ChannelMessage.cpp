// The reader follows the messages' fixed order (address first, the type right after it) and
// bounds every field it reads, because any host on the subnet can send to port 1203.
#include "ChannelMessage.h"

#include <cstring>

namespace WalkUpChannel {

bool ParseDotted(const char* text, uint32_t& address) {
    if (!text) return false;
    uint32_t value = 0;
    const char* p = text;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet && *p++ != '.') return false;
        if (*p < '0' || *p > '9') return false;
        unsigned n = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            if (++digits > 3 || (n = n * 10 + unsigned(*p - '0')) > 255) return false;
        value = value << 8 | n;
    }
    if (*p) return false;
    address = value;
    return true;
}

std::string DottedText(uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace WalkUpChannel

using namespace WalkUpChannel;

namespace {

constexpr char kAddressTag[] = "<ipaddr>";
constexpr char kTypeTag[] = "<type>";
constexpr char kStatusTag[] = "<status>";

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// "0x" and at most eight hexadecimal digits, the whole text.
bool ParseHexAddress(const char* text, size_t length, uint32_t& address) {
    if (length < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    uint64_t value = 0;
    for (size_t i = 2; i < length; ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = value << 4 | uint64_t(digit);
        if (value > 0xFFFFFFFFull) return false;
    }
    address = uint32_t(value);
    return true;
}

}  // namespace

int ParseChannelXml(const char* text, uint32_t* address, int* type, int* status) {
    if (!text) return -1;
    const char* open = std::strchr(text, '<');
    if (!open || !StartsWith(open, kAddressTag)) return -1;
    const char* value = open + std::strlen(kAddressTag);
    const char* end = std::strchr(value, '<');
    if (!end || size_t(end - value) > kMaxAddressText) return -1;
    uint32_t parsed = 0;
    if (!ParseHexAddress(value, size_t(end - value), parsed)) return -1;
    const char* close = std::strchr(end, '>');
    if (!close || !StartsWith(close + 1, kTypeTag)) return -1;
    const char digit = close[1 + std::strlen(kTypeTag)];
    if (digit < '0' || digit > '9') return -1;
    const int parsedType = digit - '0';
    if (address) *address = parsed;
    if (type) *type = parsedType;
    if (parsedType == kStatus) {
        const char* tag = std::strstr(close + 1 + std::strlen(kTypeTag) + 1, kStatusTag);
        const char s = tag ? tag[std::strlen(kStatusTag)] : 0;
        if (s >= '0' && s <= '9' && status) *status = s - '0';
    }
    return 0;
}

int ParseChannelXml(const WCHAR* text, uint32_t* address, int* type, int* status) {
    if (!text) return -1;
    std::string narrow;
    for (size_t i = 0; i < kMaxMessageText && text[i]; ++i) narrow += char(uint16_t(text[i]) < 0x100 ? text[i] : '?');
    return ParseChannelXml(narrow.c_str(), address, type, status);
}

bool AcceptChannelDatagram(const char* data, int length, uint32_t sender, int channelType,
                           const std::vector<Subnet>& subnets, WString& text) {
    text.clear();
    if (!data || length <= kShortestIgnored) return false;
    size_t n = 0;
    while (n < size_t(length) && data[n]) ++n;
    if (n <= kTypeOffset || static_cast<unsigned char>(data[kTypeOffset]) != unsigned(channelType)) return false;
    if (channelType == kInstallationChannel) {
        const std::string narrow(data, n);
        uint32_t named = 0;
        int type = -1, status = -1;
        if (ParseChannelXml(narrow.c_str(), &named, &type, &status) != 0 || named != sender) return false;
        bool onSubnet = false;
        for (const Subnet& s : subnets)
            if (s.mask && (s.address & s.mask) == (sender & s.mask) && sender != s.address) onSubnet = true;
        if (!onSubnet) return false;
    }
    text.reserve(n);
    for (size_t i = 0; i < n; ++i) text += WCHAR(static_cast<unsigned char>(data[i]));
    return true;
}

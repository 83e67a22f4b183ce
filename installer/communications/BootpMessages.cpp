// A request comes from a device that has no address yet: every length in it is checked against
// the datagram before anything is read, so that a short or lying message ends the reading.
#include "BootpMessages.h"

#include <cstring>

namespace bootp {
namespace {

constexpr uint8_t kMagicCookie[4] = {99, 130, 83, 99};
constexpr size_t kOptionsAt = kFixedBytes + sizeof kMagicCookie;
constexpr uint8_t kBootRequest = 1, kBootReply = 2, kEthernet = 1, kEthernetAddressBytes = 6;
constexpr uint32_t kHostLow = 10, kHostSpan = 240;

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Big16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8), p[1] = uint8_t(v); }

// Single-byte text of the ANSI code page into a field, cut to its 63 characters.
void Widen(const std::vector<uint8_t>& bytes, WCHAR (&field)[CommunicationsLibrary::kTextUnits]) {
    field[0] = 0;
    const int n = int(bytes.size() < CommunicationsLibrary::kTextUnits - 1 ? bytes.size()
                                                                           : CommunicationsLibrary::kTextUnits - 1);
    if (n == 0) return;
    const int units = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()), n, field,
                                          int(CommunicationsLibrary::kTextUnits - 1));
    field[units > 0 ? units : 0] = 0;
}

// Each option as code, length and data, in ascending code order.
void AppendOptions(std::vector<uint8_t>& out, const Options& options) {
    for (const auto& [code, data] : options) {
        out.push_back(uint8_t(code));
        out.push_back(uint8_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
}

// The fixed part (server name and boot file empty), the magic cookie, the options and the end option.
std::vector<uint8_t> Message(uint8_t op, const Fixed& f, const Options& options) {
    std::vector<uint8_t> out(kOptionsAt, 0);
    out[0] = op;
    out[1] = f.htype, out[2] = f.hlen, out[3] = 0;
    Put32(&out[4], f.xid);
    Put16(&out[8], f.secs);
    Put32(&out[12], f.ciaddr);
    Put32(&out[16], f.yiaddr);
    Put32(&out[20], f.siaddr);
    Put32(&out[24], f.giaddr);
    std::memcpy(&out[28], f.chaddr, sizeof f.chaddr);
    std::memcpy(&out[kFixedBytes], kMagicCookie, sizeof kMagicCookie);
    AppendOptions(out, options);
    out.push_back(kEnd);
    return out;
}

}  // namespace

Options ReadOptions(const uint8_t* data, size_t length) {
    Options out;
    for (size_t at = 0; at < length;) {
        const uint8_t code = data[at];
        if (code == kEnd) break;
        if (code == kPad) {
            ++at;
            continue;
        }
        if (at + 1 >= length || at + 2 + data[at + 1] > length) break;
        const size_t n = data[at + 1];
        out.emplace(code, std::vector<uint8_t>(data + at + 2, data + at + 2 + n));
        at += 2 + n;
    }
    return out;
}

bool ParseRequest(const uint8_t* data, size_t length, Request& out) {
    if (!data || length < kFixedBytes) return false;
    if ((data[0] != kBootRequest && data[0] != kBootReply) || data[1] != kEthernet || data[2] != kEthernetAddressBytes)
        return false;
    if (length < kOptionsAt || std::memcmp(data + kFixedBytes, kMagicCookie, sizeof kMagicCookie) != 0) return false;
    Fixed& f = out.fixed;
    f.op = data[0], f.htype = data[1], f.hlen = data[2], f.hops = data[3];
    f.xid = Big32(data + 4);
    f.secs = Big16(data + 8), f.flags = Big16(data + 10);
    f.ciaddr = Big32(data + 12), f.yiaddr = Big32(data + 16), f.siaddr = Big32(data + 20), f.giaddr = Big32(data + 24);
    std::memcpy(f.chaddr, data + 28, sizeof f.chaddr);
    std::memcpy(f.sname, data + 44, sizeof f.sname);
    std::memcpy(f.file, data + 108, sizeof f.file);
    out.options = ReadOptions(data + kOptionsAt, length - kOptionsAt);
    const auto vendor = out.options.find(kVendorSpecific);
    out.vendor = vendor != out.options.end();
    if (out.vendor) {
        const Options sub = ReadOptions(vendor->second.data(), vendor->second.size());
        if (auto it = sub.find(kVendorName); it != sub.end()) Widen(it->second, out.name);
        if (auto it = sub.find(kVendorModel); it != sub.end()) Widen(it->second, out.model);
        if (auto it = sub.find(kVendorHardwareAddress); it != sub.end()) {
            Widen(it->second, out.hardwareAddress);
            out.identified = true;
        }
    }
    return true;
}

std::vector<uint8_t> BuildReply(const Fixed& request, uint32_t yiaddr, uint32_t siaddr, const Options& options) {
    Fixed f = request;
    f.yiaddr = yiaddr, f.siaddr = siaddr;
    return Message(kBootReply, f, options);
}

std::vector<uint8_t> BuildRequest(uint32_t xid, const uint8_t (&chaddr)[6], const Options& vendor) {
    Fixed f;
    f.htype = kEthernet, f.hlen = kEthernetAddressBytes, f.xid = xid;
    std::memcpy(f.chaddr, chaddr, sizeof chaddr);
    std::vector<uint8_t> sub;
    AppendOptions(sub, vendor);
    return Message(kBootRequest, f, {{kVendorSpecific, sub}});
}

uint32_t CandidateCounter::N() const { return (m_w2 * 2369u + m_w1 * 1057u + m_w0 * 43u) % kCombinations; }

void CandidateCounter::Advance() {
    if (++m_w0 == 0 && ++m_w1 == 0) ++m_w2;
}

uint32_t CandidateCounter::Candidate(uint32_t network, uint32_t mask) const {
    const uint32_t n = N();
    const uint32_t host = (n / kHostSpan + kHostLow) << 8 | (n % kHostSpan + kHostLow);
    return (host & ~mask) | (network & mask);
}

uint32_t CandidateCounter::DistinctCandidates(uint32_t mask) {
    std::vector<bool> seen(1u << 16);
    uint32_t count = 0;
    for (uint32_t n = 0; n < kCombinations; ++n) {
        const uint32_t host = ((n / kHostSpan + kHostLow) << 8 | (n % kHostSpan + kHostLow)) & ~mask & 0xFFFF;
        if (!seen[host]) seen[host] = true, ++count;
    }
    return count;
}

}  // namespace bootp

// The datagram's numbers are big-endian. A reply's texts are length-prefixed; a device that
// gets a length wrong must not make the reading run past the datagram, so each text ends where
// the datagram does.
#include "DiscoveryDatagrams.h"
#include "DottedText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace discovery {
namespace {

constexpr size_t kHeaderBytes = 15;
constexpr size_t kMinimumReplyBytes = 10;
constexpr uint8_t kRequestKind[3] = {0x06, 0x2A, 0x00};
constexpr size_t kMaxModel = 63;
// A dotted address needs at least 7 characters ("1.2.3.4"); a shorter one is not the device's.
constexpr size_t kMinDeviceAddress = 7;
constexpr size_t kMaxHardwareAddress = 31;

void PutBig32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// The text of `length` bytes at `at`, cut at the end of the datagram.
std::string TextAt(const uint8_t* data, size_t size, size_t at, size_t length) {
    if (at >= size) return {};
    return std::string(reinterpret_cast<const char*>(data) + at, std::min(length, size - at));
}

}  // namespace

std::vector<uint8_t> BuildRequest(uint32_t broadcast, const std::vector<uint32_t>& answered) {
    std::vector<uint8_t> out(kHeaderBytes);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    std::memcpy(out.data() + 8, kRequestKind, sizeof kRequestKind);
    PutBig32(out, 11, broadcast);
    for (uint32_t address : answered) {
        char dotted[16];
        DottedIPv4(address, dotted);
        const size_t n = std::strlen(dotted);
        out.push_back(uint8_t(n));
        out.insert(out.end(), dotted, dotted + n);
    }
    PutBig32(out, 4, uint32_t(out.size()));
    return out;
}

int ParseReply(const uint8_t* data, size_t length, uint32_t sender, CommunicationsLibrary::Printer& printer) {
    if (!data || length < kMinimumReplyBytes || std::memcmp(data, kMagic, sizeof kMagic) != 0) return 0;
    // Only what is kept of a long model name is cut: the fields after it lie where its own
    // length puts them.
    const size_t modelLength = data[8];
    const std::string model = TextAt(data, length, 9, std::min(modelLength, kMaxModel));
    const size_t addressAt = 9 + modelLength;
    const size_t addressLength = addressAt < length ? data[addressAt] : 0;
    std::string address = TextAt(data, length, addressAt + 1, addressLength);
    if (addressLength < kMinDeviceAddress) {
        char dotted[16];
        DottedIPv4(sender, dotted);
        address = dotted;
    }
    const size_t hardwareAt = addressAt + 1 + addressLength;
    std::string hardware;
    if (hardwareAt < length && hardwareAt + 1 + data[hardwareAt] <= length)
        hardware = TextAt(data, length, hardwareAt + 1, std::min<size_t>(data[hardwareAt], kMaxHardwareAddress));
    CopyFieldA(printer.MACAddress, kMaxHardwareAddress + 1, hardware.c_str());
    CopyFieldA(printer.Model, model.c_str());
    CopyFieldA(printer.IPAddress, address.c_str());
    CopyFieldA(printer.Port, address.c_str());
    return 1;
}

}  // namespace discovery

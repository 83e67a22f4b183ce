#include "status_face.h"

#include <algorithm>

#include "usb_identity.h"

namespace m714e::device {

namespace {

void header(std::vector<uint8_t>& out, bool last, size_t payload, bool bad) {
    const uint8_t bytes[kStatusHeaderBytes] = {uint8_t(bad ? 0x79 : 0x78), 0x01, uint8_t(last ? 1 : 0), 0,
                                               uint8_t(payload >> 8), uint8_t(payload), 0, 1, 0, 2};
    out.insert(out.end(), bytes, bytes + kStatusHeaderBytes);
}

// The USB identity's texts as the status document's ASCII.
std::string ascii(const WCHAR* text) {
    std::string out;
    for (; *text; ++text) out += char(*text);
    return out;
}

}  // namespace

std::string StatusChannel::statusXml(const std::string& request) {
    // The element asked for names the answer's part; the device always tells its state.
    const bool supplies = request.find("<supplies") != std::string::npos;
    std::string xml = "<soap-env><status><model>" + ascii(kUsbProductString) + "</model><serial>" +
                      ascii(kUsbSerialNumber) + "</serial><state>ready</state><alerts/>";
    if (supplies) xml += "<supplies><toner colour=\"black\" level=\"80\"/><drum level=\"95\"/></supplies>";
    return xml + "</status></soap-env>";
}

bool StatusChannel::write(const uint8_t* bytes, size_t size) {
    std::lock_guard<std::mutex> guard(lock_);
    if (size < kStatusHeaderBytes || bytes[0] != 0x78 || bytes[1] != 0x01 || bytes[2] > 1 || bytes[3] != 0) return false;
    const size_t payload = size_t(bytes[4]) << 8 | bytes[5];
    if (payload != size - kStatusHeaderBytes) return false;
    packets_.emplace_back(bytes, bytes + size);
    pending_.append(reinterpret_cast<const char*>(bytes) + kStatusHeaderBytes, payload);
    if (bytes[2] != 1) return true;
    requests_.push_back(pending_);
    const std::string xml = statusXml(pending_);
    pending_.clear();
    // The answer in the packets asked for, each at least a byte.
    const size_t packets = std::max<size_t>(1, std::min<size_t>(size_t(std::max(faults_.answerPackets, 1)), xml.size()));
    std::vector<uint8_t> out;
    size_t at = 0;
    for (size_t p = 0; p < packets; ++p) {
        const size_t part = p + 1 == packets ? xml.size() - at : xml.size() / packets;
        header(out, p + 1 == packets, part, faults_.badHeader && p == 0);
        out.insert(out.end(), xml.begin() + std::ptrdiff_t(at), xml.begin() + std::ptrdiff_t(at + part));
        at += part;
    }
    out.resize(std::min(out.size(), faults_.answerBytesSent));
    answer_.insert(answer_.end(), out.begin(), out.end());
    return true;
}

size_t StatusChannel::read(uint8_t* bytes, size_t size) {
    std::lock_guard<std::mutex> guard(lock_);
    const size_t n = std::min(size, answer_.size());
    std::copy_n(answer_.begin(), n, bytes);
    answer_.erase(answer_.begin(), answer_.begin() + std::ptrdiff_t(n));
    return n;
}

void StatusChannel::setFaults(const StatusFaults& faults) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_ = faults;
}

std::vector<std::vector<uint8_t>> StatusChannel::packets() const {
    std::lock_guard<std::mutex> guard(lock_);
    return packets_;
}

std::vector<std::string> StatusChannel::requests() const {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

}  // namespace m714e::device

// The simulated M714e's USB status channel: requests come in packets of a 10-byte header
// (0x78, 0x01, last-packet flag, kind, payload length and two more numbers big-endian) on the
// request pipe, and once a request's last packet is in, the device's status as XML goes back in
// answer packets of the same header on the answer pipe. What a test asks of it (an answer in
// several packets, a broken header, an answer cut short) is set in its faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace m714e::device {

inline constexpr size_t kStatusHeaderBytes = 10;

struct StatusFaults {
    int answerPackets = 1;          // the answer's payload split into this many packets
    bool badHeader = false;         // the first answer packet starts 0x79
    size_t answerBytesSent = SIZE_MAX;  // the device stops after this many bytes of the answer
};

// Visible from the platform module that serves the pipes, to the tests that watch it.
class [[gnu::visibility("default")]] StatusChannel {
public:
    // One write to the request pipe: a whole packet. False (the device stalls the pipe) for one
    // that is not a packet of the protocol.
    bool write(const uint8_t* bytes, size_t size);
    // What the answer pipe holds, up to size bytes; 0 when nothing is waiting.
    size_t read(uint8_t* bytes, size_t size);

    void setFaults(const StatusFaults& faults);
    // The packets written so far (header and payload each), oldest first, and the requests
    // whose last packet came.
    std::vector<std::vector<uint8_t>> packets() const;
    std::vector<std::string> requests() const;

    // The device's status document, as an answer to a request.
    static std::string statusXml(const std::string& request);

private:
    mutable std::mutex lock_;
    StatusFaults faults_;
    std::string pending_;
    std::vector<std::vector<uint8_t>> packets_;
    std::vector<std::string> requests_;
    std::deque<uint8_t> answer_;
};

}  // namespace m714e::device

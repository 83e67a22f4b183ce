// The simulated M714e's walk-up face: what its panel's "install on this computer" does. On a
// test's command it sends its model query to the PC's walk-up port (UDP 1203 of its subnet, as
// this machine serves it), records the installer's answer in its folder and confirms with the
// status 2. Its own walk-up port is a loopback socket registered under its address for UDP 1203.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace m714e::device {

inline constexpr uint16_t kWalkUpPort = 1203;

// The device's messages: "zanto", 0x01, the installation channel's type 3 and the text.
std::vector<uint8_t> walkUpQuery(const std::string& address, const std::string& model);
std::vector<uint8_t> walkUpStatus(const std::string& address, int status);
// Whether a datagram is the installer's answer (the installation channel, "<type>1</type>").
bool isWalkUpAnswer(const uint8_t* data, size_t length);

class WalkUpFace {
public:
    WalkUpFace() = default;
    WalkUpFace(const WalkUpFace&) = delete;
    WalkUpFace& operator=(const WalkUpFace&) = delete;
    ~WalkUpFace();
    // Binds and registers the face; false when either fails.
    bool start(const std::string& address, const std::string& model, const std::filesystem::path& folder);
    int fd() const { return fd_; }
    // Sends the query to the PC's walk-up port; false when no program of the PC holds it.
    bool query();
    // Reads one waiting datagram: an answer is recorded (replacing the last) and confirmed.
    void serve();
    // The last answer recorded in the folder, its bytes as they came; empty when none.
    std::vector<uint8_t> recordedAnswer() const;

private:
    bool sendToPc(const std::vector<uint8_t>& datagram);

    int fd_ = -1;
    std::string address_, model_;
    std::filesystem::path folder_;
};

}  // namespace m714e::device

// The walk-up channel's datagrams on UDP 1203: the seven-byte header, the reader of the
// installation channel's XML-like messages, and whether a received datagram is one a channel
// takes. Pure functions over bytes, shared by netservice and the install program.
#pragma once

// Winsock 2 before windows.h: the channel's users reach sockets too.
#include <winsock2.h>

#include "wtext.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace WalkUpChannel {

inline constexpr unsigned short kPort = 1203;
inline constexpr char kSignature[] = "zanto";
inline constexpr char kVersion = 0x01;
inline constexpr size_t kTypeOffset = 6;
inline constexpr size_t kHeaderBytes = 7;
// A datagram of this many bytes or fewer is no message.
inline constexpr int kShortestIgnored = 10;
inline constexpr int kInstallationChannel = 3;
// Message types of the installation channel.
inline constexpr int kModelQuery = 0;
inline constexpr int kAnswer = 1;
inline constexpr int kStatus = 2;
// The device's status once the user confirmed at the panel.
inline constexpr int kStatusConfirmed = 2;
// The longest address text the reader takes.
inline constexpr size_t kMaxAddressText = 19;
// The longest text the reader converts.
inline constexpr size_t kMaxMessageText = 1499;

// One of the PC's IPv4 interfaces, first octet most significant.
struct Subnet {
    uint32_t address = 0;
    uint32_t mask = 0;
};

// A dotted IPv4 text ("192.0.2.10", nothing after it) as a number, first octet most
// significant; false for anything else.
bool ParseDotted(const char* text, uint32_t& address);
std::string DottedText(uint32_t address);

}  // namespace WalkUpChannel

// Reads a message of the installation channel: "<ipaddr>0x...</ipaddr><type>d</type>..." at
// its first "<"; the address (hexadecimal after "0x", at most 19 characters) into `address`, the
// digit of the type into `type` and, for a status, the digit after "<status>" into `status`
// (left as it was without one). 0 when read, -1 when the text is no channel message.
int ParseChannelXml(const char* text, uint32_t* address, int* type, int* status);
int ParseChannelXml(const WCHAR* text, uint32_t* address, int* type, int* status);

// The text a channel of `channelType` takes from a datagram of `length` bytes sent from
// `sender` (first octet most significant): its bytes up to the first zero, widened; false when
// the channel drops it. A channel takes a datagram longer than ten bytes whose type byte is its
// own; the installation channel takes it only when the address the message names is its sender
// and the sender is on one of `subnets`, so that nobody can make the install program answer to
// another address.
bool AcceptChannelDatagram(const char* data, int length, uint32_t sender, int channelType,
                           const std::vector<WalkUpChannel::Subnet>& subnets, WString& text);

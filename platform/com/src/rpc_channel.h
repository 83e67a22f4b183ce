// The channel calls cross on: an owner-only Unix socket under <host root>/com/, one frame after
// another, the peer's user and process read from the socket itself. A peer that goes gives
// RPC_E_DISCONNECTED at once, a peer that says nothing RPC_E_TIMEOUT once the wait is over:
// a call never hangs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rpc_frame.h"

#ifndef RPC_E_TIMEOUT
#define RPC_E_TIMEOUT ((HRESULT)0x8001011FL)
#endif

namespace m714e::rpc {

// A received frame's bytes, wiped when they go: they may hold a password.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes() = default;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes();
};

struct Peer {
    uid_t uid = 0;
    pid_t pid = 0;
};

// The peer's user and process, as the kernel gives them for the socket.
bool peerOf(int fd, Peer& out);

// Sends the frame whole.
HRESULT sendFrame(int fd, const std::vector<uint8_t>& frame);
// One whole frame, waiting at most timeoutMs for each part of it; RPC_E_INVALID_DATA for a
// header that is no frame's (the connection is the caller's to close), RPC_E_DISCONNECTED when
// the peer went before the frame was whole.
HRESULT receiveFrame(int fd, Bytes& frame, int timeoutMs);

// A listening socket at <host root>/com/<name>, readable and writable by this user alone; -1
// when it cannot be made. `name` is letters, digits, '-', '_' and '.'.
int listenOwnerOnly(const std::string& name, std::string& path);
// A connection to a socket made by listenOwnerOnly, whose listener runs as this user; -1 for
// none or another user's.
int connectOwnerOnly(const std::string& path);

}  // namespace m714e::rpc

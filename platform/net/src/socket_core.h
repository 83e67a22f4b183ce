// The Linux side of the socket calls, in types that name neither Winsock's nor Linux's records,
// so that the Winsock face (ws2_32_sockets.cpp) and this side never see each other's headers.
// Every call answers -1 with a Winsock error code in `err` on failure.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::net::core {

using Handle = uintptr_t;

// An IPv4 endpoint: the address bytes first octet first, the port in host order.
struct Endpoint {
    uint8_t address[4] = {};
    uint16_t port = 0;
};

Handle open(int family, int type, int protocol, int& err);
int close(Handle s, int& err);
int bind(Handle s, const Endpoint& at, int& err);
int connect(Handle s, const Endpoint& to, int& err);
int listen(Handle s, int backlog, int& err);
// `to` null: the connected destination.
int sendTo(Handle s, const void* data, int length, int flags, const Endpoint* to, int& err);
// `from` may be null.
int recvFrom(Handle s, void* data, int length, int flags, Endpoint* from, int& err);
int setOption(Handle s, int level, int name, const void* value, int length, int& err);
int getOption(Handle s, int level, int name, void* value, int* length, int& err);
int control(Handle s, uint32_t command, uint32_t* argument, int& err);
int localName(Handle s, Endpoint& at, int& err);
// Keeps in each list the handles that are ready; the count of ready handles, 0 on time-out.
// timeoutMs < 0 waits without end.
int select(std::vector<Handle>& read, std::vector<Handle>& write, std::vector<Handle>& except, int64_t timeoutMs,
           int& err);

}  // namespace plat::net::core

#pragma once
// Addresses the test relays work with: both ends on this machine's loopback, and a client
// told apart by its address and port.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace gb::test {

inline sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

inline std::uint64_t AddressKey(const sockaddr_in& a) {
  return (static_cast<std::uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port;
}

}  // namespace gb::test

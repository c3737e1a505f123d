#pragma once
// A loopback port nobody holds at the moment of asking, for a server a test or benchmark
// starts (SOCK_DGRAM for a game server's UDP, SOCK_STREAM for HTTP or PostgreSQL); 0 when
// none could be had. Another process may take it before it is used: callers bind soon.
#include <cstdint>

namespace gb::test {

std::uint16_t FreePort(int socket_type);

}  // namespace gb::test

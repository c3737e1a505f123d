#pragma once
// UdpRelay: a lossy, slow link between clients and a server, as a process of its own (the
// kernel here has no netem). It listens on a port of its own; every client address it
// hears from gets a socket of its own towards the server, so the server sees each client
// as its own peer. Every datagram, either way, is dropped with probability `loss` or sent
// on after `delay_ms` plus up to `jitter_ms` (uniform), so datagrams may overtake each
// other as on a real network. The process goes with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <queue>
#include <vector>

#include "netprocess/RelayAddress.h"

namespace gb::test {

class UdpRelay {
 public:
  UdpRelay(std::uint16_t server_port, double loss, double delay_ms, double jitter_ms, std::uint64_t seed)
      : serverPort_(server_port), loss_(loss), delay_(delay_ms / 1000.0), jitter_(jitter_ms / 1000.0), rng_(seed | 1) {
    listen_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at = LoopbackAddress(0);
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return;
    socklen_t size = sizeof at;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    pid_ = fork();
    if (pid_ == 0) {
      Run();
      _exit(0);
    }
    close(listen_);
  }
  ~UdpRelay() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  // 0 when it could not start.
  std::uint16_t Port() const { return pid_ > 0 ? port_ : 0; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Datagram {
    Clock::time_point due;
    int from;  // the socket it leaves by
    sockaddr_in to;
    std::vector<std::uint8_t> bytes;
    bool operator<(const Datagram& other) const { return due > other.due; }  // earliest first
  };
  double Uniform() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return static_cast<double>(rng_ >> 11) / static_cast<double>(1ull << 53);
  }
  void Schedule(int from, const sockaddr_in& to, const std::uint8_t* data, std::size_t size) {
    if (Uniform() < loss_) return;
    const double wait = delay_ + jitter_ * Uniform();
    queue_.push(
        Datagram{Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait)), from,
                 to, std::vector<std::uint8_t>(data, data + size)});
  }
  void Run() {
    const pid_t parent = getppid();
    std::map<std::uint64_t, int> upstream;  // client → its socket towards the server
    std::map<int, sockaddr_in> clientOf;    // that socket → the client
    const sockaddr_in server = LoopbackAddress(serverPort_);
    std::uint8_t buffer[65536];
    while (getppid() == parent) {
      // Send what is due.
      while (!queue_.empty() && queue_.top().due <= Clock::now()) {
        const Datagram& d = queue_.top();
        sendto(d.from, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&d.to), sizeof d.to);
        queue_.pop();
      }
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (const auto& [fd, client] : clientOf) fds.push_back({fd, POLLIN, 0});
      int wait_ms = 50;
      if (!queue_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(queue_.top().due - Clock::now());
        wait_ms = static_cast<int>(std::max<long long>(0, std::min<long long>(50, left.count())));
      }
      if (poll(fds.data(), fds.size(), wait_ms) <= 0) continue;
      for (const pollfd& p : fds) {
        if ((p.revents & POLLIN) == 0) continue;
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = recvfrom(p.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n <= 0) continue;
        if (p.fd == listen_) {
          auto it = upstream.find(AddressKey(from));
          if (it == upstream.end()) {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in any = LoopbackAddress(0);
            bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
            it = upstream.emplace(AddressKey(from), fd).first;
            clientOf[fd] = from;
          }
          Schedule(it->second, server, buffer, static_cast<std::size_t>(n));
        } else {
          Schedule(listen_, clientOf[p.fd], buffer, static_cast<std::size_t>(n));
        }
      }
    }
  }

  std::uint16_t serverPort_;
  double loss_;
  double delay_;
  double jitter_;
  std::uint64_t rng_;
  int listen_ = -1;
  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
  std::priority_queue<Datagram> queue_;
};

}  // namespace gb::test

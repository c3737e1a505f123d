#pragma once
// CapturingRelay: a UDP relay of our own between clients and a server on 127.0.0.1, on a thread
// of its own, that keeps a copy of every datagram it forwards, both ways. Each client
// address gets its own upstream socket, so the server sees one address per client as it
// would without the relay. For reading what crosses the wire (UdpRelay, a process of its
// own, bends the link instead).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "netprocess/RelayAddress.h"

namespace gb::test {

class CapturingRelay {
 public:
  explicit CapturingRelay(std::uint16_t server_port) {
    server_ = LoopbackAddress(server_port);
    listen_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in any = LoopbackAddress(0);
    bind(listen_, reinterpret_cast<sockaddr*>(&any), sizeof any);
    socklen_t len = sizeof any;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&any), &len);
    port_ = ntohs(any.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~CapturingRelay() {
    stop_ = true;
    thread_.join();
    close(listen_);
    for (auto& [key, fd] : upstream_) close(fd);
  }
  CapturingRelay(const CapturingRelay&) = delete;
  CapturingRelay& operator=(const CapturingRelay&) = delete;

  std::uint16_t Port() const { return port_; }
  // Every datagram forwarded so far, both directions, as bytes.
  std::vector<std::string> Datagrams() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void Keep(const char* data, ssize_t n) {
    std::lock_guard lock(mutex_);
    seen_.emplace_back(data, static_cast<std::size_t>(n));
  }
  void Run() {
    char buffer[65536];
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      std::vector<std::uint64_t> keys{0};
      for (auto& [key, fd] : upstream_) {
        fds.push_back({fd, POLLIN, 0});
        keys.push_back(key);
      }
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      if ((fds[0].revents & POLLIN) != 0) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(listen_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n > 0) {
          auto it = upstream_.find(AddressKey(from));
          if (it == upstream_.end()) {
            const int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in any = LoopbackAddress(0);
            bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
            it = upstream_.emplace(AddressKey(from), fd).first;
            clients_[AddressKey(from)] = from;
          }
          Keep(buffer, n);
          sendto(it->second, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<const sockaddr*>(&server_),
                 sizeof server_);
        }
      }
      for (std::size_t i = 1; i < fds.size(); ++i) {
        if ((fds[i].revents & POLLIN) == 0) continue;
        const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n <= 0) continue;
        Keep(buffer, n);
        const sockaddr_in& to = clients_[keys[i]];
        sendto(listen_, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      }
    }
  }

  sockaddr_in server_{};
  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::map<std::uint64_t, int> upstream_;
  std::map<std::uint64_t, sockaddr_in> clients_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> seen_;
};

}  // namespace gb::test

#pragma once
// HealthServer: the HTTP endpoints load balancers and orchestrators probe (`--health-port`):
//   GET /healthz  200 while the process runs its loop;
//   GET /readyz   200 while it takes players (database reachable, room for connections),
//                 503 with the reason otherwise.
// One small thread; one request per connection; nothing but these two paths. The server
// loop sets the readiness (SetReady); the thread only reads it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace gb::server {

class HealthServer {
 public:
  // Binds `bind`:`port` (0: any free port, see Port()); false with `error` when not.
  bool Start(const std::string& bind, std::uint16_t port, std::string& error);
  ~HealthServer();
  void Stop();
  std::uint16_t Port() const { return port_; }
  // Empty `why_not`: ready.
  void SetReady(const std::string& why_not);

 private:
  void Loop();
  void Answer(int fd);

  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string whyNotReady_ = "starting";
  std::thread thread_;
};

}  // namespace gb::server

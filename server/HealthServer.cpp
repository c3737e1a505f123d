/*
 * Answers HTTP probes from one background thread, which shares an atomic stop flag and a
 * mutex-guarded reason for not being ready with its owner. Start binds the socket before it
 * launches the thread, Loop accepts and answers one connection at a time, and Stop ends the thread
 * before closing the socket.
 */
#include "server/HealthServer.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace gb::server {
namespace {

// A probe's request line is short; whatever does not arrive in this long is dropped.
constexpr int kReadTimeoutMs = 1000;
constexpr std::size_t kMaxRequest = 2048;

void Reply(int fd, int status, const char* reason, const std::string& body) {
  const std::string text = fmt::format(
      "HTTP/1.1 {} {}\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: {}\r\n"
      "Cache-Control: no-store\r\nConnection: close\r\n\r\n{}",
      status, reason, body.size(), body);
  std::size_t sent = 0;
  // send may take only part of the text, so the loop goes on from the first unsent byte.
  // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which by default ends
  // the process.
  while (sent < text.size()) {
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool HealthServer::Start(const std::string& bind, std::uint16_t port, std::string& error) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, bind.c_str(), &a.sin_addr) != 1) {
    error = "the health port's address " + bind + " is not an IPv4 address";
    return false;
  }
  if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0) {
    error = fmt::format("cannot listen on {}:{} for health checks: {}", bind, port, std::strerror(errno));
    ::close(listen_);
    listen_ = -1;
    return false;
  }
  // With port 0 the system picks the port, so the real one is read back from the bound socket.
  socklen_t n = sizeof a;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Loop(); });
  return true;
}

HealthServer::~HealthServer() { Stop(); }

void HealthServer::Stop() {
  stop_.store(true);
  // Joining before closing keeps Loop from polling a closed descriptor. A second call, such as the
  // destructor's after an explicit Stop, finds nothing left to join or close.
  if (thread_.joinable()) thread_.join();
  if (listen_ >= 0) ::close(listen_);
  listen_ = -1;
}

void HealthServer::SetReady(const std::string& why_not) {
  std::lock_guard lock(mutex_);
  whyNotReady_ = why_not;
}

void HealthServer::Loop() {
  while (!stop_.load()) {
    pollfd p{listen_, POLLIN, 0};
    // The 200 ms limit makes the loop look at stop_ again even when nobody connects.
    if (::poll(&p, 1, 200) <= 0) continue;
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Answer(fd);
    ::close(fd);
  }
}

void HealthServer::Answer(int fd) {
  std::string request;
  char buffer[512];
  // The request line may arrive in pieces. The cap is tested before each read, so 2047 bytes held
  // plus a full buffer of 512 gives at most 2559.
  while (request.find("\r\n") == std::string::npos && request.size() < kMaxRequest) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kReadTimeoutMs) <= 0) return;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  const std::string line = request.substr(0, request.find("\r\n"));
  // "GET /path HTTP/1.1"; a query string does not change the answer.
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
  if (sp2 == std::string::npos) return Reply(fd, 400, "Bad Request", "bad request\n");
  const std::string method = line.substr(0, sp1);
  // For "GET /readyz?x=1 HTTP/1.1" the spaces are at 3 and 15, so 11 characters from position 4
  // are taken, and the cut at '?' leaves "/readyz".
  std::string path = line.substr(sp1 + 1, sp2 - sp1 - 1);
  path = path.substr(0, path.find('?'));
  if (method != "GET" && method != "HEAD") return Reply(fd, 405, "Method Not Allowed", "GET only\n");
  if (path == "/healthz") return Reply(fd, 200, "OK", "ok\n");
  if (path == "/readyz") {
    std::string whyNot;
    {
      // The reason is copied under the lock and sent after it is released, so a slow client does
      // not hold up SetReady.
      std::lock_guard lock(mutex_);
      whyNot = whyNotReady_;
    }
    if (whyNot.empty()) return Reply(fd, 200, "OK", "ready\n");
    return Reply(fd, 503, "Service Unavailable", "not ready: " + whyNot + "\n");
  }
  Reply(fd, 404, "Not Found", "not found\n");
}

}  // namespace gb::server

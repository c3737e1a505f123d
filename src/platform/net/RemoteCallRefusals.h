#pragma once
// RemoteCallRefusals: the remote calls this client refused because an argument broke its
// declared range or type (RemoteCall), counted by call name, and the calls it did not send
// for the same reason. A refused call is dropped whole: its receiver never runs, and the
// sender is trusted no less and no more than before (the refusal is logged against it
// through NetClient::WarnAboutPeer, like any other message this client cannot take).
// One per client (Of(client)); tests and status lines read it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace gb {

class Client;

class RemoteCallRefusals {
 public:
  static RemoteCallRefusals& Of(Client& client);

  void CountRefused(std::string_view call, std::string_view why);
  void CountNotSent(std::string_view call, std::string_view why);

  // Calls refused on arrival since the client started: all, and of one name.
  std::uint64_t Refused() const { return refused_; }
  std::uint64_t Refused(std::string_view call) const;
  // Calls this client's own code tried to send with an argument out of its range.
  std::uint64_t NotSent() const { return notSent_; }
  // Why the last one (refused or not sent) was: "RPCx: argument 2: 7 is outside [1, 6]".
  const std::string& LastReason() const { return lastReason_; }

 private:
  std::map<std::string, std::uint64_t, std::less<>> byName_;
  std::uint64_t refused_ = 0;
  std::uint64_t notSent_ = 0;
  std::string lastReason_;
};

}  // namespace gb

#pragma once
// The plain types of the room service's client API.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetValue.h"

namespace gb {

class ClientTransport;

// Who receives a remote call.
//   All                   every client; the sender runs it at once, before it is sent;
//   AllBuffered           as All, and the server keeps it for clients that join later;
//   MasterClient          the master client only (run at once when the sender is master);
//   AllViaServer          every client, the sender when it comes back from the server;
//   AllBufferedViaServer  as AllViaServer, and kept for later joiners;
//   Others / OthersBuffered  every client but the sender (kept, for the second).
enum class RpcTarget { All, AllBuffered, MasterClient, AllViaServer, AllBufferedViaServer, Others, OthersBuffered };

// One client of a room: its player number (positive, never reused in the room) and nickname.
struct NetPlayer {
  int number = 0;
  std::string nickname;
  bool isLocal = false;
};

struct RoomOptions {
  int maxPlayers = 0;  // 0: the server's limit
  bool isOpen = true;
  bool isVisible = true;
  NetProperties customRoomProperties;
  std::vector<std::string> customRoomPropertiesForLobby;
  std::vector<std::string> plugins;
};

// Values handed to the server's authentication when connecting. Custom authentication
// forwards the parameters, in order, to the account service.
struct AuthValues {
  enum class Type { None, Custom };
  Type type = Type::Custom;
  std::vector<std::pair<std::string, std::string>> parameters;
  void AddAuthParameter(std::string key, std::string value) {
    parameters.emplace_back(std::move(key), std::move(value));
  }
};

// What the account service answered: the user id (decimal text) and its data values.
struct AuthResponse {
  std::string userId;
  NetProperties data;
};

enum class DisconnectCause {
  None,
  ClientRequest,     // Disconnect() was called
  ConnectFailed,     // no server answered
  ServerClosed,      // the server closed the connection for a reason this client does not know
  AuthFailed,        // the account service refused the login
  ProtocolError,     // the server sent something this client cannot read, or could not read it
  ServerFull,        // the server holds as many connections as it takes
  WrongVersion,      // the server runs another game or protocol version
  NoLogin,           // the server closed a connection that did not log in in time
  NotReading,        // the server closed this client for not taking in what it was sent
  ShutDown,          // the server shut down
  TimedOut,          // the connection was lost without a word
  SessionFailed,     // the secure session could not be set up or broke
  ServerKeyChanged,  // the server's key is not the one kept for its address (the detail says both)
  LinkLost,          // the link to the room dropped and its seat could not be taken back in the
                     // grace (LastDisconnect().detail says why)
};
const char* DisconnectCauseName(DisconnectCause cause);

enum class NetState { Disconnected, Connecting, Authenticating, ConnectedToMaster, Joining, Joined, Leaving };

using TransportFactory = std::function<std::unique_ptr<ClientTransport>()>;

}  // namespace gb

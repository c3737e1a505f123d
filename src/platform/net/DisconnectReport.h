#pragma once
// DisconnectReport: why a connection ended, with what a player needs to act on it: the
// address, the server's detail, how long a connect waited. The one place that turns a
// cause into words: the menu's text, the log line and the command line's message all come
// from Reason(), so they never disagree.
//
//   const DisconnectReport& r = net.LastDisconnect();
//   ui.ShowInfo(r.ScreenText());   // "<Color=Red>Disconnected</Color>: no answer from 10.0.0.5:7350 in 5 s (...)"
//   log::Error("{}", r.LogLine()); // "Disconnected: no answer from 10.0.0.5:7350 in 5 s (...)"
#include <string>

#include "platform/net/NetTypes.h"

namespace gb {

struct DisconnectReport {
  DisconnectCause cause = DisconnectCause::None;
  // Where the connection went ("127.0.0.1:7350", "loopback").
  std::string address;
  // What the server said with its close (a login refusal's reason, the server's version).
  std::string detail;
  // The version this client sent, for a wrong-version refusal.
  std::string clientVersion;
  // How long the connect waited for an answer (no answer), or the connection lasted.
  double seconds = 0.0;

  // The cause in words, without the leading "Disconnected".
  std::string Reason() const;
  // "<Color=Red>Disconnected</Color>: " and the reason (just the first part for a close
  // the player asked for).
  std::string ScreenText() const;
  // "Disconnected: " and the reason.
  std::string LogLine() const;
  // The player did not ask for it.
  bool IsFailure() const { return cause != DisconnectCause::None && cause != DisconnectCause::ClientRequest; }
};

}  // namespace gb

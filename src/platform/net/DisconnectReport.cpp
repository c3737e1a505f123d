/*
 * Turns the cause of an ended connection into words. Reason() picks a sentence by cause and fills
 * in the address, the server's detail, the versions or the waiting time where that cause uses
 * them. ScreenText() and LogLine() put the same sentence behind "Disconnected", with and without
 * colour markup, and leave it out for a close that is no failure. DisconnectCauseName() stands
 * apart: it gives a short fixed label that uses nothing from the report.
 */
#include "platform/net/DisconnectReport.h"

#include <fmt/format.h>

#include <cmath>

#include "common/Printable.h"

namespace gb {

// Returns string literals, so the pointer stays valid and the caller frees nothing. A new cause
// needs a case here and another in Reason().
const char* DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "none";
    case DisconnectCause::ClientRequest: return "client request";
    case DisconnectCause::ConnectFailed: return "connect failed";
    case DisconnectCause::ServerClosed: return "closed by the server";
    case DisconnectCause::AuthFailed: return "authentication failed";
    case DisconnectCause::ProtocolError: return "protocol error";
    case DisconnectCause::ServerFull: return "server full";
    case DisconnectCause::WrongVersion: return "wrong version";
    case DisconnectCause::NoLogin: return "no login in time";
    case DisconnectCause::NotReading: return "not reading";
    case DisconnectCause::ShutDown: return "server shut down";
    case DisconnectCause::TimedOut: return "timed out";
    case DisconnectCause::SessionFailed: return "session failed";
    case DisconnectCause::ServerKeyChanged: return "server key changed";
    case DisconnectCause::LinkLost: return "link lost";
  }
  // Reached only by a value that has no case above.
  return "unknown";
}

namespace {

// The server's words, as they may be shown: no markup, no control characters, short.
std::string Said(const std::string& detail) {
  std::string text = Printable(detail, 200);
  for (char& c : text) {
    // ScreenText() puts this text in a string with colour tags, so a bracket left in could be read
    // as a tag: "<b>" becomes "'b'".
    if (c == '<' || c == '>') c = '\'';
  }
  return text;
}

// Rounds to one decimal, and {:g} then drops a trailing zero: 2.56 gives "2.6", 5.04 gives "5".
std::string Seconds(double seconds) { return fmt::format("{:g}", std::round(seconds * 10.0) / 10.0); }

}  // namespace

std::string DisconnectReport::Reason() const {
  const std::string at = address.empty() ? std::string("the server") : address;
  const std::string said = Said(detail);
  switch (cause) {
    // ScreenText() and LogLine() return before asking for a reason in these two cases, so this
    // wording only reaches direct callers of Reason().
    case DisconnectCause::None:
    case DisconnectCause::ClientRequest: return "left the server";
    case DisconnectCause::ConnectFailed:
      return fmt::format("no answer from {} in {} s (is the server running, is UDP open?)", at, Seconds(seconds));
    case DisconnectCause::ServerFull: return fmt::format("refused by {}: server full", at);
    // The detail comes in two shapes: a ready phrase, passed on as it is, or the server's bare
    // version. Searching backwards from position 0 can match only at the very start, which makes
    // rfind a prefix test.
    case DisconnectCause::WrongVersion:
      // The sealed link's own refusal names the two protocol versions itself.
      if (said.rfind("wrong version (", 0) == 0) return fmt::format("refused by {}: {}", at, said);
      // A side that is not known shows as "?": client "1.2" with no detail gives "wrong version
      // (client 1.2, server ?)".
      return fmt::format("refused by {}: wrong version (client {}, server {})", at,
                         clientVersion.empty() ? "?" : Said(clientVersion), said.empty() ? "?" : said);
    case DisconnectCause::AuthFailed:
      return said.empty() ? fmt::format("refused by {}: login refused", at)
                          : fmt::format("refused by {}: login refused ({})", at, said);
    case DisconnectCause::NoLogin: return fmt::format("refused by {}: no login in time", at);
    case DisconnectCause::NotReading: return fmt::format("refused by {}: this client stopped reading", at);
    case DisconnectCause::ShutDown: return fmt::format("the server at {} shut down", at);
    case DisconnectCause::TimedOut: return fmt::format("the connection to {} timed out", at);
    case DisconnectCause::ProtocolError:
      return said.empty() ? fmt::format("the server at {} sent what this client cannot read", at)
                          : fmt::format("the server at {} and this client do not understand each other ({})", at, said);
    case DisconnectCause::ServerKeyChanged:
      // Names the address and both fingerprints, and what to do: shown whole.
      return Printable(detail, 400);
    case DisconnectCause::SessionFailed:
      return said.empty() ? fmt::format("no secure session with {}", at)
                          : fmt::format("no secure session with {} ({})", at, said);
    case DisconnectCause::LinkLost:
      return said.empty() ? fmt::format("the link to {} was lost and the match could not be rejoined", at)
                          : fmt::format("the link to {} was lost and the match could not be rejoined ({})", at, said);
    case DisconnectCause::ServerClosed:
      return said.empty() ? fmt::format("the server at {} closed the connection", at)
                          : fmt::format("the server at {} closed the connection ({})", at, said);
  }
  // Fallback for a cause value outside the cases above.
  return fmt::format("the connection to {} ended", at);
}

// The tag closes before the reason, so only the word "Disconnected" is red.
std::string DisconnectReport::ScreenText() const {
  if (!IsFailure()) return "<Color=Red>Disconnected</Color>";
  return "<Color=Red>Disconnected</Color>: " + Reason();
}

std::string DisconnectReport::LogLine() const {
  if (!IsFailure()) return "Disconnected";
  return "Disconnected: " + Reason();
}

}  // namespace gb

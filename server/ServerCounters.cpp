/*
 * Gives the short English wording for a refusal reason, as a string literal that needs no freeing
 * and stays valid for the whole run.
 */
#include "server/ServerCounters.h"

namespace gb::server {

const char* RefusalName(Refusal refusal) {
  // There is no default case, so a compiler that checks enum switches can warn when a new reason
  // has no wording here.
  switch (refusal) {
    case Refusal::NotAuthenticated: return "not logged in";
    case Refusal::NotInRoom: return "not in a room";
    case Refusal::NotMaster: return "not the master client";
    case Refusal::NotController: return "does not control the object";
    case Refusal::UnknownView: return "unknown view";
    case Refusal::BadViewId: return "bad view id";
    case Refusal::TooLarge: return "message too large";
    case Refusal::UnknownKind: return "unknown message kind";
    case Refusal::RateLimited: return "rate limit";
    case Refusal::Malformed: return "malformed message";
    case Refusal::MasterOnlyCall: return "the room's scene objects speak for the master only";
    case Refusal::KeptTooMuch: return "over the room's allowance of kept calls and creations";
    case Refusal::RoomPropsTooLarge: return "room properties over the limit";
    case Refusal::ServerFull: return "server full";
    case Refusal::TooManyAccounts: return "too many new accounts from one address";
    case Refusal::StillSending: return "room operation before the last room was received";
    case Refusal::TooManyJoins: return "joined the room too often";
    case Refusal::NotReading: return "not reading what it is sent";
    case Refusal::NoLogin: return "no login in time";
    case Refusal::UnsafeName: return "a nickname that could spoof other players' screens";
    case Refusal::VersionMismatch: return "the login's version is not the hello's";
    case Refusal::ProbeOnly: return "a health check takes no player's place";
    // kCount sizes the refusals array and is not a reason, so it has no wording of its own and
    // falls through to the return below.
    case Refusal::kCount: break;
  }
  // Also reached by a number cast to Refusal that matches no enumerator, so the result is never
  // null.
  return "?";
}

}  // namespace gb::server

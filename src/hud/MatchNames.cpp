/*
 * Finds display names in two player lists and makes readable words of weapon resource paths.
 * SourceName tests the causes first and searches the lists only for what is left.
 */
#include "hud/MatchNames.h"

#include <cctype>

#include "common/KillerId.h"

namespace gb {

int MatchNames::RosterIndex(int player_number) const {
  for (std::size_t i = 0; i < roster_.size(); ++i) {
    if (roster_[i].number == player_number) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::string> MatchNames::PlayerName(int player_number) const {
  // The order matters: when both lists hold a number, the roster's nickname wins.
  for (const auto* list : {&roster_, &roomPlayers_}) {
    for (const NetPlayer& p : *list) {
      if (p.number == player_number) return p.nickname;
    }
  }
  return std::nullopt;
}

std::string MatchNames::SourceName(int killer_id) const {
  if (killer_id == KillerId::Gas) return "Gas";
  if (killer_id == KillerId::Fall) return "Fall";
  if (killer_id == KillerId::NotJoined) return "Removed";
  if (KillerId::IsMonster(killer_id)) return "Monster";
  return PlayerName(killer_id).value_or("Unknown");
}

std::string MatchNames::WeaponName(std::string_view resource) {
  const std::size_t slash = resource.rfind('/');
  if (slash != std::string_view::npos) resource.remove_prefix(slash + 1);
  std::string out;
  for (std::size_t i = 0; i < resource.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(resource[i]);
    // Only a capital after a non-capital starts a word, so a run of capitals stays together:
    // "XYGun" is left unsplit. The unsigned casts matter because isupper is undefined for negative
    // char values.
    const bool starts_word = std::isupper(c) && i > 0 && !std::isupper(static_cast<unsigned char>(resource[i - 1]));
    if (starts_word) out += ' ';
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace gb

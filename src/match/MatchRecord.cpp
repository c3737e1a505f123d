#include "match/MatchRecord.h"

#include <fmt/format.h>

#include <charconv>
#include <sstream>

#include "common/Log.h"
#include "platform/prefs/Preferences.h"

namespace gb {
namespace {

constexpr const char* kRoomKey = "Match.Room";
constexpr const char* kSeedKey = "Match.Seed";
constexpr const char* kRosterKey = "Match.Roster";
constexpr const char* kCharacterKey = "Match.Character";

// One player a line: its number, a tab, its nickname. The server refuses nicknames with
// control characters, so neither can be part of one.
std::string WriteRoster(const std::vector<NetPlayer>& roster) {
  std::string text;
  for (const NetPlayer& p : roster) text += fmt::format("{}\t{}\n", p.number, p.nickname);
  return text;
}

std::optional<std::vector<NetPlayer>> ReadRoster(const std::string& text) {
  std::vector<NetPlayer> roster;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + tab, number);
    if (error != std::errc() || end != line.data() + tab || number <= 0) return std::nullopt;
    roster.push_back(NetPlayer{number, line.substr(tab + 1), false});
  }
  return roster;
}

std::optional<MatchRecord::Character> ReadCharacter(const std::string& text) {
  MatchRecord::Character c;
  std::istringstream in(text);
  if (!(in >> c.hp >> c.armor >> c.position.x >> c.position.y >> c.position.z >> c.gunIndex)) return std::nullopt;
  return c;
}

}  // namespace

std::optional<MatchRecord> MatchRecord::Load(const Preferences& prefs, const std::string& room) {
  if (room.empty() || prefs.GetString(kRoomKey) != room) return std::nullopt;
  std::optional<std::vector<NetPlayer>> roster = ReadRoster(prefs.GetString(kRosterKey));
  if (!roster || !prefs.HasKey(kSeedKey)) {
    log::Warning("The profile's record of the match in room {} is unreadable; ignored", room);
    return std::nullopt;
  }
  MatchRecord record{room, prefs.GetInt(kSeedKey), std::move(*roster), std::nullopt};
  if (prefs.HasKey(kCharacterKey)) record.character = ReadCharacter(prefs.GetString(kCharacterKey));
  return record;
}

void MatchRecord::StoreMatch(Preferences& prefs) const {
  prefs.SetString(kRoomKey, room);
  prefs.SetInt(kSeedKey, seed);
  prefs.SetString(kRosterKey, WriteRoster(roster));
  prefs.DeleteKey(kCharacterKey);
  prefs.Save();
}

void MatchRecord::StoreCharacter(Preferences& prefs, const Character& character) {
  prefs.SetString(kCharacterKey, fmt::format("{} {} {} {} {} {}", character.hp, character.armor, character.position.x,
                                             character.position.y, character.position.z, character.gunIndex));
  prefs.Save();
}

}  // namespace gb

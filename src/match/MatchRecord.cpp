/*
 * Writes the record of a match to the preferences as small text values and parses it back
 * strictly. The room name ties the parts together: StoreMatch sets it with seed and roster,
 * StoreCharacters adds to it during play, and Load returns nothing for another room. A damaged
 * roster or missing seed discards the whole record, while damaged character parts are dropped
 * singly.
 */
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
constexpr const char* kOwnKey = "Match.Own";
constexpr const char* kVitalsKey = "Match.Vitals";

// One player a line: its number, a tab, its nickname. The server refuses nicknames with
// control characters, so neither can be part of one.
std::string WriteRoster(const std::vector<NetPlayer>& roster) {
  std::string text;
  for (const NetPlayer& p : roster) text += fmt::format("{}\t{}\n", p.number, p.nickname);
  return text;
}

// Refuses the whole roster on one bad line, as a partial one would leave players out of the match.
// Empty text gives an empty roster, not a failure.
std::optional<std::vector<NetPlayer>> ReadRoster(const std::string& text) {
  std::vector<NetPlayer> roster;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + tab, number);
    // The number must fill everything up to the tab: "7" passes, "7x" stops early and is refused,
    // as are 0 and negatives.
    if (error != std::errc() || end != line.data() + tab || number <= 0) return std::nullopt;
    roster.push_back(NetPlayer{number, line.substr(tab + 1), false});
  }
  return roster;
}

// "x y z slot kits kills rank n" and n times "slot gun clip reserve".
std::string WriteOwn(const MatchRecord::Character& c) {
  std::string text = fmt::format("{} {} {} {} {} {} {} {}", c.position.x, c.position.y, c.position.z, c.gunIndex,
                                 c.firstAid, c.kills, c.rank, c.ammo.size());
  for (const MatchRecord::GunAmmo& a : c.ammo) text += fmt::format(" {} {} {} {}", a.slot, a.gunId, a.clip, a.reserve);
  return text;
}

// Example: "1 2 0 1 3 2 0 1 1 5 30 90" is position (1, 2, 0), slot 1, 3 kits, 2 kills, rank 0 and
// one gun entry: slot 1, gun 5, clip 30, reserve 90.
std::optional<MatchRecord::Character> ReadOwn(const std::string& text) {
  MatchRecord::Character c;
  std::istringstream in(text);
  std::size_t guns = 0;
  if (!(in >> c.position.x >> c.position.y >> c.position.z >> c.gunIndex >> c.firstAid >> c.kills >> c.rank >> guns)) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < guns; ++i) {
    MatchRecord::GunAmmo a;
    if (!(in >> a.slot >> a.gunId >> a.clip >> a.reserve)) return std::nullopt;
    c.ammo.push_back(a);
  }
  std::string rest;
  // Text left over means the gun count does not match the entries, so nothing of it is used.
  if (in >> rest) return std::nullopt;
  return c;
}

// One character a line: "number hp armour seen death earlierBefore n" and n relay times.
std::string WriteVitals(const std::map<int, MatchRecord::Vitals>& vitals) {
  std::string text;
  for (const auto& [number, v] : vitals) {
    const HitHistory::Record& h = v.history;
    text += fmt::format("{} {} {} {} {} {} {}", number, v.hp, v.armor, h.seen, h.deathIndex, h.earlierBefore,
                        h.recentTimes.size());
    // fmt writes the shortest digits that read back to the same double, so the times survive
    // unchanged.
    for (double t : h.recentTimes) text += fmt::format(" {}", t);
    text += '\n';
  }
  return text;
}

std::optional<std::map<int, MatchRecord::Vitals>> ReadVitals(const std::string& text) {
  std::map<int, MatchRecord::Vitals> vitals;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    int number = 0;
    std::size_t times = 0;
    MatchRecord::Vitals v;
    HitHistory::Record& h = v.history;
    if (!(in >> number >> v.hp >> v.armor >> h.seen >> h.deathIndex >> h.earlierBefore >> times)) return std::nullopt;
    // Checked before the resize, so a damaged count cannot ask for a huge list. A negative seen
    // must go first: cast to size_t, -1 would become the largest value and let any count pass.
    if (number <= 0 || h.seen < 0 || times > static_cast<std::size_t>(h.seen)) return std::nullopt;
    h.recentTimes.resize(times);
    for (double& t : h.recentTimes) {
      if (!(in >> t)) return std::nullopt;
    }
    std::string rest;
    if (in >> rest || !h.Valid()) return std::nullopt;
    // If a number appears twice, the later line wins.
    vitals[number] = std::move(v);
  }
  return vitals;
}

}  // namespace

std::optional<MatchRecord> MatchRecord::Load(const Preferences& prefs, const std::string& room) {
  if (room.empty() || prefs.GetString(kRoomKey) != room) return std::nullopt;
  std::optional<std::vector<NetPlayer>> roster = ReadRoster(prefs.GetString(kRosterKey));
  // The seed is tested by its key, since any integer could be a real seed.
  if (!roster || !prefs.HasKey(kSeedKey)) {
    log::Warning("The profile's record of the match in room {} is unreadable; ignored", room);
    return std::nullopt;
  }
  MatchRecord record{room, prefs.GetInt(kSeedKey), std::move(*roster), std::nullopt, {}};
  if (prefs.HasKey(kOwnKey)) {
    record.character = ReadOwn(prefs.GetString(kOwnKey));
    if (!record.character) log::Warning("The profile's record of the own character in room {} is unreadable", room);
  }
  if (prefs.HasKey(kVitalsKey)) {
    if (auto vitals = ReadVitals(prefs.GetString(kVitalsKey))) {
      record.vitals = std::move(*vitals);
    } else {
      log::Warning("The profile's record of the characters' hit points in room {} is unreadable", room);
    }
  }
  return record;
}

void MatchRecord::StoreMatch(Preferences& prefs) const {
  prefs.SetString(kRoomKey, room);
  prefs.SetInt(kSeedKey, seed);
  prefs.SetString(kRosterKey, WriteRoster(roster));
  // Load compares only the room name, so the last match's characters, if left here, would be read
  // as belonging to this one.
  prefs.DeleteKey(kOwnKey);
  prefs.DeleteKey(kVitalsKey);
  prefs.Save();
}

// Does not write the room name, so StoreMatch must have run for this match first. The vitals are
// replaced as a whole: a character missing from the map is gone from the record.
void MatchRecord::StoreCharacters(Preferences& prefs, const Character* own, const std::map<int, Vitals>& vitals) {
  if (own != nullptr) prefs.SetString(kOwnKey, WriteOwn(*own));
  prefs.SetString(kVitalsKey, WriteVitals(vitals));
  prefs.Save();
}

}  // namespace gb

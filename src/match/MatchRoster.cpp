/*
 * Looks players up by scanning one list for their number; a number not in it is ignored or
 * answered as absent. No method here brings a player back in once it is out, short of Reset.
 */
#include "match/MatchRoster.h"

namespace gb {

void MatchRoster::Reset(const std::vector<NetPlayer>& prepared) {
  joinedCount = 0;
  entries.clear();
  for (const NetPlayer& player : prepared) entries.push_back(Entry{player});
}

// The pointer goes into the vector, so it dangles once Reset refills the entries.
MatchRoster::Entry* MatchRoster::Find(int player_id) {
  for (Entry& entry : entries) {
    if (entry.player.number == player_id) return &entry;
  }
  return nullptr;
}

const MatchRoster::Entry* MatchRoster::Find(int player_id) const {
  // The cast picks the non-const overload, which only reads; without it this would call itself
  // forever.
  return const_cast<MatchRoster*>(this)->Find(player_id);
}

bool MatchRoster::MarkJoined(int player_id) {
  Entry* entry = Find(player_id);
  if (entry == nullptr || entry->joined) return false;
  entry->joined = true;
  ++joinedCount;
  return true;
}

bool MatchRoster::IsAlive(int player_id) const {
  const Entry* entry = Find(player_id);
  return entry != nullptr && !entry->died;
}

void MatchRoster::SetDied(int player_id) {
  if (Entry* entry = Find(player_id)) entry->died = true;
}

void MatchRoster::CountOutNotJoined() {
  for (Entry& entry : entries) {
    if (!entry.joined) entry.died = true;
  }
}

int MatchRoster::AliveCount(bool exclude_unjoined) const {
  int alive = 0;
  for (const Entry& entry : entries) {
    if (entry.died) continue;
    // Four entries, one died and another not joined, give 3 without the flag and 2 with it.
    if (exclude_unjoined && !entry.joined) continue;
    ++alive;
  }
  return alive;
}

std::vector<NetPlayer> MatchRoster::Players() const {
  std::vector<NetPlayer> players;
  for (const Entry& entry : entries) players.push_back(entry.player);
  return players;
}

}  // namespace gb

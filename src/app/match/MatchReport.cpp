/*
 * Compares what the clients of one match recorded and turns the result into a JSON line or a
 * readable summary. The first client is the reference: the match's deaths, winner and ranks come
 * from its record, and the others are measured against it. Fault runs the checks in a fixed order
 * and gives the first complaint, which both outputs carry. Nothing is cached, so each call works
 * from the fields as they are then.
 */
#include "app/match/MatchReport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "common/KillerId.h"

namespace gb::app {
namespace {

// Deaths returns a reference, so it needs a list that outlives the call when there are no clients.
const std::vector<MatchDeath> kNoDeaths;

// The time is left out, because two clients may record the same death at slightly different
// moments; Agree judges the times separately.
bool Same(const MatchDeath& a, const MatchDeath& b) { return a.killer == b.killer && a.dead == b.dead; }

int IndexOf(const std::vector<MatchDeath>& list, const MatchDeath& d) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (Same(list[i], d)) return static_cast<int>(i);
  }
  return -1;
}

// A killer above 0 is a player's number, shown with its name when one of the clients has it. Other
// values name a cause; the 0 passed as the dead has no effect there, since Cause compares the two
// only for killers above 0.
std::string Who(const MatchReport& report, int killer) {
  if (killer > 0) {
    for (const MatchClientReport& c : report.clients) {
      if (c.player == killer) return fmt::format("{} ({})", c.name, killer);
    }
    return fmt::format("player {}", killer);
  }
  return MatchDeath::Cause(killer, 0);
}

// To `digits` decimals; dividing by a power of ten keeps the shortest printed form.
double Round(double v, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(v * scale) / scale;
}

}  // namespace

std::string MatchClientReport::HpDigest() const {
  // FNV-1a over the events' own hashes.
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint64_t e : hpHistory) {
    // Shifting takes the bytes lowest first, so the digest doesn't depend on the machine's byte
    // order.
    for (int i = 0; i < 8; ++i) {
      h ^= (e >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  // Leading zeros are kept, so digests always have sixteen digits.
  return fmt::format("{:016x}", h);
}

// Gives the index of the first event that differs from the reference, or -1 when the histories are
// equal. When one history is only the start of the other, the shorter length is the answer: 5 and
// 7 events with the first 5 alike give 5.
int MatchReport::HpDifferenceAt(const MatchClientReport& c) const {
  if (clients.empty()) return -1;
  const std::vector<std::uint64_t>& ref = clients[0].hpHistory;
  const std::size_t n = std::min(ref.size(), c.hpHistory.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (ref[i] != c.hpHistory[i]) return static_cast<int>(i);
  }
  return ref.size() == c.hpHistory.size() ? -1 : static_cast<int>(n);
}

int MatchReport::RefusedHits() const {
  int n = 0;
  for (const MatchClientReport& c : clients) n += c.refusedHits;
  return n;
}

std::uint64_t MatchReport::RefusedCalls() const {
  std::uint64_t n = 0;
  for (const MatchClientReport& c : clients) n += c.refusedCalls;
  return n;
}

// The test for a positive killer comes first, and only there does `dead` matter. A value that fits
// none of the tests counts as "removed".
std::string MatchDeath::Cause(int killer, int dead) {
  if (killer > 0) return killer == dead ? "self" : "player";
  if (killer == KillerId::Gas) return "gas";
  if (killer == KillerId::Fall) return "fall";
  if (KillerId::IsMonster(killer)) return "monster";
  return "removed";
}

const std::vector<MatchDeath>& MatchReport::Deaths() const { return clients.empty() ? kNoDeaths : clients[0].deaths; }

int MatchReport::Winner() const { return clients.empty() ? 0 : clients[0].winner; }

// With four players, deaths in the order 3, 1, 4 and winner 2, player 3 gets rank 4, player 1 rank
// 3, player 4 rank 2 and player 2 rank 1. The keys are text because the map goes straight into the
// JSON as an object.
std::map<std::string, int> MatchReport::Ranks() const {
  // The first to die is last; each later death one better; the one left standing first.
  std::map<std::string, int> ranks;
  int next = players;
  for (const MatchDeath& d : Deaths()) {
    const std::string key = std::to_string(d.dead);
    // A player recorded dead twice keeps the place of the first death.
    if (ranks.count(key) != 0) continue;
    bool in_match = false;
    for (const MatchClientReport& c : clients) in_match = in_match || c.player == d.dead;
    // Only a ranked death moves `next`, so the death of a player who isn't among the clients uses
    // up no place.
    if (in_match) ranks[key] = next--;
  }
  // Written last, so it replaces a place the winner may have received from a recorded death.
  if (Winner() > 0) ranks[std::to_string(Winner())] = 1;
  return ranks;
}

// Counts the other players' deaths within the window, earlier or later. With a window of 1 second
// and deaths at 10.0, 10.6 and 11.8, the first two have one neighbour each and the last has none.
// A player without a death gets 0.
int MatchReport::ConcurrentDeaths(int dead) const {
  const std::vector<MatchDeath>& deaths = Deaths();
  for (const MatchDeath& d : deaths) {
    if (d.dead != dead) continue;
    int n = 0;
    for (const MatchDeath& other : deaths) {
      if (other.dead != dead && std::fabs(other.t - d.t) <= concurrentWindow) ++n;
    }
    return n;
  }
  return 0;
}

double MatchReport::FirstDeathSeconds() const { return Deaths().empty() ? 0.0 : Deaths().front().t; }

double MatchReport::EndSeconds() const { return Deaths().empty() ? 0.0 : Deaths().back().t; }

bool MatchReport::GasDecided() const {
  return std::any_of(Deaths().begin(), Deaths().end(), [](const MatchDeath& d) { return d.killer == KillerId::Gas; });
}

// A player without a recorded death is credited with the time of the last death, not with the
// length of the game.
double MatchReport::SurvivedSeconds(int player) const {
  for (const MatchDeath& d : Deaths()) {
    if (d.dead == player) return d.t;
  }
  return EndSeconds();
}

// Stops at the first disagreement and describes it in `why`, which may be null when only the
// answer is wanted.
bool MatchReport::Agree(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (clients.empty()) return fail("no clients");
  const MatchClientReport& ref = clients[0];
  for (const MatchClientReport& c : clients) {
    if (const int at = HpDifferenceAt(c); at >= 0) {
      return fail(fmt::format("{}'s hit-point history differs from {}'s from event {} on", c.name, ref.name, at));
    }
    if (c.winner != ref.winner) {
      return fail(fmt::format("{} saw winner {}, {} saw winner {}", ref.name, ref.winner, c.name, c.winner));
    }
    if (c.levelHash != ref.levelHash) return fail(fmt::format("{} built another level than {}", c.name, ref.name));
    if (c.deaths.size() != ref.deaths.size()) {
      return fail(fmt::format("{} saw {} deaths, {} saw {}", ref.name, ref.deaths.size(), c.name, c.deaths.size()));
    }
    // Once this pass succeeds, IndexOf finds each of the reference's deaths in this client's list,
    // so the indexes below can't be -1 when they are cast.
    for (const MatchDeath& d : ref.deaths) {
      if (IndexOf(c.deaths, d) < 0) {
        return fail(fmt::format("{} did not see {} killed by {}", c.name, d.dead, d.killer));
      }
    }
    // Every pair the two order differently must be concurrent on both.
    for (std::size_t i = 0; i < ref.deaths.size(); ++i) {
      for (std::size_t j = i + 1; j < ref.deaths.size(); ++j) {
        const int ci = IndexOf(c.deaths, ref.deaths[i]);
        const int cj = IndexOf(c.deaths, ref.deaths[j]);
        if (ci < cj) continue;
        const double on_ref = std::fabs(ref.deaths[j].t - ref.deaths[i].t);
        const double on_c =
            std::fabs(c.deaths[static_cast<std::size_t>(ci)].t - c.deaths[static_cast<std::size_t>(cj)].t);
        // Suppose the window is 0.5 and the reference has A at 20.0 and B at 20.3, while this
        // client has B at 20.1 and A at 20.4. Both gaps are 0.3, so the swap passes; a gap of 0.7
        // on either side would fail.
        if (on_ref > concurrentWindow || on_c > concurrentWindow) {
          return fail(fmt::format("{} and {} saw the deaths of {} and {} in another order", ref.name, c.name,
                                  ref.deaths[i].dead, ref.deaths[j].dead));
        }
      }
    }
  }
  return true;
}

bool MatchReport::RanksValid(std::string* why) const {
  auto fail = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (Winner() <= 0) return fail("no winner");
  const std::map<std::string, int> ranks = Ranks();
  std::set<int> seen;
  for (const MatchClientReport& c : clients) {
    const auto it = ranks.find(std::to_string(c.player));
    if (it == ranks.end()) return fail(fmt::format("{} neither died nor won", c.name));
    // The insert reports false when the rank is already in the set.
    if (!seen.insert(it->second).second) return fail(fmt::format("rank {} given twice", it->second));
  }
  // The ranks are known to differ by now, so the set's size equals the number of clients.
  if (static_cast<int>(seen.size()) != players)
    return fail(fmt::format("{} ranks for {} players", seen.size(), players));
  // What each player's own panel shows: its place in the order of deaths; deaths at the
  // same moment are seen in either order, so their places may be swapped.
  for (const MatchClientReport& c : clients) {
    // The loop above found a rank for each client, so at() can't throw here.
    const int rank = ranks.at(std::to_string(c.player));
    // A player of rank 5 with two concurrent deaths may show 3 to 7 on its panel; the winner gets
    // no leeway.
    const int slack = c.player == Winner() ? 0 : ConcurrentDeaths(c.player);
    if (c.rank < rank - slack || c.rank > rank + slack) {
      return fail(fmt::format("{}'s result panel shows rank {}, its place is {}", c.name, c.rank, rank));
    }
  }
  return true;
}

// A fault already stored in the report goes before the checks, and an empty result means that none
// was found.
std::string MatchReport::Fault() const {
  if (!fault.empty()) return fault;
  std::string why;
  if (!Agree(&why)) return "clients disagree: " + why;
  // Ranks skips the deaths of players who aren't among the clients, so its places are checked only
  // when there are no foreign players.
  if (foreignPlayers == 0 && !RanksValid(&why)) return "ranks: " + why;
  if (const int refused = RefusedHits(); refused > 0) {
    return fmt::format("{} hit(s) refused as implausible by the game's own clients", refused);
  }
  if (const std::uint64_t refused = RefusedCalls(); refused > 0) {
    std::string last;
    // Keeps the reason of the last client in the list that has refused calls.
    for (const MatchClientReport& c : clients) last = c.refusedCalls > 0 ? c.refusedCallReason : last;
    return fmt::format("{} remote call(s) outside their declared ranges among the game's own clients (last: {})",
                       refused, last);
  }
  for (const MatchClientReport& c : clients) {
    // A cut link is accepted only if the client resumed at least once, kept its seat and is in its
    // character.
    if (c.linkCutSeconds > 0.0 && (c.resumes == 0 || c.seatLost || !c.inCharacter)) {
      return fmt::format("player {} did not get back into its character after its link was cut", c.player);
    }
  }
  return "";
}

std::string MatchReport::ToJsonLine() const {
  nlohmann::json j;
  j["match"] = index;
  j["seed"] = seed;
  j["players"] = players;
  j["winner"] = Winner();
  j["agree"] = Agree();
  j["ranks"] = Ranks();
  // Starting from an empty object, or an empty array for the lists below, prints {} or [] instead
  // of null when nothing is added.
  nlohmann::json hashes = nlohmann::json::object();
  for (const MatchClientReport& c : clients) hashes[std::to_string(c.player)] = c.levelHash;
  j["levelHash"] = hashes;
  nlohmann::json deaths = nlohmann::json::array();
  for (const MatchDeath& d : Deaths()) {
    deaths.push_back(
        {{"t", Round(d.t, 2)}, {"killer", d.killer}, {"dead", d.dead}, {"cause", MatchDeath::Cause(d.killer, d.dead)}});
  }
  j["deaths"] = deaths;
  j["gameSeconds"] = Round(gameSeconds, 2);
  j["wallSeconds"] = Round(wallSeconds, 3);
  j["clientFrameMs"] = {{"mean", Round(clientFrameMeanMs, 4)},
                        {"peak", Round(clientFramePeakMs, 4)},
                        {"worst", Round(clientFrameWorstMs, 4)}};
  j["refusedHits"] = RefusedHits();
  j["foreignPlayers"] = foreignPlayers;
  nlohmann::json list = nlohmann::json::array();
  for (const MatchClientReport& c : clients) {
    nlohmann::json own_deaths = nlohmann::json::array();
    for (const MatchDeath& d : c.deaths)
      own_deaths.push_back({{"t", Round(d.t, 2)}, {"killer", d.killer}, {"dead", d.dead}});
    list.push_back({{"player", c.player},
                    {"deaths", own_deaths},
                    {"hpEvents", c.hpHistory.size()},
                    {"hpDigest", c.HpDigest()},
                    {"hpDiffersAt", HpDifferenceAt(c)},
                    {"refusedHits", c.refusedHits},
                    {"name", c.name},
                    {"personality", std::string(BotTraits::Name(c.personality))},
                    {"skill", c.skill},
                    {"panelRank", c.rank},
                    {"kills", c.kills},
                    {"bytesUpPerSecond", Round(c.bytesUpPerSecond, 1)},
                    {"bytesDownPerSecond", Round(c.bytesDownPerSecond, 1)},
                    {"messagesUpPerSecond", Round(c.messagesUpPerSecond, 2)},
                    {"messagesDownPerSecond", Round(c.messagesDownPerSecond, 2)}});
    // Only clients whose link was cut carry this entry.
    if (c.linkCutSeconds > 0.0) {
      list.back()["linkCut"] = {{"seconds", Round(c.linkCutSeconds, 2)},
                                {"resumes", c.resumes},
                                {"seatLost", c.seatLost},
                                {"inCharacter", c.inCharacter}};
    }
  }
  j["clients"] = list;
  if (newcomer > 0) {
    const std::map<std::string, int> ranks = Ranks();
    const auto rank = ranks.find(std::to_string(newcomer));
    int skill = 0;
    for (const MatchClientReport& c : clients) skill = c.player == newcomer ? c.skill : skill;
    j["newcomer"] = {{"player", newcomer},
                     {"skill", skill},
                     {"survivedSeconds", Round(SurvivedSeconds(newcomer), 2)},
                     {"rank", rank != ranks.end() ? rank->second : 0}};
  }
  const std::string f = Fault();
  // The key is present only when there is a fault.
  if (!f.empty()) j["fault"] = f;
  return j.dump();
}

std::string MatchReport::Summary() const {
  // The text counts matches from 1, while the JSON line writes the index as it is.
  std::string out = fmt::format("match {} (seed {}, {} players): ", index + 1, seed, players);
  const int winner = Winner();
  out += winner > 0 ? fmt::format("{} won", Who(*this, winner)) : std::string("no winner");
  out += fmt::format(
      " after {:.0f} game seconds ({:.1f} s wall, {:.1f}x real time; a client's frame {:.2f} ms, "
      "{:.2f} ms at the peak)\n",
      gameSeconds, wallSeconds, wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0, clientFrameMeanMs,
      clientFramePeakMs);
  // The deaths by cause at a glance, then one by one.
  std::map<std::string, int> byCause;
  for (const MatchDeath& d : Deaths()) ++byCause[MatchDeath::Cause(d.killer, d.dead)];
  if (!byCause.empty()) {
    std::string tally;
    const std::map<std::string, const char*> words{{"player", "by players"},   {"self", "by their own shots"},
                                                   {"gas", "in the gas"},      {"fall", "by a fall"},
                                                   {"monster", "by monsters"}, {"removed", "removed"}};
    for (const auto& [cause, n] : byCause) {
      const auto word = words.find(cause);
      tally += fmt::format("{}{} {}", tally.empty() ? "" : ", ", n, word != words.end() ? word->second : cause.c_str());
    }
    // Fractions of a second are dropped: 125.7 game seconds print as 2:05.
    out += fmt::format("  {} deaths by cause: {}; the match lasted {}:{:02d} of game time\n", Deaths().size(), tally,
                       static_cast<int>(gameSeconds) / 60, static_cast<int>(gameSeconds) % 60);
  }
  for (const MatchDeath& d : Deaths()) {
    const std::string cause = MatchDeath::Cause(d.killer, d.dead);
    // Only here is there another player to name; deaths by one's own shots take the other branch,
    // with the cause "self".
    if (cause == "player") {
      out += fmt::format("  {:6.1f}s  {} killed {}\n", d.t, Who(*this, d.killer), Who(*this, d.dead));
    } else {
      out += fmt::format("  {:6.1f}s  {} died: {}\n", d.t, Who(*this, d.dead), cause);
    }
  }
  const std::string f = Fault();
  if (!f.empty()) out += "  FAULT: " + f + "\n";
  return out;
}

}  // namespace gb::app

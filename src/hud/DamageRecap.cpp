/*
 * Hits are stored one by one and merged only on request: Summary folds them into one line per
 * source and weapon, and Total adds up those lines, so both see the same window.
 */
#include "hud/DamageRecap.h"

#include <algorithm>

namespace gb {

void DamageRecap::Record(double time, const std::string& source, const std::string& weapon, float amount) {
  // Written as a negation so that NaN is dropped too; it would spoil the sums and the sort.
  if (!(amount > 0.0f)) return;
  std::erase_if(hits_, [&](const Hit& h) { return h.time <= time - kWindow; });
  hits_.push_back(Hit{time, source, weapon, amount});
}

std::vector<DamageRecap::Line> DamageRecap::Summary(double now) const {
  std::vector<Line> lines;
  for (const Hit& h : hits_) {
    // Record prunes only when a hit arrives, so expired ones can remain.
    if (h.time <= now - kWindow || h.time > now) continue;
    auto same = std::find_if(lines.begin(), lines.end(),
                             [&](const Line& l) { return l.source == h.source && l.weapon == h.weapon; });
    if (same == lines.end()) {
      lines.push_back(Line{h.source, h.weapon, h.amount, 1});
    } else {
      same->amount += h.amount;
      ++same->hits;
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.amount > b.amount; });
  return lines;
}

float DamageRecap::Total(double now) const {
  float total = 0.0f;
  for (const Line& l : Summary(now)) total += l.amount;
  return total;
}

}  // namespace gb

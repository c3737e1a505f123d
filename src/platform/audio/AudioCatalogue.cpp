/*
 * Holds the process-wide table, built on first access and filled by copying on the first Use, and
 * searches it by name in order, so the earliest of duplicate names wins.
 */
#include "platform/audio/AudioCatalogue.h"

#include <mutex>

namespace gb {

namespace {

AudioCatalogue& Shared() {
  static AudioCatalogue catalogue;
  return catalogue;
}

}  // namespace

const AudioCatalogue& AudioCatalogue::InUse() { return Shared(); }

void AudioCatalogue::Use(const AudioCatalogue& catalogue) {
  static std::once_flag once;
  std::call_once(once, [&] { Shared() = catalogue; });
}

const AudioItem* AudioCatalogue::FindItem(std::string_view name) const {
  // The result points into the vector; a later Add may invalidate it.
  for (const auto& i : items_) {
    if (i.name == name) return &i;
  }
  return nullptr;
}

const Playlist* AudioCatalogue::FindPlaylist(std::string_view name) const {
  for (const auto& p : playlists_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

}  // namespace gb

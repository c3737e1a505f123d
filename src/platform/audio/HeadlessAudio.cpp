/*
 * Copies each started voice into a history that outlives it, so plays can still be counted by item
 * name after they stop.
 */
#include "platform/audio/HeadlessAudio.h"

#include <algorithm>

namespace gb {

void HeadlessAudio::OnVoiceStart(const AudioVoice& voice) {
  history_.push_back({voice.handle, voice.item->name, voice.position, voice.wasAttached, voice.item->loop, voice.gain});
}

int HeadlessAudio::CountPlays(std::string_view item) const {
  return static_cast<int>(
      std::count_if(history_.begin(), history_.end(), [&](const AudioPlayRecord& r) { return r.item == item; }));
}

}  // namespace gb

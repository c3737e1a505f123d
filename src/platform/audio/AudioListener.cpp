/*
 * Makes its object the client's listener while enabled, if there is audio.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"

namespace gb {

void AudioListener::OnEnable() {
  if (auto* audio = client().Find<IAudio>()) audio->SetListener(&gameObject());
}

void AudioListener::OnDisable() {
  auto* audio = client().Find<IAudio>();
  // Another listener may have taken over since, and must stay.
  if (audio != nullptr && audio->Listener() == &gameObject()) audio->SetListener(nullptr);
}

}  // namespace gb

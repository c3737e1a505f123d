/*
 * Sends or receives one bool per name in `bools`, so both ends need the same list in the same
 * order.
 */
#include "platform/anim/AnimatorSync.h"

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetStream.h"

namespace gb {

void AnimatorSync::Awake() { animator_ = gameObject().GetComponent<Animator>(); }

void AnimatorSync::OnNetSerialize(NetStream& stream) {
  for (const std::string& name : bools) {
    if (stream.IsWriting()) {
      // A missing animator still sends false, which keeps the later values in step.
      stream.SendNext(animator_ != nullptr && animator_->GetBool(name));
      continue;
    }
    const bool value = stream.ReceiveNext<bool>();
    if (stream.Failed()) return;
    if (animator_ != nullptr) animator_->SetBool(name, value);
  }
}

}  // namespace gb

#pragma once
// ActionCoolDowns: the roll and first-aid cool-downs. The HUD's action buttons keep them,
// because they show them running and a bot reads them there as a player would; the local
// player control asks before it acts and starts them after. The control knows them only
// through this interface, so characters never name a HUD class; the scene builder hands
// the HUD's implementation to the control (PlayerHudLink).
#include "platform/engine/Component.h"

namespace gb {

class ActionCoolDowns : public Component {
 public:
  virtual bool RollCoolingDown() const = 0;
  virtual bool FirstAidCoolingDown() const = 0;
  virtual void RollStartCoolDown(float duration) = 0;
  virtual void FirstAidCoolDown(float duration) = 0;
};

}  // namespace gb

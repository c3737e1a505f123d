/*
 * Resolves hit events through the client, so raisers and listeners share one object.
 */
#include "characters/HitEvents.h"

#include "platform/engine/Client.h"

namespace gb {

HitEvents& HitEvents::Of(Client& client) { return client.Get<HitEvents>(); }

}  // namespace gb

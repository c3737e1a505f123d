/*
 * Looks for a store on the client first and builds a file store in the default folder only when
 * none is found.
 */
#include "platform/prefs/Preferences.h"

#include <memory>

#include "platform/engine/Client.h"
#include "platform/prefs/FilePreferences.h"

namespace gb {

Preferences& Preferences::Of(Client& client) {
  if (auto* installed = client.Find<Preferences>()) return *installed;
  return client.Install<Preferences>(std::make_unique<FilePreferences>(FilePreferences::DefaultFolder()));
}

}  // namespace gb

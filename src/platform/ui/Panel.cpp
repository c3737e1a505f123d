/*
 * Show() switches the object itself, while Shown() also depends on its parents.
 */
#include "platform/ui/Panel.h"

#include "platform/engine/GameObject.h"

namespace gb {

bool Panel::Shown() const { return gameObject().ActiveInHierarchy(); }

void Panel::Show(bool show) { gameObject().SetActive(show); }

}  // namespace gb

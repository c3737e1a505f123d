#pragma once
// Panel: a coloured background area that groups other elements. It is shown and hidden by
// switching its object on and off (GameObject::SetActive); Shown() reads that back.
#include "platform/ui/Graphic.h"

namespace gb {

class Panel : public Graphic {
 public:
  Panel() { color_ = Vec4(0.08f, 0.09f, 0.12f, 0.75f); }
  bool Shown() const;
  void Show(bool show);
};

}  // namespace gb

/*
 * Finds a descendant by name through recursion; a match deep under an earlier child wins over a
 * later direct child.
 */
#include "data/TransformExt.h"

#include "platform/engine/GameObject.h"

namespace gb {

Transform* TransformExt::DeepFind(const Transform& trans, std::string_view child_name) {
  for (Transform* child : trans.Children()) {
    if (child->gameObject().Name() == child_name) return child;
    if (Transform* found = DeepFind(*child, child_name)) return found;
  }
  return nullptr;
}

}  // namespace gb

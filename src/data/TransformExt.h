#pragma once
// Hierarchy search shared by the game code.
#include <string_view>

namespace gb {

class Transform;

struct TransformExt {
  TransformExt() = delete;

  // The first object named exactly `child_name` below `trans` (not `trans` itself), depth
  // first: each direct child in order, then that child's own subtree. Null when none matches.
  static Transform* DeepFind(const Transform& trans, std::string_view child_name);
};

}  // namespace gb

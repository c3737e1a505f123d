#pragma once
// The nickname rules of the menu and the settings: white space around the name is cut
// off; an empty name and a name that begins with a digit are refused (no other rule, no
// length limit beyond the fields' own).
#include <string>

namespace gb {

class Nickname {
 public:
  static std::string Trim(const std::string& text);
  // The refusal shown to the player, or null when `trimmed` is a valid nickname.
  static const char* Error(const std::string& trimmed);
};

}  // namespace gb

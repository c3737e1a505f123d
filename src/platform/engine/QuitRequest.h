#pragma once
// QuitRequest: a client's wish to end the program (a menu's quit button). The frame loop
// that runs the client looks at it after each frame; headless runs may ignore it.
namespace gb {

struct QuitRequest {
  bool requested = false;
};

}  // namespace gb

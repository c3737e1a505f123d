#pragma once
// Text that came from outside (a peer's nickname, version, room or call name) made safe
// for one log line: control bytes, DEL and the C1 controls a terminal obeys are written as
// \xNN, so a newline cannot forge a second line nor an escape sequence repaint the
// operator's terminal; long texts are cut at max_bytes (and marked "...").
#include <cstddef>
#include <string>
#include <string_view>

namespace gb {

std::string Printable(std::string_view text, std::size_t max_bytes = 64);

}  // namespace gb

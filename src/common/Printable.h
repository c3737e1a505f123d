#pragma once
// Text that came from outside (a peer's nickname, version, room or call name) made safe
// for one log line or another player's screen.
//
// Printable: control bytes, DEL and the C1 controls a terminal obeys are written as \xNN,
// so a newline cannot forge a second line nor an escape sequence repaint the operator's
// terminal; bytes that are not UTF-8 are written as \xNN too, and the bidirectional
// controls that reorder what follows them (U+202E and its kin) as \u{NNNN}, so a name
// cannot reverse the rest of the line; long texts are cut at max_bytes (on a character's
// boundary, and marked "...").
//
// UnsafeTextReason: why a text may not be a name at all (the first offending character, for
// the player), or empty when it may.
#include <cstddef>
#include <string>
#include <string_view>

namespace gb {

std::string Printable(std::string_view text, std::size_t max_bytes = 64);
std::string UnsafeTextReason(std::string_view text);

}  // namespace gb

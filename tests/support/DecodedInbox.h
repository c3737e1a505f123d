#pragma once
// What a hand-driven test peer has received, decoded, with look-ups by message kind.
#include <variant>
#include <vector>

#include "platform/net/wire/Codec.h"

namespace gb::test {

class DecodedInbox {
 public:
  // The last message of kind M that arrived, or null.
  template <class M>
  const M* Last() const {
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
      if (const M* m = std::get_if<M>(&it->message)) return m;
    }
    return nullptr;
  }
  template <class M>
  int Count() const {
    int n = 0;
    for (const auto& d : received) n += std::holds_alternative<M>(d.message) ? 1 : 0;
    return n;
  }

  std::vector<wire::Decoded> received;
};

}  // namespace gb::test

#include "support/GasboundBinary.h"

namespace gb::test {

const char* GasboundBinary() { return GASBOUND_BINARY; }

}  // namespace gb::test

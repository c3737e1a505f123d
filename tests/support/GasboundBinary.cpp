/*
 * Hands tests two paths that the build supplies as macros.
 */
#include "support/GasboundBinary.h"

namespace gb::test {

const char* GasboundBinary() { return GASBOUND_BINARY; }
const char* SourceDir() { return GASBOUND_SOURCE_DIR; }

}  // namespace gb::test

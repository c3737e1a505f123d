#pragma once
// The path of the `gasbound` executable of this build, for tests that run it as its own
// process, and the checkout it was built from.
namespace gb::test {

const char* GasboundBinary();
// The checkout's top folder (scripts/, .clang-format), for tests of the scripts.
const char* SourceDir();

}  // namespace gb::test

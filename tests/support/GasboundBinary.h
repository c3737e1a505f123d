#pragma once
// The path of the `gasbound` executable of this build, for tests that run it as its own
// process.
namespace gb::test {

const char* GasboundBinary();

}  // namespace gb::test

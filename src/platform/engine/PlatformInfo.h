#pragma once
// The name of the platform the program runs on, as the game reports it to the account
// service ("Linux", "Windows", "OSX").
namespace gb {

constexpr const char* PlatformName() {
#if defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "OSX";
#else
  return "Linux";
#endif
}

}  // namespace gb

// The tests of this folder open real windows with Mesa's software OpenGL driver. Mesa
// leaves a few small allocations behind from inside the driver module, which it has
// unloaded by the time the leak check runs, so they cannot be suppressed by name; the
// leak check is off for this executable only (AddressSanitizer's other checks stay on).
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

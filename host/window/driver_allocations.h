// The system's display drivers (the X connection's helpers, the GL driver
// SDL loads) keep a few allocations for the life of the process, and unload
// before the leak checker could name them. While one of these scopes lives,
// what is allocated is not counted as the panel's. It wraps only the calls
// that hand work to the drivers and run none of the panel's own code: opening
// the window and its renderer, presenting a frame, reading one back.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace panel {

class DriverAllocations {
 public:
#if defined(__SANITIZE_ADDRESS__)
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#else
  DriverAllocations() {}
  ~DriverAllocations() {}
#endif
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
};

}  // namespace panel

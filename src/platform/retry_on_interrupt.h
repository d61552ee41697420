#pragma once

#include <cerrno>

namespace quilmar::platform {

// Makes a system call again for as long as it fails with EINTR (a signal came before it did
// anything); returns its last result, errno telling the cause of a failure. Never for close:
// after EINTR the descriptor is gone and may already be reused.
template <typename SystemCall>
auto retryOnInterrupt(SystemCall call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace quilmar::platform

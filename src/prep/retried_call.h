// A system call made again while it is interrupted by a signal before it did anything.
#pragma once

#include <cerrno>

namespace quilmar::prep {

template <typename Call>
auto retriedOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace quilmar::prep

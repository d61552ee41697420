// The benchmarks' drawing generators: a buffer written out whole, or the tool ends.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

namespace quilmar::bench {

inline void writeAllOrExit(int fd, std::string_view bytes, const char* tool) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::perror(tool);
      std::exit(1);
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace quilmar::bench

#include "platform/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/retry_on_interrupt.h"

namespace quilmar::platform {

namespace {

constexpr int kWriteAttempts = 3;
// "Try again" right after the descriptor was reported ready, this many times in a row: it is
// not going to be ready, and the transfer fails rather than holding the program for good.
constexpr int kReadyButRefused = 1000;

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits until `fd` is ready for `events`; false when it cannot be waited for.
bool awaitReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  return retryOnInterrupt([&] { return ::poll(&ready, 1, -1); }) > 0;
}

}  // namespace

bool writeWhole(int fd, std::string_view bytes) {
  int failures = 0;
  int refusals = 0;
  while (!bytes.empty()) {
    const ssize_t put = retryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (put > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      failures = refusals = 0;
      continue;
    }
    if (put < 0 && wouldBlock(errno) && ++refusals < kReadyButRefused &&
        awaitReady(fd, POLLOUT)) {
      continue;
    }
    if (++failures == kWriteAttempts) return false;
  }
  return true;
}

std::optional<std::size_t> readSome(int fd, char* into, std::size_t count) {
  for (int refusals = 0;;) {
    const ssize_t got = retryOnInterrupt([&] { return ::read(fd, into, count); });
    if (got >= 0) return static_cast<std::size_t>(got);
    if (!wouldBlock(errno) || ++refusals == kReadyButRefused || !awaitReady(fd, POLLIN)) {
      return std::nullopt;
    }
  }
}

}  // namespace quilmar::platform

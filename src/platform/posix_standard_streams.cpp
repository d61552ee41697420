#include "platform/posix_standard_streams.h"

#include <unistd.h>

#include "platform/retry_on_interrupt.h"

namespace quilmar::platform {

PosixStandardStreams::PosixStandardStreams()
    : inputIsTerminal_(::isatty(STDIN_FILENO) == 1),
      outputIsTerminal_(::isatty(STDOUT_FILENO) == 1) {}

std::optional<unsigned char> PosixStandardStreams::readByte() {
  unsigned char byte = 0;
  const ssize_t got = retryOnInterrupt([&] { return ::read(STDIN_FILENO, &byte, 1); });
  if (got == 1) return byte;
  return std::nullopt;
}

void PosixStandardStreams::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put =
        retryOnInterrupt([&] { return ::write(STDOUT_FILENO, bytes.data(), bytes.size()); });
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace quilmar::platform

/*
 * Serves standard input and output straight from their descriptors, with the isatty answers taken
 * once, at construction.
 */
#include "platform/posix_standard_streams.h"

#include <poll.h>
#include <unistd.h>

#include "platform/descriptor_io.h"

namespace quilmar::platform {

PosixStandardStreams::PosixStandardStreams()
    : inputIsTerminal_(::isatty(STDIN_FILENO) == 1),
      outputIsTerminal_(::isatty(STDOUT_FILENO) == 1) {}

std::optional<unsigned char> PosixStandardStreams::readByte() {
  char byte = 0;
  // The end of the input and a failed read both give nothing.
  if (readSome(STDIN_FILENO, &byte, 1).value_or(0) != 1) return std::nullopt;
  return static_cast<unsigned char>(byte);
}

bool PosixStandardStreams::inputWaiting() {
  // Timeout 0 looks without waiting; a hang-up counts as waiting input too.
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  // A failing poll cannot tell: the read that follows will.
  return ::poll(&ready, 1, 0) != 0;
}

void PosixStandardStreams::write(std::string_view bytes) { writeWhole(STDOUT_FILENO, bytes); }

}  // namespace quilmar::platform

#pragma once

#include <optional>
#include <string_view>

namespace quilmar::platform {

// The process's standard input and output as byte streams.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  // Whether each stream is a terminal; asked once, at start.
  virtual bool inputIsTerminal() const = 0;
  virtual bool outputIsTerminal() const = 0;

  // The next byte of standard input; nothing at its end (or when it cannot be read).
  virtual std::optional<unsigned char> readByte() = 0;
  // Whether readByte would answer at once (a byte, or the end) rather than wait for more.
  virtual bool inputWaiting() { return true; }
  // Writes all of `bytes`; a failure is not reported (nobody could be told).
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace quilmar::platform

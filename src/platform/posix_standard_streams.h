#pragma once

#include "platform/standard_streams.h"

namespace quilmar::platform {

// File descriptors 0 and 1. Input is read a byte per call, so that nothing past the line that
// is asked for is taken from the stream.
class PosixStandardStreams final : public StandardStreams {
 public:
  PosixStandardStreams();

  bool inputIsTerminal() const override { return inputIsTerminal_; }
  bool outputIsTerminal() const override { return outputIsTerminal_; }
  std::optional<unsigned char> readByte() override;
  bool inputWaiting() override;
  void write(std::string_view bytes) override;

 private:
  bool inputIsTerminal_;
  bool outputIsTerminal_;
};

}  // namespace quilmar::platform

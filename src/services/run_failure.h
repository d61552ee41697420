#pragma once

#include <cstdint>
#include <string_view>

namespace quilmar {

// Where in the conversion's own code the failing service was invoked. `offset` is fixed per call
// site and the same in every run; `area` is a number of this run's code area.
struct Location {
  std::uint16_t area = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const Location&, const Location&) = default;
};

enum class FailureKind { Numbered, Break };

// The one failure type of the program. Nothing catches it but the outermost frame (RunError),
// except the console input, which retries a typed item that cannot be stored.
class RunFailure {
 public:
  RunFailure(FailureKind kind, std::uint8_t number, Location location)
      : kind_(kind), number_(number), location_(location) {}

  FailureKind kind() const { return kind_; }
  std::uint8_t number() const { return number_; }
  Location location() const { return location_; }

 private:
  FailureKind kind_;
  std::uint8_t number_;
  Location location_;
};

// Raises a Numbered failure located at the conversion call in progress (see call_site.h).
[[noreturn]] void raiseFailure(int number);
// Raises a Break failure: the interrupt key was read while the name was typed.
[[noreturn]] void raiseBreak();

// The text of `number` in the message store; "Unprintable error" for a number without its own.
std::string_view messageText(int number);

}  // namespace quilmar

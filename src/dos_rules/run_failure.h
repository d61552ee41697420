#pragma once

#include <cstdint>
#include <string_view>

namespace quilmar {

// Where in the conversion's own code the failing service was invoked. `offset` is that of the
// place (place.h), the same in every run; `area` is a number of this run's code area.
struct Location {
  std::uint16_t area = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const Location&, const Location&) = default;
};

// The failure numbers, each with its text in the message store (message_store.cpp).
enum class Failure : std::uint8_t {
  None = 0,  // no failure: what a check that finds nothing wrong gives
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  DivisionByZero = 11,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  DiskFull = 61,
  InputPastEndOfFile = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  PathFileAccessError = 75,
  PathNotFound = 76,
  Unprintable = 255,
};

enum class FailureKind { Numbered, Break };

// The one failure type of the program. Nothing catches it but the outermost frame (RunError),
// the conversion's way to the services, which locates it (call_site.h), and the console input,
// which retries a typed item that cannot be stored.
class RunFailure {
 public:
  RunFailure(FailureKind kind, std::uint8_t number) : kind_(kind), number_(number) {}

  FailureKind kind() const { return kind_; }
  std::uint8_t number() const { return number_; }
  bool is(Failure failure) const {
    return kind_ == FailureKind::Numbered && number_ == static_cast<std::uint8_t>(failure);
  }
  // This run's area and the offset of the conversion's call the failure left through (0 while
  // it has left through none).
  Location location() const;
  bool hasSite() const { return hasSite_; }
  // Gives the failure the place of offset `offset`, unless it has one already.
  void locateAt(std::uint16_t offset);

 private:
  friend struct PlacedFailure;  // tests make failures with a whole location (tests/support)

  FailureKind kind_;
  std::uint8_t number_;
  Location location_;
  bool hasSite_ = false;
};

// Raises a Numbered failure; the conversion's call it leaves through gives it its location.
[[noreturn]] void raiseFailure(Failure failure);
// Raises a Break failure: the interrupt key was read while the name was typed.
[[noreturn]] void raiseBreak();

// The text of `number` in the message store; "Unprintable error" for a number without its own.
std::string_view messageText(int number);
inline std::string_view messageText(Failure failure) {
  return messageText(static_cast<int>(failure));
}

}  // namespace quilmar

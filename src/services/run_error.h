#pragma once

#include <functional>
#include <optional>

#include "services/console.h"
#include "dos_rules/run_failure.h"
#include "services/text_file.h"

namespace quilmar {

// The outermost frame of the program, and the only place a RunFailure is caught. It runs the
// job and ends every way through one end sequence: the open channels closed with their buffered
// lines written out, the closing prompt after a failure or a break at an interactive console,
// the screen handed back. The exit status is always 0.
class RunError {
 public:
  enum class EndCause { Normal, Failure, Break };

  // The module name of the report: seven letters and a blank.
  static constexpr std::string_view kModuleName = "QUILMAR ";

  RunError(Console& console, TextFile& files) : console_(console), files_(files) {}

  // Runs `job` and the end sequence; returns the exit status.
  int execute(const std::function<void()>& job) noexcept;

  EndCause endCause() const { return endCause_; }

 private:
  void reportFailure(int number, Location location);
  void reportBreak();
  void endProgram() noexcept;

  Console& console_;
  TextFile& files_;
  EndCause endCause_ = EndCause::Normal;
  std::optional<Location> lastReported_;
};

}  // namespace quilmar

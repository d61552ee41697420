#include "services/run_error.h"

#include <new>
#include <string>

#include "dos_rules/run_failure.h"

namespace quilmar {

namespace {

void appendHex4(std::string& out, std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

// A place for what no call of the conversion has located: this run's area, offset 0.
Location unlocated() { return RunFailure(FailureKind::Numbered, 0).location(); }

}  // namespace

int RunError::execute(const std::function<void()>& job) noexcept {
  try {
    try {
      job();
    } catch (const RunFailure& failure) {
      if (failure.kind() == FailureKind::Break) {
        reportBreak();
      } else {
        reportFailure(failure.number(), failure.location());
      }
    } catch (const std::bad_alloc&) {
      // Outside any service call: the conversion's calls locate what fails inside them.
      reportFailure(static_cast<int>(Failure::OutOfMemory), unlocated());
    }
  } catch (...) {
    // A fault of the program itself still ends through the end sequence.
    try {
      reportFailure(static_cast<int>(Failure::Unprintable), unlocated());
    } catch (...) {
    }
  }
  endProgram();
  return 0;
}

void RunError::reportFailure(int number, Location location) {
  endCause_ = EndCause::Failure;
  lastReported_ = location;
  std::string report = "\r\n";
  report += messageText(number);
  report += " in ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  appendHex4(report, location.area);
  report.push_back(':');
  appendHex4(report, location.offset);
  report += "\r\n";
  console_.writeDirect(report);
}

void RunError::reportBreak() {
  endCause_ = EndCause::Break;
  console_.discardTypeAhead();
  console_.writeDirect("*Break*");
}

void RunError::endProgram() noexcept {
  try {
    // A channel whose closing fails is released before the failure is raised, so every channel
    // fails at most once here and the loop ends.
    for (;;) {
      try {
        files_.closeAll();
        break;
      } catch (const RunFailure& failure) {
        reportFailure(failure.number(), lastReported_.value_or(failure.location()));
      }
    }
    if (endCause_ != EndCause::Normal && console_.inputIsConsole() && console_.outputIsConsole()) {
      console_.writeDirect("\r\nHit any key to return to system");
      console_.awaitKeyPress();
      console_.writeDirect("\r\n");
    }
  } catch (...) {
    // The end sequence never throws: the screen is handed back whatever happened.
  }
  console_.restoreScreen();
}

}  // namespace quilmar

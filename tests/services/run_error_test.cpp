// Each way RunError ends, with every console call it makes on the way, byte for byte.
#include "services/run_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_rules/run_failure.h"
#include "services/text_file.h"
#include "support/fake_file_system.h"
#include "support/placed_failure.h"

namespace quilmar {
namespace {

// A console that notes what the failure frame asks of it, one entry per call.
class NotedConsole final : public Console {
 public:
  NotedConsole(bool inputIsConsole, bool outputIsConsole)
      : inputIsConsole_(inputIsConsole), outputIsConsole_(outputIsConsole) {}

  // Entries stand in call order. Most calls are noted by name, but writeDirect notes the bytes
  // themselves, so comparing the whole vector checks the text and its place among the other calls
  // at once. The two console queries are not noted.
  std::vector<std::string> calls;

  bool outputIsConsole() const override { return outputIsConsole_; }
  bool inputIsConsole() const override { return inputIsConsole_; }
  void clearScreen() override { calls.push_back("clearScreen"); }
  void listFiles(std::string_view) override { calls.push_back("listFiles"); }
  void showText(std::string_view) override { calls.push_back("showText"); }
  void showLine(std::string_view) override { calls.push_back("showLine"); }
  std::string readItem(std::string_view) override {
    calls.push_back("readItem");
    return {};
  }
  void writeDirect(std::string_view bytes) override { calls.push_back(std::string(bytes)); }
  void discardTypeAhead() override { calls.push_back("discardTypeAhead"); }
  void awaitKeyPress() override { calls.push_back("awaitKeyPress"); }
  void restoreScreen() noexcept override { calls.push_back("restoreScreen"); }

 private:
  bool inputIsConsole_;
  bool outputIsConsole_;
};

// What the body given to execute does: return, throw a numbered failure, throw a break, or throw a
// failure while a file is still open whose close will fail too.
enum class Job { Normal, Failure, Break, FailureThenFailingClose };

// Segment and offset, which the messages below show as four hexadecimal digits each.
constexpr Location kWhere{0x1234, 0xABCD};
const std::string kNotFound = "\r\nFile not found in module QUILMAR  at address 1234:ABCD\r\n";
const std::string kCloseFault = "\r\nDevice I/O error in module QUILMAR  at address 1234:ABCD\r\n";
const std::string kPrompt = "\r\nHit any key to return to system";

// Runs each way of ending in a fresh frame. The key prompt and the wait appear only when input and
// output are both the console, so redirecting either one drops them. restoreScreen comes last in
// each case.
TEST(RunError, EachEndWithTheConsoleCallsItMakes) {
  using Calls = std::vector<std::string>;
  using Cause = RunError::EndCause;
  // A break discards typed-ahead keys before it writes anything. A failing close adds its own
  // message after the first, with the same address, and the recorded cause stays Failure.
  const struct {
    const char* name;
    Job job;
    bool inputIsConsole;
    bool outputIsConsole;
    Cause cause;
    Calls calls;
  } cases[] = {
      {"normal end", Job::Normal, true, true, Cause::Normal, {"restoreScreen"}},
      {"normal end, redirected", Job::Normal, false, false, Cause::Normal, {"restoreScreen"}},
      {"failure at the console", Job::Failure, true, true, Cause::Failure,
       {kNotFound, kPrompt, "awaitKeyPress", "\r\n", "restoreScreen"}},
      {"failure, output redirected", Job::Failure, true, false, Cause::Failure,
       {kNotFound, "restoreScreen"}},
      {"failure, input redirected", Job::Failure, false, true, Cause::Failure,
       {kNotFound, "restoreScreen"}},
      {"break at the console", Job::Break, true, true, Cause::Break,
       {"discardTypeAhead", "*Break*", kPrompt, "awaitKeyPress", "\r\n", "restoreScreen"}},
      {"break, redirected", Job::Break, false, false, Cause::Break,
       {"discardTypeAhead", "*Break*", "restoreScreen"}},
      {"second failure while closing, at the console", Job::FailureThenFailingClose, true, true,
       Cause::Failure,
       {kNotFound, kCloseFault, kPrompt, "awaitKeyPress", "\r\n", "restoreScreen"}},
      {"second failure while closing, redirected", Job::FailureThenFailingClose, false, false,
       Cause::Failure, {kNotFound, kCloseFault, "restoreScreen"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileSystem files;
    files.setCurrentDirectory("/WORK");
    files.addDirectory("/WORK");
    // Arranged in each run, but it matters only to the job that opens a file.
    files.failClose(1, platform::Fault::DeviceIo);
    TextFile text(files);
    NotedConsole console(c.inputIsConsole, c.outputIsConsole);
    RunError frame(console, text);
    const int status = frame.execute([&] {
      switch (c.job) {
        case Job::Normal:
          return;
        case Job::Failure:
          throw PlacedFailure::make(FailureKind::Numbered, 53, kWhere);
        case Job::Break:
          throw PlacedFailure::make(FailureKind::Break, 0, kWhere);
        case Job::FailureThenFailingClose:
          // The channel is left open on purpose: the throw below leaves it to the frame to close,
          // which is where the arranged device fault strikes.
          text.open("PLAN.PAS", 2, FileMode::Write);
          text.writeLine(2, "program PLAN;");
          throw PlacedFailure::make(FailureKind::Numbered, 53, kWhere);
      }
    });
    // The status is 0 even after a failure or a break, so only endCause tells the ends apart.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(frame.endCause(), c.cause);
    EXPECT_EQ(console.calls, c.calls);
    // No handle may stay open, not even the one whose close reported a fault.
    EXPECT_EQ(files.openHandles(), 0u);
    if (c.job == Job::FailureThenFailingClose) {
      // The channel's buffered line went out before its close failed.
      EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), "program PLAN;\r\n");
    }
  }
}

}  // namespace
}  // namespace quilmar

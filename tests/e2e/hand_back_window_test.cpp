// The hand-back's windows, held open, under tmux at 80 x 25. strace holds the program inside a
// system call of its end while a second signal lands there: a continue that comes after the
// user's modes were given back takes nothing again, and an ending signal that comes while
// another hands the terminal back waits for it. And a terminal whose output is stopped still
// gets its modes back within a bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>

#include "e2e/hand_back_fixture.h"
#include "e2e/program_runner.h"
#include "e2e/syscall_hold.h"
#include "e2e/tmux_session.h"

namespace quilmar::e2e {
namespace {

using std::chrono::milliseconds;

// Each held call lasts this long: the second signal has time to land on a loaded machine.
constexpr milliseconds kHold(2000);
// A hand-back to a terminal that takes nothing waits a quarter of a second per write.
constexpr milliseconds kHandBackBound(5000);

class HandBackWindow : public HandBackFixture {
 protected:
  // A sanitizer build's leak checker cannot stop a program that strace holds.
  void startTyping(const std::string& typed) {
    ASSERT_NO_FATAL_FAILURE(startAndType(typed, "ASAN_OPTIONS=detect_leaks=0 "));
    pid_ = pane_->programPid();
    ASSERT_GT(pid_, 0);
  }
  bool modesGivenBack() { return paneModes() == fileText("before"); }

  int pid_ = 0;
};

struct HeldWindow {
  const char* name;
  int ending;  // 0: Enter, the program's own end
  const char* syscall;
  long number;
  SyscallHold::At at;
  bool modesGivenBack;  // where it is held: the user's modes back already, or not yet
  int landing;          // the signal sent while it is held
};

void PrintTo(const HeldWindow& window, std::ostream* out) {
  *out << window.name;
}

const HeldWindow kHeldWindows[] = {
    // The continue comes between the modes given back and the handlers taken away.
    {"AContinueAfterTheOwnEnd", 0, "ioctl", SYS_ioctl, SyscallHold::At::Exit, true, SIGCONT},
    {"AContinueAfterAnEndingSignal", SIGTERM, "ioctl", SYS_ioctl, SyscallHold::At::Exit, true,
     SIGCONT},
    // The hang-up comes while the terminal's sequences are written, before the modes go back.
    {"AnEndingSignalDuringAnother", SIGTERM, "write", SYS_write, SyscallHold::At::Entry, false,
     SIGHUP},
};

class HeldHandBack : public HandBackWindow, public ::testing::WithParamInterface<HeldWindow> {};

TEST_P(HeldHandBack, GivesTheShellItsModes) {
  const HeldWindow& window = GetParam();
  ASSERT_NO_FATAL_FAILURE(startTyping("PLAN"));
  SyscallHold hold(pid_, window.syscall, window.at, kHold);
  ASSERT_TRUE(hold.attached()) << "strace could not attach (tools/install-test-packages)";
  if (window.ending == 0) {
    pane_->sendKeys({"Enter"});
  } else {
    ASSERT_EQ(::kill(pid_, window.ending), 0);
  }
  ASSERT_TRUE(pane_->waitFor([&](const auto&) {
    return hold.inCall(window.number) && modesGivenBack() == window.modesGivenBack;
  })) << "never held in "
      << window.syscall;
  ASSERT_EQ(::kill(pid_, window.landing), 0);
  ASSERT_TRUE(pane_->waitForText("ENDED")) << pane_->screen();
  EXPECT_EQ(fileText("after"), fileText("before"));
  if (window.ending == 0) {
    EXPECT_EQ(fileText("status"), "0\n");
    EXPECT_NE(pane_->screen().find("THE END"), std::string::npos) << pane_->screen();
  } else {
    // Either signal may be the one that ends it.
    const std::string status = fileText("status");
    EXPECT_TRUE(status == std::to_string(128 + window.ending) + "\n" ||
                status == std::to_string(128 + window.landing) + "\n")
        << status;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, HeldHandBack, ::testing::ValuesIn(kHeldWindows),
                         [](const auto& window) { return std::string(window.param.name); });

// The terminal's output stopped (as by XOFF) for as long as it lives.
class StoppedOutput {
 public:
  explicit StoppedOutput(const std::string& tty)
      : fd_(::open(tty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    stopped_ = fd_ >= 0 && ::tcflow(fd_, TCOOFF) == 0;
  }
  ~StoppedOutput() {
    if (stopped_) ::tcflow(fd_, TCOON);
    if (fd_ >= 0) ::close(fd_);
  }
  StoppedOutput(const StoppedOutput&) = delete;
  StoppedOutput& operator=(const StoppedOutput&) = delete;
  bool stopped() const { return stopped_; }

 private:
  int fd_;
  bool stopped_ = false;
};

TEST_F(HandBackWindow, AnEndingSignalGivesTheModesBackToATerminalThatTakesNoOutput) {
  ASSERT_NO_FATAL_FAILURE(startTyping("PLA"));
  {
    const StoppedOutput stopped(pane_->format("#{pane_tty}"));
    ASSERT_TRUE(stopped.stopped());
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    EXPECT_TRUE(pane_->waitFor([&](const auto&) { return modesGivenBack(); }, kHandBackBound))
        << "the modes are still the program's";
  }
  ASSERT_TRUE(pane_->waitForText("ENDED")) << pane_->screen();
  EXPECT_EQ(fileText("after"), fileText("before"));
  EXPECT_EQ(fileText("status"), std::to_string(128 + SIGTERM) + "\n");
}

}  // namespace
}  // namespace quilmar::e2e

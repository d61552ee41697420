// The VT terminal on a pseudo-terminal: the bytes it writes, the modes it sets and gives
// back, and the keys it decodes from what the terminal sends.
#include "platform/posix_terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <string>

#include "platform/keys.h"

namespace quilmar::platform {
namespace {

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 10;
    ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
  }
  void TearDown() override {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  // Everything the terminal wrote so far.
  std::string written() {
    std::string bytes;
    for (;;) {
      pollfd ready{master_, POLLIN, 0};
      const int polled = poll(&ready, 1, 100);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return bytes;
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  tcflag_t localModes() {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes.c_lflag;
  }

  int master_ = -1;
  int slave_ = -1;
  std::mutex sentLock_;
};

TEST_F(PseudoTerminal, SizeModesAndTheSequencesOfAScreen) {
  auto terminal = PosixTerminal::onDescriptor(slave_);
  EXPECT_EQ(terminal->size().columns, 40);
  EXPECT_EQ(terminal->size().rows, 10);
  const tcflag_t cooked = localModes();
  ASSERT_TRUE(cooked & ICANON);

  terminal->begin();
  EXPECT_EQ(localModes() & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(written(), "\x1b[1;9r\x1b[?25l");

  terminal->clearRow(1);
  terminal->putCells(1, 1, std::string("A\x1b\x07\xc9\x00", 5));
  terminal->putCells(1, 6, "B");  // straight after: no cursor move
  terminal->scrollTextArea(2);
  terminal->bell();
  terminal->showCursor(3, 7, CursorShape::Underline);
  terminal->showCursor(3, 8, CursorShape::Block);
  terminal->putCells(4, 1, "x");  // drawing hides the cursor first
  terminal->flush();
  EXPECT_EQ(written(),
            "\x1b[1;1H\x1b[2K"
            "A\u2190\u2022\u2554 B"
            "\x1b[9;1H\x1b" "D\x1b" "D"
            "\a"
            "\x1b[3;7H\x1b[3 q\x1b[?25h"
            "\x1b[3;8H\x1b[1 q"
            "\x1b[?25l\x1b[4;1Hx");

  terminal->end(5, 2);
  EXPECT_EQ(written(), "\x1b[r\x1b[5;2H\x1b[0 q\x1b[?25h");
  EXPECT_EQ(localModes(), cooked);
}

TEST_F(PseudoTerminal, KeysFromTheBytesTheTerminalSends) {
  auto terminal = PosixTerminal::onDescriptor(slave_);
  terminal->begin();
  written();
  send("a\x1b[1;5D\x7f\x03");
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>('a'));
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(key::kCtrlLeft));
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(8));
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(3));
  EXPECT_EQ(terminal->readKey(0), std::nullopt);

  // A lone Esc is the Esc key once the short wait is over; a sequence split over two writes
  // within it is one key.
  send("\x1b");
  EXPECT_EQ(terminal->readKey(0), std::nullopt);
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(27));
  send("\x1b[");
  EXPECT_EQ(terminal->readKey(0), std::nullopt);
  send("3~");
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(key::kDelete));

  send("typed ahead");
  terminal->pause(50);
  terminal->discardTypeAhead();
  EXPECT_EQ(terminal->readKey(100), std::nullopt);
  EXPECT_FALSE(terminal->inputClosed());
  terminal->end(1, 1);
}

TEST_F(PseudoTerminal, EnterTypedBeforeRawModeIsEnterAndCtrlJAfterItIsNot) {
  // Typed while the terminal was still in its normal mode, which turned the CR into LF.
  send("PLAN\r");
  auto terminal = PosixTerminal::onDescriptor(slave_);
  terminal->begin();
  for (int key : std::initializer_list<int>{'P', 'L', 'A', 'N', 13}) EXPECT_EQ(terminal->readKey(1000), std::optional<int>(key));
  send("\n\r");
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(10));
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(13));
  terminal->end(1, 1);
}

TEST_F(PseudoTerminal, EscTypedAheadIsEscAndAltComesAsOnePiece) {
  auto terminal = PosixTerminal::onDescriptor(slave_);
  terminal->begin();
  // Esc and a name typed ahead, read at once.
  send("XX\x1bPLAN\r");
  for (int key : std::initializer_list<int>{'X', 'X', 27, 'P', 'L', 'A', 'N', 13}) {
    EXPECT_EQ(terminal->readKey(1000), std::optional<int>(key));
  }
  // Alt with a letter, as a terminal sends it.
  send("\x1bp");
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(key::kAltA + ('p' - 'a')));
  // Esc, then a letter sent on its own.
  send("\x1b");
  EXPECT_EQ(terminal->readKey(0), std::nullopt);
  send("p");
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>(27));
  EXPECT_EQ(terminal->readKey(1000), std::optional<int>('p'));
  terminal->end(1, 1);
}

TEST_F(PseudoTerminal, ABatchGoesOutWhenFullOrSoonOrAtOnce) {
  auto terminal = PosixTerminal::onDescriptor(slave_);
  terminal->begin();
  written();
  // Held until told, then sent within the time bound without any further call.
  terminal->putCells(2, 1, "held");
  EXPECT_EQ(written(), "");
  terminal->flushSoon();
  EXPECT_EQ(written(), "\x1b[2;1Hheld");

  // A full batch goes out by itself; the rest waits for the flush.
  std::string sent;
  std::thread reader([&] {
    for (;;) {
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      const std::lock_guard<std::mutex> lock(sentLock_);
      sent.append(buffer, static_cast<std::size_t>(got));
      if (sent.find("end") != std::string::npos) return;
    }
  });
  const std::string row(40, 'x');
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    terminal->putCells(3, 1, row);
    expected += "\x1b[3;1H" + row;
  }
  // Until the full batch has arrived, which it does without a flush.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (bool arrived = false; !arrived && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::lock_guard<std::mutex> lock(sentLock_);
    arrived = sent.size() >= 16u * 1024u;
  }
  {
    const std::lock_guard<std::mutex> lock(sentLock_);
    EXPECT_GE(sent.size(), 16u * 1024u);
    EXPECT_LT(sent.size(), expected.size());
    EXPECT_EQ(sent, expected.substr(0, sent.size()));
  }
  terminal->putCells(4, 1, "end");
  terminal->flush();
  reader.join();
  EXPECT_EQ(sent, expected + "\x1b[4;1Hend");
  terminal->end(1, 1);
}

TEST_F(PseudoTerminal, WhatWasAskedForSoonGoesOutWhileTheProgramDoesNothingMore) {
  auto terminal = PosixTerminal::onDescriptor(slave_);
  terminal->begin();
  written();
  // Just after a write: the next bytes wait for the time bound, not for the program.
  terminal->putCells(1, 1, "first");
  terminal->flush();
  terminal->putCells(2, 1, "asked");
  terminal->flushSoon();
  // The program is busy elsewhere (or waits in a read) and calls nothing here.
  EXPECT_EQ(written(), "\x1b[1;1Hfirst\x1b[2;1Hasked");
  terminal->end(1, 1);
}

TEST_F(PseudoTerminal, TheProgramGoesOnWhileTheTerminalHasYetToTakeItsBatches) {
  auto terminal = PosixTerminal::onDescriptor(slave_);
  terminal->begin();
  written();
  // Nobody reads the terminal while the program draws two batches' worth; a program that
  // waited for the terminal would get its reader only from this watchdog.
  std::atomic<bool> drawn{false};
  bool readerWaitedInVain = false;
  std::string sent;
  std::thread reader([&] {
    const auto watchdog = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!drawn && std::chrono::steady_clock::now() < watchdog) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    readerWaitedInVain = !drawn;
    for (;;) {
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      sent.append(buffer, static_cast<std::size_t>(got));
      if (sent.ends_with("end")) return;
    }
  });
  const std::string row(40, 'z');
  std::string expected;
  while (expected.size() < 2 * TerminalOutput::kCapacity) {
    terminal->putCells(3, 1, row);
    expected += "\x1b[3;1H" + row;
  }
  drawn = true;
  terminal->putCells(4, 1, "end");
  terminal->flush();
  reader.join();
  EXPECT_FALSE(readerWaitedInVain);
  EXPECT_EQ(sent, expected + "\x1b[4;1Hend");
  terminal->end(1, 1);
}

// How many threads of this process other than the calling one there are, and how many of them
// hold a descriptor of `path`.
struct OtherThreads {
  int count = 0;
  int holding = 0;
};
OtherThreads otherThreadsHolding(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const std::string self = std::to_string(gettid());
  OtherThreads others;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    ++others.count;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(task.path() / "fd", error)) {
      if (fs::read_symlink(entry.path(), error) == path) ++others.holding;
    }
  }
  return others;
}

TEST_F(PseudoTerminal, AFileOpenedWhileTheWriterRunsIsInTheProgramsTableAlone) {
  auto terminal = PosixTerminal::onDescriptor(slave_);
  ASSERT_TRUE(terminal->drawsAlongside());
  terminal->begin();
  written();
  // A table shared with the writer would make every read of the file lock its offset.
  char name[] = "/tmp/quilmar-table-XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  const OtherThreads others = otherThreadsHolding(name);
  EXPECT_GE(others.count, 1);  // the writer
  EXPECT_EQ(others.holding, 0);
  // The writer still writes through its own table.
  terminal->putCells(1, 1, "drawn");
  terminal->flushSoon();
  EXPECT_EQ(written(), "\x1b[1;1Hdrawn");
  ::close(file);
  ::unlink(name);
  terminal->end(1, 1);
}

}  // namespace
}  // namespace quilmar::platform

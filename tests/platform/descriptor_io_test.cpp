// Transfers on descriptors left non-blocking: real pipes, a slow other end.
#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace quilmar::platform {
namespace {

// -1 marks an end already closed, so the destructor cannot close a number the system has since
// given to something else.
struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    for (int fd : ends) {
      if (fd >= 0) ::close(fd);
    }
  }
  void closeEnd(int k) {
    ::close(ends[k]);
    ends[k] = -1;
  }
};

void makeNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

TEST(DescriptorIo, WriteWaitsUntilANonBlockingPipeTakesMore) {
  Pipe pipe;
  ::fcntl(pipe.ends[1], F_SETPIPE_SZ, 4096);
  makeNonBlocking(pipe.ends[1]);
  std::string bytes(200'000, ' ');
  // The 26-letter cycle shows misplaced blocks: 4096 % 26 is 14, so blocks swapped whole would not
  // match.
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + k % 26);
  std::string received;
  std::thread reader([&] {
    char buffer[1000];
    for (ssize_t got; (got = ::read(pipe.ends[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(got));
      std::this_thread::sleep_for(std::chrono::microseconds(100));  // slower than the writer
    }
  });
  EXPECT_TRUE(writeWhole(pipe.ends[1], bytes));
  // The reader's loop ends only when read returns 0 or fails, which needs the write end closed;
  // joining first would wait forever.
  pipe.closeEnd(1);
  reader.join();
  EXPECT_EQ(received, bytes);
}

TEST(DescriptorIo, ReadWaitsForANonBlockingPipe) {
  Pipe pipe;
  makeNonBlocking(pipe.ends[0]);
  std::thread writer([&] {
    // While the writer sleeps the pipe is empty, and a plain read on it would fail with EAGAIN.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::write(pipe.ends[1], "x", 1), 1);
    pipe.closeEnd(1);
  });
  char byte = 0;
  EXPECT_EQ(readSome(pipe.ends[0], &byte, 1), std::optional<std::size_t>(1));
  EXPECT_EQ(byte, 'x');
  writer.join();
  EXPECT_EQ(readSome(pipe.ends[0], &byte, 1), std::optional<std::size_t>(0));  // the end
}

TEST(DescriptorIo, WriteToAPipeWithoutReaderGivesUp) {
  Pipe pipe;
  pipe.closeEnd(0);
  struct sigaction ignore {};
  struct sigaction previous {};
  // By default SIGPIPE would end the test process; ignored, it lets the write fail with EPIPE
  // instead.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  EXPECT_FALSE(writeWhole(pipe.ends[1], "lost"));
  ::sigaction(SIGPIPE, &previous, nullptr);
  char byte = 0;
  // A failed read gives nullopt, distinct from the 0 that means the end.
  EXPECT_EQ(readSome(-1, &byte, 1), std::nullopt);
}

}  // namespace
}  // namespace quilmar::platform

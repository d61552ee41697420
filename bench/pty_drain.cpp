// pty_drain: runs a command with its standard output on a pseudo-terminal that is read as fast
// as the kernel delivers, and prints the command's wall time in seconds.
//
//   pty_drain [-s COLUMNSxROWS] [-i INPUT] [-o RECORD] [-r] -- COMMAND [ARGUMENT...]
//
// The pseudo-terminal is the command's controlling terminal and its standard output (and
// /dev/tty); standard input is a pipe holding INPUT (the bytes of the argument, "\r" written
// as such), or the terminal when -i is not given. -o keeps every byte the command wrote to the
// terminal in RECORD; -r puts the terminal in raw mode first (as a full-screen program does),
// so that a recorded stream is sent back under the modes it was written in. The time runs from
// just before the command starts to its exit.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "pty_drain: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: pty_drain [-s COLUMNSxROWS] [-i INPUT] [-o RECORD] [-r] -- COMMAND...\n");
  std::exit(2);
}

std::string unescaped(const char* text) {
  std::string bytes;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '\\' && p[1] == 'r') {
      bytes.push_back('\r');
      ++p;
    } else if (p[0] == '\\' && p[1] == 'n') {
      bytes.push_back('\n');
      ++p;
    } else {
      bytes.push_back(*p);
    }
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  int columns = 80;
  int rows = 25;
  const char* input = nullptr;
  const char* record = nullptr;
  bool raw = false;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string option = argv[first];
    if (option == "--") {
      ++first;
      break;
    }
    if (option == "-r") {
      raw = true;
    } else if (first + 1 < argc && option == "-s") {
      if (std::sscanf(argv[++first], "%dx%d", &columns, &rows) != 2) usage();
    } else if (first + 1 < argc && option == "-i") {
      input = argv[++first];
    } else if (first + 1 < argc && option == "-o") {
      record = argv[++first];
    } else {
      usage();
    }
  }
  if (first >= argc) usage();

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) fail("posix_openpt");
  const std::string slaveName = ptsname(master);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);

  int feed[2] = {-1, -1};
  if (input && pipe(feed) != 0) fail("pipe");
  FILE* out = record ? std::fopen(record, "wb") : nullptr;
  if (record && !out) fail(record);

  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    ioctl(slave, TIOCSCTTY, 0);
    ioctl(slave, TIOCSWINSZ, &size);
    if (raw) {
      termios modes{};
      tcgetattr(slave, &modes);
      cfmakeraw(&modes);
      tcsetattr(slave, TCSANOW, &modes);
    }
    dup2(slave, STDOUT_FILENO);
    if (input) {
      dup2(feed[0], STDIN_FILENO);
      close(feed[0]);
      close(feed[1]);
    } else {
      dup2(slave, STDIN_FILENO);
    }
    if (slave > STDOUT_FILENO) close(slave);
    close(master);
    execvp(argv[first], argv + first);
    _exit(127);
  }
  if (input) {
    close(feed[0]);
    const std::string bytes = unescaped(input);
    if (write(feed[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      fail("write");
    }
    close(feed[1]);
  }

  // Read until no one holds the other side any more (EIO): the command has gone.
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t got = read(master, buffer.data(), buffer.size());
    if (got > 0) {
      if (out) std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto ended = std::chrono::steady_clock::now();
  if (out) std::fclose(out);
  close(master);
  std::printf("%.6f\n", std::chrono::duration<double>(ended - started).count());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

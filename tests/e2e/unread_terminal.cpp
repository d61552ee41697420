/*
 * Runs a program as the foreground job of a pseudo-terminal and keeps the other side for the test.
 * The constructor forks a session leader, which forks the program; one pipe brings back the
 * program's pid, another its wait status once it ended. Keys and output pass through master_,
 * while slave_ stays open for modes and flow control. Signals and /proc lookups go by program_,
 * which becomes -1 when waitForEnd has delivered the status.
 */
#include "e2e/unread_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quilmar::e2e {

namespace {

std::string modesText(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) return "unreadable";
  std::ostringstream text;
  text << modes.c_iflag << ':' << modes.c_oflag << ':' << modes.c_cflag << ':' << modes.c_lflag;
  // The cast writes each control character as a number instead of a raw byte.
  for (const cc_t c : modes.c_cc) text << ':' << static_cast<int>(c);
  return text.str();
}

bool readWhole(int fd, void* into, std::size_t size) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

UnreadTerminal::UnreadTerminal(const std::filesystem::path& folder,
                               const std::string& typedAhead) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const std::string slaveName = ::ptsname(master_);
  slave_ = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ::ioctl(slave_, TIOCSWINSZ, &size);
  modesBefore_ = modesText(slave_);
  if (::write(master_, typedAhead.data(), typedAhead.size()) !=
      static_cast<ssize_t>(typedAhead.size())) {
    throw std::runtime_error("keys not typed");
  }
  int pidPipe[2];
  int statusPipe[2];
  if (::pipe2(pidPipe, O_CLOEXEC) != 0 || ::pipe2(statusPipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe");
  }
  const std::string directory = folder.string();
  leader_ = ::fork();
  if (leader_ == 0) {
    // The session leader: the terminal becomes the session's, the program its foreground job.
    ::setsid();
    // Opened anew rather than inherited: O_NONBLOCK belongs to the open file description, so
    // setting it here leaves slave_ blocking.
    const int terminal = ::open(slaveName.c_str(), O_RDWR);
    ::ioctl(terminal, TIOCSCTTY, 0);
    // Both sides of this fork call setpgid, so the group exists whichever runs first. tcsetpgrp
    // from a background group raises SIGTTOU, which would stop the program; the default is put
    // back because an ignored signal stays ignored across exec.
    const pid_t program = ::fork();
    if (program == 0) {
      ::setpgid(0, 0);
      ::signal(SIGTTOU, SIG_IGN);
      ::tcsetpgrp(terminal, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
      // Left non-blocking, as whoever starts a program may leave its terminal.
      ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
      ::dup2(terminal, 0);
      ::dup2(terminal, 1);
      ::dup2(terminal, 2);
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::execl(QUILMAR_BINARY, QUILMAR_BINARY, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(program, program);
    (void)!::write(pidPipe[1], &program, sizeof program);
    int status = 0;
    // Without WUNTRACED a stop does not end this wait.
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    (void)!::write(statusPipe[1], &status, sizeof status);
    ::_exit(0);
  }
  ::close(pidPipe[1]);
  ::close(statusPipe[1]);
  // With the write ends closed here, a leader that dies early gives end of file instead of a read
  // that never returns.
  pid_t program = -1;
  if (!readWhole(pidPipe[0], &program, sizeof program)) program = -1;
  ::close(pidPipe[0]);
  program_ = program;
  statusPipe_ = statusPipe[0];
}

UnreadTerminal::~UnreadTerminal() {
  // The kill comes first: the leader exits only after the program has ended, so waiting for it
  // earlier could hang.
  if (program_ > 0) ::kill(program_, SIGKILL);
  if (leader_ > 0) {
    int status = 0;
    ::waitpid(leader_, &status, 0);
  }
  for (const int fd : {master_, slave_, statusPipe_}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string UnreadTerminal::modes() const { return modesText(slave_); }

void UnreadTerminal::type(const std::string& keys) {
  if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("keys not typed");
  }
}

bool UnreadTerminal::stopOutput(bool stopped) {
  return ::tcflow(slave_, stopped ? TCOOFF : TCOON) == 0;
}

std::string UnreadTerminal::drain(std::chrono::milliseconds quiet) {
  std::string bytes;
  for (;;) {
    pollfd ready{master_, POLLIN, 0};
    // The wait starts afresh after each chunk, so the whole call can last much longer than quiet.
    const int polled = ::poll(&ready, 1, static_cast<int>(quiet.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return bytes;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

bool UnreadTerminal::waitForState(char state, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    std::ifstream stat("/proc/" + std::to_string(program_) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in parentheses may itself hold ") ", so the last one counts: in "7 (a) b) T
    // 1" the letter after it is T.
    const std::size_t after = line.rfind(") ");
    if (after != std::string::npos && after + 2 < line.size() && line[after + 2] == state) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::optional<int> UnreadTerminal::waitForEnd(std::chrono::milliseconds timeout) {
  pollfd ready{statusPipe_, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  int status = 0;
  if (!readWhole(statusPipe_, &status, sizeof status)) return std::nullopt;
  // The leader has reaped the program, so its pid may be reused; -1 keeps the destructor from
  // killing a stranger.
  program_ = -1;
  return status;
}

}  // namespace quilmar::e2e

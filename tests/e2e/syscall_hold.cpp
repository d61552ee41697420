/*
 * Slows one system call of another process by having strace inject a delay into it. The
 * constructor starts strace and returns at once, so a caller waits for attached() before relying
 * on the hold, and can then poll inCall() to catch the program inside the call. Both read the
 * program's state from /proc. tracer_ is positive only while there is a strace child to stop and
 * reap, which the destructor does.
 */
#include "e2e/syscall_hold.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace quilmar::e2e {

namespace {

constexpr auto kAttachTimeout = std::chrono::seconds(15);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

int tracerOf(const std::filesystem::path& status) {
  std::ifstream lines(status);
  std::string line;
  while (std::getline(lines, line)) {
    // The prefix is 10 characters long, and stoi skips the tab after it. An untraced thread gives
    // 0 and an unreadable file -1, neither of which can equal a running tracer's pid.
    if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10));
  }
  return -1;
}

// strace's options for the hold, after the program's own.
std::vector<std::string> holdOptions(const std::string& syscall, SyscallHold::At at,
                                     std::chrono::milliseconds hold) {
  // strace takes a bare delay as microseconds: 200 ms on entry to write becomes
  // inject=write:delay_enter=200000.
  const std::string microseconds =
      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(hold).count());
  const char* when = at == SyscallHold::At::Entry ? ":delay_enter=" : ":delay_exit=";
  // -f covers the program's other threads and children; the trace itself is discarded so that it
  // cannot mix with the program's error output.
  return {"-qq", "-f",
          "-o",  "/dev/null",
          "-e",  "trace=" + syscall,
          "-e",  "inject=" + syscall + when + microseconds};
}

}  // namespace

std::string SyscallHold::commandPrefix(const std::string& syscall, At at,
                                       std::chrono::milliseconds hold) {
  std::string command = "strace -D";  // strace as the program's grandchild
  // The options are joined without shell quoting, so `syscall` must be a plain name.
  for (const std::string& option : holdOptions(syscall, at, hold)) command += " " + option;
  return command + " ";
}

SyscallHold::SyscallHold(int pid, const std::string& syscall, At at, std::chrono::milliseconds hold,
                         const std::string& path)
    : pid_(pid), path_(path) {
  std::vector<std::string> arguments{"strace", "-p", std::to_string(pid)};
  if (!path.empty()) arguments.insert(arguments.end(), {"-P", path});
  for (std::string& option : holdOptions(syscall, at, hold)) arguments.push_back(option);
  // Without -D the forked process is strace itself, so this pid is both the one to signal and the
  // TracerPid to look for. A failed fork leaves it negative.
  tracer_ = ::fork();
  if (tracer_ == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
}

SyscallHold::~SyscallHold() {
  // This guard matters: kill with -1 would signal every process it may, and waitpid with -1 would
  // reap some other child.
  if (tracer_ <= 0) return;
  ::kill(tracer_, SIGTERM);  // strace detaches and lets the program go on
  int status = 0;
  ::waitpid(tracer_, &status, 0);
}

bool SyscallHold::attached() {
  if (tracer_ <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + kAttachTimeout;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // A tracer that has already ended is reaped here, and clearing tracer_ keeps the destructor
    // from signalling a pid that may since belong to another process.
    if (::waitpid(tracer_, &status, WNOHANG) == tracer_) {
      tracer_ = -1;  // strace is missing or refused
      return false;
    }
    bool every = true;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      every = every && tracerOf(task.path() / "status") == tracer_;
    }
    // If the task folder cannot be opened the loop runs zero times and `every` stays true, so the
    // error has to be checked as well.
    if (every && !error) return true;
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

bool SyscallHold::inCall(long number) const {
  const std::string process = "/proc/" + std::to_string(pid_);
  std::ifstream call(process + "/syscall");
  long current = -1;
  std::string descriptor;
  // The file starts with the call number and then its arguments in hex. A thread that is running
  // shows a word instead, which fails the parse and counts as not in the call.
  if (!(call >> current >> descriptor) || current != number) return false;
  if (path_.empty()) return true;
  // The first argument is taken as a descriptor, so 0x3 leads to fd/3. With a path set, this suits
  // only calls that take their descriptor first.
  const long fd = std::stol(descriptor, nullptr, 16);
  std::error_code error;
  const std::filesystem::path file =
      std::filesystem::read_symlink(process + "/fd/" + std::to_string(fd), error);
  // The link holds the file's absolute, resolved path, so path_ must be given in that form to
  // match.
  return !error && file == path_;
}

}  // namespace quilmar::e2e

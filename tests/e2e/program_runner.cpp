/*
 * Runs the program under test as a child process with its standard streams on three pipes, and
 * gives the tests temporary folders and byte-exact file access. The parent feeds the input and
 * collects both outputs in one poll loop, so neither process can block for good on a full pipe.
 * The loop ends when both outputs reach their end or the deadline passes, and only then is the
 * child reaped for its exit status.
 */
#include "e2e/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quilmar::e2e {

ProgramResult runQuilmar(const std::filesystem::path& folder, const std::string& input,
                         const std::vector<std::string>& arguments,
                         const std::function<void()>& beforeStart) {
  // The pointers lead into `arguments`, which outlives the call; execv needs the closing null.
  std::vector<char*> argv{const_cast<char*>(QUILMAR_BINARY)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int toChild[2];
  int fromChild[2];
  int errorsFromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0 || pipe(errorsFromChild) != 0) {
    throw std::runtime_error("pipe");
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();  // no controlling terminal: the screen exists in memory only
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    dup2(errorsFromChild[1], STDERR_FILENO);
    // The child must also drop its copy of toChild[1], or its standard input would never reach end
    // of file.
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], errorsFromChild[0],
                   errorsFromChild[1]}) {
      close(fd);
    }
    // _exit skips the exit handlers and stream buffers copied from the test process. Status 126
    // means the folder could not be entered, 127 that the program could not be started.
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (beforeStart) beforeStart();
    execv(QUILMAR_BINARY, argv.data());
    _exit(127);
  }
  // With a write end still open here, the reads below would never see end of file and each run
  // would last until the deadline.
  close(toChild[0]);
  close(fromChild[1]);
  close(errorsFromChild[1]);
  // Writing to a child that has already ended must fail with an error, not kill the test process.
  signal(SIGPIPE, SIG_IGN);

  ProgramResult result;
  std::size_t written = 0;
  int inFd = toChild[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  int outFd = fromChild[0];
  int errorsFd = errorsFromChild[0];
  // Reads what `fd` has into `into`; closes it and sets it to -1 at its end.
  const auto drain = [](int& fd, short events, std::string& into) {
    // A hang-up can arrive without POLLIN, and the read that returns 0 is what closes the
    // descriptor.
    if (!(events & (POLLIN | POLLHUP | POLLERR))) return;
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
    } else {
      close(fd);
      fd = -1;
    }
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (outFd >= 0 || errorsFd >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
    // A closed descriptor (-1) is left out by poll.
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errorsFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    // A poll interrupted by a signal is tried again. The one-second timeout keeps the deadline
    // checked while the child is silent.
    if (poll(fds, 3, 1000) < 0) continue;
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // A write may take only part of the input, and the rest goes in later rounds. An error means
      // the child no longer reads, so feeding stops but its output is still collected.
      if (n < 0 || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
    if (outFd >= 0) drain(outFd, fds[0].revents, result.output);
    if (errorsFd >= 0) drain(errorsFd, fds[1].revents, result.errors);
  }
  // Input can still be open if the child stopped reading early, and all three after a timeout.
  for (int fd : {inFd, outFd, errorsFd}) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal, the deadline's SIGKILL included, gives -1.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp ? tmp : "/tmp") + "/quilmar-e2e-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string dosDirectory(const std::filesystem::path& folder) {
  // The leading slash supplies the root: /tmp/a becomes C:\tmp\a.
  std::string line = "C:";
  for (char c : folder.string()) line.push_back(c == '/' ? '\\' : c);
  return line;
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode keeps CR LF as it is. A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace quilmar::e2e

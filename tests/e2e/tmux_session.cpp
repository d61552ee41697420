/*
 * Drives a tmux server by running the tmux command once per request and reads the pane back as
 * text. The constructor starts the server on its own socket; later requests go through tmux(),
 * which names that socket, and runTool(), which forks, executes and collects the output. Sending
 * keys does not wait for the program's reaction, so a caller follows it with waitFor() or
 * waitForText(), which capture the pane repeatedly until it fits or the time is up.
 */
#include "e2e/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace quilmar::e2e {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

// Runs a program with `arguments` (no shell) and gives its standard output.
std::string runTool(const std::vector<std::string>& arguments, int* status = nullptr) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // Removed in the child alone, so that tmux does not take itself to be nested when the tests
    // run inside a tmux pane.
    unsetenv("TMUX");
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached when execvp fails; _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  // While the parent holds a write end, read() would never report the end of the output.
  close(out[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int exitStatus = 0;
  // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
  // otherwise block, and so would the parent.
  waitpid(pid, &exitStatus, 0);
  if (status) *status = exitStatus;
  return output;
}

}  // namespace

std::string toolOutput(const std::vector<std::string>& arguments) {
  return runTool(arguments);
}

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

TmuxSession::TmuxSession(const std::filesystem::path& socketFolder,
                         const std::filesystem::path& folder, const std::string& shellCommand,
                         int columns, int rows)
    : socket_((socketFolder / "tmux.sock").string()) {
  const std::filesystem::path config = socketFolder / "tmux.conf";
  std::ofstream(config) << "set -g status off\n";
  int status = 0;
  runTool({"tmux", "-S", socket_, "-f", config.string(), "new-session", "-d", "-x",
           std::to_string(columns), "-y", std::to_string(rows), "-c", folder.string(), "sh", "-c",
           shellCommand},
          &status);
  // With -d tmux returns once the session exists, so this says nothing about how shellCommand
  // fares.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("tmux new-session failed");
  }
}

TmuxSession::~TmuxSession() {
  tmux({"kill-server"});
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_});
  return runTool(arguments);
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> arguments{"send-keys", "-t", "0"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

void TmuxSession::sendText(const std::string& text) {
  // Without -l, a text such as "Enter" would be sent as that key.
  tmux({"send-keys", "-t", "0", "-l", text});
}

void TmuxSession::sendBytes(const std::string& bytes) {
  std::vector<std::string> arguments{"send-keys", "-t", "0", "-H"};
  for (const char c : bytes) {
    // Unsigned, so that a byte above 7F gives an index from 0 to 15; 1B becomes "1b".
    const auto byte = static_cast<unsigned char>(c);
    static const char kHex[] = "0123456789abcdef";
    arguments.push_back(std::string{kHex[byte >> 4], kHex[byte & 15]});
  }
  tmux(arguments);
}

std::string TmuxSession::screen() {
  std::string text;
  for (const std::string& line : rows()) text += line + "\n";
  return text;
}

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, which erases the whole row.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> TmuxSession::history() {
  return linesOf(tmux({"capture-pane", "-p", "-S", "-", "-t", "0"}));
}

std::vector<std::string> TmuxSession::rows() {
  std::vector<std::string> lines = linesOf(tmux({"capture-pane", "-p", "-t", "0"}));
  const std::size_t height = static_cast<std::size_t>(std::stoi(format("#{pane_height}")));
  // Pads with empty rows up to the pane's height, so callers may index any row of the pane; it
  // never shortens.
  lines.resize(std::max(lines.size(), height));
  return lines;
}

int TmuxSession::programPid() {
  const std::string shell = format("#{pane_pid}");
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  // Stays 0 when the file cannot be opened or lists no child.
  int pid = 0;
  children >> pid;
  return pid;
}

std::string TmuxSession::format(const std::string& format) {
  std::string value = tmux({"display-message", "-p", "-t", "0", format});
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

bool TmuxSession::waitFor(const std::function<bool(const std::vector<std::string>&)>& done,
                          std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so even a zero timeout gets one look at the pane.
    if (done(rows())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) {
  return waitFor(
      [&](const std::vector<std::string>& rows) {
        for (const std::string& row : rows) {
          // The text must lie within one row; text wrapped over two is not found.
          if (row.find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

bool waitForFile(const std::filesystem::path& path, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Existence is all that counts here: a file still being written passes, so its writer should
  // rename it into place when complete.
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace quilmar::e2e

#pragma once

// A small tmux harness for the end-to-end tests that need a real terminal: a server of its own
// (its own socket), one 80 x 25 pane running a shell command, keys sent, the pane read back.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace quilmar::e2e {

inline std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

// The standard output of a shell command.
inline std::string commandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

class TmuxPane {
 public:
  // Starts `command` with sh in `folder`; the pane stays when the command ends.
  TmuxPane(const std::filesystem::path& folder, const std::string& command)
      : socket_("quilmar-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++count())) {
    tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + shellQuoted(folder.string()) + " " +
         shellQuoted("exec sh -c " + shellQuoted(command)));
    tmux("set-option -g remain-on-exit on");
  }
  ~TmuxPane() { tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Keys as text, without tmux's key names.
  void type(const std::string& text) { tmux("send-keys -l " + shellQuoted(text)); }
  // One key by tmux's name for it ("Enter", "C-c").
  void press(const std::string& key) { tmux("send-keys " + key); }
  // The pane's text, one line per row.
  std::string screen() { return tmux("capture-pane -p"); }
  // A tmux format of the pane, such as "#{cursor_flag}".
  std::string format(const std::string& name) {
    std::string value = tmux("display-message -p " + shellQuoted(name));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  bool dead() { return format("#{pane_dead}") == "1"; }
  int shellPid() { return std::stoi(format("#{pane_pid}")); }

  // Waits up to `seconds` for `text` on the screen.
  bool waitFor(const std::string& text, int seconds = 20) {
    return waitUntil([&] { return screen().find(text) != std::string::npos; }, seconds);
  }
  template <typename Condition>
  static bool waitUntil(Condition&& condition, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
  }

 private:
  static int& count() {
    static int made = 0;
    return made;
  }
  std::string tmux(const std::string& arguments) {
    return commandOutput("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
  }

  std::string socket_;
};

}  // namespace quilmar::e2e

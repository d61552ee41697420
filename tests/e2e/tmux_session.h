#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quilmar::e2e {

// A tmux server of its own (private socket, no configuration but the status line switched
// off) with one window of `columns` x `rows` running `shellCommand` through sh in `folder`.
// The server is killed when the object goes.
class TmuxSession {
 public:
  TmuxSession(const std::filesystem::path& socketFolder, const std::filesystem::path& folder,
              const std::string& shellCommand, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux name ("Left", "C-Left", "Enter", "BSpace"), each sent as its terminal
  // sequence; text sent literally; bytes sent as they are.
  void sendKeys(const std::vector<std::string>& keys);
  void sendText(const std::string& text);
  void sendBytes(const std::string& bytes);

  // The pane's rows, trailing blanks removed; and all of them joined by "\n".
  std::vector<std::string> rows();
  std::string screen();
  std::string row(int row) { return rows().at(static_cast<std::size_t>(row - 1)); }
  // The scrollback and then the pane's rows, oldest first, trailing blanks removed.
  std::vector<std::string> history();
  // The pid of the program the pane's shell runs (its first child); 0 when there is none.
  int programPid();
  // A tmux format of the pane ("#{cursor_flag}", "#{cursor_x}").
  std::string format(const std::string& format);
  // Polls the pane until `done` holds for its rows; false after `timeout`.
  bool waitFor(const std::function<bool(const std::vector<std::string>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(15));
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(15));

 private:
  std::string tmux(std::vector<std::string> arguments);

  std::string socket_;
};

// Waits until `path` exists; false after `timeout`.
bool waitForFile(const std::filesystem::path& path,
                 std::chrono::milliseconds timeout = std::chrono::seconds(15));

// The standard output of a program run with `arguments` (no shell).
std::string toolOutput(const std::vector<std::string>& arguments);

// Quotes `text` for sh.
std::string shellQuoted(const std::string& text);

}  // namespace quilmar::e2e

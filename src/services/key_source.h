#pragma once

#include <memory>
#include <optional>

#include "platform/standard_streams.h"
#include "platform/terminal.h"

namespace quilmar {

// Where the console's keys come from: the terminal's decoded keys, or the bytes of redirected
// standard input. Chosen once, when the console is built.
class KeySource {
 public:
  // No key will ever come again.
  static constexpr int kEndOfInput = -1;

  virtual ~KeySource() = default;

  // A key already there; nothing when none has come yet.
  virtual std::optional<int> poll() = 0;
  // The next key, waiting as long as it takes.
  virtual int wait() = 0;
  virtual void discardTypeAhead() = 0;
  // True when the keys ended because the keyboard failed, not because the input ended.
  virtual bool failed() const { return false; }
  // The closing prompt's wait: a pause of `pauseMs`, every key typed so far dropped, then one
  // new key read. Redirected input is not waited on.
  virtual void awaitKeyPress(int pauseMs) = 0;
};

// The keys of the console's input: the terminal when the input is one (none at all when there
// is no terminal to read), else the standard input's bytes.
std::unique_ptr<KeySource> makeKeySource(bool inputIsConsole, platform::StandardStreams& streams,
                                         platform::Terminal* terminal);

}  // namespace quilmar

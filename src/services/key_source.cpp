#include "services/key_source.h"

namespace quilmar {

namespace {

// A redirected input's byte 0 is taken as this character.
constexpr int kNullSubstitute = 254;

class TerminalKeys final : public KeySource {
 public:
  explicit TerminalKeys(platform::Terminal& terminal) : terminal_(terminal) {}

  std::optional<int> poll() override {
    const std::optional<int> key = terminal_.readKey(0);
    if (!key && terminal_.inputClosed()) return kEndOfInput;
    return key;
  }
  int wait() override {
    const std::optional<int> key = terminal_.readKey(-1);
    return key ? *key : kEndOfInput;
  }
  void discardTypeAhead() override { terminal_.discardTypeAhead(); }
  bool failed() const override { return terminal_.inputFailed(); }
  void awaitKeyPress(int pauseMs) override {
    terminal_.pause(pauseMs);
    terminal_.discardTypeAhead();
    terminal_.readKey(-1);
  }

 private:
  platform::Terminal& terminal_;
};

class StreamKeys final : public KeySource {
 public:
  explicit StreamKeys(platform::StandardStreams& streams) : streams_(streams) {}

  // A pipe fed slowly (a user typing into `cat | quilmar`) has no byte yet: the console then
  // shows the line before it waits.
  std::optional<int> poll() override {
    if (!streams_.inputWaiting()) return std::nullopt;
    return wait();
  }
  int wait() override {
    const std::optional<unsigned char> byte = streams_.readByte();
    if (!byte) return kEndOfInput;
    return *byte == 0 ? kNullSubstitute : *byte;
  }
  void discardTypeAhead() override {}
  void awaitKeyPress(int) override {}

 private:
  platform::StandardStreams& streams_;
};

// An input that is a terminal the program could not reach.
class NoKeys final : public KeySource {
 public:
  std::optional<int> poll() override { return kEndOfInput; }
  int wait() override { return kEndOfInput; }
  void discardTypeAhead() override {}
  void awaitKeyPress(int) override {}
};

}  // namespace

std::unique_ptr<KeySource> makeKeySource(bool inputIsConsole, platform::StandardStreams& streams,
                                         platform::Terminal* terminal) {
  if (!inputIsConsole) return std::make_unique<StreamKeys>(streams);
  if (!terminal) return std::make_unique<NoKeys>();
  return std::make_unique<TerminalKeys>(*terminal);
}

}  // namespace quilmar

#include "platform/posix_terminal.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/cp437_glyphs.h"
#include "platform/decimal_text.h"
#include "platform/descriptor_io.h"
#include "platform/hand_back_signals.h"
#include "platform/retry_on_interrupt.h"
#include "platform/terminal_signals.h"

namespace quilmar::platform {

namespace {

// A lone ESC is the Esc key when no further byte follows within this time.
constexpr int kEscapeWaitMs = 50;
constexpr ScreenSize kFallbackSize{80, 25};

void appendNumber(TerminalOutput& out, int value) { out.append(DecimalText(value).view()); }

// The user's modes are given back even past a passing failure.
constexpr int kModeAttempts = 3;


bool getModes(int fd, termios& modes) {
  return retryOnInterrupt([&] { return ::tcgetattr(fd, &modes); }) == 0;
}

bool setModes(int fd, const termios& modes, int attempts = 1) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (retryOnInterrupt([&] { return ::tcsetattr(fd, TCSANOW, &modes); }) == 0) return true;
  }
  return false;
}

ScreenSize querySize(int fd) {
  winsize size{};
  if (fd < 0 || ::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return kFallbackSize;
  }
  // A text area needs at least one row above the function-key line.
  return ScreenSize{size.ws_col, std::max<int>(size.ws_row, 2)};
}

}  // namespace

std::unique_ptr<PosixTerminal> PosixTerminal::open(bool outputIsTerminal, bool inputIsTerminal) {
  int owned = -1;
  if (!outputIsTerminal || !inputIsTerminal) {
    owned = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  const int output = outputIsTerminal ? STDOUT_FILENO : owned;
  const int input = inputIsTerminal ? STDIN_FILENO : owned;
  if (output < 0 && input < 0) return nullptr;
  return std::unique_ptr<PosixTerminal>(new PosixTerminal(output, input, owned));
}

std::unique_ptr<PosixTerminal> PosixTerminal::onDescriptor(int fd) {
  return std::unique_ptr<PosixTerminal>(new PosixTerminal(fd, fd, -1));
}

PosixTerminal::PosixTerminal(int outputFd, int inputFd, int ownedFd)
    : outputFd_(outputFd), inputFd_(inputFd), ownedFd_(ownedFd),
      size_(querySize(outputFd >= 0 ? outputFd : inputFd)), output_(outputFd) {
  inputClosed_ = inputFd_ < 0;
}

PosixTerminal::~PosixTerminal() {
  if (begun_) end(row_ > 0 ? row_ : size_.rows - 1, column_ > 0 ? column_ : 1);
  if (ownedFd_ >= 0) ::close(ownedFd_);  // never retried after EINTR
}

void PosixTerminal::begin() {
  if (begun_) return;
  begun_ = true;
  const int control = inputFd_ >= 0 ? inputFd_ : outputFd_;
  termios modes{};
  // Keys typed in line mode would wait for Enter and arrive changed: a keyboard that cannot be
  // put in the program's mode has failed.
  bool keyboardFailed = inputFd_ >= 0;
  const bool modesRead = getModes(control, modes);
  if (modesRead) {
    savedModes_ = modes;
    const unsigned char erase = modes.c_cc[VERASE];
    if (erase == 8 || erase == 127) decoder_ = KeyDecoder(erase);
    // Enter gives 13 and Ctrl-J 10; Ctrl-C, Ctrl-\, Ctrl-Z, Ctrl-S and Ctrl-Q arrive as bytes.
    modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_cflag |= CS8;
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
  }
  // A writer that a hand-back let go is gone before the terminal is the program's again.
  output_.joinEndedWriter();
  // From here on every end and every handled signal goes through the one hand-back.
  TerminalSignals::install(modesRead ? control : -1, savedModes_, modes, size_.rows);
  contentBottom_ = 0;
  if (modesRead) {
    // TCSANOW keeps the keys typed before the program started. The normal mode made their
    // Enter an LF: it is taken back when they are read.
    if (!setModes(control, modes)) {
      setModes(control, savedModes_, kModeAttempts);
      TerminalSignals::forgetModes();
    } else {
      keyboardFailed = false;
      int waiting = 0;
      if ((savedModes_.c_iflag & ICRNL) && control == inputFd_ &&
          ::ioctl(control, FIONREAD, &waiting) == 0 && waiting > 0) {
        typedBeforeRawMode_ = static_cast<std::size_t>(waiting);
      }
    }
  }
  if (keyboardFailed) inputClosed_ = inputFailed_ = true;
  if (outputFd_ >= 0) {
    output_.append("\x1b[1;");
    appendNumber(output_, size_.rows - 1);
    output_.append("r\x1b[?25l");
    cursorVisible_ = false;
    row_ = column_ = 0;
    flush();
  }
}

void PosixTerminal::end(int row, int column) noexcept {
  if (!begun_) return;
  begun_ = false;
  TerminalSignals::handBack(row, column);
  output_.letWriterEnd();
  row_ = column_ = 0;
  cursorVisible_ = true;
  shape_ = CursorShape::Default;
}

void PosixTerminal::setFreshRow(int row) {
  contentBottom_ = row - 1;
  TerminalSignals::setFreshRow(row);
}

void PosixTerminal::noteContentBottom(int bottom) {
  bottom = std::max(bottom, 0);
  if (bottom == contentBottom_) return;
  contentBottom_ = bottom;
  TerminalSignals::setFreshRow(std::min(bottom + 1, size_.rows));
}

bool PosixTerminal::takeResumed() {
  if (!TerminalSignals::takeResumed()) return false;
  // Taken again with the cursor homed, hidden and in its usual shape.
  row_ = column_ = 0;
  cursorVisible_ = false;
  shape_ = CursorShape::Default;
  return true;
}

bool PosixTerminal::takeResized(ScreenSize& size) {
  if (!TerminalSignals::takeWindowChanged() || outputFd_ < 0) return false;
  // Even at the same size a terminal may have reset its scrolling region while it resized.
  size_ = querySize(outputFd_);
  TerminalSignals::setRows(size_.rows);
  // The text area's region for the new height; the picture is drawn anew from here.
  output_.append("\x1b[1;");
  appendNumber(output_, size_.rows - 1);
  output_.append("r\x1b[?25l");
  cursorVisible_ = false;
  row_ = column_ = 0;
  contentBottom_ = std::min(contentBottom_, size_.rows - 1);
  size = size_;
  return true;
}

bool PosixTerminal::redrawWaits() const {
  return TerminalSignals::resumed() || TerminalSignals::windowChanged();
}

int PosixTerminal::rowsSentToScrollback() const { return TerminalSignals::rowsSentToScrollback(); }

void PosixTerminal::moveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  if (row == row_ && column == 1 && column_ > 0) {
    output_.append('\r');
  } else {
    output_.append("\x1b[");
    appendNumber(output_, row);
    output_.append(';');
    appendNumber(output_, column);
    output_.append('H');
  }
  row_ = row;
  column_ = column;
}

void PosixTerminal::hideForDrawing() {
  if (cursorVisible_) {
    output_.append("\x1b[?25l");
    cursorVisible_ = false;
  }
}

void PosixTerminal::putCells(int row, int column, std::string_view bytes) {
  if (bytes.empty()) return;
  hideForDrawing();
  moveTo(row, column);
  // What the batch draws is above the fresh row a signal would leave (the function-key row is
  // blanked then).
  if (row < size_.rows && row > contentBottom_) noteContentBottom(row);
  // Printable ASCII is its own glyph and goes into the batch as it is; the other glyphs a run
  // at a time.
  const auto isOwnGlyph = [](char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x20 && code < 0x7F;
  };
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t plain = at;
    while (plain < bytes.size() && isOwnGlyph(bytes[plain])) ++plain;
    if (plain > at) {
      output_.append(bytes.substr(at, plain - at));
      at = plain;
      continue;
    }
    char run[512];
    std::size_t used = 0;
    for (; at < bytes.size() && !isOwnGlyph(bytes[at]) && used + 4 <= sizeof run; ++at) {
      const std::string_view glyph = cp437Glyph(static_cast<unsigned char>(bytes[at]));
      glyph.copy(run + used, glyph.size());
      used += glyph.size();
    }
    output_.append(std::string_view(run, used));
  }
  column_ += static_cast<int>(bytes.size());
  // After the last column the terminal's own wrap is pending: place the cursor again.
  if (column_ > size_.columns) row_ = column_ = 0;
}

void PosixTerminal::clearRow(int row) {
  hideForDrawing();
  moveTo(row, 1);
  output_.append("\x1b[2K");
}

void PosixTerminal::scrollTextArea(int count) {
  if (count <= 0) return;
  hideForDrawing();
  // An index on the region's bottom row scrolls from any column.
  if (row_ != size_.rows - 1) moveTo(size_.rows - 1, 1);
  for (int i = 0; i < count; ++i) output_.append("\x1b" "D");
  noteContentBottom(contentBottom_ - count);
}

void PosixTerminal::bell() { output_.append('\a'); }

void PosixTerminal::showCursor(int row, int column, CursorShape shape) {
  moveTo(row, column);
  if (shape != shape_) {
    output_.append(shape == CursorShape::Underline ? "\x1b[3 q"
              : shape == CursorShape::Block   ? "\x1b[1 q"
                                              : "\x1b[0 q");
    shape_ = shape;
  }
  if (!cursorVisible_) {
    output_.append("\x1b[?25h");
    cursorVisible_ = true;
  }
}

void PosixTerminal::hideCursor() { hideForDrawing(); }

void PosixTerminal::flush() { output_.flush(); }

void PosixTerminal::flushSoon() { output_.flushSoon(); }

bool PosixTerminal::receive(int waitMs) {
  pollfd ready{inputFd_, POLLIN, 0};
  const int polled = ::poll(&ready, 1, waitMs);
  if (polled < 0) {
    if (errno == EINTR) return true;
    // A keyboard that cannot be waited for has ended: asked again, it would fail at once.
    inputClosed_ = inputFailed_ = true;
    return false;
  }
  if (polled == 0) return false;
  char bytes[256];
  const std::optional<std::size_t> got = readSome(inputFd_, bytes, sizeof bytes);
  if (got.value_or(0) == 0) {
    inputClosed_ = true;  // the end, or EIO after a hang-up
    return false;
  }
  for (std::size_t i = 0; i < *got && typedBeforeRawMode_ > 0; ++i, --typedBeforeRawMode_) {
    if (bytes[i] == '\n') bytes[i] = '\r';
  }
  std::vector<int> decoded;
  decoder_.feed(std::string_view(bytes, *got), decoded);
  keys_.insert(keys_.end(), decoded.begin(), decoded.end());
  lastByte_ = std::chrono::steady_clock::now();
  return true;
}

std::optional<int> PosixTerminal::readKey(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const auto deadline = Clock::now() + milliseconds(std::max(timeoutMs, 0));
  for (;;) {
    if (!keys_.empty()) {
      const int key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (inputClosed_) return std::nullopt;
    if (onResume_ && redrawWaits()) {
      onResume_();
    }
    const auto now = Clock::now();
    int wait = -1;
    if (timeoutMs >= 0) {
      wait = std::max(0, static_cast<int>(duration_cast<milliseconds>(deadline - now).count()));
    }
    if (decoder_.pending()) {
      const auto since = duration_cast<milliseconds>(now - lastByte_).count();
      const int escapeLeft = std::max(0, kEscapeWaitMs - static_cast<int>(since));
      if (escapeLeft == 0) {
        std::vector<int> decoded;
        decoder_.timeout(decoded);
        keys_.insert(keys_.end(), decoded.begin(), decoded.end());
        continue;
      }
      wait = wait < 0 ? escapeLeft : std::min(wait, escapeLeft);
    }
    if (receive(wait)) continue;
    if (inputClosed_) return std::nullopt;
    if (timeoutMs >= 0 && Clock::now() >= deadline) return std::nullopt;
  }
}

void PosixTerminal::discardTypeAhead() {
  if (inputFd_ >= 0) ::tcflush(inputFd_, TCIFLUSH);
  typedBeforeRawMode_ = 0;
  decoder_.reset();
  keys_.clear();
}

void PosixTerminal::takeSignalsHere(bool take) {
  const sigset_t set = handBackSignalsButFaults();
  ::pthread_sigmask(take ? SIG_UNBLOCK : SIG_BLOCK, &set, nullptr);
}

void PosixTerminal::pause(int milliseconds) { ::poll(nullptr, 0, milliseconds); }

}  // namespace quilmar::platform

#include <memory>

#include "platform/posix_standard_streams.h"
#include "platform/posix_terminal.h"
#include "services/console.h"
#include "services/screen_console.h"

namespace quilmar {

namespace {

// The pieces of the process's own console, built before the console that uses them.
struct SystemParts {
  platform::PosixStandardStreams streams;
  std::unique_ptr<platform::PosixTerminal> terminal =
      platform::PosixTerminal::open(streams.outputIsTerminal(), streams.inputIsTerminal());
};

class SystemConsole final : private SystemParts, public ScreenConsole {
 public:
  explicit SystemConsole(platform::FileSystem& files)
      : SystemParts(), ScreenConsole(files, streams, terminal.get()) {}
};

}  // namespace

std::unique_ptr<Console> makeSystemConsole(platform::FileSystem& files) {
  return std::make_unique<SystemConsole>(files);
}

}  // namespace quilmar

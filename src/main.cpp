#include "command_line/command_line.h"
#include "platform/posix_file_system.h"
#include "platform/posix_standard_streams.h"
#include "platform/posix_terminal.h"
#include "run_converter.h"
#include "services/screen_console.h"

// The one place that builds the POSIX platform: the disk, the standard streams and the
// user's terminal (standard output and input where they are terminals, else /dev/tty). The
// command line is answered before any of them exists.
int main(int argc, char** argv) {
  if (const auto status = quilmar::answerCommandLine(argc, argv, quilmar::kQuilmar)) return *status;
  quilmar::platform::PosixFileSystem fileSystem;
  quilmar::platform::PosixStandardStreams streams;
  const auto terminal =
      quilmar::platform::PosixTerminal::open(streams.outputIsTerminal(), streams.inputIsTerminal());
  quilmar::ScreenConsole console(fileSystem, streams, terminal.get());
  return quilmar::runConverter(fileSystem, console).exitStatus;
}

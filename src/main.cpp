#include "command_line/command_line.h"
#include "conversion/conversion_run.h"
#include "conversion/service_calls.h"
#include "platform/posix_file_system.h"
#include "services/console.h"
#include "services/run_error.h"
#include "services/text_file.h"

int main(int argc, char** argv) {
  if (const auto status = quilmar::answerCommandLine(argc, argv, quilmar::kQuilmar)) return *status;
  quilmar::platform::PosixFileSystem fileSystem;
  quilmar::TextFile files(fileSystem);
  auto console = quilmar::makeSystemConsole(fileSystem);
  quilmar::RunError frame(*console, files);
  return frame.execute([&] {
    quilmar::ServiceCalls calls(files, *console);
    quilmar::ConversionRun(calls).run();
  });
}

#include "run_converter.h"

#include "conversion/conversion_run.h"
#include "conversion/service_calls.h"
#include "platform/signal_guard.h"
#include "services/text_file.h"

namespace quilmar {

RunOutcome runConverter(platform::FileSystem& fileSystem, Console& console) {
  // Ctrl-C acts only as the key 3 of the name input; a reader gone from a pipe is a device fault.
  platform::SignalGuard signals;
  TextFile files(fileSystem);
  RunError frame(console, files);
  const int status = frame.execute([&] {
    ServiceCalls calls(files, console);
    ConversionRun(calls).run();
  });
  return RunOutcome{status, frame.endCause()};
}

}  // namespace quilmar

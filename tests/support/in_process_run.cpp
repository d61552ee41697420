/*
 * Runs the whole converter on a fake file system and a scripted console, then cuts the generated
 * program down to its statement lines. Construction prepares the directory and console, run()
 * hands both to the converter, and statements() reads the file that run left behind.
 */
#include "support/in_process_run.h"

#include "run_converter.h"

namespace quilmar {

std::string drawingWithEntities(const std::vector<std::string>& entityLines) {
  std::vector<std::string> lines = {"  0", "SECTION", "  2", "ENTITIES"};
  lines.insert(lines.end(), entityLines.begin(), entityLines.end());
  for (const char* tail : {"  0", "ENDSEC", "  0", "EOF"}) lines.push_back(tail);
  return crlf(lines);
}

InProcessRun::InProcessRun(ScriptedConsole::Options options) {
  files_.setCurrentDirectory("/WORK");
  files_.addDirectory("/WORK");
  // The console gets files_ by reference, so both work on the same fake files.
  scripted_ = std::make_unique<ScriptedConsole>(files_, std::move(options));
}

ScriptedConsole::Options InProcessRun::redirected(std::string input) {
  ScriptedConsole::Options options;
  options.inputIsTerminal = false;
  options.outputIsTerminal = false;
  options.input = std::move(input);
  return options;
}

int InProcessRun::run() { return runConverter(files_, scripted_->console()).exitStatus; }

std::vector<std::string> InProcessRun::statements(const std::string& name) const {
  const std::string bytes = program(name);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text after the last CR LF is not counted as a line.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  // The program line and the rest of the header.
  constexpr std::size_t kHeaderLines = 1 + kHeaderAfterNameLines.size();
  std::vector<std::string> body;
  if (lines.size() < kHeaderLines) return body;
  std::size_t last = lines.size();
  if (bytes.size() >= kTrailer.size() &&
      bytes.compare(bytes.size() - kTrailer.size(), std::string::npos, kTrailer) == 0) {
    last -= kTrailerLines.size();
  }
  body.assign(lines.begin() + kHeaderLines, lines.begin() + static_cast<std::ptrdiff_t>(last));
  return body;
}

}  // namespace quilmar

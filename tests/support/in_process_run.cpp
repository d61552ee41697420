#include "support/in_process_run.h"

#include "conversion/conversion_run.h"
#include "conversion/service_calls.h"
#include "services/run_error.h"
#include "services/text_file.h"

namespace quilmar {

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::string drawingWithEntities(const std::vector<std::string>& entityLines) {
  std::vector<std::string> lines = {"  0", "SECTION", "  2", "ENTITIES"};
  lines.insert(lines.end(), entityLines.begin(), entityLines.end());
  for (const char* tail : {"  0", "ENDSEC", "  0", "EOF"}) lines.push_back(tail);
  return crlfLines(lines);
}

InProcessRun::InProcessRun(ScriptedConsole::Options options) {
  files_.setCurrentDirectory("/WORK");
  files_.addDirectory("/WORK");
  scripted_ = std::make_unique<ScriptedConsole>(files_, std::move(options));
}

ScriptedConsole::Options InProcessRun::redirected(std::string input) {
  ScriptedConsole::Options options;
  options.inputIsTerminal = false;
  options.outputIsTerminal = false;
  options.input = std::move(input);
  return options;
}

int InProcessRun::run() {
  TextFile textFile(files_);
  RunError frame(scripted_->console(), textFile);
  return frame.execute([&] {
    ServiceCalls calls(textFile, scripted_->console());
    ConversionRun(calls).run();
  });
}

std::string programHeader(const std::string& identifier) {
  return crlfLines({"program " + identifier + ";", " ", "{ MAKE FOR QUILMAR.EXE  }",
                    "{ Zorvath Nov 2003 }", " ", "uses ", " Graph,Crt ;", " ", "var",
                    " X, Y, Z : real;", " Driver,grMode,ErrCode : integer;", " Xa,Ya : word;",
                    " ", "begin", " Driver := Detect ;", " InitGraph(Driver,grMode,'');",
                    " SetAspectRatio(365,430);", " ", " { Inicio da Rotina Grafica Criada }",
                    " "});
}

const std::string kProgramTrailer = crlfLines(
    {" ", " { Fim da Rotina Criada por QUILMAR }", " ", " readln;", " CloseGraph;", " ", "end.",
     " "});

std::vector<std::string> InProcessRun::statements(const std::string& name) const {
  const std::string bytes = program(name);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  constexpr std::size_t kHeaderLines = 20;
  constexpr std::size_t kTrailerLines = 8;
  std::vector<std::string> body;
  if (lines.size() < kHeaderLines) return body;
  std::size_t last = lines.size();
  if (bytes.size() >= kProgramTrailer.size() &&
      bytes.compare(bytes.size() - kProgramTrailer.size(), std::string::npos, kProgramTrailer) ==
          0) {
    last -= kTrailerLines;
  }
  body.assign(lines.begin() + kHeaderLines, lines.begin() + static_cast<std::ptrdiff_t>(last));
  return body;
}

}  // namespace quilmar

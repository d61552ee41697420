// The whole program in-process, on arbitrary drawing bytes and an arbitrary typed name, with
// standard input and output redirected and, as the input asks, a fault of the file system.
// Whatever happens: the exit status is 0; the run ends with "THE END" or with one report line
// (two when closing fails as well, both at one address); the program file is the header
// followed by whole statement lines, the trailer only at a normal end; memory stays bounded
// even on a drawing that never ends.
//
// Input: a length byte and that many bytes of the typed name; a fault byte and its argument;
// then the drawing. The drawing is NAME.DXF when the name is a plain one, else PLAN.DXF.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "run_converter.h"
#include "dos_rules/ascii_case.h"
#include "services/console.h"
#include "dos_rules/run_failure.h"
#include "support/fake_file_system.h"
#include "support/program_texts.h"
#include "support/report_line.h"
#include "support/scripted_console.h"

namespace quilmar::fuzz {
namespace {

using platform::Fault;

enum class Trouble { None, ShortWrite, DiskFull, RefusedWrite, FailingClose, EndlessDrawing };

constexpr std::string_view kStatementStarts[] = {"  line(",      "  circle(",    "  arc(",
                                                 "  OutTextXY(", "  FloodFill(", "  PutPixel("};

// The real console, with every line shown and every item read noted on the way.
class NotingConsole final : public Console {
 public:
  explicit NotingConsole(Console& inner) : inner_(inner) {}

  std::vector<std::string> shownAfterItem;
  std::vector<std::string> items;

  bool outputIsConsole() const override { return inner_.outputIsConsole(); }
  bool inputIsConsole() const override { return inner_.inputIsConsole(); }
  void clearScreen() override { inner_.clearScreen(); }
  void listFiles(std::string_view pattern) override { inner_.listFiles(pattern); }
  void showText(std::string_view text) override { inner_.showText(text); }
  void showLine(std::string_view text) override {
    inner_.showLine(text);
    if (!items.empty()) shownAfterItem.emplace_back(text);
  }
  void showPrintableLine(PrintableText line) override {
    inner_.showPrintableLine(line);
    if (!items.empty()) shownAfterItem.emplace_back(line.text);
  }
  std::string readItem(std::string_view prompt) override {
    items.push_back(inner_.readItem(prompt));
    return items.back();
  }
  void writeDirect(std::string_view bytes) override { inner_.writeDirect(bytes); }
  void discardTypeAhead() override { inner_.discardTypeAhead(); }
  void awaitKeyPress() override { inner_.awaitKeyPress(); }
  void restoreScreen() noexcept override { inner_.restoreScreen(); }

 private:
  Console& inner_;
};

bool isPlainName(std::string_view name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

std::vector<std::string> splitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(bytes.substr(from, at - from));
  }
  lines.push_back(bytes.substr(from));  // after the last line end: "" when it ends in one
  return lines;
}

bool isMessage(const std::string& text) {
  for (int number = 1; number <= 255; ++number) {
    if (messageText(number) == text) return true;
  }
  return false;
}

// The report lines at the end of the output, last first, each as its address.
std::vector<std::string> trailingReports(const std::string& output) {
  std::vector<std::string> lines = splitLines(output);
  std::vector<std::string> addresses;
  require(lines.back().empty(), "the output ends with a line end", output);
  lines.pop_back();
  for (;;) {
    if (lines.empty()) break;
    const std::optional<ReportLine> report = parseReportLine(lines.back());
    if (!report) break;
    require(isMessage(report->message), "a report names a message of the store", lines.back());
    addresses.push_back(report->address());
    lines.pop_back();
    // Every report starts on a line of its own.
    if (lines.empty() || !lines.back().empty()) break;
    lines.pop_back();
  }
  return addresses;
}

bool isIdentifier(std::string_view text) {
  if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
      return false;
    }
  }
  return true;
}

void checkProgramFile(const std::string& file, const std::vector<std::string>& statements,
                      bool normalEnd, Trouble trouble) {
  // The program line: "program ", an identifier, ";".
  const std::size_t firstEnd = file.find("\r\n");
  if (firstEnd == std::string::npos) {
    // Only a lost first block leaves no first line, and then nothing at all.
    require(file.empty() && trouble != Trouble::None && trouble != Trouble::EndlessDrawing,
            "a program file without its first line is empty, after a lost first block", file);
    return;
  }
  const std::string first = file.substr(0, firstEnd);
  require(first.rfind("program ", 0) == 0 && first.back() == ';' &&
              isIdentifier(std::string_view(first).substr(8, first.size() - 9)),
          "the first line is \"program \", an identifier and \";\"", first);

  std::string expected = first + "\r\n";
  std::vector<std::size_t> lineEnds = {0, expected.size()};
  auto add = [&](std::string_view line) {
    expected += line;
    expected += "\r\n";
    lineEnds.push_back(expected.size());
  };
  for (auto line : kHeaderAfterNameLines) add(line);
  for (const auto& statement : statements) add(statement);
  const std::string withoutTrailer = expected;
  for (auto line : kTrailerLines) add(line);
  const std::string withTrailer = expected;
  if (!normalEnd) expected = withoutTrailer;

  switch (trouble) {
    case Trouble::ShortWrite:
    case Trouble::DiskFull:
    case Trouble::RefusedWrite: {
      // A full disk or a refused write loses the block it struck and cuts the file back to its
      // last whole line (which may be one of the trailer when the trailer was being written).
      bool wholeLines = false;
      for (std::size_t end : lineEnds) wholeLines = wholeLines || end == file.size();
      require(file.size() <= withTrailer.size() && withTrailer.compare(0, file.size(), file) == 0,
              "after a failed write the file holds what was written before", file);
      require(wholeLines, "after a failed write the file holds whole lines only", file);
      break;
    }
    case Trouble::FailingClose:
      // Closing the program file fails after its last block went out: the trailer is there.
      require(file == expected || (!normalEnd && file == withTrailer),
              "a failing close keeps every line", file);
      break;
    default:
      require(file == expected, "the program file is the header and the statements shown", file);
  }
}

}  // namespace
}  // namespace quilmar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quilmar;
  using namespace quilmar::fuzz;
  InputBytes input(data, size);
  const std::string typed = input.take(input.take() % 64);
  const std::uint8_t troubleByte = input.take();
  const std::uint8_t argument = input.take();
  const std::string drawing = input.rest();

  const Trouble trouble = static_cast<Trouble>(troubleByte % 6);
  const std::string stem = isPlainName(typed) ? upperCased(typed) : "PLAN";
  const std::string drawingPath = "/WORK/" + stem + ".DXF";
  FakeFileSystem files;
  files.setCurrentDirectory("/WORK");
  switch (trouble) {
    case Trouble::ShortWrite:
      files.shortWrite(1 + argument % 8, static_cast<std::size_t>(argument) * 2 % 512);
      break;
    case Trouble::DiskFull:
      files.failWrite(1 + argument % 8, Fault::StorageFull);
      break;
    case Trouble::RefusedWrite:
      files.failWrite(1 + argument % 8, Fault::AccessDenied);
      break;
    case Trouble::FailingClose:
      files.failClose(1 + argument % 3, argument & 0x80 ? Fault::StorageFull : Fault::DeviceIo);
      break;
    default:
      break;
  }
  if (trouble == Trouble::EndlessDrawing) {
    // Any byte but 13, which would make endless empty lines.
    const char fill = argument == '\r' ? 'A' : static_cast<char>(argument);
    files.addEndlessFile(drawingPath, fill, troubleByte & 0x80);
  } else {
    files.addFile(drawingPath, drawing);
  }
  if (troubleByte & 0x40) files.limitReads(1 + argument % 600);

  ScriptedConsole::Options options;
  options.inputIsTerminal = false;
  options.outputIsTerminal = false;
  options.input = typed + "\r";
  ScriptedConsole scripted(files, options);
  NotingConsole console(scripted.console());
  const RunOutcome outcome = runConverter(files, console);

  require(outcome.exitStatus == 0, "the exit status is 0");
  require(files.openHandles() == 0, "every handle is closed at the end");
  const std::string& output = scripted.output();
  const bool normalEnd = outcome.endCause == RunError::EndCause::Normal;
  // A byte 3 in the typed input is the interrupt key: "*Break*" right after the typed text, no
  // line end, no report, and nothing opened yet.
  if (outcome.endCause == RunError::EndCause::Break) {
    require(typed.find('\x03') != std::string::npos, "only the interrupt key breaks", output);
    require(output.size() >= 7 && output.compare(output.size() - 7, 7, "*Break*") == 0,
            "a break ends the output with \"*Break*\"", output);
    require(!files.exists("/WORK/" + stem + ".PAS"), "a break opens no file");
    return 0;
  }
  const std::vector<std::string> reports = trailingReports(output);
  std::vector<std::string> statements = console.shownAfterItem;
  if (normalEnd) {
    require(reports.empty(), "a normal end has no report", output);
    require(output.size() >= 12 && output.compare(output.size() - 12, 12, " \r\nTHE END\r\n") == 0,
            "a normal end shows \" \" and \"THE END\" last", output);
    require(statements.size() >= 2 && statements.back() == "THE END", "THE END is shown");
    statements.resize(statements.size() - 2);
  } else {
    const bool closingMayFail = trouble != Trouble::None && trouble != Trouble::EndlessDrawing;
    require(reports.size() == 1 || (reports.size() == 2 && closingMayFail),
            "one report line, two only when closing fails as well", output);
    require(reports.size() == 1 || reports[0] == reports[1], "both reports at one address",
            output);
  }
  // Once it is opened (the program file is made right after it), an endless drawing runs out.
  if (trouble == Trouble::EndlessDrawing && !normalEnd && files.exists("/WORK/" + stem + ".PAS")) {
    require(output.find("Out of string space in module") != std::string::npos,
            "an endless drawing ends with 14", output);
  }
  for (const auto& statement : statements) {
    bool known = false;
    for (auto start : kStatementStarts) known = known || statement.rfind(start, 0) == 0;
    require(known && statement.size() >= 2 && statement.compare(statement.size() - 2, 2, ");") == 0,
            "every line shown after the name is a drawing statement", statement);
  }

  if (isPlainName(typed) && files.exists("/WORK/" + stem + ".PAS")) {
    checkProgramFile(files.contents("/WORK/" + stem + ".PAS"), statements, normalEnd, trouble);
  }
  return 0;
}

// quilmar-prep: reads any DXF drawing and writes one in the layout quilmar reads.

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "prep/command_line.h"
#include "prep/dxf_reader.h"
#include "prep/ending_signals.h"
#include "prep/explode.h"
#include "prep/folder_listing.h"
#include "prep/input_file.h"
#include "prep/output_file.h"
#include "prep/output_name.h"
#include "prep/preparation.h"
#include "prep/shown_text.h"
#include "dos_rules/ascii_case.h"

#ifndef QUILMAR_VERSION
// Used when the build does not define the version itself.
#define QUILMAR_VERSION "unknown"
#endif

namespace {

using namespace quilmar::prep;

constexpr int kSuccess = 0;
constexpr int kFailed = 1;  // the input cannot be read or the output cannot be written
constexpr int kUsageError = 2;
// A pipe or a device is read up to this much.
constexpr std::size_t kMostStreamBytes = std::size_t{1} << 30;

// Prints the message with a pointer to the help and returns the status, so that run can leave with
// a single return statement.
int usageError(const std::string& message) {
  std::cerr << "quilmar-prep: " << message << "\nTry 'quilmar-prep --help' for more information.\n";
  return kUsageError;
}

int failure(const std::string& message) {
  std::cerr << "quilmar-prep: " << message << "\n";
  return kFailed;
}

// The folder part of a path, never empty: "a.dxf" gives ".", "/a.dxf" gives "/" and "d/a.dxf"
// gives "d".
std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty when the output had no other hard links, so the caller can append the result without a
// test.
std::string splitLinksNote(const OutputFile& file, const std::string& output) {
  if (file.otherLinks() == 0) return {};
  return "  note: " + shown(output) + " had " + std::to_string(file.otherLinks()) +
         " other name(s) (hard links); they keep the old drawing\n";
}

// Version and code page are left out when empty; with AC1015 and ANSI_1252 the text is "DXF
// AC1015, ANSI_1252".
std::string whatWasRead(const Prepared& prepared) {
  std::string what = prepared.binary ? "binary DXF" : "DXF";
  if (!prepared.version.empty()) what += " " + prepared.version;
  if (!prepared.codePage.empty()) what += ", " + prepared.codePage;
  return what;
}

// Notes for the converter's user: a name it cannot be given, and case twins in the folder.
std::string converterNotes(const std::string& output) {
  std::string notes;
  const std::string name = fileOf(output);
  const std::vector<std::string> folder = folderNames(folderOf(output));
  const ConverterName converter = converterNameOf(folder, name);
  // An empty typed name means there is nothing the user could type, so the notes below, which tell
  // what to type, are skipped.
  if (converter.typed.empty()) {
    notes += "  note: quilmar opens only drawings whose names end in .DXF; " + shown(name) +
             " is listed as " + shown(converter.listed) + "\n";
    return notes;
  }
  // The listed name is compared with the upper-cased one, so a difference in case alone gives no
  // note here. Returning early keeps the result to one note at most.
  if (converter.listed != quilmar::upperCased(name)) {
    notes += "  note: quilmar lists " + shown(name) + " as " + shown(converter.listed) +
             "; typing " + shown(converter.typed) + " opens it\n";
    return notes;
  }
  const CaseTwins twins = caseTwins(folder, name);
  if (twins.names.size() > 1) {
    notes += "  note: the folder holds";
    for (const std::string& twin : twins.names) notes += " " + shown(twin);
    // The name is cut at its first dot, so "plan.v2.dxf" is shown as "plan"; a name without a dot
    // is shown whole.
    notes += "; quilmar's listing shows the name twice, and typing " +
             shown(name.substr(0, name.find('.'))) + " opens " + shown(twins.opened) + "\n";
  }
  return notes;
}

// Goes from arguments to exit status in a fixed order: parse, open the input, open the output,
// prepare, commit, report. Each step that fails returns at once, so commit is reached only after
// the whole drawing has been prepared. Bad arguments and a refused output give status 2; read and
// write failures give 1.
int run(const std::vector<std::string>& arguments) {
  const CommandLine line = parseCommandLine(arguments);
  if (!line.error.empty()) return usageError(shown(line.error));
  if (line.help) {
    std::cout << kUsageText;
    return kSuccess;
  }
  if (line.version) {
    std::cout << "quilmar-prep " << QUILMAR_VERSION << "\n";
    return kSuccess;
  }
  // Without an OUTPUT argument the name is derived from the input's; an empty result means that
  // none could be made, and the user has to give one.
  std::string output = line.output;
  if (output.empty()) {
    output = defaultOutputName(line.input);
    if (output.empty())
      return usageError("no short name can be made from '" + shown(line.input) + "'; give OUTPUT");
  }

  // The input is opened before the output, so an unreadable drawing ends the run before any output
  // file is set up. The optional lets the object be built inside the try block and live on after
  // it.
  std::optional<InputFile> input;
  try {
    input.emplace(line.input, kMostStreamBytes);
  } catch (const InputFailure& e) {
    return failure(shown(line.input) + ": cannot read: " + e.what());
  }

  // Checked before OutputFile is constructed, so the force option has no say in it: the drawing
  // being read cannot be named as its own output.
  if (sameFile(line.input, output))
    return usageError(shown(output) + " is the input drawing; give another OUTPUT");
  std::optional<OutputFile> file;
  try {
    file.emplace(output, line.force);
  } catch (const OutputRefused& e) {
    // A refusal is something the user can change on the command line, so it counts as a usage
    // error; an output that fails to open is a failure with status 1.
    return usageError(shown(output) + " " + e.what());
  } catch (const OutputFailure& e) {
    return failure(shown(output) + ": cannot write: " + e.what());
  }

  Prepared prepared;
  try {
    // The output is written while the input is still being read. The callback passes an offset on
    // to the input's release; it holds input by reference, which is sound because input outlives
    // the call.
    prepared = prepare(input->bytes(), line.prep, *file,
                       [&input](std::size_t offset) { input->release(offset); });
  } catch (const ReadFailure& e) {
    return failure(shown(line.input) + ": " + shown(e.what()));
  } catch (const TooManyShapes& e) {
    return failure(shown(line.input) + ": " + shown(e.what()));
  } catch (const OutputFailure& e) {
    return failure(shown(output) + ": cannot write: " + e.what());
  }
  try {
    // The head is a result of prepare, so it can be handed over only now that the rest has been
    // written.
    file->commit(prepared.head);
  } catch (const OutputFailure& e) {
    return failure(shown(output) + ": cannot write: " + e.what());
  }
  // A report that cannot be written (a closed pipe) leaves the status as it is.
  if (!line.quiet)
    std::cerr << "quilmar-prep: " << shown(line.input) << " (" << shown(whatWasRead(prepared))
              << ") -> " << shown(output) << "\n"
              << reportText(prepared) << splitLinksNote(*file, output) << converterNotes(output);
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, so the handlers are in place before run opens a file.
  installEndingSignals();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    // Memory can run out at any step of run, so that one exception is caught here and reported
    // with status 1; run handles the others it expects by type.
    return run(arguments);
  } catch (const std::bad_alloc&) {
    return failure("out of memory");
  }
}

/*
 * Answers a command line made up of --help and --version, and turns down one holding anything
 * else. The argc/argv overload drops the program's name and passes the rest to the overload
 * working on given streams; an unknown argument is escaped before it is echoed.
 */
#include "command_line/command_line.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace quilmar {

namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

// An argument as it can safely stand on a terminal: bytes outside printable ASCII as \xNN, so
// that an argument cannot send control sequences.
std::string shown(std::string_view argument) {
  std::string text;
  for (const char character : argument) {
    // Where char is signed, byte 0x9b would otherwise reach snprintf as a negative int and print
    // as ffffff9b, cut short by the buffer.
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 0x20 && byte < 0x7f) {
      text += static_cast<char>(byte);
    } else {
      // Backslash, x, two digits and the ending zero: byte 0x1b becomes \x1b.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}

}  // namespace

std::optional<int> answerCommandLine(std::span<const char* const> arguments,
                                     const ProgramIdentity& program, std::ostream& out,
                                     std::ostream& errors) {
  if (arguments.empty()) return std::nullopt;
  // Every argument is checked before out is written, so "--help --bad" prints no usage text.
  for (const std::string_view argument : arguments) {
    if (argument != kHelp && argument != kVersion) {
      errors << program.name << ": unknown argument '" << shown(argument) << "' (see '"
             << program.name << " --help')\n"
             << std::flush;
      return kMisused;
    }
  }
  // The first argument decides: "--version --help" prints only the version.
  if (arguments.front() == kHelp) {
    out << program.usage;
  } else {
    out << program.name << ' ' << program.version << '\n';
  }
  // Flushing here brings out a buffered write's failure while the exit status can still report it.
  if (!out.flush()) {
    errors << program.name << ": standard output could not be written\n" << std::flush;
    return kNotWritten;
  }
  return kAnswered;
}

std::optional<int> answerCommandLine(int argc, const char* const* argv,
                                     const ProgramIdentity& program) {
  const std::span<const char* const> all(argv, static_cast<std::size_t>(argc));
  // subspan(1) needs at least one element, and argc may be 0.
  return answerCommandLine(all.empty() ? all : all.subspan(1), program, std::cout, std::cerr);
}

}  // namespace quilmar

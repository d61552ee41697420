#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace quilmar {

// What a program of this project says about itself when asked on its command line.
struct ProgramIdentity {
  std::string_view name;     // as typed: "quilmar"
  std::string_view version;  // the project's version: "1.0"
  std::string_view usage;    // the --help text, ending in a line feed
};

// Exit statuses of an answered command line: 2 for a misuse, as the shell's own commands do.
inline constexpr int kAnswered = 0;
inline constexpr int kNotWritten = 1;
inline constexpr int kMisused = 2;

// Answers `--help` (the usage text) and `--version` ("NAME VERSION") on `out`, and refuses any
// other argument with one line on `errors` naming it. Returns the exit status when there are
// arguments, nothing when there are none and the program is to run as usual. Touches nothing
// else: no terminal mode, no screen, no file.
std::optional<int> answerCommandLine(std::span<const char* const> arguments,
                                     const ProgramIdentity& program, std::ostream& out,
                                     std::ostream& errors);

// The same for main's argc and argv, on standard output and standard error.
std::optional<int> answerCommandLine(int argc, const char* const* argv,
                                     const ProgramIdentity& program);

// The converter itself.
extern const ProgramIdentity kQuilmar;

}  // namespace quilmar

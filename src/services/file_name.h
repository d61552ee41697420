#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quilmar {

// A typed name after the completion rules of the file services. The file system is drive C:,
// mapped onto "/"; the current directory of C is the process's working directory with "/" shown
// as "\" (its case kept).
struct CompletedName {
  std::string dosName;    // "C:\home\ana\WORK\PLAN.DXF": drive, path, upper-cased typed part
  std::string posixPath;  // "/home/ana/WORK/PLAN.DXF": the same name on the POSIX file system
  // posixPath[0, typedStart) is the part taken from the current directory as reported ("" when
  // none is left); the components behind it come from the typed name and are upper-cased.
  std::size_t typedStart = 0;
};

// The longest completed name, in bytes; one more fails with 64.
inline constexpr std::size_t kLongestCompletedName = 129;

enum class WildcardUse {
  Refused,           // a "*" or "?" in the last component fails with 64 (file names)
  AllowedInLastName  // patterns of the drawing listing
};

// Completes and checks `name` by the name rules, in their order. `currentDirectory` is the POSIX
// working directory, or nothing when it cannot be reported (then 68). Raises 52 (empty name),
// 64 (a rule broken) or 68 (a drive other than C, or no current directory). Device-form names
// ("LPT1:") are not handled here: see isDeviceForm.
CompletedName completeName(std::string_view name,
                           const std::optional<std::string>& currentDirectory,
                           WildcardUse wildcards = WildcardUse::Refused);

// True for a name of five or more bytes whose fifth byte is a colon and whose first four bytes
// are a device word (KYBD, SCRN, CONS, COM1, COM2, LPT1, LPT2, LPT3, PIPE) in either case.
bool isDeviceForm(std::string_view name);

}  // namespace quilmar

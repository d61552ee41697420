/*
 * Looks up the text of a failure number by a linear scan of a constant table. A number that
 * matches no entry gets the text of the table's last entry, so the lookup gives a text for
 * whatever integer it receives.
 */
#include <array>
#include <string_view>
#include <utility>

#include "dos_rules/run_failure.h"

namespace quilmar {

namespace {

// The entry for Unprintable must stay last, because messageText falls back on back(). The size
// must match the list: a larger one would fill the tail with empty texts, and the fallback would
// then return one of those.
constexpr std::array<std::pair<Failure, std::string_view>, 25> kMessages{{
    {Failure::IllegalFunctionCall, "Illegal function call"},
    {Failure::Overflow, "Overflow"},
    {Failure::OutOfMemory, "Out of memory"},
    {Failure::DivisionByZero, "Division by zero"},
    {Failure::TypeMismatch, "Type mismatch"},
    {Failure::OutOfStringSpace, "Out of string space"},
    {Failure::DeviceTimeout, "Device timeout"},
    {Failure::DeviceFault, "Device fault"},
    {Failure::OutOfPaper, "Out of paper"},
    {Failure::BadFileNameOrNumber, "Bad file name or number"},
    {Failure::FileNotFound, "File not found"},
    {Failure::BadFileMode, "Bad file mode"},
    {Failure::FileAlreadyOpen, "File already open"},
    {Failure::DeviceIoError, "Device I/O error"},
    {Failure::DiskFull, "Disk full"},
    {Failure::InputPastEndOfFile, "Input past end of file"},
    {Failure::BadFileName, "Bad file name"},
    {Failure::TooManyFiles, "Too many files"},
    {Failure::DeviceUnavailable, "Device unavailable"},
    {Failure::PermissionDenied, "Permission denied"},
    {Failure::DiskNotReady, "Disk not ready"},
    {Failure::DiskMediaError, "Disk-media error"},
    {Failure::PathFileAccessError, "Path/File access error"},
    {Failure::PathNotFound, "Path not found"},
    {Failure::Unprintable, "Unprintable error"},
}};

}  // namespace

// The views refer to string literals, so callers may keep them for the whole run.
std::string_view messageText(int number) {
  for (const auto& [known, text] : kMessages) {
    if (static_cast<int>(known) == number) return text;
  }
  return kMessages.back().second;
}

}  // namespace quilmar

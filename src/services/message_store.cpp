/*
 * Maps a failure number to its message by a linear search of a constant table, and gives any
 * number without a row the text of the last row.
 */
#include <array>
#include <string_view>
#include <utility>

#include "services/run_failure.h"

namespace quilmar {

namespace {

// The row for 255 must stay last, because messageText falls back to back(). The size must equal
// the number of rows: a larger one would add zeroed rows at the end, and the fallback would return
// empty text.
constexpr std::array<std::pair<int, std::string_view>, 25> kMessages{{
    {5, "Illegal function call"},   {6, "Overflow"},
    {7, "Out of memory"},           {11, "Division by zero"},
    {13, "Type mismatch"},          {14, "Out of string space"},
    {24, "Device timeout"},         {25, "Device fault"},
    {27, "Out of paper"},           {52, "Bad file name or number"},
    {53, "File not found"},         {54, "Bad file mode"},
    {55, "File already open"},      {57, "Device I/O error"},
    {61, "Disk full"},              {62, "Input past end of file"},
    {64, "Bad file name"},          {67, "Too many files"},
    {68, "Device unavailable"},     {70, "Permission denied"},
    {71, "Disk not ready"},         {72, "Disk-media error"},
    {75, "Path/File access error"}, {76, "Path not found"},
    {255, "Unprintable error"},
}};

}  // namespace

std::string_view messageText(int number) {
  for (const auto& [known, text] : kMessages) {
    if (known == number) return text;
  }
  // For example, 9 has no row and gives "Unprintable error".
  return kMessages.back().second;
}

}  // namespace quilmar

// What the preparer met and what became of it, for the report on standard error.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace quilmar::prep {

struct KindReport {
  std::size_t read = 0;
  std::map<std::string, std::size_t> made;     // by kind written
  std::map<std::string, std::size_t> skipped;  // by reason
};

// --fit's statement budget: what was left out to stay within it.
struct BudgetReport {
  std::size_t budget = 0;  // in LINE statements' worth; 0 when nothing had to go
  std::map<std::string, std::size_t> leftOut;  // by kind
  double leftOutLength = 0;  // screen pixels along the line work left out
  double share = 0;          // of the picture's whole line work
};

// --fit's simplification at the screen's pixels.
struct ScreenReport {
  std::size_t merged = 0;  // LINEs joined to the one before, on one line of pixels
  std::size_t hidden = 0;  // LINEs and POINTs whose every pixel others draw
};

struct Report {
  std::map<std::string, KindReport> kinds;  // by kind met in the ENTITIES section
  std::map<std::string, std::size_t> written;
  std::size_t totalWritten = 0;
  std::size_t repeatedOnScreen = 0;  // --fit: left out, an earlier statement draws the same
  BudgetReport budget;
  ScreenReport screen;
};

}  // namespace quilmar::prep

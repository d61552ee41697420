// The preparer's arguments: quilmar-prep [options] INPUT [OUTPUT].
#pragma once

#include <string>
#include <vector>

#include "prep/preparation.h"

namespace quilmar::prep {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool force = false;
  bool quiet = false;
  PrepOptions prep;
  std::string input;
  std::string output;  // empty: the default name in the current folder
  std::string error;   // a usage error, empty when the arguments are fine
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kUsageText;

}  // namespace quilmar::prep

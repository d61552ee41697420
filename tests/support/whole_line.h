#pragma once

#include <string>

#include "services/text_file.h"

namespace quilmar {

// The next line of `channel` as a string of its own, for tests that keep the lines they read.
inline std::string readWholeLine(TextFile& text, int channel) {
  std::string pieces;
  return std::string(text.readLine(channel, pieces).text());
}

}  // namespace quilmar

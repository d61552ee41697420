#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "services/call_site.h"
#include "services/console.h"
#include "services/number_text.h"
#include "services/text_file.h"

namespace quilmar {

// The conversion's way to the services. Every call knows where in the conversion it was made
// (the default argument is the caller's own location) and gives that place to a failure that
// leaves the service (callFrom), so a new call site needs no bookkeeping.
class ServiceCalls {
 public:
  using Site = std::source_location;

  ServiceCalls(TextFile& files, Console& console) : files_(files), console_(console) {}

  void open(std::string_view name, int channel, FileMode mode, Site at = Site::current()) {
    callFrom(at, [&] { files_.open(name, channel, mode); });
  }
  bool atEnd(int channel, Site at = Site::current()) {
    return callFrom(at, [&] { return files_.atEnd(channel); });
  }
  std::string_view readLine(int channel, std::string& pieces, Site at = Site::current()) {
    return callFrom(at, [&] { return files_.readLine(channel, pieces); });
  }
  void writeLine(int channel, std::string_view text, Site at = Site::current()) {
    callFrom(at, [&] { files_.writeLine(channel, text); });
  }
  void close(int channel, Site at = Site::current()) {
    callFrom(at, [&] { files_.close(channel); });
  }

  void clearScreen(Site at = Site::current()) {
    callFrom(at, [&] { console_.clearScreen(); });
  }
  void listFiles(std::string_view pattern, Site at = Site::current()) {
    callFrom(at, [&] { console_.listFiles(pattern); });
  }
  void showText(std::string_view text, Site at = Site::current()) {
    callFrom(at, [&] { console_.showText(text); });
  }
  void showLine(std::string_view text, Site at = Site::current()) {
    callFrom(at, [&] { console_.showLine(text); });
  }
  std::string readItem(std::string_view prompt, Site at = Site::current()) {
    return callFrom(at, [&] { return console_.readItem(prompt); });
  }

 private:
  TextFile& files_;
  Console& console_;
};

// The number services, located the same way.
namespace located {

inline double parseNumber(std::string_view text,
                          std::source_location at = std::source_location::current()) {
  return callFrom(at, [&] { return quilmar::parseNumber(text); });
}
inline float toSingle(const Extended& x,
                      std::source_location at = std::source_location::current()) {
  return callFrom(at, [&] { return quilmar::toSingle(x); });
}

}  // namespace located

}  // namespace quilmar

#pragma once

#include <string>
#include <string_view>

#include "services/call_site.h"
#include "services/console.h"
#include "services/number_text.h"
#include "services/place.h"
#include "services/text_file.h"

namespace quilmar {

// The conversion's way to the services. Every call names its place in the conversion (places.h)
// and gives it to a failure that leaves the service (callFrom).
class ServiceCalls {
 public:
  ServiceCalls(TextFile& files, Console& console) : files_(files), console_(console) {}

  void open(std::string_view name, int channel, FileMode mode, Place at) {
    callFrom(at, [&] { files_.open(name, channel, mode); });
  }
  bool atEnd(int channel, Place at) {
    return callFrom(at, [&] { return files_.atEnd(channel); });
  }
  // A channel held by a reader of many lines, which the reads below take.
  TextFile::LineSource lineSource(int channel) { return files_.lineSource(channel); }
  // A line the fast path takes, in or out, cannot fail, so it goes outside callFrom.
  // Inlined at every place, as the road's hottest call.
  [[gnu::always_inline]] PaddedLine readLine(TextFile::LineSource source, std::string& pieces,
                                             Place at) {
    return readLineUntil(source, pieces, at, [](PaddedLine) { return true; });
  }
  [[gnu::always_inline]] PaddedLine readLine(int channel, std::string& pieces, Place at) {
    return readLine(lineSource(channel), pieces, at);
  }
  // The first line that `wanted` takes, the lines before it read and dropped, each read at `at`.
  template <typename Wanted>
  [[gnu::always_inline]] PaddedLine readLineUntil(TextFile::LineSource source,
                                                  std::string& pieces, Place at, Wanted wanted) {
    for (;;) {
      if (PaddedLine line; TextFile::readLineFastUntil(source, line, wanted)) return line;
      // The channel by value: a constant then, never stored for the call that is not made.
      const PaddedLine line = callFrom(at, [this, channel = source.channel(), &pieces] {
        return files_.readLine(channel, pieces);
      });
      if (wanted(line)) return line;
    }
  }
  void writeLine(int channel, std::string_view text, Place at) {
    if (files_.writeLineFast(channel, text)) return;
    callFrom(at, [&] { files_.writeLine(channel, text); });
  }
  void writeLine(int channel, StatementLine line, Place at) {
    if (files_.writeLineFast(channel, line)) return;
    writeLine(channel, line.text(), at);
  }
  void close(int channel, Place at) {
    callFrom(at, [&] { files_.close(channel); });
  }

  void clearScreen(Place at) {
    callFrom(at, [&] { console_.clearScreen(); });
  }
  void listFiles(std::string_view pattern, Place at) {
    callFrom(at, [&] { console_.listFiles(pattern); });
  }
  void showText(std::string_view text, Place at) {
    callFrom(at, [&] { console_.showText(text); });
  }
  void showLine(std::string_view text, Place at) {
    callFrom(at, [&] { console_.showLine(text); });
  }
  void showLine(PrintableText line, Place at) {
    callFrom(at, [&] { console_.showPrintableLine(line); });
  }
  void showLine(StatementLine line, Place at) {
    if (console_.showStatementFast(line)) return;
    showLine(PrintableText{line.text()}, at);
  }
  std::string readItem(std::string_view prompt, Place at) {
    return callFrom(at, [&] { return console_.readItem(prompt); });
  }

 private:
  TextFile& files_;
  Console& console_;
};

// The number services, located the same way.
namespace located {

inline double parseNumber(std::string_view text, Place at) {
  return callFrom(at, [&] { return quilmar::parseNumber(text); });
}
inline float toSingle(const Extended& x, Place at) {
  return callFrom(at, [&] { return quilmar::toSingle(x); });
}

}  // namespace located

}  // namespace quilmar

/*
 * Turns screen output into a byte stream, gathering it in one block that goes to the standard
 * streams when full or on flush. Text passes through showBytes or showByte, which keep the column
 * in step, and then append, which only copies. A raw write goes straight to append, so the column
 * does not follow it.
 */
#include "services/stream_output.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "services/control_bytes.h"

namespace quilmar {

namespace {
constexpr int kTabWidth = 8;
// The bytes with a rule of their own in showByte.
constexpr std::array<bool, 256> kOneByOne = [] {
  std::array<bool, 256> table{};
  for (unsigned char byte : {static_cast<unsigned char>(0), control::kTab, control::kLineFeed, control::kHome,
                             control::kClearScreen, control::kCarriageReturn}) {
    // Each case of showByte's switch needs its entry here; without one, showBytes would send that
    // byte unchanged and count one column.
    table[byte] = true;
  }
  return table;
}();
}  // namespace

void StreamOutput::append(std::string_view bytes) {
  while (!bytes.empty()) {
    // Needs used below kBlockSize on entry; the flush of a full block restores that, so each pass
    // copies at least one byte.
    const std::size_t part = std::min(bytes.size(), kBlockSize - block_.used);
    std::memcpy(block_.bytes + block_.used, bytes.data(), part);
    block_.used += part;
    bytes.remove_prefix(part);
    if (block_.used == kBlockSize) flush();
  }
}

void StreamOutput::showByte(unsigned char byte) {
  switch (byte) {
    case 0:
      return;
    case control::kCarriageReturn:
    case control::kLineFeed:
      append("\r\n");
      block_.column = 1;
      return;
    case control::kTab:
      append("\t");
      // From column 1 or 8 this gives 9, from column 9 it gives 17.
      block_.column += kTabWidth - (block_.column - 1) % kTabWidth;
      return;
    case control::kHome:
    case control::kClearScreen:
      append(std::string_view(reinterpret_cast<const char*>(&byte), 1));
      block_.column = 1;
      return;
    default:
      append(std::string_view(reinterpret_cast<const char*>(&byte), 1));
      ++block_.column;
      return;
  }
}

void StreamOutput::showBytes(std::string_view bytes) {
  // A run of bytes that go out as they are, each moving the column by one, is taken whole; the
  // bytes of the switch in showByte go one by one.
  while (!bytes.empty()) {
    std::size_t run = 0;
    while (run < bytes.size() && !kOneByOne[static_cast<unsigned char>(bytes[run])]) ++run;
    if (run > 0) {
      append(bytes.substr(0, run));
      // Counted before showByte runs, since a TAB there starts from the column after the run.
      block_.column += static_cast<int>(run);
    }
    if (run == bytes.size()) return;
    showByte(static_cast<unsigned char>(bytes[run]));
    bytes.remove_prefix(run + 1);
  }
}

void StreamOutput::showPrintableLine(std::string_view text, int columns) {
  if (block_.column != 1) {
    ConsoleOutput::showPrintableLine(text, columns);
    return;
  }
  // An exact fit passes this test and is flushed below; a longer line is split across blocks by
  // append.
  if (text.size() + 2 > kBlockSize - block_.used) {
    append(text);
    append("\r\n");
    return;
  }
  char* const at = block_.bytes + block_.used;
  std::memcpy(at, text.data(), text.size());
  at[text.size()] = '\r';
  at[text.size() + 1] = '\n';
  block_.used += text.size() + 2;
  if (block_.used == kBlockSize) flush();
}

void StreamOutput::writeRaw(std::string_view bytes) { append(bytes); }

void StreamOutput::echoLine(std::string_view line) {
  showBytes(line);
  showByte(13);
}

void StreamOutput::writeDirect(std::string_view bytes) {
  writeRaw(bytes);
  flush();
}

void StreamOutput::flush() {
  if (block_.used == 0) return;
  streams_.write(std::string_view(block_.bytes, block_.used));
  block_.used = 0;
}

}  // namespace quilmar

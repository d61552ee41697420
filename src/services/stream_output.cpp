#include "services/stream_output.h"

#include <array>

namespace quilmar {

namespace {
// Blocks of this size go out as soon as they are full.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr int kTabWidth = 8;
// The bytes with a rule of their own in showByte.
constexpr std::array<bool, 256> kOneByOne = [] {
  std::array<bool, 256> table{};
  for (std::size_t byte : {0u, 9u, 10u, 11u, 12u, 13u}) table[byte] = true;
  return table;
}();
}  // namespace

void StreamOutput::append(std::string_view bytes) {
  block_ += bytes;
  if (block_.size() >= kBlockSize) flush();
}

void StreamOutput::showByte(unsigned char byte) {
  switch (byte) {
    case 0:
      return;
    case 13:
    case 10:
      append("\r\n");
      column_ = 1;
      return;
    case 9:
      append("\t");
      column_ += kTabWidth - (column_ - 1) % kTabWidth;
      return;
    case 11:
    case 12:
      append(std::string_view(reinterpret_cast<const char*>(&byte), 1));
      column_ = 1;
      return;
    default:
      append(std::string_view(reinterpret_cast<const char*>(&byte), 1));
      ++column_;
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
      column_ += static_cast<int>(run);
    }
    if (run == bytes.size()) return;
    showByte(static_cast<unsigned char>(bytes[run]));
    bytes.remove_prefix(run + 1);
  }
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
  if (block_.empty()) return;
  streams_.write(block_);
  block_.clear();
}

}  // namespace quilmar

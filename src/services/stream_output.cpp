#include "services/stream_output.h"

namespace quilmar {

namespace {
// Blocks of this size go out as soon as they are full.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr int kTabWidth = 8;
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

void StreamOutput::writeRaw(std::string_view bytes) { append(bytes); }

void StreamOutput::flush() {
  if (block_.empty()) return;
  streams_.write(block_);
  block_.clear();
}

}  // namespace quilmar

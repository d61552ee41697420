#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/standard_streams.h"
#include "services/console_output.h"
#include "services/line_block.h"

namespace quilmar {

// Standard output when it is redirected: what the screen would show goes out as bytes, with
// the stream column standing in for the cursor column. Collected into large blocks; flush()
// before input is read and before the program ends.
class StreamOutput final : public ConsoleOutput {
 public:
  explicit StreamOutput(platform::StandardStreams& streams) : streams_(streams) {}

  // CR and LF each go out as CR LF, byte 0 not at all, every other byte as it is. The column
  // grows by 1 per byte written, goes to the next 8k+1 for a TAB, back to 1 after CR, LF, 11
  // and 12.
  void showByte(unsigned char byte) override;
  // The same for every byte in turn.
  void showBytes(std::string_view bytes) override;
  // From column 1 a text without a byte below 32 and its line end go out as they are: nothing
  // to fit, nothing to scan, and the column is 1 again.
  void showPrintableLine(std::string_view text, int columns) override;
  // Bytes as they are, after everything before them; the column is left alone.
  void writeRaw(std::string_view bytes);
  int column() const override { return block_.column; }
  void flush() override;

  // The bell goes out as byte 7; a typed line as its bytes and a line end.
  void bell() override { showByte(7); }
  void echoLine(std::string_view line) override;
  void writeDirect(std::string_view bytes) override;

  // The block, for the statements that go in without a call.
  LineBlock& lineBlock() { return block_; }

 private:
  void append(std::string_view bytes);

  // Blocks of this size go out as soon as they are full.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  platform::StandardStreams& streams_;
  std::unique_ptr<char[]> storage_ = std::make_unique<char[]>(kBlockSize + StatementLine::kRoom);
  LineBlock block_{.bytes = storage_.get(), .size = kBlockSize};
};

}  // namespace quilmar

#pragma once

#include <string>
#include <string_view>

#include "platform/standard_streams.h"
#include "services/console_output.h"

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
  // Bytes as they are, after everything before them; the column is left alone.
  void writeRaw(std::string_view bytes);
  int column() const override { return column_; }
  void flush() override;

  // The bell goes out as byte 7; a typed line as its bytes and a line end.
  void bell() override { showByte(7); }
  void echoLine(std::string_view line) override;
  void writeDirect(std::string_view bytes) override;

 private:
  void append(std::string_view bytes);

  platform::StandardStreams& streams_;
  std::string block_;
  int column_ = 1;
};

}  // namespace quilmar

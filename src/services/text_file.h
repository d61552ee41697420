#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quilmar {

enum class FileMode { Read, Write };

// The longest line readLine returns, in bytes. Every byte taken into a line counts, the dropped
// bytes 0 too (its line end does not); one more fails with 14, "Out of string space", so memory
// stays bounded even on a drawing without line ends (a link to /dev/zero).
inline constexpr std::size_t kLongestLine = 32000;

// Disk files are read and written in blocks of this many bytes; character devices and pipes a
// byte at a time.
inline constexpr std::size_t kBlockSize = 512;

// Numbered channels (1 to 255) on which named files are read or written as lines of bytes.
// Every failure raises a RunFailure with the number of the file failure tables.
class TextFile {
 public:
  explicit TextFile(platform::FileSystem& files);
  ~TextFile();  // closes nothing: the end sequence calls closeAll
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void open(std::string_view name, int channel, FileMode mode);
  bool atEnd(int channel);
  std::string readLine(int channel);
  // The same line without a copy where it lies whole in the block: the view is valid until the
  // next operation on the channel. Any other line is put together in `pieces`, whose storage is
  // reused from line to line, and the view is of that.
  std::string_view readLine(int channel, std::string& pieces);
  void writeLine(int channel, std::string_view text);
  void close(int channel);
  void closeAll();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace quilmar

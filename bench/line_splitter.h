// The line rules of a disk file, as the floors of bench/run apply them: a 13 ends a line unless
// it directly follows a 10 of the same line, a 10 right after a line-ending 13 belongs to that
// line end, a 0 is dropped, and a 26 ends the data. Lines are only counted, not kept.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <unistd.h>

namespace bench {

// The block of a disk file, as the converter reads it.
inline constexpr std::size_t kBlockSize = 512;

// The next block of `fd` into `block`, followed by a 0 as LineSplitter::feed wants: the count of
// bytes read, 0 at the end, or -1 on an error (errno says which).
inline ssize_t readBlock(int fd, unsigned char (&block)[kBlockSize + 1]) {
  for (;;) {
    const ssize_t n = ::read(fd, block, kBlockSize);
    if (n < 0 && errno == EINTR) continue;
    if (n >= 0) block[n] = 0;
    return n;
  }
}

class LineSplitter {
 public:
  static constexpr unsigned char kLineFeed = 10;
  static constexpr unsigned char kCarriageReturn = 13;
  static constexpr unsigned char kEndOfData = 26;

  // Feeds one block; returns false at a byte 26, after which nothing more belongs to the data.
  // bytes[count] must be 0: it stops the scan over ordinary bytes without a bounds test.
  bool feed(const unsigned char* bytes, std::size_t count) {
    std::size_t i = 0;
    if (pendingLineFeed_ && count > 0) {
      pendingLineFeed_ = false;
      if (bytes[0] == kLineFeed) i = 1;
    }
    while (i < count) {
      unsigned char byte = bytes[i++];
      // Bytes above 26 are the bulk of a drawing: a run of them costs one compare a byte.
      if (byte > kEndOfData) {
        while (bytes[i] > kEndOfData) ++i;
        inLine_ = true;
        afterLineFeed_ = false;
        continue;
      }
      if (byte == kCarriageReturn) {
        if (afterLineFeed_) {
          afterLineFeed_ = false;
          inLine_ = true;
          continue;
        }
        ++lines_;
        inLine_ = false;
        // The 10 of a 13 10 pair belongs to the line end, even in the next block.
        if (i == count) pendingLineFeed_ = true;
        else if (bytes[i] == kLineFeed) ++i;
        continue;
      }
      if (byte == kEndOfData) return false;
      // A 0 is dropped but still starts a line, as any fetched byte does.
      inLine_ = true;
      afterLineFeed_ = byte == kLineFeed;
    }
    return true;
  }

  // Lines so far, counting a last line that has no line end.
  std::uint64_t lines() const { return lines_ + (inLine_ ? 1 : 0); }

 private:
  std::uint64_t lines_ = 0;
  bool inLine_ = false;
  bool afterLineFeed_ = false;
  bool pendingLineFeed_ = false;
};

}  // namespace bench

#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dos_rules/wide_arithmetic.h"
#include "platform/file_system.h"
#include "services/padded_line.h"
#include "services/statement_line.h"

namespace quilmar {

enum class FileMode { Read, Write };

// The longest line readLine returns, in bytes. Every byte taken into a line counts, the dropped
// bytes 0 too (its line end does not); one more fails with 14, "Out of string space", so memory
// stays bounded even on a drawing without line ends (a link to /dev/zero).
inline constexpr std::size_t kLongestLine = 32000;

// Disk files are read and written in blocks of this many bytes; character devices and pipes a
// byte at a time.
inline constexpr std::size_t kBlockSize = 512;

// Channels are numbered 1 to this.
inline constexpr int kHighestChannel = 255;

namespace detail {
// The 64 bits of high:low from bit `shift` (below 64) up, by one double-word shift.
[[gnu::always_inline]] inline std::uint64_t bitsFrom(std::uint64_t low, std::uint64_t high,
                                                     unsigned shift) {
#if defined(__x86_64__)
  asm("shrdq %%cl, %1, %0" : "+r"(low) : "r"(high), "c"(shift) : "cc");
  return low;
#else
  return static_cast<std::uint64_t>((static_cast<UInt128>(high) << 64 | low) >> shift);
#endif
}

// A channel's block and where reading or writing stands in it: all that the fast paths of
// readLine and writeLine look at.
struct ChannelBlock {
  std::size_t count = 0;  // valid bytes in the block
  std::size_t next = 0;   // reading: the next byte to deliver
  // Reading a disk file: a bit for each byte from 0 to 13 among the valid bytes (the line bytes
  // 0, 10 and 13, and a few others), set at fetch, and two last words that stay 0.
  std::array<std::uint64_t, kBlockSize / 64 + 2> lineBytes{};
  // Writing a disk file: where in the block each line written since ends (a line takes two
  // bytes at least).
  std::array<std::uint16_t, kBlockSize / 2 + 1> lineEnds{};
  std::size_t lineEndCount = 0;
  // Reading, the slack after a line; writing, the room a statement is copied with.
  alignas(64) std::array<char, kBlockSize + std::max(kLineSlack, StatementLine::kRoom)> block{};
};
}  // namespace detail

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
  // The next line, without a copy where it lies whole in the block: the view is valid until the
  // next operation on the channel. Any other line is put together in `pieces`, whose storage is
  // reused from line to line, and the view is of that. Either way kLineSlack bytes follow it.
  PaddedLine readLine(int channel, std::string& pieces) {
    if (PaddedLine line; readLineFast(channel, line)) return line;
    return readLineGeneral(channel, pieces);
  }
  void writeLine(int channel, std::string_view text) {
    if (!writeLineFast(channel, text)) writeLineGeneral(channel, text);
  }
  void close(int channel);
  void closeAll();

  // The fast paths of readLine and writeLine, which never fail: false leaves everything as it
  // was, for readLine or writeLine to do the whole work.
  // The line of a disk file the fast path takes: bytes above 13, then 13 and 10, all in the
  // block at hand.
  // It is what the line rules make of the same bytes, and it stays where it is.
  [[gnu::always_inline]] bool readLineFast(int channel, PaddedLine& line) {
    return readLineFastUntil(lineSource(channel), line, [](PaddedLine) { return true; });
  }

  // A channel as a reader that reads many lines in a row holds it: its block at hand, without
  // a look-up. Valid while the channel stays open; a channel with no disk file to read has a
  // block with nothing in it, which the fast path never takes.
  class LineSource {
   public:
    int channel() const { return channel_; }

   private:
    friend class TextFile;
    LineSource(detail::ChannelBlock* block, int channel) : block_(block), channel_(channel) {}
    detail::ChannelBlock* block_;
    int channel_;
  };
  LineSource lineSource(int channel) {
    const bool numbered = channel >= 0 && channel <= kHighestChannel;
    return {numbered ? reading_[static_cast<std::size_t>(channel)] : &nothingToRead_, channel};
  }
  // The fast path for the lines up to the first that `wanted` takes, which is the one returned;
  // the others are read and dropped. False leaves the next line to the general path, every line
  // before it read: the lines skipped keep the position in a register.
  template <typename Wanted>
  [[gnu::always_inline]] static bool readLineFastUntil(LineSource source, PaddedLine& line,
                                                       Wanted wanted) {
    detail::ChannelBlock* const open = source.block_;
    std::size_t begin = open->next;
    // The marks of bytes from `begin` on: a mark among them is the first one there; none, and
    // the next 64 bytes' are looked up.
    std::uint64_t bits = 0;
    for (;;) {
      if (bits == 0) {
        // None past the data, so none at all when the block is used up; a longer line is left
        // to the general path.
        const std::size_t word = begin / 64;
        bits = detail::bitsFrom(open->lineBytes[word], open->lineBytes[word + 1],
                                static_cast<unsigned>(begin % 64));
        if (bits == 0) break;
      }
      const auto length = static_cast<unsigned>(std::countr_zero(bits));
      const std::size_t stop = begin + length;
      // The byte after the data is a 0 (see fill), so a 13 that ends the data is no pair here.
      std::uint16_t lineEnd;
      std::memcpy(&lineEnd, open->block.data() + stop, sizeof lineEnd);
      if (lineEnd != kLineEndPair) break;
      // The block has kLineSlack bytes beyond its last, which a line ends before.
      const PaddedLine found({open->block.data() + begin, stop - begin});
      begin = stop + 2;
      // The marks of the 13 and the 10 go with the line.
      bits = bits >> length >> 2;
      if (wanted(found)) {
        open->next = begin;
        line = found;
        return true;
      }
    }
    open->next = begin;
    return false;
  }
  // A line with its 13 10 that fits the rest of a disk file's block.
  bool writeLineFast(int channel, std::string_view text) {
    if (channel < 0 || channel > kHighestChannel) return false;
    detail::ChannelBlock* const open = writing_[static_cast<std::size_t>(channel)];
    if (text.size() + 2 > kBlockSize - open->count) return false;
    char* const at = open->block.data() + open->count;
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    open->count += text.size() + 2;
    noteLineEnd(*open);
    return true;
  }
  // The same for a statement, with one copy of its room's size.
  bool writeLineFast(int channel, StatementLine line) {
    if (channel < 0 || channel > kHighestChannel) return false;
    detail::ChannelBlock* const open = writing_[static_cast<std::size_t>(channel)];
    if (line.size() > kBlockSize - open->count) return false;
    std::memcpy(open->block.data() + open->count, line.room(), StatementLine::kRoom);
    open->count += line.size();
    noteLineEnd(*open);
    return true;
  }

 private:
  struct Impl;

  // 13 then 10, as two bytes in memory read as one number.
  static constexpr std::uint16_t kLineEndPair =
      std::endian::native == std::endian::little ? 0x0A0D : 0x0D0A;

  static void noteLineEnd(detail::ChannelBlock& open) {
    if (open.lineEndCount < open.lineEnds.size()) {
      open.lineEnds[open.lineEndCount++] = static_cast<std::uint16_t>(open.count);
    }
  }

  PaddedLine readLineGeneral(int channel, std::string& pieces);
  void writeLineGeneral(int channel, std::string_view text);

  // The disk files open for reading and for writing, by channel: the fast paths' blocks. Kept
  // by Impl as channels open and close. Every other channel has a block that the fast paths
  // never take: nothing to read, no room to write.
  detail::ChannelBlock nothingToRead_;
  detail::ChannelBlock noRoom_{.count = kBlockSize};
  std::array<detail::ChannelBlock*, kHighestChannel + 1> reading_;
  std::array<detail::ChannelBlock*, kHighestChannel + 1> writing_;
  Impl* impl_;
};

}  // namespace quilmar

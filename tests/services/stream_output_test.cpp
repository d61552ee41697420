#include "services/stream_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/random.h"
#include "support/scripted_console.h"

namespace quilmar {
namespace {

using namespace std::string_literals;

TEST(StreamOutput, ShowBytesIsShowByteForEveryByte) {
  // Runs of plain bytes between the bytes that each have a rule of their own, cut anywhere.
  const std::string alphabet = "ab ,(-9\x07\x1c\x80\xff\t\t\n\r\v\f"s + '\0';
  std::uint32_t seed = 77;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  MemoryStreams wholeStreams(false, false);
  MemoryStreams byteStreams(false, false);
  StreamOutput whole(wholeStreams);
  StreamOutput byByte(byteStreams);
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    const std::size_t size = next() % 40;
    for (std::size_t k = 0; k < size; ++k) bytes += alphabet[next() % alphabet.size()];
    whole.showBytes(bytes);
    for (char byte : bytes) byByte.showByte(static_cast<unsigned char>(byte));
    ASSERT_EQ(whole.column(), byByte.column()) << "round " << round;
  }
  whole.flush();
  byByte.flush();
  EXPECT_EQ(wholeStreams.output(), byteStreams.output());
}

TEST(StreamOutput, APrintableLineIsFittedTextAndALineEnd) {
  // The fast paths from column 1 (a statement into the block without a call where it leaves
  // room, else showPrintableLine) against showFitted and a 13, from every column a mixture of
  // texts and lines brings about, for texts of every length around the screen's width; the
  // blocks go out at the same bytes.
  constexpr int kColumns = 80;
  Random random(99);
  MemoryStreams quickStreams(false, false);
  MemoryStreams generalStreams(false, false);
  StreamOutput quick(quickStreams);
  StreamOutput general(generalStreams);
  for (int round = 0; round < 30000; ++round) {
    std::string text;
    const int size = random.below(100);
    for (int k = 0; k < size; ++k) text += static_cast<char>(random.between(32, 126));
    if (random.below(3) == 0) {
      quick.showBytes(text);
      general.showBytes(text);
    } else {
      std::string room = text + "\r\n";
      room.resize(std::max(room.size(), StatementLine::kRoom), '#');
      if (text.size() + 2 > StatementLine::kRoom ||
          !quick.lineBlock().take(StatementLine(room.data(), text.size() + 2))) {
        quick.showPrintableLine(text, kColumns);
      }
      general.showFitted(text, kColumns);
      general.showByte(13);
    }
    ASSERT_EQ(quick.column(), general.column()) << "round " << round;
  }
  EXPECT_EQ(quickStreams.writes(), generalStreams.writes());
  quick.flush();
  general.flush();
  EXPECT_EQ(quickStreams.output(), generalStreams.output());
}

TEST(StreamOutput, StatementsGoOutInLargeBlocks) {
  MemoryStreams streams(false, false);
  StreamOutput output(streams);
  const std::string statement = "  line( 2058,-2627, 1969,-2613 );";
  for (int k = 0; k < 1000; ++k) {
    output.showBytes(statement);
    output.showByte(13);
  }
  EXPECT_EQ(streams.writes(), 0);  // nothing before the first block is full
  for (int k = 0; k < 40000; ++k) output.showBytes(statement);
  output.flush();
  const std::size_t size = streams.output().size();
  EXPECT_EQ(size, 1000 * (statement.size() + 2) + 40000 * statement.size());
  EXPECT_LE(static_cast<std::size_t>(streams.writes()), size / (64 * 1024) + 1);
}

}  // namespace
}  // namespace quilmar
